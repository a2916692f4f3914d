#pragma once
// Installs the settlement window as navigation targets: "frm_tit_baixas" (the window, for
// the menu item "Baixar"), "frm_tit_baixas.CarregaTitulo" (arguments: digitacao_id and
// the position in the kind list), "frm_tit_baixas.cmdBusca_Click" and
// "frm_tit_baixas.Recalc" (no arguments). Zizuzedav calls it after InstalaNavegacao.
namespace quelvar {

void InstalaBaixa();

}  // namespace quelvar
