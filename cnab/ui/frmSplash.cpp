/*
 * Shows three choices in a small dialog, hides it when the button is pressed and opens the
 * matching window. The two windows that need the database pass through abre, which runs their
 * Form_Load behind a wait window and shows them once that succeeds; the file viewer is shown
 * directly. Whichever window opens deletes itself on close, and its destruction quits the
 * application. A failed load ends in a message box and a false result, on which the click handler
 * leaves the event loop with code 1.
 */
#include "frmSplash.h"

#include "banco.h"
#include "conexao_cnab.h"
#include "frmAguarde.h"
#include "frmEnvio.h"
#include "frmLeitor.h"
#include "frmRetorno.h"
#include "inicio.h"
#include "prompter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace quelvar::cnab {

frmSplash::frmSplash(QStringList tags)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), tags_(std::move(tags)) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral(" CNAB"));
    optEnviar = new QRadioButton(QStringLiteral("Enviar CNAB"), this);
    optEnviar->setObjectName(QStringLiteral("optEnviar"));
    optReceber = new QRadioButton(QStringLiteral("Receber CNAB"), this);
    optReceber->setObjectName(QStringLiteral("optReceber"));
    optTestar = new QRadioButton(QStringLiteral("Testar Arquivo"), this);
    optTestar->setObjectName(QStringLiteral("optTestar"));
    auto* grupo = new QButtonGroup(this);
    for (QRadioButton* b : {optEnviar, optReceber, optTestar}) grupo->addButton(b);
    optEnviar->setChecked(true);
    Ir = new QPushButton(QStringLiteral("Ir"), this);
    Ir->setObjectName(QStringLiteral("Ir"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(optEnviar);
    l->addWidget(optReceber);
    l->addWidget(optTestar);
    l->addWidget(Ir);
    setFixedSize(sizeHint().expandedTo(QSize(220, 0)));
    // The centring uses rect(), so it has to follow setFixedSize, which gives the dialog its final
    // size.
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
    connect(Ir, &QPushButton::clicked, this, [this] {
        if (!Ir_Click()) QCoreApplication::exit(1);
    });
}

bool frmSplash::Ir_Click() {
    hide();
    if (optTestar->isChecked()) {
        // The viewer touches no database.
        auto* l = new frmLeitor;
        l->setAttribute(Qt::WA_DeleteOnClose);
        leitor_ = l;
        connect(l, &QObject::destroyed, qApp, &QCoreApplication::quit);
        l->show();
        return true;
    }
    if (optReceber->isChecked()) return abre(new frmRetorno, &retorno_);
    return abre(new frmEnvio, &envio_);
}

// Takes over f: on either caught failure it is deleted here, otherwise it is shown and deletes
// itself on close. *guarda is written on success alone, so the accessor still gives null after a
// failed load.
template <typename Janela>
bool frmSplash::abre(Janela* f, Janela** guarda) {
    f->setAttribute(Qt::WA_DeleteOnClose);
    frmAguarde aguarde;
    aguarde.setWindowTitle(QStringLiteral(" Aguarde..."));
    // Said from the connection to the window's first rows.
    const auto conectando = AvisoConectando(aguarde);
    try {
        conectando(true);
        f->Form_Load(tags_);
        conectando(false);
    } catch (const VersaoRecusada& e) {
        conectando(false);
        // The link from destroyed to quit is made further down, after a successful load, so this
        // delete does not end the program before the message is read.
        delete f;
        MsgBox(e.texto(), Icone::Critico, kTituloVersaoBanco);
        return false;
    } catch (const db::Erro& e) {
        conectando(false);
        delete f;
        // The driver's own words: never the connection string, which holds the password.
        MsgBox(DescricaoFalhaConexao(e, StringConexao(LeDadosConexao(tags_))), Icone::Critico, kTituloFalhaConexao);
        return false;
    }
    *guarda = f;
    // Closing the wizard ends the program.
    connect(f, &QObject::destroyed, qApp, &QCoreApplication::quit);
    f->show();
    return true;
}

}  // namespace quelvar::cnab
