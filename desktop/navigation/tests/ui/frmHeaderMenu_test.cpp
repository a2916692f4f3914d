/*
 * Checks the main menu against a table that states, for each named item, its caption, parent menu,
 * log entry, click effect and missing targets. One group of tests reads the built menu and
 * compares structure, visibility and enabled state with the table. The click test replaces windows
 * and calls with recorders that append to eventos, triggers each leaf item and compares the joined
 * record with the table's text. The remaining tests follow the client items as a client is opened,
 * closed or has open titles, the contract items by company name, and the popups under the header's
 * buttons. The hooks and registered targets are global state, so the fixture unloads the menu
 * around each test.
 */
#include "../nav_teste.h"
#include "abridor_falso.h"
#include "cliente_atual.h"
#include "banco.h"
#include "estado.h"
#include "frmHeader.h"
#include "frmHeaderMenu.h"
#include "janelas.h"
#include "navegacao.h"
#include "registro.h"
#include "senha.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <map>
#include <memory>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const bool L = true;   // writes "Menu <name>_Click"
const bool N = false;  // writes nothing
const char* const DESABILITADO = "<design>";  // disabled at design time, never waits for a target

// The menu as the users know it: key, caption, menu it sits in, log, what a click does
// (with a client open, id 7), and the targets it waits for that this area does not build.
struct Linha {
    // The object name of the action or menu. The site items are the exception: they share one
    // name, and the number in brackets is their Index property.
    const char* chave;
    const char* legenda;
    // Empty for a top-level section, which is a menu of its own and has no action to look up.
    const char* pai;
    bool log;
    // The recorded events in the order they happen, joined by " | ". It is empty for submenus and
    // separators, which are not clicked, and for items disabled at design time, whose trigger does
    // nothing. DB stands for the name of the current database.
    const char* efeito;
    // Target names joined by commas, in the order the item's alvos() returns them. An empty text
    // means the item is enabled once a client is open.
    const char* espera;
};

// Fills the last two fields of a row, so the row must end with it. WAIT("AUTO_Relatorio_vencidos",
// "") gives the effect espera:on | chama:frmRelatorioHTML.AUTO_Relatorio_vencidos("") | espera:off
// and the target frmRelatorioHTML.AUTO_Relatorio_vencidos. Both arguments must be string literals,
// because the pieces are joined by literal concatenation.
#define WAIT(m, a) "espera:on | chama:frmRelatorioHTML." m "(\"" a "\") | espera:off", "frmRelatorioHTML." m
// The same two fields for a report called without the wait events around it, with one empty string
// as argument.
#define DIRETO(m) "chama:frmRelatorioHTML." m "(\"\")", "frmRelatorioHTML." m
// Here the argument is the number 0, which the recorder prints without quotes, so (0) and ("0")
// are different results.
#define ZERO(m) "chama:frmRelatorioHTML." m "(0)", "frmRelatorioHTML." m

// Rows with the same parent must stand in the order the menu shows them, because the captions are
// collected in table order and compared as a list. Rows of different parents may be mixed freely.
// Captions repeat, as "Operações" and "Caixa" do, so items are always looked up by key. A new
// named menu item needs a row here, or the order check of its menu fails.
const Linha kMenu[] = {
    {"mnuClientes", "Clientes", "", N, "", ""},
    {"mnuabrir", "Abrir...", "mnuClientes", L, "janela:frm_cadastrados", "frm_cadastrados"},
    {"mnulinha3", "-", "mnuClientes", N, "", ""},
    {"mnuclieFicha", "Ficha Cadastral", "mnuClientes", L, "chama:CarregaFichaCliente(7) | janela:frmClientesGerenciador",
     "CarregaFichaCliente,frmClientesGerenciador"},
    {"mnuCliAltera", "Alterar Razão / Inscrição", "mnuClientes", L, "janela:frmCliAltera", "frmCliAltera"},
    {"mnuexcluiCli", "Excluir Cliente", "mnuClientes", L, "chama:mnuexcluiCli()", ""},
    {"mnulinha1", "-", "mnuClientes", N, "", ""},
    {"mnufechar", "Fechar", "mnuClientes", N, "chama:FechaCliente()", ""},

    {"mnuOper", "Operações", "", N, "", ""},
    {"mnunovaOper", "Nova Planilha...", "mnuOper", N, "janela:frm_tit_planilhamento", "frm_tit_planilhamento"},
    {"mnutit", "Títulos", "mnuOper", N, "", ""},
    {"mnugertit", "Gerenciador de Títulos", "mnutit", N, "janela:frm_procura_tit", "frm_procura_tit"},
    {"mnubaixa", "Baixar", "mnutit", L, "janela:frm_tit_baixas", "frm_tit_baixas"},
    {"mnuTransf", "Transferir", "mnutit", N, "janela:frm_transferir", "frm_transferir"},
    {"mnuCheck", "Checagem (Beta)", "mnutit", L, "janela:frmChecagem", "frmChecagem"},
    {"mnusubstitut", "Substituição Múltipla", "mnutit", N, "chama:frm_tit_subst.loadform() | janela:frm_tit_subst",
     "frm_tit_subst.loadform,frm_tit_subst"},
    {"mnuCmdBanc", "Transferir Comandos Bancários", "mnutit", N, "", DESABILITADO},
    {"mnuoperacoes", "Operações", "mnuOper", N, "", ""},
    {"mnugerop", "Gerenciador de Operações", "mnuoperacoes", N, "janela:frm_procura_oper", "frm_procura_oper"},
    {"mnuresgataPlanilha", "Resgatar planilha...", "mnuoperacoes", N, "", DESABILITADO},
    {"mnuDoc", "Documentos", "mnuOper", N, "", ""},
    {"mnubordero", "Borderô", "mnuDoc", L, "janela:frmBorderoGerar", "frmBorderoGerar"},
    {"mnuContZizuzedav", "Contrato de Zizuzedav", "mnuDoc", L,
     "chama:frmGeraContrato.ProcuraCliente(7) | janela:frmGeraContrato:modal",
     "frmGeraContrato.ProcuraCliente,frmGeraContrato"},
    {"mnuContratoRecebiveis", "Contrato de Recebíveis", "mnuDoc", L,
     "chama:frmGeraContratoFundo.ProcuraCliente(7) | janela:frmGeraContratoFundo:modal",
     "frmGeraContratoFundo.ProcuraCliente,frmGeraContratoFundo"},
    {"mnuquitacao", "Instrumento de Quitação (CQR)", "mnuDoc", N,
     "chama:frmQuitacao.ProcuraCliente(7) | janela:frmQuitacao:modal", "frmQuitacao.ProcuraCliente,frmQuitacao"},
    {"mnudeclarasimp", "Declaração Simples", "mnuDoc", L, "chama:frmRelatorioHTML.declaracao_simples(0)",
     "frmRelatorioHTML.declaracao_simples"},
    {"mnucartarec", "Carta de Recompra de Prejuízo (CRP)", "mnuDoc", L,
     "chama:frm_carta_recompra.ProcuraCliente(7) | janela:frm_carta_recompra:modal",
     "frm_carta_recompra.ProcuraCliente,frm_carta_recompra"},
    {"mnuAditivo", "Termo Aditivo", "mnuDoc", L, "janela:frmAditivo", "frmAditivo"},
    {"mnu_nf", "Emitir NF", "mnuDoc", L, "janela:frm_nf_Aux", "frm_nf_Aux"},
    {"mnuRep", "Representantes", "mnuOper", N, "", ""},
    {"mnuRepCad", "Cadastrar Representante", "mnuRep", N, "janela:frm_representantes", "frm_representantes"},
    {"mnurelat", "Relatórios Adicionais", "mnuOper", N, "", ""},
    {"mnuctrlconcentra", "Concentrações", "mnurelat", N, "", ""},
    {"mnurelatconcectrasacado", "Relação de Concentração de Sacado", "mnuctrlconcentra", N,
     WAIT("AUTO_Relatorio_concentra_sacado", "")},
    {"mnurelatconcectrasacadovenc", "Relação de Concentração de Sacado (Ordenado por Vencimento)", "mnuctrlconcentra",
     N, WAIT("AUTO_Relatorio_concentra_sacado_venc", "")},
    {"mnurelatconcectrasacadosimples", "Relação de Concentração de Sacado (Simples)", "mnuctrlconcentra", N,
     WAIT("AUTO_Relatorio_concentra_sacado_simples", "")},
    {"mnurelatconcectracliente", "Relação de Concentração de Cliente", "mnuctrlconcentra", N,
     WAIT("AUTO_Relatorio_concentra_cliente", "")},
    {"mnurelatconcectraclientevenc", "Relação de Concentração de Cliente (Ordenado por Vencimento)",
     "mnuctrlconcentra", N, WAIT("AUTO_Relatorio_concentra_cliente_venc", "")},
    {"mnurelatconcectraclientesimples", "Relação de Concentração de Cliente (Simples)", "mnuctrlconcentra", N,
     WAIT("AUTO_Relatorio_concentra_cliente_simples", "")},
    {"mnurelatvencidosclientevenc", "Relação de Vencidos de Cliente (Ordenado por Vencimento)", "mnuctrlconcentra", N,
     WAIT("AUTO_Relatorio_vencidos_cliente_venc", "Relatório de Vencidos")},
    {"mnu_cli_ln", "Clientes na Lista negra", "mnuctrlconcentra", L, DIRETO("AUTO_Relatorio__cliente_lista")},
    {"mnu_cli_ccf", "Clientes ativos com CCF", "mnuctrlconcentra", L, ZERO("relatorio_ccf_cliente")},
    {"mnu_sac_ccf", "Sacados ativos com CCF", "mnuctrlconcentra", L, ZERO("relatorio_ccf_sacado")},
    {"mnuctrlvenc", "Controle de Vencidos", "mnurelat", N, "", ""},
    {"mnurelatvencidos", "Relação de títulos vencidos há mais de 15 dias", "mnuctrlvenc", N,
     WAIT("AUTO_Relatorio_vencidos", "")},
    {"mnurelatchq", "Relação de cheques vencidos há mais de 15 dias", "mnuctrlvenc", N,
     WAIT("AUTO_Relatorio_vencidos_cheques", "")},
    {"mnurelatdupl", "Relação de duplicatas vencidas há mais de 15 dias", "mnuctrlvenc", N,
     WAIT("AUTO_Relatorio_vencidos_dupl", "")},
    {"mnurelatvencidostot", "Relação de Vencidos", "mnuctrlvenc", N, WAIT("AUTO_Relatorio_vencidos_total", "")},
    {"mmnu_relat_venc_nome", "Relação de Vencidos ordenados por nome", "mnuctrlvenc", L,
     DIRETO("AUTO_Relatorio_vencidos_total_nome")},
    {"mnuCTRLbaixas", "Controle de Baixas", "mnurelat", N, "", ""},
    {"mnurelattitbaxmes", "Relação de títulos baixados neste mês", "mnuCTRLbaixas", N,
     WAIT("AUTO_Relatorio_baixados_mes", "")},
    {"mnutitibaixa", "Relação de títulos baixados nos últimos 30 dias", "mnuCTRLbaixas", N,
     WAIT("AUTO_Relatorio_baixados", "")},
    {"mnuCtrlOP", "Operações", "mnurelat", N, "", ""},
    {"mnuopermes", "Relação de operações do mês", "mnuCtrlOP", N, WAIT("AUTO_Relatorio_operacoes_mes", "")},
    {"mnu_contr_pror", "Controle de Prorrogações", "mnurelat", N, "", ""},
    {"mnu_pror_mes", "Prorrogações nesse mês", "mnu_contr_pror", L, DIRETO("Relatorio_auditoria_prorrogado")},
    {"mnu_pro_past_1", "Prorrogações no mês passado", "mnu_contr_pror", L,
     DIRETO("Relatorio_auditoria_prorrogado_mes_ant")},
    {"mnu_past_3", "Prorrogações nos últimos 3 meses", "mnu_contr_pror", L,
     DIRETO("Relatorio_auditoria_prorrogado_tres_mes_ant")},
    {"mnu_past_3_clientes", "Prorrogações nos últimos 3 meses (Organizado por Cliente)", "mnu_contr_pror", L,
     DIRETO("Relatorio_auditoria_prorrogado_tres_mes_ant_cedente")},
    {"mnu_relat_acertos", "Relatório de acertos", "mnurelat", L, "janela:frm_relat_acertos", "frm_relat_acertos"},
    {"mnu_flux_ctrl", "Controle de Fluxo", "mnurelat", L, "janela:frm_relat_fluxo", "frm_relat_fluxo"},

    {"mnurisco", "Risco", "", N, "", ""},
    {"mnuriscClie", "Cliente...", "mnurisco", N, "janela:frmRiscoCliente | chama:frmRiscoCliente.CarregaCNPJCliente(7)",
     "frmRiscoCliente,frmRiscoCliente.CarregaCNPJCliente"},
    {"mnuriscSacado", "Sacado...", "mnurisco", N, "chama:frmRiscoSacado.carrega_combo_sac() | janela:frmRiscoSacado",
     "frmRiscoSacado.carrega_combo_sac,frmRiscoSacado"},
    {"mnupos", "Posição", "mnurisco", N, "senha | janela:frmPosicao", "frmPosicao"},
    {"mnuFlux", "Fluxo", "mnurisco", N, "senha | janela:frmFluxo", "frmFluxo"},
    {"mnuvisao", "Visão Geral da Carteira", "mnurisco", N, "janela:frmReceitas", "frmReceitas"},
    {"mnu_ccf", "CCF", "mnurisco", L, "janela:frmCCF", "frmCCF"},

    {"mnuacessorios", "Acessórios", "", N, "", ""},
    {"mnuBackup", "Backup", "mnuacessorios", L, "programa:backup/backup(/data:DB) Normal", ""},
    {"mnuCep", "CEP...", "mnuacessorios", L, "janela:frmBuscaCep", ""},
    {"mnu_cnab", "CNAB...", "mnuacessorios", L, "programa:cnab/cnab(/data:DB) Normal", "programa:cnab"},
    {"mnuSerasa", "Envio Serasa", "mnuacessorios", N, "janela:frmSerasa", "frmSerasa"},
    {"mnuferiados", "Feriados", "mnuacessorios", N, "janela:frm_feriados", "frm_feriados"},
    {"mnumensCNAB", "Mensagens CNAB", "mnuacessorios", N, "janela:frmMensagensCnab", ""},
    {"mnuRecLog", "Gravar Log em arquivo", "mnuacessorios", N, "chama:mnuRecLog()", ""},
    {"mnusites", "Sites de interesse", "mnuacessorios", N, "", ""},
    {"mnusiteaddr(0)", "Brasil Telecom", "mnusites", N, "site", ""},
    {"mnusiteaddr(1)", "Correios", "mnusites", N, "site", ""},
    {"mnusiteaddr(2)", "Equifax", "mnusites", N, "site", ""},
    {"mnusiteaddr(3)", "Receita Federal", "mnusites", N, "site", ""},
    {"mnusiteaddr(4)", "Serasa", "mnusites", N, "site", ""},
    {"mnusiteaddr(5)", "Sintegra", "mnusites", N, "site", ""},
    {"mnusiteaddr(6)", "Telefonica", "mnusites", N, "site", ""},
    {"mnusiteaddr(7)", "www.telelistas.net", "mnusites", N, "site", ""},
    {"mnusiteaddr(8)", "Telemar", "mnusites", N, "site", ""},
    {"mnusiteaddr(9)", "Site de Busca - Google", "mnusites", N, "site", ""},
    {"mnuCNABrec", "CNAB recebiveis", "mnuacessorios", L, "janela:frm_cnab", "frm_cnab"},

    {"mnuCaixa", "Caixa", "", N, "", ""},
    {"mnuCaixaNovo", "Caixa", "mnuCaixa", L, "janela:frm_CaixaNovo", "frm_CaixaNovo"},
    {"mnu_trans", "Transferência entre contas", "mnuCaixa", L, "janela:frm_transferencias", "frm_transferencias"},
    {"mnucaixacontacorrente", "Minhas Contas Correntes", "mnuCaixa", L, "janela:frm_contas", "frm_contas"},
    {"mnuHistoricos", "Históricos", "mnuCaixa", L, "janela:frm_historico", "frm_historico"},
    {"mnuPagreal", "Pagamentos", "mnuCaixa", N, "janela:frmPagamentos", "frmPagamentos"},
    {"mnupagto", "Realizar Pagamento", "mnuCaixa", N, "", ""},
    {"mnupagDesp", "Despesas", "mnupagto", N, "janela:frm_cheque_despesas", "frm_cheque_despesas"},
    {"mnurealizapag", "Operação", "mnupagto", N, "janela:frm_cheque", "frm_cheque"},
    {"mnuDistri", "Distribuição", "mnupagto", L, "janela:frm_Distribuicao", "frm_Distribuicao"},
    {"mnupgtoemprt", "Empréstimo", "mnupagto", N, "janela:frm_emprestimo", "frm_emprestimo"},
    {"mnuDespesas", "Relatório de Despesas", "mnuCaixa", L, "janela:frm_despesasDescr", "frm_despesasDescr"},
    {"mnuRU", "RU", "mnuCaixa", N, "janela:frmRUperiodo", "frmRUperiodo"},

    {"mnuconfig", "Configurações", "", N, "", ""},
    {"mnuConfigGerais", "Configurações Gerais", "mnuconfig", L, "janela:frm_config_empresa", ""},
    {"mnuavan", "Avançado", "mnuconfig", N, "", ""},
    {"mnuCache", "Cache", "mnuavan", L, "chama:mnuCache()", ""},
    {"mnuotimiza", "Otimizar Banco de Dados", "mnuavan", N, "janela:frmOtimiza | chama:frmOtimiza.StartOtim()", ""},
    {"mnuComunicReceb", "Comunicação Recebiveis", "mnuavan", L, "chama:mnuComunicReceb()", ""},
    {"mnuconfiglinha", "-", "mnuconfig", N, "", ""},
    {"mnuTeste", "Teste", "mnuconfig", N, "chama:mnuTeste()", ""},
    {"mnuVersao", "Versão", "mnuconfig", N, "chama:mnuVersao()", ""},
};

// Hidden at design time, without names and without actions.
const struct {
    const char* legenda;
    const char* menu;  // the menu's name, or its caption for the hidden "Relações"
} kOcultos[] = {
    {"Operações de Representante", "mnuRep"},  {"Transferir de Representante", "mnuRep"},
    {"Excluir Representante", "mnuRep"},       {"Relações", "mnurisco"},
    {"Clientes com maior risco", "Relações"},  {"Sacados com maior risco", "Relações"},
    {"Titulos por risco", "Relações"},         {"Operações", "Relações"},
    {"Risco de Representante", "Relações"},    {"Consulta ao CCF...", "mnuacessorios"},
    {"Solicitar Suporte...", "mnuacessorios"},
    {"Meu Caixa", "mnuCaixa"},                 {"Emprestimos", "mnuCaixa"},
};

QString u(const char* s) { return QString::fromUtf8(s); }

// Writes the arguments the way the table does: an empty string becomes (""), the number 0 becomes
// (0) and no arguments become (). The quotes keep a string apart from a number with the same
// digits.
QString textoArgumentos(const QVariantList& a) {
    QStringList r;
    for (const QVariant& v : a)
        r << (v.typeId() == QMetaType::QString ? QLatin1Char('"') + v.toString() + QLatin1Char('"') : v.toString());
    return QLatin1Char('(') + r.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Leaving out a default lets the compiler warn when the enumeration gains a value; the empty text
// at the end serves values outside it.
QString estilo(EstiloJanela e) {
    switch (e) {
        case EstiloJanela::Normal: return "Normal";
        case EstiloJanela::Minimizada: return "Minimizada";
        case EstiloJanela::NormalSemFoco: return "NormalSemFoco";
        case EstiloJanela::MinimizadaSemFoco: return "MinimizadaSemFoco";
    }
    return {};
}

// Adds to the navigation fixture a fresh menu window for each test, lookups by table key, and
// recorders for targets, windows and the wait state.
class HeaderMenuTest : public NavegacaoBanco {
protected:
    void SetUp() override {
        NavegacaoBanco::SetUp();
        Janelas::descarregarTodas();
        SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\Config", "PrevInstance", "1");
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        // Objects given to deleteLater() are destroyed only when their event is delivered, and no
        // event loop runs here to do it. Delivering those events now ends them before the hooks
        // are emptied and the base fixture is taken down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Both hooks are global functions that outlive the test, so they are emptied rather than
        // left for the next one.
        frmHeader::menus() = {};
        habilitaItensCliente() = {};
        NavegacaoBanco::TearDown();
    }

    // Asks for the window each time instead of keeping a reference, so a call made after the
    // windows were unloaded gets the new one.
    frmHeaderMenu& menu() { return Janelas::obter<frmHeaderMenu>(); }

    // Finds the action for a table key. It returns null when the name is missing and also when two
    // actions share it, so a duplicate name fails the caller's null check. A submenu carries the
    // same name as its action, but the search by type leaves it out.
    QAction* acao(const QString& chave) {
        if (chave.startsWith("mnusiteaddr(")) {
            // The prefix with its bracket is 12 characters long: "mnusiteaddr(3)" leaves "3)", and
            // cutting the last character gives 3.
            const int indice = chave.mid(12).chopped(1).toInt();
            for (QAction* a : menu().findChildren<QAction*>("mnusiteaddr"))
                if (a->property("Index").toInt() == indice) return a;
            return nullptr;
        }
        const QList<QAction*> achadas = menu().findChildren<QAction*>(chave);
        return achadas.size() == 1 ? achadas[0] : nullptr;
    }

    // Recording stand-ins for every target the table names.
    void registraFalsos() {
        for (const ItemMenu& i : ItensMenu()) {
            for (const QString& a : i.alvos()) {
                // An item can have several targets. Only the one that is the window of a window
                // item is registered as a window; the others, such as CarregaFichaCliente in front
                // of frmClientesGerenciador, are registered as calls.
                if (i.tipo == TipoItem::Janela && a == i.alvo) {
                    auto& w = janelas_[a];
                    // One object serves each window name, however many items open it, because
                    // functions registered earlier still hold its address.
                    if (!w) {
                        w = std::make_unique<QObject>();
                        w->setObjectName(a);
                    }
                    // The lambda holds a plain pointer; janelas_ owns the object and keeps it
                    // until the fixture is destroyed.
                    QObject* p = w.get();
                    RegistroAlvos::registrarJanela(a, [p] { return p; });
                } else {
                    // The name is captured by value, because the loop variable is gone by the time
                    // the call is made.
                    RegistroAlvos::registrar(a, [this, a](const QVariantList& args) {
                        eventos << "chama:" + a + textoArgumentos(args);
                    });
                }
            }
        }
        // Records the window in place of showing it, so a modal window cannot block the test. The
        // object name set above is what appears in the record.
        exibeJanela() = [this](QObject* w, bool modal) {
            eventos << "janela:" + w->objectName() + (modal ? QString(":modal") : QString());
        };
        janelaEspera() = [this](bool on) { eventos << (on ? "espera:on" : "espera:off"); };
    }

    // Holds what one click caused, in order. The click test empties it before each trigger.
    QStringList eventos;
    std::map<QString, std::unique_ptr<QObject>> janelas_;
};

TEST_F(HeaderMenuTest, EveryItemHasItsCaptionNameAndPlaceInMenuOrder) {
    std::map<QString, QStringList> ordem;  // menu -> captions expected, in order
    for (const Linha& l : kMenu) {
        SCOPED_TRACE(l.chave);
        const QString pai = u(l.pai);
        if (pai.isEmpty()) {
            // Top-level sections are checked by name and title only, and do not take part in the
            // order check.
            QMenu* m = menu().menu(l.chave);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->objectName(), l.chave);
            EXPECT_EQ(m->title(), u(l.legenda));
            continue;
        }
        QAction* a = acao(l.chave);
        ASSERT_NE(a, nullptr);
        // The table writes a separator as "-", so the action is turned into the same text before
        // comparing.
        EXPECT_EQ(a->isSeparator() ? QString("-") : a->text(), u(l.legenda));
        QMenu* m = menu().menu(pai);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->actions().contains(a));
        if (QMenu* sub = a->menu()) {
            EXPECT_EQ(sub->objectName(), l.chave);
        }
        EXPECT_TRUE(a->shortcut().isEmpty());
        ordem[pai] << u(l.legenda);
    }
    for (const auto& [pai, legendas] : ordem) {
        SCOPED_TRACE(pai.toStdString());
        QStringList vistas;
        // Actions without a name are the hidden design items, which have a table and a test of
        // their own; counting them would upset the order.
        for (QAction* a : menu().menu(pai)->actions())
            if (!a->objectName().isEmpty()) vistas << (a->isSeparator() ? QString("-") : a->text());
        EXPECT_EQ(vistas, legendas);
    }
    // The section buttons' menus.
    const char* secoes[][2] = {{"BTmnuClie", "mnuClientes"}, {"BTmnuOper", "mnuOper"},     {"BTmnuRisco", "mnurisco"},
                               {"BTmnuGeren", "mnuacessorios"}, {"BTmnuCaixa", "mnuCaixa"}, {"BTmnuConfig", "mnuconfig"}};
    for (const auto& s : secoes) EXPECT_EQ(menu().menuDaSecao(s[0]), menu().menu(s[1])) << s[0];
    // This window only carries the menus and is not itself shown, so its title stays the plain
    // "Form1".
    EXPECT_EQ(menu().windowTitle(), "Form1");
    EXPECT_FALSE(menu().isVisible());
}

TEST_F(HeaderMenuTest, HiddenDesignItemsAreThereWithoutNameOrAction) {
    for (const auto& o : kOcultos) {
        SCOPED_TRACE(o.legenda);
        QMenu* m = menu().menu(o.menu);
        // The first lookup goes by object name. The hidden "Relações" menu has no name, so when
        // the lookup fails the menu is searched for by title among all menus of the window.
        if (!m) {
            for (QMenu* sub : menu().findChildren<QMenu*>())
                if (sub->title() == u(o.menu)) m = sub;
        }
        ASSERT_NE(m, nullptr);
        QAction* achada = nullptr;
        // The empty object name is part of the match: a named item with the same caption must not
        // pass for the hidden one.
        for (QAction* a : m->actions())
            if (a->text() == u(o.legenda) && a->objectName().isEmpty()) achada = a;
        ASSERT_NE(achada, nullptr);
        EXPECT_FALSE(achada->isVisible());
    }
}

// These three have rows in the main table, so their captions, places and clicks are still checked.
// Opening a client enables client items but must not bring these into view.
TEST_F(HeaderMenuTest, NamedHiddenItemsStayHidden) {
    InstalaNavegacao();
    HabilitaItensCliente(true);
    for (const char* n : {"mnu_cli_ccf", "mnu_sac_ccf", "mnuCNABrec"}) {
        SCOPED_TRACE(n);
        QAction* a = acao(n);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->isVisible());
        // The item's own answer and its action have to agree on visibility.
        EXPECT_FALSE(ItemVisivel(n));
    }
}

TEST_F(HeaderMenuTest, EveryItemLogsAsMarkedAndTriggersItsTarget) {
    AbridorFalso abridor;
    registraFalsos();
    // The items marked "senha" compare the typed password with this hash, so the text queued for
    // them below must be the same word.
    SenhaSuperv = HashSenha("pomba");
    for (const char* p : {"backup/backup", "cnab/cnab"}) programaFalso(p);
    IDR_CLIENTE = 7;
    HabilitaItensCliente(true);
    // Started programs are recorded with their full path. Removing this folder leaves the short
    // form used in the table, such as backup/backup.
    const QString pasta = pastas_.caminho("programa/");

    for (const Linha& l : kMenu) {
        if (u(l.pai).isEmpty()) continue;
        SCOPED_TRACE(l.chave);
        QAction* a = acao(l.chave);
        ASSERT_NE(a, nullptr);
        // Submenus and separators do nothing on a click, so only leaf items go on.
        if (a->menu() || a->isSeparator()) continue;
        eventos.clear();
        lancador_.iniciados.clear();
        abridor.abertos.clear();
        const bool senha = u(l.efeito).startsWith("senha");
        if (senha) prompter_.entradas.enqueue(QString("pomba"));
        // The log grows from row to row, so each click is judged by the difference between the
        // texts before and after it.
        const QStringList logAntes = textosLog();
        HabilitaItensCliente(true);  // "Fechar" disables them
        a->trigger();

        // The log row first, exactly for the marked items.
        const QStringList logDepois = textosLog();
        if (l.log) {
            // This stops the test when the count is wrong, so last() below surely reads the entry
            // written by this click.
            ASSERT_EQ(logDepois.size(), logAntes.size() + 1);
            EXPECT_EQ(logDepois.last(), "Menu " + a->objectName() + "_Click");
        } else {
            EXPECT_EQ(logDepois.size(), logAntes.size());
        }
        // Programs and sites have recorders of their own and are added after the events. The
        // joined text therefore shows the order among calls and windows, but not whether a program
        // started before or after them.
        QStringList efeito = eventos;
        for (const ProgramaIniciado& p : lancador_.iniciados)
            efeito << "programa:" + QString(p.programa).remove(pasta) + "(" + p.argumentos.join(",") + ") " +
                          estilo(p.estilo);
        if (!abridor.abertos.isEmpty()) {
            ASSERT_EQ(abridor.abertos.size(), 1);
            EXPECT_TRUE(abridor.abertos[0].usaNavegador);
            // Only the scheme is compared, so a site may change its address without touching the
            // table.
            EXPECT_TRUE(abridor.abertos[0].caminho.startsWith("http"));
            efeito << "site";
        }
        if (senha) {
            // An empty queue shows that the one queued password was taken. No event is recorded
            // for the question, so the word is put in front by hand.
            EXPECT_TRUE(prompter_.entradas.isEmpty());  // the password was asked
            efeito.prepend("senha");
        }
        // The replacement touches each capital DB in the text, so no other part of an effect may
        // contain those two letters together.
        EXPECT_EQ(efeito.join(" | "), u(l.efeito).replace("DB", T_database));
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    SenhaSuperv.clear();
}

TEST_F(HeaderMenuTest, DisabledItemsAreExactlyThoseWhoseTargetsAreNotBuiltHere) {
    InstalaNavegacao();
    HabilitaItensCliente(true);  // with a client open, only missing targets keep items off
    for (const Linha& l : kMenu) {
        if (u(l.pai).isEmpty()) continue;
        SCOPED_TRACE(l.chave);
        QAction* a = acao(l.chave);
        ASSERT_NE(a, nullptr);
        const QString espera = u(l.espera);
        if (espera == DESABILITADO) {
            EXPECT_FALSE(a->isEnabled());
            continue;
        }
        // With a client open, an item is on exactly when its row names no missing target.
        EXPECT_EQ(a->isEnabled(), espera.isEmpty());
        const ItemMenu* i = ItemPorChave(l.chave);
        ASSERT_NE(i, nullptr);
        QStringList faltam;
        // The missing targets are gathered in the item's own order and must equal the row as text.
        // For mnuclieFicha this gives "CarregaFichaCliente,frmClientesGerenciador"; when one of
        // them gets built, the row has to lose that name.
        for (const QString& alvo : i->alvos())
            if (!RegistroAlvos::disponivel(alvo)) faltam << alvo;
        EXPECT_EQ(faltam.join(","), espera);
    }
    // Registering what an item waits for is all it takes.
    RegistroAlvos::registrarJanela("frm_feriados", [] { return static_cast<QObject*>(nullptr); });
    EXPECT_TRUE(acao("mnuferiados")->isEnabled());
    RegistroAlvos::remover("frm_feriados");
    EXPECT_FALSE(acao("mnuferiados")->isEnabled());
    // At design time, three client items are off whatever is registered.
    HabilitaItensCliente(false);
    for (const char* n : {"mnuclieFicha", "mnuCliAltera", "mnuexcluiCli", "mnufechar"})
        EXPECT_FALSE(acao(n)->isEnabled()) << n;
}

TEST_F(HeaderMenuTest, ClosingAClientDisablesTheFourClientItems) {
    InstalaNavegacao();
    // Goes through the hook that other windows use, not the function directly. The hook is filled
    // by InstalaNavegacao, and calling it empty would throw.
    habilitaItensCliente()(true);
    // Only two of the four items are checked before closing, because the other two wait for
    // targets that are not registered here and would be off in either case.
    EXPECT_TRUE(acao("mnuexcluiCli")->isEnabled());
    EXPECT_TRUE(acao("mnufechar")->isEnabled());
    FechaCliente();
    for (const char* n : {"mnuclieFicha", "mnuCliAltera", "mnuexcluiCli", "mnufechar"})
        EXPECT_FALSE(acao(n)->isEnabled()) << n;
}

TEST_F(HeaderMenuTest, DeletingTheClientIsShownDisabledWhileItHasOpenTitles) {
    InstalaNavegacao();
    // Client 77 must start without titles, so that the single open one inserted next decides the
    // result.
    db::executar(quelvar::strConn, QStringLiteral("DELETE FROM digitacao WHERE cli_id = 77"));
    db::executar(quelvar::strConn,
                 QStringLiteral("INSERT INTO digitacao (vencimento, operacao_id, cli_id, baixado) VALUES "
                                "('2025-01-10', 1, 77, 0)"));
    IDR_CLIENTE = 77;
    habilitaItensCliente()(true);
    // Another section's menu does not count the titles; the clients' button's menu does.
    frmHeader::menus()(QStringLiteral("BTmnuOper"));
    EXPECT_TRUE(acao("mnuexcluiCli")->isEnabled());
    frmHeader::menus()(QStringLiteral("BTmnuClie"));
    // The titles are counted when the clients' menu is about to open, not when the client is
    // opened. That is why the item was still enabled a moment ago.
    EXPECT_FALSE(acao("mnuexcluiCli")->isEnabled());
    EXPECT_EQ(acao("mnuexcluiCli")->toolTip(), "O cliente tem títulos em aberto: não pode ser excluído.");
    EXPECT_TRUE(acao("mnufechar")->isEnabled());
    // Settled: the item can act again.
    db::executar(quelvar::strConn, QStringLiteral("UPDATE digitacao SET baixado = 1 WHERE cli_id = 77"));
    frmHeader::menus()(QStringLiteral("BTmnuClie"));
    EXPECT_TRUE(acao("mnuexcluiCli")->isEnabled());
    // The explanation has to go together with the disabled state, or an enabled item would still
    // say that it cannot be used.
    EXPECT_NE(acao("mnuexcluiCli")->toolTip(), "O cliente tem títulos em aberto: não pode ser excluído.");
    db::executar(quelvar::strConn, QStringLiteral("DELETE FROM digitacao WHERE cli_id = 77"));
    IDR_CLIENTE = 0;
}

TEST_F(HeaderMenuTest, OnlyOneContractItemIsVisibleByTheCompanyName) {
    for (const char* empresa : {"FUNDO ALFA RECEBIVEIS", "Fundo Alfa"}) {
        SCOPED_TRACE(empresa);
        // Both the window and the items are dropped before the company changes, and the next
        // acao() call builds the menu again under the new name.
        Janelas::descarregarTodas();
        DescarregaItensMenu();
        IDR_EMPRESA = empresa;
        // The comparison is case-sensitive: "FUNDO ALFA RECEBIVEIS" selects the receivables
        // contract, while "Fundo Alfa" selects the other one.
        const bool fundo = QString(empresa).startsWith("FUNDO");
        EXPECT_EQ(acao("mnuContratoRecebiveis")->isVisible(), fundo);
        EXPECT_EQ(acao("mnuContZizuzedav")->isVisible(), !fundo);
    }
}

TEST_F(HeaderMenuTest, HeaderButtonsPopTheirMenusUnderTheButton) {
    InstalaNavegacao();
    Conectado = false;  // no clock check against the server here
    frmHeader& header = Janelas::obter<frmHeader>();
    header.LigaTimer();
    header.show();
    // Positions on the screen are meaningful only once the window is exposed, so the test stops
    // here otherwise.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    const struct {
        QPushButton* botao;
        const char* menu;
        const char* primeiro;
    } casos[] = {
        {header.BTmnuClie, "mnuClientes", "Abrir..."},   {header.BTmnuConfig, "mnuconfig", "Configurações Gerais"},
        {header.BTmnuRisco, "mnurisco", "Cliente..."},   {header.BTmnuGeren, "mnuacessorios", "Backup"},
        {header.BTmnuCaixa, "mnuCaixa", "Caixa"},        {header.BTmnuOper, "mnuOper", "Nova Planilha..."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.menu);
        QTest::mouseClick(c.botao, Qt::LeftButton);
        QMenu* m = menu().menu(c.menu);
        ASSERT_NE(m, nullptr);
        // The menu may appear only after further events are handled, so its visibility is waited
        // for instead of read at once.
        ASSERT_TRUE(QTest::qWaitFor([m] { return m->isVisible(); }));
        EXPECT_EQ(m->actions().first()->text(), u(c.primeiro));
        // The expected corner is the button's left edge, and its bottom edge plus ten twips. A
        // button's position is relative to its parent, so mapping it through the header takes the
        // header as that parent.
        const QPoint esperado =
            header.mapToGlobal(QPoint(c.botao->x(), c.botao->y() + c.botao->height() + Twips(10)));
        EXPECT_EQ(m->pos().y(), esperado.y());
        // Unless the screen's edge pushes it back.
        if (esperado.x() + m->width() <= m->screen()->geometry().right()) {
            EXPECT_EQ(m->pos().x(), esperado.x());
        }
        // A screenshot can be taken meanwhile.
        if (qEnvironmentVariableIsSet("QUELVAR_CAPTURA_MS") && QString(c.menu) == "mnuOper")
            QTest::qWait(qEnvironmentVariableIntValue("QUELVAR_CAPTURA_MS"));
        // An open popup takes the mouse, so it is closed before the next button is clicked.
        m->hide();
    }
}

}  // namespace
