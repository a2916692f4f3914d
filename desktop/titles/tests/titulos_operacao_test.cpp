// The operation's title list: which titles, in what order and form; the kind letters,
// the column widths and the removal of one title.
#include "titulos_operacao.h"

#include "titulos_operacao_teste.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

using TitulosOperacaoTest = TitulosOperacaoBanco;

// Gathers the text columns in the order of the expected lists below, so one comparison covers the
// row and a failure prints it whole. The id is compared apart.
QStringList celulas(const TituloOperacao& t) {
    return {t.sequecial, t.docto, t.esp, t.valor, t.vencimento, t.sacado};
}

// The title kSemEspecie has a null sequence number and kind 7; both come out as empty text and the
// row stays in the list.
TEST_F(TitulosOperacaoTest, ListsTheOperationsOwnTitlesInIdOrder) {
    const QList<TituloOperacao> lista = CarregaTitulosOperacao(strConn(), kOpLista);
    // Substitutes, repurchased titles, titles without a drawee row and other operations' are left out.
    // 0,005 rounds half away from zero to 0,01.
    const QList<std::pair<qint64, QStringList>> esperados = {
        {kCheque, {"1", "CH-001", "CH", "R$ 1.234,50", "05/03/2026", "MERCADO DELTA LTDA"}},
        {kOutros, {"2", "NF-88", "OU", "R$ 0,01", "31/12/2026", "PADARIA EPSILON LTDA"}},
        {kSemEspecie, {"", "SEM-ESP", "", "R$ 10,00", "01/04/2026", "MERCADO DELTA LTDA"}},
    };
    // Asserted rather than expected, because the loop indexes esperados by the rows of lista and a
    // longer lista would read past its end.
    ASSERT_EQ(lista.size(), esperados.size());
    for (int i = 0; i < lista.size(); ++i) {
        EXPECT_EQ(lista[i].digitacao_id, esperados[i].first) << i;
        EXPECT_EQ(celulas(lista[i]), esperados[i].second) << i;
    }
}

// The fixture gives 602 a single title, so flagging it leaves the operation with a row in the
// table but none to list.
TEST_F(TitulosOperacaoTest, OperationsWithoutListableTitlesGiveNothing) {
    executa("UPDATE digitacao SET substituto = 1 WHERE digitacao_id = ?", {kDaOutra});
    const QList<std::pair<const char*, qint64>> casos = {
        {"only a substitute", kOpOutra}, {"no titles", 999}, {"no number", 0}};
    for (const auto& [nome, op] : casos) EXPECT_TRUE(CarregaTitulosOperacao(strConn(), op).isEmpty()) << nome;
}

// The codes next to the range, 0 and 5, and a negative one give empty text.
TEST(SiglaEspecie, FirstTwoLettersOfTheKindName) {
    const QList<std::pair<qint16, QString>> casos = {{1, "CH"}, {2, "DU"}, {3, "NO"}, {4, "OU"},
                                                     {0, ""},   {5, ""},   {-1, ""}};
    for (const auto& [esp, sigla] : casos) EXPECT_EQ(SiglaEspecie(esp), sigla) << esp;
}

// The result is rounded, not cut: 640 px at 0.05 is 480 / 15.1 = 31.79, so 32. A grid of 151 px is
// 2265 twips, which divides to 150.
TEST(LarguraColuna, GridTwipsOverFifteenPointOneTimesTheShare) {
    // 640 px = 9600 twips; 9600 / 15,1 = 635,76...
    const QList<std::tuple<int, double, int>> casos = {
        {640, 0.05, 32},   // 31,79
        {640, 0.18, 114},  // 114,44
        {640, 0.08, 51},   // 50,86
        {151, 1.0, 150},   // exactly 150
        {0, 0.18, 0}};
    for (const auto& [grade, fracao, px] : casos) EXPECT_EQ(LarguraColuna(grade, fracao), px) << grade << " " << fracao;
}

// The checklist and extension rows carry the title's id but outlive it. RemoveTitulo returns the
// number of titles deleted: 1, then 0 when repeated.
TEST_F(TitulosOperacaoTest, RemovingDeletesOnlyTheTitlesRow) {
    executa("INSERT INTO checagem (digitacao_id, nome_pessoa) VALUES (?, 'ANA')", {kCheque});
    executa("INSERT INTO prorrogacoes (digitacao_id, data_anterior, data_atual) VALUES (?, '2026-03-01', "
            "'2026-03-05')",
            {kCheque});
    EXPECT_EQ(RemoveTitulo(strConn(), kCheque), 1);
    EXPECT_EQ(contaTitulos(kCheque), 0);
    const QList<std::pair<const char*, QString>> restam = {
        {"other titles", "SELECT COUNT(*) FROM digitacao"},
        {"checklist", "SELECT COUNT(*) FROM checagem"},
        {"extensions", "SELECT COUNT(*) FROM prorrogacoes"},
        {"operations", "SELECT COUNT(*) FROM operacao"}};
    // Paired with restam by index. SetUp leaves seven titles and two operations and empties the
    // other two tables, hence 6, 2 and the single rows inserted above.
    const QList<qint64> contagens = {6, 1, 1, 2};
    for (int i = 0; i < restam.size(); ++i) EXPECT_EQ(valor(restam[i].second).toLongLong(), contagens[i]) << restam[i].first;
    // Already gone: nothing more to delete.
    EXPECT_EQ(RemoveTitulo(strConn(), kCheque), 0);
}

}  // namespace

namespace {

// A title of a closed operation, or a settled one, stays: the DELETE checks both itself.
TEST_F(TitulosOperacaoTest, ClosedOrSettledTitlesAreNotRemoved) {
    // The field removidos serves twice: as the expected return value and, taken from 1, as the
    // rows left. With baixado at 5, a check for exactly 1 would let a settled title be deleted.
    const struct {
        const char* caso;
        int fechado, baixado;
        int removidos;
    } casos[] = {
        {"open and not settled", 0, 0, 1},
        {"operation closed", 1, 0, 0},
        {"settled", 0, 1, 0},
        {"settled from a bank file", 0, 5, 0},
        {"both", 1, 1, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executa("INSERT INTO digitacao (operacao_id, cli_id, docto, valor, vencimento, fechado, baixado) VALUES "
                "(?, 2, 'X', 1, '2026-04-01', ?, ?)",
                {kOpLista, c.fechado, c.baixado});
        // Read right after the INSERT, which names no digitacao_id and leaves the database to
        // assign it.
        const qint64 id = db::ultimoId(strConn());
        EXPECT_EQ(RemoveTitulo(strConn(), id), c.removidos);
        EXPECT_EQ(contaTitulos(id), 1 - c.removidos);
    }
}

}  // namespace
