/*
 * Finds a client by id or by what the boxes hold, shows it and starts the contract from a button.
 * ProcuraCliente does the search and talks to the derived window through hooks: aoProcurarId
 * before a search by id, mostraDocumento for the text shown, aoAchar with the id found. The button
 * only calls gera, so the derived window must keep from aoAchar whatever it needs. Typing in one
 * box empties the other, which leaves a search by boxes with the entry typed last.
 */
#include "janela_contrato.h"

#include "banco.h"
#include "comportamento_janelas.h"
#include "contratos.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "teclas.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace quelvar {

JanelaContratoCliente::JanelaContratoCliente(const QString& titulo, bool nomeEditavel) {
    setWindowTitle(titulo);
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont negrito = font();
    negrito.setBold(true);
    auto* lbNome = new QLabel(QStringLiteral("Razão Social"), this);
    auto* lbDoc = new QLabel(QStringLiteral("CNPJ:"), this);
    txNome = new QLineEdit(this);
    txNome->setObjectName(QStringLiteral("txNome"));
    txNome->setFont(negrito);
    txNome->setReadOnly(!nomeEditavel);
    txNome->setMinimumWidth(360);
    txCpf_cnpj = new QLineEdit(this);
    txCpf_cnpj->setObjectName(QStringLiteral("txCpf_cnpj"));
    txCpf_cnpj->setFont(negrito);
    cmdGeraContrato = new QPushButton(QStringLiteral("Gerar Contrato"), this);
    cmdGeraContrato->setObjectName(QStringLiteral("cmdGeraContrato"));
    // In a QDialog an auto-default button is pressed by Enter; switching that off keeps Enter in a
    // text box from generating the contract.
    cmdGeraContrato->setAutoDefault(false);

    auto* grade = new QGridLayout(this);
    grade->addWidget(lbNome, 0, 0);
    grade->addWidget(txNome, 1, 0, 1, 2);
    grade->addWidget(lbDoc, 2, 0);
    grade->addWidget(txCpf_cnpj, 3, 0);
    grade->addWidget(cmdGeraContrato, 3, 1);
    grade->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdGeraContrato, &QPushButton::clicked, this, [this] { gera(); });
    for (QObject* o : {static_cast<QObject*>(txNome), static_cast<QObject*>(txCpf_cnpj),
                       static_cast<QObject*>(cmdGeraContrato)})
        o->installEventFilter(this);
    // Esc closes through reject, which unloads.
    EscFecha(this);
}

void JanelaContratoCliente::ProcuraCliente(double Proc_Cli_id) {
    std::optional<ClienteContrato> achado;
    try {
        // The id comes as a double: 12.0 searches for client 12, while 0 or 0.5 falls to the
        // search by boxes.
        if (Proc_Cli_id >= 1) {
            const qint64 id = static_cast<qint64>(Proc_Cli_id);
            // Runs before the result is known, so it also happens for an id that turns out not to
            // exist or whose look-up fails.
            aoProcurarId(id);
            achado = ProcuraClienteContrato(strConn, id);
        } else {
            achado = ProcuraClienteContrato(strConn, txNome->text(), txCpf_cnpj->text());
        }
    } catch (const db::Erro& e) {
        MostraErroDocumento(e.texto());
        return;
    }
    // With no match the boxes keep their text and aoAchar is not called, so whatever the derived
    // window stored earlier stands.
    if (!achado) return;
    txNome->setText(achado->nome);
    txCpf_cnpj->setText(mostraDocumento(achado->cpf_cnpj));
    aoAchar(achado->cli_id);
}

bool JanelaContratoCliente::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) {
            // Clearing comes before the capitals step: a letter that enviaMaiuscula handles,
            // ending the event, has already emptied the other box.
            if (obj == txCpf_cnpj) txNome->clear();
            if (obj == txNome) txCpf_cnpj->clear();
        }
        if (enviaMaiuscula(obj, k)) return true;
        if (obj == txCpf_cnpj) {
            qint16 c = codigoTecla(k);
            if (c != 0 && SoNumeros(c) == 0) return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

void JanelaContratoCliente::showEvent(QShowEvent* ev) {
    QDialog::showEvent(ev);
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

// QDialog sends the title bar's close button here as well, so both ways of closing unload the
// window. The base reject is not called.
void JanelaContratoCliente::reject() { descarrega(); }

void JanelaContratoCliente::descarrega() { Janelas::esconderEDescarregar(this); }

}  // namespace quelvar
