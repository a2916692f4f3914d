// A linked title's share of its file's late-interest or discount total, from the parts its
// rows still say and what the undos of the titles reopened since posted.
#include "lancamentos.h"
#include "partes_retorno.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace quelvar;

namespace {

// Amounts are in ten-thousandths, so 100000 is 10,00 and one cent is 100 units, the size the
// subset test below works with.
constexpr qint64 kDez = 100000, kVinte = 200000;  // 10,00 and 20,00 in ten-thousandths

// Each row gives what it still says and then what its reversal said, with -1 for unknown. A known
// reversal comes off the total before the standing rows are judged: with a total of 20,00 and a
// reversal of 10,00, the one standing row gets 10,00 even if it says 20,00 or nothing.
TEST(PartesDoTotal, ASharesProvenOnlyWhereEveryPartIsKnown) {
    const struct {
        const char* caso;
        QList<ParteDaLinha> linhas;
        qint64 total;
        // When provada is false, parte is no exact share. For a standing row it is the most that
        // can be left: rows saying 20,00 and 0 beside a reversal of 10,00 each get 10,00, and 0
        // once the reversals exceed the total.
        QList<ParteProvada> partes;
    } casos[] = {
        {"every row standing, adding up", {{kDez, -1}, {kDez, -1}}, kVinte, {{true, kDez}, {true, kDez}}},
        {"no such total: nothing is anyone's", {{kDez, -1}, {-1, -1}}, 0, {{true, 0}, {true, 0}}},
        {"the other reopened, its reversal read: the total less it, whatever the row says",
         {{kVinte, -1}, {-1, kDez}},
         kVinte,
         {{true, kDez}, {true, kDez}}},
        {"edited to nothing, the other read", {{0, -1}, {-1, kDez}}, kVinte, {{true, kDez}, {true, kDez}}},
        {"the other's part unknown: at most the total", {{kVinte, -1}, {-1, -1}}, kVinte, {{false, kVinte}, {false, 0}}},
        {"two standing that do not add up beside one read: none proven",
         {{kVinte, -1}, {0, -1}, {-1, kDez}},
         kVinte,
         {{false, kDez}, {false, kDez}, {false, kDez}}},
        {"the reversals read more than the total", {{0, -1}, {-1, kVinte}}, kDez, {{false, 0}, {false, kVinte}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QList<ParteProvada> r = PartesDoTotal(c.linhas, c.total);
        // The sizes must match before the loop indexes both lists. The result keeps the order of
        // the input rows.
        ASSERT_EQ(r.size(), c.partes.size());
        for (qsizetype i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].provada, c.partes[i].provada) << i;
            EXPECT_EQ(r[i].parte, c.partes[i].parte) << i;
        }
    }
}

// Finds what an undo gave back as late interest or discount from the ledger lines posted after the
// file. An answer of -1 in both fields means the parts cannot be told, which differs from 0, a
// known absence.
TEST(PartesDoDesfeito, ReadsOnlyTheReversalRightAfterTheFile) {
    const QDate dia(2026, 3, 11), outro(2026, 3, 12);
    constexpr qint64 kTotal = 10, kMarco = 1000;
    // The account defaults to 3, so a case names one just to put a line outside the reversal's own
    // account.
    const auto linha = [](qint64 id, int h, qint64 v, const QDate& d, qint64 conta = 3) {
        return LinhaDoDesfeito{id, h, v, d, conta};
    };
    const struct {
        const char* caso;
        QList<LinhaDoDesfeito> linhas;
        bool soEstornos;  // the row reversed and never returned
        // Expected parts are positive whatever way the line moved the account: late interest of
        // -10 beside a reversal of -1000 reads as 10, and a discount of +10 also reads as 10. Late
        // interest of +8 beside that reversal has the wrong sign and gives -1.
        qint64 mora, desconto;
        bool desdeOMarco = false;
    } casos[] = {
        {"the reversal with its late interest",
         {linha(20, kHistoricoEstorno, -1000, dia), linha(21, kHistoricoMora, -10, dia)}, false, 10, 0},
        {"the reversal with its discount",
         {linha(20, kHistoricoEstorno, -1000, dia), linha(21, kHistoricoDesconto, 10, dia)}, false, 0, 10},
        {"the value alone, the row's marks saying it was the reversal",
         {linha(20, kHistoricoEstorno, -1000, dia)}, true, 0, 0},
        {"the value alone of the first of two reversals, paid again between them",
         {linha(20, kHistoricoEstorno, -1000, dia), linha(40, kHistoricoEstorno, -1000, outro)}, true, 0, 0},
        {"the value alone, a returned cheque as well", {linha(20, kHistoricoEstorno, -1000, dia)}, false, -1, -1},
        {"late interest received before the undo", {linha(15, kHistoricoMora, 5, dia), linha(20, kHistoricoEstorno, -1000, dia)},
         true, -1, -1},
        {"a settlement's late interest moving the account the other way",
         {linha(20, kHistoricoEstorno, -1000, dia), linha(21, kHistoricoMora, 8, dia)}, false, -1, -1},
        {"another account's line the same day", {linha(20, kHistoricoEstorno, -1000, dia), linha(21, kHistoricoMora, -8, dia, 1)},
         false, -1, -1},
        {"a line of another day", {linha(20, kHistoricoEstorno, -1000, dia), linha(21, kHistoricoMora, -8, outro)}, false, -1, -1},
        {"lines before the file are an earlier settlement's",
         {linha(5, kHistoricoEstorno, -1000, dia), linha(6, kHistoricoMora, -8, dia), linha(20, kHistoricoEstorno, -1000, outro),
          linha(21, kHistoricoMora, -10, outro)},
         false, 10, 0},
        {"an undo written since the mark says what the row said", {linha(kMarco + 1, kHistoricoEstorno, -1000, dia)}, false, 0,
         0, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const PartesLidas r = PartesDoDesfeito(c.linhas, kTotal, c.soEstornos, kMarco);
        EXPECT_EQ(r.mora, c.mora);
        EXPECT_EQ(r.desconto, c.desconto);
        EXPECT_EQ(r.desdeOMarco, c.desdeOMarco);
    }
}

// Whether some of the other rows' parts make a total up, rounded to the cent as the return
// rounds: a table of shapes, then every subset of small random sets counted by hand.
TEST(AlgumasSomam, FindsASubsetWithinOneCent) {
    // Sums are compared in these units: 2999 + 7049 is 10048, which is 48 from 10000 and so within
    // the cent. The last two rows pin the answer for inputs too large to work out: 300 parts of 7
    // cents reach just 2100 cents, yet a target of 4000003 cents is still reported as made.
    constexpr qint64 c = 100;  // one cent
    const struct {
        const char* caso;
        QList<qint64> partes;
        qint64 alvo;
        bool somam;
    } casos[] = {
        {"nothing to make: the empty set", {}, 0, true},
        {"one cent off zero is zero", {}, c, true},
        {"a part alone", {500 * c}, 500 * c, true},
        {"two of three", {300 * c, 700 * c, 1100 * c}, 1000 * c, true},
        {"none of them", {300 * c, 700 * c}, 500 * c, false},
        {"a cent over", {300 * c, 701 * c}, 1000 * c, true},
        {"two cents over", {300 * c, 702 * c}, 1000 * c, false},
        {"fractions rounded to the cent", {2999, 7049}, 10000, true},
        {"parts larger than the total are no help", {600 * c, 400 * c + 1}, 400 * c + 1, true},
        {"zeros and unknown-sized gaps", {0, 0, 5 * c}, 10 * c, false},
        {"beyond what is worked out: taken as made", {c}, (qint64{1} << 23) * c, true},
        {"too many parts to work out: taken as made", QList<qint64>(300, 7 * c), 4000000 * c + 3 * c, true},
    };
    for (const auto& k : casos) EXPECT_EQ(AlgumasSomam(k.partes, k.alvo), k.somam) << k.caso;
    // The fixed seed repeats the same sets on each run with the same standard library, so a
    // failing round can be reproduced.
    std::mt19937 gerador(20261218);
    for (int vez = 0; vez < 2000; ++vez) {
        QList<qint64> partes;
        // Seven parts at most keep the count by hand to 128 subsets a round. Zero parts are drawn
        // too, which leaves the empty set alone to meet the target.
        const int n = std::uniform_int_distribution<int>(0, 7)(gerador);
        for (int i = 0; i < n; ++i) partes << std::uniform_int_distribution<qint64>(1, 300)(gerador) * c;
        const qint64 alvo = std::uniform_int_distribution<qint64>(0, 900)(gerador) * c;
        bool esperado = false;
        // Each bit of m chooses one part, so m = 5 adds partes[0] and partes[2], and m = 0 is the
        // empty set with sum 0.
        for (int m = 0; m < (1 << n) && !esperado; ++m) {
            qint64 s = 0;
            for (int i = 0; i < n; ++i)
                if (m & (1 << i)) s += partes[i];
            // Parts and target are whole cents here, so rounding plays no role and a difference of
            // exactly one cent still counts as made.
            esperado = std::abs(s - alvo) <= c;
        }
        ASSERT_EQ(AlgumasSomam(partes, alvo), esperado) << "vez " << vez << ", alvo " << alvo;
    }
}

}  // namespace
