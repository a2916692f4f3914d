/*
 * Gives two or more one-client windows their shared body: two boxes, a button and the way keys and
 * closing are handled. ProcuraCliente reads a client, shows it and keeps its id; the button later
 * passes that kept id, not the text of the boxes, to gera, which the derived window supplies. So a
 * load has to succeed before the button can issue anything. GerarContrato stands apart from this
 * path and takes its own id.
 */
#include "janela_carta_quitacao.h"

#include "banco.h"
#include "comportamento_janelas.h"
#include "contrato_mdb.h"
#include "estado.h"
#include "formatos.h"
#include "instrumento_quitacao.h"
#include "janelas.h"
#include "prompter.h"
#include "teclas.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace quelvar {

JanelaCartaQuitacao::JanelaCartaQuitacao(const QString& titulo, const QString& botao, Qt::WindowFlags tipo,
                                         bool escFecha) {
    setWindowTitle(titulo);
    // CustomizeWindowHint switches off the default title-bar hints, so only those named here
    // remain; tipo adds the kind of window the derived class wants.
    setWindowFlags(tipo | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    Label3 = new QLabel(QStringLiteral("Razão Social"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    txNome = new QLineEdit(this);
    txNome->setObjectName(QStringLiteral("txNome"));
    txNome->setMinimumWidth(320);
    Label2 = new QLabel(QStringLiteral("CNPJ:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    txCpf_cnpj = new QLineEdit(this);
    txCpf_cnpj->setObjectName(QStringLiteral("txCpf_cnpj"));
    txCpf_cnpj->setMinimumWidth(150);
    ValidaTeclas(txCpf_cnpj, TeclasAceitas::Numeros);
    cmdGeraContrato = new QPushButton(botao, this);
    cmdGeraContrato->setObjectName(QStringLiteral("cmdGeraContrato"));
    cmdGeraContrato->setAutoDefault(false);

    auto* grade = new QGridLayout(this);
    grade->addWidget(Label3, 0, 0);
    grade->addWidget(Label2, 0, 1);
    grade->addWidget(txNome, 1, 0);
    grade->addWidget(txCpf_cnpj, 1, 1);
    grade->addWidget(cmdGeraContrato, 2, 1, Qt::AlignRight);
    // The layout holds the window at its size hint, so it cannot be resized and follows the
    // minimum widths set above.
    grade->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdGeraContrato, &QPushButton::clicked, this, &JanelaCartaQuitacao::cmdGeraContrato_Click);
    FiltraControles(this, this);
    // Closing hides and unloads (closeEvent); a window without Esc is closed by its button.
    if (escFecha) EscFecha(this);
}

// The boxes and cli_id_ change together, and only after a successful read. A database error shows
// its message and leaves the previous client both displayed and selected.
void JanelaCartaQuitacao::ProcuraCliente(qint64 Proc_Cli_id) {
    std::optional<ClienteQuitacao> c;
    try {
        c = LeClienteQuitacao(strConn, Proc_Cli_id);
    } catch (const db::Erro& e) {
        MostraErroDocumento(e.texto());
        return;
    }
    if (!c) return;
    txNome->setText(c->nome);
    txCpf_cnpj->setText(c->documento);
    cli_id_ = c->cli_id;
}

void JanelaCartaQuitacao::cmdGeraContrato_Click() {
    // The client ProcuraCliente loaded, not what the boxes hold now.
    if (cli_id_ == 0) {
        MsgBox(QStringLiteral("Cliente Inexistente"), Icone::Critico, QStringLiteral("Atenção"));
        return;
    }
    gera(cli_id_);
}

// Uses only its argument: the loaded client is neither read nor changed.
void JanelaCartaQuitacao::GerarContrato(qint64 TScli_id) { GeraContratoMdb(TScli_id); }

bool JanelaCartaQuitacao::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A true result ends the event here, so the clearing and the digit test below see only the
        // keys enviaMaiuscula leaves alone.
        if (enviaMaiuscula(o, k)) return true;
        // Tab only moves on: it is no key typed into the box.
        const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        if (o == txNome && !tab) txCpf_cnpj->clear();
        if (o == txCpf_cnpj && !tab) {
            txNome->clear();
            // A code of 0 skips the digit test and lets the key through; any other code that
            // SoNumeros turns into 0 is swallowed, after the name has already been emptied.
            qint16 codigo = codigoTecla(k);
            if (codigo != 0 && SoNumeros(codigo) == 0) return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void JanelaCartaQuitacao::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Both centres are relative to a top-left corner, so their difference is where the window's
    // corner goes: on a 1920-pixel-wide area starting at 0, a 400-pixel window lands at 959 - 199
    // = 760.
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void JanelaCartaQuitacao::closeEvent(QCloseEvent* e) {
    e->accept();
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
