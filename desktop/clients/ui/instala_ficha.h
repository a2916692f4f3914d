#pragma once
// Installs the client record: its windows and methods as navigation targets, the
// routine CarregaFichaCliente, and the street-number prompt of postal-code lookups.
// Zizuzedav calls InstalaFichaCliente after InstalaNavegacao.
#include <QtGlobal>

namespace quelvar {

void InstalaFichaCliente();

// Makes the client current by its id without the picker: closes the picker, sets
// IDR_CLIENTE, enables "Ficha Cadastral", "Alterar Razão / Inscrição" and "Fechar",
// writes the header line, and has an open hub follow the client.
void CarregaFichaCliente(qint64 id);

}  // namespace quelvar
