#pragma once
// Installs the report methods as navigation targets "frmRelatorioHTML.<method>" for
// Relatorio_acertos, Relatorio_transferir_titulos_vencimento, Relatorio_titulos_vencimento,
// Relatorio_titulos_vencimento_mora, Relatorio_titulos_baixa,
// Relatorio_titulos_baixar, Relatorio_titulos_transferir and
// Relatorio_risco_titulos_vencimento, the chosen-column and risk listings of the title
// manager (Relatorio_titulos_person_2/_3, Relatorio_risco_*), the checking listings
// (checagem_*), the operations reports (Relatorio_operacoes with and without the client's
// document, its bookkeeping, grouped and detailed layouts), Relatorio_Posicao_Carteira,
// Relatorio_Despesas, Relatorio_caixa, the four Relatorio_auditoria_prorrogado* audits and
// the sixteen AUTO_Relatorio* reports of "Relatórios Adicionais"
// (argument: tipo_relat, the subtitle); relatorio_impressao_visao (argument not used),
// relatorio_ccf_cliente and relatorio_ccf_sacado (argument: 0),
// relatorio_impressao_despesas (the history id),
// relatorio_impressao_acertos (dtini as yyyy-mm-dd, dtfim as a date), Relatorio_liquidez_op
// (data_ini as typed, data_fim as a date), relatorio_fluxo (none)
// and AUTO_RU (tipo_relat, month, year); the worksheet printouts planilha_simples,
// planilha_completa and planilha_completa_std1 (tipo_relat, not used); the operation
// documents GerarBordero, GerarBorderoFundo, GeraAditivo and GeraAditivoFundo (the
// operation number); the addendum prompt frmAditivo as a window; and the report choosers
// frm_procura_oper_aux and frm_procura_tit_aux as windows. Zizuzedav calls it after the
// areas' other installations.
namespace quelvar {

void InstalaRelatorios();

}  // namespace quelvar
