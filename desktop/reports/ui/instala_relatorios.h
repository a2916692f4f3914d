#pragma once
// Installs the report methods as navigation targets "frmRelatorioHTML.<method>" for
// Relatorio_acertos, Relatorio_transferir_titulos_vencimento, Relatorio_titulos_vencimento,
// Relatorio_titulos_vencimento_mora, Relatorio_titulos_baixa,
// Relatorio_titulos_baixar, Relatorio_titulos_transferir and
// Relatorio_risco_titulos_vencimento (argument: tipo_relat, the subtitle). Zizuzedav calls it after the areas' other installations.
namespace quelvar {

void InstalaRelatorios();

}  // namespace quelvar
