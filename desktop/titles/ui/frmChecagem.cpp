/*
 * Runs the checking window: it searches titles with the shared filter panel, lists them with their
 * total and the seconds taken, and opens a title or the report choices from there. The constructor
 * builds the widgets and then loads the lists and columns. A search goes from cmdBusca_Click,
 * which resets list and total, to ProcuraT, which reads the rows while events are still served.
 * `preenchendo_` therefore blocks a second search and the opening of a title during the fill, and
 * `fechada_` ends the fill once the window is closed.
 */
#include "frmChecagem.h"

#include "alvos.h"
#include "banco.h"
#include "busca_titulos.h"
#include "campos_ficha.h"
#include "campos_titulos.h"
#include "comportamento_janelas.h"
#include "estado.h"
#include "frmBuscaClientes.h"
#include "frmBuscaSacado.h"
#include "frmChecagemAux.h"
#include "grade_textos.h"
#include "janelas.h"
#include "menu.h"
#include "seletores_ui.h"
#include "teclas_lista.h"
#include "valores_sql.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace quelvar {

namespace {

// The title window is reached through the registry by these names, so this file needs none of its
// headers.
const QString kTitulos = QStringLiteral("frm_titulos");
const QString kCarregaTit = QStringLiteral("frm_titulos.CarregaTit");
// The search button gets this caption back after each search; it repeats the one given in
// MontaPainelFiltros and should change with it.
const QString kLegendaBusca = QStringLiteral("&Buscar Títulos");

// Places are given in twips; the screen has 15 twips to a pixel.
constexpr int px(int twips) { return twips / 15; }

// Extra pixels after fitting columns 1 to 38 to their contents.
int folgaDaColuna(int c) {
    switch (c) {
    case 0: return 12;
    case 1: return 39;
    case 2: return 34;
    case 3:
    case 4: return 24;
    default: return 15;
    }
}

}  // namespace

// The order matters: Form_Load fills lists and a grid that `monta` creates.
frmChecagem::frmChecagem() {
    setWindowTitle(QStringLiteral("Checagem (Beta)"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    monta();
    Form_Load();
}

void frmChecagem::monta() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    barraMenu = new QMenuBar(this);
    mnuArquivo = barraMenu->addMenu(QStringLiteral("Arquivo"));
    mnuArquivo->setObjectName(QStringLiteral("mnuArquivo"));
    mnuRelat = mnuArquivo->addAction(QStringLiteral("Relatório"));
    mnuRelat->setObjectName(QStringLiteral("mnuRelat"));
    mnuRelat->setShortcut(QKeySequence(Qt::Key_F11));
    mnuRelat->setShortcutContext(Qt::WindowShortcut);
    addAction(mnuRelat);
    connect(mnuRelat, &QAction::triggered, this, &frmChecagem::mnuRelat_Click);
    raiz->setMenuBar(barraMenu);

    auto* corpo = new QWidget(this);
    raiz->addWidget(corpo, 1);
    // 10620 x 8505 twips are 708 x 567 pixels; the menu bar's height is added on top, so the body
    // keeps the whole design height.
    resize(px(10620), px(8505) + barraMenu->sizeHint().height());

    // The window is itself the panel structure, hence `*this`. The gain is kept in `extra_`,
    // because resizeEvent needs it again each time.
    extra_ = MontaPainelFiltros(corpo, *this, FormaBusca::Checagem, QRect(0, 0, px(10590), px(3015)),
                                QRect(px(120), px(3075), px(10335), px(1215)), [this] { esvazia(); });
    // Never shown: every search loads every title it finds.
    cmdMais = new QPushButton(QStringLiteral("Exibir mais resultados"), Frame5);
    cmdMais->setObjectName(QStringLiteral("cmdMais"));
    cmdMais->hide();
    cmdMais->setEnabled(false);

    grade_ = new GradeTextos(this);
    vg1 = new QTableView(corpo);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setModel(grade_);
    vg1->setGeometry(px(120), px(4395), px(10245), px(2775));
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setFont(FonteGrade());
    vg1->setContextMenuPolicy(Qt::CustomContextMenu);

    // The total under the grid with the seconds of the search beside it; the hint at the
    // foot of the window.
    lbTOT = new QLabel(TextoTotalTitulos(Moeda{}), corpo);
    lbTOT->setObjectName(QStringLiteral("lbTOT"));
    lbTOT->setGeometry(px(120), px(7275), px(6000), lbTOT->sizeHint().height());
    lbTempo = new QLabel(corpo);
    lbTempo->setObjectName(QStringLiteral("lbTempo"));
    lbTempo->setGeometry(px(6600), px(7275), px(3000), lbTOT->height());
    Label30 = new QLabel(QStringLiteral("F11 - Gerar Relatório"), corpo);
    Label30->setObjectName(QStringLiteral("Label30"));
    Label30->setGeometry(px(120), px(7755), px(6000), Label30->sizeHint().height());

    // What lies below the panel moves down by what its tabs gained, and the window grows
    // with them.
    for (QWidget* w : {static_cast<QWidget*>(vg1), static_cast<QWidget*>(lbTOT), static_cast<QWidget*>(lbTempo),
                       static_cast<QWidget*>(Label30)})
        w->move(w->x(), w->y() + extra_.height());
    vg1->resize(vg1->width() + extra_.width(), vg1->height());
    resize(width() + extra_.width(), height() + extra_.height());

    connect(cmdBusca, &QPushButton::clicked, this, &frmChecagem::cmdBusca_Click);
    connect(vg1, &QTableView::doubleClicked, this, &frmChecagem::AbreTIT);
    connect(vg1, &QWidget::customContextMenuRequested, this, &frmChecagem::menuDaGrade);

    // The window sees every key first; its popup menu keeps its own keys.
    FiltraControles(this, this);
    EscFecha(this);
}

void frmChecagem::Form_Load() {
    move(x(), AlturaCabecalho());
    CarregaListasTitulos(this);
    // Drawing stays suspended until headers, columns and alignment are all set.
    grade_->suspendeDesenho();
    grade_->defineColunas(CabecalhosChecagem(), ColunasTitulos(FormaBusca::Checagem));
    grade_->alinhaColuna(9, Qt::AlignRight | Qt::AlignVCenter);
    grade_->retomaDesenho();
    CabecalhosInteiros(vg1);
}

FiltrosTitulos frmChecagem::filtros() const { return LeFiltrosTitulos(this); }

// Total and list are reset here and not in ProcuraT, which only adds to them. ProcuraT also leaves
// the grid's drawing suspended; it is resumed at the end of this method, once the column widths
// are set.
void frmChecagem::cmdBusca_Click() {
    if (preenchendo_) return;
    grade_->limpa();
    total_ = Moeda{};
    lbTempo->setText(QStringLiteral("0"));
    QElapsedTimer relogio;
    relogio.start();
    ProcuraT();
    // Whole seconds, rounded down: 2900 ms show as "2 segs.".
    lbTempo->setText(QString::number(relogio.elapsed() / 1000) + QStringLiteral(" segs."));
    // Columns 39 to 41 keep their widths.
    QList<int> largas;
    // The widths are saved before AjustaColunas runs over the grid, and put back after it. Indexes
    // count from 0, so 38 is the 39th column, and `largas[0]` belongs to it.
    for (int c = 38; c < grade_->colunas(); ++c) largas << vg1->columnWidth(c);
    AjustaColunas(vg1, *grade_, 0);
    for (int c = 0; c < 38; ++c) vg1->setColumnWidth(c, vg1->columnWidth(c) + folgaDaColuna(c));
    for (int i = 0; i < largas.size(); ++i) vg1->setColumnWidth(38 + i, largas[i]);
    CabecalhosInteiros(vg1);
    grade_->retomaDesenho();
}

void frmChecagem::ProcuraT() {
    if (preenchendo_) return;
    cmdBusca->setText(QStringLiteral("Carregando..."));
    cmdBusca->setEnabled(false);
    cmdMais->setEnabled(false);
    const FiltrosTitulos f = filtros();
    // Each search replaces the clipboard's contents with the text of its query, even if the query
    // then fails.
    QGuiApplication::clipboard()->setText(TextoDaConsulta(MontaBuscaTitulos(f, FormaBusca::Checagem)));
    // Set before the first row is read, as the fill serves events and a click could otherwise
    // start a second search inside this one.
    preenchendo_ = true;
    grade_->suspendeDesenho();
    try {
        LeitorTitulos leitor(strConn, f, FormaBusca::Checagem);
        PausasDoPreenchimento pausas;
        // A click on a state box or a sort option may empty the list meanwhile; the rows
        // read after it still come in.
        while (!fechada_ && leitor.proxima()) {
            grade_->adicionaCampos(leitor.campos(), leitor.numeroCampos(), leitor.digitacao_id());
            // A title without a value is listed but adds nothing: 100, none and 50 give 150.
            if (const std::optional<Moeda> v = leitor.valor()) total_ += *v;
            if (pausas.linha()) grade_->mostraPendentes();
        }
    } catch (const db::Erro& e) {
        // Rows read before the failure stay in the list, and the total covers them.
        MostraErroBanco(e);
    }
    // Reached after an error too. Left set, it would block later searches and hold back the
    // unloading of a closed window.
    preenchendo_ = false;
    grade_->mostraPendentes();
    lbTOT->setText(TextoTotalTitulos(total_));
    cmdBusca->setText(kLegendaBusca);
    cmdBusca->setEnabled(true);
}

void frmChecagem::AbreTIT() {
    const int linha = LinhaSelecionada(vg1);
    if (linha < 0 || preenchendo_) return;
    const qint64 id = grade_->chave(linha);
    // The title is loaded before its window is shown. If the registry has no widget under that
    // name, nothing is brought forward.
    RegistroAlvos::chamar(kCarregaTit, {id64(id)});
    if (auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(kTitulos))) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

void frmChecagem::mnuRelat_Click() {
    // Open already: brought forward, its options as they were chosen.
    if (!escolha_) {
        escolha_ = new frmChecagemAux(*this);
        escolha_->setAttribute(Qt::WA_DeleteOnClose);
    }
    escolha_->show();
    escolha_->raise();
    escolha_->activateWindow();
}

void frmChecagem::esvazia() { grade_->limpa(); }

void frmChecagem::menuDaGrade(const QPoint& onde) {
    // The context menu is offered only for a selected row. `onde` is a point in the grid's
    // viewport, not in the window.
    if (LinhaSelecionada(vg1) < 0) return;
    QFont negrito = mnuRelat->font();
    negrito.setBold(true);
    mnuRelat->setFont(negrito);
    mnuArquivo->setDefaultAction(mnuRelat);
    mnuArquivo->popup(vg1->viewport()->mapToGlobal(onde));
}

bool frmChecagem::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && o == vg1 && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Menu) {
        // The menu key has no mouse position, so a fixed point is used: 33 and 6 pixels from the
        // grid's corner. Subtracting the viewport's position turns it into the viewport
        // coordinates that menuDaGrade expects.
        menuDaGrade(QPoint(px(500), px(100)) - vg1->viewport()->pos());
        return true;
    }
    // The window is passed twice, as the window and as the panel. Events that the shared rules
    // don't take go on to the base class.
    if (EventoPainelTitulos(this, *this, FormaBusca::Checagem, vg1, total_, fechada_, saindo_, o, e)) return true;
    return QWidget::eventFilter(o, e);
}

void frmChecagem::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const QSize fora = frameGeometry().size();
    // At an outer width of 600 pixels or less the layout stays as it was.
    if (isMinimized() || fora.width() <= px(9000)) return;
    // The rule's heights count from the design's places; the tabs' gain moved the grid
    // down by as much.
    vg1->resize(fora.width() - px(375), std::max(0, fora.height() - px(5715) - extra_.height()));
    lbTOT->move(lbTOT->x(), vg1->y() + vg1->height() + px(105));
    lbTempo->move(lbTempo->x(), lbTOT->y());
    Label30->move(Label30->x(), std::max(lbTOT->y() + lbTOT->height(), Label30->parentWidget()->height() - Label30->height() - 4));
}

void frmChecagem::closeEvent(QCloseEvent* e) {
    e->accept();
    // Stops the reading loop in ProcuraT at its next row and keeps the leave rules from running
    // while the window goes away.
    fechada_ = true;
    // Not while a fill is serving events.
    Janelas::esconderEDescarregar(this, [this] { return preenchendo_; });
}

}  // namespace quelvar
