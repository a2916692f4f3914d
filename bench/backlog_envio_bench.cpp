// The reader agent's backlog upload: 100,000 lines of a long outage read, sorted, turned into
// JSON and posted to a fake web system on loopback, against a post of the same JSON text
// through the URL client alone in the same run.
#include "acesso.h"
#include "ambiente_bench.h"
#include "sistema_web_falso.h"
#include "url.h"
#include "vx_getopt.h"
#include "vx_log.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace backlog_envio_bench {

void BM_VxaSendOff(benchmark::State& state) {
    sistema_web_falso::SistemaWebFalso web;
    if (!web.ativo()) {
        state.SkipWithError(web.erro().c_str());
        return;
    }
    // An empty WEBPATH: the page keeps its leading slash after the port's.
    web.responder("offline.php", "OK");
    char modelo[] = "/tmp/backlog-bench.XXXXXX";
    const std::filesystem::path pasta = mkdtemp(modelo);
    const auto anterior = std::filesystem::current_path();
    std::filesystem::current_path(pasta);
    std::vector<vx_getopt_entry> opcoes;
    for (const vx_getopt_entry* e = acesso_config; e->name; ++e) opcoes.push_back(*e);
    opcoes.push_back(vx_getopt_entry{0, 0, 0, nullptr, nullptr, 0, nullptr});
    const std::string porta = web.porta();
    vx_getopt_setValue(opcoes.data(), "WEBHOST", "127.0.0.1");
    vx_getopt_setValue(opcoes.data(), "WEBPORT", porta.c_str());
    vxa_reader leitor{};
    leitor.nro = 1;
    leitor.codigo = 1;
    leitor.options = opcoes.data();
    // Lines written in the order a device delivers them: newest batches first.
    std::string linhas;
    char buf[96];
    for (int i = 100000; i > 0; --i) {
        std::snprintf(buf, sizeof buf, "1;%d;1;2026-%02d-%02d %02d:%02d:%02d;E;\n", 1000 + i % 7000, 1 + i % 12,
                      1 + i % 28, i % 24, i % 60, (i / 60) % 60);
        linhas += buf;
    }
    const double inf = std::numeric_limits<double>::infinity();
    double melhor = inf, ref = inf;
    for (auto _ : state) {
        FILE* f = std::fopen("offbkp1.csv", "wb");
        std::fwrite(linhas.data(), 1, linhas.size(), f);
        std::fclose(f);
        QElapsedTimer t;
        t.start();
        const int r = vxa_send_off(&leitor);
        melhor = std::min(melhor, t.nsecsElapsed() / 1e9);
        if (r != 0 || std::filesystem::exists("offbkp1.csv")) {
            state.SkipWithError("upload not confirmed");
            break;
        }
        const auto posts = web.postsDe("offline.php");
        const std::string json = posts.back().valor("events");
        web.limpar();
        char nome[] = "events";
        char* campos[] = {nome, const_cast<char*>(json.c_str()), nullptr};
        url* u = url_make("127.0.0.1", porta.c_str(), "offline.php");
        char* resposta = nullptr;
        QElapsedTimer p;
        p.start();
        url_execute_post(u, campos, &resposta, nullptr, nullptr);
        ref = std::min(ref, p.nsecsElapsed() / 1e9);
        vx_free(resposta);
        url_free(u);
        web.limpar();
    }
    std::filesystem::current_path(anterior);
    std::error_code ec;
    std::filesystem::remove_all(pasta, ec);
    state.counters["vxa_send_off_s"] = melhor;
    quelvar::bench::registra({QStringLiteral("vxa_send_off of a 100,000-line backlog"), melhor, ref, QStringLiteral("s"),
                              QStringLiteral("URL client posting the same JSON"), QStringLiteral("<= 2 s"),
                              melhor <= 2.0});
}
BENCHMARK(BM_VxaSendOff)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace backlog_envio_bench
