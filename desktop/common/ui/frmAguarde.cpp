/*
 * Shows a text in a small borderless window kept on top while the program is busy, and hands out a
 * function that shows or hides it around a blocking connection.
 */
#include "frmAguarde.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace quelvar {

frmAguarde::frmAguarde() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Label1);
    setStyleSheet(QStringLiteral("background: white; border: 1px solid gray;"));
    resize(320, 60);
}

void frmAguarde::mostrar(const QString& texto) {
    Label1->setText(texto);
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
    show();
    // Paints now, since a caller that blocks next would not return to the event loop.
    QApplication::processEvents();
}

std::function<void(bool)> AvisoConectando(frmAguarde& janela) {
    // The window is captured by reference, so it must outlive this function.
    return [&janela](bool mostra) {
        if (mostra) janela.mostrar(kTextoConectando);
        else janela.hide();
    };
}

}  // namespace quelvar
