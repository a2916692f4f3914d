// The substitution's commit of 50 replacement titles for 50 marked titles: every check, then
// the one transaction that locks the marked titles, inserts the replacements with their
// checklists, posts the difference, settles the titles and posts their settlement. Beside
// it, the reference: the same rows written by bare statements in one transaction. Against
// a database on the test server (QUELVAR_DB_* environment, as scripts/test exports it).
#include "ambiente_bench.h"
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "relogio.h"
#include "substituicao.h"

#include <QCoreApplication>
#include <QDate>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using namespace quelvar;

// The total text in pedido() and the result's name spell out 50 and R$ 5.000,00, so a change here
// must be made there too.
constexpr int kTitulos = 50;
// Fixed id for the operation that owns the marked titles; desfaz() finds them again by it.
constexpr qint64 kOperacao = 900;

// A constant date that fits the rows: operation on 2 March, settlement on 11 March, today 12
// March, marked titles due 20 April and replacements due 20 May. With the real date, the request
// would drift away from its own data.
class RelogioBench : public Relogio {
public:
    QDateTime agora() const override { return QDateTime(QDate(2026, 3, 12), QTime(9, 0)); }
};

// A database of its own, named after the process id so that parallel runs do not collide. The
// constructor leaves a failure in erro instead of throwing, so users must test erro before calling
// the other methods; ids may be short or empty otherwise.
struct BaseSubstituicao {
    teste::ServidorTeste servidor;
    QString nome, erro, conn;
    QList<qint64> ids;

    BaseSubstituicao() {
        if (!teste::ServidorTeste::ler(&servidor, &erro)) return;
        // Set before the database is created, so the destructor also drops one that was only half
        // built. When the server settings cannot be read it stays empty and nothing is dropped.
        nome = QStringLiteral("bench_substituicao_%1").arg(QCoreApplication::applicationPid());
        try {
            teste::criarBanco(servidor, nome,
                              {QStringLiteral("db/schema.sql"), QStringLiteral("db/seed.sql"),
                               QStringLiteral("db/fixtures/demo.sql")});
            conn = servidor.stringConexao(nome);
            strConn = conn;
            db::executar(strConn, QStringLiteral("INSERT INTO operacao (operacao_id, cli_id, data_2, situacao) "
                                                 "VALUES (?, 2, '2026-03-02', 1)"),
                         {kOperacao});
            db::Transacao tr(strConn);
            for (int i = 0; i < kTitulos; ++i) {
                db::executar(strConn,
                             QStringLiteral("INSERT INTO digitacao (operacao_id, cli_id, cnpj_cpf, docto, esp, valor, "
                                            "vencimento, fechado) VALUES (?, 2, 113579246000101, ?, 2, 100, "
                                            "'2026-04-20', 1)"),
                             {kOperacao, QStringLiteral("D-%1").arg(i)});
                // Read right after its insert, so ids[i] is the title with docto D-i. pedido()
                // relies on that pairing.
                ids.append(db::ultimoId(strConn));
            }
            tr.commit();
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    }

    ~BaseSubstituicao() {
        // Connections are closed first, so none is still open on the database being dropped.
        db::fecharConexoes();
        if (!nome.isEmpty()) {
            try {
                teste::apagarBanco(servidor, nome);
            } catch (...) {
            }
        }
    }

    // Needs ids filled with kTitulos entries. Each 100,00 title is replaced by one of 101,00, so
    // the totals are 5.050,00 against 5.000,00 and there is a difference of 50,00 to post.
    PedidoSubstituicao pedido() const {
        PedidoSubstituicao p;
        for (int i = 0; i < kTitulos; ++i) {
            TituloSubstituto s;
            s.titulo.txordem = QString::number(i + 1);
            s.titulo.txdocto = QStringLiteral("N-%1").arg(i);
            s.titulo.txvalor = QStringLiteral("R$ 101,00");
            s.titulo.txvencimento = QStringLiteral("20/05/2026");
            s.titulo.txemissao = QStringLiteral("02/03/2026");
            // The same drawee as the marked titles, written without the extra leading 1 its number
            // has in the table.
            s.titulo.txcnpj_cpf = QStringLiteral("13579246000101");
            s.titulo.txsacado = QStringLiteral("MERCADO DELTA LTDA");
            p.substitutos.append(s);
            p.linhas.append({ids[i], QStringLiteral("Sim"), QStringLiteral("D-%1").arg(i),
                             QStringLiteral("MERCADO DELTA LTDA")});
        }
        // Must agree with the amount in textoTotal below: 100 times 50 is 5.000,00.
        p.substituidoMostrado = Moeda::deDouble(100.0 * kTitulos);
        p.entregues = ids;
        p.operacao_id = kOperacao;
        p.contaLancamentos = 1;
        p.janelaAberta = true;
        p.cli_id = 2;
        p.dataBaixa = QStringLiteral("11/03/2026");
        p.contaBaixa = 1;
        p.textoTotal = QStringLiteral("50 Títulos, Valor Total de: R$ 5.000,00");
        return p;
    }

    // Back to the state before a commit: the titles open, nothing posted or added.
    void desfaz() const {
        // These deletes empty whole tables, including rows the demo fixture put there, which is
        // acceptable only in a database that belongs to this benchmark. Checklists go before the
        // titles they point to.
        db::executar(strConn, QStringLiteral("DELETE FROM checagem"));
        // Replacements made by the program carry substituto = 1 and those of referencia() a docto
        // starting with R-; the marked D- titles match neither and stay, to be reopened by the
        // UPDATE below.
        db::executar(strConn, QStringLiteral("DELETE FROM digitacao WHERE substituto = 1 OR docto LIKE 'R-%'"));
        db::executar(strConn, QStringLiteral("DELETE FROM caixa_nova"));
        db::executar(strConn, QStringLiteral("DELETE FROM entradas"));
        db::executar(strConn, QStringLiteral("DELETE FROM log_geral"));
        db::executar(strConn,
                     QStringLiteral("UPDATE digitacao SET baixado = 0, substituido = 0, tipo_baixa = 0, baixa = NULL, "
                                    "data_tr = NULL, conta_id = 0 WHERE operacao_id = ?"),
                     {kOperacao});
    }

    // The reference: the same rows by bare statements, in one transaction.
    void referencia() const {
        db::Transacao tr(strConn);
        for (int i = 0; i < kTitulos; ++i) {
            db::executar(strConn,
                         QStringLiteral("INSERT INTO digitacao (operacao_id, cli_id, cnpj_cpf, docto, esp, valor, "
                                        "vencimento, fechado) VALUES (?, 2, 113579246000101, ?, 2, 101, '2026-05-20', 1)"),
                         {kOperacao, QStringLiteral("R-%1").arg(i)});
            // LAST_INSERT_ID() is kept per connection and gives the title just inserted, so this
            // must follow that insert directly, on the same connection.
            db::executar(strConn, QStringLiteral("INSERT INTO checagem (digitacao_id) VALUES (LAST_INSERT_ID())"));
            db::executar(strConn,
                         QStringLiteral("UPDATE digitacao SET baixado = 1, substituido = 1 WHERE digitacao_id = ?"),
                         {ids[i]});
        }
        tr.commit();
    }
};

void BM_SubstituiCinquenta(benchmark::State& state) {
    auto& b = bench::unico<BaseSubstituicao>();
    if (!b.erro.isEmpty()) {
        state.SkipWithError(b.erro.toStdString().c_str());
        return;
    }
    // Other benchmarks point the program at their own databases.
    strConn = b.conn;
    bench::PrompterSim sim;
    instalarPrompter(&sim);
    RelogioBench relogioBench;
    instalarRelogio(&relogioBench);
    // Built once, outside the timing. It stays valid for each iteration because desfaz() reopens
    // the same rows and leaves their ids unchanged.
    const PedidoSubstituicao p = b.pedido();
    double segundos = 0;
    for (auto _ : state) {
        // A title can be substituted only while open, so the state is restored before each commit.
        // It runs before the clock starts and, with manual time, is not counted.
        b.desfaz();
        const auto inicio = std::chrono::steady_clock::now();
        const ResultadoSubstituicao r = SubstituiTitulos(p);
        const std::chrono::duration<double> s = std::chrono::steady_clock::now() - inicio;
        state.SetIterationTime(s.count());
        // Overwritten in each round: the figure recorded is the last iteration's, not the best or
        // the mean.
        segundos = s.count();
        if (r.fim != FimSubstituicao::Substituida) {
            state.SkipWithError("the substitution was not committed");
            break;
        }
    }
    // Undoes the last commit so that the reference starts from the same open titles; the call
    // after it leaves the database ready for another run.
    b.desfaz();
    const auto inicio = std::chrono::steady_clock::now();
    b.referencia();
    const std::chrono::duration<double> referencia = std::chrono::steady_clock::now() - inicio;
    b.desfaz();
    // Both installed objects are locals of this function, so the pointers to them must be cleared
    // before it returns.
    instalarRelogio(nullptr);
    instalarPrompter(nullptr);
    state.counters["referencia_s"] = referencia.count();
    state.counters["alvo_s"] = 1.0;
    state.counters["razao"] = referencia.count() > 0 ? segundos / referencia.count() : 0;
    bench::registra({QStringLiteral("substitution commit, 50 for 50"), segundos, referencia.count(),
                     QStringLiteral("s"), QStringLiteral("the same rows by bare statements"),
                     QStringLiteral("<= 1 s"), segundos <= 1.0});
}
// UseManualTime makes the library report the value given to SetIterationTime, which leaves out
// desfaz().
BENCHMARK(BM_SubstituiCinquenta)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
