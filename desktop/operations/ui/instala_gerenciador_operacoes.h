#pragma once
// Installs the operations manager and the representatives register as navigation
// targets: "frm_procura_oper" with "frm_procura_oper.AbreOperacao", "frm_representantes"
// with "frm_representantes.CarregaRepresentantes", and "frm_representantes_atualiza".
namespace quelvar {

void InstalaGerenciadorOperacoes();

}  // namespace quelvar
