// The fixed-width parser on a CNAB 400 return file of 10,000 detail records (about 4 MB),
// with the template of a return file: the bank as a global, our number and the amount of
// each detail through their formatting functions.
#include "ambiente_bench.h"
#include "parser.h"
#include "vx_log.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// Pads a short record with blanks, or cuts a long one, to exactly 400 characters. With CR and LF
// each line takes 402 bytes.
std::string linha400(std::string l) {
    l.resize(400, ' ');
    return l + "\r\n";
}

// Builds a header, the details and a trailer. Offsets here count from 0 while the template's
// initial_char counts from 1, so replace(62, 8) fills the field at 63 and replace(152, 13) the one
// at 153. Each replacement is as long as what it replaces, which keeps the later columns in place.
std::string retornoGrande(int detalhes) {
    std::string s = linha400("02RETORNO01COBRANCA       00000000000001234567EMPRESA EXEMPLO LTDA          237BRADESCO");
    char buf[64];
    for (int i = 0; i < detalhes; ++i) {
        std::string d(400, ' ');
        d.replace(0, 17, "10212345678000190");
        std::snprintf(buf, sizeof buf, "%025d", i);
        d.replace(37, 25, buf);
        std::snprintf(buf, sizeof buf, "%08d", i + 1);
        d.replace(62, 8, buf);
        // Amounts vary by record but repeat from run to run: i = 100 gives 3700, written as
        // 0000000003700.
        std::snprintf(buf, sizeof buf, "%013d", (i * 37) % 10000000);
        d.replace(152, 13, buf);
        s += linha400(d);
    }
    return s + linha400("9201237");
}

// The key on column 1 tells the records apart: '0' for the header, where columns 77 to 79 hold
// 237, and '1' for the details.
const char* modelo =
    "{'positional_line_keys':[{'initial_char':1,'match':'1'}],'data_sources':["
    "{'name':'banco','data_tokens':[{'type':'GlobalDataToken','initial_char':77,'content_length':3,"
    "'positional_line_keys':[{'initial_char':1,'match':'0'}]}]},"
    "{'name':'nosso_numero','data_tokens':[{'type':'LocalDataToken','initial_char':63,'content_length':8,"
    "'positional_line_keys':[{'initial_char':1,'match':'1'}],'formatting_function_calls':[{'function_definition_id':4}]}]},"
    "{'name':'valor','data_tokens':[{'type':'LocalDataToken','initial_char':153,'content_length':13,"
    "'positional_line_keys':[{'initial_char':1,'match':'1'}],'formatting_function_calls':[{'function_definition_id':3}]}]}"
    "]}";

void BM_ConectorFixo2Json(benchmark::State& state) {
    const std::string texto = retornoGrande(10000);
    double melhor = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        char* saida = fixo2json(modelo, texto.c_str());
        // Taken before the null check and vx_free, so only the conversion is timed.
        melhor = std::min(melhor, t.nsecsElapsed() / 1e9);
        if (!saida) {
            state.SkipWithError("fixo2json failed");
            break;
        }
        benchmark::DoNotOptimize(saida);
        vx_free(saida);
    }
    const double mb = texto.size() / 1e6;
    state.counters["MB"] = mb;
    state.counters["fixo2json_s"] = melhor;
    // The zero and the empty name mean there is no reference program: the best pass is held to a
    // fixed 0.5 s.
    quelvar::bench::registra({QStringLiteral("fixo2json, CNAB 400 return of 10,000 records (%1 MB)").arg(mb, 0, 'f', 1),
                              melhor, 0, QStringLiteral("s"), QString(), QStringLiteral("<= 0.5 s"), melhor <= 0.5});
}
BENCHMARK(BM_ConectorFixo2Json)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
