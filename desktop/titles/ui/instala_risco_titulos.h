#pragma once
// Installs the risk drill-down list as navigation targets: "frm_risco_procura_tit" (the
// window) and "frm_risco_procura_tit.tits" (esp qint16, liquidado, avencer, vencido bool,
// Cliente_id, sacado_id double, data_idx QDate). Zizuzedav calls it after InstalaNavegacao.
namespace quelvar {

void InstalaRiscoTitulos();

}  // namespace quelvar
