#pragma once
// "Planilhamento": the pricing worksheet. Its controls are bound to the engine's model
// (PlanilhaModelo: fields by control name, vg1 by column number) and every change is
// priced by the engine (Precificacao); the window only moves texts and calls it.
#include "calculos_reversos.h"
#include "planilha_modelo.h"
#include "precificacao.h"
#include "quadro_risco.h"
#include "risco_sacado.h"

#include <QHash>
#include <memory>
#include <QPalette>
#include <QWidget>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace quelvar {

class ModeloGradeTitulos;
// How one field of the worksheet behaves (focus, keys, Enter, leaving, key release).
struct ComportamentoCampo;

// The text a worksheet box shows for the model's text of field `nome`.
QString TextoCaixaPlanilha(const QString& nome, const QString& texto);

class frm_tit_planilhamento : public QWidget {
    Q_OBJECT
public:
    frm_tit_planilhamento();
    ~frm_tit_planilhamento() override;

    // One pricing pass (the engine's guard keeps passes from nesting). Invokable: the
    // rates window reprices the worksheet by name.
    Q_INVOKABLE void CalculaPlanilha();
    void SalvaConfigs();
    void CarregaConfigs();
    // The drawee panel of tab "Risco", for a document in bare digits or a sacados_id.
    // A load asked for while one runs is ignored.
    void CarregaRiscoSacado(const QString& cpfcnpj);
    void CarregaCNPJCliente(double sac_id);
    // The drawee the panel shows (handed to the drill-down); 0 before any known drawee.
    qint64 sacadoAtual() const { return painel_.sacadoAtual(); }

    PlanilhaModelo& modelo() { return modelo_; }
    Precificacao& motor() { return motor_; }
    // What F9 last told the print chooser: "s" with the four figures shown, "n" hidden.
    QString rotuloImpressao() const;
    // The result of the last reverse search started from a field.
    const ResultadoBusca& ultimaBusca() const { return ultimaBusca_; }

    // Tab control and frames
    QTabWidget* SSTab1;
    QFrame* frmPlan;
    QFrame* Frame1;
    QGroupBox* Frame2;

    // Entry line
    QLabel* Label51;
    QLabel* Label52;
    QLineEdit* txVencto;
    QLineEdit* txvalor;
    QLineEdit* txCNPJ;

    // Inputs
    QLineEdit* txData_2;
    QLineEdit* txFator;
    QLineEdit* txF_float;
    QLineEdit* txaf;
    QLineEdit* txferiados;
    QLineEdit* txadval_px;
    QLineEdit* txdesp_doc;
    QLineEdit* txdesp_check;
    QLineEdit* txdesp_transp;
    QLineEdit* txdesp_outras;
    QLineEdit* txSubtot_serv;
    QLineEdit* txSubtot_reemb;
    QLineEdit* tx_rec;
    QLineEdit* txcustodia;
    QLineEdit* tx_retido;
    QLineEdit* txobserva;
    QCheckBox* ck_fds;
    QCheckBox* ck_modoCNPJ;
    QCheckBox* cktemp_adic;
    QCheckBox* ckadval_prorata;
    QCheckBox* ckfloat_prorata;
    QCheckBox* ckdias_comp;

    // Results
    QLineEdit* txtotal_faturado;
    QLineEdit* txBruto;
    QLineEdit* txPrazo;
    QLineEdit* txpmc;
    QLineEdit* txfm;
    QLineEdit* txPor;
    QLineEdit* txEfet;
    QLineEdit* txAdv;
    QLineEdit* txDes;
    QLineEdit* txDespesas;
    QLineEdit* txPis;
    QLineEdit* txCofins;
    QLineEdit* txCsll;
    QLineEdit* txIrpf;
    QLineEdit* txIss;
    QLineEdit* txCpmf;
    QLineEdit* txsubtot_iof;
    QLineEdit* txsubtot_impostos;
    QLineEdit* tx_liquido;

    // Captions that the window changes, and the rest of tab 0
    QLabel* lblImp;
    QLabel* lbPis;
    QLabel* lbCofins;
    QLabel* lbCsll;
    QLabel* lbIrpf;
    QLabel* lbIss;
    QLabel* lbCpmf;
    QLabel* lbIof;
    QLabel* Label34;
    QLabel* Label35;
    QLabel* Label9;
    QLabel* Label38;
    QLabel* Label24;
    QLabel* Label13;
    QLabel* Label3;
    QLabel* Label37;
    QFrame* Shape1;
    QFrame* Shape6;
    QLineEdit* txtEdit;
    QTableView* vg1;

    // Tab 1 "Risco"
    QLineEdit* txcnpj_cpf;
    QLineEdit* txsacado;
    QLineEdit* txEndereco;
    QLineEdit* txCep;
    QLineEdit* txCidade;
    QLineEdit* txUf;
    QLineEdit* txBairro;
    QLineEdit* txFone;
    QLineEdit* txFax;
    QLineEdit* txContato;
    QLineEdit* txContatoFone;
    QLineEdit* txObservacoes;
    QProgressBar* vpb_dup;
    QProgressBar* vpb_che;
    QProgressBar* vpb_venc;
    QProgressBar* vpb_liq;
    QPlainTextEdit* tx_result;
    QLabel* lb_carregar;
    QTableWidget* vgRisco1;
    QTableWidget* vgCCF1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void montaPlanilhamento();
    void montaRisco();
    void mostraRisco(const RiscoSacado& r);
    void duploCliqueRisco(int linha);
    void vincula();
    void mostraCampo(const QString& nome);
    void carrega();
    void posiciona();

    // Keys
    bool teclaJanela(QKeyEvent* k);
    bool soltaJanela(QKeyEvent* k);
    bool teclaCampo(QLineEdit* e, const ComportamentoCampo& c, QKeyEvent* k);
    void soltaCampo(QLineEdit* e, const ComportamentoCampo& c, QKeyEvent* k);
    void entraCampo(QLineEdit* e, const ComportamentoCampo& c);
    void saiCampo(QLineEdit* e, const ComportamentoCampo& c);

    // Entry line and grid. Each Enter handler returns false when its handling ended early
    // (a refused due date or value, or a document that loaded the drawee's risk).
    bool EnterVencimento();
    bool EnterValor();
    bool EnterCNPJ();
    // With Shift, Ctrl or Alt held, the drawee statistics window, modally and empty.
    void abrePlanConf(Qt::KeyboardModifiers mods);
    int linhaAlvo() const;
    void seleciona(int linha, int col);
    void aoMudarCelulaAtual(int linha, int col);
    void sincronizaSelecao();
    void duploCliqueGrade(int linha);
    void apagaLinhaAtual();

    // Commands
    void abreTaxas();
    void salvaArquivo();
    void abreArquivo();
    void limpa();
    void alternaFiguras();
    void mostraFiguras(bool mostrar);
    void imprime();
    void fechaPelaTecla();
    void busca(ResultadoBusca (CalculosReversos::*enter)());

    PlanilhaModelo modelo_;
    Precificacao motor_;
    CalculosReversos reversos_;
    ModeloGradeTitulos* grade_ = nullptr;
    QHash<QString, QLineEdit*> caixas_;
    QHash<QString, QCheckBox*> caixasMarcar_;
    QHash<const QObject*, const ComportamentoCampo*> comportamentos_;
    QPalette paletaCampo_;

    bool carregada_ = false;
    bool espelhando_ = false;
    bool sincronizando_ = false;
    // The current row was picked in the grid by the user (not left there by the entry or
    // by a pass that removed rows).
    bool linhaDoUsuario_ = false;
    int ultimaLinhaAtual_ = 0;
    bool buscando_ = false;
    bool cancelarBusca_ = false;
    bool escPressionado_ = false;
    bool fecharPendente_ = false;
    bool saindoCampo_ = false;
    ResultadoBusca ultimaBusca_;
    PainelRiscoSacado painel_;
    std::unique_ptr<QuadroRisco> quadroRisco_;
};

}  // namespace quelvar
