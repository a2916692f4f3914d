// The upgrade step of a version-3 database on the mid-size firm's ledger as it holds it
// (1.5M cash lines, its titles): the tables the step touches copied from the loaded data
// set into a database of their own in the older shape, the step run by the program, its
// statements read from the server's log; then a second such copy gets the same statements
// from the mariadb client in one session, timed by the server's clock. Measured at rest
// and again with a few busy threads, three times each, program and client in turn; the run
// of the middle ratio is reported. Printed: both, their ratio (none for a failed run),
// each part of the step, and the longest range of the marking (what a ledger write at
// another workstation may wait). The copies hold older cash-book reversals (one line in
// every hundred turned into the "ESTORNO" of the line before it, as the older cash book
// wrote them), so the search and pairing of them are measured too, against their own
// statements in the replay; and the longest time the window was told nothing. The data set's
// titles settled by the older bank return are linked to their files' totals by the step:
// that part's time is printed beside the client replaying its statements, and reading the
// rows it reads on the same copy.
#include "ambiente_bench.h"
#include "atualizacoes.h"
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "programa.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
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
     "idx_caixa_digitacao, DROP INDEX idx_caixa_conta_data, DROP INDEX idx_caixa_data, DROP INDEX idx_caixa_estornado, "
     "DROP INDEX idx_caixa_estornado_conta"},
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
        reversoesAntigas();
        estornosDeTitulos();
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
    // Every kEstornoCada-th line becomes the older cash book's reversal of the line before
    // it: a pair of its own described "ESTORNO", manual, naming nothing, the line's account,
    // history code and date, its amount to the cent turned round.
    void reversoesAntigas() {
        const qint64 deslocamento =
            db::escalar(conn_, QStringLiteral("SELECT COALESCE(MAX(entrada_id), 0) FROM entradas")).toLongLong();
        db::executar(conn_,
                     QStringLiteral("INSERT INTO entradas (entrada_id, historico_id, valor, manual, vencimento, "
                                    "descricao, conta_id, data_lanc) SELECT r.caixa_id + ?, ep.historico_id, "
                                    "-ROUND(p.valor, 2), 1, p.data_lanc, 'ESTORNO', p.conta_id, p.data_lanc FROM "
                                    "caixa_nova r JOIN caixa_nova p ON p.caixa_id = r.caixa_id - 1 JOIN entradas ep ON "
                                    "ep.entrada_id = p.entrada_id WHERE r.caixa_id % ? = 0"),
                     {deslocamento, kEstornoCada});
        db::executar(conn_,
                     QStringLiteral("UPDATE caixa_nova r JOIN entradas e ON e.entrada_id = r.caixa_id + ? SET "
                                    "r.entrada_id = e.entrada_id, r.valor = e.valor, r.conta_id = e.conta_id, "
                                    "r.data_lanc = e.data_lanc, r.observacoes = 'ESTORNO', r.digitacao_id = NULL, "
                                    "r.operacao_id = NULL, r.credito_id = NULL WHERE r.caixa_id % ? = 0"),
                     {deslocamento, kEstornoCada});
    }
    static constexpr int kEstornoCada = 100;
    // Every kEstornoDeTituloCada-th title the older bank return settled into an account, reopened
    // by the older Estornar the day after: its pair of history 28 naming it, the value given back
    // from the title's account. The step records each as a draw on the totals it could be on.
    void estornosDeTitulos() {
        const qint64 deslocamento =
            db::escalar(conn_, QStringLiteral("SELECT COALESCE(MAX(entrada_id), 0) FROM entradas")).toLongLong();
        const QString quais = QStringLiteral("cnab_id > 0 AND conta_id > 1 AND baixado = 5 AND digitacao_id % %1 = 0")
                                  .arg(kEstornoDeTituloCada);
        db::executar(conn_,
                     QStringLiteral("INSERT INTO entradas (entrada_id, digitacao_id, historico_id, valor, manual, docto, "
                                    "conta_id, data_lanc) SELECT digitacao_id + ?, digitacao_id, 28, ROUND(valor, 2), 0, "
                                    "docto, conta_id, baixa + INTERVAL 1 DAY FROM digitacao WHERE ") +
                         quais,
                     {deslocamento});
        db::executar(conn_,
                     QStringLiteral("INSERT INTO caixa_nova (entrada_id, digitacao_id, valor, data_computer, conta_id, "
                                    "observacoes, data_lanc) SELECT entrada_id, digitacao_id, -valor, NOW(), conta_id, '', "
                                    "data_lanc FROM entradas WHERE entrada_id > ? ORDER BY entrada_id"),
                     {deslocamento});
        // Left to right: the reversal's date from the settlement's before it is cleared.
        db::executar(conn_, QStringLiteral("UPDATE digitacao SET estorno = 1, estorno_data = baixa + INTERVAL 1 DAY, "
                                           "data_tr = baixa + INTERVAL 1 DAY, baixa_id = 0, baixa = NULL, baixado = 0, "
                                           "tipo_baixa = 0 WHERE ") +
                                quais);
    }
    static constexpr int kEstornoDeTituloCada = 60;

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
    // Every report of any kind, in seconds from the start, with the part shown then.
    QList<std::pair<double, QString>> avisos;
    void mostra(const QString& oQue, int, int, qint64 feito, qint64) override {
        marcas.append({oQue, feito, relogio.nsecsElapsed() / 1e9});
        avisa();
    }
    void decorrido(qint64) override { avisa(); }
    void aguardando(int, int) override { avisa(); }
    void fecha() override {}
    void comeca() {
        marcas.clear();
        avisos.clear();
        relogio.start();
    }
    // The longest time the window was told nothing between the start and `fim` seconds, and
    // the part it showed while it lasted.
    std::pair<double, QString> maiorSilencio(double fim) const {
        std::pair<double, QString> r{0, QString()};
        double antes = 0;
        QString parte = QStringLiteral("(start)");
        for (const auto& [t, oQue] : avisos) {
            if (t - antes > r.first) r = {t - antes, parte};
            antes = t;
            parte = oQue;
        }
        if (fim - antes > r.first) r = {fim - antes, parte};
        return r;
    }

private:
    void avisa() {
        avisos.append({relogio.nsecsElapsed() / 1e9, marcas.isEmpty() ? QString() : marcas.last().oQue});
    }
};

const QString kParteBusca = QStringLiteral("Procurando os estornos do livro caixa anteriores à atualização");
const QString kPartePareamento = QStringLiteral("Pareando os estornos do livro caixa com os lançamentos estornados");
const QString kParteLigacao = QStringLiteral("Ligando as baixas do retorno do banco aos totais do seu arquivo");
const QString kParteDuasVezes = QStringLiteral("Procurando títulos estornados duas vezes");
const QString kParteVersao = QStringLiteral("Gravando a versão do banco de dados");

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
    // The search and pairing of the older reversals: the program from the search's first
    // report to the pairing's last, the client on the statements between them.
    double pareamento = 0, pareamentoCliente = 0;
    qint64 estornos = 0, comandosPareamento = 0;
    // The link of the older return's paid rows: from its part's first report to the next
    // part's; the client reading its rows on the upgraded copy.
    double ligacao = 0, ligacaoCliente = 0, ligacaoReproducao = 0;
    qint64 pagos = 0, comandosLigacao = 0;
    // The recording of what the reversals drew on the older totals: from the last report of the
    // part before it to the version's; the client on its statements. `tiradas`: the draws and the
    // totals each could be on as the program left them (counts and digests), the same as the
    // replay's.
    double devolvidos = 0, devolvidosReproducao = 0;
    qint64 estornosDeTitulos = 0, comandosDevolvidos = 0;
    QString tiradas;
    std::pair<double, QString> silencio;
    QList<ProgressoCronometrado::Marca> marcas;  // the program's reports
    QString erro;
};

// Seconds from the first report of `de` to the last report of a part that starts with `ate`.
double entreMarcas(const QList<ProgressoCronometrado::Marca>& marcas, const QString& de, const QString& ate) {
    double inicio = -1, fim = -1;
    for (const ProgressoCronometrado::Marca& m : marcas) {
        if (inicio < 0 && m.oQue == de) inicio = m.segundos;
        if (m.oQue.startsWith(ate)) fim = m.segundos;
    }
    if (inicio < 0 || fim < inicio) throw std::runtime_error("the search or the pairing was not reported");
    return fim - inicio;
}

// Seconds from the last report of `antes` to the first report of `depois`.
double doFimAoInicio(const QList<ProgressoCronometrado::Marca>& marcas, const QString& antes, const QString& depois) {
    double fim = -1;
    for (const ProgressoCronometrado::Marca& m : marcas) {
        if (m.oQue == antes) fim = m.segundos;
        if (m.oQue == depois && fim >= 0) return m.segundos - fim;
    }
    throw std::runtime_error("the recording of the draws was not reported");
}

// The draws recorded and the totals each could be on: how many, and a digest of every row.
QString resumoDasTiradas(const QString& conn) {
    db::executar(conn, QStringLiteral("SET SESSION group_concat_max_len = 1073741824"));
    QStringList r;
    for (const auto& [tabela, colunas] :
         {std::pair{"cnab_devolvidos", "caixa_estorno_id, caixa_total_id, digitacao_id, valor"},
          std::pair{"cnab_devolvidos_possiveis", "caixa_estorno_id, caixa_total_id"},
          std::pair{"cnab_totais_devolvidos", "caixa_total_id, valor"}}) {
        QSqlQuery q = db::executar(conn, QStringLiteral("SELECT COUNT(*), COALESCE(MD5(GROUP_CONCAT(CONCAT_WS(',', %1) "
                                                        "ORDER BY %1 SEPARATOR ';')), '-') FROM %2")
                                             .arg(QLatin1String(colunas), QLatin1String(tabela)));
        if (!q.next()) throw std::runtime_error("the draws were not read");
        r << QStringLiteral("%1 %2 rows, md5 %3").arg(QLatin1String(tabela)).arg(q.value(0).toLongLong()).arg(q.value(1).toString());
    }
    return r.join(QStringLiteral("; "));
}

// Seconds from the first report of part `parte` to the first report of another after it (or
// `fim`); 0 when it was not reported.
double duracaoDaParte(const QList<ProgressoCronometrado::Marca>& marcas, const QString& parte, double fim) {
    for (qsizetype i = 0; i < marcas.size(); ++i) {
        if (marcas[i].oQue != parte) continue;
        for (qsizetype k = i + 1; k < marcas.size(); ++k)
            if (marcas[k].oQue != parte) return marcas[k].segundos - marcas[i].segundos;
        return fim - marcas[i].segundos;
    }
    return 0;
}

Medida mede(const bench::BaseCarregada& b, const QString& prefixo, ProgressoCronometrado& progresso) {
    Medida m;
    try {
        QStringList comandos;
        {
            CopiaVersao3 copia(b, prefixo + QLatin1Char('p'));
            m.linhas = db::escalar(copia.conn(), QStringLiteral("SELECT COUNT(*) FROM caixa_nova")).toLongLong();
            quelvar::strConn = copia.conn();
            // The table rebuilds run on a connection of their own: its statements are read too.
            m.estornos = db::escalar(copia.conn(), QStringLiteral("SELECT COUNT(*) FROM caixa_nova WHERE observacoes "
                                                                  "= 'ESTORNO'"))
                             .toLongLong();
            comandos = bench::comandosEnviados(b.servidor, copia.conn(), true, [&] {
                progresso.comeca();
                try {
                    Atualizacao560();
                } catch (const ProgramaEncerrado&) {
                }
                m.programa = progresso.relogio.nsecsElapsed() / 1e9;
            });
            if (VersaoDoBanco(copia.conn()) != kVersaoBanco)
                throw std::runtime_error("the step did not reach the current version");
            m.silencio = progresso.maiorSilencio(m.programa);
            m.marcas = progresso.marcas;
            m.pareamento = entreMarcas(progresso.marcas, kParteBusca, kPartePareamento + QStringLiteral(": "));
            m.ligacao = duracaoDaParte(progresso.marcas, kParteLigacao, m.programa);
            m.pagos = db::escalar(copia.conn(), QStringLiteral("SELECT COUNT(*) FROM cnab WHERE retorno LIKE '06%'"))
                          .toLongLong();
            m.devolvidos = doFimAoInicio(progresso.marcas, kParteDuasVezes, kParteVersao);
            m.estornosDeTitulos = db::escalar(copia.conn(), QStringLiteral("SELECT COUNT(*) FROM caixa_nova c JOIN "
                                                                           "entradas e ON e.entrada_id = c.entrada_id "
                                                                           "WHERE e.historico_id = 28 AND c.digitacao_id > 0"))
                                      .toLongLong();
            m.tiradas = resumoDasTiradas(copia.conn());
            const bench::BaseCarregada lida{b.servidor, copia.nome(), copia.conn(), QString()};
            bench::segundosCliente(lida, bench::LeituraDaLigacaoRetorno());
            m.ligacaoCliente = bench::segundosCliente(lida, bench::LeituraDaLigacaoRetorno());
        }
        // The search's first read to the count of what was paired: the search and the pairing.
        const auto comeco = std::find_if(comandos.begin(), comandos.end(), [](const QString& c) {
            return c.contains(QStringLiteral("FORCE INDEX (uk_caixa_estorna)"));
        });
        const auto fim = std::find_if(comeco, comandos.end(), [](const QString& c) {
            return c.contains(QStringLiteral("estorna_caixa_id <> caixa_id"));
        });
        if (fim == comandos.end()) throw std::runtime_error("the pairing's statements were not found");
        const qsizetype i0 = comeco - comandos.begin(), i1 = fim - comandos.begin() + 1;
        // The link: from its first read of the log's keys to its last statement, the deletion of
        // the files of no row (its line in the activity log, where it writes one, goes with the
        // part after it). Then the recording of the draws: from its first table to its search of
        // the totals given back more than they posted.
        qsizetype l0 = -1, l1 = -1, d0 = -1, d1 = -1;
        for (qsizetype i = i1; i < comandos.size() && d1 < 0; ++i) {
            const QString& c = comandos[i];
            if (l0 < 0 && c.contains(QStringLiteral("MIN(cnab_id)"))) l0 = i;
            if (l0 >= 0 && l1 < 0 && c.contains(QStringLiteral("DELETE a FROM cnab_arquivos"))) l1 = i + 1;
            if (l1 >= 0 && d0 < 0 && c.contains(QStringLiteral("CREATE TABLE IF NOT EXISTS cnab_devolvidos ("))) d0 = i;
            if (d0 >= 0 && c.contains(QStringLiteral("HAVING SUM(v.valor) > ABS(c.valor)"))) d1 = i + 1;
        }
        if (l0 < 0 || l1 < 0) throw std::runtime_error("the link's statements were not found");
        if (d0 < 0 || d1 < 0) throw std::runtime_error("the recording's statements were not found");
        CopiaVersao3 copia(b, prefixo + QLatin1Char('r'));
        const QList<double> partes = bench::segundosReproducao(
            b.servidor, copia.nome(),
            {comandos.mid(0, i0), comandos.mid(i0, i1 - i0), comandos.mid(i1, l0 - i1), comandos.mid(l0, l1 - l0),
             comandos.mid(l1, d0 - l1), comandos.mid(d0, d1 - d0), comandos.mid(d1)});
        if (partes.size() != 7) throw std::runtime_error("the replay was not timed");
        m.cliente = 0;
        for (const double p : partes) m.cliente += p;
        m.pareamentoCliente = partes[1];
        m.ligacaoReproducao = partes[3];
        m.devolvidosReproducao = partes[5];
        m.comandosDevolvidos = d1 - d0;
        if (const QString r = resumoDasTiradas(copia.conn()); r != m.tiradas)
            throw std::runtime_error("the replay recorded other draws: " + r.toStdString());
        m.comandos = comandos.size();
        m.comandosPareamento = i1 - i0;
        m.comandosLigacao = l1 - l0;
        if (VersaoDoBanco(copia.conn()) != kVersaoBanco)
            throw std::runtime_error("the replay did not reach the current version");
        if (m.cliente <= 0 || m.pareamentoCliente <= 0) throw std::runtime_error("the replay was not timed");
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
    // Each condition measured kVezes times, program and client in turn: the server's own
    // background work (flushing the copy just made, purging the one dropped) falls now on one,
    // now on the other. The run of the middle ratio is the one reported; every ratio is
    // printed.
    constexpr int kVezes = 3;
    const auto doMeio = [](QList<Medida> v, const char* como) {
        for (const Medida& m : v)
            if (!m.erro.isEmpty()) return m;
        std::sort(v.begin(), v.end(),
                  [](const Medida& a, const Medida& b) { return a.programa * b.cliente < b.programa * a.cliente; });
        std::printf("upgrade step %s, every run: ", como);
        for (const Medida& m : v) std::printf("%.3f s / %.3f s = %.2fx  ", m.programa, m.cliente, m.programa / m.cliente);
        std::printf("\n");
        return v[v.size() / 2];
    };
    const QByteArray comCarga = QStringLiteral("with %1 busy threads").arg(ocupados).toUtf8();
    Medida repouso, carregado;
    QList<ProgressoCronometrado::Marca> marcas;
    for (auto _ : state) {
        QList<Medida> vezes;
        for (int i = 0; i < kVezes && (vezes.isEmpty() || vezes.last().erro.isEmpty()); ++i)
            vezes << mede(b, prefixo, progresso);
        repouso = doMeio(vezes, "at rest");
        marcas = repouso.marcas;
        if (repouso.erro.isEmpty()) {
            Carga carga(ocupados);
            vezes.clear();
            for (int i = 0; i < kVezes && (vezes.isEmpty() || vezes.last().erro.isEmpty()); ++i)
                vezes << mede(b, prefixo, progresso);
            carregado = doMeio(vezes, comCarga.constData());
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
        std::printf("  search and pairing of %lld older reversals: program %.3f s, client replaying its %lld "
                    "statements %.3f s, ratio %.2fx\n",
                    static_cast<long long>(m.estornos), m.pareamento, static_cast<long long>(m.comandosPareamento),
                    m.pareamentoCliente, m.pareamento / m.pareamentoCliente);
        std::printf("  link of %lld paid rows of the older return: program %.3f s, client replaying its %lld "
                    "statements %.3f s (ratio %.2fx), client reading its rows %.3f s (ratio %.2fx)\n",
                    static_cast<long long>(m.pagos), m.ligacao, static_cast<long long>(m.comandosLigacao),
                    m.ligacaoReproducao, m.ligacaoReproducao > 0 ? m.ligacao / m.ligacaoReproducao : 0.0,
                    m.ligacaoCliente, m.ligacaoCliente > 0 ? m.ligacao / m.ligacaoCliente : 0.0);
        std::printf("  recording of the draws of %lld older reversals of titles: program %.3f s, client replaying its "
                    "%lld statements %.3f s (ratio %.2fx)\n",
                    static_cast<long long>(m.estornosDeTitulos), m.devolvidos, static_cast<long long>(m.comandosDevolvidos),
                    m.devolvidosReproducao, m.devolvidosReproducao > 0 ? m.devolvidos / m.devolvidosReproducao : 0.0);
        std::printf("  draws recorded (the replay's the same): %s\n", qPrintable(m.tiradas));
        std::printf("  longest time the window was told nothing: %.3f s, during \"%s\"\n", m.silencio.first,
                    qPrintable(m.silencio.second));
    };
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
    for (const auto& [como, m] : {std::pair{QStringLiteral("at rest"), repouso},
                                  std::pair{QString::fromUtf8(comCarga), carregado}}) {
        bench::registra({QStringLiteral("upgrade: search and pairing of %1 older reversals, %2").arg(m.estornos).arg(como),
                         m.pareamento, m.pareamentoCliente, QStringLiteral("s"),
                         QStringLiteral("client replay of its statements"), QString(), true});
        bench::registra({QStringLiteral("upgrade: link of %1 older return rows, %2").arg(m.pagos).arg(como), m.ligacao,
                         m.ligacaoReproducao, QStringLiteral("s"), QStringLiteral("client replay of its statements"),
                         QString(), true});
        bench::registra({QStringLiteral("upgrade: draws of %1 older reversals of titles, %2").arg(m.estornosDeTitulos).arg(como),
                         m.devolvidos, m.devolvidosReproducao, QStringLiteral("s"),
                         QStringLiteral("client replay of its statements"), QString(), true});
        bench::registra({QStringLiteral("upgrade: longest time the window was told nothing, %1").arg(como),
                         m.silencio.first, 0, QStringLiteral("s"), QString(), QStringLiteral("< 1 s"),
                         m.silencio.first < 1.0});
    }
}
BENCHMARK(BM_AtualizacaoVersao4LivroMedio)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
