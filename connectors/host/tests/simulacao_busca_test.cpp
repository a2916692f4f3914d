// The short search over crowds in simulated time (simulacao/tarvos_simulacao.h).
#include "tarvos_simulacao.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace tarvos_sim;

// The short search: random crowds under the bound at 64, 256 and 1,024 files, then small moves
// on the worst; every victim not sharing its address with a crowd above the stated rate there
// keeps 95 % of its requests and never waits 5 s. The seed is printed; QUELVAR_SIMULACAO_SEMENTE
// runs the search from another, and each failing cell's line runs alone with
// `tarvos_busca --celula`. At this seed it finds, under the rule before an address within its
// proven room stopped giving its latest come for holding several, 22 cells at 64 files: an office
// of two sharing its address with a crowd sending whole requests with the right login there in
// 0.8 s, its heads cut as they passed half a second, and the office's head just come cut as the
// latest come, 62 to 80 % of its requests answered.
TEST(SimulacaoDoHost, NenhumaMultidaoAbaixoDoLimiteTiraUmUsuario) {
    uint64_t seed = 20261225;
    if (const char* given = std::getenv("QUELVAR_SIMULACAO_SEMENTE")) seed = std::strtoull(given, nullptr, 10);
    SearchOptions options;
    options.files = {64, 256, 1024};
    options.randomCells = 24;
    options.moves = 24;
    options.ms = 12000;
    const SearchResult s = search(seed, options);
    std::printf("semente %llu: %d celulas\n", static_cast<unsigned long long>(seed), s.cells);
    for (const Found& f : s.worst) std::printf("  a pior: %s\n", summary(f.cell, f.result).c_str());
    EXPECT_EQ(s.cells, 144);
    for (const Found& f : s.failures) {
        ADD_FAILURE() << "semente " << seed << ": " << summary(f.cell, f.result) << "\n  tarvos_busca --celula '"
                      << describe(f.cell) << "'";
        // The cell alone, from its line, fails as it did in the search.
        Cell alone;
        ASSERT_TRUE(parseCell(describe(f.cell), &alone));
        EXPECT_EQ(summary(alone, simulate(alone)), summary(f.cell, f.result));
    }
}
