// Ranges sized by time: every id is taken once, in order, and a range that took longer
// than the aim is never followed by a larger one, however small the first range was.
#include "lotes.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace quelvar;

namespace {

TEST(FaixasPorTempo, EveryIdOnceAndASlowRangeIsNeverFollowedByALargerOne) {
    for (const qint64 inicial : {qint64{10}, qint64{5000}}) {
        SCOPED_TRACE(inicial);
        db::FaixasPorTempo faixas(100, 100 + 20 * inicial, inicial);
        std::vector<qint64> tamanhos;
        qint64 esperado = 100;
        for (qint64 de, ate; faixas.proxima(de, ate);) {
            ASSERT_EQ(de, esperado);
            ASSERT_LT(de, ate);
            esperado = ate;
            tamanhos.push_back(ate - de);
            // The second range is slow, as on a busy server.
            if (tamanhos.size() == 2) std::this_thread::sleep_for(std::chrono::milliseconds(db::FaixasPorTempo::kAlvoMs + 100));
        }
        EXPECT_EQ(esperado, 100 + 20 * inicial);
        ASSERT_GE(tamanhos.size(), 3u);
        EXPECT_EQ(tamanhos[0], inicial);
        EXPECT_LE(tamanhos[2], tamanhos[1]);
        EXPECT_GE(tamanhos[2], std::min<qint64>(tamanhos[1] / 4, inicial));
    }
}

// Whole groups: a range taken only in part goes on from where it stopped.
TEST(FaixasPorTempo, ARangeTakenInPartGoesOnFromWhereItStopped) {
    db::FaixasPorTempo faixas(0, 30, 10);
    qint64 de = -1, ate = -1;
    ASSERT_TRUE(faixas.proxima(de, ate));
    EXPECT_EQ(de, 0);
    EXPECT_EQ(ate, 10);
    faixas.ateAqui(4);
    ASSERT_TRUE(faixas.proxima(de, ate));
    EXPECT_EQ(de, 4);
    qint64 fim = ate;
    while (faixas.proxima(de, ate)) {
        EXPECT_EQ(de, fim);
        fim = ate;
    }
    EXPECT_EQ(fim, 30);
}

}  // namespace
