// The connectors' JSON parser on an 8 MB document (50,000 objects of 10 members and one
// object of 20,000 members), from memory and from a file, against nlohmann::json's parser
// on the same text in the same run; and the serializer on the parsed tree.
#include "ambiente_bench.h"
#include "json.h"
#include "vx_log.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// The fixed seed makes the same text at every run of one build. The comma goes before each element
// but the first, so the array and the object close without a trailing one.
std::string documentoGrande() {
    std::mt19937 g(37);
    std::string s = "{\"registros\":[";
    for (int i = 0; i < 50000; ++i) {
        if (i) s += ',';
        // The ranges keep the fields in shape: cpf starts at 10000000000 and so has 11 digits, the
        // decimals run from 10 to 99, and the dates from day 10 to day 19 of months 01 to 09.
        s += "{\"id\":" + std::to_string(i) + ",\"nome\":\"Cliente numero " + std::to_string(g() % 100000) +
             "\",\"cpf\":\"" + std::to_string(10000000000ull + g() % 89999999999ull) + "\",\"valor\":" +
             std::to_string(g() % 100000) + "." + std::to_string(10 + g() % 90) +
             ",\"ativo\":" + (g() % 2 ? "true" : "false") + ",\"vencimento\":\"2026-0" + std::to_string(1 + g() % 9) +
             "-1" + std::to_string(g() % 10) + "\",\"parcela\":" + std::to_string(g() % 12) +
             ",\"obs\":null,\"banco\":\"237\",\"agencia\":" + std::to_string(1000 + g() % 9000) + "}";
    }
    s += "],\"indice\":{";
    for (int i = 0; i < 20000; ++i) {
        if (i) s += ',';
        s += "\"chave_" + std::to_string(i) + "\":" + std::to_string(g() % 1000000);
    }
    s += "}}";
    return s;
}

double segundos(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

void BM_ConectorJsonParser(benchmark::State& state) {
    const std::string texto = documentoGrande();
    // A writable array, because mkstemp replaces the X's in place; the finished name then serves
    // both file readers and unlink.
    char modelo[] = "/tmp/conector-bench.XXXXXX";
    const int fd = mkstemp(modelo);
    // A short write counts as a failure, since the readers would meet a cut document.
    if (fd < 0 || write(fd, texto.data(), texto.size()) != static_cast<ssize_t>(texto.size())) {
        state.SkipWithError("temporary file");
        return;
    }
    close(fd);
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity lets the first round set each minimum; the best of five rounds is kept, which sheds
    // delays from other work on the machine.
    double mem = inf, arq = inf, ref = inf, refArq = inf, ser = inf, refSer = inf;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // This tree stays alive for json_serialize below, and the time to free it is not measured.
        json_value* v = json_parse_mem(texto.c_str());
        mem = std::min(mem, segundos(t));
        if (!v) {
            state.SkipWithError("parse failed");
            break;
        }

        FILE* f = std::fopen(modelo, "rb");
        // Restarted after the file is open, so that reading and parsing are timed but not the
        // opening; the stream below is treated alike.
        t.restart();
        json_value* w = json_parse_file(f);
        arq = std::min(arq, segundos(t));
        std::fclose(f);
        json_value_free(w);

        t.restart();
        char* saida = json_serialize(v);
        ser = std::min(ser, segundos(t));
        benchmark::DoNotOptimize(saida);
        vx_free(saida);
        json_value_free(v);

        t.restart();
        nlohmann::json j = nlohmann::json::parse(texto);
        ref = std::min(ref, segundos(t));

        std::ifstream in(modelo, std::ios::binary);
        t.restart();
        nlohmann::json k = nlohmann::json::parse(in);
        refArq = std::min(refArq, segundos(t));

        t.restart();
        std::string d = j.dump();
        refSer = std::min(refSer, segundos(t));
        benchmark::DoNotOptimize(d);
    }
    unlink(modelo);
    // Decimal megabytes: 8200000 bytes show as 8.2.
    const double mb = texto.size() / 1e6;
    state.counters["MB"] = mb;
    state.counters["parse_mem_s"] = mem;
    state.counters["nlohmann_s"] = ref;
    using quelvar::bench::registra;
    registra({QStringLiteral("json_parse_mem, %1 MB").arg(mb, 0, 'f', 1), mem, ref, QStringLiteral("s"),
              QStringLiteral("nlohmann::json::parse"), QStringLiteral("<= 1.0x"), mem <= ref});
    registra({QStringLiteral("json_parse_file, %1 MB").arg(mb, 0, 'f', 1), arq, refArq, QStringLiteral("s"),
              QStringLiteral("nlohmann parse(ifstream)"), QStringLiteral("<= 1.0x"), arq <= refArq});
    // No target here, so the result is given as met and the two times are just shown side by side.
    registra({QStringLiteral("json_serialize of that tree"), ser, refSer, QStringLiteral("s"),
              QStringLiteral("nlohmann dump()"), QString(), true});
}
BENCHMARK(BM_ConectorJsonParser)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
