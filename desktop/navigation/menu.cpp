/*
 * Describes the whole menu as one constant table and runs the item that was clicked. The builders
 * make the rows, montaTabela lists them, and ItensMenu keeps the table for the rest of the run,
 * with ItemPorChave finding rows by key. Enabled and visible flags change during the run, so they
 * live apart in Estado, which is filled from the table on first use. ExecutaItemMenu takes a
 * click, checks ItemHabilitado and hands the row to executa, which logs, applies the client and
 * password conditions and then acts by item type. Windows, reports and commands are reached by
 * name through RegistroAlvos, and the display goes through replaceable hooks.
 */
#include "menu.h"

#include "alvos.h"
#include "banco.h"
#include "comandos_menu.h"
#include "estado.h"
#include "log_geral.h"
#include "prompter.h"
#include "relatorios.h"
#include "senha.h"

#include <QHash>
#include <tuple>

namespace quelvar {
namespace {

// ---- builders, so that each row of the table reads as one line ----

ItemMenu menu(const char* nome, const char* legenda, const char* pai = "") {
    // The other row builders start from this one, directly or through janela, and then overwrite
    // tipo. Texts are read as UTF-8 because the captions hold accented letters.
    ItemMenu i;
    i.nome = QString::fromUtf8(nome);
    i.legenda = QString::fromUtf8(legenda);
    i.pai = QString::fromUtf8(pai);
    i.tipo = TipoItem::Menu;
    return i;
}

ItemMenu separador(const char* nome, const char* pai) {
    ItemMenu i = menu(nome, "-", pai);
    i.tipo = TipoItem::Separador;
    return i;
}

ItemMenu janela(const char* nome, const char* legenda, const char* pai, bool log, const char* alvo) {
    ItemMenu i = menu(nome, legenda, pai);
    i.tipo = TipoItem::Janela;
    i.log = log;
    i.alvo = QString::fromUtf8(alvo);
    return i;
}

// Takes the row by value and returns the changed copy, so that these wrappers can be nested around
// a builder. A row has a single argumento, shared with depois: wrapping a row in both leaves the
// outer wrapper's argument for both calls, even when that is the default Nenhum.
ItemMenu antes(ItemMenu i, const char* rotina, Argumento a = Argumento::Nenhum) {
    i.antes = QString::fromUtf8(rotina);
    i.argumento = a;
    return i;
}

ItemMenu depois(ItemMenu i, const char* rotina, Argumento a = Argumento::Nenhum) {
    i.depois = QString::fromUtf8(rotina);
    i.argumento = a;
    return i;
}

ItemMenu desabilitado(ItemMenu i) {
    i.habilitado = false;
    return i;
}

ItemMenu comSenha(ItemMenu i) {
    i.senhaSupervisor = true;
    return i;
}

// With a current client: the window's ProcuraCliente with IDR_CLIENTE, then the window
// modally. Without one: the message, or nothing when it is empty.
ItemMenu documentoDoCliente(const char* nome, const char* legenda, bool log, const char* janelaAlvo,
                            const char* mensagem) {
    // For "frmQuitacao" this gives "frmQuitacao.ProcuraCliente", which must be registered under
    // exactly that name or the item stays disabled.
    const QString procura = QString::fromUtf8(janelaAlvo) + QStringLiteral(".ProcuraCliente");
    ItemMenu i = janela(nome, legenda, "mnuDoc", log, janelaAlvo);
    i.antes = procura;
    i.argumento = Argumento::IdCliente;
    i.modal = true;
    i.mensagemSemCliente = QString::fromUtf8(mensagem);
    // executa looks at this choice only while IDR_CLIENTE is 0.
    i.semCliente = i.mensagemSemCliente.isEmpty() ? SemCliente::Nada : SemCliente::Mensagem;
    return i;
}

// The method receives one argument even when texto is empty, since Argumento::Texto passes the
// empty text along. Rows that need a number instead replace argumento after this call.
ItemMenu relatorio(const char* nome, const char* legenda, const char* pai, bool log, const char* metodo,
                   bool sobEspera, const char* texto = "") {
    ItemMenu i = menu(nome, legenda, pai);
    i.tipo = TipoItem::Relatorio;
    i.log = log;
    i.alvo = QStringLiteral("frmRelatorioHTML.") + QString::fromUtf8(metodo);
    i.argumento = Argumento::Texto;
    i.texto = QString::fromUtf8(texto);
    i.sobEspera = sobEspera;
    return i;
}

ItemMenu comando(const char* nome, const char* legenda, const char* pai, bool log) {
    ItemMenu i = menu(nome, legenda, pai);
    i.tipo = TipoItem::Comando;
    i.log = log;
    // A command's target carries the item's own name, so renaming an item here means renaming its
    // registration too.
    i.alvo = i.nome;
    return i;
}

ItemMenu programa(const char* nome, const char* legenda, const char* pai, bool log, const char* arquivo) {
    ItemMenu i = menu(nome, legenda, pai);
    i.tipo = TipoItem::Programa;
    i.log = log;
    // This is a program path and not a registry name, which is why ItemMenu::alvos leaves it out
    // for this type.
    i.alvo = QString::fromUtf8(arquivo);
    i.estilo = EstiloJanela::Normal;
    return i;
}

ItemMenu site(int indice, const char* legenda, const char* endereco) {
    // The site rows share one name and are told apart by indice, so each needs its own number:
    // Serasa's key is "mnusiteaddr(4)".
    ItemMenu i = menu("mnusiteaddr", legenda, "mnusites");
    i.tipo = TipoItem::Site;
    i.indice = indice;
    i.endereco = QString::fromUtf8(endereco);
    return i;
}

// Hidden at design time; nothing ever shows them, so they have no name and no action.
ItemMenu oculto(const char* legenda, const char* pai) {
    // With no name, the key is made of parent and caption, as in "mnuRep>Excluir Representante".
    // Two nameless rows with the same caption under one parent would therefore share a key.
    ItemMenu i = menu("", legenda, pai);
    i.tipo = TipoItem::Nenhuma;
    i.visivel = false;
    return i;
}

ItemMenu nenhuma(const char* nome, const char* legenda, const char* pai) {
    ItemMenu i = menu(nome, legenda, pai);
    i.tipo = TipoItem::Nenhuma;
    return i;
}

// Each parent row stands before the rows that name it in pai. The names are also the keys used by
// HabilitaItensCliente, MenuDaSecao and the contract rule in carregado, so a renamed row has to be
// changed there as well.
QList<ItemMenu> montaTabela() {
    const bool L = true;   // writes its activity-log row
    const bool N = false;  // writes none
    const char* kContrato = "Selecione um cliente antes de emitir um contrato em Clientes - Abrir";
    const char* kQuitacao = "Selecione um cliente antes de emitir uma quitação em Clientes - Abrir";

    QList<ItemMenu> t;

    // Clientes
    t << menu("mnuClientes", "Clientes");
    t << janela("mnuabrir", "Abrir...", "mnuClientes", L, "frm_cadastrados");
    t << separador("mnulinha3", "mnuClientes");
    // CarregaFichaCliente(cli_id as a 64-bit integer).
    t << desabilitado(antes(janela("mnuclieFicha", "Ficha Cadastral", "mnuClientes", L, "frmClientesGerenciador"),
                            "CarregaFichaCliente", Argumento::IdCliente));
    // Starts disabled, like the rows just before and after it, until HabilitaItensCliente turns
    // the client items on.
    t << desabilitado(janela("mnuCliAltera", "Alterar Razão / Inscrição", "mnuClientes", L, "frmCliAltera"));
    t << desabilitado(comando("mnuexcluiCli", "Excluir Cliente", "mnuClientes", L));
    t << separador("mnulinha1", "mnuClientes");
    {
        // No builder covers this type, so a plain menu row is given its type and target by hand.
        // The target name is the one client deletion uses too.
        ItemMenu f = menu("mnufechar", "Fechar", "mnuClientes");
        f.tipo = TipoItem::FechaCliente;
        f.alvo = QStringLiteral("FechaCliente");
        t << f;
    }

    // Operações
    t << menu("mnuOper", "Operações");
    t << janela("mnunovaOper", "Nova Planilha...", "mnuOper", N, "frm_tit_planilhamento");
    t << menu("mnutit", "Títulos", "mnuOper");
    t << janela("mnugertit", "Gerenciador de Títulos", "mnutit", N, "frm_procura_tit");
    t << janela("mnubaixa", "Baixar", "mnutit", L, "frm_tit_baixas");
    t << janela("mnuTransf", "Transferir", "mnutit", N, "frm_transferir");
    t << janela("mnuCheck", "Checagem (Beta)", "mnutit", L, "frmChecagem");
    t << antes(janela("mnusubstitut", "Substituição Múltipla", "mnutit", N, "frm_tit_subst"), "frm_tit_subst.loadform");
    // Disabled and without an action: even if it were enabled, executa would do nothing for this
    // type.
    t << desabilitado(nenhuma("mnuCmdBanc", "Transferir Comandos Bancários", "mnutit"));
    t << menu("mnuoperacoes", "Operações", "mnuOper");
    t << janela("mnugerop", "Gerenciador de Operações", "mnuoperacoes", N, "frm_procura_oper");
    t << desabilitado(nenhuma("mnuresgataPlanilha", "Resgatar planilha...", "mnuoperacoes"));
    t << menu("mnuDoc", "Documentos", "mnuOper");
    t << janela("mnubordero", "Borderô", "mnuDoc", L, "frmBorderoGerar");
    // ProcuraCliente(cli_id), then the window modally.
    t << documentoDoCliente("mnuContZizuzedav", "Contrato de Zizuzedav", L, "frmGeraContrato", kContrato);
    t << documentoDoCliente("mnuContratoRecebiveis", "Contrato de Recebíveis", L, "frmGeraContratoFundo", kContrato);
    t << documentoDoCliente("mnuquitacao", "Instrumento de Quitação (CQR)", N, "frmQuitacao", kQuitacao);
    {
        // declaracao_simples(0)
        ItemMenu d = relatorio("mnudeclarasimp", "Declaração Simples", "mnuDoc", L, "declaracao_simples", false);
        // Replaces the Texto set by relatorio, so the method gets the number 0 and not an empty
        // text.
        d.argumento = Argumento::Zero;
        t << d;
    }
    t << documentoDoCliente("mnucartarec", "Carta de Recompra de Prejuízo (CRP)", L, "frm_carta_recompra", "");
    t << janela("mnuAditivo", "Termo Aditivo", "mnuDoc", L, "frmAditivo");
    t << janela("mnu_nf", "Emitir NF", "mnuDoc", L, "frm_nf_Aux");
    t << menu("mnuRep", "Representantes", "mnuOper");
    t << janela("mnuRepCad", "Cadastrar Representante", "mnuRep", N, "frm_representantes");
    t << oculto("Operações de Representante", "mnuRep");
    t << oculto("Transferir de Representante", "mnuRep");
    t << oculto("Excluir Representante", "mnuRep");
    // Report methods take one text argument.
    t << menu("mnurelat", "Relatórios Adicionais", "mnuOper");
    t << menu("mnuctrlconcentra", "Concentrações", "mnurelat");
    t << relatorio("mnurelatconcectrasacado", "Relação de Concentração de Sacado", "mnuctrlconcentra", N,
                   "AUTO_Relatorio_concentra_sacado", true);
    t << relatorio("mnurelatconcectrasacadovenc", "Relação de Concentração de Sacado (Ordenado por Vencimento)",
                   "mnuctrlconcentra", N, "AUTO_Relatorio_concentra_sacado_venc", true);
    t << relatorio("mnurelatconcectrasacadosimples", "Relação de Concentração de Sacado (Simples)",
                   "mnuctrlconcentra", N, "AUTO_Relatorio_concentra_sacado_simples", true);
    t << relatorio("mnurelatconcectracliente", "Relação de Concentração de Cliente", "mnuctrlconcentra", N,
                   "AUTO_Relatorio_concentra_cliente", true);
    t << relatorio("mnurelatconcectraclientevenc", "Relação de Concentração de Cliente (Ordenado por Vencimento)",
                   "mnuctrlconcentra", N, "AUTO_Relatorio_concentra_cliente_venc", true);
    t << relatorio("mnurelatconcectraclientesimples", "Relação de Concentração de Cliente (Simples)",
                   "mnuctrlconcentra", N, "AUTO_Relatorio_concentra_cliente_simples", true);
    // The one report row with a text of its own. The other report rows pass an empty text, except
    // the three whose argument is 0.
    t << relatorio("mnurelatvencidosclientevenc", "Relação de Vencidos de Cliente (Ordenado por Vencimento)",
                   "mnuctrlconcentra", N, "AUTO_Relatorio_vencidos_cliente_venc", true, "Relatório de Vencidos");
    t << relatorio("mnu_cli_ln", "Clientes na Lista negra", "mnuctrlconcentra", L, "AUTO_Relatorio__cliente_lista",
                   false);
    // Hidden, and nothing shows them; their reports run with 0.
    for (auto [nome, legenda, metodo] : {std::tuple{"mnu_cli_ccf", "Clientes ativos com CCF", "relatorio_ccf_cliente"},
                                         std::tuple{"mnu_sac_ccf", "Sacados ativos com CCF", "relatorio_ccf_sacado"}}) {
        // Built as an ordinary report and changed afterwards; both rows stay in the table, so
        // ItemPorChave still finds them.
        ItemMenu i = relatorio(nome, legenda, "mnuctrlconcentra", L, metodo, false);
        i.argumento = Argumento::Zero;
        i.visivel = false;
        t << i;
    }
    t << menu("mnuctrlvenc", "Controle de Vencidos", "mnurelat");
    t << relatorio("mnurelatvencidos", "Relação de títulos vencidos há mais de 15 dias", "mnuctrlvenc", N,
                   "AUTO_Relatorio_vencidos", true);
    t << relatorio("mnurelatchq", "Relação de cheques vencidos há mais de 15 dias", "mnuctrlvenc", N,
                   "AUTO_Relatorio_vencidos_cheques", true);
    t << relatorio("mnurelatdupl", "Relação de duplicatas vencidas há mais de 15 dias", "mnuctrlvenc", N,
                   "AUTO_Relatorio_vencidos_dupl", true);
    t << relatorio("mnurelatvencidostot", "Relação de Vencidos", "mnuctrlvenc", N, "AUTO_Relatorio_vencidos_total",
                   true);
    t << relatorio("mmnu_relat_venc_nome", "Relação de Vencidos ordenados por nome", "mnuctrlvenc", L,
                   "AUTO_Relatorio_vencidos_total_nome", false);
    t << menu("mnuCTRLbaixas", "Controle de Baixas", "mnurelat");
    t << relatorio("mnurelattitbaxmes", "Relação de títulos baixados neste mês", "mnuCTRLbaixas", N,
                   "AUTO_Relatorio_baixados_mes", true);
    t << relatorio("mnutitibaixa", "Relação de títulos baixados nos últimos 30 dias", "mnuCTRLbaixas", N,
                   "AUTO_Relatorio_baixados", true);
    t << menu("mnuCtrlOP", "Operações", "mnurelat");
    t << relatorio("mnuopermes", "Relação de operações do mês", "mnuCtrlOP", N, "AUTO_Relatorio_operacoes_mes", true);
    t << menu("mnu_contr_pror", "Controle de Prorrogações", "mnurelat");
    t << relatorio("mnu_pror_mes", "Prorrogações nesse mês", "mnu_contr_pror", L, "Relatorio_auditoria_prorrogado",
                   false);
    t << relatorio("mnu_pro_past_1", "Prorrogações no mês passado", "mnu_contr_pror", L,
                   "Relatorio_auditoria_prorrogado_mes_ant", false);
    t << relatorio("mnu_past_3", "Prorrogações nos últimos 3 meses", "mnu_contr_pror", L,
                   "Relatorio_auditoria_prorrogado_tres_mes_ant", false);
    t << relatorio("mnu_past_3_clientes", "Prorrogações nos últimos 3 meses (Organizado por Cliente)",
                   "mnu_contr_pror", L, "Relatorio_auditoria_prorrogado_tres_mes_ant_cedente", false);
    t << janela("mnu_relat_acertos", "Relatório de acertos", "mnurelat", L, "frm_relat_acertos");
    t << janela("mnu_flux_ctrl", "Controle de Fluxo", "mnurelat", L, "frm_relat_fluxo");

    // Risco
    t << menu("mnurisco", "Risco");
    // CarregaCNPJCliente(cli_id), 0 when no client is open.
    t << depois(janela("mnuriscClie", "Cliente...", "mnurisco", N, "frmRiscoCliente"),
                "frmRiscoCliente.CarregaCNPJCliente", Argumento::IdCliente);
    t << antes(janela("mnuriscSacado", "Sacado...", "mnurisco", N, "frmRiscoSacado"), "frmRiscoSacado.carrega_combo_sac");
    // This row and the next are the two that ask for the supervisor's password before their window
    // opens.
    t << comSenha(janela("mnupos", "Posição", "mnurisco", N, "frmPosicao"));
    t << comSenha(janela("mnuFlux", "Fluxo", "mnurisco", N, "frmFluxo"));
    t << janela("mnuvisao", "Visão Geral da Carteira", "mnurisco", N, "frmReceitas");
    t << janela("mnu_ccf", "CCF", "mnurisco", L, "frmCCF");
    {
        ItemMenu r = menu("", "Relações", "mnurisco");
        r.visivel = false;
        t << r;
        // Read only after caption and parent are set, because a nameless row's key comes from
        // them: here "mnurisco>Relações". The rows below use it as their parent, which makes keys
        // such as "mnurisco>Relações>Operações".
        const QString chaveRelacoes = r.chave();
        for (const char* legenda : {"Clientes com maior risco", "Sacados com maior risco", "Titulos por risco",
                                    "Operações", "Risco de Representante"}) {
            ItemMenu o = oculto(legenda, "");
            o.pai = chaveRelacoes;
            t << o;
        }
    }

    // Acessórios
    t << menu("mnuacessorios", "Acessórios");
    t << programa("mnuBackup", "Backup", "mnuacessorios", L, "backup/backup.exe");
    t << janela("mnuCep", "CEP...", "mnuacessorios", L, "frmBuscaCep");
    t << programa("mnu_cnab", "CNAB...", "mnuacessorios", L, "cnab/cnab.exe");
    // Applies to the row just added, so it must directly follow it. The item stays disabled until
    // "programa:cnab" is available in the registry, whereas the Backup row has no such condition.
    t.last().aguarda = QStringLiteral("programa:cnab");
    t << janela("mnuSerasa", "Envio Serasa", "mnuacessorios", N, "frmSerasa");
    t << janela("mnuferiados", "Feriados", "mnuacessorios", N, "frm_feriados");
    t << janela("mnumensCNAB", "Mensagens CNAB", "mnuacessorios", N, "frmMensagensCnab");
    t << comando("mnuRecLog", "Gravar Log em arquivo", "mnuacessorios", N);
    t << menu("mnusites", "Sites de interesse", "mnuacessorios");
    t << site(0, "Brasil Telecom", "https://www.brasiltelecom.com.br/");
    t << site(1, "Correios", "https://www.correios.com.br/");
    t << site(2, "Equifax", "https://www.equifax.com.br/");
    t << site(3, "Receita Federal", "https://www.gov.br/receitafederal/");
    t << site(4, "Serasa", "https://www.serasa.com.br/");
    t << site(5, "Sintegra", "http://www.sintegra.gov.br/");
    t << site(6, "Telefonica", "https://www.telefonica.com.br/");
    t << site(7, "www.telelistas.net", "https://www.telelistas.net/");
    t << site(8, "Telemar", "https://www.oi.com.br/");
    t << site(9, "Site de Busca - Google", "https://www.google.com.br/");
    {
        // Hidden; the fund's own remittance window.
        ItemMenu i = janela("mnuCNABrec", "CNAB recebiveis", "mnuacessorios", L, "frm_cnab");
        i.visivel = false;
        t << i;
    }
    t << oculto("Consulta ao CCF...", "mnuacessorios");
    t << oculto("Solicitar Suporte...", "mnuacessorios");

    // Caixa
    t << menu("mnuCaixa", "Caixa");
    t << janela("mnuCaixaNovo", "Caixa", "mnuCaixa", L, "frm_CaixaNovo");
    t << janela("mnu_trans", "Transferência entre contas", "mnuCaixa", L, "frm_transferencias");
    t << janela("mnucaixacontacorrente", "Minhas Contas Correntes", "mnuCaixa", L, "frm_contas");
    t << janela("mnuHistoricos", "Históricos", "mnuCaixa", L, "frm_historico");
    t << janela("mnuPagreal", "Pagamentos", "mnuCaixa", N, "frmPagamentos");
    t << menu("mnupagto", "Realizar Pagamento", "mnuCaixa");
    t << janela("mnupagDesp", "Despesas", "mnupagto", N, "frm_cheque_despesas");
    t << janela("mnurealizapag", "Operação", "mnupagto", N, "frm_cheque");
    t << janela("mnuDistri", "Distribuição", "mnupagto", L, "frm_Distribuicao");
    t << janela("mnupgtoemprt", "Empréstimo", "mnupagto", N, "frm_emprestimo");
    t << janela("mnuDespesas", "Relatório de Despesas", "mnuCaixa", L, "frm_despesasDescr");
    t << janela("mnuRU", "RU", "mnuCaixa", N, "frmRUperiodo");
    t << desabilitado(oculto("Meu Caixa", "mnuCaixa"));
    t << oculto("Emprestimos", "mnuCaixa");

    // Configurações
    t << menu("mnuconfig", "Configurações");
    t << janela("mnuConfigGerais", "Configurações Gerais", "mnuconfig", L, "frm_config_empresa");
    t << menu("mnuavan", "Avançado", "mnuconfig");
    t << comando("mnuCache", "Cache", "mnuavan", L);
    // Shown, then StartOtim runs the pass and closes it.
    t << depois(janela("mnuotimiza", "Otimizar Banco de Dados", "mnuavan", N, "frmOtimiza"), "frmOtimiza.StartOtim");
    t << comando("mnuComunicReceb", "Comunicação Recebiveis", "mnuavan", L);
    t << separador("mnuconfiglinha", "mnuconfig");
    t << comando("mnuTeste", "Teste", "mnuconfig", N);
    t << comando("mnuVersao", "Versão", "mnuconfig", N);
    return t;
}

// The flags that change during the run, by item key, kept out of the table so that its design-time
// values can be read again after DescarregaItensMenu.
struct Estado {
    bool carregado = false;
    QHash<QString, bool> habilitado;
    QHash<QString, bool> visivel;
};

Estado& estado() {
    static Estado e;
    return e;
}

void avisa() {
    // The first pair of parentheses fetches the stored function and the second calls it; with no
    // listener set, nothing happens.
    if (aoMudarItens()) aoMudarItens()();
}

// The menu window's load: design-time flags, then the rule on the two contract items,
// which runs once a run because the window stays loaded.
Estado& carregado() {
    // Every reader and writer of the flags comes through here, so the first of them triggers the
    // fill and later ones find it done.
    Estado& e = estado();
    if (e.carregado) return e;
    e.carregado = true;
    e.habilitado.clear();
    e.visivel.clear();
    for (const ItemMenu& i : ItensMenu()) {
        e.habilitado.insert(i.chave(), i.habilitado);
        e.visivel.insert(i.chave(), i.visivel);
    }
    // One of the two contract items is always hidden: a company name starting with "FUNDO", in
    // capitals, hides mnuContZizuzedav, and any other hides mnuContratoRecebiveis. IDR_EMPRESA
    // must be set before the first flag is read, since the outcome is kept until
    // DescarregaItensMenu.
    const bool fundo = IDR_EMPRESA.left(5) == QLatin1String("FUNDO");
    e.visivel[QString::fromLatin1(fundo ? "mnuContZizuzedav" : "mnuContratoRecebiveis")] = false;
    return e;
}

// Built at the moment of the call, so IdCliente passes the client that is current then, or 0 when
// none is open.
QVariantList argumentos(const ItemMenu& i) {
    switch (i.argumento) {
        case Argumento::Nenhum: return {};
        case Argumento::IdCliente: return {QVariant::fromValue<qint64>(IDR_CLIENTE)};
        case Argumento::Texto: return {i.texto};
        case Argumento::Zero: return {0};
    }
    return {};
}

// Removes the wait window however the report ends.
struct Espera {
    Espera() {
        if (janelaEspera()) janelaEspera()(true);
    }
    ~Espera() {
        if (janelaEspera()) janelaEspera()(false);
    }
    // A copy would have a destructor of its own and ask for the wait window's removal a second
    // time.
    Espera(const Espera&) = delete;
    Espera& operator=(const Espera&) = delete;
};

// Runs antes, shows the window, then runs depois, in that order: antes prepares a window not yet
// on screen, and depois finds it already shown. An exception in one step skips the ones after it.
void mostraJanela(const ItemMenu& i) {
    if (!i.antes.isEmpty()) RegistroAlvos::chamar(i.antes, argumentos(i));
    if (RegistroAlvos::ehJanela(i.alvo)) {
        QObject* w = RegistroAlvos::janela(i.alvo);
        // Without a window or a display hook nothing is shown, yet the depois routine below still
        // runs.
        if (w && exibeJanela()) exibeJanela()(w, i.modal);
    } else {
        // A target registered as a routine shows its window itself.
        RegistroAlvos::chamar(i.alvo);
    }
    if (!i.depois.isEmpty()) RegistroAlvos::chamar(i.depois, argumentos(i));
}

void executa(const ItemMenu& i) {
    // Logged before the conditions below, so a click that is then refused for want of a client or
    // password still leaves its row, for example "Menu mnuabrir_Click".
    if (i.log) GravaLogGeral(QStringLiteral("Menu ") + i.nome + QStringLiteral("_Click"));
    // Items with neither of these two settings go on without a client and may pass 0 as the client
    // id.
    if (IDR_CLIENTE == 0) {
        if (i.semCliente == SemCliente::Nada) return;
        if (i.semCliente == SemCliente::Mensagem) {
            MsgBox(i.mensagemSemCliente, Icone::Informacao, QStringLiteral("Informação"));
            return;
        }
    }
    // Asked after the client check, so nobody types a password for an item that would stop anyway.
    if (i.senhaSupervisor && !SenhaSupervisor()) return;
    switch (i.tipo) {
        case TipoItem::Janela: mostraJanela(i); break;
        case TipoItem::Relatorio:
            if (i.sobEspera) {
                // Lives only in this block. If the report throws, its destructor removes the wait
                // window before ExecutaItemMenu shows the error message.
                Espera espera;
                RegistroAlvos::chamar(i.alvo, argumentos(i));
            } else {
                RegistroAlvos::chamar(i.alvo, argumentos(i));
            }
            break;
        case TipoItem::Comando: RegistroAlvos::chamar(i.alvo); break;
        // The result can be dropped because IniciaProgramaMenu itself tells the user about a
        // program that is missing or does not start.
        case TipoItem::Programa: IniciaProgramaMenu(i.alvo, i.estilo); break;
        case TipoItem::Site: AbreRelatorio(i.endereco, true); break;
        case TipoItem::FechaCliente:
            // Switched off before the close runs. If the close throws, the item stays disabled, as
            // nothing here turns it on again.
            HabilitaItemMenu(QStringLiteral("mnuclieFicha"), false);
            RegistroAlvos::chamar(i.alvo);
            break;
        case TipoItem::Menu:
        case TipoItem::Separador:
        case TipoItem::Nenhuma: break;
    }
}

}  // namespace

// Three forms, tried in order: name with index "mnusiteaddr(4)", plain name "mnuabrir", and for
// nameless rows parent and caption "mnuCaixa>Emprestimos". A negative indice means the row has
// none.
QString ItemMenu::chave() const {
    if (indice >= 0) return nome + QLatin1Char('(') + QString::number(indice) + QLatin1Char(')');
    if (!nome.isEmpty()) return nome;
    return pai + QLatin1Char('>') + legenda;
}

// The registry names that must be available before the item can be enabled. For mnuquitacao these
// are "frmQuitacao.ProcuraCliente" and "frmQuitacao"; an empty antes or depois adds nothing.
QStringList ItemMenu::alvos() const {
    switch (tipo) {
        case TipoItem::Janela:
        case TipoItem::Relatorio:
        case TipoItem::Comando:
        case TipoItem::FechaCliente: break;
        // Outside programs are looked for when clicked (a missing one is reported); one
        // of this system's own waits until it is built. Sites need only the browser.
        case TipoItem::Programa:
            return aguarda.isEmpty() ? QStringList() : QStringList{aguarda};
        case TipoItem::Site:
        case TipoItem::Menu:
        case TipoItem::Separador:
        case TipoItem::Nenhuma: return {};
    }
    QStringList r;
    for (const QString& a : {antes, alvo, depois})
        if (!a.isEmpty()) r << a;
    return r;
}

const QList<ItemMenu>& ItensMenu() {
    // Built on the first call and never changed afterwards, so references and pointers to its rows
    // stay valid while the program runs.
    static const QList<ItemMenu> t = montaTabela();
    return t;
}

const ItemMenu* ItemPorChave(const QString& chave) {
    // Maps keys to positions, once, on the first lookup. If two rows had the same key, the later
    // one would replace the earlier and the earlier could no longer be reached by key.
    static const QHash<QString, qsizetype> indice = [] {
        QHash<QString, qsizetype> h;
        for (qsizetype n = 0; n < ItensMenu().size(); ++n) h.insert(ItensMenu()[n].chave(), n);
        return h;
    }();
    // The pointer returned belongs to the table and must not be deleted; an unknown key gives
    // null.
    auto it = indice.constFind(chave);
    return it == indice.constEnd() ? nullptr : &ItensMenu()[*it];
}

QString MenuDaSecao(const QString& secao) {
    static const QHash<QString, QString> m{
        {QStringLiteral("BTmnuClie"), QStringLiteral("mnuClientes")},
        {QStringLiteral("BTmnuOper"), QStringLiteral("mnuOper")},
        {QStringLiteral("BTmnuRisco"), QStringLiteral("mnurisco")},
        {QStringLiteral("BTmnuGeren"), QStringLiteral("mnuacessorios")},
        {QStringLiteral("BTmnuCaixa"), QStringLiteral("mnuCaixa")},
        {QStringLiteral("BTmnuConfig"), QStringLiteral("mnuconfig")},
    };
    // An unknown section gives an empty text.
    return m.value(secao);
}

// Needs both the item's own flag and every target it depends on. The registry is asked at each
// call, so a target registered later counts without any flag being changed. Unknown keys are
// disabled.
bool ItemHabilitado(const QString& chave) {
    const ItemMenu* i = ItemPorChave(chave);
    if (!i || !carregado().habilitado.value(chave)) return false;
    for (const QString& a : i->alvos())
        if (!RegistroAlvos::disponivel(a)) return false;
    return true;
}

// Reports the item's own flag only: neither a hidden parent nor a missing target changes the
// answer. An unknown key gives false.
bool ItemVisivel(const QString& chave) { return carregado().visivel.value(chave); }

void HabilitaItemMenu(const QString& chave, bool habilitado) {
    // Unknown keys are ignored, so the flags hold no entries without a row.
    if (!ItemPorChave(chave)) return;
    // True is not enough by itself: ItemHabilitado still refuses the item while one of its targets
    // is unavailable.
    carregado().habilitado[chave] = habilitado;
    avisa();
}

void HabilitaItensCliente(bool habilitado) {
    Estado& e = carregado();
    // Written straight into the flags with no lookup, so these names must match the table exactly.
    // Listeners are told once, after all four have changed.
    for (const char* n : {"mnuclieFicha", "mnuCliAltera", "mnufechar", "mnuexcluiCli"})
        e.habilitado[QString::fromLatin1(n)] = habilitado;
    avisa();
}

void DescarregaItensMenu() {
    // Drops all flags. The next read fills them again from the table and repeats the contract rule
    // with the IDR_EMPRESA of that moment; a listener that reads flags in the notification below
    // already sees the fresh ones.
    estado() = Estado{};
    avisa();
}

// Returns the stored function itself by reference, so that a caller can assign to it. This hook
// and the two below start empty, and the code here tests each one before calling it.
std::function<void()>& aoMudarItens() {
    static std::function<void()> f;
    return f;
}

// Receives the window and whether it is to be shown modally.
std::function<void(QObject*, bool)>& exibeJanela() {
    static std::function<void(QObject*, bool)> f;
    return f;
}

// Called with true before a report that runs under the wait window, and with false when it ends.
std::function<void(bool)>& janelaEspera() {
    static std::function<void(bool)> f;
    return f;
}

void MostraErroBanco(const db::Erro& e) {
    // Another workstation's lock: the user's words, without the provider's number.
    if (e.bloqueio()) {
        prompter().mensagem(e.texto(), Botoes::Ok, Icone::Exclamacao, QStringLiteral("Atenção"));
        return;
    }
    // Other failures show the number first, in the form "1146 - text", with the critical icon.
    prompter().mensagem(QString::number(e.numero()) + QStringLiteral(" - ") + e.texto(), Botoes::Ok, Icone::Critico,
                        QStringLiteral("Erro"));
}

void ExecutaItemMenu(const QString& chave) {
    const ItemMenu* i = ItemPorChave(chave);
    // The enabled state is checked again at the click, so a menu drawn before a change cannot
    // start an item disabled since. Visibility is not checked: a hidden item that is enabled would
    // run.
    if (!i || !ItemHabilitado(chave)) return;
    try {
        // Only db::Erro is caught below; an exception of another type passes on to the caller.
        executa(*i);
    } catch (const db::Erro& e) {
        // The menu's commands trap nothing of their own; the program goes on.
        MostraErroBanco(e);
    }
}

}  // namespace quelvar
