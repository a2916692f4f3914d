// The web system's reply at its largest (64 MiB), as the supervisor reads it every refresh and
// masks it at the highest log level: one long text value, and many short members. Our parser and
// our masking against nlohmann::json on the same bytes in the same run (parse; parse, mask the
// secret members and write the text back).
#include "ambiente_bench.h"
#include "json.h"
#include "vx_log.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace {

constexpr size_t kResposta = 64u << 20;

// One object: a text value filling the reply (plain text with an escape now and then), then a
// password.
std::string valorLongo() {
    std::string s = "{\"x\":\"";
    static const char* const pedacos[] = {"Leitor da portaria ", "\\\"bloco B\\\" ", "S\xc3\xa3o Jo\xc3\xa3o ",
                                          "linha\\n", "0123456789 "};
    for (size_t i = 0; s.size() < kResposta - 20; ++i) s += pedacos[i % 5];
    return s + "\",\"senha\":\"s\"}";
}

// One object of short members, every thousandth a password.
std::string membrosCurtos() {
    std::string s = "{";
    s.reserve(kResposta + 64);
    char m[64];
    for (int i = 0; s.size() < kResposta - 40; ++i)
        s.append(m, std::snprintf(m, sizeof m, "%s\"%s%07d\":\"v%07d\"", i ? "," : "", i % 1000 ? "m" : "senha", i, i));
    return s + "}";
}

double segundos(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// What the masking does, done on nlohmann's tree: every secret member's value becomes "***".
void mascara(nlohmann::json& j) {
    if (j.is_object()) {
        for (auto& [nome, valor] : j.items()) {
            if (vx_log_secret_name(nome.c_str()) && !(valor.is_string() && valor.get_ref<const std::string&>().empty()))
                valor = "***";
            else
                mascara(valor);
        }
    } else if (j.is_array()) {
        for (auto& e : j) mascara(e);
    }
}

void BM_ConectorJsonResposta64MiB(benchmark::State& state) {
    const bool longo = state.range(0) == 0;
    const std::string texto = longo ? valorLongo() : membrosCurtos();
    const double inf = std::numeric_limits<double>::infinity();
    double parse = inf, ref = inf, masc = inf, refMasc = inf;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        json_value* v = json_parse_mem(texto.c_str());
        parse = std::min(parse, segundos(t));
        if (!v) {
            state.SkipWithError("parse failed");
            break;
        }
        json_value_free(v);

        t.restart();
        const char* mostrado = vx_log_text(texto.c_str());
        masc = std::min(masc, segundos(t));
        if (mostrado[0] != '{') {
            state.SkipWithError("the reply was not read as JSON");
            break;
        }

        t.restart();
        {
            nlohmann::json j = nlohmann::json::parse(texto);
            ref = std::min(ref, segundos(t));
        }

        t.restart();
        {
            nlohmann::json j = nlohmann::json::parse(texto);
            mascara(j);
            std::string d = j.dump();
            benchmark::DoNotOptimize(d);
        }
        refMasc = std::min(refMasc, segundos(t));
    }
    const double mib = texto.size() / 1048576.0;
    state.counters["MiB"] = mib;
    state.counters["parse_s"] = parse;
    state.counters["nlohmann_s"] = ref;
    const QString forma = longo ? QStringLiteral("one %1 MiB text").arg(mib, 0, 'f', 0)
                                : QStringLiteral("%1 MiB of short members").arg(mib, 0, 'f', 0);
    using quelvar::bench::registra;
    registra({QStringLiteral("json_parse_mem, ") + forma, parse, ref, QStringLiteral("s"),
              QStringLiteral("nlohmann::json::parse"), QStringLiteral("<= 2.0x"), parse <= 2 * ref});
    registra({QStringLiteral("vx_log_text (masking), ") + forma, masc, refMasc, QStringLiteral("s"),
              QStringLiteral("nlohmann parse+mask+dump"), QStringLiteral("<= 2.0x"), masc <= 2 * refMasc});
}
BENCHMARK(BM_ConectorJsonResposta64MiB)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
