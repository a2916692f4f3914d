// Free operation numbers and the document picker's search.
#include "numeros_livres.h"

#include "operacao_teste.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// The highest used number bounds the result: with 1, 2, 5, 6 and 9 the gaps are 3, 4, 7 and 8, and
// 10 is not listed. Zero and repeated ids in the input add nothing.
TEST(NumerosLivresTest, LacunasAbaixoDoMaior) {
    QList<qint64> semLacunas;
    for (qint64 i = 1; i <= 40; ++i) semLacunas.append(i);
    const struct {
        const char* nome;
        QList<qint64> ids;
        QList<qint64> livres;
    } casos[] = {
        {"lacunas", {1, 2, 5, 6, 9}, {3, 4, 7, 8}},
        {"sem lacunas", semLacunas, {}},
        {"tabela vazia", {}, {}},
        {"começa depois de 1", {3}, {1, 2}},
        {"repetidos e zero passam", {0, 1, 1, 2, 4}, {3}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(NumerosLivres(c.ids), c.livres);
    }
}

// An empty optional means the text was refused. Outer blanks are accepted but an inner one is not;
// 9000000000 must pass although it exceeds 32 bits, while the twenty nines overflow 64 bits and
// are refused.
TEST(NumerosLivresTest, NumeroDigitado) {
    const struct {
        const char* texto;
        std::optional<qint64> numero;
    } casos[] = {
        {"3", 3},         {" 12 ", 12},  {"41", 41},    {"9000000000", 9000000000LL},
        {"0", {}},        {"-2", {}},    {"3,5", {}},   {"3.5", {}},
        {"abc", {}},      {"", {}},      {"1 2", {}},   {"99999999999999999999", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(LeNumeroLivre(QString::fromLatin1(c.texto)), c.numero);
    }
}

// Googletest wants one fixture class per suite, so the database tests need a suite name apart from
// the plain NumerosLivresTest.
class NumerosLivresBanco : public OperacaoBanco {};

TEST_F(NumerosLivresBanco, IdsDaTabela) {
    EXPECT_TRUE(CarregaNumerosLivres(strConn()).isEmpty());
    for (const qint64 id : {1, 2, 5, 6, 9}) operacaoComPlanilha(id, 0);
    EXPECT_EQ(CarregaNumerosLivres(strConn()), (QList<qint64>{3, 4, 7, 8}));
    // 41 is above the highest id, 9: it counts as free when asked for, although the list of gaps
    // stops below 9.
    const struct {
        qint64 id;
        bool livre;
    } casos[] = {{3, true}, {5, false}, {9, false}, {41, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(OperacaoLivre(strConn(), c.id), c.livre);
    }
}

TEST_F(NumerosLivresBanco, DocumentoPeloNumero) {
    const struct {
        const char* docto;
        QDate venc;
        double valor;
    } titulos[] = {
        {"123", QDate(2026, 4, 1), 1500.5}, {"1234", QDate(2026, 4, 2), 10}, {"123", QDate(2026, 4, 3), 20},
        {"1'2", QDate(2026, 4, 4), 30},
        {"123", QDate(2026, 4, 5), 40},  // deleted: never offered
    };
    QList<qint64> ids;
    for (const auto& t : titulos) {
        db::executar(strConn(),
                     "INSERT INTO digitacao (operacao_id, cli_id, docto, vencimento, valor) VALUES (1, 2, ?, ?, ?)",
                     {QString::fromLatin1(t.docto), t.venc, t.valor});
        // Read right after its own insert, so that ids[i] is the key of titulos[i] and the cases
        // below can refer to rows by position.
        ids.append(db::ultimoId(strConn()));
    }
    db::executar(strConn(), "UPDATE digitacao SET excluido = 1 WHERE digitacao_id = ?", {ids[4]});
    // The whole number must match: "12" finds neither "123" nor "1234". The apostrophe in "1'2"
    // must reach the query as data, and an empty search finds nothing.
    const struct {
        const char* procura;
        QList<qint64> achados;
    } casos[] = {
        {"123", {ids[0], ids[2]}}, {" 1234 ", {ids[1]}}, {"12", {}}, {"1'2", {ids[3]}}, {"", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.procura);
        QList<qint64> achados;
        for (const DocumentoEncontrado& d : ProcuraDocumento(strConn(), QString::fromLatin1(c.procura)))
            achados.append(d.digitacao_id);
        // Compares order as well as content: ids[0] has to come before ids[2].
        EXPECT_EQ(achados, c.achados);
    }
    const QList<DocumentoEncontrado> um = ProcuraDocumento(strConn(), "123");
    ASSERT_FALSE(um.isEmpty());
    EXPECT_EQ(um[0].texto, "123   01/04/2026   R$ 1.500,50");
}

}  // namespace
