// The bordero of a 2,000-title operation on the mid-size data set: read, filled from the
// installed template and written, beside the mariadb client running its title statement.
#include "abridor_falso.h"
#include "ambiente_bench.h"
#include "banco.h"
#include "bordero.h"
#include "estado.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace quelvar;

// This sets both the number of rows inserted and the number of lines the page must show. The note
// text in operacaoGrande spells out 2000 separately, so changing only this constant would find an
// operation already stored with the old count.
constexpr int kTitulosBordero = 2000;

// An operation of kTitulosBordero titles over the data set's drawees, made once.
qint64 operacaoGrande() {
    // The note text is the key that identifies this operation. The same literal appears in the
    // insert and in the read-back below, and all three must match, or every run would add another
    // operation.
    const QVariant ha = db::escalar(strConn, QStringLiteral("SELECT operacao_id FROM operacao WHERE observa = "
                                                            "'bench: bordero de 2000 titulos' LIMIT 1"));
    if (!ha.isNull()) return ha.toLongLong();
    const qint64 cliente = db::escalar(strConn, QStringLiteral("SELECT MIN(cli_id) FROM clientes")).toLongLong();
    db::executar(strConn,
                 QStringLiteral("INSERT INTO operacao (cli_id, data_2, bruto, liquido, des, adval, subtot_impostos, "
                                "subtot_serv, subtot_iof, subtot_reemb, desp_outras, desp_doc, desp_check, situacao, "
                                "observa) VALUES (?, '2024-03-05', 2000000, 1900000, 80000, 10000, 5000, 1000, 4000, "
                                "-500, 10, 5, 2.5, 1, 'bench: bordero de 2000 titulos')"),
                 {QVariant::fromValue<qlonglong>(cliente)});
    const qint64 id = db::escalar(strConn, QStringLiteral("SELECT operacao_id FROM operacao WHERE observa = "
                                                          "'bench: bordero de 2000 titulos'"))
                          .toLongLong();
    // The sequence table supplies one row per title: seq 1 gives NF-1, 501 and 2024-04-02, while
    // seq 2000 gives NF-2000, 500 and 2024-04-21. All titles share one drawee, picked because its
    // cnpj_cpf occurs once in sacados; a repeated one would multiply the rows of the join on that
    // column. The space after each modulo sign keeps QString::arg from reading it as a place
    // marker.
    db::executar(strConn,
                 QStringLiteral("INSERT INTO digitacao (operacao_id, cli_id, docto, valor, vencimento, cnpj_cpf) SELECT "
                                "?, ?, CONCAT('NF-', seq), 500 + seq % 1000, DATE_ADD('2024-04-01', INTERVAL seq % 180 "
                                "DAY), (SELECT cnpj_cpf FROM sacados GROUP BY cnpj_cpf HAVING COUNT(*) = 1 ORDER BY "
                                "cnpj_cpf LIMIT 1) FROM seq_1_to_%1")
                     .arg(kTitulosBordero),
                 {QVariant::fromValue<qlonglong>(id), QVariant::fromValue<qlonglong>(cliente)});
    return id;
}

void BM_Bordero2000Titulos(benchmark::State& state) {
    if (!bench::usaBaseCarregada(state)) return;
    const qint64 id = operacaoGrande();
    QTemporaryDir pasta;
    teste::AbridorFalso abridor;
    // Both variables must be set before GeraBordero runs, so that the template is read from the
    // temporary folder and the page lands where it is read back below.
    qputenv("QUELVAR_PROGRAM_DIR", pasta.filePath("programa").toLocal8Bit());
    qputenv("XDG_DATA_HOME", pasta.filePath("dados").toLocal8Bit());
    // QFile::copy does not create missing folders, so the path has to exist first.
    QDir().mkpath(pasta.filePath("programa/relatorios/HTML"));
    QFile::copy(bench::PastaModelosFonte() + QStringLiteral("/bordero.htm"), pasta.filePath("programa/relatorios/HTML/bordero.htm"));
    double t = 0;
    for (auto _ : state) {
        QElapsedTimer r;
        r.start();
        GeraBordero({id, false, false});
        t = static_cast<double>(r.nsecsElapsed()) / 1e9;
    }
    // A missing page has size 0 and fails to open, which leaves linhas at 0 and ends in the error
    // below rather than in a figure.
    QFile pagina(pasta.filePath("dados/Quelvar/Relatorio.htm"));
    const qint64 bytes = pagina.size();
    const int linhas = pagina.open(QIODevice::ReadOnly) ? int(pagina.readAll().count("NF-")) : 0;
    // Cleared ahead of the early return, so neither way out leaves later benchmarks pointing at a
    // folder that QTemporaryDir deletes.
    qunsetenv("QUELVAR_PROGRAM_DIR");
    qunsetenv("XDG_DATA_HOME");
    if (linhas != kTitulosBordero || abridor.abertos.size() != 1) {
        state.SkipWithError("the bordero was not written with every title");
        return;
    }
    // The reference covers only reading the titles, with no template to fill or page to write.
    // SQL_NO_CACHE keeps the server from answering out of its query cache.
    const double ref = bench::segundosCliente(
        bench::baseCarregada(),
        QStringLiteral("SELECT SQL_NO_CACHE digitacao.vencimento, digitacao.docto, digitacao.valor, sacados.praca_pagto, "
                       "sacados.sacado FROM digitacao JOIN sacados ON digitacao.cnpj_cpf = sacados.cnpj_cpf WHERE "
                       "digitacao.operacao_id = %1 AND digitacao.substituto = 0 AND digitacao.substituido = 0 ORDER BY "
                       "digitacao.vencimento")
            .arg(id));
    state.counters["titles"] = linhas;
    std::printf("bordero: %d titles, %lld bytes written in %.3f s (target <= 0.5 s); mariadb client, title "
                "statement %.3f s; ratio %.2f\n",
                linhas, static_cast<long long>(bytes), t, ref, t / ref);
    bench::registra({QStringLiteral("bordero of a %1-title operation, written").arg(linhas), t, ref, QStringLiteral("s"),
                     QStringLiteral("mariadb client (title statement)"), QStringLiteral("<= 0.5 s"), t <= 0.5});
}
// A single pass suits the check above, which wants exactly one entry in abridor.abertos, and t
// holds only the last pass.
BENCHMARK(BM_Bordero2000Titulos)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
