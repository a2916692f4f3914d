// A Bradesco remittance of 10,000 titles: the title query, the records and the rows of the
// titles grid, as one click of the wizard builds them (the file write aside). Beside it,
// the reference: the mariadb client sending the same query's rows to /dev/null.
#include "ambiente_bench.h"
#include "banco.h"
#include "banco_teste.h"
#include "grade_textos.h"
#include "remessa.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using namespace quelvar;

// The fixture numbers its titles with four digit tables, which reach 10,000 at most; a larger
// value here would need a fifth table.
constexpr int kTitulos = 10000;
// Bound into the insert and the request, but written out as 18 in the reference query below, so
// both must change together.
constexpr qint64 kConta = 18;
// A macro rather than a constant, because QStringLiteral takes only literals and this text has to
// be joined into the statement while compiling.
#define DIGITOS \
    "(SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL " \
    "SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9)"

// Keeps a failed setup in erro instead of throwing, for the benchmark to read first. As an example
// of its rows, i = 250 gives id 10250, docto 250/5-1, valor 102.50, client 1 and, being a multiple
// of ten, the PROTESTAR note.
struct BaseCnab {
    teste::ServidorTeste servidor;
    QString nome, erro, conn;

    BaseCnab() {
        if (!teste::ServidorTeste::ler(&servidor, &erro)) return;
        // The process id keeps two runs on one server apart. Since nome is set before the
        // creation, the destructor also tries to drop a database left half filled.
        nome = QStringLiteral("bench_cnab_%1").arg(QCoreApplication::applicationPid());
        try {
            teste::criarBanco(servidor, nome,
                              {QStringLiteral("db/schema.sql"), QStringLiteral("db/seed.sql"),
                               QStringLiteral("db/fixtures/cnab.sql")});
            conn = servidor.stringConexao(nome);
            // 10,000 numbers from four digit tables (the server bounds recursive queries).
            db::executar(conn, QStringLiteral(
                                   "INSERT INTO digitacao (digitacao_id, docto, esp, emissao, valor, vencimento, mora, "
                                   "conta_id, cnpj_cpf, data_digitacao, operacao_id, cli_id, CNAB_obs, data_tr) "
                                   "SELECT 10000 + i, CONCAT(i, '/', i % 7, '-1'), 2, '2024-06-01', 100 + i / 100, "
                                   "'2024-08-01', 2, ?, IF(i % 2, 133000167000101, 152998224725), '2024-06-01', 1, "
                                   "1 + i % 2, IF(i % 10 = 0, 'PROTESTAR', NULL), '2024-06-10' FROM (SELECT 1 + a.d + "
                                   "10 * b.d + 100 * c.d + 1000 * e.d AS i FROM " DIGITOS " a, " DIGITOS " b, " DIGITOS
                                   " c, " DIGITOS " e) n WHERE i <= ?"),
                         {kConta, kTitulos});
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    }
    ~BaseCnab() {
        // The program's connections are closed first, so that none is still using the database
        // when it is dropped. An exception from the drop is swallowed, since one leaving a
        // destructor would end the process.
        db::fecharConexoes();
        if (!nome.isEmpty()) {
            try {
                teste::apagarBanco(servidor, nome);
            } catch (...) {
            }
        }
    }
    cnab::PedidoRemessa pedido() const {
        cnab::PedidoRemessa p;
        p.conta = {kConta, "237", "1234", "0012345", "4567890", "QUELVAR FOMENTO MERCANTIL LTDA", "12345678000195",
                   "BRADESCO"};
        // June 2024 takes in the dates the fixture gives its titles: emissao and data_digitacao on
        // the 1st, data_tr on the 10th.
        p.data = QDate(2024, 6, 1);
        p.dataFim = QDate(2024, 6, 30);
        p.sequencial = 1;
        return p;
    }
};

void BM_RemessaBradescoDezMil(benchmark::State& state) {
    auto& b = bench::unico<BaseCnab>();
    if (!b.erro.isEmpty()) {
        state.SkipWithError(b.erro.toStdString().c_str());
        return;
    }
    const cnab::PedidoRemessa p = b.pedido();
    // Cuts to the limit without asking anyone: with a limit of 5, FOMENTO becomes FOMEN.
    const cnab::Encurtador nenhum = [](int limite, const QString&, const QString& t) { return t.left(limite); };
    double segundos = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        const cnab::ResultadoRemessa r = cnab::MontaRemessa(b.conn, p, nenhum, QDate(2026, 3, 10));
        GradeTextos grade;
        grade.defineColunas({"ID Interno", "Docto", "Sacado", "Valor", "Venc."});
        grade.suspendeDesenho();
        // The five values follow the order of the headings above. The resume call stays inside the
        // timed span, so its cost is counted too.
        for (const cnab::LinhaEnviada& l : r.linhas)
            grade.adiciona({QString::number(l.id), l.docto, l.sacado, l.valor, l.vencimento}, l.id);
        grade.retomaDesenho();
        const std::chrono::duration<double> s = std::chrono::steady_clock::now() - inicio;
        // With UseManualTime this is the time the library reports, so each pass must set it. The
        // check below runs after the clock was read and is not counted.
        state.SetIterationTime(s.count());
        // Overwritten on each pass, so the registered figure is the last one's.
        segundos = s.count();
        if (r.situacao != cnab::SituacaoRemessa::Gravada || grade.linhas() != kTitulos) {
            state.SkipWithError(("the remittance was not built: " + r.mensagem).toStdString().c_str());
            break;
        }
    }
    double referencia = 0;
    // If the client cannot run, referencia stays 0 and the measured time is still reported.
    try {
        bench::BaseCarregada base{b.servidor, b.nome, b.conn, {}};
        referencia = bench::segundosCliente(
            base, QStringLiteral("SELECT digitacao.*, sacados.*, clientes.nome, clientes.cpf_cnpj FROM digitacao JOIN "
                                 "(sacados, clientes, cli_dados) ON (digitacao.cnpj_cpf = sacados.cnpj_cpf AND "
                                 "digitacao.cli_id = clientes.cli_id AND digitacao.cli_id = cli_dados.cli_id) WHERE "
                                 "digitacao.conta_id = 18 ORDER BY digitacao.digitacao_id, sacados.sacados_id"));
    } catch (const std::exception&) {
    }
    state.counters["referencia_s"] = referencia;
    // The target stands here, in the label and in the comparison below; keep the three equal.
    state.counters["alvo_s"] = 2.0;
    bench::registra({QStringLiteral("Bradesco remittance, 10,000 titles (query, records, grid)"), segundos, referencia,
                     QStringLiteral("s"), QStringLiteral("mariadb client, the same rows"), QStringLiteral("<= 2 s"),
                     segundos <= 2.0});
}
BENCHMARK(BM_RemessaBradescoDezMil)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
