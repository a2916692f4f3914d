#pragma once
// Installs the title manager as navigation targets: "frm_procura_tit" (the window, for
// the menu item "Gerenciador de Títulos"), "frm_procura_tit.cmdBusca_Click" and
// "frm_procura_tit.ProcuraT" (no arguments), and the checking window "frmChecagem" (for
// "Checagem (Beta)"). Zizuzedav calls it after InstalaNavegacao.
namespace quelvar {

void InstalaGerenciadorTitulos();

}  // namespace quelvar
