/*
 * Keeps the list of ready-made CNAB messages: the user types one and inserts it, or deletes the
 * selected one. The list is a copy of the stored messages, so both handlers write to the database
 * first and then refill it through CarregaMensagem. Each entry carries its database id, which is
 * what the deletion uses. Closing hides and unloads the window.
 */
#include "frmMensagensCnab.h"

#include "banco.h"
#include "comportamento_janelas.h"
#include "estado.h"
#include "frmHeader.h"
#include "janelas.h"
#include "menu.h"
#include "mensagens_cnab.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace quelvar {

frmMensagensCnab::frmMensagensCnab()
    : QWidget(nullptr, Qt::Dialog | Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Mensagens CNAB"));
    setFixedSize(Twips(6735), Twips(3330));

    Label1 = new QLabel(QStringLiteral("Digite uma mensagem para CNAB:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The width set here is a minimum for the caption; the resize below may enlarge it but never
    // shrinks it.
    Label1->setGeometry(Twips(120), Twips(120), Twips(3000), Twips(255));
    // As wide as its caption needs at the font in use.
    Label1->resize(std::max(Label1->width(), Label1->sizeHint().width()), Label1->height());
    txMensagem = new QLineEdit(this);
    txMensagem->setObjectName(QStringLiteral("txMensagem"));
    txMensagem->setMaxLength(255);
    txMensagem->setGeometry(Twips(120), Twips(360), Twips(5535), Twips(375));
    cmdInserir = new QPushButton(QStringLiteral("Inserir"), this);
    cmdInserir->setObjectName(QStringLiteral("cmdInserir"));
    cmdInserir->setGeometry(Twips(5760), Twips(360), Twips(855), Twips(375));
    Label2 = new QLabel(QStringLiteral("Mensagens CNAB:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(Twips(120), Twips(840), Twips(3000), Twips(255));
    lsmensagem = new QListWidget(this);
    lsmensagem->setObjectName(QStringLiteral("lsmensagem"));
    lsmensagem->setGeometry(Twips(120), Twips(1080), Twips(6495), Twips(2010));

    connect(cmdInserir, &QPushButton::clicked, this, [this] { cmdInserir_Click(); });
    // The window sees the keys before its controls.
    for (QWidget* w : {static_cast<QWidget*>(txMensagem), static_cast<QWidget*>(cmdInserir),
                       static_cast<QWidget*>(lsmensagem)})
        w->installEventFilter(this);
    EscFecha(this);
    // A message typed and not yet inserted is asked about.
    PerguntaAntesDeFechar(this);

    // Opened without an owner, so centred on the screen.
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
    CarregaMensagem();
}

// Cleared before the query, so the list stays empty if reading fails. A db::Erro passes to the
// caller; the insert and delete handlers catch it.
void frmMensagensCnab::CarregaMensagem() {
    lsmensagem->clear();
    for (const MensagemCnab& m : ListaMensagensCnab(strConn)) {
        // Giving the list as parent appends the item and makes the list its owner, so clear also
        // deletes it.
        auto* item = new QListWidgetItem(m.mensagem, lsmensagem);
        item->setData(Qt::UserRole, m.id);
    }
}

void frmMensagensCnab::cmdInserir_Click() {
    try {
        // On false nothing was changed, and the text stays in the box to be corrected.
        if (!InsereMensagemCnab(strConn, txMensagem->text())) return;
        // Emptied as soon as the insert has succeeded: if the reload then fails, the message is
        // not left in the box to be inserted twice.
        txMensagem->clear();
        DigitacaoSalva(this);
        CarregaMensagem();
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

// The list keeps Qt's default single selection, so there is at most one entry to take. Its id is
// read before CarregaMensagem, which destroys the items and leaves the pointers in escolhidos
// dangling.
void frmMensagensCnab::lsmensagem_Delete() {
    const QList<QListWidgetItem*> escolhidos = lsmensagem->selectedItems();
    if (escolhidos.isEmpty()) return;
    try {
        ApagaMensagemCnab(strConn, escolhidos.first()->data(Qt::UserRole).toLongLong());
        CarregaMensagem();
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

void frmMensagensCnab::closeEvent(QCloseEvent* ev) {
    ev->accept();
    Janelas::esconderEDescarregar(this);
}

bool frmMensagensCnab::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::KeyPress) {
        // Only for the list; in the text box Delete keeps its normal editing role. Returning true
        // keeps the key from the list's own handling.
        if (obj == lsmensagem && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Delete) {
            lsmensagem_Delete();
            return true;
        }
    }
    return QWidget::eventFilter(obj, ev);
}

}  // namespace quelvar
