// A Bradesco return of 10,000 paid records: the file read, its records bound to their
// titles and sorted, and the return applied (questions answered, one transaction), as
// the wizard's steps and "Concluir" run them. Beside it, the reference: the statements
// such a return sends, recorded from the server's general log while the same work ran on
// a twin database, replayed by the mariadb client on a third one that has lived the same
// history. Each round pays fresh titles of its own on all three. Two figures: the first
// round, the one a user pays when the wizard applies a return in a session (its connection
// already open, as cnab opens it at start; its statements and the server's caches cold),
// against its own replay; and the median of the rounds after it against theirs. A round
// that fails stops the benchmark, and its figures print no ratio.
#include "ambiente_bench.h"
#include "aplica_retorno.h"
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "retorno.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

using namespace quelvar;

constexpr int kRegistros = 10000;
constexpr qint64 kPrimeiro = 10001;
constexpr qint64 kConta = 18;
#define DIGITOS_RET \
    "(SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL " \
    "SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9)"

// One record of the return at positions 1-based.
QByteArray registroRetorno(std::initializer_list<std::pair<int, QByteArray>> campos) {
    QByteArray l(400, ' ');
    for (const auto& [ini, v] : campos) l.replace(ini - 1, v.size(), v);
    return l;
}

QByteArray numero(qint64 v, int largura) { return QByteArray::number(v).rightJustified(largura, '0'); }

struct Banco {
    QString nome, conn;
};

struct BaseRetorno {
    teste::ServidorTeste servidor;
    QString erro;
    // The program's, the one whose statements are recorded, and the one they are replayed on.
    Banco programa, gravado, reproducao;
    // The first id of the next batch: every round pays titles of its own.
    qint64 proximo = kPrimeiro;

    BaseRetorno() {
        if (!teste::ServidorTeste::ler(&servidor, &erro)) return;
        const qint64 pid = QCoreApplication::applicationPid();
        try {
            const std::pair<Banco*, char> bancos[] = {{&programa, 'p'}, {&gravado, 'g'}, {&reproducao, 'r'}};
            for (auto [b, sufixo] : bancos) {
                b->nome = QStringLiteral("bench_retorno_%1_%2").arg(pid).arg(QLatin1Char(sufixo));
                teste::criarBanco(servidor, b->nome,
                                  {QStringLiteral("db/schema.sql"), QStringLiteral("db/seed.sql"),
                                   QStringLiteral("db/fixtures/cnab.sql")});
                b->conn = servidor.stringConexao(b->nome);
            }
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    }
    // Another 10,000 open titles with ids never used before in each database, and the
    // return that pays them all.
    QByteArray novosTitulos() {
        const qint64 primeiro = proximo;
        proximo += kRegistros;
        for (const Banco* b : {&programa, &gravado, &reproducao})
            db::executar(b->conn, QStringLiteral(
                                      "INSERT INTO digitacao (digitacao_id, docto, esp, emissao, valor, vencimento, "
                                      "mora, conta_id, cnpj_cpf, data_digitacao, operacao_id, cli_id, data_tr) "
                                      "SELECT ? - 1 + i, CONCAT('D', i), 2, '2024-06-01', 100 + i DIV 100, "
                                      "'2024-08-01', 2, ?, 133000167000101, '2024-06-01', 1, 1, '2024-06-10' FROM "
                                      "(SELECT 1 + a.d + 10 * b.d + 100 * c.d + 1000 * e.d AS i FROM " DIGITOS_RET
                                      " a, " DIGITOS_RET " b, " DIGITOS_RET " c, " DIGITOS_RET " e) n WHERE i <= ?"),
                         {primeiro, kConta, kRegistros});
        QByteArray arquivo = registroRetorno({{1, "02RETORNO"}, {77, "237"}, {80, "BRADESCO"}, {95, "050824"}}) + "\r\n";
        for (int i = 1; i <= kRegistros; ++i) {
            const qint64 centavos = (100 + i / 100) * 100;
            // Every tenth paid with late interest and a discount: their messages are part of the run.
            const bool extra = i % 10 == 0;
            arquivo += registroRetorno({{1, "1"},
                                        {38, numero(primeiro - 1 + i, 25)},
                                        {109, "06"},
                                        {117, "D" + QByteArray::number(i)},
                                        {127, numero(i, 20)},
                                        {147, "010824"},
                                        {153, numero(centavos, 13)},
                                        {241, numero(extra ? 150 : 0, 13)},
                                        {254, numero(centavos, 13)},
                                        {267, numero(extra ? 275 : 0, 13)},
                                        {296, "020824"}}) +
                       "\r\n";
        }
        arquivo += registroRetorno({{1, "9"}}) + "\r\n";
        return arquivo;
    }
    // Titles of the batch starting at `primeiro` that `b` holds settled by a return.
    qint64 baixados(const Banco& b, qint64 primeiro) const {
        return db::escalar(b.conn,
                           QStringLiteral("SELECT COUNT(*) FROM digitacao WHERE digitacao_id BETWEEN ? AND ? AND "
                                          "baixado = 5"),
                           {primeiro, primeiro + kRegistros - 1})
            .toLongLong();
    }
    ~BaseRetorno() {
        db::fecharConexoes();
        for (const Banco* b : {&programa, &gravado, &reproducao}) {
            if (b->nome.isEmpty()) continue;
            try {
                teste::apagarBanco(servidor, b->nome);
            } catch (...) {
            }
        }
    }
};

// The wizard's steps and "Concluir" on `b` for the file; the error when the return was not
// applied whole.
QString aplicaRetorno(const Banco& b, const QByteArray& arquivo) {
    quelvar::strConn = b.conn;
    cnab::ArquivoRetorno a;
    cnab::LeTextoRetorno(arquivo, &a, true);
    const QList<cnab::RegistroRetorno> regs = cnab::LeRegistros(a);
    const QList<cnab::Vinculo> vinc = cnab::Vincula(b.conn, regs);
    cnab::PedidoAplicacao p{kConta, cnab::Classifica(cnab::Classe::Orfaos, regs, vinc, a.BancoArquivo),
                            cnab::Classifica(cnab::Classe::Pagos, regs, vinc, a.BancoArquivo),
                            cnab::Classifica(cnab::Classe::Enviados, regs, vinc, a.BancoArquivo), a.BancoArquivo,
                            a.NomeBancoArquivo};
    const auto ign = cnab::Classifica(cnab::Classe::Ignorados, regs, vinc, a.BancoArquivo);
    const cnab::ResultadoAplicacao r = cnab::AplicaRetorno(b.conn, p);
    if (!r.aplicado) return QStringLiteral("the return was not applied: ") + r.erro;
    if (r.baixados != kRegistros || ign.size() != 1)
        return QStringLiteral("the return settled %1 of %2 titles").arg(r.baixados).arg(kRegistros);
    return {};
}

void BM_RetornoBradescoDezMil(benchmark::State& state) {
    auto& b = bench::unico<BaseRetorno>();
    if (!b.erro.isEmpty()) {
        state.SkipWithError(b.erro.toStdString().c_str());
        return;
    }
    bench::PrompterSim prompter;
    instalarPrompter(&prompter);
    const QString antes = quelvar::strConn;
    QList<double> medidos, referencias;
    double primeiro = 0, referenciaPrimeiro = 0;
    int rodada = 0;
    for (auto _ : state) {
        QByteArray arquivo;
        const qint64 lote = b.proximo;
        QString erro;
        try {
            arquivo = b.novosTitulos();
            const auto inicio = std::chrono::steady_clock::now();
            erro = aplicaRetorno(b.programa, arquivo);
            const std::chrono::duration<double> s = std::chrono::steady_clock::now() - inicio;
            state.SetIterationTime(s.count());
            const bool inicial = rodada++ == 0;
            // The same return on the twin, its statements recorded, then replayed.
            QStringList comandos;
            if (erro.isEmpty())
                comandos = bench::comandosEnviados(b.servidor, b.gravado.conn,
                                                   [&] { erro = aplicaRetorno(b.gravado, arquivo); });
            if (erro.isEmpty()) {
                // Timed by the server's clock between its first and last statement; the whole
                // client, its start and login included, printed beside it.
                const auto inicioCliente = std::chrono::steady_clock::now();
                const double r = bench::segundosReproducao(b.servidor, b.reproducao.nome, {comandos}).value(0);
                const std::chrono::duration<double> cliente = std::chrono::steady_clock::now() - inicioCliente;
                if (b.baixados(b.reproducao, lote) != kRegistros)
                    erro = QStringLiteral("the replay did not settle the batch (%1 statements)").arg(comandos.size());
                if (erro.isEmpty()) {
                    // A round and its reference are kept together, or neither.
                    if (inicial) {
                        primeiro = s.count();
                        referenciaPrimeiro = r;
                    } else {
                        medidos << s.count();
                        referencias << r;
                    }
                    std::printf("bank return round %d: %.3f s; replay of its %lld statements %.3f s (%.2fx), with "
                                "the client's start %.3f s\n",
                                rodada, s.count(), static_cast<long long>(comandos.size()), r, s.count() / r,
                                cliente.count());
                }
            }
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        if (!erro.isEmpty()) {
            state.SkipWithError(erro.toStdString().c_str());
            break;
        }
    }
    quelvar::strConn = antes;
    instalarPrompter(nullptr);
    const double segundos = bench::mediana(medidos), referencia = bench::mediana(referencias);
    state.counters["referencia_s"] = referencia;
    state.counters["alvo_s"] = 3.0;
    const auto cumpre = [](double medido, double ref) { return medido <= 3.0 && ref > 0 && medido <= 1.5 * ref; };
    bench::registra({QStringLiteral("Bradesco return, 10,000 paid, first round"), primeiro, referenciaPrimeiro,
                     QStringLiteral("s"), QStringLiteral("client replay of its statements"),
                     QStringLiteral("<= 3 s, <= 1.5x"), cumpre(primeiro, referenciaPrimeiro)});
    bench::registra({QStringLiteral("Bradesco return, 10,000 paid, rounds 2-4 (median)"), segundos, referencia,
                     QStringLiteral("s"), QStringLiteral("client replay of its statements"),
                     QStringLiteral("<= 3 s, <= 1.5x"), cumpre(segundos, referencia)});
}
BENCHMARK(BM_RetornoBradescoDezMil)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime();

}  // namespace
