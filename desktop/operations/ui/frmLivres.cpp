/*
 * Offers the free operation numbers in an editable list and gives the chosen one back as text.
 * EscolheNumeroLivre shows the window modally; Enter goes through eventFilter to ConfereNumero,
 * which hides the window once the number is confirmed free, and that ends the modal wait. Leaving
 * by the close box sets fechada_, and this flag is how the caller tells a refusal from a choice.
 */
#include "frmLivres.h"

#include "banco.h"
#include "estado.h"
#include "janelas.h"
#include "menu.h"
#include "navegacao.h"
#include "numeros_livres.h"
#include "prompter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace quelvar {

frmLivres::frmLivres() {
    setWindowTitle(QStringLiteral("Operações Livres"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* l = new QHBoxLayout(this);
    l->setSizeConstraint(QLayout::SetFixedSize);
    l->addWidget(new QLabel(QStringLiteral("Livres"), this));
    cmdOper = new QComboBox(this);
    cmdOper->setObjectName(QStringLiteral("cmdOper"));
    cmdOper->setEditable(true);
    cmdOper->setInsertPolicy(QComboBox::NoInsert);
    cmdOper->setMinimumWidth(120);
    l->addWidget(cmdOper);
    cmdOper->lineEdit()->installEventFilter(this);
    cmdOper->installEventFilter(this);
    try {
        // The list is read before the first item is added, so a failure leaves it empty, and a
        // number can still be typed.
        for (const qint64 n : CarregaNumerosLivres(strConn)) cmdOper->addItem(QString::number(n));
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    // Adding the first item to an empty combo box selects it. Without this reset, a bare Enter
    // would take the first free number unasked.
    cmdOper->setCurrentIndex(-1);
    cmdOper->setEditText(QString());
}

void frmLivres::ConfereNumero() {
    // A text that names no possible operation is not looked up.
    const auto numero = LeNumeroLivre(cmdOper->currentText());
    if (!numero) {
        cmdOper->lineEdit()->selectAll();
        return;
    }
    try {
        // Asked again even for a number picked from the list: the list dates from the window's
        // construction, and the number may have been used since.
        if (OperacaoLivre(strConn, *numero)) {
            hide();
            return;
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    MsgBox(QStringLiteral("Essa operação não está livre!"), Icone::Critico, QStringLiteral("Atenção"));
}

bool frmLivres::eventFilter(QObject* o, QEvent* e) {
    // Enter is caught on the combo box and on its inner line edit, whichever receives it, and
    // consumed so that neither the box nor the dialog acts on it as well.
    if ((o == cmdOper || o == cmdOper->lineEdit()) && e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            ConfereNumero();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// No Esc of its own: only the close box ends it without a number.
void frmLivres::keyPressEvent(QKeyEvent* e) {
    // QDialog answers Esc by hiding without a close event. fechada_ would stay false and
    // EscolheNumeroLivre would return the unconfirmed text as if it had been accepted.
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

void frmLivres::closeEvent(QCloseEvent* e) {
    fechada_ = true;
    QDialog::closeEvent(e);
}

QString EscolheNumeroLivre() {
    frmLivres& f = Janelas::obter<frmLivres>();
    MostraModal(&f);
    // Tested before f is used again: if the window was unloaded during the modal wait, the
    // reference no longer points to a live object.
    if (!Janelas::carregada<frmLivres>()) return {};
    if (f.fechadaPelaCaixa()) {
        // Unloaded: read afresh, its text is empty.
        Janelas::descarregar<frmLivres>();
        return {};
    }
    return f.cmdOper->currentText();
}

}  // namespace quelvar
