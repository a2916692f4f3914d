// On the data set scripts/bench loaded: the Serasa Relato file of the densest month and of
// the shortest run of whole months up to it that holds at least 20,000 titles, written to a
// file as the window writes it; and the drawee statistics panel for the drawee with most
// titles (about 30,000). References in the same run: the Relato's selection of titles
// through the mariadb client, and the panel's statements through it in one call.
// Targets: the Relato file under 2 s, the panel under 200 ms.
#include "ambiente_bench.h"
#include "banco.h"
#include "estado.h"
#include "frmPlanConf.h"
#include "janelas.h"
#include "relato_serasa.h"
#include "relogio_fixo.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>

namespace {

using namespace quelvar;

// Least number of titles for the wide period. The loop in periodos() stops at the first span that
// reaches it, so a higher value makes the file longer and a lower one can leave the wide period
// equal to the single month.
constexpr int kTitulosRelato = 20000;

double segundos(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }
QString iso(const QDate& d) { return d.toString(Qt::ISODate); }

// Prints one result and records it under the same name. A ratio above 1 means slower than the
// reference: 0.150 s against 0.050 s prints 3.00. A reference of zero prints a ratio of 0 rather
// than dividing by it.
void figura(const QString& nome, double t, double ref, const QString& refNome, const QString& alvo, bool cumprido) {
    std::printf("%s: %.3f s; reference %.3f s; ratio %.2f\n", qPrintable(nome), t, ref, ref > 0 ? t / ref : 0.0);
    bench::registra({nome, t, ref, QStringLiteral("s"), refNome, alvo, cumprido});
}

// Titles the Relato's selection finds between two days, one per title.
qint64 titulosRelato(const QDate& inicio, const QDate& fim) {
    // Both ends of the period are inclusive. A title bought and settled within it meets both
    // halves of the OR yet counts once, and an open title, whose baixa is NULL, can count only by
    // the date of its operation.
    return db::escalar(strConn,
                       QStringLiteral("SELECT COUNT(DISTINCT digitacao.digitacao_id) FROM digitacao JOIN operacao ON "
                                      "digitacao.operacao_id = operacao.operacao_id WHERE digitacao.esp = 2 AND "
                                      "((operacao.data_2 >= ? AND operacao.data_2 <= ?) OR (digitacao.baixa >= ? AND "
                                      "digitacao.baixa <= ?))"),
                       {inicio, fim, inicio, fim})
        .toLongLong();
}

// First and last day, both included. Zero titles also stands for "no period found", with null
// dates, so callers test titulos before they use the days.
struct PeriodoRelato {
    QDate inicio, fim;
    qint64 titulos = 0;
};

// The month whose Relato holds most titles, and the whole months ending with it that hold
// at least kTitulosRelato.
struct PeriodosRelato {
    // amplo starts as a copy of mes, so the two are equal when the densest month alone reaches
    // kTitulosRelato.
    PeriodoRelato mes, amplo;
};
// Worked out on the first call and kept for the rest of the process, so both Relato benchmarks
// measure the same periods and the search queries stay out of the timed loops. The result belongs
// to the database strConn names at that first call.
const PeriodosRelato& periodos() {
    static const PeriodosRelato p = [] {
        PeriodosRelato r;
        // The UNION ALL ranks months by events, not titles: one bought on 3 March and settled on
        // 20 March adds two to March. That is why this count only picks the month and
        // titulosRelato counts its titles afresh.
        QSqlQuery q = db::executar(
            strConn, QStringLiteral("SELECT m, COUNT(*) FROM (SELECT DATE_FORMAT(operacao.data_2, '%Y-%m-01') AS m "
                                    "FROM digitacao JOIN operacao ON digitacao.operacao_id = operacao.operacao_id "
                                    "WHERE digitacao.esp = 2 UNION ALL SELECT DATE_FORMAT(baixa, '%Y-%m-01') FROM "
                                    "digitacao WHERE esp = 2 AND baixa IS NOT NULL) t GROUP BY m ORDER BY 2 DESC LIMIT 1"));
        if (!q.next()) return r;
        const QDate mes = QDate::fromString(q.value(0).toString(), Qt::ISODate);
        // Last day of the month whatever its length: 2024-02-01 becomes 2024-03-01, then
        // 2024-02-29.
        const QDate fim = mes.addMonths(1).addDays(-1);
        r.mes = {mes, fim, titulosRelato(mes, fim)};
        r.amplo = r.mes;
        // The end stays fixed and the start moves back a month at a time, recounting the whole
        // span. With 8,000 titles in the month, 15,000 in two and 21,000 in three, it stops at n =
        // 2. The limit on n caps the span at 24 months, so a small data set ends with fewer than
        // kTitulosRelato titles.
        for (int n = 1; r.amplo.titulos < kTitulosRelato && n < 24; ++n) {
            r.amplo.inicio = mes.addMonths(-n);
            r.amplo.titulos = titulosRelato(r.amplo.inicio, fim);
        }
        return r;
    }();
    return p;
}

void relato(benchmark::State& state, bool amplo) {
    if (!bench::usaBaseCarregada(state)) return;
    // Must come after the check above, since the first call to periodos() queries strConn.
    const PeriodoRelato& periodo = amplo ? periodos().amplo : periodos().mes;
    if (periodo.titulos == 0) {
        state.SkipWithError("the data set has no trade bills");
        return;
    }
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("serasa_temp.txt"));
    PedidoRelato p;
    p.inicio = periodo.inicio;
    p.fim = periodo.fim;
    p.mensal = !amplo;
    // The day after the period ends, so that the run does not depend on the real date.
    p.hoje = periodo.fim.addDays(1);
    double melhor = 1e9;
    qsizetype registros = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The clock covers the queries, the building of the text and the write to disk. QSaveFile
        // puts the content under the final name only at commit(), so commit() belongs inside the
        // timing, and a later iteration replaces the file of the one before.
        const Relato r = MontaRelato(strConn, p);
        QSaveFile f(arquivo);
        if (!r.recusa.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(TextoRelato(r.registros)) < 0 ||
            !f.commit()) {
            state.SkipWithError("the file was not written");
            return;
        }
        melhor = std::min(melhor, segundos(t));
        registros = r.registros.size();
    }
    // The file's selection as the program sends it.
    const QString titulosDoPeriodo = QStringLiteral(
        "SELECT digitacao.digitacao_id FROM operacao JOIN digitacao ON digitacao.operacao_id = operacao.operacao_id "
        "WHERE operacao.data_2 >= '%1' AND operacao.data_2 <= '%2' AND digitacao.esp = 2 UNION SELECT digitacao_id "
        "FROM digitacao WHERE baixa >= '%1' AND baixa <= '%2' AND esp = 2").arg(iso(p.inicio), iso(p.fim));
    // STRAIGHT_JOIN makes the server read the tables in the order written, starting from the
    // period's titles instead of scanning a larger table first.
    const QString selecao =
        QStringLiteral("SELECT STRAIGHT_JOIN digitacao.digitacao_id, digitacao.vencimento, digitacao.emissao, "
                       "digitacao.baixa, digitacao.docto, digitacao.cnpj_cpf, digitacao.valor FROM (%1) periodo JOIN "
                       "digitacao ON digitacao.digitacao_id = periodo.digitacao_id JOIN (sacados, clientes, cli_dados, "
                       "operacao) ON digitacao.cnpj_cpf = sacados.cnpj_cpf AND digitacao.cli_id = clientes.cli_id AND "
                       "digitacao.cli_id = cli_dados.cli_id AND digitacao.operacao_id = operacao.operacao_id ORDER BY "
                       "digitacao.cnpj_cpf, digitacao.digitacao_id")
            .arg(titulosDoPeriodo);
    double ref = 1e9;
    // Best of three, to match the best iteration kept in melhor; a minimum set against an average
    // would skew the ratio.
    for (int i = 0; i < 3; ++i) ref = std::min(ref, bench::segundosCliente(bench::baseCarregada(), selecao));
    std::printf("Relato %s to %s: %lld titles, %lld records\n", qPrintable(iso(p.inicio)),
                qPrintable(iso(p.fim)), static_cast<long long>(periodo.titulos), static_cast<long long>(registros));
    // The first arg() fills the period and the second the count, giving for example "Relato file,
    // 03/2026 (8000 titles)".
    figura(QStringLiteral("Relato file, %1 (%2 titles)")
               .arg(amplo ? QStringLiteral("%1 to %2").arg(p.inicio.toString(QStringLiteral("MM/yyyy")),
                                                           p.fim.toString(QStringLiteral("MM/yyyy")))
                          : p.inicio.toString(QStringLiteral("MM/yyyy")))
               .arg(periodo.titulos),
           melhor, ref, QStringLiteral("mariadb: the selection"), QStringLiteral("<= 2 s"), melhor <= 2);
}

void BM_RelatoSerasaMesMaisDenso(benchmark::State& state) { relato(state, false); }
BENCHMARK(BM_RelatoSerasaMesMaisDenso)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RelatoSerasa20000Titulos(benchmark::State& state) { relato(state, true); }
BENCHMARK(BM_RelatoSerasa20000Titulos)->Unit(benchmark::kMillisecond)->Iterations(3);

// The panel's statements, as it runs them, in one call of the client.
QString sqlDadosSacado(qint64 doc, const QDate& hoje, const QDate& inicioCompensacao) {
    // The number goes in as stored, with its leading digit, unlike the text handed to the panel.
    const QString n = QString::number(doc);
    const QString h = iso(hoje);
    QStringList s;
    // SQL_NO_CACHE keeps the server's query cache from answering the repeated runs, which would
    // make the reference look faster than the work it stands for.
    s << "SELECT SQL_NO_CACHE sacado, cnpj_cpf FROM sacados WHERE cnpj_cpf = " + n;
    // Three separate groups: settled, open and not yet due, open and overdue. A title due on hoje
    // itself falls in the second.
    for (const QString& c : {QStringLiteral("AND baixado > 0 "), "AND baixado = 0 AND vencimento >= '" + h + "' ",
                             "AND baixado = 0 AND vencimento < '" + h + "' "})
        s << "SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal From digitacao WHERE cnpj_cpf = " +
                 n + " AND fechado = 1 " + c + "GROUP BY esp";
    s << "SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal From digitacao WHERE cnpj_cpf = " + n +
             " AND fechado = 1 AND baixado = 1 AND baixa <= '" + h + "' AND baixa >= '" + iso(inicioCompensacao) +
             "' AND valor <= 300 AND esp = 1 GROUP BY esp";
    // Each name is both the filter and the grouping column, so a statement returns one row, or
    // none at all when the drawee has no such title.
    for (const char* f : {"protesto", "recompra", "prorrogado", "baixa_vencido"})
        s << QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(valor) As ValorTotal From digitacao WHERE "
                            "cnpj_cpf = %1 AND fechado = 1 AND %2 = 1 GROUP BY %2")
                 .arg(n, QLatin1String(f));
    s << "SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(mora_valor) As ValorTotal From digitacao WHERE cnpj_cpf = " + n +
             " AND fechado = 1 AND baixa_vencido = 1 AND mora_valor > 0 GROUP BY baixa_vencido"
      << "SELECT SQL_NO_CACHE primeira_op, ultima_op From sacados WHERE cnpj_cpf = " + n;
    return s.join(QStringLiteral("; "));
}

void BM_DadosSacadoMaisTitulos(benchmark::State& state) {
    if (!bench::usaBaseCarregada(state)) return;
    // The drawee with most titles; the last day of the data, moved back off a weekend so
    // that every statement runs.
    const qint64 doc = db::escalar(strConn, QStringLiteral("SELECT cnpj_cpf FROM sacados WHERE sacados_id = 1")).toLongLong();
    const qint64 titulos =
        db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM digitacao WHERE cnpj_cpf = ?"), {doc}).toLongLong();
    QDate hoje = db::escalar(strConn, QStringLiteral("SELECT MAX(data_2) FROM operacao")).toDate();
    while (hoje.dayOfWeek() > 5) hoje = hoje.addDays(-1);
    teste::RelogioFixo relogio(QDateTime(hoje, QTime(10, 0)));
    bench::PrompterSim sim;
    instalarPrompter(&sim);
    frmPlanConf& f = Janelas::obter<frmPlanConf>();
    // The stored number carries one extra digit in front, which the panel's text does not have:
    // 113579246000101 becomes 13579246000101.
    const QString documento = QString::number(doc).mid(1);
    double melhor = 1e9;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        f.CarregaRiscoSacado(documento);
        melhor = std::min(melhor, segundos(t));
        // Checked after the time is taken, so it costs the measurement nothing. A settled total
        // still at zero counts as a panel that did not load.
        if (f.txcnpj_cpf->text() != documento || f.txLIQtot->text() == u"R$ 0,00") {
            state.SkipWithError("the panel did not load");
            break;
        }
    }
    // The window goes before the prompter is removed, and the prompter must be removed before sim,
    // a local object, goes out of scope.
    Janelas::descarregar<frmPlanConf>();
    instalarPrompter(nullptr);
    // Two working days back. Monday and Tuesday need four calendar days to step over the weekend
    // (Monday to Thursday, Tuesday to Friday); Wednesday to Friday need two.
    const QDate inicio = hoje.addDays(hoje.dayOfWeek() <= 2 ? -4 : -2);
    double ref = 1e9;
    for (int i = 0; i < 3; ++i)
        ref = std::min(ref, bench::segundosCliente(bench::baseCarregada(), sqlDadosSacado(doc, hoje, inicio)));
    figura(QStringLiteral("drawee statistics (%1 titles)").arg(titulos), melhor, ref,
           QStringLiteral("mariadb: the same statements"), QStringLiteral("<= 0.2 s"), melhor <= 0.2);
}
BENCHMARK(BM_DadosSacadoMaisTitulos)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
