#pragma once
// Installs the repurchase window as navigation targets: "frmRecompra" (the window) and
// "frmRecompra.CarregaTit" (argument: the title id). Openers show the window, then load
// it. Zizuzedav calls it after InstalaNavegacao.
namespace quelvar {

void InstalaRecompra();

}  // namespace quelvar
