#pragma once
// Title entry of an operation (frm_tit_digitacao), without the window: loading an
// operation, the priced and typed totals, the list of typed titles, the completion
// question that hands the operation back to the summary, and the order-number matching
// that ties a title to its priced worksheet row.
#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace quelvar {

// What loading an operation shows ("Movimento Planilhado", client).
struct OperacaoDigitacao {
    qint64 operacao_id = 0;
    qint64 planilha_id = 0;  // 0 when the operation has no row
    qint64 cli_id = 0;
    QString lbpmc = QStringLiteral("0");
    QString lbtotal_faturado = QStringLiteral("R$ 0");
    QString lbqtdtit = QStringLiteral("0");
    QString lb_cliente;
};

// Reads the operation, its worksheet, its priced-row count and its client; sets
// IDR_OPERACAO, IDR_PLANILHA and IDR_CLIENTE_OPERACAO. Missing rows leave their
// figures at the defaults above. Throws db::Erro.
OperacaoDigitacao LeOperacao(const QString& strConn, qint64 operacao_id);

// The late-interest rate the settings window shows, as title entry's "Mora %" shows
// it: that window writes a decimal point, title entry reads a decimal comma.
QString MoraDaConfiguracao(const QString& textoConfig);
// The same rate read from configs_taxas row 1 when the settings window is not loaded.
// Throws db::Erro.
QString MoraPadrao(const QString& strConn);

// "Movimento Digitado".
struct TotaisDigitados {
    QString lbqtd = QStringLiteral("0");
    QString lbvalor = QStringLiteral("0");
};

// One row of vg1 ("Titulos Digitados"); the key is digitacao_id.
struct TituloListado {
    qint64 digitacao_id = 0;
    QString numero, docto, esp, valor, venc, sacado;
};

// The typed totals and titles of one operation. The first load lists every title; later
// loads list only the titles saved since, so that refreshing after each save does not
// read the whole operation again.
class CargaDigitacao {
public:
    explicit CargaDigitacao(qint64 operacao_id = 0) : operacao_(operacao_id) {}

    qint64 operacao() const { return operacao_; }
    // Forgets the titles listed: the next load lists everything.
    void reinicia() { ultimo_ = 0; }

    struct Resultado {
        TotaisDigitados totais;
        QList<TituloListado> novos;  // newest first
        bool completa = false;       // true: the list must be replaced, not topped up
    };
    // Throws db::Erro.
    Resultado carrega(const QString& strConn);

private:
    qint64 operacao_ = 0;
    qint64 ultimo_ = 0;  // highest digitacao_id listed so far
};

// The totals alone. Throws db::Erro.
TotaisDigitados LeTotais(const QString& strConn, qint64 operacao_id);
// Typed titles with a key above `acimaDe`, newest first; titles whose drawee has no
// sacados row are not listed. Throws db::Erro.
QList<TituloListado> LeTitulosDigitados(const QString& strConn, qint64 operacao_id, qint64 acimaDe = 0);

// True while the operation exists and is open (titles may join it). Throws db::Erro.
bool OperacaoRecebeTitulos(const QString& strConn, qint64 operacao_id);

// The completion question, asked only when as many titles were typed as priced.
enum class Conclusao { SemPergunta, Nao, Sim };
Conclusao PerguntaConclusao(const QString& lbqtdtit, const QString& lbqtd, const QString& lbtotal_faturado,
                            const QString& lbvalor);

// Order-number matching on leaving txordem.
struct OrdemPlanilhada {
    QString cpfcnpj;     // display digits; empty when the row holds no document
    QString valor;       // "R$ 1.234,56"
    QString vencimento;  // "dd/mm/yyyy"
};
struct ConfereOrdemResultado {
    enum class Tipo { Nada, Vazia, JaDigitada, Planilhado } tipo = Tipo::Nada;
    OrdemPlanilhada titulo;  // for Planilhado
};
// Empty text: Vazia. A number of 0 or no number: Nada. A failing statement counts as
// no row (the matching goes on without a message of its own).
ConfereOrdemResultado ConfereOrdem(const QString& strConn, const QString& txordem, qint64 operacao_id,
                                   qint64 planilha_id);
// The questions and the warning of the matching.
bool PerguntaVerPlanilhados();
void AvisaOrdemJaDigitada();
bool ConfirmaValorPlanilhado(const QString& valor);
bool ConfirmaVencimentoPlanilhado(const QString& vencimento);

// The first two letters of the kind's name ("CH", "DU", "NO", "OU").
QString SiglaEspecie(int esp);

}  // namespace quelvar
