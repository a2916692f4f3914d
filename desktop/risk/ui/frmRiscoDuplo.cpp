/*
 * Lists the clients whose titles name one drawee in a two-column grid that can't be edited. The
 * constructor builds the grid empty; CarregaRiscoDuplo fills it from ClientesDoSacado and builds
 * the caption from the name shown in the client risk panel, so that panel should be filled first.
 * Closing hides the form and hands it to Janelas to be unloaded.
 */
#include "frmRiscoDuplo.h"

#include "banco.h"
#include "comportamento_janelas.h"
#include "janelas.h"
#include "listas_risco.h"
#include "menu.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quelvar {

frmRiscoDuplo::frmRiscoDuplo() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    vg1 = new QTableWidget(0, 2, this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setHorizontalHeaderLabels({QStringLiteral("CNPJ"), QStringLiteral("Nome")});
    vg1->verticalHeader()->hide();
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setShowGrid(false);
    vg1->setFrameShape(QFrame::NoFrame);
    vg1->horizontalHeader()->setStretchLastSection(true);
    QFont f(QStringLiteral("Arial"), 9);
    f.setBold(true);
    vg1->setFont(f);
    raiz->addWidget(vg1);
    resize(420, 240);
    EscFecha(this);
}

void frmRiscoDuplo::CarregaRiscoDuplo(qint64 clicnpj) {
    QList<ClienteDoSacado> clientes;
    try {
        clientes = ClientesDoSacado(clicnpj);
    } catch (const db::Erro& e) {
        // The run goes on after a failed read with an empty list, so the rows of the previous
        // drawee are cleared all the same.
        MostraErroBanco(e);
    }
    // A second call replaces the list.
    vg1->setUpdatesEnabled(false);
    vg1->setRowCount(static_cast<int>(clientes.size()));
    for (int i = 0; i < clientes.size(); ++i) {
        auto* doc = new QTableWidgetItem(clientes[i].cnpj);
        doc->setData(Qt::UserRole, i);
        vg1->setItem(i, 0, doc);
        vg1->setItem(i, 1, new QTableWidgetItem(clientes[i].nome));
    }
    vg1->setUpdatesEnabled(true);
    vg1->resizeColumnToContents(0);
    vg1->resizeColumnToContents(1);
    QString cliente;
    // The panel is looked up by name and its combo by object name; when either is not found, the
    // name in the caption stays empty.
    if (QWidget* painel = Janelas::achar(QStringLiteral("frmRiscoCliente")))
        if (auto* cb = painel->findChild<QComboBox*>(QStringLiteral("txCLIENTE"))) cliente = cb->currentText();
    setWindowTitle(QStringLiteral("Clientes com os quais o sacado ") + cliente + QStringLiteral(" opera."));
}

void frmRiscoDuplo::closeEvent(QCloseEvent* e) {
    e->accept();
    // Set before the unloading starts, so fechada() already answers true during it.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
