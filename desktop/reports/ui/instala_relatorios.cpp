/*
 * Fills RegistroAlvos with the report, document and contract targets, so that other windows can
 * start them by a text name and a list of QVariant without knowing the classes behind them. Two
 * tables cover the methods that take a single text or a single 64-bit number; separate handlers
 * convert the arguments of the rest. Windows are registered beside the targets that belong to
 * them. No report runs during the registering: the handlers read their arguments and ask for their
 * windows when they are called.
 */
#include "instala_relatorios.h"

#include "alvos.h"
#include "frmAditivo.h"
#include "frmGeraContrato.h"
#include "frmGeraContratoFundo.h"
#include "frmProcura.h"
#include "frmQuitacao.h"
#include "frm_carta_recompra.h"
#include "frmRelatorioHTML.h"
#include "frm_nf_Aux.h"
#include "frm_notificacao_compra.h"
#include "frm_procura_oper_aux.h"
#include "frm_procura_tit_aux.h"
#include "frm_rec_aux.h"
#include "navegacao.h"
#include "notificacoes_operacao.h"

#include <utility>

namespace quelvar {

// Has to run before a target is called by name. The names are the contract with the callers:
// frm_procura_oper_aux and frm_procura_tit_aux join the prefix "frmRelatorioHTML." and a method
// name from their own tables, so renaming a target here means changing it there too.
void InstalaRelatorios() {
    // These methods share the form void(const QString&), and their addresses must fit a plain
    // function pointer, so they have to be static. A method with another parameter type does not
    // compile in this table and needs its own handler further down. The string is not checked
    // against the function beside it: a mistyped name still compiles and shows up only when
    // somebody asks for the target.
    const std::pair<const char*, void (*)(const QString&)> metodos[] = {
        {"Relatorio_acertos", &frmRelatorioHTML::Relatorio_acertos},
        {"Relatorio_transferir_titulos_vencimento", &frmRelatorioHTML::Relatorio_transferir_titulos_vencimento},
        {"Relatorio_titulos_vencimento", &frmRelatorioHTML::Relatorio_titulos_vencimento},
        {"Relatorio_titulos_vencimento_mora", &frmRelatorioHTML::Relatorio_titulos_vencimento_mora},
        {"Relatorio_titulos_baixa", &frmRelatorioHTML::Relatorio_titulos_baixa},
        {"Relatorio_titulos_baixar", &frmRelatorioHTML::Relatorio_titulos_baixar},
        {"Relatorio_titulos_transferir", &frmRelatorioHTML::Relatorio_titulos_transferir},
        {"Relatorio_risco_titulos_vencimento", &frmRelatorioHTML::Relatorio_risco_titulos_vencimento},
        {"Relatorio_titulos_person_3", &frmRelatorioHTML::Relatorio_titulos_person_3},
        {"Relatorio_titulos_person_2", &frmRelatorioHTML::Relatorio_titulos_person_2},
        {"Relatorio_risco_cliente_detalhado_mora", &frmRelatorioHTML::Relatorio_risco_cliente_detalhado_mora},
        {"Relatorio_risco_cliente_detalhado", &frmRelatorioHTML::Relatorio_risco_cliente_detalhado},
        {"Relatorio_risco_sacado_detalhado", &frmRelatorioHTML::Relatorio_risco_sacado_detalhado},
        {"Relatorio_risco_cliente_simplificado", &frmRelatorioHTML::Relatorio_risco_cliente_simplificado},
        {"Relatorio_risco_sacado_simplificado", &frmRelatorioHTML::Relatorio_risco_sacado_simplificado},
        {"checagem_risco_cliente_detalhado", &frmRelatorioHTML::checagem_risco_cliente_detalhado},
        {"checagem_risco_sacado_detalhado", &frmRelatorioHTML::checagem_risco_sacado_detalhado},
        {"checagem_titulos_vencimento", &frmRelatorioHTML::checagem_titulos_vencimento},
        {"Relatorio_operacoes", &frmRelatorioHTML::Relatorio_operacoes},
        {"Relatorio_operacoesRS", &frmRelatorioHTML::Relatorio_operacoesRS},
        {"Relatorio_operacoesRScomreembolsos", &frmRelatorioHTML::Relatorio_operacoesRScomreembolsos},
        {"Relatorio_operacoesFATORDESPESA", &frmRelatorioHTML::Relatorio_operacoesFATORDESPESA},
        {"Relatorio_operacoes_cliente", &frmRelatorioHTML::Relatorio_operacoes_cliente},
        {"Relatorio_operacoes_venc", &frmRelatorioHTML::Relatorio_operacoes_venc},
        {"Relatorio_operacoes_cliente_iss_des_adv", &frmRelatorioHTML::Relatorio_operacoes_cliente_iss_des_adv},
        {"Relatorio_operacoes_RS_cliente", &frmRelatorioHTML::Relatorio_operacoes_RS_cliente},
        {"Relatorio_operacoes_RS_venc", &frmRelatorioHTML::Relatorio_operacoes_RS_venc},
        {"Relatorio_operacoes_cliente_iss_des_adv_sa", &frmRelatorioHTML::Relatorio_operacoes_cliente_iss_des_adv_sa},
        {"Relatorio_operacoes_cnpj", &frmRelatorioHTML::Relatorio_operacoes_cnpj},
        {"Relatorio_operacoes_brenvoldi", &frmRelatorioHTML::Relatorio_operacoes_brenvoldi},
        {"Relatorio_operacoes_brenvoldi_nome", &frmRelatorioHTML::Relatorio_operacoes_brenvoldi_nome},
        {"Relatorio_operacoes_brenvoldi_interior", &frmRelatorioHTML::Relatorio_operacoes_brenvoldi_interior},
        {"Relatorio_operacoes_brenvoldi_nome_interior", &frmRelatorioHTML::Relatorio_operacoes_brenvoldi_nome_interior},
        {"Relatorio_Posicao_Carteira", &frmRelatorioHTML::Relatorio_Posicao_Carteira},
        {"Relatorio_Despesas", &frmRelatorioHTML::Relatorio_Despesas},
        {"Relatorio_caixa", &frmRelatorioHTML::Relatorio_caixa},
        {"Relatorio_pgto", &frmRelatorioHTML::Relatorio_pgto},
        {"Relatorio_auditoria_prorrogado", &frmRelatorioHTML::Relatorio_auditoria_prorrogado},
        {"Relatorio_auditoria_prorrogado_mes_ant", &frmRelatorioHTML::Relatorio_auditoria_prorrogado_mes_ant},
        {"Relatorio_auditoria_prorrogado_tres_mes_ant", &frmRelatorioHTML::Relatorio_auditoria_prorrogado_tres_mes_ant},
        {"Relatorio_auditoria_prorrogado_tres_mes_ant_cedente",
         &frmRelatorioHTML::Relatorio_auditoria_prorrogado_tres_mes_ant_cedente},
        {"AUTO_Relatorio_concentra_sacado", &frmRelatorioHTML::AUTO_Relatorio_concentra_sacado},
        {"AUTO_Relatorio_concentra_sacado_venc", &frmRelatorioHTML::AUTO_Relatorio_concentra_sacado_venc},
        {"AUTO_Relatorio_concentra_cliente", &frmRelatorioHTML::AUTO_Relatorio_concentra_cliente},
        {"AUTO_Relatorio_concentra_cliente_venc", &frmRelatorioHTML::AUTO_Relatorio_concentra_cliente_venc},
        {"AUTO_Relatorio_vencidos_cliente_venc", &frmRelatorioHTML::AUTO_Relatorio_vencidos_cliente_venc},
        {"AUTO_Relatorio_vencidos", &frmRelatorioHTML::AUTO_Relatorio_vencidos},
        {"AUTO_Relatorio_vencidos_dupl", &frmRelatorioHTML::AUTO_Relatorio_vencidos_dupl},
        {"AUTO_Relatorio_vencidos_cheques", &frmRelatorioHTML::AUTO_Relatorio_vencidos_cheques},
        {"AUTO_Relatorio_vencidos_total", &frmRelatorioHTML::AUTO_Relatorio_vencidos_total},
        {"AUTO_Relatorio_vencidos_total_nome", &frmRelatorioHTML::AUTO_Relatorio_vencidos_total_nome},
        {"AUTO_Relatorio_baixados", &frmRelatorioHTML::AUTO_Relatorio_baixados},
        {"AUTO_Relatorio_baixados_mes", &frmRelatorioHTML::AUTO_Relatorio_baixados_mes},
        {"AUTO_Relatorio_operacoes_mes", &frmRelatorioHTML::AUTO_Relatorio_operacoes_mes},
        {"AUTO_Relatorio_concentra_cliente_simples", &frmRelatorioHTML::AUTO_Relatorio_concentra_cliente_simples},
        {"AUTO_Relatorio_concentra_sacado_simples", &frmRelatorioHTML::AUTO_Relatorio_concentra_sacado_simples},
        {"AUTO_Relatorio__cliente_lista", &frmRelatorioHTML::AUTO_Relatorio__cliente_lista},
        {"planilha_simples", &frmRelatorioHTML::planilha_simples},
        {"planilha_completa", &frmRelatorioHTML::planilha_completa},
        {"planilha_completa_std1", &frmRelatorioHTML::planilha_completa_std1},
        {"notificacao_compra", &frmRelatorioHTML::notificacao_compra},
        {"notificacao_compra_lote", &frmRelatorioHTML::notificacao_compra_lote},
        {"notificacao_compra_anuencia", &frmRelatorioHTML::notificacao_compra_anuencia},
        {"notificacao_compra_anuencia_lote", &frmRelatorioHTML::notificacao_compra_anuencia_lote},
        {"notificacao_endosso", &frmRelatorioHTML::notificacao_endosso},
        {"notificacao_endosso_lote", &frmRelatorioHTML::notificacao_endosso_lote},
    };
    // The entry "Relatorio_pgto" becomes the target "frmRelatorioHTML.Relatorio_pgto". The handler
    // captures the function pointer by copy, because metodos is a local array and is gone by the
    // time a target is called. On an empty list a.value(0) gives an invalid QVariant instead of
    // reading past the end, so a call without arguments passes an empty string.
    for (const auto& [nome, metodo] : metodos)
        RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.") + QLatin1String(nome),
                                 [metodo](const QVariantList& a) { metodo(a.value(0).toString()); });
    // The argument is converted to int and then narrowed to 16 bits, so a caller has to stay
    // between -32768 and 32767: 40000 would arrive as -25536. A missing argument, or text that is
    // not a number, arrives as 0.
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.relatorio_impressao_visao"), [](const QVariantList& a) {
        frmRelatorioHTML::relatorio_impressao_visao(static_cast<qint16>(a.value(0).toInt()));
    });
    // Converted as a 64-bit whole number, so values beyond the int range arrive unchanged. A
    // missing argument becomes 0.
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.Relatorio_impressao_cheques"),
                             [](const QVariantList& a) { frmRelatorioHTML::Relatorio_impressao_cheques(a.value(0).toLongLong()); });
    // This target and relatorio_ccf_sacado convert their argument to double, which holds whole
    // numbers exactly up to 9007199254740992 (2^53). A missing argument becomes 0.
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.relatorio_ccf_cliente"),
                             [](const QVariantList& a) { frmRelatorioHTML::relatorio_ccf_cliente(a.value(0).toDouble()); });
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.relatorio_ccf_sacado"),
                             [](const QVariantList& a) { frmRelatorioHTML::relatorio_ccf_sacado(a.value(0).toDouble()); });
    // Narrowed to 16 bits in the same way as relatorio_impressao_visao, with the same range for
    // the caller.
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.relatorio_impressao_despesas"), [](const QVariantList& a) {
        frmRelatorioHTML::relatorio_impressao_despesas(static_cast<qint16>(a.value(0).toInt()));
    });
    // Two arguments by position, a text and then a date. If the second is missing or cannot be
    // converted, the method receives an invalid QDate.
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.relatorio_impressao_acertos"), [](const QVariantList& a) {
        frmRelatorioHTML::relatorio_impressao_acertos(a.value(0).toString(), a.value(1).toDate());
    });
    // The order matches frm_procura_oper_aux::cmdPrint_Click, which sends the start of the period
    // as text and the end as a date. Both travel as QVariant, so exchanging them on one side would
    // still compile and show only in the values that arrive.
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.Relatorio_liquidez_op"), [](const QVariantList& a) {
        frmRelatorioHTML::Relatorio_liquidez_op(a.value(0).toString(), a.value(1).toDate());
    });
    // Takes no arguments; whatever the caller puts in the list is ignored.
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.relatorio_fluxo"),
                             [](const QVariantList&) { frmRelatorioHTML::relatorio_fluxo(); });
    // Three texts by position. A shorter list is accepted: with one element the second and third
    // texts arrive empty.
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.AUTO_RU"), [](const QVariantList& a) {
        frmRelatorioHTML::AUTO_RU(a.value(0).toString(), a.value(1).toString(), a.value(2).toString());
    });
    // The operation documents, with the operation number, and the firm's documents.
    const std::pair<const char*, void (*)(qint64)> documentos[] = {
        {"GerarBordero", &frmRelatorioHTML::GerarBordero},
        {"GerarBorderoFundo", &frmRelatorioHTML::GerarBorderoFundo},
        {"GeraAditivo", &frmRelatorioHTML::GeraAditivo},
        {"GeraAditivoFundo", &frmRelatorioHTML::GeraAditivoFundo},
        {"declaracao_simples", &frmRelatorioHTML::declaracao_simples},
        {"carta_recompra", &frmRelatorioHTML::carta_recompra},
        {"instrumento_quitacao", &frmRelatorioHTML::instrumento_quitacao},
    };
    // Same scheme as the loop over metodos, pointer captured by copy, but with a 64-bit number:
    // both 1234 and the text "1234" reach the method as 1234. An empty list gives 0, so a method
    // in this table has to expect that value.
    for (const auto& [nome, metodo] : documentos)
        RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.") + QLatin1String(nome),
                                 [metodo](const QVariantList& a) { metodo(a.value(0).toLongLong()); });
    RegistraJanela<frmAditivo>();
    // The client's contracts: their windows, the methods the menu and others call, and
    // the rich-text preview they fill.
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.contrato_fomento_mercantil"), [](const QVariantList& a) {
        frmRelatorioHTML::contrato_fomento_mercantil(a.value(0).toLongLong());
    });
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.contrato_recebiveis"), [](const QVariantList& a) {
        frmRelatorioHTML::contrato_recebiveis(a.value(0).toLongLong());
    });
    // The handlers below fetch the windows frmGeraContrato and frmGeraContratoFundo through
    // Janelas::obter.
    RegistraJanela<frmGeraContrato>();
    RegistraJanela<frmGeraContratoFundo>();
    RegistraJanela<frmProcura>();
    // Goes through double before the cast, so number text with a decimal part is accepted and cut:
    // "12.7" gives 12, where toLongLong on that text would give 0. Ids stay exact up to 2^53, and
    // a missing argument gives 0.
    const auto id = [](const QVariantList& a) { return static_cast<qint64>(a.value(0).toDouble()); };
    // Janelas::obter stands inside the handler, so the window is asked for at the call and not
    // while registering. ProcuraCliente takes the double as it comes, without the cut to a whole
    // number that id makes.
    RegistroAlvos::registrar(QStringLiteral("frmGeraContrato.ProcuraCliente"), [](const QVariantList& a) {
        Janelas::obter<frmGeraContrato>().ProcuraCliente(a.value(0).toDouble());
    });
    // id is captured by copy, because it is a local of this function and the handler is called
    // after the function has returned.
    RegistroAlvos::registrar(QStringLiteral("frmGeraContrato.GerarContrato"),
                             [id](const QVariantList& a) { Janelas::obter<frmGeraContrato>().GerarContrato(id(a)); });
    RegistroAlvos::registrar(QStringLiteral("frmGeraContrato.GerarContratoOLD"),
                             [id](const QVariantList& a) { Janelas::obter<frmGeraContrato>().GerarContratoOLD(id(a)); });
    // The fund contract follows the same pattern under its own prefix, with the client again
    // passed as a double.
    RegistroAlvos::registrar(QStringLiteral("frmGeraContratoFundo.ProcuraCliente"), [](const QVariantList& a) {
        Janelas::obter<frmGeraContratoFundo>().ProcuraCliente(a.value(0).toDouble());
    });
    // Uses the same conversion as frmGeraContrato.GerarContrato, so both contract windows read a
    // given argument as the same id.
    RegistroAlvos::registrar(QStringLiteral("frmGeraContratoFundo.GerarContrato"), [id](const QVariantList& a) {
        Janelas::obter<frmGeraContratoFundo>().GerarContrato(id(a));
    });
    // The report choosers of the two managers (their F11).
    RegistraJanela<frm_procura_oper_aux>();
    RegistraJanela<frm_procura_tit_aux>();
    // The repurchase letter choosers of the settlement and repurchase windows.
    RegistraJanela<frm_rec_aux>();
    // The two variants are registered, not their base EscolhaCartaRecompra, which is abstract and
    // cannot be created.
    RegistraJanela<frm_rec_aux_2>();
    // The service invoices ("Emitir NF").
    RegistraJanela<frm_nf_Aux>();
    // The purchase notice the notices window prints for each drawee; a failure, already
    // shown, ends the window's run.
    RegistroAlvos::registrar(QStringLiteral("frm_notificacao_compra.carrega_notificacao_compra"),
                             [](const QVariantList& a) {
                                 // The handler has no return value, so the exception is how a
                                 // failure gets out to the caller. Just Falhou throws: Impressa
                                 // and SemTitulos both return normally, so a drawee with only
                                 // cheques does not stop the letters of the next ones. A caller
                                 // that loops over drawees has to catch NotificacaoInterrompida.
                                 if (frm_notificacao_compra::carrega_notificacao_compra(a.value(0).toString()) ==
                                     ResultadoCartaCompra::Falhou)
                                     throw NotificacaoInterrompida();
                             });
    // The client's repurchase-of-loss letter and discharge instrument, opened by the menu
    // after ProcuraCliente(cli_id); their GerarContrato(cli_id) fills the contract's working copy.
    RegistraJanelaCartaQuitacao<frm_carta_recompra>();
    RegistraJanelaCartaQuitacao<frmQuitacao>();
}

}  // namespace quelvar
