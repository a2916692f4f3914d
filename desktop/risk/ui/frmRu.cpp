/*
 * Fills a grid with one year's statement, a label and its month values to a row. The constructor
 * sets up the grid and its columns, then offers the years in the combo box. GerarRU takes the year
 * once, computes the whole statement first and adds the rows afterwards. Events are served during
 * the computation, so user actions can arrive halfway: gerando_ turns away a second run, makes
 * Insert do nothing and holds back closing and unloading. Insert opens the manual lines, whose
 * closing signal leads back to GerarRU.
 */
#include "frmRu.h"

#include "comportamento_janelas.h"
#include "frmPosicao.h"
#include "frmRU_manual.h"
#include "janela_risco.h"

#include "alvos.h"
#include "banco.h"
#include "datas.h"
#include "demonstrativo_ru.h"
#include "estado.h"
#include "janelas.h"
#include "menu.h"
#include "relogio.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvar {

namespace {

// The month-end positions, computed side by side while the window serves its events; the
// position window, loaded and hidden unless the user has it open, is left at the last one.
class PosicaoDaJanela : public PosicaoCalculadaRu {
public:
    explicit PosicaoDaJanela(const QString& strConn)
        : PosicaoCalculadaRu(strConn, [] { QCoreApplication::processEvents(); }) {}
    // The base class does the computing; this override adds showing the last result. The emptiness
    // check matters because last() must not be called on an empty list. The last day is paired
    // with the last position, so both lists have to be in the same order.
    QList<PosicaoCarteira> posicoes(const QList<QDate>& dias) override {
        QList<PosicaoCarteira> p = PosicaoCalculadaRu::posicoes(dias);
        auto* janela = qobject_cast<frmPosicao*>(RegistroAlvos::janela(QStringLiteral("frmPosicao")));
        if (!janela) janela = &Janelas::obter<frmPosicao>();
        if (!p.isEmpty()) janela->MostraPosicao(dias.last(), p.last());
        return p;
    }
};

// The validator of the box also lets through an empty or partial year, so the length is checked
// here: "2005" passes, "205" and "" do not.
bool anoValido(const QString& t) {
    if (t.size() != 4) return false;
    for (QChar c : t)
        if (!c.isDigit()) return false;
    return true;
}

}  // namespace

frmRu::frmRu() {
    preparaJanelaRisco(this, QStringLiteral("RU"));
    // Replaces the fixed-size flags that preparaJanelaRisco has just set, so this window can be
    // resized. It has to come after that call.
    setWindowFlags(Qt::Window);
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    cbAno = new QComboBox(this);
    cbAno->setObjectName(QStringLiteral("cbAno"));
    cbAno->setEditable(true);
    // A typed year is used as it stands but does not join the list.
    cbAno->setInsertPolicy(QComboBox::NoInsert);
    cbAno->lineEdit()->setMaxLength(4);
    cbAno->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), cbAno));
    cbAno->setEditText(QStringLiteral("2005"));
    Command1 = new QPushButton(QStringLiteral("Gerar RU"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    topo->addWidget(cbAno);
    topo->addWidget(Command1);
    topo->addStretch(1);
    raiz->addLayout(topo);

    grade_ = new GradeTextos(this);
    vg1 = new QTableView(this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setFont(FonteGrade());
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setShowGrid(true);
    vg1->verticalHeader()->hide();
    vg1->verticalHeader()->setDefaultSectionSize(18);
    vg1->setMinimumSize(960, 480);
    raiz->addWidget(vg1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    painelStatus = new QLabel(StatusBar1);
    painelStatus->setObjectName(QStringLiteral("painelStatus"));
    StatusBar1->addWidget(painelStatus, 1);
    raiz->addWidget(StatusBar1);

    grade_->suspendeDesenho();
    // Fourteen columns: the label in 0, the months in 1 to 12 and the total in 13. The loop below
    // starts at 1, so the label keeps its own alignment and the figures go to the right.
    QStringList colunas{QStringLiteral("Historico")};
    for (qint16 m = 1; m <= 12; ++m) colunas << NomeMes(m);
    colunas << QStringLiteral("Total");
    grade_->defineColunas(colunas);
    for (int c = 1; c < colunas.size(); ++c) grade_->alinhaColuna(c, Qt::AlignRight | Qt::AlignVCenter);
    grade_->retomaDesenho();
    vg1->setModel(grade_);
    carregaAnos();

    connect(Command1, &QPushButton::clicked, this, &frmRu::GerarRU);
    connect(vg1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        // Model indexes start at 0 and the panel counts from 1: the first cell reads "Linha: 1 -
        // Coluna: 1".
        painelStatus->setText(QStringLiteral("Linha: %1 - Coluna: %2").arg(i.row() + 1).arg(i.column() + 1));
    });
    FiltraControles(this, this);
    EscFecha(this);
}

frmRu::~frmRu() = default;

// A failed read leaves the list empty after the message, so it ends like a cash book without
// years: the current year is the one entry and the window stays usable.
void frmRu::carregaAnos() {
    QList<int> anos;
    try {
        anos = AnosDoCaixa(strConn);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    const int atual = relogio().hoje().year();
    if (anos.isEmpty()) cbAno->addItem(QString::number(atual));
    for (int a : anos) cbAno->addItem(QString::number(a));
    cbAno->setEditText(AnoInicialRu(anos, atual));
}

void frmRu::GerarRU() {
    // The computation serves events, so a call through the registered target can arrive while an
    // earlier one is still running; disabling the button would not stop that one.
    if (gerando_) return;
    // The year is taken once: the later queries use the same one.
    const QString texto = cbAno->currentText();
    if (!anoValido(texto)) return;
    const int ano = texto.toInt();
    // Cleared by its destructor on whatever way the method ends; a flag left set would block later
    // statements and keep Esc from closing the window.
    MarcaRisco marca(gerando_);
    Command1->setEnabled(false);
    cbAno->setEnabled(false);
    // The old rows go before the reading starts, so after a failure the grid is empty and does not
    // show another year's figures under the chosen year.
    grade_->limpa();
    grade_->suspendeDesenho();
    DemonstrativoRu d;
    bool feito = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        PosicaoDaJanela posicao(strConn);
        d = GeraDemonstrativoRu(strConn, ano, posicao, [] { QCoreApplication::processEvents(); });
        feito = true;
    } catch (const db::Erro& e) {
        // The wait cursor is lifted for the message and set again, so that the single restore at
        // the end matches on both paths.
        QApplication::restoreOverrideCursor();
        MostraErroBanco(e);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    if (feito) {
        for (const LinhaRu& l : std::as_const(d.linhas)) {
            QStringList textos{l.rotulo};
            for (const QString& m : l.meses) textos << m;
            std::optional<QColor> cor;
            if (l.cor) cor = QColor(l.cor->r, l.cor->g, l.cor->b);
            grade_->adiciona(textos, l.chave, cor);
        }
    }
    grade_->retomaDesenho();
    // Without expense histories the statement stops at row 6 and the widths stay.
    if (feito && d.linhaR > 0) AjustaColunas(vg1, *grade_, 15, 10);
    QApplication::restoreOverrideCursor();
    cbAno->setEnabled(true);
    Command1->setEnabled(true);
}

void frmRu::abreLinhasManuais() {
    frmRU_manual& m = frmRU_manual::Aberta();
    m.setWindowModality(Qt::ApplicationModal);
    // The window is shown without waiting for it, so the new statement has to come from its
    // signal. The unique connection keeps repeated use of Insert from stacking connections, which
    // would generate the statement several times for one closing.
    connect(&m, &frmRU_manual::encerrada, this, &frmRu::GerarRU, Qt::UniqueConnection);
    m.show();
    m.raise();
    m.activateWindow();
}

bool frmRu::tecla(QKeyEvent* k) {
    // A held key sends repeated releases; they are skipped so that one press opens the window
    // once.
    if (k->isAutoRepeat() || k->key() != Qt::Key_Insert) return false;
    // While a statement is made the key waits for it.
    if (!gerando_) abreLinhasManuais();
    return true;
}

bool frmRu::eventFilter(QObject* o, QEvent* e) {
    // Returning true ends the key here, so it does not travel on from the control to
    // keyReleaseEvent and get handled twice. That method takes the keys that reach the window
    // itself.
    if (e->type() == QEvent::KeyRelease && tecla(static_cast<QKeyEvent*>(e))) return true;
    return QWidget::eventFilter(o, e);
}

void frmRu::keyReleaseEvent(QKeyEvent* e) {
    if (tecla(e)) return;
    QWidget::keyReleaseEvent(e);
}

void frmRu::closeEvent(QCloseEvent* e) {
    // While a statement is made Esc waits for it; the close box hides the window meanwhile.
    if (gerando_ && !e->spontaneous()) {
        e->ignore();
        return;
    }
    e->accept();
    fechada_ = true;
    // The condition tells whether GerarRU is still on the call stack: it goes on using the grid
    // and the buttons after serving events, so the window must outlive it.
    Janelas::esconderEDescarregar(this, [this] { return gerando_; });
}

}  // namespace quelvar
