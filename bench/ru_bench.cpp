// The yearly management statement on the data set scripts/bench loaded: the window's
// "Gerar RU" for the year of the latest operation, its twelve month-end positions included.
// Reference, in the same run: the twelve whole positions alone, one after another, without
// a window.
// Target: at most 10 s.
#include "ambiente_bench.h"
#include "banco.h"
#include "demonstrativo_ru.h"
#include "estado.h"
#include "frmRu.h"
#include "janelas.h"
#include "posicao_carteira.h"
#include "prompter.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace quelvar;

double segundosRu(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

void BM_DemonstrativoRuAno(benchmark::State& state) {
    if (!bench::usaBaseCarregada(state)) return;
    const int ano = db::escalar(strConn, QStringLiteral("SELECT YEAR(MAX(data_2)) FROM operacao")).toInt();
    bench::PrompterSim sim;
    instalarPrompter(&sim);
    frmRu& f = Janelas::obter<frmRu>();
    f.cbAno->setEditText(QString::number(ano));
    double melhor = 1e9;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        f.GerarRU();
        melhor = std::min(melhor, segundosRu(t));
        if (f.grade().linhas() < 60) {
            state.SkipWithError("the statement did not reach its balance rows");
            break;
        }
    }
    Janelas::descarregarTodas();
    instalarPrompter(nullptr);

    // The twelve whole positions alone, one after another.
    QElapsedTimer t;
    t.start();
    for (int m = 1; m <= 12; ++m) benchmark::DoNotOptimize(CalculaPosicaoCarteira(strConn, FimDoMesRu(ano, m)).linhas);
    const double ref = segundosRu(t);
    const QString nome = QStringLiteral("yearly statement %1 (12 positions)").arg(ano);
    std::printf("%s: %.3f s; reference (12 positions alone) %.3f s; ratio %.2f\n", qPrintable(nome), melhor, ref,
                ref > 0 ? melhor / ref : 0.0);
    bench::registra({nome, melhor, ref, QStringLiteral("s"), QStringLiteral("the 12 positions alone"),
                     QStringLiteral("<= 10 s"), melhor <= 10});
}
BENCHMARK(BM_DemonstrativoRuAno)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
