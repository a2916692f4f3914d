// The fund's day with 10,000 titles in each text: the number and the assignment, the
// collection and fund texts, the fund file, and both rows sent to the central server over
// TLS on the loopback, as one "Confirmar" runs them.
#include "ambiente_bench.h"
#include "banco.h"
#include "banco_teste.h"
#include "central.h"
#include "formatos.h"
#include "numeros.h"
#include "registros.h"
#include "remessa_dia.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using namespace quelvar;

// Times one full day's run, from preparing the titles to storing both texts on the central server,
// against a database built for it. BaseTransfer creates and fills that database and composes the
// central connection string; whatever goes wrong there is left in `erro`, which the benchmark
// checks before its loop. Each iteration then passes the prepared day to the collection text,
// builds the fund text, writes it to a file and inserts both through the central connection.
// Afterwards the client times two reads on the same database, and both figures are registered side
// by side.
constexpr int kTitulosTransfer = 10000;
// Ten rows, 0 to 9, as a derived table. It is a macro so that it joins the neighbouring string
// literals at compile time. Four of them crossed give 1 + a + 10b + 100c + 1000e, which is 1 to
// 10000; a larger kTitulosTransfer needs a fifth, or the size check in the loop fails.
#define DIGITOS_TRANSFER \
    "(SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL " \
    "SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9)"

struct BaseTransfer {
    teste::ServidorTeste servidor;
    QString nome, erro, conn, central;
    QTemporaryDir pasta;

    BaseTransfer() {
        // `nome` is still empty here, so the destructor has no database to drop.
        if (!teste::ServidorTeste::ler(&servidor, &erro)) return;
        // The process id keeps two runs at once apart. Being set before the creation, the name
        // also lets the destructor drop a database whose scripts failed halfway.
        nome = QStringLiteral("bench_transfer_%1").arg(QCoreApplication::applicationPid());
        try {
            teste::criarBanco(servidor, nome,
                              {QStringLiteral("db/schema.sql"), QStringLiteral("db/seed.sql"),
                               QStringLiteral("db/fixtures/transfer.sql")});
            conn = servidor.stringConexao(nome);
            // The loop checks exact record counts, so no title from the scripts may remain beside
            // the generated ones.
            db::executar(conn, QStringLiteral("DELETE FROM digitacao"));
            db::executar(conn, QStringLiteral("INSERT INTO configs_empresa (configs_empresa_id, rep_legal) "
                                              "VALUES (1, 'FUNDO DE RECEBIVEIS')"));
            // Title i = 250 gets key 10250, document 250/5-1, value 102.50 and client 1. Every
            // tenth title carries PROTESTAR, 1,000 in all, and these account for the additional
            // message records expected in the collection text. All start in account 0.
            db::executar(conn, QStringLiteral(
                                   "INSERT INTO digitacao (digitacao_id, docto, esp, emissao, valor, vencimento, mora, "
                                   "conta_id, cnpj_cpf, data_digitacao, operacao_id, cli_id, CNAB_obs) "
                                   "SELECT 10000 + i, CONCAT(i, '/', i % 7, '-1'), 2, '2026-03-01', 100 + i / 100, "
                                   "'2026-04-15', 2, 0, IF(i % 2, 133000167000101, 152998224725), '2026-03-10', 1, "
                                   "1 + i % 2, IF(i % 10 = 0, 'PROTESTAR', NULL) FROM (SELECT 1 + a.d + "
                                   "10 * b.d + 100 * c.d + 1000 * e.d AS i FROM " DIGITOS_TRANSFER " a, " DIGITOS_TRANSFER
                                   " b, " DIGITOS_TRANSFER " c, " DIGITOS_TRANSFER " e) n WHERE i <= ?"),
                         {kTitulosTransfer});
            // An unset variable gives an empty file name, so the open fails and the reason ends up
            // in `erro`.
            QFile senha(qEnvironmentVariable("QUELVAR_CENTRAL_PASSWORD_FILE"));
            if (!senha.open(QIODevice::ReadOnly)) throw std::runtime_error("no central password file");
            central = transfer::StringCentral({QStringLiteral("127.0.0.1"), servidor.porta,
                                               QStringLiteral("quelvarreceb"),
                                               QString::fromUtf8(senha.readAll()).trimmed(),
                                               QStringLiteral("quelvarreceb"), qEnvironmentVariable("QUELVAR_DB_TLS_CA")});
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    }
    ~BaseTransfer() {
        // Connections go before the database they use is dropped. The drop's exceptions are
        // swallowed because one leaving a destructor would end the program.
        db::fecharConexoes();
        if (!nome.isEmpty()) {
            try {
                teste::apagarBanco(servidor, nome);
            } catch (...) {
            }
        }
    }
};

void BM_TransferDezMil(benchmark::State& state) {
    auto& b = bench::unico<BaseTransfer>();
    if (!b.erro.isEmpty()) {
        state.SkipWithError(b.erro.toStdString().c_str());
        return;
    }
    // Shortens by plain cutting, so the run waits for no answer: "abcdef" with limit 4 becomes
    // "abcd".
    const cnab::Encurtador nenhum = [](int limite, const QString&, const QString& t) { return t.left(limite); };
    // The same day is written into the generated titles and the second reference query; change
    // them together.
    const QDate hoje(2026, 3, 10);
    double segundos = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        qint64 total = 0;
        QStringList cobranca, fundo;
        try {
            const transfer::PreparoDia p = transfer::PreparaDia(b.conn, hoje);
            cobranca = transfer::TextoCobranca(b.conn, p, nenhum, QDateTime(hoje, QTime(9, 30)));
            fundo = transfer::TextoFundo(b.conn, QStringLiteral("FUNDO DE RECEBIVEIS"), hoje, hoje, &total);
            // An empty result means the file was written; other text is a failure.
            if (!cnab::GravaRegistros(b.pasta.filePath(QStringLiteral("20260310")), fundo).isEmpty())
                throw std::runtime_error("the fund file was not written");
            // Asked for inside the timed part, so the cost of connecting counts.
            db::conexao(b.central);
            // `total` is in cents and Moeda in ten-thousandths: 10250 cents become 1025000, that
            // is 102.50.
            transfer::InsereFundo(b.central, QStringLiteral("FUNDO DE RECEBIVEIS"), MostraMoeda(Moeda{total * 100}),
                                  transfer::Junta(fundo));
            transfer::InsereCobranca(b.central, QStringLiteral("FUNDO DE RECEBIVEIS"), transfer::Junta(cobranca));
        } catch (const std::exception& e) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError(e.what());
            break;
        } catch (const cnab::reg::Recusa& r) {
            state.SkipWithError(r.mensagem.toStdString().c_str());
            break;
        }
        const std::chrono::duration<double> s = std::chrono::steady_clock::now() - inicio;
        // Manual timing needs this in each iteration; the size check below stays outside the
        // measured time.
        state.SetIterationTime(s.count());
        // Overwritten each time, so the registered figure is the last iteration's, not the
        // fastest.
        segundos = s.count();
        // Header, 10,000 details (a tenth with a message) and trailer; header, details, trailer.
        if (cobranca.size() != kTitulosTransfer + kTitulosTransfer / 10 + 2 || fundo.size() != kTitulosTransfer + 2) {
            state.SkipWithError("the texts do not hold every title");
            break;
        }
    }
    // Reference: the two texts' reads through the mariadb client in the same run.
    double referencia = 0;
    try {
        // Runs after the loop because the first query reads account 20, where none of the
        // generated titles start. If the client fails, the reference stays 0 and the run is still
        // registered.
        const bench::BaseCarregada base{b.servidor, b.nome, b.conn, {}};
        referencia =
            bench::segundosCliente(
                base, QStringLiteral("SELECT digitacao.*, sacados.*, clientes.nome, clientes.cpf_cnpj FROM digitacao "
                                     "JOIN (sacados, clientes, cli_dados) ON (digitacao.cnpj_cpf = sacados.cnpj_cpf AND "
                                     "digitacao.cli_id = clientes.cli_id AND digitacao.cli_id = cli_dados.cli_id) WHERE "
                                     "digitacao.conta_id = 20 ORDER BY digitacao.digitacao_id, sacados.sacados_id")) +
            bench::segundosCliente(
                base, QStringLiteral("SELECT digitacao.*, sacados.endereco_cob, sacados.cep, sacados.sacado, "
                                     "clientes.nome, clientes.cpf_cnpj FROM digitacao JOIN (sacados, clientes, "
                                     "cli_dados, operacao) ON (digitacao.cnpj_cpf = sacados.cnpj_cpf AND "
                                     "digitacao.cli_id = clientes.cli_id AND digitacao.cli_id = cli_dados.cli_id AND "
                                     "digitacao.operacao_id = operacao.operacao_id) WHERE digitacao.baixado = 0 AND "
                                     "digitacao.excluido = 0 AND operacao.data_2 = '2026-03-10' AND "
                                     "(digitacao.substituto IS NULL OR digitacao.substituto = 0) ORDER BY "
                                     "digitacao.digitacao_id, sacados.sacados_id"));
    } catch (const std::exception&) {
    }
    state.counters["referencia_s"] = referencia;
    state.counters["alvo_s"] = 3.0;
    bench::registra({QStringLiteral("Transfer run, 10,000 titles in each text (texts, file, TLS upload)"), segundos,
                     referencia, QStringLiteral("s"), QStringLiteral("both texts' reads, client"),
                     QStringLiteral("<= 3 s"), segundos <= 3.0});
}
BENCHMARK(BM_TransferDezMil)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
