#pragma once
// The holder of the report methods that other windows call by name. Each reads the grid
// of the calling window, found by the window's name and the grid's object name, so this
// area needs none of those windows' headers.
#include "listagens.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quelvar {

// The cell texts of a window's grid as shown, in the shown order (through a sorting
// proxy when there is one); nullopt when the window or its grid is not loaded. With
// `colunas` (counted from 1) only those cells are read, the others left empty.
std::optional<CelulasGrade> CelulasDaJanela(const QString& janela, const QString& grade,
                                            const QList<int>& colunas = {});

class frmRelatorioHTML {
public:
    // frm_acertos.vg1: "Valor", "Data", "Historico", "Observação"; tipo_relat is the
    // caption of frm_acertos.lbCliente.
    static void Relatorio_acertos(const QString& tipo_relat);
    // frm_transferir.vg1: "Transf" ("Sim" when ticked), "Titulo", "Valor", "Venc.",
    // "Esp", "Cliente", "Sacado"; the ticked rows grouped by due date.
    static void Relatorio_transferir_titulos_vencimento(const QString& tipo_relat);
    // frm_procura_tit.vg1: "Titulo", "Valor", "Venc.", "Esp", "Cliente", "Sacado", ...;
    // every row, the total counting them.
    static void Relatorio_titulos_vencimento(const QString& tipo_relat);
    // frm_procura_tit.vg1 (every row, the total counting them) grouped by "Venc." with the
    // late interest of "Mora" (column 15), only values above zero in its sums.
    static void Relatorio_titulos_vencimento_mora(const QString& tipo_relat);
    // frm_procura_tit.vg1 grouped by "Baixado em:" (column 12), every late interest summed.
    static void Relatorio_titulos_baixa(const QString& tipo_relat);
    // The settlement grid of the calling window, frm_tit_baixas.vg1 or frm_tit_subst.vg1:
    // "Baixar" ("Sim" when ticked), "Titulo", "Valor", "Venc.", "Esp", "Cliente", "Sacado";
    // the ticked rows. The caller is the active one of the two, else the one loaded.
    static void Relatorio_titulos_baixar(const QString& tipo_relat);
    // frm_tit_baixas.vg1, every row.
    static void Relatorio_titulos_transferir(const QString& tipo_relat);
    // frm_risco_procura_tit.vg1, laid out as frm_procura_tit.vg1; its TOTAL rows left out.
    static void Relatorio_risco_titulos_vencimento(const QString& tipo_relat);
    // frm_procura_tit.vg1 with the columns chosen in frm_procura_tit_aux: its lists Cb1 to
    // cb6 (person_3) or Cb1 to Cb3 (person_2), each entry's item data a column number.
    static void Relatorio_titulos_person_3(const QString& tipo_relat);
    static void Relatorio_titulos_person_2(const QString& tipo_relat);
    // frm_procura_tit.vg1 in runs of equal client ("Cliente", column 5) or drawee
    // ("Sacado", column 6).
    static void Relatorio_risco_cliente_detalhado_mora(const QString& tipo_relat);
    static void Relatorio_risco_cliente_detalhado(const QString& tipo_relat);
    static void Relatorio_risco_sacado_detalhado(const QString& tipo_relat);
    static void Relatorio_risco_cliente_simplificado(const QString& tipo_relat);
    static void Relatorio_risco_sacado_simplificado(const QString& tipo_relat);
    // frmChecagem.vg1 (the six checklist columns, then the title manager's) in runs of
    // equal client, drawee or due date.
    static void checagem_risco_cliente_detalhado(const QString& tipo_relat);
    static void checagem_risco_sacado_detalhado(const QString& tipo_relat);
    static void checagem_titulos_vencimento(const QString& tipo_relat);

    // frm_procura_oper.vg1 (its 38 columns) and txResumo: one line per operation with a
    // total line, in the general and the three bookkeeping layouts.
    static void Relatorio_operacoes(const QString& tipo_relat);
    static void Relatorio_operacoesRS(const QString& tipo_relat);
    static void Relatorio_operacoesRScomreembolsos(const QString& tipo_relat);
    static void Relatorio_operacoesFATORDESPESA(const QString& tipo_relat);
    // The same grid grouped by runs of equal client names or dates, and the ISS layout
    // without groups.
    static void Relatorio_operacoes_cliente(const QString& tipo_relat);
    static void Relatorio_operacoes_venc(const QString& tipo_relat);
    static void Relatorio_operacoes_cliente_iss_des_adv(const QString& tipo_relat);
    static void Relatorio_operacoes_RS_cliente(const QString& tipo_relat);
    static void Relatorio_operacoes_RS_venc(const QString& tipo_relat);
    static void Relatorio_operacoes_cliente_iss_des_adv_sa(const QString& tipo_relat);
    // The plain list with the client's CPF or CNPJ (column 38 "CNPJ").
    static void Relatorio_operacoes_cnpj(const QString& tipo_relat);
    // The open titles of the operations dated in the period: data_ini as typed in
    // TxOperacao_data_2_ini, data_fim the date of TxOperacao_data_2_fim.
    static void Relatorio_liquidez_op(const QString& data_ini, const QDate& data_fim);
    // The detailed bookkeeping layouts by date and by client; the interior ones add the
    // cash-book figures of the manager's period (TxOperacao_data_2_ini / _fim).
    static void Relatorio_operacoes_brenvoldi(const QString& tipo_relat);
    static void Relatorio_operacoes_brenvoldi_nome(const QString& tipo_relat);
    static void Relatorio_operacoes_brenvoldi_interior(const QString& tipo_relat);
    static void Relatorio_operacoes_brenvoldi_nome_interior(const QString& tipo_relat);
    // frmPosicao.vg1 under the position date tipo_relat.
    // frmReceitas: its period boxes, Label11 and figure boxes as shown; `id` is not used.
    static void relatorio_impressao_visao(qint16 id);
    static void Relatorio_Posicao_Carteira(const QString& tipo_relat);
    // frm_despesasDescr.vg2, vg1 and the period boxes Txdata_lancni, Txdata_lancfim.
    static void Relatorio_Despesas(const QString& tipo_relat);
    // frm_CaixaNovo.vg1 as shown: the cash book listing grouped by launch date.
    static void Relatorio_caixa(const QString& tipo_relat);
    // frmPagamentos.vg1 as shown: the issued payments grouped by payment date.
    static void Relatorio_pgto(const QString& tipo_relat);
    // One payment (its credito_id) as a cheque page.
    static void Relatorio_impressao_cheques(qint64 tipo_relat);
    // The clients, or the drawees, of open titles found in the bad-cheque registry; `id`
    // is not read (callers pass 0).
    static void relatorio_ccf_cliente(double id);
    static void relatorio_ccf_sacado(double id);

    // The postings of history `id` over the period boxes of frm_despesasDescr.
    static void relatorio_impressao_despesas(qint16 id);
    // The adjustments of all clients launched from dtini (yyyy-mm-dd) to dtfim.
    static void relatorio_impressao_acertos(const QString& dtini, const QDate& dtfim);
    // The titles of the operations ticked "Sim" in frm_relat_fluxo.vg1, by month of due date.
    static void relatorio_fluxo();
    // The monthly management statement of PeriodoMes/PeriodoAno; tipo_relat is not used.
    static void AUTO_RU(const QString& tipo_relat, const QString& PeriodoMes, const QString& PeriodoAno);
    // The due-date extensions recorded this month, last month, in the last three months,
    // and in the last three months by client.
    static void Relatorio_auditoria_prorrogado(const QString& tipo_relat);
    static void Relatorio_auditoria_prorrogado_mes_ant(const QString& tipo_relat);
    static void Relatorio_auditoria_prorrogado_tres_mes_ant(const QString& tipo_relat);
    static void Relatorio_auditoria_prorrogado_tres_mes_ant_cedente(const QString& tipo_relat);
    // The additional reports that run their own queries (relatorios_adicionais.h).
    static void AUTO_Relatorio_concentra_sacado(const QString& tipo_relat);
    static void AUTO_Relatorio_concentra_sacado_venc(const QString& tipo_relat);
    static void AUTO_Relatorio_concentra_cliente(const QString& tipo_relat);
    static void AUTO_Relatorio_concentra_cliente_venc(const QString& tipo_relat);
    static void AUTO_Relatorio_vencidos_cliente_venc(const QString& tipo_relat);
    static void AUTO_Relatorio_vencidos(const QString& tipo_relat);
    static void AUTO_Relatorio_vencidos_dupl(const QString& tipo_relat);
    static void AUTO_Relatorio_vencidos_cheques(const QString& tipo_relat);
    static void AUTO_Relatorio_vencidos_total(const QString& tipo_relat);
    static void AUTO_Relatorio_vencidos_total_nome(const QString& tipo_relat);
    static void AUTO_Relatorio_baixados(const QString& tipo_relat);
    static void AUTO_Relatorio_baixados_mes(const QString& tipo_relat);
    static void AUTO_Relatorio_operacoes_mes(const QString& tipo_relat);
    static void AUTO_Relatorio_concentra_cliente_simples(const QString& tipo_relat);
    static void AUTO_Relatorio_concentra_sacado_simples(const QString& tipo_relat);
    static void AUTO_Relatorio__cliente_lista(const QString& tipo_relat);

    // The worksheet's printouts, from frm_tit_planilhamento's boxes, Label13 and vg1 and
    // frm_print_planilha.Label2 at the moment of the call; tipo_relat is not used.
    static void planilha_simples(const QString& tipo_relat);
    static void planilha_completa(const QString& tipo_relat);
    static void planilha_completa_std1(const QString& tipo_relat);
    // The operation's bordero; the zizuzedav one reads frmBorderoGerar.Check2 ("Omitir
    // despesas") during the call.
    static void GerarBordero(qint64 operacao_id);
    static void GerarBorderoFundo(qint64 operacao_id);
    // The operation's contract addendum.
    static void GeraAditivo(qint64 operacao_id);
    static void GeraAditivoFundo(qint64 operacao_id);
    // The company declaration (the argument is not used) and the repurchase-of-loss
    // letter of one client.
    static void declaracao_simples(qint64 TScli_id);
    static void carta_recompra(qint64 TScli_id);
    // The client's contracts; each signature block carries the text of the calling
    // window's txNome (frmGeraContrato, frmGeraContratoFundo). True when the page was
    // written.
    static bool contrato_fomento_mercantil(qint64 TScli_id);
    static bool contrato_recebiveis(qint64 TScli_id);
    // The notices to one drawee (tipo_relat: its stored document) of the operation shown in
    // frm_resop.lboperacao_id, under the heading of frmNotifica.txCabecalho, both read
    // during the call; the _lote forms print instead of showing. A notice that stops throws
    // NotificacaoInterrompida after telling why.
    static void notificacao_compra(const QString& tipo_relat);
    static void notificacao_compra_lote(const QString& tipo_relat);
    static void notificacao_compra_anuencia(const QString& tipo_relat);
    static void notificacao_compra_anuencia_lote(const QString& tipo_relat);
    static void notificacao_endosso(const QString& tipo_relat);
    static void notificacao_endosso_lote(const QString& tipo_relat);
    // The reciprocal discharge instrument of one client.
    static void instrumento_quitacao(qint64 TScli_id);
};

}  // namespace quelvar
