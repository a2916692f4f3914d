#pragma once
// The current client: closing it.
#include <functional>

namespace quelvar {

// Clears the current client, resets the header's client line, disables the client
// record menu items and closes the client windows that are open.
void FechaCliente();

// The navigation menu installs this to enable or disable its four client record items
// ("Ficha Cadastral", "Alterar Razão / Inscrição", "Fechar", "Excluir Cliente").
std::function<void(bool)>& habilitaItensCliente();

}  // namespace quelvar
