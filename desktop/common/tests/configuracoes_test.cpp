/*
 * Tests the general settings from the database to the window forms and back, and the loaders that
 * copy them into the program's globals. Settings live in row 1 of configs_empresa and of
 * configs_taxas: LeConfiguracoes turns them into texts, SalvaConfiguracoes writes the texts back
 * in their stored forms, and CarregaEmpresa and CarregaImpostos fill IDR_EMPRESA, ConfigEmpresa
 * and TaxasPadrao. The fixture empties both tables and resets those globals before each test.
 * Answers to questions must be queued before the call that asks them, and ending the program shows
 * up as a ProgramaEncerrado exception.
 */
#include "configuracoes.h"
#include "atualizacoes.h"

#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "programa.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <optional>

using namespace quelvar;
using quelvar::teste::BancoTeste;
using quelvar::teste::PrompterRoteiro;

namespace {

// Both settings rows, with the values the tests vary bound by column name.
void gravaLinhas(const QString& conn, const QVariantMap& empresa, const QVariantMap& taxas) {
    // Both rows get the fixed key 1, so a second call without deleting them first fails on the
    // duplicate key.
    db::executar(conn, "INSERT INTO configs_empresa (configs_empresa_id, empresa) VALUES (?, ?)", {1, "X"});
    db::executar(conn, "INSERT INTO configs_taxas (configs_taxas_id) VALUES (?)", {1});
    // Column names cannot be bound as values, so the map's keys are pasted into the statement and
    // must be real column names; the values are still bound.
    for (auto it = empresa.begin(); it != empresa.end(); ++it)
        db::executar(conn, "UPDATE configs_empresa SET " + it.key() + " = ? WHERE configs_empresa_id = 1",
                     {it.value()});
    for (auto it = taxas.begin(); it != taxas.end(); ++it)
        db::executar(conn, "UPDATE configs_taxas SET " + it.key() + " = ? WHERE configs_taxas_id = 1", {it.value()});
}

// A Double without a value: bound to a statement it writes NULL, which stands for a rate never
// filled in.
const QVariant kNulo = QVariant(QMetaType(QMetaType::Double));

// Every rate the first-use check looks at is filled, so CarregaEmpresa asks nothing unless a test
// blanks one of them.
QVariantMap taxasBasicas() {
    return {{"pis", 0.65}, {"cofins", 3.0}, {"iss", 5.0}, {"irpf", 1.5}, {"iof_pj", 1.5},
            {"cpmf", 0.38}, {"adv", 0.5}, {"fator", 3.5}, {"float_padrao", 2}, {"tempo_adic", 1}};
}

class ConfigTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // The loaders take no connection argument and read this global. The fixture's own
        // strConn() hides its name, hence the qualification.
        quelvar::strConn = strConn();
        db::executar(strConn(), "DELETE FROM configs_empresa");
        db::executar(strConn(), "DELETE FROM configs_taxas");
        // Throwing instead of exiting lets a test observe the end of the program and carry on.
        instalarEncerrador([](int status) { throw ProgramaEncerrado{status}; });
        // With no source installed, the loaders read the database.
        instalarFonteConfiguracoes(nullptr);
        IDR_EMPRESA.clear();
        // Globals outlive a test, so values loaded by an earlier one could make a failed load look
        // right.
        ConfigEmpresa = {};
        TaxasPadrao = {};
    }
    void TearDown() override {
        instalarEncerrador({});
        // A source installed by a test is a local object of that test, so the pointer must not
        // stay behind.
        instalarFonteConfiguracoes(nullptr);
        quelvar::strConn.clear();
    }
    QVariant valor(const QString& sql) { return db::escalar(strConn(), sql); }

    PrompterRoteiro p_;
};

TEST_F(ConfigTest, MissingRowsAreCreatedAsRowOneEvenWithNumberingPastOne) {
    // Uses number 7 and deletes it again, so a row numbered by the server would no longer get 1.
    // The key has to be given when the missing row is created.
    db::executar(strConn(), "INSERT INTO configs_empresa (configs_empresa_id, empresa) VALUES (?, ?)", {7, "velha"});
    db::executar(strConn(), "DELETE FROM configs_empresa");

    const Configuracoes c = LeConfiguracoes(strConn());
    LeConfiguracoes(strConn());  // a second load finds them

    EXPECT_EQ(valor("SELECT COUNT(*) FROM configs_empresa").toInt(), 1);
    EXPECT_EQ(valor("SELECT configs_empresa_id FROM configs_empresa").toInt(), 1);
    // A new row holds a single space as the company name, not an empty text or NULL.
    EXPECT_EQ(valor("SELECT empresa FROM configs_empresa").toString(), " ");
    // A row created now is marked with the version this program expects.
    EXPECT_EQ(valor("SELECT bd_versao FROM configs_empresa").toInt(), kVersaoBanco);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM configs_taxas WHERE configs_taxas_id = 1").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM configs_taxas").toInt(), 1);
    EXPECT_EQ(c.empresa.empresa, " ");
    EXPECT_TRUE(c.taxas.pis.taxa.isEmpty());
    EXPECT_EQ(c.taxas.pis.me, "0");  // an empty flag column shows "0"
    EXPECT_TRUE(FaltamImpostosBasicos(c.taxas));
}

TEST_F(ConfigTest, StoredValuesShowInTheWindowForms) {
    gravaLinhas(strConn(),
                {{"cnpj", "136925814000184"}, {"cep", 1310100}, {"rep_cpf", QVariant(QMetaType(QMetaType::LongLong))},
                 {"cidade", "SÃO PAULO"}},
                {{"pis", 2.5}, {"cofins_ret", 0.125}, {"iss_maior", kNulo}, {"pis_ME", "0"}, {"cofins_ME", "1"},
                 {"mora", 5.0}, {"float_padrao", 30}});
    Configuracoes c = LeConfiguracoes(strConn());
    // The CNPJ is stored as a number with a 1 in front, which keeps its leading zeros:
    // 136925814000184 shows as 36925814000184.
    EXPECT_EQ(c.empresa.cnpj, "36925814000184");
    // The CEP has no such prefix and is padded to eight digits instead, so 1310100 shows as
    // 01310100.
    EXPECT_EQ(c.empresa.cep, "01310100");
    EXPECT_EQ(c.empresa.rep_cpf, "");
    EXPECT_EQ(c.empresa.cidade, "SÃO PAULO");
    EXPECT_EQ(c.taxas.pis.taxa, "2,5");  // as the regional settings write it
    EXPECT_EQ(c.taxas.iss.maior, "");
    EXPECT_EQ(c.taxas.pis.me, "Não");
    EXPECT_EQ(c.taxas.cofins.me, "Sim");
    EXPECT_EQ(c.taxas.iss.me, "0");

    c.empresa.endereco = "RUA A, 10";
    // Changes the fields in place from decimal comma to decimal point, so "2,5" becomes "2.5". The
    // comma in the address must survive.
    Substitue_ponto(c.taxas);
    EXPECT_EQ(c.taxas.pis.taxa, "2.5");
    EXPECT_EQ(c.taxas.cofins.ret, "0.125");
    EXPECT_EQ(c.taxas.mora, "5");
    EXPECT_EQ(c.taxas.float_padrao, "30");
    EXPECT_EQ(c.empresa.endereco, "RUA A, 10");  // only numeric fields change
}

TEST_F(ConfigTest, SaveStoresEachFieldInItsStoredForm) {
    gravaLinhas(strConn(), {}, {});
    Configuracoes c = LeConfiguracoes(strConn());
    // The punctuation is dropped and the 1 put in front before storing.
    c.empresa.cnpj = "36.925.814/0001-84";
    c.empresa.empresa = "D'ÁVILA FOMENTO";
    c.empresa.cep = "01310100";
    c.empresa.endereco = "AV. PAULISTA, 1000";
    // An empty CPF is stored as the prefix alone, the number 1, and reads back as empty.
    c.empresa.rep_cpf = "";
    // Rates are accepted with a comma, as here, or with a point, as in adv.maior below.
    c.taxas.pis.taxa = "0,65";
    c.taxas.cofins.taxa = "3";
    c.taxas.iss.taxa = "";
    c.taxas.adv.maior = "1.25";
    c.taxas.float_padrao = "2";
    c.taxas.pis.me = "0";
    // The words shown in the window are stored as flags: "Sim" as 1 and "Não" as 0.
    c.taxas.cofins.me = "Sim";
    c.taxas.iss.me = "Não";
    c.taxas.adv.meRet = "7";
    SalvaConfiguracoes(strConn(), c);

    QSqlQuery e = db::executar(strConn(), "SELECT cnpj, empresa, cep, endereco, rep_cpf FROM configs_empresa");
    ASSERT_TRUE(e.next());
    EXPECT_EQ(e.value(0).toString(), "136925814000184");
    EXPECT_EQ(e.value(1).toString(), "D'ÁVILA FOMENTO");
    EXPECT_EQ(e.value(2).toLongLong(), 1310100);
    EXPECT_EQ(e.value(3).toString(), "AV. PAULISTA, 1000");
    EXPECT_EQ(e.value(4).toLongLong(), 1);

    QSqlQuery t = db::executar(strConn(),
                               "SELECT pis, cofins, iss, adv_maior, float_padrao, pis_ME, cofins_ME, iss_ME, "
                               "adv_MeRet FROM configs_taxas");
    ASSERT_TRUE(t.next());
    EXPECT_DOUBLE_EQ(t.value(0).toDouble(), 0.65);
    EXPECT_DOUBLE_EQ(t.value(1).toDouble(), 3);
    EXPECT_TRUE(t.value(2).isNull());  // still empty: the first-use check keeps asking
    EXPECT_DOUBLE_EQ(t.value(3).toDouble(), 1.25);
    EXPECT_EQ(t.value(4).toInt(), 2);
    EXPECT_EQ(t.value(5).toString(), "Não");
    EXPECT_EQ(t.value(6).toString(), "1");
    EXPECT_EQ(t.value(7).toString(), "0");
    EXPECT_EQ(t.value(8).toString(), "Sim");

    // Read back: the empty Rep. CPF stays empty, the CNPJ shows its digits.
    const Configuracoes lida = LeConfiguracoes(strConn());
    EXPECT_EQ(lida.empresa.rep_cpf, "");
    EXPECT_EQ(lida.empresa.cnpj, "36925814000184");
    EXPECT_EQ(lida.empresa.cep, "01310100");
    EXPECT_EQ(lida.taxas.cofins.me, "Sim");
}

TEST_F(ConfigTest, EmptyCepIsStoredAsNullAndAFailedSaveChangesNeitherRow) {
    gravaLinhas(strConn(), {{"empresa", "ANTES"}, {"cep", 1310100}}, {{"pis", 1.0}});
    Configuracoes c = LeConfiguracoes(strConn());
    c.empresa.cep = "";
    // An empty CEP must become NULL; as a zero it would read back as a number.
    SalvaConfiguracoes(strConn(), c);
    EXPECT_TRUE(valor("SELECT cep FROM configs_empresa").isNull());

    // The new name is valid and only the rate is refused, yet the name must not be saved either:
    // both rows are written together or not at all.
    c.empresa.empresa = "DEPOIS";
    c.taxas.pis.taxa = "abc";  // the server refuses it
    EXPECT_THROW(SalvaConfiguracoes(strConn(), c), db::Erro);
    EXPECT_EQ(valor("SELECT empresa FROM configs_empresa").toString(), "ANTES");
    EXPECT_DOUBLE_EQ(valor("SELECT pis FROM configs_taxas").toDouble(), 1.0);

    c.taxas.pis.taxa = "1";
    c.empresa.rep_cpf = "123A";
    // A CPF with a letter is refused with std::invalid_argument, not db::Erro, so a caller that
    // catches only database errors would miss it.
    EXPECT_THROW(SalvaConfiguracoes(strConn(), c), std::invalid_argument);
    EXPECT_EQ(valor("SELECT empresa FROM configs_empresa").toString(), "ANTES");
}

// A 1 goes in front of the digits, so 01234567890 becomes 101234567890 and keeps its zero.
// Anything but digits gives no value, a space included, while an empty text is valid and gives 1.
TEST(ConfigCampos, RepCpfStoredForm) {
    struct Caso {
        QString texto;
        std::optional<qint64> esperado;
    };
    const Caso casos[] = {
        {"", 1},
        {"31415926590", 131415926590LL},
        {"01234567890", 101234567890LL},
        {"3141592659A", std::nullopt},
        {"123 456", std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(RepCpfArmazenado(c.texto), c.esperado) << c.texto.toStdString();
}

// Spaces are skipped and reading stops at the first character that cannot continue the number, so
// " 1 2" is 12 and "3abc" is 3. Text without a leading number gives 0, never an error.
TEST(ConfigCampos, SettingsWindowNumbersReadTheLeadingNumberWithAPoint) {
    struct Caso {
        QString texto;
        double valor;
        // The day count is the same number rounded with halves to the even side, so 2.5 gives 2
        // and 3.5 gives 4. Outside -32768 to 32767 there is no value.
        std::optional<qint16> dias;
    };
    const Caso casos[] = {
        {"", 0, 0},
        {"2.5", 2.5, 2},  // half to even
        {"3.5", 3.5, 4},
        {"3abc", 3, 3},
        {"abc", 0, 0},
        {" 1 2", 12, 12},
        {"-1.5", -1.5, -2},
        {"1.5E1", 15, 15},
        {"2,5", 2, 2},  // a comma ends the number
        {"32767", 32767, 32767},
        {"40000", 40000, std::nullopt},
        {"-32769", -32769, std::nullopt},
    };
    for (const Caso& c : casos) {
        EXPECT_DOUBLE_EQ(ValorCampoConfig(c.texto), c.valor) << c.texto.toStdString();
        EXPECT_EQ(DiasCampoConfig(c.texto), c.dias) << c.texto.toStdString();
    }
    // Too large even for a double; it must be refused like 40000, not wrapped or clipped.
    EXPECT_EQ(DiasCampoConfig("1e999"), std::nullopt);
}

// Here the point separates thousands and the comma decimals, so "1.234,5" is 1234.5. Unlike the
// settings window, the whole text must be a number: "2,5x" gives no value, while blanks give 0.
TEST(ConfigCampos, RatesWindowNumbersAreBrazilianAndEmptyIsZero) {
    struct Caso {
        QString texto;
        std::optional<double> valor;
    };
    const Caso casos[] = {
        {"", 0.0}, {"  ", 0.0}, {"0,65", 0.65}, {"3", 3.0}, {"1.234,5", 1234.5}, {"abc", std::nullopt}, {"2,5x", std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(ValorCampoTaxa(c.texto), c.valor) << c.texto.toStdString();
}

TEST_F(ConfigTest, FirstUseQuestionOnEmptyDatabaseNoEndsTheProgram) {
    p_.respostas.enqueue(Resposta::No);
    // Answering No ends the program through the handler installed in SetUp.
    EXPECT_THROW(CarregaEmpresa(), ProgramaEncerrado);
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Deseja cadastrar os impostos neste momento?");
    EXPECT_EQ(p_.mensagens[0].titulo, "Cadastro");
    EXPECT_EQ(p_.mensagens[0].botoes, Botoes::YesNo);
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Pergunta);
    // Both rows exist although the user refused, so they are created before the question is asked.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM configs_empresa WHERE configs_empresa_id = 1").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM configs_taxas WHERE configs_taxas_id = 1").toInt(), 1);
}

TEST_F(ConfigTest, FirstUseQuestionComesOnlyWhenABaseRateIsEmpty) {
    struct Caso {
        const char* coluna;
        bool pergunta;
    };
    const Caso casos[] = {{"pis", true}, {"cofins", true}, {"iss", true}, {"irpf", false}, {"adv", false}};
    for (const Caso& c : casos) {
        // gravaLinhas inserts key 1 again in each round, so the rows of the previous case must go
        // first.
        db::executar(strConn(), "DELETE FROM configs_empresa");
        db::executar(strConn(), "DELETE FROM configs_taxas");
        QVariantMap taxas = taxasBasicas();
        taxas[c.coluna] = kNulo;
        gravaLinhas(strConn(), {}, taxas);
        p_.mensagens.clear();
        // Queued for every case, even where no question is expected; the unused answer is cleared
        // at the end of the round so that it cannot serve the next one.
        p_.respostas.enqueue(Resposta::Yes);
        CarregaEmpresa();
        EXPECT_EQ(p_.mensagens.size(), c.pergunta ? 1 : 0) << c.coluna;
        p_.respostas.clear();
    }
}

TEST_F(ConfigTest, LoadersCopyTheStoredSettings) {
    gravaLinhas(strConn(), {{"empresa", "FOMENTO BETA"}, {"rep_legal", "ANA SOUZA"}}, taxasBasicas());
    CarregaEmpresa();
    CarregaImpostos();
    EXPECT_TRUE(p_.mensagens.isEmpty());
    EXPECT_EQ(IDR_EMPRESA, "FOMENTO BETA");
    EXPECT_EQ(ConfigEmpresa.rep_legal, "ANA SOUZA");
    // These four values come from the configs_taxas row, though they end up in ConfigEmpresa
    // beside the representative's name.
    EXPECT_DOUBLE_EQ(ConfigEmpresa.adv, 0.5);
    EXPECT_DOUBLE_EQ(ConfigEmpresa.fator, 3.5);
    EXPECT_EQ(ConfigEmpresa.float_padrao, 2);
    EXPECT_EQ(ConfigEmpresa.tempo_adic, 1);
    EXPECT_DOUBLE_EQ(TaxasPadrao.pis, 0.65);
    EXPECT_DOUBLE_EQ(TaxasPadrao.cofins, 3);
    EXPECT_DOUBLE_EQ(TaxasPadrao.iss, 5);
    EXPECT_DOUBLE_EQ(TaxasPadrao.iof_pj, 1.5);
    EXPECT_DOUBLE_EQ(TaxasPadrao.cpmf, 0.38);
    EXPECT_DOUBLE_EQ(TaxasPadrao.irpf, 1.5);
}

TEST_F(ConfigTest, EmptyFieldsLoadAsZeroWithoutWarning) {
    QVariantMap taxas = taxasBasicas();
    taxas["adv"] = kNulo;
    taxas["cpmf"] = kNulo;
    taxas["fator"] = kNulo;
    taxas["tempo_adic"] = QVariant(QMetaType(QMetaType::Int));
    gravaLinhas(strConn(), {{"empresa", "FOMENTO GAMA"}}, taxas);
    // Starting from 9 shows that the zeros below were written by the loaders and were not there
    // already.
    ConfigEmpresa = {9, 9, 9, 9, "X"};
    TaxasPadrao.cpmf = 9;

    CarregaEmpresa();
    CarregaImpostos();
    EXPECT_TRUE(p_.mensagens.isEmpty());
    EXPECT_DOUBLE_EQ(ConfigEmpresa.adv, 0);
    EXPECT_DOUBLE_EQ(ConfigEmpresa.fator, 0);
    EXPECT_EQ(ConfigEmpresa.tempo_adic, 0);
    EXPECT_DOUBLE_EQ(TaxasPadrao.cpmf, 0);
    // The fields after the empty ones still load.
    EXPECT_EQ(ConfigEmpresa.float_padrao, 2);
    EXPECT_EQ(IDR_EMPRESA, "FOMENTO GAMA");
    EXPECT_DOUBLE_EQ(TaxasPadrao.pis, 0.65);
}

TEST_F(ConfigTest, UnreadableDayCountWarnsOnceAndTheOtherFieldsLoad) {
    QVariantMap taxas = taxasBasicas();
    // The columns hold both numbers, but neither fits a 16-bit day count, so the failure comes
    // while loading and not while storing.
    taxas["float_padrao"] = 40000;
    taxas["tempo_adic"] = -70000;
    gravaLinhas(strConn(), {{"empresa", "FOMENTO DELTA"}}, taxas);
    ConfigEmpresa.float_padrao = 7;
    ConfigEmpresa.tempo_adic = 8;

    CarregaEmpresa();
    // The two unreadable fields share one message instead of raising one each.
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Não foi possível ler: Aumento de Float (dias), Float Padrão.");
    EXPECT_EQ(p_.mensagens[0].titulo, "Configurações Gerais");
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Exclamacao);
    // A field that cannot be read keeps its earlier value, unlike an empty one, which becomes
    // zero.
    EXPECT_EQ(ConfigEmpresa.float_padrao, 7);
    EXPECT_EQ(ConfigEmpresa.tempo_adic, 8);
    EXPECT_DOUBLE_EQ(ConfigEmpresa.fator, 3.5);
    EXPECT_DOUBLE_EQ(ConfigEmpresa.adv, 0.5);
    EXPECT_EQ(IDR_EMPRESA, "FOMENTO DELTA");
}

// The rates window as the user left it, without the window.
class FonteFixa : public FonteConfiguracoes {
public:
    Configuracoes config;
    CamposTaxasOperacao taxas;
    // Counts how often the loader let the window go, so a test can see that this happens after a
    // failed read too.
    int descargasTaxas = 0;
    Configuracoes carregaConfig() override { return config; }
    void descarregaConfig() override {}
    CamposTaxasOperacao carregaTaxasOperacao() override { return taxas; }
    void descarregaTaxasOperacao() override { ++descargasTaxas; }
};

TEST_F(ConfigTest, UnreadableRateKeepsItsValueAndTheOthersAreTakenOver) {
    FonteFixa f;
    // The first and fifth texts are not numbers, but the message names only Pis: a bad text in a
    // field that CarregaImpostos does not take over raises no warning.
    f.taxas = {"abc", "4,5", "", "1", "x", "", "", "0,38", "2"};
    instalarFonteConfiguracoes(&f);
    // All ones, so the kept Pis can be told from the rates that were replaced.
    TaxasPadrao = {1, 1, 1, 1, 1, 1};

    CarregaImpostos();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Não foi possível ler: Pis.");
    EXPECT_EQ(p_.mensagens[0].titulo, "Taxas para esta operação");
    EXPECT_DOUBLE_EQ(TaxasPadrao.pis, 1);
    EXPECT_DOUBLE_EQ(TaxasPadrao.cofins, 4.5);
    // An empty text counts as zero and is taken over, whereas "abc" leaves the old rate in place.
    EXPECT_DOUBLE_EQ(TaxasPadrao.iss, 0);
    EXPECT_DOUBLE_EQ(TaxasPadrao.iof_pj, 0);
    EXPECT_DOUBLE_EQ(TaxasPadrao.cpmf, 0.38);
    EXPECT_DOUBLE_EQ(TaxasPadrao.irpf, 1);
    EXPECT_EQ(f.descargasTaxas, 1);  // the window goes even so
}

TEST_F(ConfigTest, DatabaseFailureWarnsOnceAndLeavesTheState) {
    // The server answers but the database does not exist, so each loader fails on its first
    // access.
    quelvar::strConn = servidor().stringConexao("banco_que_nao_existe");
    IDR_EMPRESA = "ANTERIOR";
    TaxasPadrao.pis = 2;
    CarregaEmpresa();
    CarregaImpostos();
    // Each loader catches the db::Erro itself and shows one warning under its own title; nothing
    // reaches the caller, and the globals stay as they were.
    ASSERT_EQ(p_.mensagens.size(), 2);  // one for each loader
    EXPECT_TRUE(p_.mensagens[0].texto.startsWith("Não foi possível ler: ")) << p_.mensagens[0].texto.toStdString();
    EXPECT_EQ(p_.mensagens[0].titulo, "Configurações Gerais");
    EXPECT_EQ(p_.mensagens[1].titulo, "Taxas para esta operação");
    EXPECT_EQ(IDR_EMPRESA, "ANTERIOR");
    EXPECT_DOUBLE_EQ(TaxasPadrao.pis, 2);
}

TEST_F(ConfigTest, RatesWindowReadsTheBaseRatesWithDecimalComma) {
    gravaLinhas(strConn(), {}, {{"pis", 0.65}, {"iof_pf", 3.0}, {"adv", kNulo}, {"csll", 1.0}});
    const CamposTaxasOperacao t = LeTaxasOperacao(strConn());
    // Trailing zeros are dropped and the comma is used: 0.65 shows as "0,65" and 3.0 as "3". NULL
    // shows as an empty text, not as zero.
    EXPECT_EQ(t.pis, "0,65");
    EXPECT_EQ(t.iof_pf, "3");
    EXPECT_EQ(t.csll, "1");
    EXPECT_EQ(t.adv, "");
}

class ConfigCepTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        // A street points to its district and a district to its city, so rows are deleted from the
        // street down and inserted from the city up, an order that foreign keys accept as well.
        db::executar(strConn(), "DELETE FROM logradouros");
        db::executar(strConn(), "DELETE FROM bairros");
        db::executar(strConn(), "DELETE FROM localidades");
        db::executar(strConn(), "INSERT INTO localidades (codlocalidade, localidade) VALUES (?, ?), (?, ?)",
                     {1, "São Paulo", 2, "Campinas"});
        db::executar(strConn(), "INSERT INTO bairros (codbairro, bairro, codlocalidade) VALUES (?, ?, ?), (?, ?, ?)",
                     {101, "Bela Vista", 1, 201, "Centro", 2});
        db::executar(strConn(),
                     "INSERT INTO logradouros (cep, logradouro, sigla, codbairroinicial) VALUES (?, ?, ?, ?), "
                     "(?, ?, ?, ?)",
                     {1310100, "Avenida Paulista", "SP", 101, 13010111, "Rua Barão de Jaguara", "SP", 201});
    }
};

// The CEP is checked as text before it is looked up as a number. "1310100" equals a stored number
// but has only seven digits, so it finds nothing, and nine digits or a letter are refused too.
TEST_F(ConfigCepTest, LookupNeedsEightDigitsOfAKnownCep) {
    struct Caso {
        QString cep;
        QString logradouro;  // empty: nothing found
    };
    const Caso casos[] = {
        {"01310100", "Avenida Paulista"},  // the leading zero is dropped for the query
        {"13010111", "Rua Barão de Jaguara"},
        {"1310100", ""},
        {"013101000", ""},
        {"99999999", ""},
        {"0131010A", ""},
    };
    for (const Caso& c : casos) {
        const auto e = BuscaCep(strConn(), c.cep);
        // No result and an empty street name compare alike here; the cases that should succeed
        // expect a name, so a missing result still fails them.
        EXPECT_EQ(e ? e->logradouro : QString(), c.logradouro) << c.cep.toStdString();
    }
    const auto e = BuscaCep(strConn(), "13010111");
    ASSERT_TRUE(e);
    // District 201 leads to city 2, so the names come from three tables, while the state is taken
    // from the street's own row.
    EXPECT_EQ(e->bairro, "Centro");
    EXPECT_EQ(e->cidade, "Campinas");
    EXPECT_EQ(e->uf, "SP");
}

TEST_F(ConfigCepTest, ConfirmedAddressFillsTheFields) {
    const auto e = BuscaCep(strConn(), "01310100");
    ASSERT_TRUE(e);
    // Answers are used in the order queued: the first call gets No and the second Yes.
    p_.respostas.enqueue(Resposta::No);
    p_.respostas.enqueue(Resposta::Yes);
    EXPECT_FALSE(ConfirmaEndereco(*e));
    EXPECT_TRUE(ConfirmaEndereco(*e));
    ASSERT_EQ(p_.mensagens.size(), 2);
    EXPECT_EQ(p_.mensagens[0].texto,
              "Confirma Endereço?\r\nEndereço: Avenida Paulista\r\nBairro: Bela Vista\r\nCidade: São Paulo - "
              "SP\r\nEstão corretos?");
    EXPECT_EQ(p_.mensagens[0].titulo, "");  // the program's title
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Pergunta);
    EXPECT_EQ(p_.mensagens[0].botoes, Botoes::YesNo);

    CamposEmpresa campos;
    // Set beforehand to show that AplicaEndereco touches only the address fields.
    campos.empresa = "FOMENTO";
    AplicaEndereco(campos, *e);
    // Without a number the street ends in a comma and a space, ready for the user to type the
    // number after it.
    EXPECT_EQ(campos.endereco, "Avenida Paulista, ");
    EXPECT_EQ(campos.bairro, "Bela Vista");
    EXPECT_EQ(campos.cidade, "São Paulo");
    EXPECT_EQ(campos.uf, "SP");
    EXPECT_EQ(campos.empresa, "FOMENTO");
    // Number and complement follow the comma, separated by one space. The street is written
    // afresh, not added to the text left by the first call.
    AplicaEndereco(campos, *e, "1000", "CONJ 12");
    EXPECT_EQ(campos.endereco, "Avenida Paulista, 1000 CONJ 12");
}

}  // namespace
