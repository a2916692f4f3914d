/*
 * Loads client records from the demo database and checks what the loading leaves behind: the
 * returned record, the current-client globals and the set of enabled menu items. Two loaders are
 * compared, since CarregaClienteFicha fills the name and document but not the id, while
 * CarregaFichaClienteDados sets the id and enables fewer items. The remaining tests drive the
 * message boxes through the scripted prompter, where an answer is queued before the call that asks
 * for it.
 */
#include "ficha_cliente.h"

#include "ficha_banco.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class FichaClienteTest : public FichaBanco {
protected:
    // The names come back in the fixed order of this list, not in menu order, so the tests can
    // compare whole lists. An item that is enabled but not listed here goes unnoticed.
    static QStringList itensHabilitados() {
        QStringList r;
        for (const char* i : {"mnuclieFicha", "mnuCliAltera", "mnufechar", "mnuexcluiCli"})
            if (ItemHabilitado(QString::fromLatin1(i))) r << QString::fromLatin1(i);
        return r;
    }
};

TEST_F(FichaClienteTest, HeaderLineNamesTheDocumentByItsLength) {
    struct Caso {
        const char* armazenado;
        const char* rotulo;
    };
    // Stored documents carry a leading 1 that is dropped before masking: 112345678909 becomes
    // 12345678909, shown as 123.456.789-09. A short number fills the CPF mask from the right, so
    // 1123 leaves 123 and shows as 1-23 at the end. A stored 0 gives the empty mask.
    const Caso casos[] = {
        {"111222333000181", "Cliente: ALFA  -  CNPJ: 11.222.333/0001-81"},
        {"112345678909", "Cliente: ALFA  -  CPF: 123.456.789-09"},
        {"1123", "Cliente: ALFA  -  CPF:    .   .  1-23"},
        {"0", "Cliente: ALFA  -  CPF:    .   .   -  "},
    };
    for (const Caso& c : casos) EXPECT_EQ(RotuloCliente("ALFA", c.armazenado), c.rotulo) << c.armazenado;
}

TEST_F(FichaClienteTest, FillingMakesTheClientCurrentAndEnablesTheFourItems) {
    // Baseline before any client is loaded: closing is already enabled, so the loading accounts
    // for only the other three items.
    ASSERT_EQ(itensHabilitados(), QStringList({"mnufechar"}));
    const FichaCliente f = CarregaClienteFicha(strConn(), 3);
    EXPECT_TRUE(f.achado);
    EXPECT_EQ(f.nome, "JOAO DA SILVA");
    EXPECT_EQ(f.rotulo, "Cliente: JOAO DA SILVA  -  CPF: 123.456.789-09");
    EXPECT_EQ(IDR_NOME_CLIENTE, "JOAO DA SILVA");
    EXPECT_EQ(IDR_CNPJ_CLIENTE, 112345678909LL);
    EXPECT_EQ(IDR_CLIENTE, 0);  // the callers set it
    EXPECT_EQ(itensHabilitados(), QStringList({"mnuclieFicha", "mnuCliAltera", "mnufechar", "mnuexcluiCli"}));
}

TEST_F(FichaClienteTest, BlacklistMarkIsReadFromCliDados) {
    // Client 9 gets no cli_dados row, so the record must be found even without one. The value 2
    // given to client 2 shows that a nonzero mark is not enough to count as blacklisted.
    executa("INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (?, ?, ?)", {9, "SEM DADOS", 112345678909LL});
    executa("UPDATE cli_dados SET lista_negra = 2 WHERE cli_id = 2");
    struct Caso {
        qint64 id;
        bool listaNegra;
    };
    for (const Caso c : {Caso{1, false}, Caso{2, false}, Caso{4, true}, Caso{9, false}}) {
        const FichaCliente f = CarregaClienteFicha(strConn(), c.id);
        EXPECT_TRUE(f.achado) << c.id;
        EXPECT_EQ(f.listaNegra, c.listaNegra) << c.id;
    }
    // Loading the blacklisted client 4 reports it only through the flag; the warning itself is the
    // separate call AvisaListaNegra.
    EXPECT_TRUE(p_.mensagens.isEmpty());
}

TEST_F(FichaClienteTest, AClientWithoutItsRowChangesNothing) {
    // Marker values that a failed load must leave alone; with empty globals, a wrongful clearing
    // would pass unseen.
    IDR_NOME_CLIENTE = "ANTES";
    IDR_CNPJ_CLIENTE = 7;
    const FichaCliente f = CarregaClienteFicha(strConn(), 99);
    EXPECT_FALSE(f.achado);
    EXPECT_EQ(IDR_NOME_CLIENTE, "ANTES");
    EXPECT_EQ(IDR_CNPJ_CLIENTE, 7);
    EXPECT_EQ(itensHabilitados(), QStringList({"mnufechar"}));
}

TEST_F(FichaClienteTest, CarregaFichaClienteSetsTheIdAndThreeItemsButNotDeletion) {
    struct Caso {
        qint64 id;
        const char* rotulo;
    };
    for (const Caso c : {Caso{2, "Cliente: DISTRIBUIDORA BETA S/A  -  CNPJ: 45.678.912/0001-55"}, Caso{0, ""}}) {
        // Without this reset the items enabled by the first case would still be on and the second
        // would prove nothing. That second case, id 0, yields an empty label yet still enables the
        // same items.
        DescarregaItensMenu();
        EXPECT_EQ(CarregaFichaClienteDados(strConn(), c.id), c.rotulo) << c.id;
        EXPECT_EQ(IDR_CLIENTE, c.id);
        EXPECT_EQ(itensHabilitados(), QStringList({"mnuclieFicha", "mnuCliAltera", "mnufechar"})) << c.id;
    }
    // This loader returns the label but leaves the name global as the fixture cleared it.
    EXPECT_TRUE(IDR_NOME_CLIENTE.isEmpty());
}

TEST_F(FichaClienteTest, ClosingQuestionsNameTheOpenWindow) {
    struct Caso {
        SubJanelaFicha qual;
        const char* texto;
        Resposta resposta;
    };
    const Caso casos[] = {
        {SubJanelaFicha::Cadastro, "Existe um cadastro aberto, deseja que ele seja fechado?", Resposta::Yes},
        {SubJanelaFicha::Socios, "Existe um cadastro de sócio aberto, deseja que ele seja fechado?", Resposta::No},
        {SubJanelaFicha::Fiador, "Existe um cadastro de fiador aberto, deseja que ele seja fechado?", Resposta::Yes},
    };
    for (const Caso& c : casos) {
        p_.mensagens.clear();
        p_.respostas.enqueue(c.resposta);
        EXPECT_EQ(ConfirmaFechaSubJanela(c.qual), c.resposta == Resposta::Yes) << c.texto;
        ASSERT_EQ(p_.mensagens.size(), 1);
        EXPECT_EQ(p_.mensagens[0].texto, QString::fromUtf8(c.texto));
        EXPECT_EQ(p_.mensagens[0].titulo, "Atenção");
        EXPECT_EQ(p_.mensagens[0].icone, Icone::Pergunta);
        EXPECT_EQ(p_.mensagens[0].botoes, Botoes::YesNo);
    }
}

TEST_F(FichaClienteTest, BlacklistWarning) {
    AvisaListaNegra();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Cliente na Lista Negra!!!");
    EXPECT_EQ(p_.mensagens[0].titulo, "Atenção!!!");
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Critico);
    EXPECT_EQ(p_.mensagens[0].botoes, Botoes::Ok);
}

}  // namespace
