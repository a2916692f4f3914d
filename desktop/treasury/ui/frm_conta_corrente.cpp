/*
 * Shows the titles of a chosen account in a grid and adds up their values. The constructor fills
 * the account list and tries to select account 1, but the grid stays empty until the button or a
 * caller runs CarregaCaixa. CarregaContas changes just the list, so selecting another account does
 * not refresh the titles already shown. Both loads read through strConn and report database errors
 * in a message box.
 */
#include "frm_conta_corrente.h"

#include "banco.h"
#include "contas_lista.h"
#include "estado.h"
#include "formatos.h"
#include "prompter.h"
#include "titulos_conta.h"
#include "valores_sql.h"

#include <QPalette>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace quelvar {

namespace {
void mostraErro(const db::Erro& e) { MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro")); }
}  // namespace

frm_conta_corrente::frm_conta_corrente() {
    setWindowTitle(QStringLiteral("Conta Corrente"));
    // A white form, as the other registers; a style rule would have to name the class
    // with its namespace.
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);
    auto* g = new QGridLayout(this);
    Label1 = new QLabel(QStringLiteral("Caixa:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmbContas = new QComboBox(this);
    cmbContas->setObjectName(QStringLiteral("cmbContas"));
    cmbContas->setMinimumWidth(300);
    cmd_carrega = new QPushButton(QStringLiteral("Carregar"), this);
    cmd_carrega->setObjectName(QStringLiteral("cmd_carrega"));
    vg1 = new QTableWidget(0, 6, this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setHorizontalHeaderLabels({QStringLiteral("Venc"), QStringLiteral("Esp"), QStringLiteral("Valor"),
                                    QStringLiteral("Operação"), QStringLiteral("Baixado"),
                                    QStringLiteral("Transferência")});
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    lbTotal = new QLabel(QStringLiteral("Total"), this);
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    g->addWidget(Label1, 0, 0);
    g->addWidget(cmbContas, 0, 1);
    g->addWidget(cmd_carrega, 0, 2);
    g->addWidget(vg1, 1, 0, 1, 3);
    g->addWidget(lbTotal, 2, 0, 1, 3);
    g->setColumnStretch(1, 1);
    connect(cmd_carrega, &QPushButton::clicked, this, [this] {
        // With no account selected there is no id to load, and the click does nothing.
        if (cmbContas->currentIndex() >= 0) CarregaCaixa(cmbContas->currentData().toLongLong());
    });
    resize(606, 466);
    CarregaContas(1);
}

void frm_conta_corrente::CarregaContas(qint64 preSELECT_conta) {
    cmbContas->clear();
    try {
        for (const EntradaConta& c : CarregaListaContas(strConn)) cmbContas->addItem(c.texto, id64(c.conta_id));
    } catch (const db::Erro& e) {
        mostraErro(e);
    }
    // findData gives -1 for an id that is not in the list, which leaves nothing selected. The ids
    // pass through id64 here as they did when added, so both sides are compared in the same form.
    cmbContas->setCurrentIndex(cmbContas->findData(id64(preSELECT_conta)));
}

void frm_conta_corrente::CarregaCaixa(qint64 T_Caixa_id) {
    QList<TituloConta> titulos;
    try {
        // Read into a local list before the grid is touched, so a failed query leaves the previous
        // titles and total in place.
        titulos = CarregaTitulosConta(strConn, T_Caixa_id);
    } catch (const db::Erro& e) {
        mostraErro(e);
        return;
    }
    // Dropping to zero rows deletes the old items; otherwise a cell not set below would keep text
    // from the previous account.
    vg1->setRowCount(0);
    vg1->setRowCount(static_cast<int>(titulos.size()));
    Moeda total;
    for (int i = 0; i < titulos.size(); ++i) {
        const TituloConta& t = titulos[i];
        for (int c = 0; c < t.celulas.size(); ++c) {
            // The table takes ownership of the item in setItem.
            auto* item = new QTableWidgetItem(t.celulas[c]);
            // The first cell of a row also carries the title's digitacao_id, hidden from view, to
            // identify the row.
            if (c == 0) item->setData(Qt::UserRole, id64(t.digitacao_id));
            vg1->setItem(i, c, item);
        }
        // Summed from the numeric value and not from the cell text: titles of 100.00 and 250.50
        // give 350.50. An account without titles shows a zero total.
        total += t.valor;
    }
    lbTotal->setText(QStringLiteral("Total ") + MostraMoeda(total));
    vg1->resizeColumnsToContents();
}

void frm_conta_corrente::keyPressEvent(QKeyEvent* e) {
    // Esc only hides: the window keeps its list until it is unloaded.
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace quelvar
