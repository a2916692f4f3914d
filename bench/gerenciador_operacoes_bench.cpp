// The operations manager's search of 50,000 operations (2,000 clients, 20
// representatives) into its grid, from the query to the totals label, and the written
// summary over the same rows. Beside them, in the same run, the mariadb client fetching
// the same statement's rows with --quick, and the ratio; memory as resident-set growth.
#include "ambiente_bench.h"
#include "banco.h"
#include "banco_teste.h"
#include "busca_operacoes.h"
#include "estado.h"
#include "frm_procura_oper.h"
#include "grade_textos.h"
#include "resumo_operacoes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace quelvar;

// These sizes end the seq_1_to_N tables that gera() reads, and the last two are also divisors that
// spread the rows. The client is 1 + seq MOD 2000, so operation 2000 belongs to client 1 and each
// client gets 50000 / 2000 = 25 operations.
constexpr int kOperacoes = 50000;
constexpr int kClientes = 2000;
constexpr int kRepresentantes = 20;

// Resident memory from the second field of statm, which counts pages: 25600 pages of 4096 bytes
// give 100 MB. An unreadable or too short file gives 0.
double residenteMB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> p = f.readAll().split(' ');
    return p.size() > 1 ? p[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// A standard exception while the data is made ends up in erro instead of leaving the constructor,
// so a benchmark must look at erro before it uses the database.
struct BaseGerenciador {
    teste::ServidorTeste servidor;
    QString nome, erro, conexao;

    BaseGerenciador() {
        if (!teste::ServidorTeste::ler(&servidor, &erro)) return;
        // The process id keeps two runs at the same time on separate databases. The name is set
        // before the database is made, so the destructor also tries to drop one whose loading
        // stopped halfway.
        nome = QStringLiteral("bench_gerenciador_%1").arg(QCoreApplication::applicationPid());
        try {
            teste::criarBanco(servidor, nome, {QStringLiteral("db/schema.sql"), QStringLiteral("db/seed.sql")});
            // Both are set before gera(), whose statements go through strConn; conexao keeps the
            // value for base() to restore.
            conexao = strConn = servidor.stringConexao(nome);
            gera();
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    }
    // Runs after main: this thread's connections are gone already, the client drops the database.
    ~BaseGerenciador() {
        // An empty name means that nothing was made. The catch swallows what the drop throws,
        // because an exception leaving a destructor ends the program.
        if (!nome.isEmpty()) {
            try {
                teste::apagarBanco(servidor, nome);
            } catch (...) {
            }
        }
    }

    // In bulk, from the server's sequence tables.
    void gera() {
        auto roda = [](const QString& sql) { db::executar(strConn, sql); };
        roda(QStringLiteral("INSERT INTO representante (nome, telefone, cpf, rg, endereco, cidade, bairro, uf, cep, "
                            "celular, px_desagio, observacoes) SELECT CONCAT('REPRESENTANTE ', seq), '', seq, '', '', '', "
                            "'', '', '', '', '', '' FROM seq_1_to_%1")
                 .arg(kRepresentantes));
        // Client 7 becomes 'CLIENTE 00007 COMERCIO LTDA' with number 100000000000000 + 55433 =
        // 100000000055433; the padding makes the names sort in id order. Below, it gets
        // representative 1 + 7 MOD 20 = 8.
        roda(QStringLiteral("INSERT INTO clientes (cli_id, nome, cpf_cnpj) SELECT seq, CONCAT('CLIENTE ', LPAD(seq, 5, "
                            "'0'), ' COMERCIO LTDA'), 100000000000000 + seq * 7919 FROM seq_1_to_%1")
                 .arg(kClientes));
        // Every tenth client without a representative.
        roda(QStringLiteral("INSERT INTO cli_dados (cli_id, rep_id) SELECT seq, IF(seq MOD 10 = 0, 0, 1 + seq MOD %1) "
                            "FROM seq_1_to_%2")
                 .arg(kRepresentantes)
                 .arg(kClientes));
        // Worksheet n and operation n carry the same client and date, so the two tables agree when
        // joined on planilha_id. Client and date both turn over after 2000 rows, which puts a
        // client's 25 operations on one day.
        roda(QStringLiteral(
                 "INSERT INTO planilhas (planilha_id, cli_id, data_2, prazo, pis, cofins, csll, irpf, issqn, cpmf, adval, "
                 "adval_px, des, retido, subtot_iof, subtot_serv, subtot_reemb, despesas, desp_doc, desp_check, "
                 "desp_transp, desp_outras, F_float, af, feriados, dias_comp, subtot_impostos) SELECT seq, 1 + seq MOD "
                 "%1, DATE_ADD('2020-01-01', INTERVAL seq MOD 2000 DAY), 30 + seq MOD 60, 6.5, 30, 10.8, 15, 50, 3.8, "
                 "12.3456, 0.5, 250.75, 0, 38.2, 10, 0, 25, 5, 5, 10, 5, 1, 0, 1, 0, 117.3 FROM seq_1_to_%2")
                 .arg(kClientes)
                 .arg(kOperacoes));
        // Values vary with the row number: operation 700 has situacao 0 (multiple of 7), invalida
        // 1 (multiple of 100), a text in observa (multiple of 5) and bruto 10000 + 700 + 0.4567 =
        // 10700.4567.
        roda(QStringLiteral(
                 "INSERT INTO operacao (operacao_id, cli_id, data_2, planilha_id, situacao, invalida, bruto, liquido, "
                 "custodiado, pmc, fator, fator_real, des, adval, subtot_impostos, aval_prorata, observa, tot_rec, "
                 "subtot_serv, desp_transp, desp_outras, desp_check, desp_doc, subtot_reemb, subtot_iof, cpmf) SELECT seq, "
                 "1 + seq MOD %1, DATE_ADD('2020-01-01', INTERVAL seq MOD 2000 DAY), seq, IF(seq MOD 7 = 0, 0, 1), "
                 "IF(seq MOD 100 = 0, 1, 0), 10000 + seq MOD 9000 + 0.4567, 9500 + seq MOD 8000 + 0.125, 10000 + seq MOD "
                 "9000, 31.25, 0.025, 2.5 + seq MOD 3, 250.75, 12.3456, 117.3, seq MOD 2, IF(seq MOD 5 = 0, 'OBSERVACAO "
                 "DA OPERACAO', NULL), 0, 10, 10, 5, 5, 5, 0, 38.2, 3.8 FROM seq_1_to_%2")
                 .arg(kClientes)
                 .arg(kOperacoes));
    }
};

// The other benchmarks work on the loaded data set: this file's database again.
BaseGerenciador& base() {
    BaseGerenciador& b = bench::unico<BaseGerenciador>();
    if (!b.conexao.isEmpty()) strConn = b.conexao;
    return b;
}

struct Cliente {
    double segundos = 0;
    double memoriaMB = 0;
    int linhas = 0;
};

// The mariadb client fetching the same statement's rows, unbuffered, to nowhere.
Cliente clienteMariadb(const SqlComValores& c) {
    Cliente r;
    QProcess p;
    // Rows go straight to the null device; through a pipe, this process would have to read and
    // hold them, adding to both time and memory.
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    // The option file must be the first argument, as the client accepts it nowhere else. The
    // values are written into the statement because -e takes plain text without parameters.
    p.start(QStringLiteral("mariadb"), {QStringLiteral("--defaults-extra-file=") + base().servidor.clientCnf,
                                        QStringLiteral("--quick"), QStringLiteral("--batch"), base().nome,
                                        QStringLiteral("-e"), db::comValores(c.sql, c.valores)});
    p.waitForFinished(-1);
    r.segundos = static_cast<double>(t.nsecsElapsed()) / 1e9;
    rusage u{};
    // Read after the wait, because a child counts here once it has been waited for. The figure is
    // the largest child so far, in kilobytes on Linux: 20480 becomes 20 MB.
    getrusage(RUSAGE_CHILDREN, &u);
    r.memoriaMB = static_cast<double>(u.ru_maxrss) / 1024.0;
    return r;
}

void BM_BuscaOperacoesNaGrade(benchmark::State& state) {
    if (!base().erro.isEmpty()) {
        state.SkipWithError(base().erro.toStdString().c_str());
        return;
    }
    // The window as the menu opens it: its lists loaded, every filter at its start.
    auto janela = std::make_unique<frm_procura_oper>();
    const FiltrosOperacoes f = janela->filtros();
    const Cliente cliente = clienteMariadb(MontaBuscaOperacoes(f));
    double memoria = 0;
    double segundos = 0;
    int linhas = 0;
    QString rotulo;
    for (auto _ : state) {
        // Emptied before the memory is read, or the rows of the round before would count in the
        // starting level.
        janela->grade().limpa();
        const double antes = residenteMB();
        QElapsedTimer t;
        t.start();
        janela->cmdBusca_Click();
        const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
        segundos += s;
        // The largest growth is kept: memory freed by limpa() may stay with the process, and a
        // second round that reuses it shows little growth.
        memoria = std::max(memoria, residenteMB() - antes);
        linhas = janela->grade().linhas();
        rotulo = janela->lbTOT->text();
    }
    segundos /= static_cast<double>(state.iterations());
    state.counters["linhas"] = linhas;
    state.counters["cliente_s"] = cliente.segundos;
    state.counters["razao"] = segundos / cliente.segundos;
    state.counters["memoria_MB"] = memoria;
    state.counters["cliente_MB"] = cliente.memoriaMB;
    std::printf("busca de %d operações na grade: %.2f s; mariadb --quick: %.2f s; razão %.2f (alvo <= 2); memória +%.0f MB "
                "(alvo <= 250 MB), cliente %.0f MB; VmHWM %.0f MB; %s\n",
                linhas, segundos, cliente.segundos, segundos / cliente.segundos, memoria, cliente.memoriaMB,
                bench::picoMemoriaMb(), qPrintable(rotulo));
    bench::registra({QStringLiteral("operations manager search into grid (%1 rows)").arg(linhas), segundos,
                     cliente.segundos, QStringLiteral("s"), QStringLiteral("mariadb --quick"), QStringLiteral("<= 2x"),
                     segundos <= 2 * cliente.segundos});
    bench::registra({QStringLiteral("operations manager grid, memory growth"), memoria, 0, QStringLiteral("MB"),
                     QString(), QStringLiteral("<= 250 MB"), memoria <= 250});
}
// Wall time, since the server works in another process and its share would be missing from this
// one's CPU time.
BENCHMARK(BM_BuscaOperacoesNaGrade)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ResumoDaBusca(benchmark::State& state) {
    if (!base().erro.isEmpty()) {
        state.SkipWithError(base().erro.toStdString().c_str());
        return;
    }
    // Built once from default filters, outside the loop, so that the timing covers the summary
    // alone.
    const SqlComValores t = ExpressaoTabelaOperacoes({});
    double segundos = 0;
    for (auto _ : state) {
        QElapsedTimer r;
        r.start();
        benchmark::DoNotOptimize(TextoResumoOperacoes(strConn, t));
        segundos += static_cast<double>(r.nsecsElapsed()) / 1e9;
    }
    segundos /= static_cast<double>(state.iterations());
    std::printf("resumo das operações listadas: +%.2f s (alvo <= 1 s a mais)\n", segundos);
}
BENCHMARK(BM_ResumoDaBusca)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
