// The client picker with the real hub, header bar and menu, installed as Zizuzedav
// installs them.
#include "frm_cadastrados.h"
#include "busca_teste.h"

#include "alvos.h"
#include "banco.h"
#include "banco_teste.h"
#include "cliente_atual.h"
#include "estado.h"
#include "frmClientesGerenciador.h"
#include "frmHeader.h"
#include "instala_ficha.h"
#include "janelas.h"
#include "menu.h"
#include "navegacao.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "registro.h"

#include <QTest>
#include <gtest/gtest.h>
#include <string>

using namespace quelvar;
using namespace quelvar::teste;

using quelvar::teste::processa;
using quelvar::teste::clicaLinha;

namespace {

// Menu items expected to be enabled once a client is opened from the picker, and disabled after
// FechaCliente. The last one differs when a client is opened by id, which is why one test lists
// the other three separately.
const char* const kItens[] = {"mnuclieFicha", "mnuCliAltera", "mnufechar", "mnuexcluiCli"};

class FrmCadastradosFichaTest : public BancoTeste {
protected:
    // The database is rebuilt once for the whole suite. A failure is caught and kept as text, so
    // that SetUp can fail each test with the reason.
    static void SetUpTestSuite() {
        BancoTeste::SetUpTestSuite();
        try {
            recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/demo.sql"});
        } catch (const std::exception& e) {
            erro() = e.what();
        }
    }
    // A static local is built on first use and needs no definition outside the class.
    static std::string& erro() {
        static std::string e;
        return e;
    }
    void SetUp() override {
        BancoTeste::SetUp();
        ASSERT_TRUE(erro().empty()) << erro();
        ASSERT_TRUE(pastas_.valida());
        SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\Config", "PrevInstance", "1");
        // The qualified name is needed: inside the fixture, plain strConn means the inherited
        // function, not the global that the windows read.
        quelvar::strConn = strConn();
        Conectado = false;
        // Clients above 4 are leftovers of quick creation. The rows that refer to a client go
        // before the client itself, and the tests can then count on ids 1 to 4 alone.
        db::executar(strConn(), "DELETE FROM cli_dados_fiador WHERE cli_id > 4");
        db::executar(strConn(), "DELETE FROM cli_dados WHERE cli_id > 4");
        db::executar(strConn(), "DELETE FROM clientes WHERE cli_id > 4");
        InstalaNavegacao();
        InstalaSeletores();
        InstalaSeletorClientes();
        InstalaFichaCliente();
        Janelas::obter<frmHeader>();
    }
    void TearDown() override {
        // Windows are unloaded first, while the registered targets and hooks they may call are
        // still in place; after that the hooks and globals are emptied for the next test.
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        habilitaItensCliente() = {};
        exibeJanela() = {};
        janelaEspera() = {};
        frmHeader::menus() = {};
        DescarregaItensMenu();
        IDR_CLIENTE = 0;
        IDR_NOME_CLIENTE.clear();
        IDR_CNPJ_CLIENTE = 0;
        FichaClienteAberta = CadastroClienteAberto = SociosClienteAberto = FiadorClienteAberto = false;
        ModoSelecao = false;
        quelvar::strConn.clear();
    }
    static QString cabecalho() { return Janelas::obter<frmHeader>().lbcliente->text(); }
    static frmClientesGerenciador* hub() {
        // Asking obter for a hub that is not loaded would create one, so a null pointer reports
        // its absence instead.
        return Janelas::carregada<frmClientesGerenciador>() ? &Janelas::obter<frmClientesGerenciador>() : nullptr;
    }
    PastasTeste pastas_;
    PrompterRoteiro p_;
};

TEST_F(FrmCadastradosFichaTest, OpeningAClientWritesTheHeaderInTheCpfOrTheCnpjForm) {
    struct Caso {
        int linha;
        qint64 id;
        QString rotulo;
        qint64 cnpj;
    };
    // Rows do not follow the ids: row 3 is client 3 but row 0 is client 1. The expected number is
    // a 1 followed by the document's digits, eleven for a CPF (112345678909) and fourteen for a
    // CNPJ (111222333000181); the header shows it without the 1.
    const Caso casos[] = {
        {3, 3, "Cliente: JOAO DA SILVA  -  CPF: 123.456.789-09", 112345678909},
        {0, 1, "Cliente: COMERCIAL ALFA LTDA  -  CNPJ: 11.222.333/0001-81", 111222333000181},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.rotulo.toStdString());
        frm_cadastrados& f = Janelas::obter<frm_cadastrados>();
        f.show();
        clicaLinha(f, c.linha);
        processa();
        EXPECT_EQ(IDR_CLIENTE, c.id);
        EXPECT_EQ(IDR_CNPJ_CLIENTE, c.cnpj);
        EXPECT_EQ(cabecalho(), c.rotulo);
        ASSERT_NE(hub(), nullptr);
        // Opening from the picker also shows the hub, unlike a bare CarregaCliente call.
        EXPECT_TRUE(hub()->isVisible());
        EXPECT_EQ(hub()->txIDCLIENTE->text(), QString::number(c.id));
        for (const char* item : kItens) EXPECT_TRUE(ItemHabilitado(item)) << item;
        EXPECT_TRUE(p_.mensagens.isEmpty());
    }
}

TEST_F(FrmCadastradosFichaTest, FechaClienteAfterOpeningResetsEverything) {
    frm_cadastrados& f = Janelas::obter<frm_cadastrados>();
    f.show();
    clicaLinha(f, 3);
    processa();
    // Confirms that a client really was open, or the reset checks below would pass without proving
    // anything.
    ASSERT_EQ(IDR_CLIENTE, 3);
    ASSERT_TRUE(FichaClienteAberta);

    FechaCliente();
    processa();
    EXPECT_EQ(IDR_CLIENTE, 0);
    EXPECT_EQ(IDR_NOME_CLIENTE, "");
    EXPECT_EQ(IDR_CNPJ_CLIENTE, 0);
    EXPECT_EQ(cabecalho(), "Nenhum Cliente Selecionado");
    for (const char* item : kItens) EXPECT_FALSE(ItemHabilitado(item)) << item;
    EXPECT_FALSE(FichaClienteAberta);
    // The hub must be unloaded, not just hidden.
    EXPECT_EQ(hub(), nullptr);
}

TEST_F(FrmCadastradosFichaTest, QuickCreationOpensTheNewClientInTheHub) {
    frm_cadastrados& f = Janelas::obter<frm_cadastrados>();
    f.show();
    // Lower case and an apostrophe in one name: it must come back in capitals, with the quote
    // surviving the insert.
    QTest::keyClicks(f.txNome, "nova d'avila");
    QTest::keyClicks(f.txCpf_cnpj, "11444777000161");
    QTest::keyClick(f.txCpf_cnpj, Qt::Key_Return);
    processa();
    // The new id lies above the four clients that SetUp leaves in place.
    ASSERT_GT(IDR_CLIENTE, 4);
    // Creating a client also creates its guarantor row, exactly one.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM cli_dados_fiador WHERE cli_id = ?", {IDR_CLIENTE}).toInt(), 1);
    ASSERT_NE(hub(), nullptr);
    EXPECT_TRUE(hub()->isVisible());
    EXPECT_EQ(hub()->txCLIENTE->text(), "NOVA D'AVILA");
    EXPECT_EQ(cabecalho(), "Cliente: NOVA D'AVILA  -  CNPJ: 11.444.777/0001-61");
    EXPECT_FALSE(Janelas::carregada<frm_cadastrados>());
}

TEST_F(FrmCadastradosFichaTest, ABlacklistedClientIsWarnedAbout) {
    frm_cadastrados& f = Janelas::obter<frm_cadastrados>();
    f.show();
    clicaLinha(f, 2);
    processa();
    // Row 2 of the picker is client 4, the blacklisted one.
    ASSERT_EQ(IDR_CLIENTE, 4);
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Cliente na Lista Negra!!!");
    EXPECT_EQ(p_.mensagens[0].titulo, "Atenção!!!");
}

TEST_F(FrmCadastradosFichaTest, OpeningByIdClosesThePickerAndLeavesExcluirAlone) {
    Janelas::obter<frm_cadastrados>().show();
    ASSERT_TRUE(RegistroAlvos::chamar("CarregaFichaCliente", {QVariant(qlonglong(3))}));
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_cadastrados>());
    EXPECT_EQ(IDR_CLIENTE, 3);
    EXPECT_EQ(cabecalho(), "Cliente: JOAO DA SILVA  -  CPF: 123.456.789-09");
    // Opening by id leaves this item as it was, disabled since the start, whereas opening from the
    // picker enables it.
    EXPECT_FALSE(ItemHabilitado("mnuexcluiCli"));

    // Closing first disables the items again, so the state checked below comes from the call with
    // id 0.
    FechaCliente();
    // Id 0 is accepted and leaves no client current and the header at its empty text, yet the
    // three items listed below are enabled.
    ASSERT_TRUE(RegistroAlvos::chamar("CarregaFichaCliente", {QVariant(qlonglong(0))}));
    EXPECT_EQ(IDR_CLIENTE, 0);
    EXPECT_EQ(cabecalho(), "Nenhum Cliente Selecionado");
    for (const char* item : {"mnuclieFicha", "mnuCliAltera", "mnufechar"}) EXPECT_TRUE(ItemHabilitado(item)) << item;
    EXPECT_FALSE(ItemHabilitado("mnuexcluiCli"));
}

}  // namespace
