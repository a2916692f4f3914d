// The host's admission at its largest budget (8,192 files, 7,680 held) under a heads flood: the
// decisions a second (which connection is cut for each newcomer, the newcomer then told), against
// the same run's loopback connections taken and closed a second, what each cut costs the loop in
// sockets anyway.
#include "admissao.h"
#include "ambiente_bench.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tarvos_admissao_bench {

using Relogio = std::chrono::steady_clock;

double segundosDesde(Relogio::time_point t) { return std::chrono::duration<double>(Relogio::now() - t).count(); }

// Newcomers decided a second: the budget held by a flood from 60,000 addresses, an office of 24
// that proved its heads, and a crowd at the office's address; every tenth newcomer the crowd's there.
double decisoesPorSegundo(int vezes) {
    constexpr long kOrcamento = 7680;
    Admission adm(kOrcamento, 7);
    long long agora = 1000000, ids = 0;
    auto endereco = [](long long i) { return "10." + std::to_string(i / 62500 % 250) + "." + std::to_string(i / 250 % 250) + "." + std::to_string(i % 250); };
    for (int i = 0; i < 24; ++i) adm.right("10.250.0.1", 1, agora);
    for (int i = 0; i < 24; ++i) {
        adm.come(++ids, "10.250.0.1", agora);
        adm.bytes(ids, 28, agora);
    }
    for (long i = 24; i < kOrcamento; ++i) {
        adm.come(++ids, i % 40 ? endereco(i) : "10.250.0.1", agora);
        adm.bytes(ids, i % 3 ? 1 : 28, agora);
    }
    const auto t = Relogio::now();
    for (int i = 0; i < vezes; ++i) {
        agora += i % 10 == 0;  // some 10,000 newcomers a second of the loop's clock
        const long long cortada = adm.chosen(agora);
        if (cortada < 0) return 0;
        adm.gone(cortada);
        ++ids;
        adm.come(ids, i % 10 ? endereco(ids) : "10.250.0.1", agora);
        adm.bytes(ids, i % 3 ? 1 : 28, agora);
    }
    return vezes / segundosDesde(t);
}

// Loopback connections made, taken and closed a second.
double conexoesPorSegundo(int vezes) {
    const int escuta = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (escuta < 0 || bind(escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(escuta, 128) != 0 ||
        getsockname(escuta, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        return 0;
    const auto t = Relogio::now();
    for (int i = 0; i < vezes; ++i) {
        const int c = socket(AF_INET, SOCK_STREAM, 0);
        if (c < 0 || connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 0;
        const int s = accept(escuta, nullptr, nullptr);
        close(s);
        close(c);
    }
    const double r = vezes / segundosDesde(t);
    close(escuta);
    return r;
}

void BM_TarvosAdmissaoNoOrcamento(benchmark::State& state) {
    double decisoes = 0, conexoes = 0;
    for (auto _ : state) {
        // Taken in turns, so that a change of the machine's load falls on both.
        for (int vez = 0; vez < 3; ++vez) {
            decisoes = std::max(decisoes, decisoesPorSegundo(200000));
            conexoes = std::max(conexoes, conexoesPorSegundo(5000));
        }
    }
    const double razao = conexoes > 0 ? decisoes / conexoes : 0;
    state.counters["decisoes_por_s"] = decisoes;
    state.counters["conexoes_por_s"] = conexoes;
    std::printf("tarvos admission at 7,680 held: %.0f cuts decided/s, %.0f loopback connections/s: %.1fx (target >= 2x)\n",
                decisoes, conexoes, razao);
    quelvar::bench::registra({QStringLiteral("tarvos cuts decided/s at 7,680 held (ratio to loopback connections/s)"), razao,
                              1.0, QStringLiteral("x"), QStringLiteral("loopback connect+accept+close = 1"),
                              QStringLiteral(">= 2x"), razao >= 2});
}
BENCHMARK(BM_TarvosAdmissaoNoOrcamento)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace tarvos_admissao_bench
