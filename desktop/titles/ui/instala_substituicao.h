#pragma once
// Installs the substitution windows as navigation targets: "frm_tit_subst" (the window,
// for the menu item "Substituição Múltipla" and the title manager's "Substituir"),
// "frm_tit_subst.loadform" (no arguments), "frm_tit_subst.carregasubstituicao"
// (digitacao_id) and "frm_tit_subst.Recalc". Zizuzedav calls it after InstalaNavegacao.
namespace quelvar {

void InstalaSubstituicao();

}  // namespace quelvar
