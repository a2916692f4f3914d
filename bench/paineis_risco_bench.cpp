// The two risk panels' loads through their windows: a client with 50,000 titles, and a
// drawee with 30,000 titles with its monthly chart, each among as many titles of others, on a
// database of their own. Reference: the statements the window sent for one load, read from
// the server's log, sent by the mariadb client and timed by the server's clock inside its
// session, in the same run, so that the client's start and connection are no part of it.
// Target: under 300 ms a load; the drawee's also within 1.5 times its reference.
#include "ambiente_bench.h"
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "frmRiscoCliente.h"
#include "frmRiscoSacado.h"
#include "janelas.h"
#include "relogio_fixo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <stdexcept>

namespace {

using namespace quelvar;

constexpr int kTitulosCliente = 50000;
constexpr int kTitulosSacado = 30000;
constexpr qint64 kDocCliente = 112345678000195LL;
constexpr qint64 kDocSacado = 101234567890LL;
const QDate kHoje(2026, 3, 4);  // a Wednesday: the clearing queries run

struct BasePaineis {
    bench::BaseCarregada base;
    qint64 cliente = 0, sacado = 0;

    BasePaineis() {
        if (!teste::ServidorTeste::ler(&base.servidor, &base.erro)) return;
        base.banco = QStringLiteral("bench_paineis_%1").arg(QCoreApplication::applicationPid());
        try {
            teste::criarBanco(base.servidor, base.banco, {QStringLiteral("db/schema.sql"), QStringLiteral("db/seed.sql")});
            base.strConn = base.servidor.stringConexao(base.banco);
            strConn = base.strConn;
            preencher();
        } catch (const std::exception& e) {
            base.erro = QString::fromUtf8(e.what());
        }
    }
    ~BasePaineis() {
        if (!base.banco.isEmpty()) {
            try {
                teste::apagarBanco(base.servidor, base.banco);
            } catch (...) {
            }
        }
    }

    // Clients 1 to 8 and their operations; the measured client is 1 and the measured drawee
    // one document; the other titles spread over other clients and drawees.
    void preencher() {
        for (int c = 1; c <= 8; ++c) {
            db::executarComando(strConn, "INSERT INTO clientes (nome, cpf_cnpj) VALUES (?, ?)",
                                {QStringLiteral("CLIENTE %1").arg(c), kDocCliente + c - 1});
            db::executarComando(strConn, "INSERT INTO cli_dados (cli_id, endereco, cep) VALUES (?, 'RUA', 1310100)",
                                {db::ultimoId(strConn)});
        }
        cliente = 1;
        db::executarComando(strConn,
                            "INSERT INTO operacao (cli_id, situacao, bruto) SELECT 1 + seq % 8, seq % 5 > 0, "
                            "1000 + seq FROM seq_0_to_1999");
        db::executarComando(strConn,
                            "INSERT INTO sacados (cnpj_cpf, sacado, primeira_op, ultima_op) VALUES (?, ?, ?, ?)",
                            {kDocSacado, "SACADO DE BENCHMARK", kHoje.addYears(-3), kHoje.addDays(-1)});
        sacado = db::ultimoId(strConn);
        db::executarComando(strConn,
                            "INSERT INTO sacados (cnpj_cpf, sacado) SELECT ? + 1 + seq, CONCAT('OUTRO ', seq) "
                            "FROM seq_0_to_999",
                            {kDocSacado});
        db::executarComando(strConn, "INSERT INTO acertos (cli_id, historico_id, valor) SELECT 1 + seq % 8, 15, seq "
                                     "FROM seq_0_to_999");
        // %1 the client, %2 the drawee, %3 the last seq.
        const QString titulos = QStringLiteral(
            "INSERT INTO digitacao (esp, valor, vencimento, baixado, baixa, fechado, substituto, protesto, recompra, "
            "prorrogado, baixa_vencido, mora_valor, excluido, cnpj_cpf, operacao_id, cli_id) "
            "SELECT 1 + seq % 4, 50 + (seq % 997) * 1.25, DATE_ADD(?, INTERVAL CAST(seq % 721 AS SIGNED) - 360 DAY), "
            "IF(seq % 3 = 0, 1 + 4 * (seq % 2), 0), IF(seq % 3 = 0, DATE_ADD(?, INTERVAL -CAST(seq % 30 AS SIGNED) "
            "DAY), NULL), IF(seq % 10 = 0, 0, 1), seq % 31 = 0, seq % 50 = 0, seq % 70 = 0, seq % 40 = 0, "
            "seq % 25 = 0, IF(seq % 25 = 0, 3.5, 0), seq % 97 = 0, %2, 1 + seq % 2000, %1 FROM seq_0_to_%3");
        auto inserir = [&](const QString& cli, const QString& doc, int n) {
            db::executarComando(strConn, titulos.arg(cli, doc, QString::number(n - 1)), {kHoje, kHoje});
        };
        // The client's titles name many drawees; the drawee's titles come from many clients.
        inserir(QStringLiteral("1"), QStringLiteral("%1 + 1 + seq % 1000").arg(kDocSacado), kTitulosCliente);
        inserir(QStringLiteral("2 + seq % 7"), QStringLiteral("%1 + 1 + seq % 1000").arg(kDocSacado), kTitulosCliente);
        inserir(QStringLiteral("2 + seq % 7"), QString::number(kDocSacado), kTitulosSacado);
        inserir(QStringLiteral("2 + seq % 7"), QStringLiteral("%1 + 1 + seq % 1000").arg(kDocSacado), kTitulosSacado);
        db::executarComando(strConn, "ANALYZE TABLE digitacao, operacao, acertos, sacados");
    }
};

BasePaineis* base(benchmark::State& state) {
    BasePaineis& b = bench::unico<BasePaineis>();
    if (!b.base.erro.isEmpty()) {
        state.SkipWithError(b.base.erro.toStdString().c_str());
        return nullptr;
    }
    strConn = b.base.strConn;
    return &b;
}

double segundos(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// The client load's statements as the hand-written reference had them, before the window's
// own were read from the log; printed beside them for comparison.
QStringList sqlCliente() {
    const QString id = QStringLiteral("1");
    QStringList s;
    s << "SELECT lista_negra from cli_dados where cli_id = " + id
      << "SELECT cpf_cnpj FROM clientes WHERE cli_id = " + id
      << "SELECT clientes.cli_id, nome FROM clientes JOIN cli_dados ON clientes.cli_id = cli_dados.cli_id WHERE "
         "clientes.cli_id = " + id
      << "SELECT operacao_id FROM operacao WHERE cli_id = " + id + " LIMIT 1";
    const char* blocos[] = {"fechado = 1 AND baixado > 0",
                            "baixado = 0 AND vencimento >= CURDATE() AND (fechado = 1 OR substituto = 1)",
                            "baixado = 0 AND vencimento < CURDATE() AND (fechado = 1 OR substituto = 1)",
                            "fechado = 1 AND baixado = 1 AND baixa <= CURDATE() AND baixa >= '2026-03-02' AND "
                            "valor <= 300 AND esp = 1"};
    for (const char* b : blocos)
        s << "SELECT COUNT(*), esp, SUM(valor) FROM digitacao WHERE cli_id = " + id + " AND " + b + " GROUP BY esp";
    for (const char* f : {"protesto", "recompra", "prorrogado", "baixa_vencido"})
        s << QStringLiteral("SELECT COUNT(*), SUM(valor) FROM digitacao WHERE cli_id = %1 AND fechado = 1 AND %2 = 1 "
                            "GROUP BY %2")
                 .arg(id, QLatin1String(f));
    s << "SELECT COUNT(*), SUM(mora_valor) FROM digitacao WHERE cli_id = " + id + " AND fechado = 1 AND mora_valor > 0"
      << "SELECT SUM(valor) FROM acertos WHERE cli_id = " + id
      << "SELECT COUNT(*), SUM(bruto) FROM operacao WHERE cli_id = " + id + " AND situacao = 1"
      << QStringLiteral("SELECT SUM(valor) FROM digitacao WHERE baixado = 0 AND cnpj_cpf = %1").arg(kDocCliente);
    return s;
}

// The drawee load's statements as the hand-written reference had them, before the window's
// own were read from the log; printed beside them for comparison.
QStringList sqlSacado() {
    const QString n = QString::number(kDocSacado);
    QStringList s;
    s << "SELECT cnpj_cpf FROM sacados WHERE sacados_id = 1" << "SELECT * FROM sacados WHERE cnpj_cpf = " + n;
    const char* blocos[] = {"baixado > 0", "baixado = 0 AND vencimento >= '2026-03-04' AND fechado = 1",
                            "baixado = 0 AND vencimento < '2026-03-04' AND fechado = 1",
                            "baixado = 1 AND baixa <= '2026-03-04' AND baixa >= '2026-03-02' AND valor <= 300 AND "
                            "esp = 1"};
    for (const char* b : blocos)
        s << "SELECT COUNT(*), esp, SUM(valor) FROM digitacao WHERE cnpj_cpf = " + n + " AND " + b + " GROUP BY esp";
    for (const char* f : {"protesto", "recompra", "prorrogado", "baixa_vencido"})
        s << QStringLiteral("SELECT COUNT(*), SUM(valor) FROM digitacao WHERE cnpj_cpf = %1 AND %2 = 1 GROUP BY %2")
                 .arg(n, QLatin1String(f));
    s << "SELECT COUNT(*), SUM(mora_valor) FROM digitacao WHERE cnpj_cpf = " + n +
             " AND baixa_vencido = 1 AND mora_valor > 0 GROUP BY baixa_vencido"
      << "SELECT primeira_op, ultima_op FROM sacados WHERE cnpj_cpf = " + n
      << "SELECT SUM(valor), MONTH(vencimento) AS mes FROM operacao JOIN digitacao ON digitacao.operacao_id = "
         "operacao.operacao_id WHERE digitacao.cnpj_cpf = " + n + " GROUP BY MONTH(vencimento)";
    return s;
}

// The statements run three times over in one mariadb session, each time timed by the
// server's clock; the best of the three. `antes` runs first, untimed.
double melhorCliente(const BasePaineis& b, const QStringList& sql, const QStringList& antes = {}) {
    const QList<double> r = bench::segundosReproducao(b.base.servidor, b.base.banco, {sql, sql, sql}, antes);
    return *std::min_element(r.cbegin(), r.cend());
}

void BM_PainelRiscoCliente50000Titulos(benchmark::State& state) {
    BasePaineis* b = base(state);
    if (!b) return;
    teste::RelogioFixo relogio(QDateTime(kHoje, QTime(10, 0)));
    const QString hoje = QStringLiteral("SET timestamp = UNIX_TIMESTAMP('2026-03-04 10:00:00')");
    db::executarComando(strConn, hoje);
    bench::PrompterSim sim;
    instalarPrompter(&sim);
    frmRiscoCliente& f = Janelas::obter<frmRiscoCliente>();
    double melhor = 1e9;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        f.CarregaCNPJCliente(b->cliente);
        melhor = std::min(melhor, segundos(t));
        if (f.ClienteAtual != b->cliente || f.vg1->rowCount() != 19) {
            state.SkipWithError("the client panel did not load");
            break;
        }
    }
    // What the window sends for one load, as the server's log records it.
    QStringList enviados;
    try {
        enviados = bench::comandosEnviados(b->base.servidor, strConn, [&] { f.CarregaCNPJCliente(b->cliente); });
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    Janelas::descarregar<frmRiscoCliente>();
    instalarPrompter(nullptr);
    db::executarComando(strConn, "SET timestamp = DEFAULT");
    if (enviados.isEmpty()) return;
    // The reference's CURDATE() is the window's day too.
    const double ref = melhorCliente(*b, enviados, {hoje});
    std::printf("client risk panel: %lld statements sent; in one session %.3f s, the hand-written list %.3f s\n",
                static_cast<long long>(enviados.size()), ref, melhorCliente(*b, sqlCliente(), {hoje}));
    bench::registra({QStringLiteral("client risk panel (%1 titles)").arg(kTitulosCliente), melhor, ref,
                     QStringLiteral("s"), QStringLiteral("in-session: window's SQL"), QStringLiteral("< 0.3 s"),
                     melhor < 0.3});
}
BENCHMARK(BM_PainelRiscoCliente50000Titulos)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PainelRiscoSacado30000TitulosComGrafico(benchmark::State& state) {
    BasePaineis* b = base(state);
    if (!b) return;
    teste::RelogioFixo relogio(QDateTime(kHoje, QTime(10, 0)));
    bench::PrompterSim sim;
    instalarPrompter(&sim);
    frmRiscoSacado& f = Janelas::obter<frmRiscoSacado>();
    double melhor = 1e9;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        f.CarregaCNPJCliente(b->sacado);
        melhor = std::min(melhor, segundos(t));
        if (f.SacadoAtual != b->sacado || f.vg1->rowCount() != 20 || f.valoresGrafico()[0] <= 0) {
            state.SkipWithError("the drawee panel did not load");
            break;
        }
    }
    // What the window sends for one load, as the server's log records it.
    QStringList enviados;
    try {
        enviados = bench::comandosEnviados(b->base.servidor, strConn, [&] { f.CarregaCNPJCliente(b->sacado); });
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    Janelas::descarregar<frmRiscoSacado>();
    instalarPrompter(nullptr);
    if (enviados.isEmpty()) return;
    const double ref = melhorCliente(*b, enviados);
    std::printf("drawee risk panel: %lld statements sent; in one session %.3f s, the hand-written list %.3f s\n",
                static_cast<long long>(enviados.size()), ref, melhorCliente(*b, sqlSacado()));
    bench::registra({QStringLiteral("drawee risk panel with chart (%1 titles)").arg(kTitulosSacado), melhor, ref,
                     QStringLiteral("s"), QStringLiteral("in-session: window's SQL"),
                     QStringLiteral("< 0.3 s, <= 1.5x"), melhor < 0.3 && melhor <= 1.5 * ref});
}
BENCHMARK(BM_PainelRiscoSacado30000TitulosComGrafico)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
