/*
 * Tests the client's registration page against the database: loading the row with the list of
 * representatives, and saving it back. SalvaCadastroCliente is used where only the stored columns
 * matter, GravaCadastroCliente where the message and the true or false result matter too. Most
 * tests load first, change a few fields and save, since a save writes the page as a whole.
 * Messages are read from the fixture's recorded list.
 */
#include "cadastro_cliente.h"

#include "ficha_banco.h"
#include "ficha_cliente.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class CadastroClienteTest : public FichaBanco {
protected:
    void SetUp() override {
        FichaBanco::SetUp();
        // ZECA goes in before ANA and with the higher id, so neither insertion order from first to
        // last nor name order can be confused in the list.
        executa("INSERT INTO representante (rep_id, nome) VALUES (?, ?), (?, ?)", {7, "ZECA", 5, "ANA"});
    }
};

TEST_F(CadastroClienteTest, LoadShowsTheRowAndTheRepresentativesByName) {
    // The CEP is given as a number, which has no leading zero: 1310100 must load as the eight
    // characters "01310100".
    executa("UPDATE cli_dados SET rep_id = 7, cep = 1310100 WHERE cli_id = 1");
    const CadastroCarregado c = LeCadastroCliente(strConn(), 1);
    ASSERT_TRUE(c.linhaAchada);
    const DadosCadastro& d = c.dados;
    EXPECT_EQ(d.fantasia, "ALFA");
    EXPECT_EQ(d.ie_rg, "110042490114");
    EXPECT_EQ(d.cep, "01310100");
    EXPECT_EQ(d.endereco, "AVENIDA PAULISTA, 1500");
    EXPECT_EQ(d.complemento, "SALA 41");
    EXPECT_EQ(d.fax, "");
    EXPECT_EQ(d.contrato_data_2, "12/01/2026");
    EXPECT_EQ(d.contrato_data_fundo, "");
    // Compared with an optional that holds false, so a field without a value would fail here.
    EXPECT_EQ(d.lista_negra, std::optional<bool>(false));
    ASSERT_EQ(c.representantes.size(), 3);
    // "Nenhum" with id 0 comes ahead of the names in order, which moves ANA to index 1 and ZECA,
    // id 7, to index 2.
    EXPECT_EQ(c.representantes[0].nome, "Nenhum");
    EXPECT_EQ(c.representantes[0].rep_id, 0);
    EXPECT_EQ(c.representantes[1].nome, "ANA");
    EXPECT_EQ(c.representantes[2].nome, "ZECA");
    EXPECT_EQ(IndiceRepresentante(c.representantes, d.rep_id), 2);
}

// An id missing from the list selects "Nenhum". Saving then takes the id of that entry, so the 99
// in the column is replaced by 0.
TEST_F(CadastroClienteTest, UnknownRepresentativeShowsNenhumAndSavesZero) {
    executa("UPDATE cli_dados SET rep_id = 99 WHERE cli_id = 2");
    const CadastroCarregado c = LeCadastroCliente(strConn(), 2);
    const int i = IndiceRepresentante(c.representantes, c.dados.rep_id);
    EXPECT_EQ(c.representantes[i].nome, "Nenhum");
    DadosCadastro d = c.dados;
    d.rep_id = c.representantes[i].rep_id;
    SalvaCadastroCliente(strConn(), 2, d);
    EXPECT_EQ(valor("SELECT rep_id FROM cli_dados WHERE cli_id = 2").toInt(), 0);
}

// Each optional field is emptied in turn and saved, and its column must keep the value it had
// before. The pointer to member ties the field to its column, so a new optional field needs one
// more line in the table.
TEST_F(CadastroClienteTest, EmptyBoxesKeepTheirColumnsOnlyWhereTheRuleSaysSo) {
    using Campo = QString DadosCadastro::*;
    struct Caso {
        Campo campo;
        const char* coluna;
    };
    const Caso opcionais[] = {
        {&DadosCadastro::fantasia, "fantasia"},       {&DadosCadastro::ie_rg, "ie_rg"},
        {&DadosCadastro::cep, "cep"},                 {&DadosCadastro::bairro, "bairro"},
        {&DadosCadastro::complemento, "complemento"}, {&DadosCadastro::cidade, "cidade"},
        {&DadosCadastro::uf, "uf"},                   {&DadosCadastro::fone, "fone"},
        {&DadosCadastro::celular, "celular"},         {&DadosCadastro::fax, "fax"},
        {&DadosCadastro::email, "email"},             {&DadosCadastro::contato, "contato"},
        {&DadosCadastro::observacoes, "observacoes"}, {&DadosCadastro::contrato_data_2, "contrato_data_2"},
        {&DadosCadastro::contrato_data_fundo, "contrato_data_fundo"},
    };
    // Gives these columns a value first: a kept value can only be told from an emptied one when
    // there is something to keep. The rep_id of 5 serves the last part, where it must become 0.
    executa("UPDATE cli_dados SET fax = 'F', observacoes = 'OBS', contrato_data_fundo = '2026-03-02', rep_id = 5 "
            "WHERE cli_id = 1");
    for (const Caso& c : opcionais) {
        const QString sql = QStringLiteral("SELECT %1 FROM cli_dados WHERE cli_id = 1").arg(c.coluna);
        const QVariant antes = valor(sql);
        ASSERT_FALSE(antes.isNull()) << c.coluna;
        // Loaded afresh in each round, so only the field under test is empty and the others are
        // written back as they were.
        DadosCadastro d = LeCadastroCliente(strConn(), 1).dados;
        d.*(c.campo) = QString();
        SalvaCadastroCliente(strConn(), 1, d);
        EXPECT_EQ(valor(sql), antes) << c.coluna;
    }
    // The address, the representative and the blacklist mark are always written.
    executa("UPDATE cli_dados SET lista_negra = 1 WHERE cli_id = 1");
    DadosCadastro vazio;
    SalvaCadastroCliente(strConn(), 1, vazio);
    QSqlQuery q = db::executar(strConn(), "SELECT endereco, rep_id, lista_negra, excluido, fantasia FROM cli_dados "
                                          "WHERE cli_id = 1");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "");
    EXPECT_EQ(q.value(1).toInt(), 0);
    EXPECT_EQ(q.value(2).toInt(), 0);
    EXPECT_EQ(q.value(3).toInt(), 0);
    // fantasia was empty in the same save and still keeps its text, unlike endereco, which is now
    // empty.
    EXPECT_EQ(q.value(4).toString(), "ALFA");
}

TEST_F(CadastroClienteTest, SaveWritesTextsAsTypedDatesAsDatesAndTheMark) {
    DadosCadastro d = LeCadastroCliente(strConn(), 3).dados;
    // The apostrophe must reach the column as typed. The count at the end looks for that exact
    // text and finds one row, so the save touched no other client.
    d.fantasia = "D'AVILA";
    d.cep = "01305000";
    d.contrato_data_2 = "31/01/2026";
    d.contrato_data_fundo = "02/03/2026";
    d.rep_id = 7;
    d.lista_negra = true;
    ASSERT_TRUE(GravaCadastroCliente(strConn(), 3, d));
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Dados Processados.");
    EXPECT_EQ(p_.mensagens[0].titulo, "Atenção");
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Informacao);

    const CadastroCarregado c = LeCadastroCliente(strConn(), 3);
    EXPECT_EQ(c.dados.fantasia, "D'AVILA");
    EXPECT_EQ(c.dados.cep, "01305000");
    EXPECT_EQ(c.dados.contrato_data_2, "31/01/2026");
    EXPECT_EQ(c.dados.contrato_data_fundo, "02/03/2026");
    EXPECT_EQ(c.dados.rep_id, 7);
    EXPECT_TRUE(ListaNegraCliente(strConn(), 3));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM cli_dados WHERE fantasia = ?", {"D'AVILA"}).toInt(), 1);
}

// The new fantasia is acceptable by itself, but it travels in the same save as the CEP "ABC",
// which the database refuses. It must therefore still read "ALFA" afterwards.
TEST_F(CadastroClienteTest, ARefusedStatementShowsTheErrorAndStoresNothing) {
    DadosCadastro d = LeCadastroCliente(strConn(), 1).dados;
    d.fantasia = "NOVO";
    d.cep = "ABC";
    EXPECT_FALSE(GravaCadastroCliente(strConn(), 1, d));
    ASSERT_EQ(p_.mensagens.size(), 1);
    const QStringList linhas = p_.mensagens[0].texto.split("\r\n");
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas[0], "Não foi Possível Realizar sua Requisição, um Erro ocorreu durante o Processamento.");
    EXPECT_EQ(linhas[1], "Se o erro persistir reinicie seu Computador");
    EXPECT_EQ(linhas[2], "Erro: " + QString::number(db::kErroProvedor));
    // The description comes from the database, so only its label is compared. The label has 11
    // characters, and a longer line means that some text follows it.
    EXPECT_TRUE(linhas[3].startsWith("Descrição: ") && linhas[3].size() > 11);
    EXPECT_EQ(linhas[4], "Componente: QODBC");
    EXPECT_EQ(p_.mensagens[0].titulo, "Atenção");
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Critico);
    EXPECT_EQ(valor("SELECT fantasia FROM cli_dados WHERE cli_id = 1").toString(), "ALFA");
}

// A save that matches no row is not an error: it returns true and shows its one message, yet
// creates nothing in cli_dados. The default rep_id finds "Nenhum" at index 0.
TEST_F(CadastroClienteTest, AClientWithoutItsRowGetsNenhumAndASaveThatStoresNothing) {
    executa("INSERT INTO clientes (cli_id, nome) VALUES (?, ?)", {9, "SEM DADOS"});
    const CadastroCarregado c = LeCadastroCliente(strConn(), 9);
    EXPECT_FALSE(c.linhaAchada);
    ASSERT_EQ(c.representantes.size(), 3);
    EXPECT_EQ(IndiceRepresentante(c.representantes, c.dados.rep_id), 0);
    DadosCadastro d = c.dados;
    d.endereco = "RUA A";
    EXPECT_TRUE(GravaCadastroCliente(strConn(), 9, d));
    EXPECT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM cli_dados WHERE cli_id = 9").toInt(), 0);
}

}  // namespace
