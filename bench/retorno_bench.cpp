// A Bradesco return of 10,000 paid records: the file read, its records bound to their
// titles and sorted, and the return applied (questions answered, one transaction), as
// the wizard's steps and "Concluir" run them. Beside it, the reference: the mariadb client
// sending 10,000 settlement UPDATEs, one per title, in one transaction rolled back. Each
// run pays its own fresh titles, so no run waits on the clean-up of the one before.
#include "ambiente_bench.h"
#include "aplica_retorno.h"
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "retorno.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <benchmark/benchmark.h>
#include <chrono>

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

struct BaseRetorno {
    teste::ServidorTeste servidor;
    QString nome, erro, conn;
    // The first id of the next batch: every iteration and every repetition pays titles of
    // its own on the one database.
    qint64 proximo = kPrimeiro;

    BaseRetorno() {
        if (!teste::ServidorTeste::ler(&servidor, &erro)) return;
        nome = QStringLiteral("bench_retorno_%1").arg(QCoreApplication::applicationPid());
        try {
            teste::criarBanco(servidor, nome,
                              {QStringLiteral("db/schema.sql"), QStringLiteral("db/seed.sql"),
                               QStringLiteral("db/fixtures/cnab.sql")});
            conn = servidor.stringConexao(nome);
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    }
    // Another 10,000 open titles with ids never used before, and the return that pays them all.
    QByteArray novosTitulos() {
        const qint64 primeiro = proximo;
        proximo += kRegistros;
        db::executar(conn, QStringLiteral(
                               "INSERT INTO digitacao (digitacao_id, docto, esp, emissao, valor, vencimento, mora, "
                               "conta_id, cnpj_cpf, data_digitacao, operacao_id, cli_id, data_tr) "
                               "SELECT ? - 1 + i, CONCAT('D', i), 2, '2024-06-01', 100 + i DIV 100, '2024-08-01', 2, "
                               "?, 133000167000101, '2024-06-01', 1, 1, '2024-06-10' FROM (SELECT 1 + a.d + "
                               "10 * b.d + 100 * c.d + 1000 * e.d AS i FROM " DIGITOS_RET " a, " DIGITOS_RET
                               " b, " DIGITOS_RET " c, " DIGITOS_RET " e) n WHERE i <= ?"),
                     {primeiro, kConta, kRegistros});
        QByteArray arquivo =
            registroRetorno({{1, "0"}, {3, "RETORNO"}, {77, "237"}, {80, "BRADESCO"}, {95, "050824"}}) + "\r\n";
        for (int i = 1; i <= kRegistros; ++i) {
            const qint64 centavos = (100 + i / 100) * 100;
            // Every tenth paid late with a discount: their messages are part of the run.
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
    ~BaseRetorno() {
        db::fecharConexoes();
        if (!nome.isEmpty()) {
            try {
                teste::apagarBanco(servidor, nome);
            } catch (...) {
            }
        }
    }
    // Seconds the mariadb client takes for the settlement UPDATEs sent one by one.
    double referencia() const {
        QTemporaryFile f;
        if (!f.open()) return 0;
        f.write("START TRANSACTION;\n");
        for (int i = 0; i < kRegistros; ++i)
            f.write("UPDATE digitacao SET baixado = 5, baixa = '2024-08-02', mora_valor = '0.0000', desconto = "
                    "'0.0000', tipo_baixa = 5, observacao = '06 - Liquidacao Normal', cnab_id = '1' WHERE "
                    "digitacao_id = " +
                    QByteArray::number(kPrimeiro + i) + ";\n");
        f.write("ROLLBACK;\n");
        f.close();
        QProcess p;
        p.setStandardInputFile(f.fileName());
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("mariadb"), {QStringLiteral("--defaults-extra-file=") + servidor.clientCnf,
                                            QStringLiteral("--batch"), nome});
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return 0;
        return t.nsecsElapsed() / 1e9;
    }
};

void BM_RetornoBradescoDezMil(benchmark::State& state) {
    auto& b = bench::unico<BaseRetorno>();
    if (!b.erro.isEmpty()) {
        state.SkipWithError(b.erro.toStdString().c_str());
        return;
    }
    bench::PrompterSim prompter;
    instalarPrompter(&prompter);
    const QString antes = quelvar::strConn;
    quelvar::strConn = b.conn;
    double segundos = 0, leitura = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray arquivo;
        try {
            arquivo = b.novosTitulos();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        state.ResumeTiming();
        const auto inicio = std::chrono::steady_clock::now();
        cnab::ArquivoRetorno a;
        cnab::LeTextoRetorno(arquivo, &a, true);
        const QList<cnab::RegistroRetorno> regs = cnab::LeRegistros(a);
        const QList<cnab::Vinculo> vinc = cnab::Vincula(b.conn, regs);
        cnab::PedidoAplicacao p{kConta, cnab::Classifica(cnab::Classe::Orfaos, regs, vinc, a.BancoArquivo),
                                cnab::Classifica(cnab::Classe::Pagos, regs, vinc, a.BancoArquivo),
                                cnab::Classifica(cnab::Classe::Enviados, regs, vinc, a.BancoArquivo),
                                a.BancoArquivo, a.NomeBancoArquivo};
        const auto ign = cnab::Classifica(cnab::Classe::Ignorados, regs, vinc, a.BancoArquivo);
        const std::chrono::duration<double> lido = std::chrono::steady_clock::now() - inicio;
        leitura = lido.count();
        const cnab::ResultadoAplicacao r = cnab::AplicaRetorno(b.conn, p);
        const std::chrono::duration<double> s = std::chrono::steady_clock::now() - inicio;
        state.SetIterationTime(s.count());
        segundos = s.count();
        if (!r.aplicado || r.baixados != kRegistros || ign.size() != 1) {
            state.SkipWithError(("the return was not applied: " + r.erro).toStdString().c_str());
            break;
        }
    }
    quelvar::strConn = antes;
    instalarPrompter(nullptr);
    const double referencia = b.referencia();
    state.counters["leitura_s"] = leitura;
    state.counters["referencia_s"] = referencia;
    state.counters["alvo_s"] = 3.0;
    bench::registra({QStringLiteral("Bradesco return, 10,000 paid (read, bind, apply)"), segundos, referencia,
                     QStringLiteral("s"), QStringLiteral("mariadb client, 10,000 UPDATEs"), QStringLiteral("<= 3 s"),
                     segundos <= 3.0});
}
BENCHMARK(BM_RetornoBradescoDezMil)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
