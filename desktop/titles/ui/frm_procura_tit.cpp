/*
 * Runs the title search window: filters at the top, a grid of results, a total and the seconds
 * taken. A search goes from cmdBusca_Click, which clears the old result, to ProcuraT, which reads
 * the titles one by one into modelo_ and adds up total_. Events are handled while the rows come
 * in, so preenchendo_ blocks a second search and delays unloading, and fechada_ ends the reading
 * early. The filter panel and its key handling come from shared functions that work on this
 * window's members.
 */
#include "frm_procura_tit.h"

#include "comportamento_janelas.h"
#include "alvos.h"
#include "banco.h"
#include "busca_titulos.h"
#include "campos_titulos.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "frmBuscaClientes.h"
#include "frmBuscaSacado.h"
#include "grade_textos.h"
#include "janelas.h"
#include "menu.h"
#include "menu_acoes_titulo.h"
#include "planilha_modelo.h"
#include "seletores_ui.h"
#include "teclas.h"
#include "teclas_lista.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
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
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace quelvar {

namespace {

const QString kLegendaBusca = QStringLiteral("&Buscar Títulos");

// Places are given in twips; the screen has 15 twips to a pixel.
constexpr int px(int twips) { return twips / 15; }

}  // namespace

frm_procura_tit::frm_procura_tit() : modelo_(new GradeTextos(this)) {
    setWindowTitle(QStringLiteral("Gerenciador de Títulos"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);
    setAutoFillBackground(true);
    monta();
    Form_Load();
}

void frm_procura_tit::monta() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    barraMenu = new QMenuBar(this);
    // Its items are made with the grid (MenuAcoesTitulo).
    mnuTitulo = barraMenu->addMenu(QStringLiteral("Titulo"));
    raiz->setMenuBar(barraMenu);

    auto* corpo = new QWidget(this);
    raiz->addWidget(corpo, 1);
    // The menu bar sits above corpo in the layout, so its height is added to the 512 pixels that
    // 7680 twips give; otherwise the contents would lose that much at the foot.
    resize(px(10365), px(7680) + barraMenu->sizeHint().height());

    auto nomeia = [](QWidget* w, const char* nome) { w->setObjectName(QLatin1String(nome)); };
    // The result is how much larger the panel became than the rectangles asked for; the places
    // below are first set as if it were zero and corrected at the end.
    const QSize extra = MontaPainelFiltros(corpo, *this, FormaBusca::Gerenciador, QRect(0, 0, px(10335), px(2775)),
                                           QRect(px(120), px(2880), px(9975), px(1215)), [this] { esvazia(); });

    vg1 = new QTableView(corpo);
    nomeia(vg1, "vg1");
    vg1->setGeometry(px(120), px(4200), px(10095), px(2775));
    modelo_->defineColunas(CabecalhosTitulos(), ColunasTitulos());
    modelo_->alinhaColuna(1, Qt::AlignCenter);
    modelo_->alinhaColuna(3, Qt::AlignRight | Qt::AlignVCenter);
    vg1->setModel(modelo_);
    CabecalhosInteiros(vg1);
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setSortingEnabled(false);
    vg1->verticalHeader()->hide();
    QFont courier(QStringLiteral("Courier"));
    courier.setPointSizeF(9.75);
    vg1->setFont(courier);

    lbTOT = new QLabel(TextoTotalTitulos(Moeda{}), corpo);
    nomeia(lbTOT, "lbTOT");
    lbTOT->move(px(120), px(7080));
    lbTOT->setMinimumWidth(px(6000));
    Label30 = new QLabel(QStringLiteral("F11 - Gerar Relatório"), corpo);
    nomeia(Label30, "Label30");
    Label30->setGeometry(px(120), px(7320), px(11655), px(375));
    // Centred at the foot, clear of the seconds of the last search on its left.
    Label30->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lbTempo = new QLabel(corpo);
    nomeia(lbTempo, "lbTempo");
    lbTempo->move(px(120), px(7440));
    lbTempo->setMinimumWidth(px(3000));

    // What lies below the panel moves down by what its tabs gained, and the window grows
    // with them.
    for (QWidget* w : {static_cast<QWidget*>(vg1), static_cast<QWidget*>(lbTOT), static_cast<QWidget*>(Label30),
                       static_cast<QWidget*>(lbTempo)})
        w->move(w->x(), w->y() + extra.height());
    // The grid takes the extra width but keeps its height, because the window itself grows by the
    // extra height.
    vg1->resize(vg1->width() + extra.width(), vg1->height());
    resize(width() + extra.width(), height() + extra.height());

    connect(cmdBusca, &QPushButton::clicked, this, &frm_procura_tit::cmdBusca_Click);
    // The menu gets a callable rather than a value, so it sees the state of the fill at the moment
    // it asks.
    acoes = new MenuAcoesTitulo(MenuAcoesTitulo::Lista::Gerenciador, mnuTitulo, vg1, this,
                                [this] { return preenchendo_; });
    mnuGerarRelat = acoes->mnuGerarRelat;

    // The window sees every key first.
    FiltraControles(this, this);
    EscFecha(this);
}

void frm_procura_tit::Form_Load() {
    CarregaListasTitulos(this);
    modelo_->limpa();
}

FiltrosTitulos frm_procura_tit::filtros() const { return LeFiltrosTitulos(this); }

qint64 frm_procura_tit::chaveLinha(int linha) const { return modelo_->chave(linha); }

void frm_procura_tit::cmdBusca_Click() {
    // A click handled during a fill must stop here, before the list and the total of the running
    // search are wiped.
    if (preenchendo_) return;
    modelo_->limpa();
    total_ = Moeda{};
    lbTempo->setText(QStringLiteral("0"));
    QElapsedTimer relogio;
    relogio.start();
    // Tells ProcuraT to leave the drawing suspended, since this method turns it back on itself
    // after the time is written.
    emBusca_ = true;
    ProcuraT();
    emBusca_ = false;
    // Whole seconds, cut and not rounded: 2900 ms shows as "2 segs.".
    lbTempo->setText(QString::number(relogio.elapsed() / 1000) + QStringLiteral(" segs."));
    modelo_->retomaDesenho();
    // The last three columns keep their widths; the view sizes the others on a sample of
    // the rows, as it does on long lists.
    for (int c = 0; c < 32; ++c) {
        // Columns 0 to 31 are fitted, then given 15 pixels more than the view worked out.
        vg1->resizeColumnToContents(c);
        vg1->setColumnWidth(c, vg1->columnWidth(c) + 15);
    }
}

// Does not reset list or total: called directly, it appends rows and adds their values to total_,
// while cmdBusca_Click clears both first.
void frm_procura_tit::ProcuraT() {
    if (preenchendo_) return;
    cmdBusca->setText(QStringLiteral("Carregando..."));
    cmdBusca->setEnabled(false);
    mnuGerarRelat->setEnabled(false);
    // Has to be set before the first row is read, as events handled in the loop may start a search
    // or close the window.
    preenchendo_ = true;
    modelo_->suspendeDesenho();
    try {
        // The filters are read once, here, so changing a box during the fill does not alter the
        // search under way.
        LeitorTitulos leitor(strConn, filtros());
        PausasDoPreenchimento pausas;
        // A click on a state box or a sort option may empty the list meanwhile; the rows
        // read after it still come in.
        while (!fechada_ && leitor.proxima()) {
            modelo_->adicionaCampos(leitor.campos(), leitor.numeroCampos(), leitor.digitacao_id());
            // A title without a value still gets its row but adds nothing to the total.
            if (const std::optional<Moeda> v = leitor.valor()) total_ += *v;
            pausas.linha();
        }
    } catch (const db::Erro& e) {
        // Rows read before the error stay listed and counted, and the code below still restores
        // the button and the total line.
        MostraErroBanco(e);
    }
    preenchendo_ = false;
    // Called on its own, nobody else turns the drawing back on.
    if (!emBusca_) modelo_->retomaDesenho();
    lbTOT->setText(TextoTotalTitulos(total_));
    cmdBusca->setText(kLegendaBusca);
    cmdBusca->setEnabled(true);
    acoes->atualizaRelatorio();
}

void frm_procura_tit::esvazia() { modelo_->limpa(); }

void frm_procura_tit::AbreTIT() { acoes->AbreTIT(); }

bool frm_procura_tit::eventFilter(QObject* o, QEvent* e) {
    // The shared handler gets references to this window's own state; true means the event is
    // consumed and goes no further.
    if (EventoPainelTitulos(this, *this, FormaBusca::Gerenciador, vg1, total_, fechada_, saindo_, o, e)) return true;
    return QWidget::eventFilter(o, e);
}

void frm_procura_tit::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Outer sizes, as the window manager gives them; in twips 9000 is 600 pixels.
    const QSize fora = frameGeometry().size();
    // At an outer width of 600 pixels or less, or minimized, the grid keeps its last size.
    if (isMinimized() || fora.width() <= px(9000)) return;
    // The frame and everything around the grid take 25 pixels of width and 381 of height: an outer
    // size of 700 by 600 gives a grid of 675 by 219. A window lower than 381 pixels gives height
    // 0, not a negative one.
    vg1->resize(fora.width() - px(375), std::max(0, fora.height() - px(5715)));
    lbTOT->move(lbTOT->x(), vg1->y() + vg1->height() + px(105));
}

void frm_procura_tit::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Centred on the first show only, so showing the window again leaves it where the user moved
    // it.
    if (centrada_) return;
    centrada_ = true;
    if (const QScreen* tela = screen()) {
        // The frame rectangle is used because move() places a window by its outer corner, title
        // bar included.
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }
}

void frm_procura_tit::closeEvent(QCloseEvent* e) {
    e->accept();
    // ProcuraT tests this flag before each row, so closing during a fill ends the reading instead
    // of running through the whole result.
    fechada_ = true;
    // Not while a fill is processing events.
    Janelas::esconderEDescarregar(this, [this] { return preenchendo_; });
}

}  // namespace quelvar
