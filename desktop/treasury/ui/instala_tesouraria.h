#pragma once
// Installs the treasury windows as navigation targets: "frm_CaixaNovo" (with
// "frm_CaixaNovo.CarregaCaixa"), "frm_contas", "frm_historico", "frm_transferencias" and
// "frm_conta_corrente" (with "frm_conta_corrente.CarregaCaixa", argument the account id),
// "frmReceitas" (the portfolio overview), "frmReceitasVincular" (its bindings), the expense
// control "frm_despesasDescr" (with "frm_despesasDescr.cmdExibir_Click") and the
// report period prompts "frmRUperiodo", "frm_relat_acertos" and "frm_relat_fluxo".
namespace quelvar {

void InstalaTesouraria();

}  // namespace quelvar
