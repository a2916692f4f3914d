/*
 * Shows the receivables by due date in a read-only grid with columns for bills, cheques and their
 * total. Nothing is loaded on opening: the button asks for the rows from today's date on and
 * copies their ready-made texts into the grid. After a successful load the button stays disabled,
 * so a fresh view needs a new window.
 */
#include "frmFluxo.h"

#include "banco.h"
#include "comportamento_janelas.h"
#include "estado.h"
#include "fluxo_recebiveis.h"
#include "janela_risco.h"
#include "janelas.h"
#include "menu.h"
#include "relogio.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace quelvar {

frmFluxo::frmFluxo() {
    preparaJanelaRisco(this, QStringLiteral("Fluxo"));
    auto* g = new QGridLayout(this);
    vg1 = new QTableWidget(0, 4, this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setHorizontalHeaderLabels({QStringLiteral("Vencimento"), QStringLiteral("Duplicatas"),
                                    QStringLiteral("Cheques"), QStringLiteral("Total")});
    vg1->verticalHeader()->hide();
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setColumnWidth(0, 100);
    vg1->setColumnWidth(1, 200);
    vg1->setColumnWidth(2, 200);
    vg1->setColumnWidth(3, 120);
    vg1->setMinimumSize(640, 360);
    Command1 = new QPushButton(QStringLiteral("Visualizar"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Builds a locked box showing 0, with its object name set so that it can be found by name.
    const auto travada = [this](const char* nome) {
        auto* e = new QLineEdit(QStringLiteral("0"), this);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(true);
        e->setFixedWidth(90);
        return e;
    };
    txDup = travada("txDup");
    txChq = travada("txChq");
    g->addWidget(vg1, 0, 0, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Float Duplicatas"), this), 1, 0);
    g->addWidget(txDup, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Float Cheques"), this), 1, 2);
    g->addWidget(txChq, 1, 3);
    g->addWidget(Command1, 1, 4);
    connect(Command1, &QPushButton::clicked, this, &frmFluxo::Command1_Click);
    EscFecha(this);
}

void frmFluxo::Command1_Click() {
    // Loaded in full before the grid is touched, so a database error leaves the grid as it was and
    // the button enabled for another try.
    QList<DiaFluxoRecebiveis> dias;
    try {
        dias = CarregaFluxoRecebiveis(strConn, relogio().hoje());
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    // Repainting is held back until all the rows are in.
    vg1->setUpdatesEnabled(false);
    vg1->setRowCount(static_cast<int>(dias.size()));
    for (int i = 0; i < dias.size(); ++i) {
        // Same order as the header labels set in the constructor; the grid takes ownership of each
        // item created below.
        const QString textos[] = {dias[i].vencimento, dias[i].duplicatas, dias[i].cheques, dias[i].total};
        for (int c = 0; c < 4; ++c) vg1->setItem(i, c, new QTableWidgetItem(textos[c]));
    }
    vg1->setUpdatesEnabled(true);
    Command1->setEnabled(false);
}

void frmFluxo::closeEvent(QCloseEvent* e) {
    e->accept();
    // Set before the window is handed over for unloading, so fechada() already answers true by
    // then.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
