/*
 * Shows the position of the whole portfolio at one date in a four-column grid with four bars
 * beside it. A load reads the date box, has the figures computed from the database and hands them
 * to the frame object that draws rows and bars; a caller that already holds a computed position
 * goes straight to the drawing. Double-clicking a row opens the list of titles for that row and
 * closes this window. The list and the report are reached by name through a registry, so their
 * presence is tested before they are called.
 */
#include "frmPosicao.h"

#include "alvos.h"
#include "banco.h"
#include "comportamento_janelas.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "janela_risco.h"
#include "janelas.h"
#include "menu.h"
#include "navegacao.h"
#include "quadro_risco.h"
#include "relogio.h"
#include "teclas.h"
#include "valores_sql.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quelvar {

namespace {
// kTits is a call on the window kLista, so the double-click tests both names before it uses
// either.
const QString kLista = QStringLiteral("frm_risco_procura_tit");
const QString kTits = QStringLiteral("frm_risco_procura_tit.tits");
const QString kRelatorio = QStringLiteral("frmRelatorioHTML.Relatorio_Posicao_Carteira");

// Gives an invalid date for an empty box or a text not in this exact form: 05/03/2024 reads as 5
// March, 5/3/2024 does not read. Callers test isValid() before going on.
QDate dataDaCaixa(const QLineEdit* e) { return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy")); }
}  // namespace

frmPosicao::frmPosicao() {
    preparaJanelaRisco(this, QStringLiteral("Posição da Carteira"));
    auto* raiz = new QVBoxLayout(this);
    auto* barraMenu = new QMenuBar(this);
    QMenu* mnuFile = barraMenu->addMenu(QStringLiteral("Arquivo"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuPrint = mnuFile->addAction(QStringLiteral("Imprimir"));
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    // F11 is shown beside the item and handled with the window's keys.
    mnuPrint->setShortcut(Qt::Key_F11);
    // With this context the action's own shortcut needs the focus on a widget that holds the
    // action, so F11 pressed in the box or the grid reaches the key handlers below instead.
    mnuPrint->setShortcutContext(Qt::WidgetShortcut);
    connect(mnuPrint, &QAction::triggered, this, &frmPosicao::imprime);
    raiz->setMenuBar(barraMenu);

    auto* topo = new QHBoxLayout;
    auto* colunaData = new QVBoxLayout;
    Label3 = new QLabel(QStringLiteral("Data Posição"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    txData = new QLineEdit(this);
    txData->setObjectName(QStringLiteral("txData"));
    txData->setFixedWidth(100);
    colunaData->addWidget(Label3);
    colunaData->addWidget(txData);
    cmdCarga = new QPushButton(QStringLiteral("Carregar"), this);
    cmdCarga->setObjectName(QStringLiteral("cmdCarga"));
    topo->addLayout(colunaData);
    topo->addWidget(cmdCarga, 0, Qt::AlignBottom);
    topo->addStretch(1);
    raiz->addLayout(topo);

    quadro_ = std::make_unique<QuadroRisco>(this, QStringLiteral("vg1"), QStringLiteral("Frame1"), true);
    vg1 = quadro_->grade;
    vg1->setColumnCount(4);
    vg1->setHorizontalHeaderLabels(
        {QStringLiteral("Posição"), QStringLiteral("Valor"), QStringLiteral("Qtd"), QStringLiteral("Prazo")});
    vg1->horizontalHeader()->setStretchLastSection(false);
    vg1->setShowGrid(false);
    vg1->setFrameShape(QFrame::NoFrame);
    QFont f(QStringLiteral("Arial"), 9);
    f.setBold(true);
    vg1->setFont(f);
    vg1->setColumnWidth(0, 190);
    vg1->setColumnWidth(1, 114);
    vg1->setColumnWidth(2, 76);
    vg1->setColumnWidth(3, 76);
    vg1->setMinimumSize(480, 420);
    Frame1 = quadro_->moldura;
    vpb_dup = quadro_->vpb_dup;
    vpb_che = quadro_->vpb_che;
    vpb_venc = quadro_->vpb_venc;
    vpb_clis = quadro_->vpb_liq;
    auto* meio = new QHBoxLayout;
    meio->addWidget(vg1, 1);
    meio->addWidget(Frame1);
    raiz->addLayout(meio);
    Label30 = new QLabel(QStringLiteral("F11 - Gerar Relatório"), this);
    Label30->setObjectName(QStringLiteral("Label30"));
    raiz->addWidget(Label30, 0, Qt::AlignHCenter);

    // GerarPos catches database errors itself, so the button comes back on after a failed load
    // too.
    connect(cmdCarga, &QPushButton::clicked, this, [this] {
        cmdCarga->setEnabled(false);
        GerarPos();
        cmdCarga->setEnabled(true);
    });
    // Qt counts rows from 0 and duploClique from 1, as celula does: the first row arrives as 0 and
    // goes on as 1.
    connect(vg1, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { duploClique(r + 1); });
    txData->installEventFilter(this);
    vg1->installEventFilter(this);
    cmdCarga->installEventFilter(this);
    // Today, not moved to a business day; the grid stays empty until a load.
    txData->setText(textoData(relogio().hoje()));
    atualizaComandos();
    EscFecha(this);
}

// Defined here because the header only declares QuadroRisco, and unique_ptr needs the complete
// type to destroy it.
frmPosicao::~frmPosicao() = default;

// Availability is asked for again at construction, at each showing and before printing, so a
// report registered after the window was built still becomes usable.
void frmPosicao::atualizaComandos() { mnuPrint->setEnabled(RegistroAlvos::disponivel(kRelatorio)); }

bool frmPosicao::GerarPos() {
    const QDate d = dataDaCaixa(txData);
    if (!d.isValid()) return false;
    PosicaoCarteira p;
    try {
        p = CalculaPosicaoCarteira(strConn, d);
    } catch (const db::Erro& e) {
        // The rows on screen may belong to another date than the one now in the box, so they go
        // before the message appears.
        vg1->setRowCount(0);
        quadro_->limpa();
        MostraErroBanco(e);
        return false;
    }
    mostra(p);
    return true;
}

// `data` is only written to the box and not compared with `p`; a later double-click takes its date
// from that box.
void frmPosicao::MostraPosicao(const QDate& data, const PosicaoCarteira& p) {
    txData->setText(textoData(data));
    mostra(p);
}

void frmPosicao::mostra(const PosicaoCarteira& p) {
    QList<CelulasRisco> linhas;
    for (const LinhaPosicaoCarteira& l : p.linhas) linhas.append({{l.posicao, l.valor, l.qtd, l.prazo}, l.fundo, l.texto});
    quadro_->mostraCelulas(linhas);
    quadro_->mostraBarras(p.vpb_dup, p.vpb_che, p.vpb_venc, p.vpb_clis);
}

// The date passes through the box because GerarPos reads it from nowhere else.
bool frmPosicao::GerarPosEm(const QDate& data) {
    txData->setText(textoData(data));
    return GerarPos();
}

// celula(1, 2) reads item(0, 1), the Valor of the first row. A cell without an item, or outside
// the grid, gives an empty text.
QString frmPosicao::celula(int linha, int coluna) const {
    const QTableWidgetItem* i = vg1->item(linha - 1, coluna - 1);
    return i ? i->text() : QString();
}

// Tests again after refreshing the menu item, since F11 gets here even while that item is
// disabled. The report receives the box's text as it stands.
void frmPosicao::imprime() {
    atualizaComandos();
    if (!RegistroAlvos::disponivel(kRelatorio)) return;
    RegistroAlvos::chamar(kRelatorio, {txData->text()});
}

// An unreadable date leaves the window open. Past that test the window closes in every case, even
// when the row has no detail or the list is not registered.
void frmPosicao::duploClique(int linha) {
    const QDate d = dataDaCaixa(txData);
    if (!d.isValid()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    hide();
    const std::optional<DetalheLinhaRisco> det = detalheDaLinhaPosicao(linha);
    if (det && RegistroAlvos::ehJanela(kLista) && RegistroAlvos::disponivel(kTits)) {
        // The list is shown first and filled by the call after it. The client window passes its
        // client's id in the first id64 argument; here it is 0, as the position is not tied to one
        // client.
        MostraJanelaMenu(RegistroAlvos::janela(kLista), false);
        RegistroAlvos::chamar(kTits, {QVariant::fromValue<qint16>(det->esp), QVariant(det->liquidado),
                                      QVariant(det->avencer), QVariant(det->vencido), id64(0),
                                      id64(0), QVariant(d)});
    }
    QApplication::restoreOverrideCursor();
    close();
}

// Returning true consumes the key, so an F11 handled here does not print again through
// keyPressEvent, and a character that SoNumeros turns into 0 never reaches the box. When the box
// loses the focus its text goes through DiaUtil, so a load started afterwards uses the adjusted
// date.
bool frmPosicao::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F11) {
            imprime();
            return true;
        }
        if (o == txData) {
            qint16 codigo = codigoTecla(k);
            if (codigo != 0 && SoNumeros(codigo) == 0) return true;
        }
    } else if (e->type() == QEvent::FocusOut && o == txData && !fechada_ && !txData->text().isEmpty()) {
        // Closing the window leaves the box too: no date to read then.
        txData->setText(DiaUtil(txData->text()));
    }
    return QWidget::eventFilter(o, e);
}

void frmPosicao::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F11) {
        imprime();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmPosicao::showEvent(QShowEvent* e) {
    atualizaComandos();
    QWidget::showEvent(e);
}

void frmPosicao::closeEvent(QCloseEvent* e) {
    e->accept();
    // Set before the window is hidden: hiding can take the focus out of txData, and the filter
    // tests this flag.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
