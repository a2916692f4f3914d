// The expense control and the monthly statement on the data set scripts/bench loaded: both
// grids of the window over the last whole year, and the statement of that year's last month
// written whole, each beside the mariadb client running the history grid's statement.
#include "abridor_falso.h"
#include "ambiente_bench.h"
#include "banco.h"
#include "estado.h"
#include "frm_despesasDescr.h"

#include "relatorios_gerenciais.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

using namespace quelvar;

QDate ultimoAno() {
    const QDate ultima = db::escalar(strConn, QStringLiteral("SELECT MAX(data_lanc) FROM caixa_nova")).toDate();
    return QDate(ultima.year() - 1, 1, 1);
}

// The history grid's statement, as the mariadb client runs it for the reference.
QString consultaHistoricos(const QDate& inicio, const QDate& fim) {
    return db::comValores(
        QStringLiteral("SELECT SQL_NO_CACHE SUM(caixa_nova.valor) As Valor, historico.historico_id As histID, "
                       "caixa_nova.conta_id AS conta, historico_cat.categoria, historico.historico FROM caixa_nova "
                       "JOIN (entradas, historico, historico_cat) ON caixa_nova.entrada_id = entradas.entrada_id AND "
                       "entradas.historico_id = historico.historico_id AND historico.historico_cat_id = "
                       "historico_cat.historico_cat_id WHERE caixa_nova.data_lanc >= ? AND caixa_nova.data_lanc <= ? "
                       "AND historico_cat.historico_cat_id > 1 GROUP BY historico.historico_id, caixa_nova.conta_id "
                       "ORDER BY historico.historico_cat_id, historico.historico"),
        {inicio, fim});
}

void BM_ControleDespesasUmAno(benchmark::State& state) {
    if (!bench::usaBaseCarregada(state)) return;
    const QDate inicio = ultimoAno();
    const QDate fim = QDate(inicio.year(), 12, 31);
    auto janela = std::make_unique<frm_despesasDescr>();
    janela->Txdata_lancni->setText(inicio.toString(QStringLiteral("dd/MM/yyyy")));
    janela->Txdata_lancfim->setText(fim.toString(QStringLiteral("dd/MM/yyyy")));
    // The first run after the server starts reads its pages from disk; a working server has
    // the year's lines in memory, so the figure is the last run and the first is printed.
    double t = 0, primeira = -1;
    for (auto _ : state) {
        QElapsedTimer r;
        r.start();
        janela->cmdExibir_Click();
        t = static_cast<double>(r.nsecsElapsed()) / 1e9;
        if (primeira < 0) primeira = t;
    }
    const double ref = bench::segundosCliente(bench::baseCarregada(), consultaHistoricos(inicio, fim));
    std::printf("expense control, %d: %d + %d rows in %.3f s (first run %.3f s); mariadb client %.3f s "
                "(target <= 0.5 s)\n",
                inicio.year(), janela->categorias().linhas(), janela->historicos().linhas(), t, primeira, ref);
    bench::registra({QStringLiteral("expense control, one year, both grids"), t, ref, QStringLiteral("s"),
                     QStringLiteral("mariadb client (history grid)"), QStringLiteral("<= 0.5 s"), t <= 0.5});
}
BENCHMARK(BM_ControleDespesasUmAno)->Unit(benchmark::kSecond)->Iterations(3);

void BM_RUUmMes(benchmark::State& state) {
    if (!bench::usaBaseCarregada(state)) return;
    const QDate inicio = QDate(ultimoAno().year(), 12, 1);
    // The statement's template from the source tree, the page into a folder of the bench's own.
    QTemporaryDir pasta;
    teste::AbridorFalso abridor;
    qputenv("QUELVAR_PROGRAM_DIR", pasta.filePath("programa").toLocal8Bit());
    qputenv("XDG_DATA_HOME", pasta.filePath("dados").toLocal8Bit());
    QDir().mkpath(pasta.filePath("programa/relatorios/HTML"));
    QFile::copy(bench::PastaModelosFonte() + QStringLiteral("/ru.htm"), pasta.filePath("programa/relatorios/HTML/ru.htm"));
    double t = 0;
    for (auto _ : state) {
        QElapsedTimer r;
        r.start();
        ImprimeRU(strConn, inicio.month(), inicio.year());
        t = static_cast<double>(r.nsecsElapsed()) / 1e9;
    }
    const bool escrito = QFile::exists(pasta.filePath("dados/Quelvar/Relatorio.htm"));
    qunsetenv("QUELVAR_PROGRAM_DIR");
    qunsetenv("XDG_DATA_HOME");
    if (!escrito) {
        state.SkipWithError("the statement was not written");
        return;
    }
    const double ref =
        bench::segundosCliente(bench::baseCarregada(), consultaHistoricos(inicio, inicio.addMonths(1).addDays(-1)));
    std::printf("monthly statement %02d/%d: %.3f s; mariadb client %.3f s (target <= 1 s)\n", inicio.month(),
                inicio.year(), t, ref);
    bench::registra({QStringLiteral("monthly statement (RU), one month"), t, ref, QStringLiteral("s"),
                     QStringLiteral("mariadb client (history grid)"), QStringLiteral("<= 1 s"), t <= 1.0});
}
BENCHMARK(BM_RUUmMes)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
