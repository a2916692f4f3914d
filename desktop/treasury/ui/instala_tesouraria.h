#pragma once
// Installs the treasury windows as navigation targets: "frm_CaixaNovo" (with
// "frm_CaixaNovo.CarregaCaixa"), "frm_contas", "frm_historico", "frm_transferencias" and
// "frm_conta_corrente" (with "frm_conta_corrente.CarregaCaixa", argument the account id),
// "frmReceitas" (the portfolio overview) and "frmReceitasVincular" (its bindings).
namespace quelvar {

void InstalaTesouraria();

}  // namespace quelvar
