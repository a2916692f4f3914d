/*
 * Builds a small white dialog with a word-wrapped notice and three buttons, and turns a click into
 * a one-letter answer. The three buttons share one private method, which stores the letter before
 * it hides the dialog, so code that runs after the dialog ends can read the answer at once. The
 * notice starts empty and takes its text from outside.
 */
#include "frmMoraBox.h"

#include "estado.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quelvar {

frmMoraBox::frmMoraBox() {
    setWindowTitle(QStringLiteral("Mora"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);
    setAutoFillBackground(true);

    lbAviso = new QLabel(this);
    lbAviso->setObjectName(QStringLiteral("lbAviso"));
    lbAviso->setWordWrap(true);
    lbAviso->setMinimumWidth(360);

    Command1 = new QPushButton(QStringLiteral("Sim"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Não"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new QPushButton(QStringLiteral("Cargo do Cliente"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    // Enter must not pick an answer by itself.
    for (QPushButton* b : {Command1, Command2, Command3}) b->setAutoDefault(false);

    connect(Command1, &QPushButton::clicked, this, [this] { responde(QStringLiteral("S")); });
    connect(Command2, &QPushButton::clicked, this, [this] { responde(QStringLiteral("N")); });
    connect(Command3, &QPushButton::clicked, this, [this] { responde(QStringLiteral("C")); });

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(Command1);
    botoes->addWidget(Command2);
    botoes->addWidget(Command3);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(lbAviso);
    tudo->addLayout(botoes);
    tudo->setSizeConstraint(QLayout::SetFixedSize);
}

void frmMoraBox::responde(const QString& letra) {
    // Both answers get the same letter: the box holds nothing that tells which question it was
    // shown for.
    RespostaMora = letra;
    RespostaProrrogacao = letra;
    // hide() leaves the dialog's result as it was, so the letter, not the value of exec(), carries
    // the answer.
    hide();
}

}  // namespace quelvar
