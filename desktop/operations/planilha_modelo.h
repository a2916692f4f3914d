#pragma once
// The worksheet as data: named field texts (named after the window's controls), check
// boxes and the title grid vg1. The pricing reads and writes these texts, and the window
// binds its controls to them, so what a later step, F12 or a printout reads is exactly
// what an earlier step wrote.
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>

namespace quelvar {

// Field and box names of the worksheet (and of the operation summary where they differ).
namespace campo {
// entry line
inline const QString txVencto = QStringLiteral("txVencto");
inline const QString txvalor = QStringLiteral("txvalor");
inline const QString txCNPJ = QStringLiteral("txCNPJ");
// inputs
inline const QString txData_2 = QStringLiteral("txData_2");
inline const QString txFator = QStringLiteral("txFator");
inline const QString txF_float = QStringLiteral("txF_float");
inline const QString txaf = QStringLiteral("txaf");
inline const QString txferiados = QStringLiteral("txferiados");
inline const QString txadval_px = QStringLiteral("txadval_px");
inline const QString txdesp_doc = QStringLiteral("txdesp_doc");
inline const QString txdesp_check = QStringLiteral("txdesp_check");
inline const QString txdesp_transp = QStringLiteral("txdesp_transp");
inline const QString txdesp_outras = QStringLiteral("txdesp_outras");
inline const QString txSubtot_serv = QStringLiteral("txSubtot_serv");
inline const QString txSubtot_reemb = QStringLiteral("txSubtot_reemb");
inline const QString tx_rec = QStringLiteral("tx_rec");
inline const QString txcustodia = QStringLiteral("txcustodia");
inline const QString tx_retido = QStringLiteral("tx_retido");
inline const QString txobserva = QStringLiteral("txobserva");
// results
inline const QString txtotal_faturado = QStringLiteral("txtotal_faturado");
inline const QString txBruto = QStringLiteral("txBruto");
inline const QString txPrazo = QStringLiteral("txPrazo");
inline const QString txpmc = QStringLiteral("txpmc");
inline const QString txfm = QStringLiteral("txfm");
inline const QString txPor = QStringLiteral("txPor");
inline const QString txEfet = QStringLiteral("txEfet");
inline const QString txAdv = QStringLiteral("txAdv");
inline const QString txDes = QStringLiteral("txDes");
inline const QString txDespesas = QStringLiteral("txDespesas");
inline const QString txPis = QStringLiteral("txPis");
inline const QString txCofins = QStringLiteral("txCofins");
inline const QString txCsll = QStringLiteral("txCsll");
inline const QString txIrpf = QStringLiteral("txIrpf");
inline const QString txIss = QStringLiteral("txIss");
inline const QString txCpmf = QStringLiteral("txCpmf");
inline const QString txsubtot_iof = QStringLiteral("txsubtot_iof");
inline const QString txsubtot_impostos = QStringLiteral("txsubtot_impostos");
inline const QString tx_liquido = QStringLiteral("tx_liquido");
inline const QString Label13 = QStringLiteral("Label13");
// check boxes
inline const QString ck_fds = QStringLiteral("ck_fds");
inline const QString ck_modoCNPJ = QStringLiteral("ck_modoCNPJ");
inline const QString cktemp_adic = QStringLiteral("cktemp_adic");
inline const QString ckadval_prorata = QStringLiteral("ckadval_prorata");
inline const QString ckfloat_prorata = QStringLiteral("ckfloat_prorata");
inline const QString ckdias_comp = QStringLiteral("ckdias_comp");
// operation summary (frm_resop) names that differ from the worksheet's
inline const QString txbruto = QStringLiteral("txbruto");
inline const QString txCustodia = QStringLiteral("txCustodia");
inline const QString lboperacao_id = QStringLiteral("lboperacao_id");
inline const QString bt_fechar = QStringLiteral("bt_fechar");
}  // namespace campo

// Grid column numbers of vg1; reports and F12 read cells by these numbers.
namespace coluna {
inline constexpr int numero = 1;   // "nº"
inline constexpr int venc = 2;     // "Venc"
inline constexpr int valor = 3;    // "Valor"
inline constexpr int prazo = 4;    // "Prazo"
inline constexpr int liq = 5;      // "Liq"
inline constexpr int cnpj = 6;     // "CPF / CNPJ"
inline constexpr int docto = 7;    // "Docto"
inline constexpr int esp = 8;      // "Esp"
inline constexpr int emissao = 9;  // "Emissão"
inline constexpr int total = 9;
}  // namespace coluna

struct ColunaGrade {
    QString cabecalho;
    int largura;  // grid width units; 0 = present but hidden
};
// The nine columns of vg1 in order (index 0 is column 1).
const std::array<ColunaGrade, coluna::total>& colunasVg1();

// Rows of texts, columns numbered from 1, rows from 1. Writing a cell outside the rows
// does nothing; reading one gives an empty text.
class GradeTitulos : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    using Linha = std::array<QString, coluna::total>;

    int linhas() const { return static_cast<int>(linhas_.size()); }
    QString celula(int linha, int col) const;
    void definirCelula(int linha, int col, const QString& texto);
    // Appends an empty row; returns its number.
    int adicionarLinha();
    void removerLinha(int linha);
    void limpar();
    // Every row at once, and putting them back (changed cells signal one by one when the
    // number of rows stays).
    const QList<Linha>& todasLinhas() const { return linhas_; }
    void substituirLinhas(const QList<Linha>& linhas);

    // Selected cell (0 = none), where the entry fields write.
    int linhaSelecionada = 0;
    int colunaSelecionada = 0;

signals:
    void celulaAlterada(int linha, int col);
    void linhasAlteradas();

private:
    QList<Linha> linhas_;
};

class PlanilhaModelo : public QObject {
    Q_OBJECT
public:
    // Which window's fields the model stands for: the money-form-on-change rule of the
    // worksheet's read-only amount fields belongs to the worksheet only.
    enum class Janela { Planilhamento, ResumoOperacao };

    explicit PlanilhaModelo(Janela janela = Janela::Planilhamento, QObject* parent = nullptr);

    Janela janela() const { return janela_; }

    QString texto(const QString& nome) const;
    // Fields that put every new text in money form do so here, as their controls would.
    void definirTexto(const QString& nome, const QString& texto);
    bool vermelho(const QString& nome) const;
    void definirVermelho(const QString& nome, bool vermelho);
    bool habilitado(const QString& nome) const;
    void habilitar(const QString& nome, bool habilitado);

    bool marcado(const QString& caixa) const;
    void marcar(const QString& caixa, bool marcado);

    // Names of every field that holds a text (for binding).
    QStringList nomesCampos() const;
    // True for the fields whose text always turns into money form when it changes.
    bool formaMoedaAoMudar(const QString& nome) const;

    GradeTitulos& vg1() { return vg1_; }
    const GradeTitulos& vg1() const { return vg1_; }

    // The window's additional-time days; each worksheet pass reads it from txaf.
    qint16 TempoAdicional = 0;

    // The load's defaults (company settings, today as base date, fund mode's disabled
    // fields). The check boxes then come from the saved options.
    void preencherPadroes();

    // Everything a pass reads or writes, taken and put back whole: a search prices many
    // factors from one starting point.
    struct Retrato;
    Retrato retrato() const;
    // Puts the state back, signalling the fields, boxes and cells that change.
    void restaurar(const Retrato& r);

    // True while a pricing pass runs on this model (for the window: an event handled
    // during a pass's yield must not start a search).
    bool passeEmCurso() const { return passeEmCurso_; }
    // Passes completed or failed on this model so far.
    int passesExecutados() const { return passes_; }
    // True when the last pass that ran ended in the failure display (F12 refuses to
    // write such figures).
    bool ultimoPasseFalhou() const { return falhou_; }

signals:
    void campoAlterado(const QString& nome);
    void caixaAlterada(const QString& nome);

private:
    struct Campo {
        QString texto;
        bool vermelho = false;
        bool habilitado = true;
        bool operator==(const Campo&) const = default;
    };

public:
    struct Retrato {
        QHash<QString, Campo> campos;
        QHash<QString, bool> caixas;
        QList<GradeTitulos::Linha> linhas;
        int linhaSelecionada = 0;
        int colunaSelecionada = 0;
        qint16 tempoAdicional = 0;
        bool falhou = false;
        bool operator==(const Retrato&) const = default;
    };

private:

    friend class Precificacao;

    Janela janela_;
    QHash<QString, Campo> campos_;
    QHash<QString, bool> caixas_;
    QSet<QString> formaMoeda_;
    GradeTitulos vg1_;

    // Re-entrancy of the pricing (see Precificacao::CalculaPlanilha).
    bool passeEmCurso_ = false;
    bool outroPassePedido_ = false;
    bool pedidoSoDoChecksum_ = true;
    int passes_ = 0;
    bool falhou_ = false;
};

// Showing an amount: "R$ 1.234,56", "-R$ 0,50" (two decimals, half away from zero at 15
// significant digits). Throws std::domain_error for a non-finite value.
QString MostraValor(double valor);
// Money form of a typed text, as the amount fields do it: the amount rounded once to the
// cent from the text (beyond the range of Moeda, through Formata4Casas); a text that is no
// number gives "R$ 0,00".
QString FormaMoeda(const QString& texto);

}  // namespace quelvar
