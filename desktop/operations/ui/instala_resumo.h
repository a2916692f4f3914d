#pragma once
// Installs the operation summary's windows as navigation targets: "frm_resop" with
// "frm_resop.CarregaPlanilha" (argument: the operation number) and
// "frm_resop.CalculaPlanilha"; the priced-titles list "frm_tit_digitacao_tits" with
// "frm_tit_digitacao_tits.CarregaPlanilhaSequencial" (argument: the operation number);
// the free numbers "frmLivres"; the document picker "frm_titulos_aux"; the worksheet's
// print chooser "frm_print_planilha", the bordero prompt "frmBorderoGerar", the notices
// "frmNotifica" with "frmNotifica.GerarNot" (arguments: the operation, an option text); and the routine
// "AposGerarOperacao" (argument: the operation number). Zizuzedav calls it after
// InstalaNavegacao.
namespace quelvar {

void InstalaResumoOperacao();

}  // namespace quelvar
