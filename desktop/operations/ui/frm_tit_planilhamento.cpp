/*
 * Runs the worksheet window where titles are typed, priced and checked for drawee risk. Boxes,
 * check marks and grid mirror one model: typing goes into it, the pricing engine works on it, and
 * its signals bring results back to the screen. One event filter sees the controls' keys and focus
 * changes and acts on them by a per-field behaviour table. Pricing passes let pending events run,
 * so flags hold back closing, other keys and echoed text until a pass or search ends. The fields
 * must be built before they are bound, and the model filled before the first pricing.
 */
#include "frm_tit_planilhamento.h"

#include "comportamento_janelas.h"
#include "geracao_janelas.h"
#include <QPointer>
#include <QTimer>

#include "alvos.h"
#include "arquivo_linhas.h"
#include "banco.h"
#include "cpfcnpj.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "frmHeader.h"
#include "frm_cadastrados.h"
#include "frm_impostos_config.h"
#include "janelas.h"
#include "menu.h"
#include "modelo_grade_titulos.h"
#include "navegacao.h"
#include "numeros.h"
#include "opcoes_planilha.h"
#include "pastas.h"
#include "prompter.h"
#include "relogio.h"
#include "valores_sql.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace quelvar {

// ---- how each field of the worksheet behaves (focus, keys, Enter, leaving, key release) ----

struct ComportamentoCampo {
    // What gaining the focus does. Numero rewrites the text as a plain number, with 0 for text
    // that gives none; NumeroSeCheio leaves text that is not a finite number as it is. Both then
    // select the whole text, as Seleciona does without rewriting; Nada does not even select.
    enum class Foco { Nada, Numero, NumeroSeCheio, Seleciona };
    // Which characters may be typed. Valores and Numeros pass each one through SoValores or
    // SoNumeros; Todas skips the check.
    enum class Teclas { Todas, Valores, Numeros };
    // What Enter does. Desagio, TaxaEfetiva and FatorReal start their search when the key is
    // released, in soltaCampo; the others act on the press, in teclaCampo. Nada lets the key go on
    // to the control.
    enum class Enter {
        Nada,
        Proximo,
        DataBase,
        Acertos,
        Liquido,
        Impostos,
        Desagio,
        TaxaEfetiva,
        FatorReal,
        Vencimento,
        Valor,
        CNPJ
    };
    // What leaving the field does. Moeda only puts the text in money form and Precifica only
    // prices; MoedaPrecifica does both, but an empty box is left empty and starts no pricing.
    enum class Saida { Nada, Moeda, MoedaPrecifica, Precifica };
    // What releasing a key does. PrecificaSempre prices even with an empty box, PrecificaCheio
    // only when it holds text.
    enum class Solta { Nada, PrecificaCheio, PrecificaSempre };

    const char* nome;
    bool somenteLeitura;
    Foco foco;
    Teclas teclas;
    Enter enter;
    Saida saida;
    Solta solta;
};

namespace {

using C = ComportamentoCampo;
using Foco = C::Foco;
using Teclas = C::Teclas;
using Enter = C::Enter;
using Saida = C::Saida;
using Solta = C::Solta;
constexpr bool RO = true;
constexpr bool RW = false;

// Entries are matched by object name, so a name here must equal the one given to the box when it
// is created. A box without an entry, such as txobserva, gets no special focus, key or leaving
// treatment but is still bound to the model.
const C kComportamentos[] = {
    {"txVencto", RW, Foco::Seleciona, Teclas::Numeros, Enter::Vencimento, Saida::Nada, Solta::Nada},
    {"txvalor", RW, Foco::NumeroSeCheio, Teclas::Valores, Enter::Valor, Saida::Nada, Solta::Nada},
    {"txCNPJ", RW, Foco::Seleciona, Teclas::Numeros, Enter::CNPJ, Saida::Nada, Solta::Nada},
    {"tx_liquido", RW, Foco::Numero, Teclas::Valores, Enter::Liquido, Saida::Nada, Solta::Nada},
    {"tx_rec", RW, Foco::Nada, Teclas::Todas, Enter::Nada, Saida::MoedaPrecifica, Solta::Nada},
    {"tx_retido", RO, Foco::Nada, Teclas::Todas, Enter::Nada, Saida::Nada, Solta::Nada},
    {"txAdv", RO, Foco::Numero, Teclas::Valores, Enter::Nada, Saida::Nada, Solta::Nada},
    {"txadval_px", RW, Foco::Numero, Teclas::Valores, Enter::Nada, Saida::Nada, Solta::PrecificaSempre},
    {"txaf", RW, Foco::Seleciona, Teclas::Todas, Enter::Proximo, Saida::Nada, Solta::PrecificaCheio},
    {"txBruto", RO, Foco::Numero, Teclas::Todas, Enter::Nada, Saida::Nada, Solta::Nada},
    {"txCofins", RO, Foco::Numero, Teclas::Todas, Enter::Proximo, Saida::Nada, Solta::Nada},
    {"txCpmf", RO, Foco::Numero, Teclas::Todas, Enter::Proximo, Saida::Nada, Solta::Nada},
    {"txCsll", RO, Foco::Numero, Teclas::Todas, Enter::Proximo, Saida::Nada, Solta::Nada},
    {"txcustodia", RW, Foco::Numero, Teclas::Todas, Enter::Proximo, Saida::Moeda, Solta::Nada},
    {"txData_2", RW, Foco::Seleciona, Teclas::Todas, Enter::DataBase, Saida::Precifica, Solta::Nada},
    {"txDes", RW, Foco::Numero, Teclas::Todas, Enter::Desagio, Saida::Nada, Solta::Nada},
    {"txdesp_check", RW, Foco::Numero, Teclas::Valores, Enter::Nada, Saida::MoedaPrecifica, Solta::Nada},
    {"txdesp_doc", RW, Foco::Numero, Teclas::Valores, Enter::Nada, Saida::MoedaPrecifica, Solta::Nada},
    {"txdesp_outras", RW, Foco::Numero, Teclas::Valores, Enter::Nada, Saida::MoedaPrecifica, Solta::Nada},
    {"txdesp_transp", RW, Foco::Numero, Teclas::Valores, Enter::Nada, Saida::MoedaPrecifica, Solta::Nada},
    {"txDespesas", RO, Foco::Numero, Teclas::Valores, Enter::Nada, Saida::Precifica, Solta::Nada},
    {"txEfet", RW, Foco::Numero, Teclas::Todas, Enter::TaxaEfetiva, Saida::Nada, Solta::Nada},
    {"txF_float", RW, Foco::Seleciona, Teclas::Todas, Enter::Proximo, Saida::Precifica, Solta::PrecificaCheio},
    {"txFator", RW, Foco::Seleciona, Teclas::Valores, Enter::Proximo, Saida::Precifica, Solta::PrecificaCheio},
    {"txferiados", RO, Foco::Seleciona, Teclas::Todas, Enter::Proximo, Saida::Nada, Solta::Nada},
    {"txfm", RW, Foco::Numero, Teclas::Todas, Enter::FatorReal, Saida::Nada, Solta::Nada},
    {"txIrpf", RO, Foco::Numero, Teclas::Todas, Enter::Proximo, Saida::Nada, Solta::Nada},
    {"txIss", RO, Foco::Numero, Teclas::Todas, Enter::Proximo, Saida::Nada, Solta::Nada},
    {"txPis", RO, Foco::Numero, Teclas::Todas, Enter::Proximo, Saida::Moeda, Solta::Nada},
    {"txPrazo", RO, Foco::Seleciona, Teclas::Todas, Enter::Proximo, Saida::Nada, Solta::Nada},
    {"txsubtot_impostos", RW, Foco::Numero, Teclas::Todas, Enter::Impostos, Saida::Nada, Solta::Nada},
    {"txsubtot_iof", RO, Foco::Numero, Teclas::Todas, Enter::Proximo, Saida::Nada, Solta::Nada},
    {"txSubtot_reemb", RW, Foco::Numero, Teclas::Valores, Enter::Acertos, Saida::MoedaPrecifica, Solta::Nada},
    {"txSubtot_serv", RW, Foco::Numero, Teclas::Valores, Enter::Nada, Saida::Precifica, Solta::Nada},
    {"txtotal_faturado", RO, Foco::Numero, Teclas::Todas, Enter::Nada, Saida::Nada, Solta::Nada},
    {"txpmc", RO, Foco::Nada, Teclas::Todas, Enter::Nada, Saida::Nada, Solta::Nada},
    {"txPor", RO, Foco::Nada, Teclas::Todas, Enter::Nada, Saida::Nada, Solta::Nada},
};

// Null for a name without an entry; callers take that as a field with no special behaviour.
const C* comportamentoDe(const QString& nome) {
    for (const C& c : kComportamentos)
        if (nome == QLatin1String(c.nome)) return &c;
    return nullptr;
}

const QString kTitulo = QStringLiteral("Planilhamento");
const QString kImpressao = QStringLiteral("frm_print_planilha");
const QString kAcertos = QStringLiteral("frm_acertos");
const QString kPlanConf = QStringLiteral("frmPlanConf");

// The keys of the window's own table.
bool teclaDeComando(const QKeyEvent* k) {
    const int t = k->key();
    // The mask compares all four modifiers at once, so Alt+P counts while Ctrl+Alt+P or
    // Shift+Alt+P does not.
    if (t == Qt::Key_P && (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                             Qt::MetaModifier)) == Qt::AltModifier)
        return true;
    // Function keys count whatever modifiers are held; F12 hands its modifiers on to TeclaF12.
    return t >= Qt::Key_F4 && t <= Qt::Key_F12;
}

bool ehEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// Twips of the design to pixels.
void poe(QWidget* w, int x, int y, int largura, int altura) {
    w->setGeometry(Twips(x), Twips(y), Twips(largura), Twips(altura));
}

// Goes through the formatted form and reads it back, so the result is that value written plainly.
// Text that still gives no number is treated as 0 rather than left in the box.
QString plano(const QString& texto) {
    return TextoNumero(LerNumero(Formata4Casas(texto)).value_or(0));
}

}  // namespace

// ---- construction ----

frm_tit_planilhamento::frm_tit_planilhamento()
    : modelo_(PlanilhaModelo::Janela::Planilhamento), motor_(modelo_), reversos_(motor_) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowTitle(kTitulo);
    // An accepted close deletes the window, so work deferred past the current event cannot assume
    // that it still exists.
    setAttribute(Qt::WA_DeleteOnClose);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    montaPlanilhamento();
    montaRisco();
    auto* raiz = new QGridLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    raiz->addWidget(SSTab1);
    // The design height covers the page alone, so the tab bar's height is added to it; the 8
    // pixels are the 4-pixel margins on both sides.
    setFixedSize(Twips(15000) + 8, Twips(8280) + 8 + SSTab1->tabBar()->sizeHint().height());

    // Needs both tabs built: it connects the boxes and check marks that montaPlanilhamento put
    // into the maps. Text set in a box before this point does not reach the model.
    vincula();

    // Pending window events run once per row of a pass, so a long worksheet stays alive.
    motor_.cederEventos = [] { QCoreApplication::processEvents(); };
    // Lets a search ask whether to stop. Esc raises the flag in teclaJanela while the search runs,
    // and busca lowers it before and after.
    reversos_.cancelar = [this] { return cancelarBusca_; };
    // Events also run while the risk panel loads, so the user can act in the middle of it;
    // CarregaRiscoSacado therefore refuses to start while a load is going on.
    painel_.processarEventos = [] { QCoreApplication::processEvents(); };

    // The window sees every key before its controls.
    installEventFilter(this);
    FiltraControles(this, this);
    // Esc on tab 0 and the close box ask before what was typed is left behind.
    PerguntaAntesDeFechar(this);
}

frm_tit_planilhamento::~frm_tit_planilhamento() = default;

// Builds tab 0 at fixed design coordinates. A box made by the local caixa also enters caixas_
// under its object name, and a check mark made by marca enters caixasMarcar_; vincula and
// mostraCampo find them there. A control created directly, as txtEdit is, stays outside the model.
void frm_tit_planilhamento::montaPlanilhamento() {
    frmPlan = new QFrame;
    frmPlan->setObjectName(QStringLiteral("frmPlan"));
    SSTab1->addTab(frmPlan, QStringLiteral("Planilhamento"));
    QFrame* p = frmPlan;

    auto rotulo = [p](const char* nome, const QString& texto, int x, int y, int largura) {
        auto* l = new QLabel(texto, p);
        if (nome) l->setObjectName(QLatin1String(nome));
        poe(l, x, y, largura, 240);
        return l;
    };
    auto caixa = [this, p](const char* nome, int x, int y, int largura, int altura = 315) {
        auto* e = new QLineEdit(p);
        e->setObjectName(QLatin1String(nome));
        poe(e, x, y, largura, altura);
        // Read-only stops the user, not setText, so results from the model can still be shown in
        // such a box.
        if (const ComportamentoCampo* c = comportamentoDe(e->objectName()); c && c->somenteLeitura) e->setReadOnly(true);
        caixas_.insert(e->objectName(), e);
        return e;
    };
    auto marca = [this, p](const char* nome, const QString& texto, int x, int y, int largura) {
        auto* c = new QCheckBox(texto, p);
        c->setObjectName(QLatin1String(nome));
        poe(c, x, y, largura, 270);
        caixasMarcar_.insert(c->objectName(), c);
        return c;
    };

    // Frames first, so the fields drawn over them stay on top.
    Shape1 = new QFrame(p);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    poe(Shape1, 120, 5625, 7140, 975);
    Shape6 = new QFrame(p);
    Shape6->setObjectName(QStringLiteral("Shape6"));
    Shape6->setFrameShape(QFrame::Box);
    poe(Shape6, 120, 6600, 7140, 540);

    // Left: title, entry line and grid.
    Label37 = rotulo("Label37", QStringLiteral("Planilhamento de Títulos"), 120, 60, 6000);
    QFont grande = Label37->font();
    grande.setPointSize(grande.pointSize() + 3);
    grande.setBold(true);
    Label37->setFont(grande);
    // Placed a second time because rotulo gives every caption a height of 240, too little for the
    // larger bold font.
    poe(Label37, 120, 60, 6000, 360);
    Label51 = rotulo("Label51", QStringLiteral("Vencimento        Valor                   CPF/CNPJ"), 120, 480, 6000);
    txVencto = caixa("txVencto", 120, 720, 1380);
    txvalor = caixa("txvalor", 1560, 720, 1800);
    txCNPJ = caixa("txCNPJ", 3420, 720, 2160);
    Label52 = rotulo("Label52", QStringLiteral("Faça o planilhamento nos campos acima!"), 120, 1080, 6000);
    QFont italico = Label52->font();
    italico.setItalic(true);
    Label52->setFont(italico);

    vg1 = new QTableView(p);
    vg1->setObjectName(QStringLiteral("vg1"));
    poe(vg1, 120, 1380, 7140, 4140);
    // The view reads the same rows that the pricing works on, not a copy made here. View rows and
    // columns count from 0 and those of the worksheet from 1, hence the + 1 and - 1 wherever an
    // index crosses between them.
    grade_ = new ModeloGradeTitulos(modelo_.vg1(), this);
    vg1->setModel(grade_);
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    vg1->setSelectionBehavior(QAbstractItemView::SelectItems);
    vg1->verticalHeader()->hide();
    vg1->verticalHeader()->setDefaultSectionSize(vg1->fontMetrics().height() + 6);
    vg1->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < coluna::total; ++c) {
        const int largura = colunasVg1()[c].largura;
        // A width of 0 in the column table marks a column that stays in the data but is not shown;
        // the others get 8 pixels of padding.
        if (largura == 0)
            vg1->setColumnHidden(c, true);
        else
            vg1->setColumnWidth(c, largura + 8);
    }
    // Rebuilt rows can leave the view without its current cell, so it is taken again from the
    // selection kept in the grid data.
    connect(grade_, &ModeloGradeTitulos::linhasRefeitas, this, &frm_tit_planilhamento::sincronizaSelecao);
    connect(vg1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual, const QModelIndex&) {
                // sincronizaSelecao raises sincronizando_ while it moves the current cell, so its
                // own move is not recorded as a choice of the user.
                if (!sincronizando_ && atual.isValid()) aoMudarCelulaAtual(atual.row() + 1, atual.column() + 1);
            });
    connect(vg1, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { duploCliqueGrade(i.row() + 1); });

    // Inside Shape1: the titles' totals and terms, then the four figures that F9 hides.
    rotulo(nullptr, QStringLiteral("Vl.Titulos:"), 180, 5720, 900);
    txtotal_faturado = caixa("txtotal_faturado", 1140, 5685, 1470);
    rotulo(nullptr, QStringLiteral("Bruto:"), 2700, 5720, 600);
    txBruto = caixa("txBruto", 3300, 5685, 1560);
    rotulo(nullptr, QStringLiteral("Prazo"), 5000, 5720, 600);
    txPrazo = caixa("txPrazo", 5580, 5685, 1560);
    Label34 = rotulo("Label34", QStringLiteral("PR"), 180, 6200, 420);
    Label34->setToolTip(QStringLiteral("Prazo Real - PR"));
    txpmc = caixa("txpmc", 600, 6165, 1140);
    txpmc->setToolTip(QStringLiteral("Prazo Real - PR"));
    Label35 = rotulo("Label35", QStringLiteral("FR"), 1860, 6200, 420);
    txfm = caixa("txfm", 2280, 6165, 1140);
    txfm->setToolTip(QStringLiteral("Fator Real (FR)"));
    Label9 = rotulo("Label9", QStringLiteral("Por"), 3540, 6200, 480);
    txPor = caixa("txPor", 4020, 6165, 1140);
    txPor->setToolTip(QStringLiteral("Porcentagem Apurada"));
    Label38 = rotulo("Label38", QStringLiteral("TE"), 5280, 6200, 420);
    txEfet = caixa("txEfet", 5700, 6165, 1440);
    txEfet->setToolTip(QStringLiteral("Taxa Efetiva"));

    // Inside Shape6: the observations.
    Label24 = rotulo("Label24", QStringLiteral("Observações"), 180, 6720, 1200);
    txobserva = caixa("txobserva", 1380, 6720, 5760);

    // Right: inputs, options and charges, three columns of caption over field.
    const int colunas[] = {7500, 10020, 12540};
    constexpr int kLargura = 2340;
    QLabel* legendaCampo = nullptr;
    // Puts the caption at y and its box 240 twips lower. The caption just made stays in
    // legendaCampo until the next call, so the tax fields below must copy it at once; carrega
    // later renames or blanks those captions.
    auto campo = [&](int col, int y, const char* nome, const QString& legenda, const char* nomeRotulo = nullptr) {
        legendaCampo = rotulo(nomeRotulo, legenda, colunas[col], y, kLargura);
        return caixa(nome, colunas[col], y + 240, kLargura);
    };
    txData_2 = campo(0, 60, "txData_2", QStringLiteral("Data Base"));
    txFator = campo(1, 60, "txFator", QStringLiteral("Fator (%)"));
    txF_float = campo(2, 60, "txF_float", QStringLiteral("Float"));
    txaf = campo(0, 660, "txaf", QStringLiteral("A.F."));
    txferiados = campo(1, 660, "txferiados", QStringLiteral(" Feriados"));
    txadval_px = campo(2, 660, "txadval_px", QStringLiteral("AdV (%)"));
    txdesp_doc = campo(0, 1260, "txdesp_doc", QStringLiteral("DOC / TED"));
    txdesp_check = campo(1, 1260, "txdesp_check", QStringLiteral("Checagem"));
    txdesp_transp = campo(2, 1260, "txdesp_transp", QStringLiteral("Transportes"));
    txdesp_outras = campo(0, 1860, "txdesp_outras", QStringLiteral("Outros"));
    txSubtot_serv = campo(1, 1860, "txSubtot_serv", QStringLiteral("Serviços"));
    txSubtot_reemb = campo(2, 1860, "txSubtot_reemb", QStringLiteral("Acertos"));
    tx_rec = campo(0, 2460, "tx_rec", QStringLiteral("Recompra"));
    txcustodia = campo(1, 2460, "txcustodia", QStringLiteral("Custódia $"));
    tx_retido = campo(2, 2460, "tx_retido", QStringLiteral("IRRF:"));

    ck_fds = marca("ck_fds", QStringLiteral("Float final de semana"), colunas[0], 3120, kLargura);
    ck_modoCNPJ = marca("ck_modoCNPJ", QStringLiteral("Modo CNPJ"), colunas[1], 3120, kLargura);
    cktemp_adic = marca("cktemp_adic", QStringLiteral("Tempo adicional"), colunas[2], 3120, kLargura);
    ckadval_prorata = marca("ckadval_prorata", QStringLiteral("Pró Rata"), colunas[0], 3420, kLargura);
    ckfloat_prorata = marca("ckfloat_prorata", QStringLiteral("Float Pró Rata"), colunas[1], 3420, kLargura);
    // Hidden, but still in caixasMarcar_, so vincula keeps its state in step with the model.
    ckfloat_prorata->hide();
    ckdias_comp = marca("ckdias_comp", QStringLiteral("Não contar feriados"), colunas[2], 3420, kLargura);
    ckdias_comp->hide();
    ckdias_comp->setEnabled(false);

    txAdv = campo(0, 3780, "txAdv", QStringLiteral("Total Adv ($)"));
    txDes = campo(1, 3780, "txDes", QStringLiteral("Deságio"));
    txDespesas = campo(2, 3780, "txDespesas", QStringLiteral("Despesas"));
    txPis = campo(0, 4380, "txPis", QStringLiteral("Pis"), "lbPis");
    lbPis = legendaCampo;
    txCofins = campo(1, 4380, "txCofins", QStringLiteral("Cofins"), "lbCofins");
    lbCofins = legendaCampo;
    txCsll = campo(2, 4380, "txCsll", QStringLiteral("CSLL"), "lbCsll");
    lbCsll = legendaCampo;
    txIrpf = campo(0, 4980, "txIrpf", QStringLiteral("IRPF"), "lbIrpf");
    lbIrpf = legendaCampo;
    txIss = campo(1, 4980, "txIss", QStringLiteral("ISS"), "lbIss");
    lbIss = legendaCampo;
    txCpmf = campo(2, 4980, "txCpmf", QStringLiteral("CPMF"), "lbCpmf");
    lbCpmf = legendaCampo;
    txsubtot_iof = campo(0, 5580, "txsubtot_iof", QStringLiteral("IOF"), "lbIof");
    lbIof = legendaCampo;
    txsubtot_impostos = campo(1, 5580, "txsubtot_impostos", QStringLiteral("Total em impostos"), "lblImp");
    lblImp = legendaCampo;

    QLabel* liquido = rotulo(nullptr, QStringLiteral("Valor Líquido Liberado"), colunas[0], 6240, 4000);
    QFont negrito = liquido->font();
    negrito.setBold(true);
    liquido->setFont(negrito);
    tx_liquido = caixa("tx_liquido", colunas[0], 6480, 3600, 420);
    QFont valor = tx_liquido->font();
    valor.setPointSize(valor.pointSize() + 3);
    valor.setBold(true);
    tx_liquido->setFont(valor);

    Label3 = rotulo("Label3",
                    QStringLiteral("F4 - Ligar modo CNPJ    F5 - Salvar   F6 - Abrir    F7 - Recalcular   F8 - Limpar   "
                                   "F9 - Hide    F10 - Imprimir   F12 - Gerar Operação"),
                    120, 7740, 14760);

    // Not shown: the operation number that F12 writes for the printouts, and the grid's cell
    // editor (no path of the worksheet edits a cell in place).
    Label13 = rotulo("Label13", QString(), 120, 7740, 1000);
    Label13->hide();
    txtEdit = new QLineEdit(p);
    txtEdit->setObjectName(QStringLiteral("txtEdit"));
    txtEdit->hide();
    connect(txtEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Text that begins with the Escape character (27) loses it, and everything after the first
        // remaining character is selected: 27 followed by "1234" becomes "1234" with "234"
        // selected. The inner setText fires this handler again, and that second run ends here when
        // no further 27 leads the text.
        if (!t.startsWith(QChar(27))) return;
        txtEdit->setText(t.mid(1));
        txtEdit->setSelection(1, static_cast<int>(txtEdit->text().size()) - 1);
    });

    // Taken while no box is red yet. mostraCampo starts from this palette each time, so the red
    // goes away once the model no longer asks for it.
    paletaCampo_ = txVencto->palette();
    for (QLineEdit* e : std::as_const(caixas_)) {
        // Only boxes with an entry are put into comportamentos_. The event filter looks up the
        // object there, so for the grid, the check marks and the other boxes it gets null and
        // skips the field handling.
        const ComportamentoCampo* c = comportamentoDe(e->objectName());
        if (!c) continue;
        comportamentos_.insert(e, c);
        // The key filter holds for pasted and dropped text too.
        if (!c->somenteLeitura && c->teclas != Teclas::Todas)
            ValidaTeclas(e, c->teclas == Teclas::Numeros ? TeclasAceitas::Numeros : TeclasAceitas::Valores);
    }
}

void frm_tit_planilhamento::montaRisco() {
    Frame1 = new QFrame;
    Frame1->setObjectName(QStringLiteral("Frame1"));
    SSTab1->addTab(Frame1, QStringLiteral("Risco"));
    auto* g = new QGridLayout(Frame1);

    auto caixa = [this](const char* nome) {
        auto* e = new QLineEdit(Frame1);
        e->setObjectName(QLatin1String(nome));
        return e;
    };
    // The pointer to member lets one loop create each box and store it in its public field. Row,
    // column and width count pairs of caption and box, not cells of the layout.
    struct Detalhe {
        QLineEdit* frm_tit_planilhamento::*membro;
        const char* nome;
        const char* legenda;
        int linha, coluna, largura;
    };
    const Detalhe detalhes[] = {
        {&frm_tit_planilhamento::txcnpj_cpf, "txcnpj_cpf", "CNPJ/CPF:", 0, 0, 1},
        {&frm_tit_planilhamento::txsacado, "txsacado", "Sacado", 0, 1, 3},
        {&frm_tit_planilhamento::txEndereco, "txEndereco", "Endereço", 1, 0, 2},
        {&frm_tit_planilhamento::txBairro, "txBairro", "Bairro", 1, 2, 1},
        {&frm_tit_planilhamento::txCep, "txCep", "CEP", 1, 3, 1},
        {&frm_tit_planilhamento::txCidade, "txCidade", "Praça", 2, 0, 2},
        {&frm_tit_planilhamento::txUf, "txUf", "UF", 2, 2, 1},
        {&frm_tit_planilhamento::txFone, "txFone", "Tel", 2, 3, 1},
        {&frm_tit_planilhamento::txFax, "txFax", "Fax", 3, 0, 1},
        {&frm_tit_planilhamento::txContato, "txContato", "Contato", 3, 1, 2},
        {&frm_tit_planilhamento::txContatoFone, "txContatoFone", "Telefone 3", 3, 3, 1},
        {&frm_tit_planilhamento::txObservacoes, "txObservacoes", "Observação", 4, 0, 4},
    };
    for (const Detalhe& d : detalhes) {
        QLineEdit* e = caixa(d.nome);
        this->*(d.membro) = e;
        // Caption beside its box, so the risk figures get the height.
        g->addWidget(new QLabel(QString::fromUtf8(d.legenda), Frame1), d.linha, d.coluna * 2);
        // A pair takes two layout columns, so pair c has its caption in 2c and its box from 2c +
        // 1, and a width of w pairs gives the box 2w - 1 columns. Sacado, in pair 1 with width 3,
        // has its caption in column 2 and its box in columns 3 to 7.
        g->addWidget(e, d.linha, d.coluna * 2 + 1, 1, d.largura * 2 - 1);
    }

    // Creates the risk grid and its bars. The public pointers set next repeat its own, so filling
    // through quadroRisco_ and access through those members reach the same widgets.
    quadroRisco_ = std::make_unique<QuadroRisco>(Frame1, QStringLiteral("vgRisco1"), QStringLiteral("Frame2"));
    vgRisco1 = quadroRisco_->grade;
    Frame2 = quadroRisco_->moldura;
    vpb_dup = quadroRisco_->vpb_dup;
    vpb_che = quadroRisco_->vpb_che;
    vpb_venc = quadroRisco_->vpb_venc;
    vpb_liq = quadroRisco_->vpb_liq;
    connect(vgRisco1, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { duploCliqueRisco(linha + 1); });
    g->addWidget(vgRisco1, 10, 0, 1, 4);
    g->addWidget(Frame2, 10, 4, 1, 4);

    vgCCF1 = new QTableWidget(0, 7, Frame1);
    vgCCF1->setObjectName(QStringLiteral("vgCCF1"));
    vgCCF1->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Banco"), QStringLiteral("Agencia"),
                                       QStringLiteral("Motivo"), QStringLiteral("Tipo Comando"),
                                       QStringLiteral("Ocorrências"), QStringLiteral("Última Ocorrência")});
    vgCCF1->verticalHeader()->hide();
    CabecalhosInteiros(vgCCF1);
    vgCCF1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->addWidget(vgCCF1, 11, 0, 1, 6);
    tx_result = new QPlainTextEdit(Frame1);
    tx_result->setObjectName(QStringLiteral("tx_result"));
    tx_result->setReadOnly(true);
    g->addWidget(tx_result, 11, 6, 1, 2);
    lb_carregar = new QLabel(Frame1);
    lb_carregar->setObjectName(QStringLiteral("lb_carregar"));
    g->addWidget(lb_carregar, 12, 0, 1, 8);
    // The twenty risk rows get most of the height.
    g->setRowStretch(10, 3);
    g->setRowStretch(11, 1);
    // The odd columns hold the boxes and share the spare width; the even ones stay as wide as
    // their captions need.
    for (int c = 1; c < 8; c += 2) g->setColumnStretch(c, 1);
}

// ---- binding to the model ----

void frm_tit_planilhamento::vincula() {
    // A model field without a box gets no connection here, but still goes through mostraCampo,
    // which ignores unknown names and treats Label13 separately.
    for (const QString& n : modelo_.nomesCampos()) {
        if (QLineEdit* e = caixas_.value(n)) {
            connect(e, &QLineEdit::textChanged, this, [this, n, e](const QString& t) {
                // The text was put there by mostraCampo. Sending it back would replace a value
                // that the model keeps with every decimal by the shortened form shown in the box.
                if (espelhando_) return;
                modelo_.definirTexto(n, t);
                // A field that puts every text in money form shows what the model kept.
                if (modelo_.texto(n) != t) mostraCampo(n);
            });
        }
        mostraCampo(n);
    }
    connect(&modelo_, &PlanilhaModelo::campoAlterado, this, &frm_tit_planilhamento::mostraCampo);

    for (auto it = caixasMarcar_.cbegin(); it != caixasMarcar_.cend(); ++it) {
        const QString n = it.key();
        QCheckBox* c = it.value();
        // Set before the connection exists, so taking the state from the model does not write it
        // back.
        c->setChecked(modelo_.marcado(n));
        connect(c, &QCheckBox::toggled, this, [this, n](bool v) { modelo_.marcar(n, v); });
    }
    connect(&modelo_, &PlanilhaModelo::caixaAlterada, this, [this](const QString& n) {
        if (QCheckBox* c = caixasMarcar_.value(n)) {
            // Without the blocker, toggled would send the state just read from the model straight
            // back to it.
            const QSignalBlocker b(c);
            c->setChecked(modelo_.marcado(n));
        }
    });
    // A click (never a state set by code) prices.
    for (QCheckBox* c : {ck_fds, ckadval_prorata, cktemp_adic})
        connect(c, &QCheckBox::clicked, this, [this] { CalculaPlanilha(); });
}

QString TextoCaixaPlanilha(const QString& nome, const QString& texto) {
    // The average terms and the percentage keep every decimal in the model, where the
    // pricing reads them back; their boxes show them as the printed worksheet does.
    if (nome != campo::txPrazo && nome != campo::txpmc && nome != campo::txPor) return texto;
    const std::optional<double> v = LerNumero(texto);
    // Infinity, not-a-number and unreadable text are shown as they stand; a finite number is
    // formatted with 2 decimals.
    return v && std::isfinite(*v) ? FormatarNumero(*v, 2, true) : texto;
}

// Brings the text, enabled state and colour of one field from the model to its box. It serves both
// the first fill in vincula and every later campoAlterado, so a new visual state kept by the model
// has to be applied here to reach the screen.
void frm_tit_planilhamento::mostraCampo(const QString& nome) {
    if (nome == campo::Label13) {
        Label13->setText(modelo_.texto(nome));
        return;
    }
    QLineEdit* e = caixas_.value(nome);
    if (!e) return;
    const QString t = TextoCaixaPlanilha(nome, modelo_.texto(nome));
    // Equal text is not written again: that would send the cursor to the start while the user is
    // still typing.
    if (e->text() != t) {
        // Raised around setText because textChanged fires inside that call, not later.
        espelhando_ = true;
        e->setText(t);
        e->setCursorPosition(0);
        espelhando_ = false;
    }
    e->setEnabled(modelo_.habilitado(nome));
    QPalette p = paletaCampo_;
    if (modelo_.vermelho(nome)) p.setColor(QPalette::Base, Qt::red);
    // Compared first, so a field whose colour has not changed causes no restyling on each update.
    if (e->palette() != p) e->setPalette(p);
}

// ---- opening and closing ----

void frm_tit_planilhamento::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window. Only a show made by the program places the window, so a position chosen by the user
    // survives those.
    if (!e->spontaneous()) posiciona();
    if (!carregada_) {
        // Set before the load, because the question asked there runs its own event loop and
        // another show event could arrive meanwhile. Later shows, such as the one in
        // duploCliqueRisco, keep what was typed.
        carregada_ = true;
        carrega();
        // Typing starts with the first title's due date.
        SSTab1->setCurrentIndex(0);
        txVencto->setFocus();
    }
}

void frm_tit_planilhamento::posiciona() {
    // The window starts right under the header window, or at the top of the screen when that is
    // not loaded.
    const int topo = Janelas::carregada<frmHeader>() ? Janelas::obter<frmHeader>().frameGeometry().height() : 0;
    move(0, topo);
}

void frm_tit_planilhamento::carrega() {
    // In this mode the total of the charges is captioned TAC and the captions of the separate
    // taxes are blanked; the boxes themselves stay in place.
    if (Recebiveis) {
        lblImp->setText(QStringLiteral("TAC"));
        for (QLabel* l : {lbPis, lbCofins, lbIss, lbCsll, lbIrpf, lbIof, lbCpmf}) l->clear();
        CarregaConfigs();
    }
    // The order matters from here on: rows and defaults are reset, the client is settled, then
    // settings and worksheet are loaded, and the pricing comes last. A pass run earlier would work
    // on figures that the later steps replace.
    modelo_.vg1().limpar();
    modelo_.preencherPadroes();

    const QString pergunta = IDR_CLIENTE != 0 ? QStringLiteral("Deseja selecionar um novo cliente para esta planilha?")
                                              : QStringLiteral("Deseja selecionar um cliente para esta planilha?");
    // A No keeps IDR_CLIENTE as it is, zero included, and the loading goes on.
    if (Pergunta(pergunta, Botoes::YesNo, Icone::Pergunta, QStringLiteral("Vincular")) == Resposta::Yes)
        SelecionaClienteModal();

    CarregaConfigs();
    quelvar::Carregaplan(modelo_, QStringLiteral("0"));
    CalculaPlanilha();
}

void frm_tit_planilhamento::closeEvent(QCloseEvent* e) {
    // Never from inside a pass or a search that still reads this window: after it.
    if (modelo_.passeEmCurso() || buscando_) {
        // The request is remembered: CalculaPlanilha or busca takes it up when its run ends and
        // closes through fechaPelaTecla.
        fecharPendente_ = true;
        e->ignore();
        return;
    }
    SalvaConfigs();
    e->accept();
}

// Repeats the test of closeEvent before saving, so settings are not stored from a model that a
// pass is still changing. close() then goes through closeEvent like the close box does.
void frm_tit_planilhamento::fechaPelaTecla() {
    if (modelo_.passeEmCurso() || buscando_) {
        fecharPendente_ = true;
        return;
    }
    SalvaConfigs();
    close();
}

// ---- public methods ----

void frm_tit_planilhamento::CalculaPlanilha() {
    motor_.CalculaPlanilha();
    // A close asked for during the pass was held back. It is taken up only when no pass or search
    // is still running further up the call stack; a pass started by a search leaves it to busca.
    if (fecharPendente_ && !modelo_.passeEmCurso() && !buscando_) {
        fecharPendente_ = false;
        fechaPelaTecla();
    }
}

void frm_tit_planilhamento::SalvaConfigs() { quelvar::SalvaConfigs(modelo_); }

void frm_tit_planilhamento::CarregaConfigs() { quelvar::CarregaConfigs(modelo_); }

void frm_tit_planilhamento::CarregaRiscoSacado(const QString& cpfcnpj) {
    // The load lets pending events run, so a second request can arrive before the first has ended;
    // it is dropped.
    if (painel_.carregando()) return;
    txcnpj_cpf->setText(cpfcnpj);
    // The rows go before the search, so the previous drawee's risk does not stand under the new
    // document while it loads or when nothing is found.
    vgRisco1->setRowCount(0);
    try {
        if (const std::optional<RiscoSacado> r = painel_.CarregaRiscoSacado(cpfcnpj)) mostraRisco(*r);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

void frm_tit_planilhamento::CarregaCNPJCliente(double sac_id) {
    try {
        if (const std::optional<RiscoSacado> r = painel_.CarregaCNPJCliente(sac_id)) mostraRisco(*r);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

void frm_tit_planilhamento::mostraRisco(const RiscoSacado& r) {
    // Both loaders end here. CarregaCNPJCliente starts from an id and has no document to show
    // beforehand, so the box takes it from the result.
    txcnpj_cpf->setText(r.txcnpj_cpf);
    const DetalheSacado& d = r.detalhe;
    const std::pair<QLineEdit*, const QString*> detalhes[] = {
        {txsacado, &d.txsacado},   {txEndereco, &d.txEndereco}, {txCep, &d.txCep},
        {txCidade, &d.txCidade},   {txBairro, &d.txBairro},     {txUf, &d.txUf},
        {txFone, &d.txFone},       {txFax, &d.txFax},           {txContato, &d.txContato},
        {txContatoFone, &d.txContatoFone}, {txObservacoes, &d.txObservacoes},
    };
    for (const auto& [caixa, texto] : detalhes) caixa->setText(*texto);

    quadroRisco_->mostraLinhas(r.vgRisco1);
    quadroRisco_->mostraBarras(r.vpb_dup, r.vpb_che, r.vpb_venc, r.vpb_liq);

    vgCCF1->setRowCount(static_cast<int>(r.ccf.linhas.size()));
    for (int i = 0; i < r.ccf.linhas.size(); ++i)
        for (int c = 0; c < 7; ++c)
            vgCCF1->setItem(i, c, new QTableWidgetItem(r.ccf.linhas[i].celulas[static_cast<size_t>(c)]));
    tx_result->setPlainText(r.ccf.tx_result);

    raise();
    activateWindow();
}

void frm_tit_planilhamento::duploCliqueRisco(int linha) {
    static const QString kLista = QStringLiteral("frm_risco_procura_tit");
    static const QString kCarrega = kLista + QStringLiteral(".tits");
    // The drill-down list is its own window; without it the double-click does nothing.
    if (!RegistroAlvos::ehJanela(kLista) || !RegistroAlvos::disponivel(kCarrega)) return;
    // Override cursors stack, so each set needs one restore. A row without detail leaves lista
    // null and still passes the restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget* lista = nullptr;
    if (const std::optional<DetalheLinhaRisco> d = detalheDaLinhaRisco(linha)) {
        lista = qobject_cast<QWidget*>(RegistroAlvos::janela(kLista));
        MostraJanelaMenu(lista, false);
        // Handed over by position through the registry, so the order and the exact types, such as
        // the 16-bit first value, are part of the agreement with the list window.
        const QVariantList argumentos{QVariant::fromValue<qint16>(d->esp),
                                      QVariant(d->liquidado),
                                      QVariant(d->avencer),
                                      QVariant(d->vencido),
                                      QVariant(0.0),
                                      QVariant(static_cast<double>(painel_.sacadoAtual())),
                                      QVariant(relogio().hoje())};
        RegistroAlvos::chamar(kCarrega, argumentos);
    }
    QApplication::restoreOverrideCursor();
    show();
    // This window goes to the back first and the list is raised after it, so the list ends up on
    // top.
    lower();
    if (lista) lista->raise();
}

QString frm_tit_planilhamento::rotuloImpressao() const {
    // Label34 stands for the whole group that F9 toggles. isHidden tells whether it was hidden
    // explicitly, whereas isVisible would also be false when merely the other tab is in front.
    return Label34->isHidden() ? QStringLiteral("n") : QStringLiteral("s");
}

// ---- keys ----

bool frm_tit_planilhamento::eventFilter(QObject* o, QEvent* e) {
    const ComportamentoCampo* c = comportamentos_.value(o);
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        // Comes before the search test below, since Esc must still get through during a search in
        // order to cancel it.
        if (teclaJanela(k)) return true;
        if (buscando_) return true;  // a search in progress takes no other key
        if (o == vg1 && k->key() == Qt::Key_Delete) {
            apagaLinhaAtual();
            return true;
        }
        // The cast holds because the keys of comportamentos_ are line edits, and c is null for any
        // other object.
        if (c && teclaCampo(static_cast<QLineEdit*>(o), *c, k)) return true;
        break;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (soltaJanela(k)) return true;
        if (buscando_) return true;
        if (c) soltaCampo(static_cast<QLineEdit*>(o), *c, k);
        break;
    }
    case QEvent::FocusIn:
        if (c) entraCampo(static_cast<QLineEdit*>(o), *c);
        break;
    case QEvent::FocusOut: {
        const auto motivo = static_cast<QFocusEvent*>(e)->reason();
        // A message box or a popup taking the focus is not leaving the field.
        if (c && !saindoCampo_ && motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            // saiCampo can price, which lets events run and may move the focus. The flag keeps a
            // focus loss inside that call from starting a second leaving action within the first.
            saindoCampo_ = true;
            saiCampo(static_cast<QLineEdit*>(o), *c);
            saindoCampo_ = false;
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(o, e);
}

bool frm_tit_planilhamento::teclaJanela(QKeyEvent* k) {
    if (k->key() == Qt::Key_Escape) {
        if (buscando_) {
            cancelarBusca_ = true;
            return true;
        }
        // The press only arms the key. soltaJanela acts on the release, and only when the press
        // was seen here too.
        escPressionado_ = true;
        return false;
    }
    if (!teclaDeComando(k)) return false;
    if (buscando_) return true;
    switch (k->key()) {
    case Qt::Key_P: SalvaConfigs(); abreTaxas(); break;
    case Qt::Key_F4:
        // Toggled in the model rather than in the check box; the caixaAlterada handler brings the
        // new state to the screen.
        modelo_.marcar(campo::ck_modoCNPJ, !modelo_.marcado(campo::ck_modoCNPJ));
        SalvaConfigs();
        break;
    case Qt::Key_F5: salvaArquivo(); break;
    case Qt::Key_F6: abreArquivo(); break;
    case Qt::Key_F7:
        CalculaPlanilha();
        SalvaConfigs();
        break;
    case Qt::Key_F8: limpa(); break;
    case Qt::Key_F9: alternaFiguras(); break;
    case Qt::Key_F10:
    case Qt::Key_F11: imprime(); break;
    case Qt::Key_F12: {
        // Generating closes this window: run it after the key event has returned.
        const Qt::KeyboardModifiers mods = k->modifiers();
        // The timer is already tied to this window. The guarded pointer is for the callback given
        // to TeclaF12, which then does nothing if the window has gone by the time it is called.
        QPointer<frm_tit_planilhamento> eu(this);
        QTimer::singleShot(0, this, [eu, mods] {
            if (eu) TeclaF12(eu.data(), eu->modelo_, mods, [eu] { if (eu) eu->CalculaPlanilha(); });
        });
        break;
    }
    default: break;
    }
    return true;
}

bool frm_tit_planilhamento::soltaJanela(QKeyEvent* k) {
    // The release is taken as well as the press. Otherwise F7 released in txFator would reach
    // soltaCampo and price a second time.
    if (teclaDeComando(k)) return true;
    // A held key sends repeated releases; just the real one at the end counts.
    if (k->key() != Qt::Key_Escape || k->isAutoRepeat()) return false;
    // The Esc that cancels a search does not set escPressionado_, so its release ends here, or at
    // the next test if the search has finished meanwhile, instead of closing the window.
    if (buscando_) return true;
    // An Esc pressed in another window (the rates window closing) is not ours to act on.
    if (!escPressionado_) return true;
    escPressionado_ = false;
    // On the risk tab Esc goes back to the entry tab; it takes another full press and release to
    // close the window.
    if (SSTab1->currentIndex() == 1) {
        SSTab1->setCurrentIndex(0);
        return true;
    }
    fechaPelaTecla();
    return true;
}

// True means the key is used up and must not reach the box. Enter is handled even in read-only
// fields, several of which use it to move on; the character filter applies to editable ones only.
bool frm_tit_planilhamento::teclaCampo(QLineEdit* e, const ComportamentoCampo& c, QKeyEvent* k) {
    if (ehEnter(k)) {
        switch (c.enter) {
        case Enter::Nada: return false;
        case Enter::Proximo: focusNextPrevChild(true); return true;
        case Enter::DataBase:
            // No pricing call is needed here: moving the focus on fires the leaving action of the
            // field, and that of txData_2 prices with the adjusted date.
            e->setText(DiaUtil(e->text()));
            focusNextPrevChild(true);
            return true;
        case Enter::Acertos:
            // Filled before it is shown, because the modal show holds this call until that window
            // closes.
            RegistroAlvos::chamar(kAcertos + QStringLiteral(".CarregaAcertos"),
                                  {id64(IDR_CLIENTE)});
            if (RegistroAlvos::ehJanela(kAcertos)) MostraModal(qobject_cast<QWidget*>(RegistroAlvos::janela(kAcertos)));
            return true;
        case Enter::Liquido: busca(&CalculosReversos::EnterLiquido); return true;
        case Enter::Impostos: busca(&CalculosReversos::EnterTotalImpostos); return true;
        case Enter::Desagio:
        case Enter::TaxaEfetiva:
        case Enter::FatorReal: return true;  // these search when Enter is released
        case Enter::Vencimento:
            // True means the Enter may go on to the configuration window, which abrePlanConf still
            // opens only with Shift, Ctrl or Alt held. The value and document fields follow the
            // same scheme.
            if (EnterVencimento()) abrePlanConf(k->modifiers());
            return true;
        case Enter::Valor:
            if (EnterValor()) abrePlanConf(k->modifiers());
            return true;
        case Enter::CNPJ:
            if (EnterCNPJ()) abrePlanConf(k->modifiers());
            return true;
        }
        return false;
    }
    if (c.somenteLeitura || c.teclas == Teclas::Todas) return false;
    const QString t = k->text();
    // Only a single printable character is checked. Arrows and Tab, Backspace and Ctrl+V give no
    // text or a code below 32, and have to pass for the box to stay editable.
    if (t.size() != 1 || t[0].unicode() < 32) return false;
    // The filters take a signed 16-bit code. A character above 32767 does not fit, so it goes in
    // as 0, the value that stands for a refused key.
    qint16 codigo = t[0].unicode() > 32767 ? 0 : static_cast<qint16>(t[0].unicode());
    if (c.teclas == Teclas::Numeros)
        SoNumeros(codigo);
    else
        SoValores(codigo);
    // A filter refuses a character by setting its code to 0, and returning true then drops the key
    // before the box sees it.
    return codigo == 0;
}

void frm_tit_planilhamento::soltaCampo(QLineEdit* e, const ComportamentoCampo& c, QKeyEvent* k) {
    if (ehEnter(k)) {
        // The three searches return at once, so the release of Enter that started one does not
        // also price through the test below.
        if (c.enter == Enter::Desagio) return busca(&CalculosReversos::EnterDesagio);
        if (c.enter == Enter::TaxaEfetiva) return busca(&CalculosReversos::EnterTaxaEfetiva);
        if (c.enter == Enter::FatorReal) return busca(&CalculosReversos::EnterFatorReal);
    }
    // Tied to the release, not to a change of text: letting go of Tab or an arrow in such a field
    // prices too. PrecificaCheio waits for text, so a box emptied for retyping starts no pass.
    if (c.solta == Solta::PrecificaSempre || (c.solta == Solta::PrecificaCheio && !e->text().isEmpty()))
        CalculaPlanilha();
}

void frm_tit_planilhamento::entraCampo(QLineEdit* e, const ComportamentoCampo& c) {
    switch (c.foco) {
    case Foco::Nada: return;
    // Written as if typed, so textChanged carries the plain number to the model as well.
    case Foco::Numero: e->setText(plano(e->text())); break;
    case Foco::NumeroSeCheio:
        if (const auto v = LerNumero(e->text()); v && std::isfinite(*v)) e->setText(TextoNumero(*v));
        break;
    case Foco::Seleciona: break;
    }
    e->selectAll();
    // A mouse click that gave the focus would undo the selection right after.
    QTimer::singleShot(0, e, [e] {
        if (e->hasFocus()) e->selectAll();
    });
}

void frm_tit_planilhamento::saiCampo(QLineEdit* e, const ComportamentoCampo& c) {
    switch (c.saida) {
    case Saida::Nada: return;
    case Saida::Moeda: e->setText(FormaMoeda(e->text())); return;
    case Saida::MoedaPrecifica:
        if (e->text().isEmpty()) return;
        // Text first, then pricing: setText updates the model through textChanged, and the pass
        // reads it from there.
        e->setText(FormaMoeda(e->text()));
        CalculaPlanilha();
        return;
    case Saida::Precifica: CalculaPlanilha(); return;
    }
}

// Runs one reverse search with buscando_ raised. Meanwhile the event filter swallows the keys,
// with Esc turned into a cancel request, and closing is put off. The search to run comes as a
// pointer to member, so the five Enter actions share this bracket.
void frm_tit_planilhamento::busca(ResultadoBusca (CalculosReversos::*enter)()) {
    if (buscando_) return;
    buscando_ = true;
    cancelarBusca_ = false;
    // Events run during the passes of the search, which is how an Esc can arrive while this call
    // has not yet returned.
    ultimaBusca_ = (reversos_.*enter)();
    buscando_ = false;
    cancelarBusca_ = false;
    // Takes up a close held back during the search. Passes inside it could not do so, because
    // buscando_ was still raised.
    if (fecharPendente_ && !modelo_.passeEmCurso()) {
        fecharPendente_ = false;
        fechaPelaTecla();
    }
}

// ---- entry line ----

int frm_tit_planilhamento::linhaAlvo() const {
    const GradeTitulos& g = modelo_.vg1();
    const int s = g.linhaSelecionada;
    // The selected row when it exists, otherwise the last one. With 5 rows, a selection of 3 gives
    // 3, while 0 or 6 gives 5. An empty grid gives 0, which is no row, so callers deal with that
    // case first.
    return s >= 1 && s <= g.linhas() ? s : g.linhas();
}

bool frm_tit_planilhamento::EnterVencimento() {
    GradeTitulos& g = modelo_.vg1();
    bool aceita = true;
    try {
        // The first title has no row yet. Creating it here ensures that linhaAlvo has a row to
        // return.
        if (g.linhas() == 0) {
            g.adicionarLinha();
            seleciona(1, coluna::venc);
        }
        // The checked form goes back into the box, and it is this text, not the one typed, that
        // ends up in the grid.
        const QString venc = ValidaVencimento(txVencto->text());
        txVencto->setText(venc);
        if (venc.size() < 2) {
            txVencto->selectAll();
            return false;
        }
        const QDate base = lerDataDigitada(txData_2->text());
        // Thrown to reach the catch below, which clears the due date and refuses the Enter.
        if (!base.isValid()) throw std::runtime_error("data base");
        const qint64 dias = base.daysTo(lerDataDigitada(venc));
        // A title due on the base date itself gives 0 and is accepted; one due the day before
        // gives -1 and stays selected for retyping.
        if (dias < 0) {
            txVencto->selectAll();
            return false;
        }
        if (Recebiveis) {
            // 180 days is still accepted and 181 is not. The refused date stays in the box,
            // selected, and the row is not touched.
            if (dias > 180) {
                MsgBox(QStringLiteral("Data do título maior que 180 dias\nEsta operação não é permitida no Fundo de "
                                      "Recebíveis."),
                       Icone::Exclamacao, QStringLiteral("Operação Não Permitida"));
                txVencto->selectAll();
                return false;
            }
        } else if (dias > 365) {
            MsgBox(QStringLiteral("Data do título maior que 365 dias"), Icone::Exclamacao,
                   QStringLiteral("Operação não Permitida"));
            txVencto->clear();
            txVencto->setFocus();
            aceita = false;
        } else {
            txvalor->setFocus();
        }
        int alvo = linhaAlvo();
        // A row left current by a pass that removed the empty last row is a whole title: a
        // new due date starts a new row instead of overwriting it.
        if (!linhaDoUsuario_ && g.celula(alvo, coluna::venc).size() > 1 && g.celula(alvo, coluna::valor).size() > 1) {
            alvo = g.adicionarLinha();
            seleciona(alvo, coluna::venc);
        }
        g.definirCelula(alvo, coluna::venc, txVencto->text());
        // The current cell moves on to the value column of the same row, where EnterValor writes
        // next.
        g.colunaSelecionada = coluna::valor;
        sincronizaSelecao();
    } catch (const std::exception&) {
        txVencto->clear();
        return false;
    }
    return aceita;
}

bool frm_tit_planilhamento::EnterValor() {
    GradeTitulos& g = modelo_.vg1();
    if (g.linhas() == 0) {
        txVencto->setFocus();
        return false;
    }
    const int alvo = linhaAlvo();
    auto v = LerNumero(txvalor->text());
    const bool numero = v && std::isfinite(*v);
    // Text that is not a finite number becomes 0 and the row is still written. The false returned
    // at the end then keeps the configuration window from opening.
    if (!numero) {
        txvalor->setText(QStringLiteral("0"));
        txvalor->selectAll();
        v = 0;
    }
    const QString moeda = MostraValor(*v);
    txvalor->setText(moeda);
    g.definirCelula(alvo, coluna::valor, moeda);
    // In this mode the row is not finished yet: its number, the pricing and the next empty row
    // wait until EnterCNPJ has the document.
    if (modelo_.marcado(campo::ck_modoCNPJ)) {
        g.colunaSelecionada = coluna::cnpj;
        sincronizaSelecao();
        txCNPJ->setFocus();
        return numero;
    }
    g.definirCelula(alvo, coluna::numero, QString::number(alvo));
    CalculaPlanilha();
    // Compared after the pricing, since a pass can remove an empty last row. Only the last row
    // opens a new one: correcting row 2 of 5 keeps 5 rows and leaves the focus in the value box.
    if (alvo == g.linhas()) {
        seleciona(g.adicionarLinha(), coluna::venc);
        txVencto->setFocus();
    }
    return numero;
}

bool frm_tit_planilhamento::EnterCNPJ() {
    GradeTitulos& g = modelo_.vg1();
    if (g.linhas() == 0) {
        txVencto->setFocus();
        return false;
    }
    const int alvo = linhaAlvo();
    const QString documento = txCNPJ->text();
    // A document that is not valid is not written, and the Enter goes on.
    if (!ValidaCNPJ(documento) && !ValidaCPF(documento)) return true;
    g.definirCelula(alvo, coluna::cnpj, documento);
    g.definirCelula(alvo, coluna::numero, QString::number(alvo));
    // The risk tab comes to the front before the load, so its boxes are in view while they fill.
    SSTab1->setCurrentIndex(1);
    if (alvo == g.linhas()) {
        CalculaPlanilha();
        seleciona(g.adicionarLinha(), coluna::venc);
        // Taken when tab 0 shows again.
        txVencto->setFocus();
    }
    // Lets the change of tab be painted before the load takes over.
    QCoreApplication::processEvents();
    setWindowTitle(QStringLiteral("Carregando Dados, Aguarde"));
    CarregaRiscoSacado(documento);
    setWindowTitle(kTitulo);
    // False although the row was written: the risk is now on the screen, and the configuration
    // window is not opened over it.
    return false;
}

void frm_tit_planilhamento::abrePlanConf(Qt::KeyboardModifiers mods) {
    if (!(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) return;
    if (!RegistroAlvos::ehJanela(kPlanConf)) return;
    if (auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(kPlanConf))) MostraModal(w);
}

// ---- grid ----

void frm_tit_planilhamento::seleciona(int linha, int col) {
    GradeTitulos& g = modelo_.vg1();
    g.linhaSelecionada = linha;
    g.colunaSelecionada = col;
    // The row was chosen by code, so EnterVencimento may start a new row rather than write over a
    // complete title. aoMudarCelulaAtual sets the opposite when the user moves there.
    linhaDoUsuario_ = false;
    // Reaching a row numbers it, whoever moves there.
    g.definirCelula(linha, coluna::numero, QString::number(linha));
    sincronizaSelecao();
}

void frm_tit_planilhamento::aoMudarCelulaAtual(int linha, int col) {
    GradeTitulos& g = modelo_.vg1();
    g.linhaSelecionada = linha;
    g.colunaSelecionada = col;
    linhaDoUsuario_ = true;
    // Kept in step here, so that the next sincronizaSelecao does not take the user's own move for
    // a row shifted by a removal.
    ultimaLinhaAtual_ = linha;
    g.definirCelula(linha, coluna::numero, QString::number(linha));
}

void frm_tit_planilhamento::sincronizaSelecao() {
    const GradeTitulos& g = modelo_.vg1();
    // Rows removed under the current row moved it: it is no longer the user's choice.
    if (g.linhaSelecionada != ultimaLinhaAtual_) linhaDoUsuario_ = false;
    ultimaLinhaAtual_ = g.linhaSelecionada;
    sincronizando_ = true;
    // Brings a column outside the table into range and then makes it 0-based: 0 and 1 both give
    // view column 0, and anything past the end gives the last column.
    const int col = std::clamp(g.colunaSelecionada, 1, static_cast<int>(coluna::total)) - 1;
    // A selected row outside 1 to linhas() has no view index, so the view is left with no current
    // cell.
    if (g.linhaSelecionada >= 1 && g.linhaSelecionada <= g.linhas())
        vg1->setCurrentIndex(grade_->index(g.linhaSelecionada - 1, col));
    else
        vg1->selectionModel()->clearCurrentIndex();
    sincronizando_ = false;
}

void frm_tit_planilhamento::duploCliqueGrade(int linha) {
    const GradeTitulos& g = modelo_.vg1();
    // The row comes from the view and is checked against the data before its cells are read. Only
    // the entry boxes are filled here; the grid changes when Enter confirms a field.
    if (linha < 1 || linha > g.linhas()) return;
    txVencto->setText(g.celula(linha, coluna::venc));
    txvalor->setText(g.celula(linha, coluna::valor));
    txCNPJ->setText(g.celula(linha, coluna::cnpj));
    txVencto->setFocus();
}

void frm_tit_planilhamento::apagaLinhaAtual() {
    GradeTitulos& g = modelo_.vg1();
    const int s = g.linhaSelecionada;
    // Without a selected row, or with a number beyond the last one, Delete does nothing.
    if (s >= 1 && s <= g.linhas()) g.removerLinha(s);
}

// ---- commands ----

void frm_tit_planilhamento::abreTaxas() {
    // A database error met here ends as a message. It must not leave this method, because the call
    // comes from inside the event filter and Qt does not support exceptions passing through event
    // handlers.
    try {
        MostraModal(&Janelas::obter<frm_impostos_config>());
    } catch (const db::Erro& e) {
        MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro"));
    }
}

void frm_tit_planilhamento::salvaArquivo() {
    QString nome = prompter().salvarArquivo(QStringLiteral("Salvar Planilha"), PastaUsuario(), QStringLiteral("*.txt"));
    if (!nome.isEmpty()) {
        // The dialog may already have added the extension.
        if (!nome.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) nome += QStringLiteral(".txt");
        quelvar::Salva_plan(modelo_, nome);
    }
    // Reached after a cancelled dialog too, so the settings are stored whether or not a file was
    // written.
    SalvaConfigs();
}

void frm_tit_planilhamento::abreArquivo() {
    const QString nome =
        prompter().abrirArquivo(QStringLiteral("Abrir Planilha"), PastaUsuario(), QStringLiteral("*.txt"));
    if (nome.isEmpty()) return;
    // Moves the focus before the load, so the leaving action of the field being edited runs now,
    // on the old figures, and not over the loaded ones.
    txFator->setFocus();
    quelvar::Carregaplan(modelo_, nome);
    CalculaPlanilha();
}

void frm_tit_planilhamento::limpa() {
    LimpaPlanilha(modelo_);
    // Priced before saving, so the settings are stored after the totals have followed the cleared
    // fields.
    CalculaPlanilha();
    SalvaConfigs();
}

void frm_tit_planilhamento::alternaFiguras() {
    // Label34 itself is the state: hidden now means the figures are to be shown. Everything after
    // this line reads the new state through rotuloImpressao.
    mostraFiguras(Label34->isHidden());
    if (QObject* j = RegistroAlvos::janela(kImpressao))
        if (auto* l = j->findChild<QLabel*>(QStringLiteral("Label2"))) l->setText(rotuloImpressao());
    SalvaConfigs();
}

void frm_tit_planilhamento::mostraFiguras(bool mostrar) {
    for (QWidget* w : std::initializer_list<QWidget*>{txpmc, txfm, txPor, txEfet, Label34, Label35, Label9, Label38})
        w->setVisible(mostrar);
    // Without the second line of figures Shape1 loses 480 twips, from 975 to 495. What lies below
    // moves up by the same amount, 6600 to 6120 and 6720 to 6240, so no gap is left.
    poe(Shape1, 120, 5625, 7140, mostrar ? 975 : 495);
    poe(Shape6, 120, mostrar ? 6600 : 6120, 7140, 540);
    poe(Label24, 180, mostrar ? 6720 : 6240, 1200, 240);
    poe(txobserva, 1380, mostrar ? 6720 : 6240, 5760, 315);
}

void frm_tit_planilhamento::imprime() {
    if (RegistroAlvos::ehJanela(kImpressao)) {
        if (auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(kImpressao))) {
            // Set before the modal show, because Label2 is how the print window learns whether the
            // figures are shown; the call returns only after that window is closed.
            if (auto* l = w->findChild<QLabel*>(QStringLiteral("Label2"))) l->setText(rotuloImpressao());
            MostraModal(w);
        }
    }
    // Saved after the print window has closed, and also when there is none.
    SalvaConfigs();
}

}  // namespace quelvar
