/*
 * Looks up one typed CPF or CNPJ in the bad-cheque registry and shows the answer in a grid and a
 * text box. The button and the Enter key, caught by an event filter on the child widgets, lead to
 * the same click handler. That handler validates the text, runs the lookup under a wait cursor and
 * hands the result to the display function. The button's enabled state doubles as the busy mark
 * that the filter consults.
 */
#include "frmCCF.h"

#include "comportamento_janelas.h"
#include "consulta_ccf.h"
#include "cpfcnpj.h"
#include "grade_ccf.h"
#include "janela_risco.h"
#include "janelas.h"
#include "prompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quelvar {

frmCCF::frmCCF() {
    preparaJanelaRisco(this, QStringLiteral("CCF"));

    Frame1 = new QGroupBox(QStringLiteral("CPF/CNPJ"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    txcgc = new QLineEdit(Frame1);
    txcgc->setObjectName(QStringLiteral("txcgc"));
    auto* caixa = new QHBoxLayout(Frame1);
    caixa->addWidget(txcgc);
    cmdBusca = new QPushButton(QStringLiteral("Buscar dados"), this);
    cmdBusca->setObjectName(QStringLiteral("cmdBusca"));
    cmdBusca->setDefault(true);
    vgCCF1 = new QTableWidget(0, 0, this);
    vgCCF1->setObjectName(QStringLiteral("vgCCF1"));
    PreparaGradeCCF(vgCCF1);
    tx_result = new QPlainTextEdit(this);
    tx_result->setObjectName(QStringLiteral("tx_result"));
    PreparaTextoCCF(tx_result);

    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(Frame1);
    topo->addStretch(1);
    topo->addWidget(cmdBusca, 0, Qt::AlignTop);
    raiz->addLayout(topo);
    raiz->addWidget(vgCCF1, 3);
    raiz->addWidget(tx_result, 2);
    setFixedSize(720, 480);

    connect(cmdBusca, &QPushButton::clicked, this, &frmCCF::cmdBusca_Click);
    // Must follow the creation of all the widgets: findChildren sees only those that exist now,
    // nested ones included.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    EscFecha(this);
}

void frmCCF::cmdBusca_Click() {
    // While this is off, the Enter handling in eventFilter starts no second lookup.
    cmdBusca->setEnabled(false);
    const QString documento = txcgc->text();
    // Taken as typed: a mask or blanks make it no document.
    if (!ValidaCNPJ(documento) && !ValidaCPF(documento)) {
        MsgBox(QStringLiteral("Coloque um cpf ou cnpj válido!"), Icone::Critico, QStringLiteral("Atenção!"));
    } else {
        // Old rows go before the lookup, so they are not shown beside another document while it
        // runs.
        vgCCF1->setRowCount(0);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const ResultadoCCF r = CCFlookupComo(ccf::kAgenteJanela, documento);
        QApplication::restoreOverrideCursor();
        MostraResultadoCCF(vgCCF1, tx_result, r);
    }
    // Coming back to the field selects its text through eventFilter, so the next document typed
    // replaces this one.
    txcgc->setFocus();
    cmdBusca->setEnabled(true);
}

bool frmCCF::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter presses the default button wherever the focus is.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && o != tx_result) {
            // With the button disabled the key is still consumed, just without effect.
            if (cmdBusca->isEnabled()) cmdBusca->click();
            return true;
        }
    } else if (e->type() == QEvent::FocusIn && o == txcgc && !txcgc->text().isEmpty()) {
        // After the click that gave the focus, which would place the cursor.
        QTimer::singleShot(0, txcgc, [t = txcgc] {
            // The focus may have moved on before the timer fires. The timer is bound to the field,
            // so it is dropped if the field is destroyed.
            if (t->hasFocus()) t->selectAll();
        });
    }
    return QWidget::eventFilter(o, e);
}

void frmCCF::closeEvent(QCloseEvent* e) {
    e->accept();
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
