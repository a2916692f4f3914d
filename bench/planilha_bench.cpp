// The worksheet's pricing pass over 10, 100 and 1,000 titles with the weekend float on
// (holidays loaded once per pass, the rows autosaved), and the longest factor search of
// the reverse calculations over 100 titles. No database: the data come from memory.
#include "ambiente_bench.h"
#include "calculos_reversos.h"
#include "estado.h"
#include "numeros.h"
#include "planilha_modelo.h"
#include "precificacao.h"

#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <random>

namespace {

using namespace quelvar;

class FonteBench : public FonteDadosPlanilha {
public:
    FonteBench() {
        // National-holiday-like dates over three years.
        QList<QDate> l;
        for (int ano = 2025; ano <= 2027; ++ano)
            for (const auto& [m, d] : {std::pair{1, 1}, {4, 21}, {5, 1}, {9, 7}, {10, 12}, {11, 2}, {11, 15}, {12, 25}})
                l.append(QDate(ano, m, d));
        todos_ = l;
    }
    void conectar() override {}
    std::optional<double> somaAcertos(qint64) override { return std::nullopt; }
    Feriados feriados(const QDate& de, const QDate& ate) override {
        QList<QDate> r;
        for (const QDate& d : todos_)
            if (d >= de && d <= ate) r.append(d);
        return Feriados(r);
    }
    QList<TituloArmazenado> titulosDaOperacao(qint64) override { return {}; }

private:
    QList<QDate> todos_;
};

// The settings store in a folder of its own, so the autosave never touches the user's.
void pastaDeConfiguracao() {
    static QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
}

void preencher(PlanilhaModelo& m, int titulos) {
    TaxasPadrao.iss = 5;
    TaxasPadrao.iof_pj = 1.5;
    TaxasPadrao.cpmf = 0.38;
    TaxasPadrao.pis = 0.65;
    TaxasPadrao.cofins = 3;
    IDR_CLIENTE = 0;
    const QDate base(2026, 3, 2);
    m.definirTexto(campo::txData_2, base.toString(u"dd/MM/yyyy"));
    m.definirTexto(campo::txFator, QStringLiteral("3"));
    m.definirTexto(campo::txF_float, QStringLiteral("2"));
    m.definirTexto(campo::txaf, QStringLiteral("1"));
    m.definirTexto(campo::txadval_px, QStringLiteral("0,5"));
    m.definirTexto(campo::txdesp_doc, QStringLiteral("R$ 10,00"));
    m.marcar(campo::ck_fds, true);
    m.marcar(campo::cktemp_adic, true);
    std::mt19937 gerador(20260302);
    std::uniform_int_distribution<int> dias(5, 180);
    std::uniform_int_distribution<int> centavos(1000, 5000000);
    GradeTitulos& g = m.vg1();
    for (int i = 0; i < titulos; ++i) {
        const int l = g.adicionarLinha();
        g.definirCelula(l, coluna::venc, base.addDays(dias(gerador)).toString(u"dd/MM/yyyy"));
        g.definirCelula(l, coluna::valor, MostraValor(centavos(gerador) / 100.0));
    }
}

void BM_PassePlanilha(benchmark::State& state) {
    pastaDeConfiguracao();
    PlanilhaModelo m;
    preencher(m, static_cast<int>(state.range(0)));
    Precificacao motor(m, OpcoesPrecificacao::planilhamento(), std::make_shared<FonteBench>());
    motor.CalculaPlanilha();  // the first pass writes the whole autosave
    for (auto _ : state) {
        motor.CalculaPlanilha();
        benchmark::DoNotOptimize(m.texto(campo::tx_liquido));
    }
    if (m.vermelho(campo::tx_liquido)) state.SkipWithError("the pass failed");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PassePlanilha)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A rate no factor up to 15 reaches: stepping prices every step from 1,001 to 15 (about
// 14,000 passes). The search as built against plain stepping of the same worksheet, in the
// same run; target 0.5 s.
void BM_BuscaFatorPiorCaso(benchmark::State& state) {
    pastaDeConfiguracao();
    auto buscar = [&](bool rapida, int& precificacoes) {
        PlanilhaModelo m;
        preencher(m, static_cast<int>(state.range(0)));
        m.definirTexto(campo::txFator, QStringLiteral("1,001"));
        Precificacao motor(m, OpcoesPrecificacao::planilhamento(), std::make_shared<FonteBench>());
        motor.CalculaPlanilha();
        CalculosReversos reversos(motor);
        const auto inicio = std::chrono::steady_clock::now();
        const ResultadoBusca r =
            rapida ? reversos.buscarFator(campo::txEfet, 1e6) : reversos.buscarFatorPassoAPasso(campo::txEfet, 1e6);
        const std::chrono::duration<double> s = std::chrono::steady_clock::now() - inicio;
        precificacoes = r.precificacoes;
        return std::pair{s.count(), m.texto(campo::txFator)};
    };
    int rapidas = 0, passos = 0;
    double segundos = 0;
    QString fatorRapida;
    for (auto _ : state) {
        const auto [s, fator] = buscar(true, rapidas);
        state.SetIterationTime(s);
        segundos = s;
        fatorRapida = fator;
    }
    const auto [referencia, fatorPasso] = buscar(false, passos);
    if (fatorRapida != fatorPasso) state.SkipWithError("the fast search ended elsewhere than stepping");
    state.counters["precificacoes"] = rapidas;
    state.counters["passo_a_passo_precificacoes"] = passos;
    state.counters["passo_a_passo_s"] = referencia;
    state.counters["alvo_s"] = 0.5;
    state.counters["razao_passo_sobre_rapida"] = segundos > 0 ? referencia / segundos : 0;
    bench::registra({QStringLiteral("worksheet factor search, worst case"), segundos, referencia, QStringLiteral("s"),
                     QStringLiteral("plain stepping"), QStringLiteral("<= 0.5 s"), segundos <= 0.5});
}
BENCHMARK(BM_BuscaFatorPiorCaso)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
