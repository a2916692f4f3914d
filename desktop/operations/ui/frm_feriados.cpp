/*
 * Keeps the holiday table through a list and a small entry row. Adding a row reloads the list at
 * once; Delete removes the row on the key press, and the release of a key in the list does the
 * reload. CarregaFeriados lets events run while it fills the list, so a close can arrive halfway
 * through; carregando_ counts the fills under way and descarrega holds the unloading back until it
 * is zero.
 */
#include "frm_feriados.h"

#include "comportamento_janelas.h"
#include "banco.h"
#include "calendario_feriados.h"
#include "estado.h"
#include "janelas.h"
#include "menu.h"
#include "prompter.h"
#include "relogio.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace quelvar {

frm_feriados::frm_feriados() {
    setWindowTitle(QStringLiteral("Feriados"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* g = new QGridLayout(this);
    g->setSizeConstraint(QLayout::SetFixedSize);

    vg1 = new QTableWidget(0, 2, this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Descrição")});
    vg1->verticalHeader()->hide();
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    vg1->horizontalHeader()->setStretchLastSection(true);
    vg1->setColumnWidth(0, 90);
    vg1->setFixedSize(420, 260);
    g->addWidget(vg1, 0, 0, 1, 3);

    dtvenc = new QDateEdit(this);
    dtvenc->setObjectName(QStringLiteral("dtvenc"));
    dtvenc->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtvenc->setCalendarPopup(true);
    dtvenc->setDate(relogio().hoje());
    txdesc = new QLineEdit(this);
    txdesc->setObjectName(QStringLiteral("txdesc"));
    Command1 = new QPushButton(QStringLiteral("Adiciona"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    g->addWidget(new QLabel(QStringLiteral("Data"), this), 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Descrição"), this), 1, 1);
    g->addWidget(dtvenc, 2, 0);
    g->addWidget(txdesc, 2, 1);
    g->addWidget(Command1, 2, 2);
    connect(Command1, &QPushButton::clicked, this, &frm_feriados::adiciona);

    // The window sees every key first.
    FiltraControles(this, this);
    EscFecha(this);
    // A description typed and not yet added is asked about before it is dropped.
    PerguntaAntesDeFechar(this);
    CarregaFeriados();
}

void frm_feriados::CarregaFeriados() {
    // The reload after a key keeps the user's place in the list.
    const int atual = vg1->currentRow();
    // Painting is held back because processEvents below would otherwise show the list emptied and
    // half filled.
    vg1->setUpdatesEnabled(false);
    vg1->setRowCount(0);
    // A count rather than a flag: a key release handled by processEvents can start a second fill
    // inside this one. The count then goes 1, 2, 1, 0, and the inner fill's end does not pass for
    // the end of both.
    ++carregando_;
    try {
        const QList<FeriadoCadastrado> lista = ListaFeriados(strConn);
        for (const FeriadoCadastrado& f : lista) {
            const int i = vg1->rowCount();
            vg1->insertRow(i);
            // A row whose date is not valid is still listed, with an empty date cell, so that it
            // can be selected and removed.
            auto* data = new QTableWidgetItem(f.data.isValid() ? f.data.toString(QStringLiteral("dd/MM/yyyy"))
                                                               : QString());
            // The row's id travels hidden in the date cell; removeSelecionado takes it from there,
            // so it must stay in column 0.
            data->setData(Qt::UserRole, f.id);
            vg1->setItem(i, 0, data);
            vg1->setItem(i, 1, new QTableWidgetItem(f.descricao));
            QCoreApplication::processEvents();
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    // Reached after a database error too, since that is caught above. A count left above zero
    // would keep the window from being unloaded.
    --carregando_;
    // Puts the user back on the same row number, or on the last row when the list got shorter:
    // with the last of 8 rows removed, index 7 becomes min(7, 6) = 6. An empty list gets no
    // current row.
    if (atual >= 0 && vg1->rowCount() > 0) vg1->setCurrentCell(qMin(atual, vg1->rowCount() - 1), 0);
    vg1->setUpdatesEnabled(true);
}

void frm_feriados::adiciona() {
    try {
        AdicionaFeriado(strConn, txdesc->text(), dtvenc->date());
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    CarregaFeriados();
    // Cleared only after a successful insert: a failure has returned above with the description
    // still in the box for another try.
    txdesc->clear();
    DigitacaoSalva(this);
}

// Removes the row from the database but not from the view, which catches up at the next reload.
void frm_feriados::removeSelecionado() {
    if (Pergunta(QStringLiteral("Deseja remover este feriado?"), Botoes::YesNo, Icone::Pergunta,
                 QStringLiteral("Atenção!")) != Resposta::Yes)
        return;
    // The selection is read after the answer. A reload while the question is open deletes the
    // table's items, and pointers taken earlier would be left dangling.
    const QList<QTableWidgetItem*> sel = vg1->selectedItems();
    if (sel.isEmpty()) return;
    // With whole rows selected, the first item may belong to either column, so the row number is
    // used to reach the date cell that holds the id.
    const QTableWidgetItem* data = vg1->item(sel.first()->row(), 0);
    if (!data) return;
    try {
        RemoveFeriado(strConn, data->data(Qt::UserRole).toLongLong());
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

bool frm_feriados::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == vg1 && k->key() == Qt::Key_Delete) {
            removeSelecionado();
            return true;
        }
    } else if (e->type() == QEvent::KeyRelease && o == vg1 && !static_cast<QKeyEvent*>(e)->isAutoRepeat()) {
        // Every key in the list, Delete or any other, shows the table as it stands now.
        CarregaFeriados();
    }
    return QDialog::eventFilter(o, e);
}

void frm_feriados::closeEvent(QCloseEvent* e) {
    e->accept();
    descarrega();
}

void frm_feriados::descarrega() {
    // The condition postpones the unloading while a fill is under way. Destroying the window
    // inside processEvents would leave CarregaFeriados running on a table that no longer exists.
    Janelas::esconderEDescarregar(this, [this] { return carregando_ > 0; });
}

}  // namespace quelvar
