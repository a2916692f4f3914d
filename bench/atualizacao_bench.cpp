// The upgrade step of a version-3 database on the mid-size firm's ledger as it holds it
// (1.5M cash lines, its titles): the tables the step touches copied from the loaded data
// set into a database of their own in the older shape, the step run by the program, its
// statements read from the server's log; then a second such copy gets the same statements
// from the mariadb client in one session, timed by the server's clock. Measured at rest
// and again with a few busy threads. Printed: both, their ratio (none for a failed run),
// each part of the step, and the longest range of the marking (what a ledger write at
// another workstation may wait).
#include "ambiente_bench.h"
#include "atualizacoes.h"
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "programa.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace quelvar;

// The version-3 shape of each table the step touches: what the empty copy loses before
// the rows go in (an index on other columns is put back in its older form).
struct TabelaAntiga {
    const char* nome;
    const char* paraVersao3;  // nullptr: as it is
};
const TabelaAntiga kTabelas[] = {
    {"caixa_nova",
     "ALTER TABLE caixa_nova DROP INDEX uk_caixa_estorna, DROP COLUMN estorna_caixa_id, DROP INDEX "
     "idx_caixa_digitacao, DROP INDEX idx_caixa_conta_data, DROP INDEX idx_caixa_data"},
    {"entradas", nullptr},
    {"configs_empresa", "ALTER TABLE configs_empresa DROP COLUMN caixa_marco_id"},
    {"acertos", "ALTER TABLE acertos DROP INDEX idx_acertos_operacao"},
    {"digitacao",
     "ALTER TABLE digitacao DROP INDEX idx_digitacao_operacao_carteira, ADD INDEX idx_digitacao_operacao_carteira "
     "(operacao_id, baixa, vencimento, esp, valor, custodia, fechado, substituido), DROP INDEX idx_digitacao_baixa, "
     "ADD INDEX idx_digitacao_baixa (baixa, vencimento, esp, valor, custodia, fechado, substituido, operacao_id), "
     "DROP INDEX idx_digitacao_cli_baixado, ADD INDEX idx_digitacao_cli_baixado (cli_id, baixado), DROP INDEX "
     "idx_digitacao_doc_baixado, ADD INDEX idx_digitacao_doc_baixado (cnpj_cpf, baixado, fechado, vencimento, esp, "
     "valor, baixa, protesto, recompra, prorrogado, baixa_vencido, mora_valor, operacao_id)"},
    {"log_geral", "ALTER TABLE log_geral DROP INDEX idx_log_geral_data"},
    // Read by the link of the older bank return's titles to their totals.
    {"cnab", nullptr},
};

// A copy of the loaded data set's tables in the older shape, dropped with the object.
class CopiaVersao3 {
public:
    CopiaVersao3(const bench::BaseCarregada& b, const QString& nome) : b_(b), nome_(nome) {
        teste::criarBanco(b_.servidor, nome_, {});
        conn_ = b_.servidor.stringConexao(nome_);
        for (const TabelaAntiga& t : kTabelas) {
            const QString tabela = QLatin1String(t.nome);
            db::executar(conn_, QStringLiteral("CREATE TABLE %1 LIKE `%2`.%1").arg(tabela, b_.banco));
            if (t.paraVersao3) db::executar(conn_, QLatin1String(t.paraVersao3));
            const QString colunas =
                db::escalar(conn_,
                            QStringLiteral("SELECT GROUP_CONCAT(column_name ORDER BY ordinal_position) FROM "
                                           "information_schema.columns WHERE table_schema = DATABASE() AND "
                                           "table_name = ?"),
                            {tabela})
                    .toString();
            db::executar(conn_, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM `%3`.%1").arg(tabela, colunas, b_.banco));
        }
        db::executar(conn_, QStringLiteral("UPDATE configs_empresa SET bd_versao = ? WHERE configs_empresa_id = ?"), {3, 1});
        db::executar(conn_, QStringLiteral("ANALYZE TABLE caixa_nova, entradas, digitacao"));
    }
    ~CopiaVersao3() {
        db::fecharConexoes();
        try {
            teste::apagarBanco(b_.servidor, nome_);
        } catch (...) {
        }
    }
    CopiaVersao3(const CopiaVersao3&) = delete;
    CopiaVersao3& operator=(const CopiaVersao3&) = delete;
    const QString& nome() const { return nome_; }
    const QString& conn() const { return conn_; }

private:
    const bench::BaseCarregada& b_;
    QString nome_, conn_;
};

// When each report came, to time the parts and the marking's ranges.
class ProgressoCronometrado : public ProgressoAtualizacao {
public:
    struct Marca {
        QString oQue;
        qint64 feito;
        double segundos;
    };
    QList<Marca> marcas;
    QElapsedTimer relogio;
    void mostra(const QString& oQue, int, int, qint64 feito, qint64) override {
        marcas.append({oQue, feito, relogio.nsecsElapsed() / 1e9});
    }
    void fecha() override {}
};

// Threads that only spin while it lives: the machine busy, as when other programs run.
class Carga {
public:
    explicit Carga(int n) {
        for (int i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                volatile std::uint64_t x = 0;
                while (!parar_.load(std::memory_order_relaxed)) x = x + 1;
            });
    }
    ~Carga() {
        parar_ = true;
        for (std::thread& t : threads_) t.join();
    }
    Carga(const Carga&) = delete;
    Carga& operator=(const Carga&) = delete;

private:
    std::atomic<bool> parar_{false};
    std::vector<std::thread> threads_;
};

// One measurement: the step run by the program on one copy, its statements replayed by the
// client on another, in one session, timed by the server's clock. `erro` says why there is
// no figure.
struct Medida {
    double programa = 0, cliente = 0;
    qint64 linhas = 0, comandos = 0;
    QString erro;
};

Medida mede(const bench::BaseCarregada& b, const QString& prefixo, ProgressoCronometrado& progresso) {
    Medida m;
    try {
        QStringList comandos;
        {
            CopiaVersao3 copia(b, prefixo + QLatin1Char('p'));
            m.linhas = db::escalar(copia.conn(), QStringLiteral("SELECT COUNT(*) FROM caixa_nova")).toLongLong();
            quelvar::strConn = copia.conn();
            // The table rebuilds run on a connection of their own: its statements are read too.
            comandos = bench::comandosEnviados(b.servidor, copia.conn(), true, [&] {
                progresso.marcas.clear();
                progresso.relogio.start();
                try {
                    Atualizacao560();
                } catch (const ProgramaEncerrado&) {
                }
                m.programa = progresso.relogio.nsecsElapsed() / 1e9;
            });
            if (VersaoDoBanco(copia.conn()) != kVersaoBanco)
                throw std::runtime_error("the step did not reach the current version");
        }
        CopiaVersao3 copia(b, prefixo + QLatin1Char('r'));
        m.cliente = bench::segundosReproducao(b.servidor, copia.nome(), {comandos}).value(0);
        m.comandos = comandos.size();
        if (VersaoDoBanco(copia.conn()) != kVersaoBanco)
            throw std::runtime_error("the replay did not reach the current version");
        if (m.cliente <= 0) throw std::runtime_error("the replay was not timed");
    } catch (const db::Erro& e) {
        m.erro = e.texto();
    } catch (const std::exception& e) {
        m.erro = QString::fromUtf8(e.what());
    }
    return m;
}

void BM_AtualizacaoVersao4LivroMedio(benchmark::State& state) {
    const bench::BaseCarregada& b = bench::baseCarregada();
    if (!b.erro.isEmpty()) {
        state.SkipWithError(b.erro.toStdString().c_str());
        return;
    }
    const QString antes = quelvar::strConn;
    bench::PrompterSim prompter;
    instalarPrompter(&prompter);
    instalarEncerrador([](int status) { throw ProgramaEncerrado{status}; });
    ProgressoCronometrado progresso;
    instalarProgressoAtualizacao(&progresso);
    const QString prefixo = QStringLiteral("bench_atualizacao_%1_").arg(QCoreApplication::applicationPid());
    // At rest, then with a few threads keeping the machine busy (the program and the client
    // alike run beside them).
    const int ocupados = std::max(2, static_cast<int>(std::thread::hardware_concurrency() / 2));
    Medida repouso, carregado;
    QList<ProgressoCronometrado::Marca> marcas;
    for (auto _ : state) {
        repouso = mede(b, prefixo, progresso);
        marcas = progresso.marcas;
        if (repouso.erro.isEmpty()) {
            Carga carga(ocupados);
            carregado = mede(b, prefixo, progresso);
        }
        state.SetIterationTime(repouso.programa);
    }
    instalarProgressoAtualizacao(nullptr);
    instalarEncerrador({});
    instalarPrompter(nullptr);
    quelvar::strConn = antes;
    // A failed run gives no figure and no ratio, only why.
    const auto imprime = [](const char* como, const Medida& m) {
        if (!m.erro.isEmpty()) {
            std::printf("upgrade step %s: FAILED, no figure: %s\n", como, qPrintable(m.erro));
            return;
        }
        std::printf("upgrade step %s on %lld cash lines: program %.3f s, client replaying its %lld statements in one "
                    "session %.3f s (server's clock), ratio %.2fx\n",
                    como, static_cast<long long>(m.linhas), m.programa, static_cast<long long>(m.comandos), m.cliente,
                    m.programa / m.cliente);
    };
    const QByteArray comCarga = QStringLiteral("with %1 busy threads").arg(ocupados).toUtf8();
    imprime("at rest", repouso);
    if (repouso.erro.isEmpty()) imprime(comCarga.constData(), carregado);
    if (!repouso.erro.isEmpty() || !carregado.erro.isEmpty()) {
        state.SkipWithError((repouso.erro.isEmpty() ? carregado.erro : repouso.erro).toStdString().c_str());
        return;
    }
    // When each part began (at rest), and the longest range of the marking.
    double faixa = 0;
    for (qsizetype i = 0; i < marcas.size(); ++i) {
        if (i == 0 || marcas[i].oQue != marcas[i - 1].oQue)
            std::printf("  from %7.3f s: %s\n", marcas[i].segundos, qPrintable(marcas[i].oQue));
        else if (marcas[i].oQue == QStringLiteral("Marcando os estornos lançados antes da atualização"))
            faixa = std::max(faixa, marcas[i].segundos - marcas[i - 1].segundos);
    }
    for (const auto& [como, m] : {std::pair{QStringLiteral("at rest"), repouso},
                                  std::pair{QString::fromUtf8(comCarga), carregado}})
        bench::registra({QStringLiteral("upgrade from v3, %1 lines, %2").arg(m.linhas).arg(como), m.programa, m.cliente,
                         QStringLiteral("s"), QStringLiteral("client replay, one session"), QStringLiteral("<= 1.2x"),
                         m.programa <= 1.2 * m.cliente});
    bench::registra({QStringLiteral("upgrade: longest marking range (one transaction)"), faixa, 0, QStringLiteral("s"),
                     QString(), QStringLiteral("< 1 s"), faixa < 1.0});
}
BENCHMARK(BM_AtualizacaoVersao4LivroMedio)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
