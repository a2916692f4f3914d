// The notices of an operation of 300 drawees and 3,000 titles on the mid-size data set,
// printed in batch from "Notificações" as the user runs it (the summary loaded, "Compra",
// Yes to every question), the printer faked; beside it, in the same run, the mariadb client
// running the notices' title statement once per drawee.
#include "abridor_falso.h"
#include "alvos.h"
#include "ambiente_bench.h"
#include "banco.h"
#include "estado.h"
#include "frmNotifica.h"
#include "frm_resop.h"
#include "instala_relatorios.h"
#include "instala_resumo.h"
#include "janelas.h"
#include "prompter.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace quelvar;

// 300 drawees times 10 titles make the 3000 titles. Both numbers go into the INSERT and are
// checked again against what was printed.
constexpr int kSacadosNotificacao = 300;
constexpr int kTitulosPorSacado = 10;
// Stored in observa, where operacaoNotificacoes() looks for it to recognise an operation it made
// before.
const QString kMarcaNotificacoes = QStringLiteral("bench: notificacoes de 300 sacados");

// The operation over the first 300 drawees of the data set, made once; its client has a
// details row, as the notices need.
qint64 operacaoNotificacoes() {
    const QVariant ha =
        db::escalar(strConn, QStringLiteral("SELECT operacao_id FROM operacao WHERE observa = ? LIMIT 1"), {kMarcaNotificacoes});
    if (!ha.isNull()) return ha.toLongLong();
    // Taken from cli_dados so that the details row exists: the title statement below uses a plain
    // JOIN on that table and would return nothing for a client without one.
    const qint64 cliente = db::escalar(strConn, QStringLiteral("SELECT MIN(cli_id) FROM cli_dados")).toLongLong();
    db::executar(strConn, QStringLiteral("INSERT INTO planilhas (cli_id, data_2) VALUES (?, '2024-03-05')"),
                 {QVariant::fromValue<qlonglong>(cliente)});
    // Read before the next INSERT, which would replace the last id.
    const qint64 planilha = db::ultimoId(strConn);
    db::executar(strConn,
                 QStringLiteral("INSERT INTO operacao (cli_id, data_2, planilha_id, situacao, observa) VALUES (?, "
                                "'2024-03-05', ?, 1, ?)"),
                 {QVariant::fromValue<qlonglong>(cliente), QVariant::fromValue<qlonglong>(planilha), kMarcaNotificacoes});
    const qint64 id = db::ultimoId(strConn);
    // Each drawee is crossed with the numbers 1 to 10. Number 3 gives a docto ending in -3, the
    // value 100 + 21 = 121 and the due date 2024-04-04. GROUP BY takes a drawee once even when
    // sacados repeats it, and ORDER BY fixes which 300 are taken.
    db::executar(strConn,
                 QStringLiteral("INSERT INTO digitacao (operacao_id, cli_id, docto, valor, vencimento, cnpj_cpf, esp, "
                                "fechado) SELECT ?, ?, CONCAT('NT-', s.cnpj_cpf, '-', seq), 100 + seq * 7, "
                                "DATE_ADD('2024-04-01', INTERVAL seq DAY), s.cnpj_cpf, 2, 1 FROM (SELECT cnpj_cpf FROM "
                                "sacados GROUP BY cnpj_cpf ORDER BY cnpj_cpf LIMIT %1) s JOIN seq_1_to_%2")
                     .arg(kSacadosNotificacao)
                     .arg(kTitulosPorSacado),
                 {QVariant::fromValue<qlonglong>(id), QVariant::fromValue<qlonglong>(cliente)});
    return id;
}

void BM_Notificacoes300Sacados(benchmark::State& state) {
    if (!bench::usaBaseCarregada(state)) return;
    const qint64 id = operacaoNotificacoes();
    QTemporaryDir pasta;
    bench::ModelosEmPastaPropria(pasta.path());
    teste::AbridorFalso abridor;
    bench::PrompterSim sim;
    // The questions go to sim, a local object, so the prompter must be uninstalled before the
    // function ends.
    instalarPrompter(&sim);
    RegistroAlvos::limpar();
    InstalaResumoOperacao();
    InstalaRelatorios();
    frm_resop& resumo = Janelas::obter<frm_resop>();
    // The summary must hold the operation before the notices are printed; daOperacao checks
    // afterwards that it still does.
    resumo.CarregaPlanilha(id);
    frmNotifica& w = Janelas::obter<frmNotifica>();
    w.checklote->setChecked(true);
    double t = 0;
    for (auto _ : state) {
        // Emptied so that the count below covers one run.
        abridor.impressos.clear();
        QElapsedTimer r;
        r.start();
        w.cmdCompra->click();
        t = static_cast<double>(r.nsecsElapsed()) / 1e9;
    }
    // The page is expected to hold a single notice, so the count of 'NT-' should be one drawee's
    // 10 titles, not 3000; a file that can't be opened gives 0.
    QFile pagina(pasta.filePath("data/Quelvar/Relatorio.htm"));
    const int linhas = pagina.open(QIODevice::ReadOnly) ? int(pagina.readAll().count("NT-")) : 0;
    const int impressos = int(abridor.impressos.size());
    // Read before the windows are unloaded, as resumo refers to one of them.
    const bool daOperacao = resumo.lboperacao_id->text().toLongLong() == id;
    // Undone before the check, so that a failed run too leaves windows, targets, prompter and
    // environment clear for the next benchmark.
    Janelas::descarregarTodas();
    RegistroAlvos::limpar();
    instalarPrompter(nullptr);
    qunsetenv("QUELVAR_PROGRAM_DIR");
    qunsetenv("XDG_DATA_HOME");
    if (impressos != kSacadosNotificacao || linhas != kTitulosPorSacado || !daOperacao) {
        state.SkipWithError("the notices were not printed, one per drawee with its titles");
        return;
    }
    // The same statements in the mariadb client: the drawee list, then each drawee's titles.
    QString sql = QStringLiteral("SELECT cnpj_cpf FROM digitacao WHERE operacao_id = %1 GROUP BY cnpj_cpf;").arg(id);
    // The drawee list is fetched here to build one title statement for each: with the list itself,
    // 1 + 300 = 301 statements in a single client run.
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT cnpj_cpf FROM digitacao WHERE operacao_id = ? GROUP BY cnpj_cpf"),
                               {QVariant::fromValue<qlonglong>(id)});
    while (q.next())
        sql += QStringLiteral(
                   "SELECT digitacao.docto, digitacao.valor, digitacao.vencimento, clientes.nome as clinome, "
                   "clientes.cpf_cnpj as clicnpj, cli_dados.fone, contas.nome as conome FROM digitacao JOIN clientes "
                   "ON clientes.cli_id = digitacao.cli_id LEFT JOIN contas ON contas.conta_id = digitacao.conta_id "
                   "JOIN cli_dados ON cli_dados.cli_id = digitacao.cli_id WHERE digitacao.operacao_id = %1 AND "
                   "digitacao.cnpj_cpf = %2;")
                   .arg(id)
                   .arg(q.value(0).toString());
    const double ref = bench::segundosCliente(bench::baseCarregada(), sql);
    std::printf("notices: %d drawees, %d titles each, printed in batch in %.3f s (target <= 2 s); mariadb client, "
                "the title statements %.3f s; ratio %.2f\n",
                impressos, linhas, t, ref, t / ref);
    // The verdict rests on the fixed 2 s; the client's time is there for comparison.
    bench::registra({QStringLiteral("notices of %1 drawees and %2 titles, batch, printer faked")
                         .arg(impressos)
                         .arg(impressos * linhas),
                     t, ref, QStringLiteral("s"), QStringLiteral("mariadb client (drawee and title statements)"),
                     QStringLiteral("<= 2 s"), t <= 2.0});
}
BENCHMARK(BM_Notificacoes300Sacados)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
