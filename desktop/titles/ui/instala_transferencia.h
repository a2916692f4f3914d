#pragma once
// Installs the transfer window as navigation targets: "frm_transferir" (the window, for
// the menu item "Transferir"), "frm_transferir.CarregaTitulo" (argument: digitacao_id)
// and "frm_transferir.cmdBusca_Click" (no argument; callers write txOperacao first).
// Zizuzedav calls it after InstalaNavegacao.
namespace quelvar {

void InstalaTransferencia();

}  // namespace quelvar
