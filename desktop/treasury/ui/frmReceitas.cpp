/*
 * Shows a balance-like overview of a period as a wall of read-only boxes, plus a table of
 * partners' loans. The boxes are built from tables of names and captions and kept in caixas_ by
 * name. A run copies the screen into a VisaoGeral with modelo, lets the calculation change it, and
 * writes it back with mostra, so the calculation never touches a widget. Some boxes also work as
 * links to other windows, and F11 and F12 print the overview or make a daily listing; eventFilter
 * recognises both.
 */
#include "frmReceitas.h"

#include "comportamento_janelas.h"

#include "alvos.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "frmReceitasVincular.h"
#include "janelas.h"
#include "navegacao.h"
#include "prompter.h"
#include "relogio.h"
#include "teclas.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <iterator>

namespace quelvar {

namespace {

const QString kTitulo = QStringLiteral("Visão geral da Carteira");
const QString kDespesas = QStringLiteral("frm_despesasDescr");
const QString kImpressao = QStringLiteral("frmRelatorioHTML.relatorio_impressao_visao");
const QString kAviso = QStringLiteral("Alguns números não puderam ser calculados.");

// One box with its caption. The name serves as object name and as key in caixas_, and mostra looks
// the figure up under the same key, so a renamed box would lose its value.
struct Figura {
    const char* caixa;
    const char* legenda;
};
// The order of entries is the order of rows on screen, and the rows below are placed by the size
// of the array, so an entry can be added without renumbering.
const Figura kEsquerda[] = {
    {"txBruto", "Bruto Operado: "},       {"txLiquido", "Líquido Operado: "}, {"txCustodia", "Custódia: "},
    {"tx_acertos", "Acertos"},            {"txMora", "Receitas de Mora: "},   {"txDescontos", "Descontos: "},
    {"tx_rec", "Recompras em OP"},        {"txServicos", "Taxas de Serviço: "}, {"txOperacoes", "Num. de Oper: "},
    {"txDocs", "Num. de Doctos: "},       {"txApurado", "Total Apurado: "},   {"txDespesas", "Despesas:"},
    {"txResultado", "Resultado: "},
};
const Figura kMeio[] = {
    {"txavenc", "Ativos a Vencer*: "},         {"txvenc", "Ativos Vencidos*: "},
    {"txativos", "Total de Ativos*: "},        {"txLiq", "Ativos Liquidados*: "},
    {"txvencidos", "Índice de Vencidos*: "},   {"txCheques", "Total de Cheques *  "},
    {"txDupli", "Total de Duplicat. *  "},     {"txOutros", "Total de Outros *  "},
    {"txCapSocial", "Total Capital Social*  "}, {"txCaixas", "Total nos Caixas*  "},
    {"txDistr", "Distribuições *  "},          {"txCL", "CL*  "},
};
const Figura kTaxas[] = {
    {"txpmp", "Prazo REAL do Período: "},
    {"txEfet", "Taxa Efetiva do Período: "},
    {"txEfetmes", "Taxa Efetiva do Mês: "},
};
const Figura kDireita[] = {
    {"txEmprestimos", "Total Empréstimos  "}, {"txAtivoTotal", "Ativo Total  "},
    {"txPassivoTotal", "Passivo Total  "},     {"txProvisoes", "Provisões  "},
    {"txCLDistr", "CL e Distribuições  "},    {"txoutrec", "Outros  "},
    {"txResultado2", "Resultado "},            {"txPL", "Património Líquido "},
};
// Pairs a clickable box with the text that abreVinculo puts in the Tag of the window it opens.
// Each name must also stand in one of the figure tables, or the lookup in the constructor finds no
// box.
const char* const kVinculos[][2] = {{"txCapSocial", "CapSocial"}, {"txCaixas", "Caixas"}, {"txDistr", "Distr"}, {"txCL", "CL"}};

// Accepts only the full form: "05/03/2024" is read, while "5/3/24" gives an invalid date.
QDate dataDoTexto(const QString& t) { return QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy")); }

}  // namespace

frmReceitas::frmReceitas() {
    setWindowTitle(kTitulo);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* raiz = new QVBoxLayout(this);
    // The layout dictates the window's size, so the window follows its content and cannot be
    // resized by hand.
    raiz->setSizeConstraint(QLayout::SetFixedSize);

    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(QStringLiteral("Período"), this), 0, 0);
    topo->addWidget(new QLabel(QStringLiteral("Até"), this), 0, 1);
    const auto data = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setFixedWidth(96);
        e->installEventFilter(this);
        // The period boxes enter the same map as the figures, so modelo passes the period to the
        // calculation and mostra writes it back.
        caixas_.insert(QLatin1String(nome), e);
        return e;
    };
    TxOperacao_data_2_ini = data("TxOperacao_data_2_ini");
    TxOperacao_data_2_fim = data("TxOperacao_data_2_fim");
    cmdExibir = new QPushButton(QStringLiteral("Exibir"), this);
    cmdExibir->setObjectName(QStringLiteral("cmdExibir"));
    cmdFundo = new QPushButton(QStringLiteral("Visualizar dados do fundo de recebíveis"), this);
    cmdFundo->setObjectName(QStringLiteral("cmdFundo"));
    // The button has no action of its own.
    SemAcao(cmdFundo, true, QStringLiteral("Não disponível."));
    topo->addWidget(TxOperacao_data_2_ini, 1, 0);
    topo->addWidget(TxOperacao_data_2_fim, 1, 1);
    topo->addWidget(cmdExibir, 1, 2);
    topo->addWidget(cmdFundo, 1, 3);
    topo->setColumnStretch(4, 1);
    raiz->addLayout(topo);

    auto* corpo = new QHBoxLayout;
    // Builds one caption and one read-only box per entry, starting at row `inicio`, which lets two
    // tables share a grid. Each box gets the event filter although nothing can be typed in it,
    // because links and function keys are caught there.
    const auto coluna = [&](const Figura* fs, int n, QGridLayout* g, int inicio) {
        for (int i = 0; i < n; ++i) {
            auto* rotulo = new QLabel(QString::fromUtf8(fs[i].legenda), this);
            auto* e = new QLineEdit(this);
            e->setObjectName(QLatin1String(fs[i].caixa));
            e->setReadOnly(true);
            e->setFixedWidth(130);
            e->setAlignment(Qt::AlignRight);
            e->installEventFilter(this);
            caixas_.insert(QLatin1String(fs[i].caixa), e);
            g->addWidget(rotulo, inicio + i, 0, Qt::AlignRight);
            g->addWidget(e, inicio + i, 1);
            // The caption of this box is kept because a click on it opens the expense window, just
            // like a click on the box.
            if (QLatin1String(fs[i].caixa) == QLatin1String("txDespesas")) {
                Label10 = rotulo;
                Label10->setObjectName(QStringLiteral("Label10"));
                Label10->installEventFilter(this);
            }
        }
    };
    auto* esquerda = new QGridLayout;
    coluna(kEsquerda, std::size(kEsquerda), esquerda, 0);
    auto* f11 = new QLabel(QStringLiteral("F11 - Imprimir"), this);
    esquerda->addWidget(f11, static_cast<int>(std::size(kEsquerda)), 0, 1, 2);
    imHappy = new QLabel(this);
    imHappy->setObjectName(QStringLiteral("imHappy"));
    imHappy->setPixmap(style()->standardIcon(QStyle::SP_DialogYesButton).pixmap(32, 32));
    ImSad = new QLabel(this);
    ImSad->setObjectName(QStringLiteral("ImSad"));
    ImSad->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    // Neither face is shown before the first run has given a result.
    imHappy->hide();
    ImSad->hide();
    auto* figuras = new QHBoxLayout;
    figuras->addWidget(imHappy);
    figuras->addWidget(ImSad);
    esquerda->addLayout(figuras, static_cast<int>(std::size(kEsquerda)) + 1, 0, 1, 2);
    esquerda->setRowStretch(static_cast<int>(std::size(kEsquerda)) + 2, 1);

    auto* meio = new QGridLayout;
    coluna(kMeio, std::size(kMeio), meio, 0);
    Label11 = new QLabel(QStringLiteral("* Posição acima refere-se a data de:  "), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    meio->addWidget(Label11, static_cast<int>(std::size(kMeio)), 0, 1, 2);
    // With the 12 entries of kMeio in rows 0 to 11, the date note takes row 12 and the rates start
    // at row 13. The units are placed by the same count: "dias" beside row 13 and "a.m." beside
    // row 15.
    coluna(kTaxas, std::size(kTaxas), meio, static_cast<int>(std::size(kMeio)) + 1);
    meio->addWidget(new QLabel(QStringLiteral("dias"), this), static_cast<int>(std::size(kMeio)) + 1, 2);
    meio->addWidget(new QLabel(QStringLiteral("a.m."), this), static_cast<int>(std::size(kMeio)) + 3, 2);
    meio->setRowStretch(static_cast<int>(std::size(kMeio)) + 4, 1);

    auto* direita = new QVBoxLayout;
    direita->addWidget(new QLabel(QStringLiteral("Empréstimos dos Sócios (posição atual)"), this));
    vg1 = new QTableWidget(0, 3, this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setHorizontalHeaderLabels({QStringLiteral("Sócio"), QStringLiteral("Valor"), QStringLiteral("Juros em 30 dias")});
    vg1->verticalHeader()->hide();
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setFixedSize(380, 170);
    vg1->setColumnWidth(0, 150);
    vg1->setColumnWidth(1, 110);
    vg1->setColumnWidth(2, 110);
    direita->addWidget(vg1);
    auto* balanco = new QGridLayout;
    coluna(kDireita, std::size(kDireita), balanco, 0);
    direita->addLayout(balanco);
    direita->addStretch(1);

    corpo->addLayout(esquerda);
    corpo->addSpacing(12);
    corpo->addLayout(meio);
    corpo->addSpacing(12);
    corpo->addLayout(direita);
    raiz->addLayout(corpo);

    // Must follow the calls of coluna, since it looks up boxes they put into caixas_. The map is
    // keyed by the box itself, which is what eventFilter receives.
    for (const auto& v : kVinculos) vinculos_.insert(caixas_.value(QLatin1String(v[0])), QLatin1String(v[1]));
    connect(cmdExibir, &QPushButton::clicked, this, &frmReceitas::cmdExibir_Click);
    // Load: today in both period boxes; the figures stay empty until the first run.
    const QString hoje = textoData(relogio().hoje());
    TxOperacao_data_2_ini->setText(hoje);
    TxOperacao_data_2_fim->setText(hoje);
    atualizaComandos();
    EscFecha(this);
}

// Run on construction, on every show and before the expense window is opened, so the link follows
// the registry as it stands at that moment.
void frmReceitas::atualizaComandos() {
    // The expense window opens through the registry; without it the link is off, not dead.
    const bool despesas = RegistroAlvos::ehJanela(kDespesas);
    caixas_.value(QStringLiteral("txDespesas"))->setEnabled(despesas);
    Label10->setEnabled(despesas);
}

// Takes a snapshot of what the window shows: all boxes, the date note, the loan rows and the face.
// A figure that a calculation leaves untouched therefore returns to its box with the text it had.
VisaoGeral frmReceitas::modelo() const {
    VisaoGeral v;
    for (auto i = caixas_.cbegin(); i != caixas_.cend(); ++i) v.caixas.insert(i.key(), i.value()->text());
    v.caixas.insert(caixa_visao::Label11, Label11->text());
    for (int r = 0; r < vg1->rowCount(); ++r) {
        QStringList linha;
        // A cell without an item has no text object to ask, so it is read as empty.
        for (int c = 0; c < 3; ++c) linha << (vg1->item(r, c) ? vg1->item(r, c)->text() : QString());
        v.emprestimos << linha;
    }
    // Asks whether the icon would show within this window, which holds even while the window
    // itself is hidden. Before the first run both icons are hidden and this gives false.
    v.feliz = imHappy->isVisibleTo(this);
    return v;
}

// Writes the whole model back, the counterpart of modelo. Every box in caixas_ is overwritten, so
// the model has to come from modelo first or the period would be lost.
void frmReceitas::mostra(const VisaoGeral& v) {
    for (auto i = caixas_.cbegin(); i != caixas_.cend(); ++i) i.value()->setText(v.texto(i.key()));
    Label11->setText(v.texto(caixa_visao::Label11));
    vg1->setRowCount(static_cast<int>(v.emprestimos.size()));
    for (int r = 0; r < v.emprestimos.size(); ++r)
        for (int c = 0; c < 3; ++c) {
            // A loan row with fewer than three texts gives empty cells. The table takes ownership
            // of the item and deletes the one it replaces.
            auto* item = new QTableWidgetItem(v.emprestimos[r].value(c));
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            vg1->setItem(r, c, item);
        }
    // Without rows the widths set in the constructor are kept.
    if (!v.emprestimos.isEmpty())
        for (int c = 0; c < 3; ++c) vg1->resizeColumnToContents(c);
    // From here on exactly one of the two icons is visible.
    imHappy->setVisible(v.feliz);
    ImSad->setVisible(!v.feliz);
}

// Title and button show that a run is in progress and are restored before the warning appears.
// When the calculation reports a failure, the figures it did obtain are still shown, followed by
// the notice.
void frmReceitas::cmdExibir_Click() {
    setWindowTitle(QStringLiteral("Carregando..."));
    cmdExibir->setEnabled(false);
    VisaoGeral v = modelo();
    const bool certo = ExecutaVisaoGeral(strConn, v);
    mostra(v);
    setWindowTitle(kTitulo);
    cmdExibir->setEnabled(true);
    if (!certo) MsgBox(kAviso, Icone::Exclamacao);
}

// Asks for a first and a last day, runs the listing over them and leaves its text on the
// clipboard. A prompt without an answer or an unreadable date ends it before the window or the
// clipboard has changed.
void frmReceitas::ListagemDiaria() {
    const auto primeiro = prompter().entrada(QStringLiteral("Data Inicial"), QStringLiteral("Inicio"),
                                              textoData(relogio().hoje()));
    if (!primeiro) return;
    const QDate inicio = dataDoTexto(*primeiro);
    if (!inicio.isValid()) return;
    // The first day is offered as the last one too, so accepting it lists a single day.
    const auto ultimo = prompter().entrada(QStringLiteral("Data Final"), QStringLiteral("Final"), textoData(inicio));
    if (!ultimo) return;
    const QDate fim = dataDoTexto(*ultimo);
    if (!fim.isValid()) return;
    setWindowTitle(QStringLiteral("Carregando..."));
    cmdExibir->setEnabled(false);
    VisaoGeral v = modelo();
    bool falhou = false;
    const QString listagem = ListagemDiariaVisao(strConn, v, inicio, fim, falhou);
    // With a range that runs backwards, such as 10/03 to 05/03, the boxes keep their figures; the
    // returned text goes to the clipboard all the same.
    if (inicio <= fim) mostra(v);
    setWindowTitle(kTitulo);
    cmdExibir->setEnabled(true);
    QClipboard* c = QApplication::clipboard();
    c->clear();
    c->setText(listagem);
    if (falhou) MsgBox(kAviso, Icone::Exclamacao);
}

// Opens the expense window on the period shown here. The registry is checked again, since it may
// differ from when the link was last enabled, and a target that is not a widget ends the call.
void frmReceitas::abreDespesas() {
    atualizaComandos();
    if (!RegistroAlvos::ehJanela(kDespesas)) return;
    auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(kDespesas));
    if (!w) return;
    // The boxes are found by object name, so this window does not depend on the other one's class.
    // If a name does not match, that date is simply not handed over.
    if (auto* e = w->findChild<QLineEdit*>(QStringLiteral("Txdata_lancni"))) e->setText(TxOperacao_data_2_ini->text());
    if (auto* e = w->findChild<QLineEdit*>(QStringLiteral("Txdata_lancfim"))) e->setText(TxOperacao_data_2_fim->text());
    MostraJanelaMenu(w, false);
}

void frmReceitas::abreVinculo(const QString& vinculo) {
    frmReceitasVincular& d = Janelas::obter<frmReceitasVincular>();
    // Has to be set before Form_Activate, which is called by hand at the end so that a window
    // already open also takes up the new link.
    d.Tag = vinculo;
    d.show();
    d.raise();
    d.activateWindow();
    d.Form_Activate();
}

void frmReceitas::imprime() {
    // Printing is skipped without a message when the report is not available.
    if (RegistroAlvos::disponivel(kImpressao)) RegistroAlvos::chamar(kImpressao, {0});
}

// Tells whether the key was one of the window's own. eventFilter asks here for keys that arrive at
// a box, keyPressEvent for those that reach the window; true stops the key, so a listing or print
// starts only once.
bool frmReceitas::tecla(QKeyEvent* k) {
    switch (k->key()) {
        case Qt::Key_F11: imprime(); return true;
        case Qt::Key_F12: ListagemDiaria(); return true;
        default: return false;
    }
}

// Sorts events by kind: keys for the whole window first, then the digit rule of the two period
// boxes, then the rewriting of a period box that loses the focus, and finally clicks on linked
// boxes. Anything not used goes on to the base class.
bool frmReceitas::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (tecla(k)) return true;
        if (o == TxOperacao_data_2_ini || o == TxOperacao_data_2_fim) {
            qint16 codigo = codigoTecla(k);
            if (codigo != 0 && SoNumeros(codigo) == 0) return true;
        }
    } else if (e->type() == QEvent::FocusOut && (o == TxOperacao_data_2_ini || o == TxOperacao_data_2_fim)) {
        auto* caixa = static_cast<QLineEdit*>(o);
        caixa->setText(DiaUtil(caixa->text()));
    } else if (e->type() == QEvent::MouseButtonRelease) {
        // Tested on the release of the button, and on box and caption alike. Returning true keeps
        // the release from the box itself.
        if (o == caixas_.value(QStringLiteral("txDespesas")) || o == Label10) {
            abreDespesas();
            return true;
        }
        // Only the boxes listed in kVinculos are in this map; a click on another figure falls
        // through to normal handling.
        if (vinculos_.contains(o)) {
            abreVinculo(vinculos_.value(o));
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void frmReceitas::keyPressEvent(QKeyEvent* e) {
    if (tecla(e)) return;
    QWidget::keyPressEvent(e);
}

void frmReceitas::showEvent(QShowEvent* e) {
    // The set of registered windows may have changed while this one was hidden, so the expense
    // link is brought up to date before it is seen.
    atualizaComandos();
    QWidget::showEvent(e);
}

void frmReceitas::closeEvent(QCloseEvent* e) {
    e->accept();
    // Recorded before the window is hidden and handed over for unloading.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
