#include "abridor_falso.h"
#include "nav_teste.h"
#include "senha.h"

#include <QSet>
#include <map>
#include <memory>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Texts in quotes, numbers bare: "" and no argument differ.
QString textoArgumentos(const QVariantList& a) {
    QStringList r;
    for (const QVariant& v : a)
        r << (v.typeId() == QMetaType::QString ? QLatin1Char('"') + v.toString() + QLatin1Char('"') : v.toString());
    // An empty string gives (""), no argument gives () and the number 12 gives (12).
    return QLatin1Char('(') + r.join(QLatin1Char(',')) + QLatin1Char(')');
}

class MenuTest : public NavegacaoBanco {
protected:
    // The hooks are set after the base SetUp and write to this test's own list. A modal window is
    // marked by a suffix, so a test can tell the two ways of showing apart.
    void SetUp() override {
        NavegacaoBanco::SetUp();
        exibeJanela() = [this](QObject* w, bool modal) {
            eventos << QStringLiteral("janela:") + w->objectName() + (modal ? QStringLiteral(":modal") : QString());
        };
        janelaEspera() = [this](bool on) { eventos << (on ? QStringLiteral("espera:on") : QStringLiteral("espera:off")); };
    }

    // Registers a routine that only records its name and arguments. Registering the same name
    // again replaces the earlier target, which a later test uses to put a failing routine in
    // place.
    void rotina(const QString& alvo) {
        RegistroAlvos::registrar(alvo, [this, alvo](const QVariantList& a) {
            eventos << QStringLiteral("chama:") + alvo + textoArgumentos(a);
        });
    }
    // Creates one object per name and reuses it on later calls. The map owns the object and the
    // registry gets only a function returning its pointer, so the object must outlive any use of
    // the target.
    void janela(const QString& alvo) {
        auto& w = janelas_[alvo];
        if (!w) {
            w = std::make_unique<QObject>();
            w->setObjectName(alvo);
        }
        QObject* p = w.get();
        RegistroAlvos::registrarJanela(alvo, [p] { return p; });
    }
    // Every target the item waits for: windows as windows, the rest as routines.
    void registraAlvosDe(const QString& chave) {
        const ItemMenu* i = ItemPorChave(chave);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(i, nullptr) << chave.toStdString();
        for (const QString& a : i->alvos()) {
            // Only the item's own target can be a window. The other names it waits for, such as
            // frmGeraContrato.ProcuraCliente, are routines called around it.
            if (a == i->alvo && i->tipo == TipoItem::Janela)
                janela(a);
            else
                rotina(a);
        }
    }

    // Windows, wait window and calls share one list, so their order relative to each other can be
    // compared.
    QStringList eventos;
    std::map<QString, std::unique_ptr<QObject>> janelas_;
};

// The keys seen so far are kept while walking the table in order. Finding the parent among them
// proves that it comes earlier, not just that it exists. Items without a parent must be menus
// themselves.
TEST_F(MenuTest, TableHasUniqueKeysParentsBeforeChildrenAndTheSixSections) {
    QSet<QString> vistas;
    for (const ItemMenu& i : ItensMenu()) {
        SCOPED_TRACE(i.chave().toStdString());
        EXPECT_FALSE(vistas.contains(i.chave()));
        if (!i.pai.isEmpty()) {
            const ItemMenu* pai = ItemPorChave(i.pai);
            ASSERT_NE(pai, nullptr);
            EXPECT_EQ(pai->tipo, TipoItem::Menu);
            EXPECT_TRUE(vistas.contains(i.pai));
        } else {
            EXPECT_EQ(i.tipo, TipoItem::Menu);
        }
        // The log text is built from the name.
        if (i.log) {
            EXPECT_FALSE(i.nome.isEmpty());
        }
        vistas.insert(i.chave());
    }
    const struct {
        const char* secao;
        const char* menu;
        const char* legenda;
    } secoes[] = {
        {"BTmnuClie", "mnuClientes", "Clientes"},      {"BTmnuOper", "mnuOper", "Operações"},
        {"BTmnuRisco", "mnurisco", "Risco"},           {"BTmnuGeren", "mnuacessorios", "Acessórios"},
        {"BTmnuCaixa", "mnuCaixa", "Caixa"},           {"BTmnuConfig", "mnuconfig", "Configurações"},
    };
    for (const auto& s : secoes) {
        SCOPED_TRACE(s.secao);
        EXPECT_EQ(MenuDaSecao(s.secao), s.menu);
        ASSERT_NE(ItemPorChave(s.menu), nullptr);
        EXPECT_EQ(ItemPorChave(s.menu)->legenda, QString::fromUtf8(s.legenda));
    }
    // A button that belongs to no section gives an empty name.
    EXPECT_EQ(MenuDaSecao("btFecha"), "");
}

// The match is exact in case and position: FUNDOS REUNIDOS counts, while fundo, a leading blank
// and the four letters of FUND do not. The two contract items are opposites, so just one of them
// is visible for any name.
TEST_F(MenuTest, ContractRuleComparesTheFirstFiveCharactersOncePerRun) {
    const struct {
        const char* empresa;
        bool soRecebiveis;
    } casos[] = {
        {"FUNDO DE INVESTIMENTO ALFA", true}, {"FUNDOS REUNIDOS", true}, {"FUNDO", true},
        {"Fundo de Investimento", false},     {"fundo", false},          {"FUND", false},
        {" FUNDO", false},                    {"", false},               {"Alfa Fomento", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.empresa);
        IDR_EMPRESA = QString::fromUtf8(c.empresa);
        // Drops the loaded menu so that the next query applies the rule to the new name; without
        // it the previous case's answer would remain.
        DescarregaItensMenu();
        EXPECT_EQ(ItemVisivel("mnuContratoRecebiveis"), c.soRecebiveis);
        EXPECT_EQ(ItemVisivel("mnuContZizuzedav"), !c.soRecebiveis);
        // The menu stays loaded: a later change of the name changes nothing.
        IDR_EMPRESA = c.soRecebiveis ? QStringLiteral("Outra") : QStringLiteral("FUNDO X");
        EXPECT_EQ(ItemVisivel("mnuContratoRecebiveis"), c.soRecebiveis);
    }
    // Fund mode hides nothing.
    Recebiveis = true;
    IDR_EMPRESA = "Alfa";
    DescarregaItensMenu();
    for (const ItemMenu& i : ItensMenu()) {
        // This item is left out because its visibility follows the company name, not the table.
        // The others must keep the table's value with Recebiveis on.
        if (i.chave() != "mnuContratoRecebiveis") {
            EXPECT_EQ(ItemVisivel(i.chave()), i.visivel) << i.chave().toStdString();
        }
    }
}

TEST_F(MenuTest, ClientItemsFollowTheClientAndAreSwitchedByName) {
    // Without registered targets the items would be disabled for that reason, and the switches
    // tested here would not show.
    for (const char* n : {"mnuclieFicha", "mnuCliAltera", "mnuexcluiCli", "mnufechar"}) registraAlvosDe(n);
    int avisos = 0;
    // The callback refers to a local counter, so it must be cleared before the test ends.
    aoMudarItens() = [&] { ++avisos; };
    const QStringList quatro{"mnuclieFicha", "mnuCliAltera", "mnuexcluiCli", "mnufechar"};
    const auto estados = [&] {
        QList<bool> r;
        for (const QString& n : quatro) r << ItemHabilitado(n);
        return r;
    };
    EXPECT_EQ(estados(), (QList<bool>{false, false, false, true}));  // design time
    HabilitaItensCliente(true);
    EXPECT_EQ(estados(), (QList<bool>{true, true, true, true}));
    HabilitaItemMenu("mnuclieFicha", false);
    EXPECT_EQ(estados(), (QList<bool>{false, true, true, true}));
    HabilitaItensCliente(false);
    // Switching the client items off also takes mnufechar, which was enabled at the start.
    EXPECT_EQ(estados(), (QList<bool>{false, false, false, false}));
    // One notice per switching call, not per item: two calls for the whole group and one by name.
    EXPECT_EQ(avisos, 3);
    HabilitaItemMenu("naoExiste", true);  // an unknown name is ignored
    EXPECT_EQ(avisos, 3);
    aoMudarItens() = {};
}

// The item needs both its window and the ProcuraCliente routine. With only one registered, a click
// leaves no event and no log entry. With both, the routine gets client 12 before the modal window
// opens, and a single log entry is added. Removing one target disables the item again.
TEST_F(MenuTest, AnItemWaitsForEveryTargetItNamesAndDoesNothingMeanwhile) {
    IDR_CLIENTE = 12;
    const int logAntes = textosLog().size();
    EXPECT_FALSE(ItemHabilitado("mnuContZizuzedav"));
    janela("frmGeraContrato");
    EXPECT_FALSE(ItemHabilitado("mnuContZizuzedav"));  // its ProcuraCliente is still missing
    ExecutaItemMenu("mnuContZizuzedav");
    EXPECT_TRUE(eventos.isEmpty());
    EXPECT_EQ(textosLog().size(), logAntes);

    rotina("frmGeraContrato.ProcuraCliente");
    EXPECT_TRUE(ItemHabilitado("mnuContZizuzedav"));
    ExecutaItemMenu("mnuContZizuzedav");
    EXPECT_EQ(eventos, (QStringList{"chama:frmGeraContrato.ProcuraCliente(12)", "janela:frmGeraContrato:modal"}));
    EXPECT_EQ(textosLog().size(), logAntes + 1);

    RegistroAlvos::remover("frmGeraContrato");
    EXPECT_FALSE(ItemHabilitado("mnuContZizuzedav"));
    // Design-disabled items stay disabled whatever is registered.
    EXPECT_FALSE(ItemHabilitado("mnuCmdBanc"));
    EXPECT_FALSE(ItemHabilitado("mnuresgataPlanilha"));
}

// The cases differ in two ways: whether the click is logged although nothing opens, and whether
// the user is told. An empty mensagem stands for silence, as with mnucartarec, which is logged but
// shows no message.
TEST_F(MenuTest, ClientDocumentsWithoutAClientLogAsMarkedAndWarnOrStaySilent) {
    const QString contrato = "Selecione um cliente antes de emitir um contrato em Clientes - Abrir";
    const QString quitacao = QString::fromUtf8("Selecione um cliente antes de emitir uma quitação em Clientes - Abrir");
    const struct {
        const char* item;
        bool log;
        QString mensagem;
    } casos[] = {
        {"mnuContZizuzedav", true, contrato},
        {"mnuContratoRecebiveis", true, contrato},
        {"mnuquitacao", false, quitacao},
        {"mnucartarec", true, QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        // With every target present the item is enabled, so only the absent client can stop it.
        registraAlvosDe(c.item);
        eventos.clear();
        prompter_.mensagens.clear();
        const QStringList antes = textosLog();
        ExecutaItemMenu(c.item);
        EXPECT_TRUE(eventos.isEmpty());
        const QStringList depois = textosLog();
        if (c.log) {
            ASSERT_EQ(depois.size(), antes.size() + 1);
            EXPECT_EQ(depois.last(), QStringLiteral("Menu ") + c.item + QStringLiteral("_Click"));
        } else {
            EXPECT_EQ(depois.size(), antes.size());
        }
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(prompter_.mensagens.isEmpty());
        } else {
            ASSERT_EQ(prompter_.mensagens.size(), 1);
            EXPECT_EQ(prompter_.mensagens[0].texto, c.mensagem);
            EXPECT_EQ(prompter_.mensagens[0].titulo, QString::fromUtf8("Informação"));
            EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Informacao);
            EXPECT_EQ(prompter_.mensagens[0].botoes, Botoes::Ok);
        }
    }
}

TEST_F(MenuTest, SupervisorPasswordGatesPositionAndFlow) {
    // The global holds the hash, while the answers queued below are plain text as typed.
    SenhaSuperv = HashSenha("pomba");
    const struct {
        const char* item;
        const char* janela;
        std::optional<QString> digitada;
        bool mostra;
    } casos[] = {
        {"mnupos", "frmPosicao", QString("pomba"), true},
        {"mnupos", "frmPosicao", QString("pombo"), false},
        {"mnupos", "frmPosicao", std::nullopt, false},
        {"mnuFlux", "frmFluxo", QString("pomba"), true},
        {"mnuFlux", "frmFluxo", QString(""), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.item) + " " + c.digitada.value_or("<cancel>").toStdString());
        registraAlvosDe(c.item);
        eventos.clear();
        prompter_.mensagens.clear();
        // The queued answer is what the password prompt returns; nullopt stands for a cancelled
        // prompt. A wrong, empty or cancelled answer shows one message and no window.
        prompter_.entradas.enqueue(c.digitada);
        ExecutaItemMenu(c.item);
        EXPECT_EQ(eventos, c.mostra ? QStringList{QStringLiteral("janela:") + c.janela} : QStringList{});
        EXPECT_EQ(prompter_.mensagens.size(), c.mostra ? 0 : 1);
    }
    // The other risk items ask nothing.
    registraAlvosDe("mnuvisao");
    ExecutaItemMenu("mnuvisao");
    EXPECT_TRUE(prompter_.entradas.isEmpty());
    EXPECT_EQ(eventos.last(), "janela:frmReceitas");
    // The password is global, so it is cleared to keep it out of later tests.
    SenhaSuperv.clear();
}

// The wait window must go off on both paths, or it would stay up after an error. The database
// error does not leave ExecutaItemMenu: it becomes one message that begins with the kErroProvedor
// number and contains the server's text.
TEST_F(MenuTest, WaitWindowSurroundsTheReportAndGoesEvenWhenTheReportFails) {
    registraAlvosDe("mnurelatvencidos");
    ExecutaItemMenu("mnurelatvencidos");
    EXPECT_EQ(eventos,
              (QStringList{"espera:on", "chama:frmRelatorioHTML.AUTO_Relatorio_vencidos(\"\")", "espera:off"}));

    eventos.clear();
    RegistroAlvos::registrar("frmRelatorioHTML.AUTO_Relatorio_vencidos", [this](const QVariantList&) {
        eventos << "falha";
        throw db::Erro("MySQL server has gone away", "2006", "SELECT 1");
    });
    ExecutaItemMenu("mnurelatvencidos");
    EXPECT_EQ(eventos, (QStringList{"espera:on", "falha", "espera:off"}));
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_TRUE(prompter_.mensagens[0].texto.contains("MySQL server has gone away"));
    EXPECT_TRUE(prompter_.mensagens[0].texto.startsWith(QString::number(db::kErroProvedor)));

    // Reports outside the wait window are called directly.
    eventos.clear();
    registraAlvosDe("mmnu_relat_venc_nome");
    ExecutaItemMenu("mmnu_relat_venc_nome");
    // No wait events here, since this item calls its report without the wait window.
    EXPECT_EQ(eventos, QStringList{"chama:frmRelatorioHTML.AUTO_Relatorio_vencidos_total_nome(\"\")"});
}

TEST_F(MenuTest, CloseDisablesFichaThenClosesTheClient) {
    registraAlvosDe("mnuclieFicha");
    RegistroAlvos::registrar("FechaCliente", [this] {
        eventos << QStringLiteral("FechaCliente ficha=") + (ItemHabilitado("mnuclieFicha") ? "on" : "off");
    });
    HabilitaItensCliente(true);
    ExecutaItemMenu("mnufechar");
    EXPECT_EQ(eventos, QStringList{"FechaCliente ficha=off"});
    // With no client open it runs all the same.
    IDR_CLIENTE = 0;
    ExecutaItemMenu("mnufechar");
    EXPECT_EQ(eventos.size(), 2);
}

TEST_F(MenuTest, ClientRiskPanelIsShownAndLoadedWithZeroWhenNoClientIsOpen) {
    registraAlvosDe("mnuriscClie");
    registraAlvosDe("mnuriscSacado");
    ExecutaItemMenu("mnuriscClie");
    ExecutaItemMenu("mnuriscSacado");
    // The two panels work in opposite orders: the client panel is shown and then loaded, with 0
    // for no client, while the other fills its combo before it is shown.
    EXPECT_EQ(eventos, (QStringList{"janela:frmRiscoCliente", "chama:frmRiscoCliente.CarregaCNPJCliente(0)",
                                    "chama:frmRiscoSacado.carrega_combo_sac()", "janela:frmRiscoSacado"}));
}

TEST_F(MenuTest, SiteItemsHandTheirAddressToTheBrowserAndOtherIndexesDoNothing) {
    AbridorFalso abridor;
    QSet<QString> enderecos;
    // The index in the key selects the address. Each click must add exactly one opening, meant for
    // the browser, and the set afterwards shows that the ten addresses are all different.
    for (int n = 0; n <= 9; ++n) {
        SCOPED_TRACE(n);
        ExecutaItemMenu(QStringLiteral("mnusiteaddr(%1)").arg(n));
        ASSERT_EQ(abridor.abertos.size(), n + 1);
        EXPECT_TRUE(abridor.abertos.last().usaNavegador);
        EXPECT_TRUE(abridor.abertos.last().caminho.startsWith("http")) << abridor.abertos.last().caminho.toStdString();
        enderecos.insert(abridor.abertos.last().caminho);
    }
    EXPECT_EQ(enderecos.size(), 10);
    ExecutaItemMenu("mnusiteaddr(10)");
    ExecutaItemMenu("mnusiteaddr(-1)");
    // Indexes just outside 0 to 9 open nothing, so the count stays at ten.
    EXPECT_EQ(abridor.abertos.size(), 10);
    EXPECT_TRUE(textosLog().isEmpty());
}

}  // namespace
