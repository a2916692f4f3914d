// The issued payments list at the scale of a mid-size firm: 50,000 payments into the
// window's grid with its total row and count, beside the mariadb client fetching the same
// rows with the same statement.
#include "ambiente_bench.h"
#include "banco.h"
#include "estado.h"
#include "frmPagamentos.h"
#include "lista_pagamentos.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

using namespace quelvar;

// A floor, not an exact size: a data set that already holds more payments keeps them all.
constexpr int kPagamentos = 50000;

// Payments of the data set, made up to kPagamentos over the accounts and the kinds.
void completaPagamentos() {
    // Only the shortfall is generated: with 120 payments present, seq runs from 1 to 49,880. The
    // columns cycle with seq, so the rows repeat from run to run: seq 7 gets historico_id 22, the
    // date 2020-01-08 and the value 10 + 259 / 100 = 12.59.
    const qint64 ha = db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM creditos")).toLongLong();
    if (ha < kPagamentos)
        db::executar(strConn,
                 QStringLiteral("INSERT INTO creditos (historico_id, emitido_em, data_de, valor, conta_id, emitente, "
                                "favorecido, numero_doc, operacao_id, verso, observacao, fav_banco_id, fav_ag, fav_cc) "
                                "SELECT ELT(1 + seq % 5, 20, 21, 22, 24, 27), DATE_ADD('2020-01-01', INTERVAL seq % 2000 "
                                "DAY), DATE_ADD('2020-01-01', INTERVAL seq % 2000 DAY), 10 + (seq * 37 % 100000) / 100, "
                                "(SELECT MIN(conta_id) FROM contas), 'FIRMA ', CONCAT('FAVORECIDO ', seq), "
                                "CONCAT(seq, ' '), seq % 3000, ' ', CONCAT('PAGAMENTO ', seq, ' '), 0, '', '' "
                                "FROM seq_1_to_%1")
                         .arg(kPagamentos - ha));
    // Each with its posting and cash line, as a payment is written: one without would be
    // listed as having none.
    const qint64 entrada = db::escalar(strConn, QStringLiteral("SELECT COALESCE(MAX(entrada_id), 0) FROM entradas")).toLongLong();
    // Shared by both inserts below, so they pick the same payments. A payment that already has a
    // cash line is passed over, so a second call adds nothing.
    const QString semLinha =
        QStringLiteral(" FROM creditos k WHERE NOT EXISTS (SELECT 1 FROM caixa_nova c WHERE c.credito_id = k.credito_id)");
    // Must run before the caixa_nova insert: once the cash lines exist, semLinha matches nothing
    // and no posting would be written. Adding credito_id to the highest existing entrada_id gives
    // unused ids: with 300 as the highest, payment 12 gets 312.
    db::executar(strConn, QStringLiteral("INSERT INTO entradas (entrada_id, historico_id, valor, conta_id, data_lanc, "
                                         "docto) SELECT %1 + k.credito_id, k.historico_id, k.valor, k.conta_id, "
                                         "k.data_de, k.numero_doc")
                                  .arg(entrada) +
                              semLinha);
    // Works out the same entrada_id again, which ties the cash line to its posting without reading
    // it back. The value is negated because a payment takes money out of the account.
    db::executar(strConn, QStringLiteral("INSERT INTO caixa_nova (entrada_id, credito_id, valor, data_computer, "
                                         "conta_id, data_lanc) SELECT %1 + k.credito_id, k.credito_id, -k.valor, "
                                         "k.data_de, k.conta_id, k.data_de")
                                  .arg(entrada) +
                              semLinha);
}

void BM_PagamentosNaGrade(benchmark::State& state) {
    const bench::BaseCarregada& b = bench::baseCarregada();
    if (!b.erro.isEmpty()) {
        state.SkipWithError(b.erro.toStdString().c_str());
        return;
    }
    // completaPagamentos works through this global, so it is set first.
    strConn = b.strConn;
    completaPagamentos();
    // Built once, outside the timer, so that only CarregaCaixa is measured.
    auto janela = std::make_unique<frmPagamentos>();
    double t = 0;
    for (auto _ : state) {
        QElapsedTimer r;
        r.start();
        janela->CarregaCaixa();
        t = static_cast<double>(r.nsecsElapsed()) / 1e9;
    }
    const ConsultaPagamentos c = MontaConsultaPagamentos({});
    const double ref = bench::segundosCliente(b, db::comValores(c.sql, c.valores));
    // The grid's last row is the total, not a payment.
    const int linhas = janela->grade().linhas() - 1;
    state.counters["rows"] = linhas;
    std::printf("payments list: %d rows in %.3f s; mariadb --quick %.3f s; ratio %.2f (target <= 1.5)\n", linhas, t,
                ref, t / ref);
    // Passes when the window takes at most one and a half times the client's time: with the client
    // at 0.40 s, the limit is 0.60 s.
    bench::registra({QStringLiteral("payments list into grid (%1 rows)").arg(linhas), t, ref, QStringLiteral("s"),
                     QStringLiteral("mariadb --quick"), QStringLiteral("<= 1.5x"), t <= 1.5 * ref});
}
// A single load, so t is that load's own time and not the last of several.
BENCHMARK(BM_PagamentosNaGrade)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
