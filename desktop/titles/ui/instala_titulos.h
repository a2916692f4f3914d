#pragma once
// Installs the titles area's windows as navigation targets: the adjustments ledger
// "frm_acertos" with its loaders "frm_acertos.CarregaAcertos" (argument: the client id),
// "frm_acertos.Carregadoc" (argument: digitacao_id) and "frm_acertos.CarregadocProrrog"
// (arguments: digitacao_id, old and new due date as dd/mm/yyyy); the title window
// "frm_titulos" with its loader "frm_titulos.CarregaTit" (argument: digitacao_id).
// Zizuzedav calls it after InstalaNavegacao.
namespace quelvar {

void InstalaTitulos();

}  // namespace quelvar
