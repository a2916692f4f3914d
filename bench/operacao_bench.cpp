// F12 on a worksheet of 1,000 titles (the pricing pass and the one transaction that
// writes planilhas, 1,000 planilha_detalhada rows and operacao), the transaction alone,
// and the summary's pricing of an operation's 2,000 stored titles. Against a database on
// the test server (QUELVAR_DB_* environment, as scripts/test exports it).
#include "banco.h"
#include "ambiente_bench.h"
#include "banco_teste.h"
#include "estado.h"
#include "gera_operacao.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "resumo_operacao.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {

using namespace quelvar;

// The base date is fixed, so titles fall due 5 to 180 days after the same Monday on every run and
// the weekend float meets the same calendar whatever day the benchmark runs.
const QDate kBase(2026, 3, 2);

// Fixture behind the three benchmarks. The constructor does not throw when the server or the
// database fails: it leaves the reason in erro, so a benchmark must check erro before it uses
// anything else here.
struct BaseOperacao {
    QTemporaryDir pasta;
    bench::PrompterSim prompter;
    teste::ServidorTeste servidor;
    QString nome, erro;
    // Stays 0 until armazenarTitulos has inserted the operation; only the summary benchmark reads
    // it.
    qint64 operacaoArmazenada = 0;

    BaseOperacao() {
        // The worksheet's options and autosave go to a folder of their own.
        qputenv("XDG_CONFIG_HOME", pasta.path().toLocal8Bit());
        // Returning here leaves nome empty, which tells the destructor that there is no database
        // to drop.
        if (!teste::ServidorTeste::ler(&servidor, &erro)) return;
        // The process id keeps two simultaneous runs apart. The name is set before criarBanco, so
        // a database left half built by a failing script is still dropped.
        nome = QStringLiteral("bench_operacao_%1").arg(QCoreApplication::applicationPid());
        try {
            teste::criarBanco(servidor, nome,
                              {QStringLiteral("db/schema.sql"), QStringLiteral("db/seed.sql"),
                               QStringLiteral("db/fixtures/demo.sql")});
            // armazenarTitulos writes through this global, so it has to be set before that call.
            strConn = servidor.stringConexao(nome);
            instalarPrompter(&prompter);
            TaxasPadrao.iss = 5;
            TaxasPadrao.iof_pj = 1.5;
            TaxasPadrao.cpmf = 0.38;
            TaxasPadrao.pis = 0.65;
            TaxasPadrao.cofins = 3;
            IDR_CLIENTE = 2;
            IDR_NOME_CLIENTE = QStringLiteral("DISTRIBUIDORA BETA S/A");
            armazenarTitulos(2000);
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    }

    ~BaseOperacao() {
        // The prompter is a member and dies with this object, so it is uninstalled first. The
        // connections are then closed before their database is dropped.
        instalarPrompter(nullptr);
        db::fecharConexoes();
        if (!nome.isEmpty()) {
            try {
                // A destructor must not let an exception out, so a failed drop is swallowed and
                // the database stays on the server.
                teste::apagarBanco(servidor, nome);
            } catch (...) {
            }
        }
    }

    // An open operation with its worksheet and n entered titles, weekend float on.
    void armazenarTitulos(int n) {
        // The inserts follow their references: the worksheet, the operation that holds its id,
        // then the titles that hold the operation's. Each ultimoId is read before the next insert
        // can replace it.
        db::executar(strConn,
                     QStringLiteral("INSERT INTO planilhas (cli_id, data_2, fator, F_float, dias_comp, temp_adic, af, "
                                    "adval_px, adval_prorata, custodia, desp_doc, despesas, subtot_serv, subtot_reemb, "
                                    "tot_rec) VALUES (2, ?, 3, 2, 1, 1, 1, 0.5, 1, 0, 10, 10, 0, 0, 0)"),
                     {kBase});
        const qint64 planilha = db::ultimoId(strConn);
        db::executar(strConn,
                     QStringLiteral("INSERT INTO operacao (cli_id, data_2, planilha_id, situacao, invalida) "
                                    "VALUES (2, ?, ?, 0, 0)"),
                     {kBase, planilha});
        operacaoArmazenada = db::ultimoId(strConn);
        // The fixed seed repeats the same titles on each run. planilha() uses the same seed,
        // ranges and drawing order (days, then cents), so its row i gets the same term and amount
        // as stored title i.
        std::mt19937 gerador(20260302);
        std::uniform_int_distribution<int> dias(5, 180);
        std::uniform_int_distribution<int> centavos(1000, 5000000);
        // One transaction around the loop spares a commit for each of the n titles.
        db::Transacao t(strConn);
        for (int i = 0; i < n; ++i)
            db::executar(strConn,
                         QStringLiteral("INSERT INTO digitacao (operacao_id, cli_id, vencimento, valor) VALUES (?, 2, ?, ?)"),
                         {operacaoArmazenada, kBase.addDays(dias(gerador)), centavos(gerador) / 100.0});
        t.commit();
    }

    // A worksheet of n priced titles with drawee documents.
    static void planilha(PlanilhaModelo& m, int n) {
        // The fields take text as typed on a Brazilian form, with a decimal comma. Factor, float,
        // ad valorem and document expense repeat the numbers armazenarTitulos stores: "0,5" here
        // is 0.5 there.
        m.definirTexto(campo::txData_2, kBase.toString(u"dd/MM/yyyy"));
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
        for (int i = 0; i < n; ++i) {
            const int l = g.adicionarLinha();
            g.definirCelula(l, coluna::venc, kBase.addDays(dias(gerador)).toString(u"dd/MM/yyyy"));
            // Drawn in whole cents: 123456 becomes 1234.56, and amounts run from 10.00 to
            // 50,000.00.
            g.definirCelula(l, coluna::valor, MostraValor(centavos(gerador) / 100.0));
            // A different number for each row: row 0 gets 11222333000100 and row 999 gets
            // 11222333001099. The LL suffix keeps the sum in 64 bits.
            g.definirCelula(l, coluna::cnpj, QString::number(11222333000100LL + i));
        }
    }
};

BaseOperacao& base() {
    return bench::unico<BaseOperacao>();
}

// The whole F12: pricing pass, questions answered, one transaction.
void BM_GeraOperacao1000Titulos(benchmark::State& state) {
    BaseOperacao& b = base();
    if (!b.erro.isEmpty()) {
        state.SkipWithError(b.erro.toStdString().c_str());
        return;
    }
    PlanilhaModelo m;
    BaseOperacao::planilha(m, 1000);
    for (auto _ : state) {
        const ResultadoGeracao r = GeraOperacao(m, false);
        // A pass that stopped early or dropped rows would look fast, so both the outcome and the
        // row count are checked. Google Benchmark expects the loop to be left after SkipWithError.
        if (r.situacao != SituacaoGeracao::Gerada || r.linhasDetalhadas != 1000) {
            state.SkipWithError("the operation was not generated");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GeraOperacao1000Titulos)->Unit(benchmark::kMillisecond);

// The transaction alone (planilhas, 1,000 rows, operacao, the two log lines).
void BM_GravaOperacao1000Linhas(benchmark::State& state) {
    BaseOperacao& b = base();
    if (!b.erro.isEmpty()) {
        state.SkipWithError(b.erro.toStdString().c_str());
        return;
    }
    PlanilhaModelo m;
    BaseOperacao::planilha(m, 1000);
    // This untimed run fills in the calculated values that ValoresDaPlanilha collects next. It
    // stores an operation of its own as well, outside the measurement.
    GeraOperacao(m, false);  // priced once
    const ValoresGeracao v = ValoresDaPlanilha(m, IDR_CLIENTE);
    // v is collected once and reused, so neither pricing nor reading the worksheet enters the
    // time.
    for (auto _ : state) benchmark::DoNotOptimize(GravaOperacao(strConn, v, std::nullopt));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GravaOperacao1000Linhas)->Unit(benchmark::kMillisecond);

// The summary's pricing of 2,000 stored titles: the query, the holidays and the pass.
void BM_PrecificaTitulosArmazenados2000(benchmark::State& state) {
    BaseOperacao& b = base();
    if (!b.erro.isEmpty()) {
        state.SkipWithError(b.erro.toStdString().c_str());
        return;
    }
    ResumoOperacao resumo;
    if (!resumo.CarregaPlanilha(b.operacaoArmazenada)) {
        state.SkipWithError("operation not found");
        return;
    }
    for (auto _ : state) {
        resumo.CalculaPlanilha();
        benchmark::DoNotOptimize(resumo.modelo().texto(campo::tx_liquido));
    }
    // The loop takes no result from CalculaPlanilha, so a failure is read from the red mark on
    // tx_liquido. Checked after the loop, it tells of the last pass and costs no measured time.
    if (resumo.modelo().vermelho(campo::tx_liquido)) state.SkipWithError("the pricing failed");
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_PrecificaTitulosArmazenados2000)->Unit(benchmark::kMillisecond);

}  // namespace
