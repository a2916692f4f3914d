#pragma once
// Installs the protest window as navigation targets: "frm_protesto" (the window) and
// "frm_protesto.CarregaDados" (argument: the title id as text). Openers show the
// window, then load it. Zizuzedav calls it after InstalaNavegacao.
namespace quelvar {

void InstalaProtesto();

}  // namespace quelvar
