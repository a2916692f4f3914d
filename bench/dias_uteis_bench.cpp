// DiaUtil over many dates with one holiday set loaded beforehand, as a batch that moves
// a whole worksheet of due dates does.
#include "datas.h"

#include <QDate>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr int kDatas = 10000;
constexpr int kFeriados = 300;

struct Dados {
    QStringList textos;
    quelvar::Feriados feriados;
};

const Dados& dados() {
    static const Dados d = [] {
        Dados r;
        std::mt19937 gerador(20250106);
        const QDate inicio(2000, 1, 1);
        const int dias = 30 * 365;
        std::uniform_int_distribution<int> dia(0, dias - 1);
        QList<QDate> feriados;
        for (int i = 0; i < kFeriados; ++i) feriados.append(inicio.addDays(dia(gerador)));
        r.feriados = quelvar::Feriados(feriados);
        // The three typed forms, in turn.
        for (int i = 0; i < kDatas; ++i) {
            const QDate d = inicio.addDays(dia(gerador));
            switch (i % 3) {
            case 0: r.textos.append(d.toString(u"ddMMyy")); break;
            case 1: r.textos.append(d.toString(u"ddMMyyyy")); break;
            default: r.textos.append(d.toString(u"dd/MM/yyyy")); break;
            }
        }
        return r;
    }();
    return d;
}

void BM_DiaUtilComFeriadosCarregados(benchmark::State& state) {
    const Dados& d = dados();
    for (auto _ : state) {
        for (const QString& t : d.textos) benchmark::DoNotOptimize(quelvar::DiaUtil(t, d.feriados));
    }
    // items_per_second: the time per date is its inverse.
    state.SetItemsProcessed(state.iterations() * d.textos.size());
}
BENCHMARK(BM_DiaUtilComFeriadosCarregados)->Unit(benchmark::kMillisecond);

}  // namespace
