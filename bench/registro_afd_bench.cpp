// The reader agent's record store with 1,000,000 punches of the last 40 days (built in one
// transaction as set-up): the resume point walked over all of them, against the sqlite3
// client running the same query in the same run, with the peak memory it adds; and the
// export of every punch to the AFD file, against a plain write of the same bytes.
#include "acesso.h"
#include "ambiente_bench.h"
#include "vx_log.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace registro_afd_bench {

constexpr int kPunches = 1000000;

double segundos(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// Peak resident memory from now on: the kernel's high-water mark is reset first.
void zeraPico() { std::ofstream("/proc/self/clear_refs") << "5"; }
long kbStatus(const char* campo) {
    std::ifstream in("/proc/self/status");
    std::string linha;
    while (std::getline(in, linha))
        if (linha.rfind(campo, 0) == 0) return std::atol(linha.c_str() + std::strlen(campo));
    return 0;
}

// The store's files are relative to the working folder, which is the store's own folder
// only while a benchmark of it runs.
class NaPasta {
public:
    explicit NaPasta(const std::filesystem::path& p) : anterior_(std::filesystem::current_path()) {
        std::filesystem::current_path(p);
    }
    ~NaPasta() { std::filesystem::current_path(anterior_); }
    NaPasta(const NaPasta&) = delete;
    NaPasta& operator=(const NaPasta&) = delete;

private:
    std::filesystem::path anterior_;
};

struct Loja {
    std::filesystem::path pasta;
    vxa_reader leitor{};
    std::string arquivo;
    std::string erro;

    Loja() {
        char modelo[] = "/tmp/registro-afd-bench.XXXXXX";
        pasta = mkdtemp(modelo);
        NaPasta aqui(pasta);
        std::filesystem::create_directory("afd");
        leitor.nro = 1;
        leitor.codigo = 1;
        leitor.serial = 4242;
        std::snprintf(leitor.nome_razao, sizeof leitor.nome_razao, "EMPRESA EXEMPLO");
        std::snprintf(leitor.cpf_cnpj, sizeof leitor.cpf_cnpj, "12345678000190");
        vx_db* db = afd_open_db(&leitor);
        if (!db) {
            erro = "store";
            return;
        }
        arquivo = (pasta / db->name).string();
        sqlite3* s = db->db;
        sqlite3_exec(s, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(s,
                           "INSERT INTO registro (serial, nsr, datahora, tipo_registro, pis) VALUES "
                           "('000000000000004242', ?, datetime('now','localtime','-39 days', ? || ' seconds'), '3', ?)",
                           -1, &st, nullptr);
        char pis[16];
        for (int i = 1; i <= kPunches; ++i) {
            std::snprintf(pis, sizeof pis, "%012d", 100000000 + i % 5000);
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_int(st, 2, i * 3);  // 3 s apart: 35 days in all
            sqlite3_bind_text(st, 3, pis, -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) != SQLITE_DONE) {
                erro = sqlite3_errmsg(s);
                break;
            }
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(s, "COMMIT", nullptr, nullptr, nullptr);
        db_close(db);
    }
    ~Loja() {
        std::error_code ec;
        std::filesystem::remove_all(pasta, ec);
    }
};

Loja& loja() { return quelvar::bench::unico<Loja>(); }

// The sqlite3 client running a statement on the store, its rows to /dev/null.
double segundosSqlite3(const std::string& arquivo, const std::string& sql) {
    const std::string cmd = "sqlite3 '" + arquivo + "' \"" + sql + "\" > /dev/null";
    QElapsedTimer t;
    t.start();
    if (std::system(cmd.c_str()) != 0) return 0;
    return segundos(t);
}

void BM_AfdGetNsr(benchmark::State& state) {
    Loja& l = loja();
    if (!l.erro.empty()) {
        state.SkipWithError(l.erro.c_str());
        return;
    }
    NaPasta aqui(l.pasta);
    const double inf = std::numeric_limits<double>::infinity();
    double melhor = inf, ref = inf;
    long crescimentoKb = 0;
    int n = 0;
    for (auto _ : state) {
        const long antes = kbStatus("VmRSS:");
        zeraPico();
        QElapsedTimer t;
        t.start();
        n = afd_get_nsr(&l.leitor);
        melhor = std::min(melhor, segundos(t));
        crescimentoKb = std::max(crescimentoKb, kbStatus("VmHWM:") - antes);
        ref = std::min(ref, segundosSqlite3(l.arquivo,
                                            "SELECT nsr FROM registro WHERE datahora > "
                                            "datetime('now','localtime','-40 days') ORDER BY 1;"));
    }
    if (n != kPunches + 1) state.SkipWithError("wrong resume point");
    const double mb = crescimentoKb / 1024.0;
    state.counters["afd_get_nsr_s"] = melhor;
    state.counters["peak_growth_MB"] = mb;
    using quelvar::bench::registra;
    registra({QStringLiteral("afd_get_nsr over 1,000,000 punches"), melhor, ref, QStringLiteral("s"),
              QStringLiteral("sqlite3 client, same query"), QStringLiteral("<= 1 s"), melhor <= 1.0});
    registra({QStringLiteral("afd_get_nsr peak memory growth"), mb, 0, QStringLiteral("MB"), QString(),
              QStringLiteral("flat (<= 16 MB)"), mb <= 16});
}
BENCHMARK(BM_AfdGetNsr)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_AfdExport(benchmark::State& state) {
    Loja& l = loja();
    if (!l.erro.empty()) {
        state.SkipWithError(l.erro.c_str());
        return;
    }
    NaPasta aqui(l.pasta);
    const double inf = std::numeric_limits<double>::infinity();
    double melhor = inf, ref = inf;
    const std::string entregue = "afd/00000000000004242.txt";
    int n = 0;
    for (auto _ : state) {
        std::filesystem::remove(entregue);
        QElapsedTimer t;
        t.start();
        n = afd_export(&l.leitor, "afd");
        melhor = std::min(melhor, segundos(t));
        // The same bytes written plainly to a file.
        std::ifstream in(entregue, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        QElapsedTimer r;
        r.start();
        FILE* f = std::fopen("afd/referencia.txt", "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        ref = std::min(ref, segundos(r));
    }
    if (n != kPunches) state.SkipWithError("wrong row count");
    state.counters["afd_export_s"] = melhor;
    quelvar::bench::registra({QStringLiteral("afd_export of 1,000,000 punches"), melhor, ref, QStringLiteral("s"),
                              QStringLiteral("plain write of the same bytes"), QStringLiteral("<= 10 s"),
                              melhor <= 10.0});
}
BENCHMARK(BM_AfdExport)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace registro_afd_bench
