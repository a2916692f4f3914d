#pragma once
// Put in front of every source of the benchmarks (bench/CMakeLists.txt): each BENCHMARK runs
// guarded, so that what one throws (a reference the client failed, a lost server) stops
// that benchmark with an error, printed FAILED, and the run goes on to the next ones, the
// table of figures and the teardown that drops the databases the benchmarks made.
#include <benchmark/benchmark.h>

namespace quelvar::bench {

// Runs `corpo`; an exception it lets out becomes the benchmark's error.
void rodaGuardado(benchmark::State& state, void (*corpo)(benchmark::State&));

}  // namespace quelvar::bench

#undef BENCHMARK
#define BENCHMARK(...)                                                                \
    BENCHMARK_PRIVATE_DECLARE(_benchmark_) = ::benchmark::RegisterBenchmark(          \
        #__VA_ARGS__, [](::benchmark::State& state_guardado) {                        \
            ::quelvar::bench::rodaGuardado(state_guardado, &__VA_ARGS__);             \
        })
