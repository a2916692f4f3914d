// The cash book at the scale of a mid-size firm, on the data set scripts/bench loaded: one
// account's year of lines into the window's grid, and the opening balance over at least
// 500,000 earlier lines, each beside the mariadb client running the same statement.
#include "ambiente_bench.h"
#include "banco.h"
#include "estado.h"
#include "frm_CaixaNovo.h"
#include "livro_caixa.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

using namespace quelvar;

// The account with most lines and the last whole year of the data.
struct Periodo {
    qint64 conta = 1;
    QDate inicio, fim;
};
// Takes the year before the newest line, since the newest year may be incomplete: a last line on
// 2024-03-10 gives 2023-01-01 to 2023-12-31.
Periodo periodo() {
    Periodo p;
    p.conta = db::escalar(strConn, QStringLiteral("SELECT conta_id FROM caixa_nova GROUP BY conta_id ORDER BY COUNT(*) "
                                                  "DESC LIMIT 1"))
                  .toLongLong();
    const QDate ultima = db::escalar(strConn, QStringLiteral("SELECT MAX(data_lanc) FROM caixa_nova")).toDate();
    p.fim = QDate(ultima.year() - 1, 12, 31);
    p.inicio = QDate(ultima.year() - 1, 1, 1);
    return p;
}

void BM_CaixaUmAnoNaGrade(benchmark::State& state) {
    if (!bench::usaBaseCarregada(state)) return;
    const Periodo p = periodo();
    // The window is built and its filters are set before the clock starts, so only CarregaCaixa is
    // measured.
    auto janela = std::make_unique<frm_CaixaNovo>();
    janela->Txdata_lancni->setText(p.inicio.toString(QStringLiteral("dd/MM/yyyy")));
    janela->Txdata_lancfim->setText(p.fim.toString(QStringLiteral("dd/MM/yyyy")));
    // findData returns -1 for an account the combo does not list, which would leave nothing
    // selected.
    janela->cmbContas->setCurrentIndex(janela->cmbContas->findData(QVariant::fromValue<qlonglong>(p.conta)));
    double t = 0;
    for (auto _ : state) {
        QElapsedTimer r;
        r.start();
        janela->CarregaCaixa();
        t = static_cast<double>(r.nsecsElapsed()) / 1e9;
    }
    // These filters repeat the period and account typed into the window, so the client is timed on
    // the statement for the same selection. A filter changed in one place must change in the
    // other.
    FiltrosCaixa f;
    f.inicio = p.inicio;
    f.fim = p.fim;
    f.conta_id = p.conta;
    const ConsultaCaixa c = MontaConsultaCaixa(f);
    const double ref = bench::segundosCliente(bench::baseCarregada(), db::comValores(c.sql, c.valores));
    const int linhas = janela->grade().linhas();
    state.counters["rows"] = linhas;
    std::printf("cash book, account %lld, %d: %d rows in %.3f s; mariadb --quick %.3f s; ratio %.2f (target <= 1.5)\n",
                static_cast<long long>(p.conta), p.inicio.year(), linhas, t, ref, t / ref);
    // The target is relative to the client's time in the same run: with a reference of 0.40 s, the
    // grid may take up to 0.60 s.
    bench::registra({QStringLiteral("cash book year into grid (%1 rows)").arg(linhas), t, ref, QStringLiteral("s"),
                     QStringLiteral("mariadb --quick"), QStringLiteral("<= 1.5x"), t <= 1.5 * ref});
}
BENCHMARK(BM_CaixaUmAnoNaGrade)->Unit(benchmark::kSecond)->Iterations(1);

// Times SaldoAnteriorCaixa on a date chosen from the data, so that the sum has a known minimum of
// lines to cover.
void BM_SaldoAnterior500000(benchmark::State& state) {
    if (!bench::usaBaseCarregada(state)) return;
    const Periodo p = periodo();
    // The day after the account's 500,000th line: at least 500,000 lines lie before it.
    const QDate data = db::escalar(strConn,
                                   QStringLiteral("SELECT DATE_ADD(data_lanc, INTERVAL 1 DAY) FROM caixa_nova WHERE "
                                                  "conta_id = ? ORDER BY data_lanc LIMIT 1 OFFSET 499999"),
                                   {QVariant::fromValue<qlonglong>(p.conta)})
                           .toDate();
    // An account with fewer than 500,000 lines has no row at that offset, so no valid date comes
    // back and the benchmark stops here instead of reporting a smaller load.
    if (!data.isValid()) {
        state.SkipWithError("no account with 500,000 lines");
        return;
    }
    // The real count can exceed 500,000, because every line on the same day as the 500,000th also
    // falls before the cut-off. If that line is dated 2023-05-10, data is 2023-05-11 and all of 10
    // May is included.
    const qint64 anteriores =
        db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM caixa_nova WHERE conta_id = ? AND data_lanc < ?"),
                    {QVariant::fromValue<qlonglong>(p.conta), data})
            .toLongLong();
    double t = 0;
    Moeda saldo;
    for (auto _ : state) {
        QElapsedTimer r;
        r.start();
        saldo = SaldoAnteriorCaixa(strConn, p.conta, data);
        t = static_cast<double>(r.nsecsElapsed()) / 1e9;
    }
    // Keeps the compiler from treating the balance as unused, since nothing else reads it.
    benchmark::DoNotOptimize(saldo);
    // The values follow the order of the question marks, date first and then account, the reverse
    // of the count above.
    const double ref = bench::segundosCliente(
        bench::baseCarregada(),
        db::comValores(QStringLiteral("SELECT SQL_NO_CACHE SUM(Valor) As Sd_parcial FROM caixa_nova WHERE data_lanc < ? "
                                      "AND caixa_nova.conta_id = ? "),
                       {data, QVariant::fromValue<qlonglong>(p.conta)}));
    state.counters["lines"] = static_cast<double>(anteriores);
    std::printf("opening balance over %lld lines: %.1f ms; mariadb client %.1f ms (target <= 100 ms)\n",
                static_cast<long long>(anteriores), t * 1000, ref * 1000);
    // t stays in seconds while the figures are given in milliseconds, so the 100 ms target is
    // tested as 0.1: a t of 0.085 is shown as 85 and passes.
    bench::registra({QStringLiteral("opening balance over %1 lines").arg(anteriores), t * 1000, ref * 1000,
                     QStringLiteral("ms"), QStringLiteral("mariadb client"), QStringLiteral("<= 100 ms"), t <= 0.1});
}
// Each pass overwrites t, so the reported time is that of the third, after two passes that may
// have warmed the server's buffers.
BENCHMARK(BM_SaldoAnterior500000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
