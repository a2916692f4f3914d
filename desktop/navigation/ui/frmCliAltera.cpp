/*
 * Edits the name and document of the current client and writes them back. The constructor reads
 * the row for IDR_CLIENTE, so that global must be set before the window is created. Leaving the
 * document box runs ConfereDocumento, which turns the save button on or off, and saving checks the
 * document once more. After a save the window is unloaded first and the client's record is then
 * reloaded through RegistroAlvos.
 */
#include "frmCliAltera.h"

#include "altera_cliente.h"
#include "alvos.h"
#include "banco.h"
#include "comportamento_janelas.h"
#include "estado.h"
#include "janelas.h"
#include "prompter.h"
#include "seletores_ui.h"
#include "valores_sql.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace quelvar {

namespace {

// Shows number and text together: error 12 with text "abc" reads "12 - abc".
void mostraErro(const db::Erro& e) {
    prompter().mensagem(QString::number(e.numero()) + QStringLiteral(" - ") + e.texto(), Botoes::Ok, Icone::Critico,
                        QStringLiteral("Erro"));
}

}  // namespace

frmCliAltera::frmCliAltera() {
    setWindowTitle(QStringLiteral("Alterar Dados do Cliente"));
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    QFont negrito = font();
    negrito.setBold(true);
    auto* lbNome = new QLabel(QStringLiteral("Razão Social"), this);
    auto* lbDoc = new QLabel(QStringLiteral("CNPJ / CPF:"), this);
    txnome = new QLineEdit(this);
    txnome->setObjectName(QStringLiteral("txnome"));
    txnome->setFont(negrito);
    txnome->setMaxLength(32767);
    txcnpj_cpf = new QLineEdit(this);
    txcnpj_cpf->setObjectName(QStringLiteral("txcnpj_cpf"));
    txcnpj_cpf->setFont(negrito);
    cmdSalva = new QPushButton(QStringLiteral("Salvar"), this);
    cmdSalva->setObjectName(QStringLiteral("cmdSalva"));
    // Keeps Enter in a text box from pressing the save button.
    cmdSalva->setAutoDefault(false);

    auto* grade = new QGridLayout(this);
    grade->addWidget(lbNome, 0, 0);
    grade->addWidget(txnome, 1, 0, 1, 2);
    grade->addWidget(lbDoc, 2, 0);
    grade->addWidget(txcnpj_cpf, 3, 0);
    grade->addWidget(cmdSalva, 3, 1);
    grade->setSizeConstraint(QLayout::SetFixedSize);
    txnome->setMinimumWidth(360);

    connect(cmdSalva, &QPushButton::clicked, this, &frmCliAltera::cmdSalva_Click);
    for (QObject* o : {static_cast<QObject*>(txnome), static_cast<QObject*>(txcnpj_cpf), static_cast<QObject*>(cmdSalva)})
        o->installEventFilter(this);
    EscFecha(this);
    PerguntaAntesDeFechar(this);

    // Load: the current client's row; without one both boxes stay empty.
    try {
        const DadosCliAltera d = CarregaCliAltera(strConn, IDR_CLIENTE);
        if (d.achado) {
            txnome->setText(d.nome);
            txcnpj_cpf->setText(d.documento);
        }
    } catch (const db::Erro& e) {
        mostraErro(e);
    }
}

// The focus moves first, because Qt passes the focus on to another control when the focused one is
// disabled. The button stays off until ConfereDocumento accepts a document.
void frmCliAltera::recusaDocumento() {
    txcnpj_cpf->setFocus();
    txcnpj_cpf->selectAll();
    cmdSalva->setEnabled(false);
}

void frmCliAltera::ConfereDocumento() {
    // The message box and the setFocus calls below move the focus and can bring the filter back
    // here; the flag stops a second check inside the first.
    if (conferindo_) return;
    conferindo_ = true;
    if (DocumentoCliAlteraValido(txcnpj_cpf->text())) {
        // Enabled before it is focused, since a disabled button cannot take the focus.
        cmdSalva->setEnabled(true);
        cmdSalva->setFocus();
    } else {
        recusaDocumento();
        // An empty box is refused without a message; the button is turned off all the same.
        if (!txcnpj_cpf->text().isEmpty())
            MsgBox(QStringLiteral("CPF ou CNPJ inválido"), Icone::Critico, QStringLiteral("Atenção!"));
        txcnpj_cpf->clear();
        txcnpj_cpf->setFocus();
    }
    conferindo_ = false;
}

void frmCliAltera::cmdSalva_Click() {
    if (!DocumentoCliAlteraValido(txcnpj_cpf->text())) {
        recusaDocumento();
        MsgBox(QStringLiteral("CPF ou CNPJ inválido"), Icone::Critico, QStringLiteral("Atenção!"));
        return;
    }
    // Read once, so the save and the reload after it concern the same client even if the global
    // changes in between.
    const qint64 cliente = IDR_CLIENTE;
    try {
        SalvaCliAltera(strConn, cliente, txnome->text(), txcnpj_cpf->text());
    } catch (const db::Erro& e) {
        mostraErro(e);
        // The window stays open with the typed values, so the user can try again.
        return;
    }
    // From here on just the local copy of the id is used, no member of the window.
    descarrega();
    // The client's record reloaded: the header line shows the new name and document.
    RegistroAlvos::chamar(QStringLiteral("CarregaFichaCliente"), {id64(cliente)});
}

void frmCliAltera::descarrega() {
    Janelas::esconderEDescarregar(this);
}

bool frmCliAltera::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::KeyPress) {
        if (enviaMaiuscula(obj, static_cast<QKeyEvent*>(ev))) return true;
    } else if (ev->type() == QEvent::FocusOut && obj == txcnpj_cpf && saidaDeVerdade(ev) && isVisible()) {
        ConfereDocumento();
    }
    return QDialog::eventFilter(obj, ev);
}

void frmCliAltera::showEvent(QShowEvent* ev) {
    QDialog::showEvent(ev);
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

// QDialog brings both Esc and the close box here; the override unloads the window instead of just
// hiding it.
void frmCliAltera::reject() { descarrega(); }

}  // namespace quelvar
