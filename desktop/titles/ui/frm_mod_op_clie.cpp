/*
 * Lets the user move one operation to another client. The constructor fills the list with client
 * names, keeping the client id as item data; the button runs altera, which takes the operation
 * number from the dynamic property "tag" and the client from the selected entry. Whoever opens the
 * window has to set that property first, or the button does nothing.
 */
#include "frm_mod_op_clie.h"

#include "comportamento_janelas.h"
#include "banco.h"
#include "estado.h"
#include "janelas.h"
#include "menu.h"
#include "mudanca_cliente.h"
#include "navegacao.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvar {

frm_mod_op_clie::frm_mod_op_clie() {
    setWindowTitle(QStringLiteral("Modificar Cedente da Operação"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* v = new QVBoxLayout(this);
    v->setSizeConstraint(QLayout::SetFixedSize);
    v->addWidget(new QLabel(QStringLiteral("Selecione o Novo Cliente: "), this));
    auto* linha = new QHBoxLayout;
    cb_clie = new QComboBox(this);
    cb_clie->setObjectName(QStringLiteral("cb_clie"));
    cb_clie->setMinimumWidth(320);
    cmdAltera = new QPushButton(QStringLiteral("Alterar"), this);
    cmdAltera->setObjectName(QStringLiteral("cmdAltera"));
    cmdAltera->setAutoDefault(false);
    linha->addWidget(cb_clie);
    linha->addWidget(cmdAltera);
    v->addLayout(linha);
    connect(cmdAltera, &QPushButton::clicked, this, &frm_mod_op_clie::altera);

    // Filled by name; an error ends the filling quietly with what was read.
    try {
        for (const ClienteDaLista& c : ClientesParaMudanca(strConn))
            cb_clie->addItem(c.nome, id64(c.id));
    } catch (const db::Erro&) {
    }
    // The first entry added to an empty combo box becomes current, so the selection is cleared to
    // make the user pick; altera ignores the click while the index is -1.
    cb_clie->setCurrentIndex(-1);

    EscFecha(this);
}

void frm_mod_op_clie::altera() {
    bool ok = false;
    // A property that was never set reads as empty text, so the conversion fails and ok is false.
    const qint64 operacao = property("tag").toString().toLongLong(&ok);
    if (!ok || operacao < 0 || cb_clie->currentIndex() < 0) return;
    const qint64 cliente = cb_clie->currentData().toLongLong();
    // Both a refusal and a database error return before the window is hidden, so the selection
    // stays for another try.
    try {
        if (!MudaClienteDaOperacao(strConn, operacao, cliente)) {
            MsgBox(QStringLiteral("Operação não encontrada ou excluída!"), Icone::Informacao,
                   QStringLiteral("Ilustre Usuário"));
            return;
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    Janelas::esconderEDescarregar(this);
    // The summary shows the operation under its old client: it goes too.
    if (QWidget* resumo = Janelas::achar(QStringLiteral("frm_resop"))) resumo->close();
}

void frm_mod_op_clie::closeEvent(QCloseEvent* e) {
    e->accept();
    Janelas::esconderEDescarregar(this);
}

void InstalaMudancaCliente() { RegistraJanela<frm_mod_op_clie>(); }

}  // namespace quelvar
