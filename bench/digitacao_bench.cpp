// Title entry of a 1,000-title operation: saving the 1,000th title and refreshing the
// totals and the list the way the window does after each save (only the titles saved
// since are listed), with the completion question that the full count brings. Next to
// it, a full reload of the 1,000-row list for comparison. Against a database on the test
// server (QUELVAR_DB_* environment, as scripts/test exports it).
#include "banco.h"
#include "ambiente_bench.h"
#include "banco_teste.h"
#include "digitacao.h"
#include "prompter.h"
#include "salva_titulo.h"

#include <QCoreApplication>
#include <QDate>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace quelvar;

// Also the sequecial of the one title the filling leaves untyped, which milesimo types and
// apagaMilesimo removes.
constexpr int kTitulos = 1000;
// A fixed day, so the due dates of the filling and the day given to the save are the same in every
// run.
const QDate kHoje(2026, 3, 10);

// Every question answered No: the completion question must not end the run.
class PrompterCalado : public Prompter {
public:
    Resposta mensagem(const QString&, Botoes, Icone, const QString&, int) override { return Resposta::No; }
    // No value for an input and an empty path for a file, so nothing here waits for a person.
    std::optional<QString> entrada(const QString&, const QString&, const QString&, bool) override { return {}; }
    QString abrirArquivo(const QString&, const QString&, const QString&) override { return {}; }
    QString salvarArquivo(const QString&, const QString&, const QString&) override { return {}; }
    QString escolherPasta(const QString&, const QString&) override { return {}; }
};

// A database of this run's own, holding one operation that lacks only its last title. An exception
// during setup ends up in erro, which both benchmarks check before they touch the database.
struct BaseDigitacao {
    teste::ServidorTeste servidor;
    QString nome, conn, erro;
    qint64 operacao = 0;
    QString lbqtdtit, lbtotal_faturado;

    BaseDigitacao() {
        if (!teste::ServidorTeste::ler(&servidor, &erro)) return;
        nome = QStringLiteral("bench_digitacao_%1").arg(QCoreApplication::applicationPid());
        try {
            teste::criarBanco(servidor, nome,
                              {QStringLiteral("db/schema.sql"), QStringLiteral("db/seed.sql"),
                               QStringLiteral("db/fixtures/demo.sql")});
            conn = servidor.stringConexao(nome);
            preencher();
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    }

    ~BaseDigitacao() {
        // Connections are closed before the drop, so that the program is not still using the
        // database. An empty nome means that the server settings were not read and there is
        // nothing to drop.
        db::fecharConexoes();
        if (!nome.isEmpty()) {
            try {
                teste::apagarBanco(servidor, nome);
            } catch (...) {
            }
        }
    }

    // 1,000 priced rows, the first 999 typed (each with its own drawee on file).
    void preencher() {
        // The billed total is 1,000 x 100 = 100,000, the sum of the priced rows below. The last
        // title, also of 100, brings the typed total up to it.
        db::executar(conn, QStringLiteral("INSERT INTO planilhas (cli_id, pessoa, data_2, prazo, total_faturado) "
                                          "VALUES (1, 'J', CURDATE(), 45, ?)"),
                     {kTitulos * 100.0});
        // Read right after its own insert, because the next insert replaces the last id.
        const qint64 planilha = db::ultimoId(conn);
        db::executar(conn,
                     QStringLiteral("INSERT INTO operacao (cli_id, data_2, planilha_id, situacao, invalida) "
                                    "VALUES (1, CURDATE(), ?, 0, 0)"),
                     {planilha});
        operacao = db::ultimoId(conn);
        // One transaction for all 2,998 inserts (1,000 priced rows, 999 titles, 999 drawees),
        // which spares a commit for each.
        db::Transacao tr(conn);
        for (int i = 1; i <= kTitulos; ++i) {
            db::executar(conn,
                         QStringLiteral("INSERT INTO planilha_detalhada (planilha_id, sequecial, vencimento, valor, "
                                        "prazo, liquido, cpf_cnpj) VALUES (?, ?, ?, 100, 45, 95, 0)"),
                         {planilha, i, kHoje.addDays(30 + i % 60)});
            // Leaves after the priced row but before the title, so row 1,000 is priced and not yet
            // typed.
            if (i == kTitulos) break;
            // A different number for each i, from 100000000001 to 100000000999. It goes into both
            // digitacao and sacados, and so ties each title to its own drawee.
            const qint64 documento = 100000000000LL + i;
            db::executar(conn,
                         QStringLiteral("INSERT INTO digitacao (docto, sequecial, esp, valor, vencimento, cnpj_cpf, "
                                        "operacao_id, cli_id) VALUES (?, ?, 2, 100, ?, ?, ?, 1)"),
                         {QStringLiteral("NF%1").arg(i), i, kHoje.addDays(30 + i % 60), documento, operacao});
            db::executar(conn, QStringLiteral("INSERT INTO sacados (cnpj_cpf, sacado) VALUES (?, ?)"),
                         {documento, QStringLiteral("SACADO %1").arg(i)});
        }
        tr.commit();
        // Read once, after the commit: these are the expected count and total that the completion
        // question compares with the totals of each refresh.
        const OperacaoDigitacao o = LeOperacao(conn, operacao);
        lbqtdtit = o.lbqtdtit;
        lbtotal_faturado = o.lbtotal_faturado;
    }

    // The fields as text, the way a person types them: decimal commas and day-first dates. The
    // drawee's number is not among the 999 of the filling.
    TituloDigitado milesimo() const {
        TituloDigitado t;
        t.txordem = QString::number(kTitulos);
        t.txvalor = QStringLiteral("R$ 100,00");
        t.txdocto = QStringLiteral("NF%1").arg(kTitulos);
        t.txvencimento = QStringLiteral("10/05/2026");
        t.txemissao = QStringLiteral("02/03/2026");
        t.txmora = QStringLiteral("1,5");
        t.txcnpj_cpf = QStringLiteral("11444777000161");
        t.txsacado = QStringLiteral("LOJA NOVA LTDA");
        t.txcep = QStringLiteral("01310100");
        return t;
    }

    // Puts the operation back to 999 titles, so that the next pass saves the 1,000th again. The
    // checagem rows must go first: they are found by joining digitacao, and once the title is gone
    // the join would match nothing.
    void apagaMilesimo() const {
        db::executar(conn,
                     QStringLiteral("DELETE checagem FROM checagem JOIN digitacao ON checagem.digitacao_id = "
                                    "digitacao.digitacao_id WHERE digitacao.operacao_id = ? AND digitacao.sequecial = ?"),
                     {operacao, kTitulos});
        db::executar(conn, QStringLiteral("DELETE FROM digitacao WHERE operacao_id = ? AND sequecial = ?"),
                     {operacao, kTitulos});
    }
};

BaseDigitacao& base() {
    return bench::unico<BaseDigitacao>();
}

void BM_SalvaMilesimoTitulo(benchmark::State& state) {
    BaseDigitacao& b = base();
    if (!b.erro.isEmpty()) {
        state.SkipWithError(b.erro.toStdString().c_str());
        return;
    }
    PrompterCalado calado;
    instalarPrompter(&calado);
    // Made and loaded once, outside the loop, so that each timed refresh lists just the title
    // saved since. A new one per pass would list the whole operation and measure the other
    // benchmark's case.
    CargaDigitacao carga(b.operacao);
    carga.carrega(b.conn);  // the window's load lists the 999 titles once
    for (auto _ : state) {
        TituloDigitado t = b.milesimo();
        const TituloSalvo s = SalvaTitulo(b.conn, t, b.operacao, 1, kHoje);
        const CargaDigitacao::Resultado r = carga.carrega(b.conn);
        benchmark::DoNotOptimize(PerguntaConclusao(b.lbqtdtit, r.totais.lbqtd, b.lbtotal_faturado, r.totais.lbvalor));
        // Exactly one new row is expected: none would mean the refresh missed the title, and more
        // that it listed old ones again.
        if (!s.gravou || r.novos.size() != 1) {
            state.SkipWithError("the 1,000th title was not saved and listed");
            // A break and not a return, so that the prompter is still removed below.
            break;
        }
        // The cleanup belongs to the benchmark and not to a save, so the clock stands still for
        // it.
        state.PauseTiming();
        b.apagaMilesimo();
        state.ResumeTiming();
    }
    // calado is a local object, so the installed pointer must be cleared before the function ends.
    instalarPrompter(nullptr);
}
BENCHMARK(BM_SalvaMilesimoTitulo)->Unit(benchmark::kMillisecond);

// What refreshing by reloading everything would cost after each save.
void BM_RecargaCompletaDaLista(benchmark::State& state) {
    BaseDigitacao& b = base();
    if (!b.erro.isEmpty()) {
        state.SkipWithError(b.erro.toStdString().c_str());
        return;
    }
    CargaDigitacao carga(b.operacao);
    for (auto _ : state) {
        // Without this, passes after the first would list only what is new, which is nothing. The
        // full list here is the 999 titles of the filling, since the other benchmark deletes its
        // own after each good pass.
        carga.reinicia();
        benchmark::DoNotOptimize(carga.carrega(b.conn));
    }
}
BENCHMARK(BM_RecargaCompletaDaLista)->Unit(benchmark::kMillisecond);

}  // namespace
