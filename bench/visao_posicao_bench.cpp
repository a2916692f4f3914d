// The portfolio overview and the position at a date on the data set scripts/bench loaded:
// one overview run for the last whole month of the data, the position at that month's last
// day, and the day-by-day listing over 30 days. Reference: the mariadb client summing the
// titles of the operations up to that day by kind in one statement, in the same run.
// Targets: a run and a position under 1 s; the listing is measured and reported. The
// overview and the position give the fastest of their iterations, the reference the fastest
// of three runs.
#include "ambiente_bench.h"
#include "banco.h"
#include "estado.h"
#include "posicao_carteira.h"
#include "visao_geral.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace quelvar;

// The last whole month of the operations.
struct Mes {
    QDate inicio, fim;
};
Mes ultimoMes() {
    const QDate ultima = db::escalar(strConn, QStringLiteral("SELECT MAX(data_2) FROM operacao")).toDate();
    const QDate inicio = QDate(ultima.year(), ultima.month(), 1).addMonths(-1);
    return {inicio, inicio.addMonths(1).addDays(-1)};
}

double umaReferencia(const QDate& dia) {
    return bench::segundosCliente(
        bench::baseCarregada(),
        QStringLiteral("SELECT SQL_NO_CACHE COUNT(*), esp, SUM(valor) FROM digitacao JOIN operacao ON "
                       "digitacao.operacao_id = operacao.operacao_id WHERE operacao.data_2 <= '%1' GROUP BY esp")
            .arg(dia.toString(Qt::ISODate)));
}

// The fastest of three, as the figure it stands beside is the fastest of its iterations.
double referencia(const QDate& dia) {
    double melhor = 0;
    for (int i = 0; i < 3; ++i) {
        const double t = umaReferencia(dia);
        if (i == 0 || t < melhor) melhor = t;
    }
    return melhor;
}

void figura(const QString& nome, double t, double ref, const QString& alvo, bool cumprido) {
    std::printf("%s: %.3f s; reference %.3f s; ratio %.2f\n", qPrintable(nome), t, ref, ref > 0 ? t / ref : 0.0);
    bench::registra({nome, t, ref, QStringLiteral("s"), QStringLiteral("mariadb titles by kind up to the day"), alvo,
                     cumprido});
}

void BM_VisaoGeralMes(benchmark::State& state) {
    if (!bench::usaBaseCarregada(state)) return;
    const Mes m = ultimoMes();
    VisaoGeral v;
    v.caixas[caixa_visao::ini] = m.inicio.toString(QStringLiteral("dd/MM/yyyy"));
    v.caixas[caixa_visao::fim] = m.fim.toString(QStringLiteral("dd/MM/yyyy"));
    double t = 0;
    for (auto _ : state) {
        QElapsedTimer r;
        r.start();
        const bool certo = ExecutaVisaoGeral(strConn, v);
        const double s = r.nsecsElapsed() / 1e9;
        if (t == 0 || s < t) t = s;
        if (!certo) state.SkipWithError("a figure failed");
    }
    const double ref = referencia(m.fim);
    figura(QStringLiteral("overview run for %1").arg(m.inicio.toString(QStringLiteral("MM/yyyy"))), t, ref,
           QStringLiteral("< 1 s"), t < 1);
}
BENCHMARK(BM_VisaoGeralMes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PosicaoNaData(benchmark::State& state) {
    if (!bench::usaBaseCarregada(state)) return;
    const Mes m = ultimoMes();
    double t = 0;
    for (auto _ : state) {
        QElapsedTimer r;
        r.start();
        const PosicaoCarteira p = CalculaPosicaoCarteira(strConn, m.fim);
        const double s = r.nsecsElapsed() / 1e9;
        if (t == 0 || s < t) t = s;
        benchmark::DoNotOptimize(p.linhas.size());
    }
    const double ref = referencia(m.fim);
    figura(QStringLiteral("position at %1").arg(m.fim.toString(QStringLiteral("dd/MM/yyyy"))), t, ref,
           QStringLiteral("< 1 s"), t < 1);
}
BENCHMARK(BM_PosicaoNaData)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListagemDiaria30Dias(benchmark::State& state) {
    if (!bench::usaBaseCarregada(state)) return;
    const Mes m = ultimoMes();
    VisaoGeral v;
    double t = 0;
    for (auto _ : state) {
        QElapsedTimer r;
        r.start();
        bool falhou = false;
        const QString l = ListagemDiariaVisao(strConn, v, m.fim.addDays(-29), m.fim, falhou);
        t = r.nsecsElapsed() / 1e9;
        benchmark::DoNotOptimize(l.size());
    }
    figura(QStringLiteral("day-by-day listing over 30 days"), t, 30 * referencia(m.fim), QString(), true);
}
BENCHMARK(BM_ListagemDiaria30Dias)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
