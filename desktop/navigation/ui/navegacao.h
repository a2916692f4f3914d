#pragma once
// Installs the navigation: the header bar's menus, the client items hook, the targets
// this area and the common module provide, and the way the menu shows windows.
// Zizuzedav calls InstalaNavegacao before Main; each later area registers its own
// targets (RegistroAlvos, or RegistraJanela<T>) from its own installation function.
#include "alvos.h"
#include "janelas.h"

#include <QString>

class QWidget;

namespace quelvar {

void InstalaNavegacao();

// The window class T as the target named after its class ("frm_cadastrados").
template <class T>
void RegistraJanela() {
    RegistroAlvos::registrarJanela(Janelas::nome<T>(), [] { return static_cast<QObject*>(&Janelas::obter<T>()); });
}

// Shows the window and waits until it is hidden, closed or destroyed.
void MostraModal(QWidget* w);
// How the menu shows a window target.
void MostraJanelaMenu(QObject* janela, bool modal);

}  // namespace quelvar
