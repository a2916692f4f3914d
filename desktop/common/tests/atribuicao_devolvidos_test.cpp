#include "atribuicao_devolvidos.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

using namespace quelvar;

namespace {

constexpr qint64 R = 10000;   // one real, in ten-thousandths
constexpr qint64 kCentavo = 100;
constexpr qint64 A = 10, C = 20;

// What each total takes of an attribution, and what each draw got.
QMap<qint64, qint64> porTotal(const AtribuicaoDevolvidos& a) {
    QMap<qint64, qint64> r;
    for (const PedacoTirado& p : a.pedacos) r[p.total] += p.valor;
    return r;
}
QMap<qint64, qint64> porTirada(const AtribuicaoDevolvidos& a) {
    QMap<qint64, qint64> r;
    for (const PedacoTirado& p : a.pedacos) r[p.linha] += p.valor;
    return r;
}
// Every piece on a total its draw could be on, no total over what it holds, no draw over
// what it drew, and the pieces adding up to what is said attributed.
void confereAtribuicao(const QMap<qint64, qint64>& folga, const QList<TiradaMovel>& tiradas,
                       const AtribuicaoDevolvidos& a) {
    qint64 soma = 0;
    for (const PedacoTirado& p : a.pedacos) {
        const auto t = std::find_if(tiradas.begin(), tiradas.end(), [&](const TiradaMovel& x) { return x.linha == p.linha; });
        ASSERT_NE(t, tiradas.end());
        EXPECT_TRUE(t->totais.contains(p.total)) << p.linha << " on " << p.total;
        EXPECT_GT(p.valor, 0);
        soma += p.valor;
    }
    EXPECT_EQ(soma, a.atribuido);
    for (auto [total, v] : porTotal(a).asKeyValueRange()) EXPECT_LE(v, folga.value(total)) << total;
    for (const TiradaMovel& t : tiradas) EXPECT_LE(porTirada(a).value(t.linha), t.valor) << t.linha;
}

}  // namespace

// File A posted 1.530,00 (X 1.000,00, Y 530,00), file C 1.770,00 (W 770,00, Z 1.000,00), both
// into one account: each title's Yes may be either file's. In every order of the four undos
// each fits beside the ones before, and the attribution keeps both files within their totals.
TEST(AtribuicaoDevolvidosTest, EveryOrderOfTheFourOneAccountYesesFits) {
    const QMap<qint64, qint64> folga{{A, 1530 * R + kCentavo}, {C, 1770 * R + kCentavo}};
    std::array<std::pair<qint64, qint64>, 4> titulos{{{1, 1000 * R}, {2, 530 * R}, {3, 770 * R}, {4, 1000 * R}}};
    std::sort(titulos.begin(), titulos.end());
    int ordens = 0;
    do {
        std::string nome;
        for (const auto& [l, v] : titulos) nome += std::to_string(l);
        SCOPED_TRACE(nome);
        QList<TiradaMovel> feitas;
        for (const auto& [l, v] : titulos) {
            const TiradaMovel nova{l, v, {A, C}};
            EXPECT_TRUE(CabemAsTiradas(folga, feitas, {nova}));
            feitas << nova;
        }
        const AtribuicaoDevolvidos a = AtribuiDevolvidos(folga, feitas);
        EXPECT_EQ(a.atribuido, 3300 * R);
        confereAtribuicao(folga, feitas, a);
        // Nothing more fits, not a cent past each file's slack.
        EXPECT_EQ(QuantoCabe(folga, feitas, {A, C}), 2 * kCentavo);
        EXPECT_FALSE(CabemAsTiradas(folga, feitas, {{9, 3 * kCentavo, {A, C}}}));
        ++ordens;
    } while (std::next_permutation(titulos.begin(), titulos.end()));
    EXPECT_EQ(ordens, 24);
}

struct CasoAtribuicao {
    const char* nome;
    QMap<qint64, qint64> folga;   // after the fixed draws
    QList<TiradaMovel> tiradas;   // the movable ones already made
    QList<TiradaMovel> novas;
    bool cabem;
    qint64 juntos;                // what one more draw over A and C could take
    QMap<qint64, qint64> naNova;  // where the new draws stand once they fit, per total
};
class AtribuicaoCasosTest : public ::testing::TestWithParam<CasoAtribuicao> {};
TEST_P(AtribuicaoCasosTest, ADrawIsRefusedOnlyWhereNoAttributionFits) {
    const CasoAtribuicao& k = GetParam();
    EXPECT_EQ(CabemAsTiradas(k.folga, k.tiradas, k.novas), k.cabem);
    EXPECT_EQ(QuantoCabe(k.folga, k.tiradas, {A, C}), k.juntos);
    const QList<TiradaMovel> todas = k.tiradas + k.novas;
    const AtribuicaoDevolvidos a = AtribuiDevolvidos(k.folga, todas);
    confereAtribuicao(k.folga, todas, a);
    if (!k.cabem) return;
    QMap<qint64, qint64> naNova;
    for (const PedacoTirado& p : a.pedacos)
        if (p.linha >= 100) naNova[p.total] += p.valor;
    EXPECT_EQ(naNova, k.naNova);
    // What was fit before still fits, beside the new draws whole.
    const qint64 antes = AtribuiDevolvidos(k.folga, k.tiradas).atribuido;
    qint64 novas = 0;
    for (const TiradaMovel& t : k.novas) novas += t.valor;
    EXPECT_EQ(a.atribuido, antes + novas);
}
INSTANTIATE_TEST_SUITE_P(
    Casos, AtribuicaoCasosTest,
    ::testing::Values(
        // Linked titles filled A to its slack: a Yes over both goes to C; one only A's is refused.
        CasoAtribuicao{"fixed_fills_a_file", {{A, 0}, {C, 1770 * R + kCentavo}}, {}, {{100, 1000 * R, {A, C}}},
                       true, 1770 * R + kCentavo, {{C, 1000 * R}}},
        CasoAtribuicao{"fixed_fills_the_only_file", {{A, 0}, {C, 1770 * R + kCentavo}}, {}, {{100, 1000 * R, {A}}},
                       false, 1770 * R + kCentavo, {}},
        // A Yes first placed on A moves to C so that a draw fixed on A (a pick, a link) fits.
        CasoAtribuicao{"movable_moves_for_a_fixed_draw", {{A, 1000 * R}, {C, 1000 * R}}, {{1, 1000 * R, {A, C}}},
                       {{100, 1000 * R, {A}}}, true, 1000 * R, {{A, 1000 * R}}},
        // Two movable draws move along a chain: M1 {A, C}, M2 {C, D=30}; a draw fixed on A.
        CasoAtribuicao{"movable_draws_move_along_a_chain", {{A, 500 * R}, {C, 500 * R}, {30, 500 * R}},
                       {{1, 500 * R, {A, C}}, {2, 500 * R, {C, 30}}}, {{100, 500 * R, {A}}}, true, 500 * R,
                       {{A, 500 * R}}},
        // Both files' room is taken by draws that could be either's: nothing fits.
        CasoAtribuicao{"no_attribution_fits", {{A, 1000 * R}, {C, 1000 * R}},
                       {{1, 1000 * R, {A, C}}, {2, 1000 * R, {A, C}}}, {{100, 1 * R, {C}}}, false, 0, {}},
        // C has room, but the draw already made can only be A's: a second draw of A's does not fit.
        CasoAtribuicao{"room_elsewhere_does_not_help", {{A, 1000 * R}, {C, 2000 * R}}, {{1, 1000 * R, {A}}},
                       {{100, 500 * R, {A}}}, false, 2000 * R, {}},
        // A draw split between two files fits where neither holds it alone.
        CasoAtribuicao{"split_between_files", {{A, 600 * R}, {C, 600 * R}}, {}, {{100, 1000 * R, {A, C}}}, true,
                       1200 * R, {{A, 600 * R}, {C, 400 * R}}},
        // A value draw and a late-interest draw of one title, each on its own kind's total: the
        // late interest drawn before, which could be either file's, moves.
        CasoAtribuicao{"parts_of_each_kind", {{A, 1000 * R}, {C, 10 * R}, {40, 10 * R}},
                       {{1, 10 * R, {C, 40}}}, {{100, 1000 * R, {A}}, {101, 10 * R, {C}}}, true, 1010 * R,
                       {{A, 1000 * R}, {C, 10 * R}}},
        // A over-drawn since before (its room below zero, a movable draw of it unfit): a draw
        // elsewhere still fits, none on it does.
        CasoAtribuicao{"older_over_draw_refuses_no_one_else", {{A, -500 * R}, {C, 1000 * R}}, {{1, 700 * R, {A}}},
                       {{100, 1000 * R, {C}}}, true, 1000 * R, {{C, 1000 * R}}}),
    [](const ::testing::TestParamInfo<CasoAtribuicao>& i) { return std::string(i.param.nome); });

// The cent of slack each total keeps for the return's rounding is taken only where nothing
// fits without it: a draw that could be on either of two files fills neither past what it
// posted while the other has room.
TEST(AtribuicaoDevolvidosTest, TheSlackIsTakenOnlyWhereNothingFitsWithoutIt) {
    const QMap<qint64, qint64> folga{{A, 100 * R + kCentavo}, {C, 100 * R + kCentavo}};
    const QList<TiradaMovel> tiradas{{1, 100 * R + kCentavo, {A, C}}, {2, 50 * R, {C}}};
    const AtribuicaoDevolvidos comReserva = AtribuiDevolvidos(folga, tiradas, kCentavo);
    EXPECT_EQ(comReserva.atribuido, 150 * R + kCentavo);
    for (auto [total, v] : porTotal(comReserva).asKeyValueRange()) EXPECT_LE(v, 100 * R) << total;
    // Where only the slack holds the rest, it is taken.
    const QList<TiradaMovel> justas{{1, 100 * R + kCentavo, {A}}};
    EXPECT_EQ(AtribuiDevolvidos(folga, justas, kCentavo).atribuido, 100 * R + kCentavo);
}
