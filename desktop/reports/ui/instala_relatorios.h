#pragma once
// Installs the report methods as navigation targets: "frmRelatorioHTML.Relatorio_acertos"
// and "frmRelatorioHTML.Relatorio_transferir_titulos_vencimento" (argument: tipo_relat,
// the subtitle). Zizuzedav calls it after the areas' other installations.
namespace quelvar {

void InstalaRelatorios();

}  // namespace quelvar
