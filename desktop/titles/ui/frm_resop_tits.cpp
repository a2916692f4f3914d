/*
 * Lists the titles of one operation in a grid and lets the user open or delete one of them.
 * Carrega_tits reads the rows through CarregaTitulosOperacao and stores each title's id in the
 * first cell of its row; both actions later get the id back through tituloLinha, so they depend on
 * that cell. The fill lets pending events run between rows, and preenchendo_ marks that time so
 * that closing does not unload the window under it. Opening goes through RegistroAlvos, by target
 * name, while deletion runs here behind a password and a confirmation.
 */
#include "frm_resop_tits.h"

#include "comportamento_janelas.h"
#include "alvos.h"
#include "banco.h"
#include "estado.h"
#include "janelas.h"
#include "menu.h"
#include "prompter.h"
#include "senha.h"
#include "titulos_operacao.h"
#include "valores_sql.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quelvar {

namespace {

const QString kTitulos = QStringLiteral("frm_titulos");
const QString kCarregaTit = QStringLiteral("frm_titulos.CarregaTit");

// The grid's width as laid out; the columns are reckoned from it once, on loading.
constexpr int kLarguraGrade = 640;

struct Coluna {
    const char* titulo;
    double fracao;  // 0: the rest, by stretching the last column
};
// The five fractions add up to 0.67, so the stretched last column starts with about a third of the
// 640 pixels.
const Coluna kColunas[] = {{"Nº", 0.05},     {"Docto", 0.18}, {"Esp", 0.08},
                           {"Valor", 0.18},  {"Venc.", 0.18}, {"Sacado", 0}};

}  // namespace

frm_resop_tits::frm_resop_tits() {
    setWindowTitle(QStringLiteral("Detalhes da Operação"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);

    auto* rotulo = new QLabel(QStringLiteral("Titulos que compõe esta Operação"), this);
    QFont negrito = rotulo->font();
    negrito.setBold(true);
    rotulo->setFont(negrito);
    raiz->addWidget(rotulo);

    vg1 = new QTableWidget(0, 6, this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->verticalHeader()->hide();
    vg1->horizontalHeader()->setStretchLastSection(true);
    // The size is set by hand because the loop below reads vg1->width() before any layout has run.
    vg1->resize(kLarguraGrade, 300);
    vg1->setMinimumSize(kLarguraGrade, 300);
    for (int c = 0; c < 6; ++c) {
        auto* h = new QTableWidgetItem(QString::fromUtf8(kColunas[c].titulo));
        h->setData(Qt::UserRole, QString::number(c + 1));
        vg1->setHorizontalHeaderItem(c, h);
        if (kColunas[c].fracao > 0) vg1->setColumnWidth(c, LarguraColuna(vg1->width(), kColunas[c].fracao));
    }
    raiz->addWidget(vg1, 1);

    connect(vg1, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { abreTitulo(linha); });
    // Delete on a row removes its title.
    vg1->installEventFilter(this);
    EscFecha(this);
}

// A row outside the grid has no item, so the answer is 0 rather than a failure.
qint64 frm_resop_tits::tituloLinha(int linha) const {
    const QTableWidgetItem* i = vg1->item(linha, 0);
    return i ? i->data(Qt::UserRole).toLongLong() : 0;
}

// The grid is emptied before the query, so a database error leaves an empty list and not the
// titles of the previous operation. All titles are read into memory first; the events handled
// between rows therefore never run in the middle of the query.
void frm_resop_tits::Carrega_tits(qint64 operacao_t) {
    vg1->setRowCount(0);
    QList<TituloOperacao> titulos;
    try {
        titulos = CarregaTitulosOperacao(strConn, operacao_t);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    preenchendo_ = true;
    for (const TituloOperacao& t : titulos) {
        // Paints and timers only: a click now would act on a half-filled list.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const int i = vg1->rowCount();
        vg1->insertRow(i);
        const QString celulas[] = {t.sequecial, t.docto, t.esp, t.valor, t.vencimento, t.sacado};
        for (int c = 0; c < 6; ++c) vg1->setItem(i, c, new QTableWidgetItem(celulas[c]));
        // This must follow the loop above, which creates the cell; without the id here tituloLinha
        // would give 0 for the row.
        vg1->item(i, 0)->setData(Qt::UserRole, id64(t.digitacao_id));
    }
    preenchendo_ = false;
}

void frm_resop_tits::abreTitulo(int linha) {
    if (linha < 0 || linha >= vg1->rowCount()) return;
    if (Pergunta(QStringLiteral("Deseja carregar o titulo selecionado?"), Botoes::YesNo, Icone::Pergunta,
                 QStringLiteral("Carregar Seleção?")) != Resposta::Yes)
        return;
    // The id is taken while the row is still at hand; after hide() nothing more is read from the
    // grid.
    const qint64 id = tituloLinha(linha);
    // Hiding ends the modal display of this list.
    hide();
    // The title is loaded before its window is fetched and shown, so the window comes up already
    // filled.
    RegistroAlvos::chamar(kCarregaTit, {id64(id)});
    if (auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(kTitulos))) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

// Order of the checks: a row, the supervisor password, the confirmation, and only then the
// database. Stopping at any of them changes nothing.
void frm_resop_tits::removeSelecionado() {
    // Without a selected row there is no title to remove.
    const int linha = vg1->currentRow();
    if (linha < 0 || !vg1->item(linha, 0)) return;
    // SenhaSupervisor has already said so when the password is wrong.
    if (!SenhaSupervisor()) return;
    if (Pergunta(QStringLiteral("Deseja Realmente remover o título?"), Botoes::YesNo, Icone::Pergunta,
                 QStringLiteral("Remover Título"), 2) != Resposta::Yes)
        return;
    try {
        const qint64 id = tituloLinha(linha);
        // A result of 0 alone brings no message: the query must also find the row still in
        // digitacao. If RemoveTitulo gives 0 and the title is already gone, the wish is fulfilled
        // and nothing is said.
        if (RemoveTitulo(strConn, id) == 0 &&
            db::escalar(strConn, QStringLiteral("SELECT 1 FROM digitacao WHERE digitacao_id = ?"),
                        {id64(id)})
                .isValid())
            MsgBox(kTituloNaoRemovivel, Icone::Exclamacao, QStringLiteral("Remover Título"));
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

// Returning true keeps Delete from reaching the grid; other keys go on to it as usual.
bool frm_resop_tits::eventFilter(QObject* o, QEvent* e) {
    if (o == vg1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Delete) {
            removeSelecionado();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void frm_resop_tits::closeEvent(QCloseEvent* e) {
    e->accept();
    fechada_ = true;
    // Not while a fill is processing events.
    Janelas::esconderEDescarregar(this, [this] { return preenchendo_; });
}

}  // namespace quelvar
