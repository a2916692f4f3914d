/*
 * Holds the installed database against fixed expectations, read back from the server's own
 * catalogue and from the seeded rows. The first three tests read the database as BancoTeste hands
 * it over. The last one rebuilds it with the demo data and looks again. A change to the schema or
 * seed scripts that alters a listed table, column type or row has to be matched here.
 */
#include "atualizacoes.h"
#include "banco.h"
#include "banco_teste.h"

#include <QSet>
#include <gtest/gtest.h>

#include "qt_gtest.h"

using namespace quelvar;
using quelvar::teste::BancoTeste;

namespace {

class EsquemaTest : public BancoTeste {
protected:
    // DATABASE() ties the lookup to the schema the connection has selected, so a table of the same
    // name elsewhere on the server cannot answer. The type comes back as the server spells it,
    // with width and sign, such as "bigint(20) unsigned".
    static QString tipoColuna(const QString& tabela, const QString& coluna) {
        return db::escalar(strConn(),
                           "SELECT CAST(COLUMN_TYPE AS CHAR(64)) FROM information_schema.COLUMNS "
                           "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = ?",
                           {tabela, coluna})
            .toString();
    }
};

TEST_F(EsquemaTest, HoldsEveryTableInnoDbUtf8) {
    // The sets must match both ways: a table missing from the database fails, and so does a new
    // one not added here.
    const QSet<QString> esperadas{
        "acertos", "bairros", "caixa_nova", "checagem", "cli_dados", "cli_dados_fiador", "cli_dados_socios",
        "clientes", "cnab", "cnab_arquivos", "cnab_devolvidos", "cnab_devolvidos_possiveis", "cnab_ligacoes", "cnab_totais_devolvidos", "configs_empresa", "configs_taxas", "contas", "contratos", "creditos", "digitacao",
        "entradas", "envio_banco", "feriados", "historico", "historico_cat", "localidades", "log_geral",
        "log_titulos", "logradouros", "mensagem_cnab", "operacao", "planilha_detalhada", "planilhas",
        "prorrogacoes", "protestos", "representante", "ru_hist", "sacados", "tipo_baixa"};
    QSet<QString> achadas;
    QSqlQuery q = db::executar(strConn(),
                               "SELECT TABLE_NAME, ENGINE, TABLE_COLLATION FROM information_schema.TABLES "
                               "WHERE TABLE_SCHEMA = DATABASE()");
    while (q.next()) {
        achadas.insert(q.value(0).toString());
        // The catalogue lists views too, with a NULL engine, so a view added to the schema would
        // fail here as well as in the set comparison.
        EXPECT_EQ(q.value(1).toString(), "InnoDB") << q.value(0).toString().toStdString();
        EXPECT_EQ(q.value(2).toString(), "utf8mb4_general_ci") << q.value(0).toString().toStdString();
    }
    EXPECT_EQ(achadas, esperadas);
}

TEST_F(EsquemaTest, IsAtTheCurrentVersion) {
    // Columns and types that the schema upgrades bring.
    const struct {
        const char *tabela, *coluna, *tipo;
    } casos[] = {
        {"digitacao", "multa", "double(13,5)"},       {"configs_taxas", "multa", "double(13,5)"},
        {"operacao", "taxaefet", "double(13,5)"},     {"historico", "ruhist", "int(11)"},
        {"planilhas", "fator", "double(11,9)"},       {"operacao", "fator", "double(11,9)"},
        {"cli_dados", "part1_cnpj", "bigint(20) unsigned"}, {"cli_dados", "ie_rg", "varchar(30)"},
        {"planilhas", "tot_rec", "double(13,2)"},     {"operacao", "tot_rec", "double(13,2)"},
        {"configs_empresa", "bd_versao", "bigint(20)"}, {"contas", "vis_vis", "tinyint(1)"},
        // Stored CPF/CNPJ numbers need an exact 64-bit integer.
        {"clientes", "cpf_cnpj", "bigint(20) unsigned"}, {"sacados", "cnpj_cpf", "bigint(20) unsigned"},
        {"digitacao", "cnpj_cpf", "bigint(20) unsigned"},
    };
    // The comparison is on text, display widths included: a server that reports plain "int" for an
    // int(11) column fails although the column stores the same values.
    for (const auto& c : casos)
        EXPECT_EQ(tipoColuna(c.tabela, c.coluna), QString(c.tipo)) << c.tabela << "." << c.coluna;
}

TEST_F(EsquemaTest, SeedHoldsTheFixedRows) {
    // Together with the highest id below, this shows the numbers 1 to 127 filled without a gap and
    // nothing seeded after them.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM historico WHERE historico_id BETWEEN 1 AND 127").toInt(),
              127);
    EXPECT_EQ(db::escalar(strConn(), "SELECT MAX(historico_id) FROM historico").toInt(), 127);
    EXPECT_EQ(db::escalar(strConn(), "SELECT historico FROM historico WHERE historico_id = 127").toString(),
              QString::fromUtf8("DISTRIBUIÇÃO"));
    // The history text is not unique: five rows share this one, so a history has to be looked up
    // by its number.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM historico WHERE historico = 'REEMBOLSOS'").toInt(), 5);
    // Every history row names an existing category.
    EXPECT_EQ(db::escalar(strConn(),
                          "SELECT COUNT(*) FROM historico h LEFT JOIN historico_cat c "
                          "ON c.historico_cat_id = h.historico_cat_id WHERE c.historico_cat_id IS NULL")
                  .toInt(),
              0);
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM contas WHERE conta_id = 1").toInt(), 1);
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM feriados WHERE pais = 'br' AND YEAR(data_2) = 2007")
                  .toInt(),
              9);
    // Kinds 1, 2 and 6 are not in the list, and nothing is claimed about them.
    for (int kind : {3, 4, 5, 7, 8, 9})
        EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM tipo_baixa WHERE tipo_baixa_id = ?", {kind}).toInt(), 1)
            << kind;
}

TEST_F(EsquemaTest, DemoDataLoadsOnTop) {
    // The order matters: the tables first, then the fixed rows, then the demo rows that go on top
    // of both.
    recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/demo.sql"});
    EXPECT_GE(db::escalar(strConn(), "SELECT COUNT(*) FROM clientes c JOIN cli_dados d ON d.cli_id = c.cli_id")
                  .toInt(),
              3);
    EXPECT_GE(db::escalar(strConn(), "SELECT COUNT(*) FROM sacados").toInt(), 3);
    // Raising kVersaoBanco without bringing the scripts' company row to the same number fails
    // here.
    EXPECT_EQ(db::escalar(strConn(), "SELECT bd_versao FROM configs_empresa WHERE configs_empresa_id = 1").toInt(),
              kVersaoBanco);
}

}  // namespace
