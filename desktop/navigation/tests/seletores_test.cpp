/*
 * Checks the search behind the client and drawee pickers, first as text and then against real
 * rows. The statement tests need no database: they compare the SQL and bound values that
 * MontaConsultaBusca builds from a document and a name, and the punctuated text that
 * DocumentoExibido makes from a stored document. The SeletoresBanco tests insert rows and run
 * CarregaBusca, checking which rows match, their order and the row limit. Stored documents carry
 * an extra leading 1, which keeps leading zeros in a numeric column: 12.345.678/0001-95 is held as
 * 112345678000195.
 */
#include "seletores.h"

#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "qt_gtest.h"

#include <gtest/gtest.h>

using namespace quelvar;
using quelvar::teste::BancoTeste;

namespace {

// Keeps the order of the rows, so a comparison with its result checks the sorting as well as the
// matches.
QStringList nomes(const QList<LinhaBusca>& linhas) {
    QStringList r;
    for (const LinhaBusca& l : linhas) r << l.nome;
    return r;
}

// The document is looked at before the name. Two or more characters search by document, exactly
// one lists everything and ignores the name, and only an empty document lets the name decide.
TEST(SeletoresStatements, EachFormOfTheSearchPicksItsStatement) {
    const QString cli = "SELECT SQL_NO_CACHE * From clientes ";
    const QString sac = "SELECT SQL_NO_CACHE sacados_id, cnpj_cpf, sacado From sacados ";
    struct Caso {
        const char* nome;
        const TabelaBusca& tabela;
        QString documento, texto;
        QString sql;
        QVariantList valores;
    };
    // A name of one character is matched at the start, a longer one anywhere. The length counts
    // what was typed, before escaping: "_" becomes "\_%", still a match at the start. Document
    // patterns include the stored leading 1, so "135" searches for "%1135%" and cannot match those
    // digits where no 1 precedes them.
    const Caso casos[] = {
        {"name anywhere", TabelaBuscaClientes(), "", "SILVA", cli + "WHERE nome LIKE ? ORDER BY nome limit 1000",
         {"%SILVA%"}},
        {"one character: names beginning with it", TabelaBuscaClientes(), "", "J",
         cli + "WHERE nome LIKE ? ORDER BY nome limit 1000", {"J%"}},
        {"no name, no document: all by name", TabelaBuscaClientes(), "", "", cli + "ORDER BY nome limit 1000", {}},
        {"one-character document: all by name, whatever the name", TabelaBuscaClientes(), "4", "SILVA",
         cli + "ORDER BY nome limit 1000", {}},
        {"document with its punctuation", TabelaBuscaClientes(), "12.345.678/0001-95", "SILVA",
         cli + "WHERE cpf_cnpj LIKE ? ORDER BY cpf_cnpj limit 1000", {"%112345678000195%"}},
        {"a mask still showing _ searches for 0", TabelaBuscaClientes(), "12_", "",
         cli + "WHERE cpf_cnpj LIKE ? ORDER BY cpf_cnpj limit 1000", {"%0%"}},
        {"drawee name anywhere", TabelaBuscaSacados(), "", "DELTA",
         sac + "WHERE sacado LIKE ? ORDER BY sacado limit 1000", {"%DELTA%"}},
        {"drawee one character", TabelaBuscaSacados(), "", "M", sac + "WHERE sacado LIKE ? ORDER BY sacado limit 1000",
         {"M%"}},
        {"drawee all", TabelaBuscaSacados(), "", "", sac + "ORDER BY sacado limit 1000", {}},
        {"typed wildcards and backslash escaped", TabelaBuscaClientes(), "", "50%_a\\",
         cli + "WHERE nome LIKE ? ORDER BY nome limit 1000", {"%50\\%\\_a\\\\%"}},
        {"one typed wildcard escaped", TabelaBuscaSacados(), "", "_",
         sac + "WHERE sacado LIKE ? ORDER BY sacado limit 1000", {"\\_%"}},
        {"drawee document search is ordered by name", TabelaBuscaSacados(), "135", "",
         sac + "WHERE cnpj_cpf LIKE ? ORDER BY sacado limit 1000", {"%1135%"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::optional<ConsultaBusca> q = MontaConsultaBusca(c.tabela, c.documento, c.texto);
        // Stops here when there is no statement, because the next lines dereference q.
        ASSERT_TRUE(q.has_value());
        EXPECT_EQ(q->sql, c.sql);
        EXPECT_EQ(q->valores, c.valores);
    }
}

// Dots, slash and hyphen are dropped from a document, but a letter or an inner space makes it
// invalid. The name "X" is given to show that the search does not fall back to it.
TEST(SeletoresStatements, ADocumentThatIsNotANumberRunsNoStatement) {
    for (const char* d : {"12A45", "12 45", "ABC"}) {
        SCOPED_TRACE(d);
        EXPECT_FALSE(MontaConsultaBusca(TabelaBuscaClientes(), d, "X").has_value());
        EXPECT_FALSE(TextoCodigoCPFCNPJ(d).has_value());
    }
}

TEST(SeletoresStatements, DisplayedDocumentOfEachTable) {
    struct Caso {
        const TabelaBusca& tabela;
        QString codigo, exibido;
    };
    // The leading 1 is removed before the mask is applied: 15 stored digits give a CNPJ and 12
    // give a CPF. For other lengths the tables differ. 11234567890 leaves ten digits, which
    // clients show in the CPF mask with a blank in front, while drawees show nothing.
    const Caso casos[] = {
        {TabelaBuscaClientes(), "112345678000195", "12.345.678/0001-95"},
        {TabelaBuscaClientes(), "112345678909", "123.456.789-09"},
        // Any other length goes through the CPF form, filled from the right.
        {TabelaBuscaClientes(), "11234567890", " 12.345.678-90"},
        {TabelaBuscaSacados(), "113579246000101", "13.579.246/0001-01"},
        {TabelaBuscaSacados(), "198765432100", "987.654.321-00"},
        {TabelaBuscaSacados(), "11234567890", ""},
        {TabelaBuscaSacados(), "0", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo.toStdString());
        EXPECT_EQ(DocumentoExibido(c.tabela, c.codigo), c.exibido);
    }
}

// Runs the searches on real tables. Each test inserts its own rows, and TearDown empties both
// tables so that exact result lists in the next test still hold.
class SeletoresBanco : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // The left side is the program's global connection string; the call on the right is the
        // fixture's own, which the tests pass to CarregaBusca.
        quelvar::strConn = strConn();
    }
    void TearDown() override {
        db::executar(strConn(), "DELETE FROM clientes");
        db::executar(strConn(), "DELETE FROM sacados");
        quelvar::strConn.clear();
    }
    // Takes the document as stored, with its leading 1. The values are bound, so a name with an
    // apostrophe such as D'ÁVILA needs no escaping.
    static void cliente(const QString& nome, qulonglong codigo) {
        db::executar(strConn(), "INSERT INTO clientes (nome, cpf_cnpj) VALUES (?, ?)", {nome, codigo});
    }
    static void sacado(const QString& nome, qulonglong codigo) {
        db::executar(strConn(), "INSERT INTO sacados (sacado, cnpj_cpf) VALUES (?, ?)", {nome, codigo});
    }
};

TEST_F(SeletoresBanco, NameSearchesMatchAnywhereOrAtTheStartAndTypedWildcardsLiterally) {
    cliente("ZULU COMERCIO", 112340000000199);
    cliente("ALFA 1234", 112349876543210);
    cliente("MARIA D'ÁVILA", 111234567890);
    cliente("LOJA 50% OFF", 112222333000181);
    cliente("PECAS_E_CIA", 113333444000172);
    struct Caso {
        QString texto;
        QStringList achados;
    };
    // "A" finds only ALFA 1234 although other names contain an A, because one character matches at
    // the start. "Z%O" would find ZULU COMERCIO, and "M_RIA" would find MARIA, if typed wildcards
    // were live.
    const Caso casos[] = {
        {"RCI", {"ZULU COMERCIO"}},
        {"A", {"ALFA 1234"}},
        {"D'ÁV", {"MARIA D'ÁVILA"}},
        // A typed % or _ is that character, not a wildcard.
        {"Z%O", {}},
        {"M_RIA", {}},
        {"50%", {"LOJA 50% OFF"}},
        {"S_E", {"PECAS_E_CIA"}},
        {"%", {}},
        {"_", {}},
        {"", {"ALFA 1234", "LOJA 50% OFF", "MARIA D'ÁVILA", "PECAS_E_CIA", "ZULU COMERCIO"}},
        {"NENHUM", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_EQ(nomes(CarregaBusca(strConn(), TabelaBuscaClientes(), "", c.texto)), c.achados);
    }
}

TEST_F(SeletoresBanco, DocumentSearchOrdersClientsByNumberAndDraweesByName) {
    cliente("ZULU COMERCIO", 112340000000199);
    cliente("ALFA 1234", 112349876543210);
    cliente("MARIA D'ÁVILA", 111234567890);
    cliente("OUTRO", 198765432000198);
    sacado("ZULU COMERCIO", 112340000000199);
    sacado("ALFA 1234", 112349876543210);
    sacado("MARIA D'ÁVILA", 111234567890);

    // "1234" searches for 11234, which three of the four clients contain. In number order the
    // 12-digit CPF value comes before the two 15-digit CNPJ values, so MARIA is first; drawees
    // with the same documents come out by name instead.
    const QList<LinhaBusca> c = CarregaBusca(strConn(), TabelaBuscaClientes(), "1234", "ignorado");
    EXPECT_EQ(nomes(c), (QStringList{"MARIA D'ÁVILA", "ZULU COMERCIO", "ALFA 1234"}));
    // Guards the indexing below, which needs the rows to be there.
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c[0].documento, "112.345.678-90");
    EXPECT_EQ(c[1].documento, "12.340.000/0001-99");
    EXPECT_GT(c[0].id, 0);

    EXPECT_EQ(nomes(CarregaBusca(strConn(), TabelaBuscaSacados(), "1234", "")),
              (QStringList{"ALFA 1234", "MARIA D'ÁVILA", "ZULU COMERCIO"}));
}

TEST_F(SeletoresBanco, EverySearchStopsAtAThousandRows) {
    // Makes 1005 rows, five over the limit, from MariaDB's sequence table. The zero padding makes
    // name order equal number order, so LOTE 1000 is the last row kept whichever column sorts.
    db::executar(strConn(),
                 "INSERT INTO clientes (nome, cpf_cnpj) SELECT CONCAT('LOTE ', LPAD(seq, 4, '0')), 110000000000 + seq "
                 "FROM seq_1_to_1005");
    struct Caso {
        QString documento, nome;
        QString primeiro;
    };
    // One case for each form of search: no filter, name anywhere, name at the start and document.
    // "1000" becomes 11000, which is found in all the generated documents, such as 110000000001.
    const Caso casos[] = {{"", "", "LOTE 0001"}, {"", "LOTE", "LOTE 0001"}, {"", "L", "LOTE 0001"},
                          {"1000", "", "LOTE 0001"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.documento + "/" + c.nome).toStdString());
        const QList<LinhaBusca> l = CarregaBusca(strConn(), TabelaBuscaClientes(), c.documento, c.nome);
        ASSERT_EQ(l.size(), 1000);
        EXPECT_EQ(l.first().nome, c.primeiro);
        EXPECT_EQ(l.last().nome, "LOTE 1000");
    }
}

TEST_F(SeletoresBanco, SixtyFourBitIdsComeBackWhole) {
    // 4000000001 is above 2147483647, the largest signed 32-bit value, so an id narrowed to int on
    // the way would come back changed.
    db::executar(strConn(), "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (?, ?, ?)",
                 {qlonglong(4000000001), "GRANDE", qulonglong(112345678909)});
    const QList<LinhaBusca> l = CarregaBusca(strConn(), TabelaBuscaClientes(), "", "GRANDE");
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].id, 4000000001LL);
}

TEST_F(SeletoresBanco, AFailingSearchGivesNoRows) {
    cliente("ALFA", 112345678909);
    // The same server with a database name that does not exist, so the connection itself fails.
    // The second search shows that the table does hold a row, and that the empty list came from
    // the failure.
    const QString semBanco = servidor().stringConexao(nomeBanco() + "_nao_existe");
    EXPECT_TRUE(CarregaBusca(semBanco, TabelaBuscaClientes(), "", "").isEmpty());
    EXPECT_EQ(CarregaBusca(strConn(), TabelaBuscaClientes(), "", "").size(), 1);
}

}  // namespace
