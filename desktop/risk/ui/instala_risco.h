#pragma once
// Registers the risk windows and their loaders:
//   "frmRiscoCliente", "frmRiscoCliente.CarregaCNPJCliente" (the cli_id)
//   "frmRiscoSacado", "frmRiscoSacado.CarregaCNPJCliente" (the sacados_id),
//   "frmRiscoSacado.carrega_combo_sac"
//   "frmRiscoDuplo", "frmRiscoDuplo.CarregaRiscoDuplo" (the stored document)
//   "frmPosicao", "frmPosicao.GerarPos" (on the date in its txData), "frmFluxo"
//   "frmRu", "frmRu.GerarRU" (the yearly statement; no menu item opens it)
//   "frmRiscoSacadoSimpl", "frmRiscoSacadoSimpl.CarregaRiscoSacado" (the document),
//   "frmRiscoSacadoSimpl.CarregaCNPJCliente" (the sacados_id)
//   "frmCCF", "frmSerasa"
//   "frmPlanConf", "frmPlanConf.CarregaRiscoSacado" (the document),
//   "frmPlanConf.CarregaCNPJCliente" (the sacados_id)
//   "frm_risco_seleciona_cliente", "frm_risco_seleciona_sacado"
namespace quelvar {

void InstalaRisco();

}  // namespace quelvar
