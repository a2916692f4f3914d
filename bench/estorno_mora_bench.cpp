// The late-interest save and the reversal of one title settled by hand into a bank account,
// on the data set scripts/bench loaded (a ledger of about 1.5 million lines): both read
// the title's lines under its lock. Timed with the ledger's title index, as a database
// created from the schema has it, and again with the index dropped, as a database the
// program upgraded without that step has it. Each run is rolled back, so the data set
// stays as generated, and the index is put back (also at the start of a run, should an
// earlier one have stopped without it). Beside each: the statements the two actions sent,
// recorded from the server's general log and replayed by the mariadb client in the same
// state.
#include "ambiente_bench.h"
#include "banco.h"
#include "estado.h"
#include "estorno.h"
#include "mora_recebida.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace quelvar;

const QDate kHoje(2026, 11, 30);
const QString kIndice = QStringLiteral("idx_caixa_digitacao");

bool temIndice() {
    return db::escalar(strConn,
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = "
                                      "DATABASE() AND table_name = 'caixa_nova' AND index_name = ?"),
                       {kIndice})
               .toLongLong() > 0;
}

void poeIndice() {
    if (!temIndice())
        db::executar(strConn, QStringLiteral("ALTER TABLE caixa_nova ADD INDEX idx_caixa_digitacao (digitacao_id)"));
}

struct Tempos {
    double mora = 0, estorno = 0;
};

// The late interest and then the reversal of `id`, in a transaction rolled back at the end
// (each action's own joins it); with `gravados`, the statements of each are recorded.
Tempos moraEEstorno(qint64 id, QList<QStringList>* gravados = nullptr) {
    Tempos t;
    db::Transacao desfeita(strConn);
    const auto mede = [&](double* segundos, const std::function<bool()>& acao) {
        bool certo = false;
        QElapsedTimer r;
        r.start();
        if (gravados)
            gravados->append(bench::comandosEnviados(bench::baseCarregada().servidor, strConn, [&] { certo = acao(); }));
        else
            certo = acao();
        *segundos = r.nsecsElapsed() / 1e9;
        if (!certo) throw std::runtime_error("the action was refused");
    };
    mede(&t.mora, [&] {
        return RegistraMoraRecebida({id, Moeda{300000}, kHoje, QStringLiteral("bench")}) == ResultadoMora::Gravada;
    });
    mede(&t.estorno,
         [&] { return EstornaBaixa({id, kHoje, QStringLiteral("bench")}) == FimEstorno::Feito; });
    return t;
}

void BM_EstornoEMoraComESemIndice(benchmark::State& state) {
    if (!bench::usaBaseCarregada(state)) return;
    bench::PrompterSim prompter;
    instalarPrompter(&prompter);
    const QString banco = bench::baseCarregada().banco;
    const auto& servidor = bench::baseCarregada().servidor;
    const QStringList abre{QStringLiteral("START TRANSACTION")}, desfaz{QStringLiteral("ROLLBACK")};
    try {
        poeIndice();
        // A title settled by hand into a bank account, no late interest, its settlement line
        // naming it.
        QSqlQuery q = db::executar(
            strConn, QStringLiteral("SELECT d.digitacao_id FROM digitacao d JOIN caixa_nova c ON "
                                    "c.digitacao_id = d.digitacao_id WHERE d.baixado = 1 AND d.tipo_baixa = 1 AND "
                                    "d.excluido = 0 AND COALESCE(d.mora_valor, 0) = 0 AND c.conta_id > 1 ORDER BY "
                                    "d.digitacao_id DESC LIMIT 1"));
        if (!q.next()) throw std::runtime_error("no title settled by hand into a bank account");
        const qint64 id = q.value(0).toLongLong();
        const qint64 linhas = db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM caixa_nova")).toLongLong();
        for (auto _ : state) {
            // With the index: the fastest of three, each beside its replay.
            QList<double> mora, estorno, refMora, refEstorno;
            moraEEstorno(id);  // warms the pages both read
            for (int i = 0; i < 3; ++i) {
                const Tempos t = moraEEstorno(id);
                mora << t.mora;
                estorno << t.estorno;
            }
            QList<QStringList> gravados;
            moraEEstorno(id, &gravados);
            for (int i = 0; i < 3; ++i) {
                const QList<double> r = bench::segundosReproducao(servidor, banco, gravados, abre, desfaz);
                refMora << r.value(0);
                refEstorno << r.value(1);
            }
            // Without it, once.
            db::executar(strConn, QStringLiteral("ALTER TABLE caixa_nova DROP INDEX idx_caixa_digitacao"));
            Tempos sem;
            QList<double> refSem;
            try {
                sem = moraEEstorno(id);
                refSem = bench::segundosReproducao(servidor, banco, gravados, abre, desfaz);
            } catch (...) {
                poeIndice();
                throw;
            }
            poeIndice();
            const auto figura = [](const QString& nome, double t, double ref, const QString& alvo, bool cumprido) {
                std::printf("%s: %.1f ms; client replay %.1f ms; ratio %.2f\n", qPrintable(nome), t * 1000,
                            ref * 1000, ref > 0 ? t / ref : 0.0);
                bench::registra({nome, t * 1000, ref * 1000, QStringLiteral("ms"), QStringLiteral("client replay"), alvo,
                                 cumprido});
            };
            const double m = *std::min_element(mora.begin(), mora.end());
            const double e = *std::min_element(estorno.begin(), estorno.end());
            const double rm = *std::min_element(refMora.begin(), refMora.end());
            const double re = *std::min_element(refEstorno.begin(), refEstorno.end());
            std::printf("title %lld, ledger of %lld lines\n", static_cast<long long>(id), static_cast<long long>(linhas));
            // The lock is held for milliseconds, not seconds: the replay's round trips are fewer
            // (one per statement), so the ratio is shown, the target is the time.
            figura(QStringLiteral("late-interest save, title index"), m, rm, QStringLiteral("<= 20 ms"), m <= 0.02);
            figura(QStringLiteral("reversal, title index"), e, re, QStringLiteral("<= 20 ms"), e <= 0.02);
            figura(QStringLiteral("late-interest save, no title index"), sem.mora, refSem.value(0), QString(), true);
            figura(QStringLiteral("reversal, no title index"), sem.estorno, refSem.value(1), QString(), true);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    instalarPrompter(nullptr);
}
BENCHMARK(BM_EstornoEMoraComESemIndice)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
