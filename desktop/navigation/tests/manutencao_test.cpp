/*
 * Checks the maintenance pass that runs four statements on the tables of a database and gathers
 * what the server complains about. The ManutencaoComandos tests cover the text side without a
 * server: quoted names, the connection string and the closing message. The database tests run
 * OtimizaTabelas with callbacks that record the tables started and the statements executed, then
 * compare those with the server's own list. The problems it returns feed TextoResultadoManutencao,
 * which makes the text for the user.
 */
#include "manutencao.h"
#include "nav_teste.h"

#include <QFile>
#include <QSqlQuery>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class ManutencaoTest : public NavegacaoBanco {
protected:
    // The reference list: it is read straight from the server, so the order expected of the pass
    // is the one SHOW TABLES gives.
    static QStringList tabelasDoServidor() {
        QSqlQuery q = db::executar(quelvar::strConn, "SHOW TABLES");
        QStringList r;
        while (q.next()) r << q.value(0).toString();
        return r;
    }
};

// A backtick inside a name is doubled, so a`b becomes `a``b` and cannot end the quoted name early.
// The four statements are compared as a list, which fixes their order too.
TEST(ManutencaoComandos, EachTableGetsItsFourStatementsWithAQuotedName) {
    const struct {
        const char* tabela;
        const char* id;
    } casos[] = {{"clientes", "`clientes`"}, {"a`b", "`a``b`"}, {"log geral", "`log geral`"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tabela);
        const QString id = QString::fromUtf8(c.id);
        EXPECT_EQ(IdentificadorSql(c.tabela), id);
        EXPECT_EQ(ComandosManutencao(c.tabela),
                  (QStringList{"ANALYZE TABLE " + id, "CHECK TABLE " + id + " EXTENDED",
                               "CHECKSUM TABLE " + id + " EXTENDED", "OPTIMIZE TABLE " + id}));
    }
}

// The given string stays whole as a prefix and a new OPTION is appended, with a semicolon first if
// one is lacking. Its value is the old option with 67108864 added: 3 gives 67108867 and 16 gives
// 67108880. The keyword is found in any case, the last of several counts (1, not 16, gives
// 67108865), and with none present the base is 3.
TEST(ManutencaoComandos, MaintenanceConnectionAddsTheMultiStatementOptionToTheOnesGiven) {
    const struct {
        const char* strConn;
        const char* fim;
    } casos[] = {
        {"DRIVER={MySQL ODBC 3.51 Driver};Server=h;UID=u;PWD=p;database=d;OPTION=3;", ";OPTION=67108867;"},
        {"DSN=ODBCempresa", "DSN=ODBCempresa;OPTION=67108867;"},
        {"DRIVER={MySQL};option=16;Server=h", "Server=h;OPTION=67108880;"},
        {"DRIVER={MySQL};OPTION=16;OPTION=1;", ";OPTION=1;OPTION=67108865;"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.strConn);
        const QString r = ConexaoManutencao(c.strConn);
        EXPECT_TRUE(r.startsWith(c.strConn));
        EXPECT_TRUE(r.endsWith(c.fim)) << r.toStdString();
    }
}

// No problems means exactly the success text. Otherwise each problem adds a CRLF and a line with
// table, operation, type and the server's words.
TEST(ManutencaoComandos, ClosingTextIsTheSuccessTextUnlessSomethingWasReported) {
    EXPECT_EQ(TextoResultadoManutencao({}), "Procedimento executado com sucesso!");
    const QString t = TextoResultadoManutencao({{"titulos", "check", "error", "Corrupt"},
                                                {"contas", "optimize", "warning", "Table is marked as crashed"}});
    EXPECT_NE(t, "Procedimento executado com sucesso!");
    EXPECT_TRUE(t.contains("\r\ntitulos (check, error): Corrupt"));
    EXPECT_TRUE(t.contains("\r\ncontas (optimize, warning): Table is marked as crashed"));
}

TEST_F(ManutencaoTest, EveryTableGetsTheFourStatementsInTheServersOrder) {
    const QStringList tabelas = tabelasDoServidor();
    // Keeps the comparisons below from passing on an empty or nearly empty schema.
    ASSERT_GT(tabelas.size(), 10);
    QStringList iniciadas, executados;
    const QList<ProblemaTabela> problemas = OtimizaTabelas(
        quelvar::strConn, [&](const QString& t) { iniciadas << t; }, [&](const QString& sql) { executados << sql; });
    EXPECT_EQ(iniciadas, tabelas);
    QStringList esperados;
    for (const QString& t : tabelas) esperados << ComandosManutencao(t);
    // The statements come grouped by table, all four for one before the next starts, so n tables
    // give 4n entries.
    EXPECT_EQ(executados, esperados);
    // A fresh schema reports nothing.
    for (const ProblemaTabela& p : problemas)
        ADD_FAILURE() << p.tabela.toStdString() << " " << p.operacao.toStdString() << " " << p.texto.toStdString();
}

TEST_F(ManutencaoTest, ADamagedTableAnUnknownTableAndABrokenViewAreReported) {
    // Damaged: a MyISAM table whose data file lost its rows.
    db::executar(quelvar::strConn, "CREATE TABLE zz_danificada (a INT, b VARCHAR(40)) ENGINE=MyISAM");
    db::executar(quelvar::strConn, "INSERT INTO zz_danificada VALUES (1, 'um'), (2, 'dois'), (3, 'tres')");
    // Makes the server write out and close the table, so that the file cut below is the one it
    // opens again during the pass.
    db::executar(quelvar::strConn, "FLUSH TABLES zz_danificada");
    const QString pastaDados = db::escalar(quelvar::strConn, "SELECT @@datadir").toString();
    const QString dados = pastaDados + QLatin1Char('/') + nomeBanco() + "/zz_danificada.MYD";
    // The test edits the data file directly, so the server's data directory must be reachable from
    // the machine and account that run it.
    ASSERT_TRUE(QFile::exists(dados)) << dados.toStdString();
    // Five bytes cannot hold the three rows, while the index still refers to them.
    ASSERT_TRUE(QFile::resize(dados, 5));
    // Unknown: a name with a leading blank is trimmed, as the list's names are.
    db::executar(quelvar::strConn, "CREATE TABLE ` zz_branco` (a INT)");
    // A name that holds a statement separator is still one name.
    db::executar(quelvar::strConn, "CREATE TABLE `zz_a;b` (a INT)");
    // A view whose table is gone.
    db::executar(quelvar::strConn, "CREATE TABLE zz_base (a INT)");
    db::executar(quelvar::strConn, "CREATE VIEW zz_visao AS SELECT a FROM zz_base");
    db::executar(quelvar::strConn, "DROP TABLE zz_base");

    QStringList iniciadas;
    const QList<ProblemaTabela> problemas =
        OtimizaTabelas(quelvar::strConn, [&](const QString& t) { iniciadas << t; });
    // Recorded without its leading blank. The statements then name a table that does not exist,
    // which is why zz_branco is among the problems expected below.
    EXPECT_TRUE(iniciadas.contains("zz_branco"));
    EXPECT_TRUE(iniciadas.contains("zz_a;b"));
    EXPECT_TRUE(iniciadas.contains("clientes"));
    // A set, because one table may be reported by several of the four statements.
    QSet<QString> comProblema;
    for (const ProblemaTabela& p : problemas) {
        comProblema.insert(p.tabela);
        // Rows of other types, such as status or note, must not come back as problems.
        EXPECT_TRUE(p.tipo == "error" || p.tipo == "warning") << p.tipo.toStdString();
    }
    EXPECT_EQ(comProblema, (QSet<QString>{"zz_danificada", "zz_branco", "zz_visao"}));
    const QString texto = TextoResultadoManutencao(problemas);
    for (const char* t : {"zz_danificada", "zz_branco", "zz_visao"}) EXPECT_TRUE(texto.contains(t)) << t;
    EXPECT_FALSE(texto.contains("clientes"));

    db::executar(quelvar::strConn, "DROP VIEW zz_visao");
    // The real name, with its leading blank, is needed here to drop the table.
    db::executar(quelvar::strConn, "DROP TABLE ` zz_branco`, zz_danificada, `zz_a;b`");
    // The company connection still works after the pass.
    EXPECT_EQ(db::escalar(quelvar::strConn, "SELECT COUNT(*) FROM clientes").toInt(), 0);
}

class ManutencaoVaziaTest : public NavegacaoBanco {};

TEST_F(ManutencaoVaziaTest, ADatabaseWithoutTablesRunsNothing) {
    recriarCom({});
    // Both callbacks raise the same counter, so zero shows that no table was started and no
    // statement was run.
    int chamadas = 0;
    const QList<ProblemaTabela> problemas =
        OtimizaTabelas(quelvar::strConn, [&](const QString&) { ++chamadas; }, [&](const QString&) { ++chamadas; });
    EXPECT_EQ(chamadas, 0);
    EXPECT_TRUE(problemas.isEmpty());
}

}  // namespace
