#pragma once
// Installs the operations area's windows as navigation targets: the pricing worksheet
// "frm_tit_planilhamento" ("Nova Planilha..."). Zizuzedav calls InstalaOperacoes after
// the other Instala* functions.
namespace quelvar {

void InstalaOperacoes();

}  // namespace quelvar
