/*
 * Base of the small prompts that take an operation number and issue a document. The constructor
 * builds the common controls, a derived window adds its own through corpo() and then calls
 * terminaMontagem. The button and the Return key both end in Command1_Click, which checks the
 * number, calls gera and unloads the window.
 */
#include "pedido_operacao.h"

#include "comportamento_janelas.h"
#include "teclas.h"

#include "formatos.h"
#include "janelas.h"
#include "prompter.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvar {

PedidoOperacao::PedidoOperacao(const QString& titulo, const QString& instrucao, const QString& botao) {
    setWindowTitle(titulo);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    corpo_ = new QVBoxLayout(this);
    Label1 = new QLabel(instrucao, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont negrito = Label1->font();
    negrito.setBold(true);
    Label1->setFont(negrito);
    corpo_->addWidget(Label1);

    auto* linha = new QHBoxLayout;
    Label2 = new QLabel(QStringLiteral("Operação Nº:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    txOpe = new QLineEdit(this);
    txOpe->setObjectName(QStringLiteral("txOpe"));
    ValidaTeclas(txOpe, TeclasAceitas::Numeros);
    Command1 = new QPushButton(botao, this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    linha->addWidget(Label2);
    linha->addWidget(txOpe, 1);
    linha->addWidget(Command1);
    corpo_->addLayout(linha);
    connect(Command1, &QPushButton::clicked, this, &PedidoOperacao::Command1_Click);
}

void PedidoOperacao::terminaMontagem() {
    // Runs after the derived window has added its controls, so that those are covered too.
    FiltraControles(this, this);
    EscFecha(this);
    // At least as wide as the title needs: a hint of 180 by 90 with a title of 240 gives 240 by
    // 90.
    setFixedSize(sizeHint().expandedTo(QSize(LarguraDoTitulo(this), 0)));
}

void PedidoOperacao::Command1_Click() {
    bool numero = false;
    const qint64 operacao = txOpe->text().toLongLong(&numero);
    // False for an empty box, for text such as 12a and for a number beyond 64 bits.
    if (!numero) {
        MsgBox(QStringLiteral("Coloque o número do Borderô"), Icone::Critico, QStringLiteral("Erro."));
        return;
    }
    gera(operacao);
    Janelas::esconderEDescarregar(this);
}

bool PedidoOperacao::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Command1_Click();
            // Consumed, so the focused control does not act on the same key as well.
            return true;
        }
        qint16 codigo = codigoTecla(k);
        // A key with code 0 passes on; one that SoNumeros turns into 0 is swallowed.
        if (o == txOpe && codigo != 0 && SoNumeros(codigo) == 0) return true;
    }
    return QWidget::eventFilter(o, e);
}

// Takes a Return that reaches the window itself. A default button answers Return only inside a
// QDialog, and this is a plain QWidget.
void PedidoOperacao::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Command1_Click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void PedidoOperacao::closeEvent(QCloseEvent* e) {
    e->accept();
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
