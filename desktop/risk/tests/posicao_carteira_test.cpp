// The position at a date against the test database: the eighteen rows, the weighted days,
// the bars and the boundaries at the position date; the drill-down of each row.
#include "posicao_carteira.h"
#include "risco_teste.h"

#include <QVariant>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// A title whose settlement is one value: with baixaEm set, poe() writes baixado = 1 and that date;
// without it, 0 and a NULL date. So a case here can't be settled without a date, as a TituloRisco
// can.
struct Tit {
    int esp;
    double valor;
    int venceEm;                      // days from the position date
    std::optional<int> baixaEm = {};  // settled this many days from it
    // A QVariant and not a double so that a case can pass a null one, which poe() stores as SQL
    // NULL; 0 means no custody.
    QVariant custodia = 0;
    int fechado = 1;
};

// Fixes the position date at hoje_ and gives each test one client with one operation. That
// operation is dated 2 February 2026, 30 days before the position: its titles are in the portfolio
// but outside the position's month.
class PosicaoCarteiraTest : public RiscoTeste {
protected:
    void SetUp() override {
        RiscoTeste::SetUp();
        // A fatal failure in the base SetUp() only returns from that function, so without this
        // test the inserts below would still run.
        if (HasFatalFailure()) return;
        cli_ = cliente("EMPRESA A", kDocA);
        op_ = operacaoEm(-30);
    }
    qint64 operacaoEm(int dias) {
        // situacao 1 and a data_2 relative to the position date; the tests show that this date
        // decides whether the titles count at all and in which month.
        db::executarComando(strConn(), "INSERT INTO operacao (cli_id, situacao, data_2) VALUES (?, 1, ?)",
                            {cli_, hoje_.addDays(dias)});
        return db::ultimoId(strConn());
    }
    // Writes titles under op, or under op_ when it is 0. The client is cli_ in both cases and
    // excluido is left to its default, so a test that needs another owner or a deleted title
    // updates the rows afterwards.
    void poe(const QList<Tit>& ts, qint64 op = 0) {
        for (const Tit& t : ts)
            db::executarComando(
                strConn(),
                "INSERT INTO digitacao (esp, valor, vencimento, baixado, baixa, custodia, fechado, operacao_id, "
                "cli_id) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {t.esp, t.valor, hoje_.addDays(t.venceEm), t.baixaEm ? 1 : 0,
                 t.baixaEm ? QVariant(hoje_.addDays(*t.baixaEm)) : QVariant(QMetaType(QMetaType::QDate)),
                 t.custodia.isNull() ? QVariant(QMetaType(QMetaType::Double)) : t.custodia, t.fechado,
                 op ? op : op_, cli_});
    }
    PosicaoCarteira calcula() { return CalculaPosicaoCarteira(strConn(), hoje_); }
    // n is the row number from 1 to 18 as the tests quote it, hence the n - 1. Only the four texts
    // are compared; colours are checked apart.
    static QStringList linha(const PosicaoCarteira& p, int n) {
        const LinhaPosicaoCarteira& l = p.linhas.at(n - 1);
        return {l.posicao, l.valor, l.qtd, l.prazo};
    }
};

TEST_F(PosicaoCarteiraTest, AnEmptyPortfolioShowsZerosCaptionsAndAFullOverdueIndex) {
    const PosicaoCarteira p = calcula();
    // Fatal because everything below reads the rows by index.
    ASSERT_EQ(p.linhas.size(), 18);
    const QList<QStringList> esperadas = {
        {"Cheques Liquidados", "R$ 0,00", "", ""},     {"Duplicatas Liquidadas", "R$ 0,00", "", ""},
        {"Outros Liquidados", "R$ 0,00", "", ""},      {"Cheques A vencer", "R$ 0,00", "", ""},
        {"Duplicatas A vencer", "R$ 0,00", "", ""},    {"Outros A vencer", "R$ 0,00", "", ""},
        {"Total A vencer", "R$ 0,00", "0", ""},        {"Cheques Vencidos", "R$ 0,00", "", ""},
        {"Duplicatas Vencidas", "R$ 0,00", "", ""},    {"Outros Vencidos", "R$ 0,00", "", ""},
        {"Total Vencidos", "R$ 0,00", "0", ""},        {"Total em Carteira", "R$ 0,00", "0", ""},
        {"Em Custódia Vencidos", "", "", ""},          {"Em Custódia a Vencer", "", "", ""},
        {"Numero Total de Clientes", "0", "", ""},     {"Numero de Clientes Ativos", "0", "", ""},
        {"Numero de Operações (mês)", "0", "", ""},    {"Numero de Documentos (mês)", "0", "", ""},
    };
    for (int n = 1; n <= 18; ++n) EXPECT_EQ(linha(p, n), esperadas[n - 1]) << n;
    EXPECT_EQ(p.vpb_dup.texto, "0,00%");
    EXPECT_EQ(p.vpb_che.texto, "0,00%");
    // The overdue index is the odd one out: with an empty portfolio it reads 100% while the other
    // bars read 0%. Once there are titles and none is overdue it reads 0%, as
    // OnlyChequesToComeAndNothingOverdue shows.
    EXPECT_EQ(p.vpb_venc.texto, "100,00%");
    EXPECT_EQ(p.vpb_venc.valor, 100);
    EXPECT_EQ(p.vpb_clis.texto, "0,00%");  // no clients at all
    // Grey settled and overdue rows, green total to come, red total overdue.
    for (int n : {1, 2, 3, 8, 9, 10, 11}) EXPECT_EQ(p.linhas[n - 1].fundo, cor_risco::cinzaClaro) << n;
    // Rows without a background of their own; rows 14 to 18 are not checked for colour.
    for (int n : {4, 5, 6, 7, 12, 13}) EXPECT_FALSE(p.linhas[n - 1].fundo) << n;
    EXPECT_EQ(p.linhas[6].texto, cor_risco::verde);
    EXPECT_EQ(p.linhas[10].texto, cor_risco::vermelho);
}

TEST_F(PosicaoCarteiraTest, TitlesFallIntoTheirRowsAtThePositionDate) {
    // The operation is two days after the position date: its titles count nowhere.
    const qint64 depois = operacaoEm(2);
    // One title for each side of each boundary, with different values so that a title in the wrong
    // row shows in the sum. Titles with a custody value stay out of the ordinary rows: the 60 to
    // come and the 80 overdue appear only in rows 14 and 13.
    poe({{1, 1000, 0},                  // cheque due on the date: to come, 0 days
         {2, 3000, 10},                 // trade bill to come in 10 days
         {4, 1000, 1},                  // another kind to come
         {1, 200, -1, 0},               // settled on the date: settled only
         {2, 500, -2, 1},               // settled the day after: overdue at the date
         {3, 70, -40, -10},             // another kind settled
         {1, 50, 0, {}, 50},            // custody due on the date: neither custody row
         {2, 60, 5, {}, 60},            // custody to come
         {2, 80, -5, {}, 80},           // custody overdue
         {2, 90, 3, {}, QVariant()},    // custody NULL, open: nowhere
         {1, 40, -9, -3, QVariant()},   // custody NULL, settled: settled
         {2, 999, 4, {}, 0, 0}});       // not closed: not in the position
    // If the later operation counted, row 5 would read 8.000,00 and rows 7 and 12 would rise by
    // 5.000 too.
    poe({{2, 5000, 20}}, depois);
    const PosicaoCarteira p = calcula();
    // 200 settled on the position date plus 40 settled three days before, whose NULL custody does
    // not keep it out.
    EXPECT_EQ(linha(p, 1), (QStringList{"Cheques Liquidados", "R$ 240,00", "2", ""}));
    EXPECT_EQ(linha(p, 2), (QStringList{"Duplicatas Liquidadas", "R$ 0,00", "", ""}));
    EXPECT_EQ(linha(p, 3), (QStringList{"Outros Liquidados", "R$ 70,00", "1", ""}));
    EXPECT_EQ(linha(p, 4), (QStringList{"Cheques A vencer", "R$ 1.000,00", "1", "0"}));
    EXPECT_EQ(linha(p, 5), (QStringList{"Duplicatas A vencer", "R$ 3.000,00", "1", "10"}));
    EXPECT_EQ(linha(p, 6), (QStringList{"Outros A vencer", "R$ 1.000,00", "1", ""}));
    EXPECT_EQ(linha(p, 7), (QStringList{"Total A vencer", "R$ 5.000,00", "3", "6,2"}));  // (0 + 30000 + 1000) / 5000
    EXPECT_EQ(linha(p, 8), (QStringList{"Cheques Vencidos", "R$ 0,00", "", ""}));
    // Settled one day after the position date, so still open on it; the days of an overdue title
    // are negative.
    EXPECT_EQ(linha(p, 9), (QStringList{"Duplicatas Vencidas", "R$ 500,00", "1", "-2"}));
    EXPECT_EQ(linha(p, 11), (QStringList{"Total Vencidos", "R$ 500,00", "1", "-2"}));
    // 5.000 to come plus 500 overdue, and 3 + 1 titles; custody adds nothing here.
    EXPECT_EQ(linha(p, 12), (QStringList{"Total em Carteira", "R$ 5.500,00", "4", ""}));
    EXPECT_EQ(linha(p, 13), (QStringList{"Em Custódia Vencidos", "R$ 80,00", "1", ""}));
    EXPECT_EQ(linha(p, 14), (QStringList{"Em Custódia a Vencer", "R$ 60,00", "1", ""}));
    // Shares of the total to come and not of the whole portfolio: 3.000 / 5.000 here, 1.000 /
    // 5.000 for cheques. Over 5.500 the first would be 54,55%.
    EXPECT_EQ(p.vpb_dup.texto, "60,00%");
    EXPECT_EQ(p.vpb_che.texto, "20,00%");
    EXPECT_EQ(p.vpb_venc.texto, "9,09%");  // 500 of 5.500
    // The bar takes the whole number, the text keeps the decimals.
    EXPECT_EQ(p.vpb_venc.valor, 9);
}

// Deleted titles in every group at the position date, of a client of its own: each figure
// reads as without them.
TEST_F(PosicaoCarteiraTest, DeletedTitlesAreInNoFigure) {
    const qint64 outro = cliente("EMPRESA B", kDocB);
    // No WHERE, so both clients get a date. cliente() leaves data_cadastro out, and clients
    // without one are not counted, as the empty portfolio's 0 shows. Done before the first
    // calculation so that both runs count the same clients.
    db::executarComando(strConn(), "UPDATE cli_dados SET data_cadastro = ?",
                        {QDateTime(hoje_.addDays(-90), QTime(9, 0))});
    // Both operations exist before the first calculation, so the second one differs only by the
    // titles added in between. Both are dated 3 March, in the month that rows 17 and 18 count.
    const qint64 doMes = operacaoEm(-1);
    const qint64 opOutro = operacaoEm(-1);
    poe({{1, 100, 5}, {2, 50, -5}, {3, 20, -20, -10}}, doMes);
    const PosicaoCarteira semExcluidos = calcula();
    // 100 to come plus 50 overdue; the 20 is settled.
    EXPECT_EQ(linha(semExcluidos, 12), (QStringList{"Total em Carteira", "R$ 150,00", "2", ""}));
    // One active client before the deleted titles; if those counted, EMPRESA B would make it 2.
    EXPECT_EQ(linha(semExcluidos, 16)[1], "1");
    // Three titles to come, three overdue, three settled and one in each custody row, with values
    // far above the 150 so that a single leak changes a figure.
    poe({{1, 7000, 5}, {2, 7100, 6}, {4, 7200, 7}, {1, 8000, -3}, {2, 8100, -4}, {3, 8200, -5},
         {1, 9000, -20, -10}, {2, 9100, -20, -10}, {3, 9200, -20, -10}, {2, 600, -6, {}, 600}, {2, 700, 6, {}, 700}},
        opOutro);
    // poe() has just written these rows for cli_ and not deleted; selecting by operation changes
    // exactly them.
    db::executarComando(strConn(), "UPDATE digitacao SET excluido = 1, cli_id = ? WHERE operacao_id = ?",
                        {outro, opOutro});
    const PosicaoCarteira p = calcula();
    for (int n = 1; n <= 18; ++n) EXPECT_EQ(linha(p, n), linha(semExcluidos, n)) << n;
    EXPECT_EQ(p.vpb_che, semExcluidos.vpb_che);
    EXPECT_EQ(p.vpb_dup, semExcluidos.vpb_dup);
    EXPECT_EQ(p.vpb_venc, semExcluidos.vpb_venc);
    EXPECT_EQ(p.vpb_clis, semExcluidos.vpb_clis);
}

TEST_F(PosicaoCarteiraTest, OnlyChequesToComeAndNothingOverdue) {
    poe({{1, 300, 3}, {1, 100, 7}});
    const PosicaoCarteira p = calcula();
    EXPECT_EQ(p.vpb_che.texto, "100,00%");
    EXPECT_EQ(p.vpb_dup.texto, "0,00%");
    EXPECT_EQ(p.vpb_venc.texto, "0,00%");
    EXPECT_EQ(linha(p, 4)[3], "4");  // (3 x 300 + 7 x 100) / 400
}

TEST_F(PosicaoCarteiraTest, SmallValuesCountInTheWeightedDays) {
    // (5 x 10 + 5 x 20) / 10 = 15.
    poe({{1, 5, 10}, {1, 5, 20}});
    EXPECT_EQ(linha(calcula(), 4)[3], "15");
}

TEST_F(PosicaoCarteiraTest, WeightedDaysAreCutToSixCharacters) {
    // The text is cut, not rounded, and the comma and the minus sign count among the six: 12,3456
    // gives 12,345 and not 12,346, and 98765 / 8 = 12345,625 ends at its comma. A zero total gives
    // an empty text instead of a division.
    const struct {
        double soma, valores;
        const char* texto;
    } casos[] = {{12.3456, 1, "12,345"}, {1234.56, 1, "1234,5"}, {-45.25, 1, "-45,25"}, {10, 0, ""},
                 {98765, 8, "12345,"}, {7, 2, "3,5"}};
    for (const auto& c : casos) EXPECT_EQ(TextoPrazoMedio(c.soma, c.valores), c.texto) << c.texto;
}

TEST_F(PosicaoCarteiraTest, ClientsAndTheMonthOfThePositionDateInItsYear) {
    // Registered up to the end of the position date; a client registered later is not counted.
    const qint64 b = cliente("EMPRESA B", kDocB);
    const qint64 c = cliente("EMPRESA C", kCpfSacado);
    // 18:00 on the position date itself: a comparison with that day's midnight would lose these
    // two clients.
    db::executarComando(strConn(), "UPDATE cli_dados SET data_cadastro = ? WHERE cli_id IN (?, ?)",
                        {QDateTime(hoje_, QTime(18, 0)), cli_, b});
    db::executarComando(strConn(), "UPDATE cli_dados SET data_cadastro = ? WHERE cli_id = ?",
                        {QDateTime(hoje_.addDays(2), QTime(9, 0)), c});
    poe({{1, 100, 5}});  // the operation of 30 days before: February
    const qint64 marco = operacaoEm(-2);
    // 366 days before 4 March 2026 is 3 March 2025: the same month in another year, which a test
    // of the month alone would let in.
    const qint64 marcoPassado = operacaoEm(-366);  // March 2025
    poe({{2, 10, 3}, {2, 20, 4}}, marco);
    poe({{2, 30, 3}}, marcoPassado);
    const PosicaoCarteira p = calcula();
    EXPECT_EQ(linha(p, 15)[1], "2");
    // Only cli_ has operations and titles, so one of the two registered clients is active, and the
    // bar below reads 1 / 2.
    EXPECT_EQ(linha(p, 16)[1], "1");
    EXPECT_EQ(p.vpb_clis.texto, "50,00%");
    // Only marco falls in March 2026, and row 18 counts its two titles.
    EXPECT_EQ(linha(p, 17)[1], "1");
    EXPECT_EQ(linha(p, 18)[1], "2");
}

// No fixture, as the mapping is from a row number alone. The first field is the kind, 0 for the
// total rows 7 and 11; the three flags follow the settled, to come and overdue groups. Row 3 has
// no detail although rows 1 and 2 have one.
TEST(DetalhePosicao, EachRowListsItsTitlesAndTheOthersNothing) {
    const std::optional<DetalheLinhaRisco> esperados[] = {
        DetalheLinhaRisco{1, true, false, false},  DetalheLinhaRisco{2, true, false, false}, std::nullopt,
        DetalheLinhaRisco{1, false, true, false},  DetalheLinhaRisco{2, false, true, false},
        DetalheLinhaRisco{3, false, true, false},  DetalheLinhaRisco{0, false, true, false},
        DetalheLinhaRisco{1, false, false, true},  DetalheLinhaRisco{2, false, false, true},
        DetalheLinhaRisco{3, false, false, true},  DetalheLinhaRisco{0, false, false, true},
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    for (int n = 1; n <= 18; ++n) EXPECT_EQ(detalheDaLinhaPosicao(n), esperados[n - 1]) << n;
    // Numbers just outside 1 to 18 give no detail either.
    EXPECT_EQ(detalheDaLinhaPosicao(0), std::nullopt);
    EXPECT_EQ(detalheDaLinhaPosicao(19), std::nullopt);
}

}  // namespace
