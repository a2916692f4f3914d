/*
 * Gives the benchmarks their database connection, their yardsticks and their closing summary. A
 * benchmark first points the program at the loaded database or asks for the bare server, and a
 * setup failure skips it with a reason. The yardsticks run the mariadb client as a separate
 * process, either timing it as a whole or replaying statements captured from the server's general
 * log. Results go into one process-wide list of figures, where an index marks where the current
 * benchmark's share begins. fimDoBenchmark must therefore run after each benchmark and before
 * imprimeFiguras. terminar runs the registered clean-up and then closes the connections.
 */
#include "ambiente_bench.h"

#include "banco.h"
#include "estado.h"
#include "motor_relatorio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace quelvar::bench {

namespace {

// A static inside a function is built on first use, so callbacks can be registered whatever order
// the program's other statics are initialised in.
std::vector<std::function<void()>>& finais() {
    static std::vector<std::function<void()>> v;
    return v;
}

std::vector<Figura>& figuras() {
    static std::vector<Figura> v;
    return v;
}

// Where the figures of the benchmark now running begin.
std::size_t& inicioDoBenchmark() {
    static std::size_t i = 0;
    return i;
}

}  // namespace

const BaseCarregada& baseCarregada() {
    // The lambda runs once, on the first call, and its result, error included, is kept for the
    // whole process. Changing the environment variable later has no effect.
    static const BaseCarregada b = [] {
        BaseCarregada r;
        r.banco = QString::fromLocal8Bit(qgetenv("QUELVAR_BENCH_DB"));
        if (r.banco.isEmpty()) {
            r.erro = QStringLiteral("no loaded data set: run through scripts/bench");
            return r;
        }
        if (!teste::ServidorTeste::ler(&r.servidor, &r.erro)) return r;
        r.strConn = r.servidor.stringConexao(r.banco);
        return r;
    }();
    return b;
}

bool usaBaseCarregada(benchmark::State& state) {
    const BaseCarregada& b = baseCarregada();
    if (!b.erro.isEmpty()) {
        state.SkipWithError(b.erro.toStdString().c_str());
        return false;
    }
    // This is the program's global connection string, so whatever runs afterwards uses the loaded
    // database until something assigns it again.
    strConn = b.strConn;
    return true;
}

const teste::ServidorTeste* servidorDaBench(benchmark::State& state) {
    // Read once and kept: the second member holds the reason for failure, and empty means the
    // server was read. The fallback text covers a read that fails without giving one, which would
    // otherwise pass for success.
    static const std::pair<teste::ServidorTeste, QString> s = [] {
        std::pair<teste::ServidorTeste, QString> r;
        if (!teste::ServidorTeste::ler(&r.first, &r.second) && r.second.isEmpty())
            r.second = QStringLiteral("no server for the benchmarks: run through scripts/bench");
        return r;
    }();
    if (!s.second.isEmpty()) {
        state.SkipWithError(s.second.toStdString().c_str());
        return nullptr;
    }
    return &s.first;
}

void aoTerminar(std::function<void()> fim) { finais().push_back(std::move(fim)); }

void terminar() {
    // The list is tested again on each turn, and the callback is taken off before it runs, so one
    // that registers another while running neither disturbs the loop nor is run twice.
    while (!finais().empty()) {
        auto f = std::move(finais().back());
        finais().pop_back();
        f();
    }
    // Comes last so that objects deleted by the callbacks still have their connections while they
    // are being destroyed.
    db::fecharConexoes();
}

// Wall time from before the process starts until it has exited, so the client's start-up and login
// are part of the result.
double segundosCliente(const BaseCarregada& b, const QString& sql) {
    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/null"));
    p.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    // The client accepts --defaults-extra-file only as its first argument, so new options must go
    // after it.
    p.start(QStringLiteral("mariadb"), {QStringLiteral("--defaults-extra-file=") + b.servidor.clientCnf,
                                        QStringLiteral("--quick"), QStringLiteral("--batch"), b.banco,
                                        QStringLiteral("-e"), sql});
    // -1 waits without a limit, since a large query can outlast the default timeout. A client that
    // never started also ends up here, because the wait then returns false.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("mariadb client failed: " + p.readAllStandardError().toStdString());
    return t.nsecsElapsed() / 1e9;
}

namespace {

// The mariadb client on `banco` (none when empty) reading `entrada` (a file, or `sql` as
// -e when empty); gives what it printed. Throws std::runtime_error.
QByteArray cliente(const teste::ServidorTeste& s, const QString& banco, const QString& sql,
                   const QString& entrada = QString()) {
    QProcess p;
    // Batch output without column names is one line per row with tabs between the columns, and the
    // callers split it on exactly that. Binary mode keeps the client from altering bytes in
    // replayed statements or taking them for its own commands.
    QStringList args{QStringLiteral("--defaults-extra-file=") + s.clientCnf, QStringLiteral("--batch"),
                     QStringLiteral("--binary-mode"), QStringLiteral("--skip-column-names")};
    if (entrada.isEmpty()) args << QStringLiteral("-e") << sql;
    if (!banco.isEmpty()) args << banco;
    p.setStandardInputFile(entrada.isEmpty() ? QProcess::nullDevice() : entrada);
    p.start(QStringLiteral("mariadb"), args);
    if (!p.waitForStarted(-1)) throw std::runtime_error("the mariadb client did not start");
    QByteArray saida;
    // Read as it comes: a replay's rows can fill the pipe.
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        saida += p.readAllStandardOutput();
    }
    // Output that arrived between the last read and the end of the process is still in the buffer.
    saida += p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("mariadb client failed: " + p.readAllStandardError().toStdString());
    return saida;
}

// Starts each time-mark row, so that segundosReproducao can pick those rows out from the ones the
// replayed statements print.
const QByteArray kMarca = "marca_reproducao";

}  // namespace

QStringList comandosEnviados(const teste::ServidorTeste& s, const QString& strConn, const std::function<void()>& faz) {
    return comandosEnviados(s, strConn, false, faz);
}

QStringList comandosEnviados(const teste::ServidorTeste& s, const QString& strConn, bool outrasConexoes,
                             const std::function<void()>& faz) {
    // Asked before logging starts, so these two queries are not in the result. `faz` has to use
    // this same connection, since its statements are found by this id.
    const qint64 sessao = db::escalar(strConn, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    const QString banco = db::escalar(strConn, QStringLiteral("SELECT DATABASE()")).toString();
    // One row of two columns: "FILE", tab, "0" splits into antes[0] = FILE and antes[1] = 0, the
    // values put back afterwards.
    const QList<QByteArray> antes = cliente(s, {}, QStringLiteral("SELECT @@GLOBAL.log_output, @@GLOBAL.general_log"))
                                        .trimmed()
                                        .split('\t');
    if (antes.size() != 2) throw std::runtime_error("the server's log settings could not be read");
    // These settings and the log table belong to the whole server, so two captures must not
    // overlap on it. The table is emptied before logging is switched on, so it holds entries from
    // this capture alone.
    cliente(s, {},
            QStringLiteral("SET GLOBAL log_output = 'TABLE'; TRUNCATE TABLE mysql.general_log; SET GLOBAL general_log "
                           "= 1"));
    // Needed on both paths: without the call in the catch, an exception from `faz` would leave the
    // server logging every statement to the table.
    const auto devolve = [&] {
        cliente(s, {},
                QStringLiteral("SET GLOBAL general_log = %1; SET GLOBAL log_output = '%2'")
                    .arg(QString::fromLatin1(antes[1]), QString::fromLatin1(antes[0])));
    };
    try {
        faz();
    } catch (...) {
        devolve();
        throw;
    }
    devolve();
    // Read and emptied from another session too: this one may have a transaction open, and
    // a table it read stays locked against the TRUNCATE until that ends.
    QStringList r;
    // HEX keeps each statement on one line even when its text has line breaks or tabs: "SELECT 1"
    // arrives as 53454C4543542031. Prepare entries are not selected, so a prepared statement
    // counts once, by its execution. For other connections, the Connect entry naming the database
    // gives the thread ids to include.
    for (const QByteArray& l : cliente(s, {},
                                       QStringLiteral("SELECT HEX(argument) FROM mysql.general_log WHERE (thread_id = %1 "
                                                      "%2) AND command_type IN ('Query', 'Execute'); "
                                                      "TRUNCATE TABLE mysql.general_log")
                                           .arg(sessao)
                                           .arg(outrasConexoes
                                                    ? QStringLiteral("OR thread_id IN (SELECT thread_id FROM "
                                                                     "mysql.general_log WHERE command_type = 'Connect' "
                                                                     "AND argument LIKE '%% on %1 %%')")
                                                          .arg(banco)
                                                    : QString()))
                                   .split('\n'))
        if (!l.isEmpty()) r << QString::fromUtf8(QByteArray::fromHex(l));
    return r;
}

QList<double> segundosReproducao(const teste::ServidorTeste& s, const QString& banco, const QList<QStringList>& partes,
                                 const QStringList& antes, const QStringList& depois) {
    QTemporaryFile f;
    if (!f.open()) throw std::runtime_error("no temporary file for the replay");
    // Ends each statement with exactly one semicolon: "COMMIT ; ;" is written as "COMMIT;". One
    // that is blank after trimming is dropped, as it would be an empty query.
    const auto escreve = [&f](const QString& comando) {
        QString c = comando.trimmed();
        while (c.endsWith(u';')) c = c.chopped(1).trimmed();
        if (!c.isEmpty()) f.write(c.toUtf8() + ";\n");
    };
    // The server's clock, not the session's (a statement may pin the session's time).
    const QString marca = QStringLiteral("SELECT '%1', UNIX_TIMESTAMP(SYSDATE(6))").arg(QLatin1String(kMarca));
    for (const QString& c : antes) escreve(c);
    // A mark goes before each part and one more after the last, so n parts give n + 1 marks, and
    // `antes` and `depois` fall outside the timed span.
    for (const QStringList& parte : partes) {
        escreve(marca);
        for (const QString& c : parte) escreve(c);
    }
    escreve(marca);
    for (const QString& c : depois) escreve(c);
    // Closing flushes the statements to disk for the client to read. The file itself stays until
    // `f` is destroyed, after the replay.
    f.close();
    QList<double> marcas;
    for (const QByteArray& l : cliente(s, banco, {}, f.fileName()).split('\n'))
        if (l.startsWith(kMarca + '\t')) marcas << l.mid(kMarca.size() + 1).toDouble();
    if (marcas.size() != partes.size() + 1) throw std::runtime_error("the replay's time marks were not all read");
    QList<double> r;
    // Marks of 10.0, 12.5 and 13.0 give parts of 2.5 and 0.5 seconds.
    for (qsizetype i = 1; i < marcas.size(); ++i) r << marcas[i] - marcas[i - 1];
    return r;
}

// A small Python process starts the client and reads that one child's usage through wait4. On
// Linux the figure is in kilobytes, so 204800 becomes 200 MB.
double picoMemoriaClienteMb(const BaseCarregada& b, const QString& sql) {
    // Started from a small process of its own: a child of this one would count this process's
    // peak as its own (the kernel keeps it across the exec). QProcess gives no peak.
    static const QString kMede = QStringLiteral(
        "import os, subprocess, sys\n"
        "p = subprocess.Popen(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)\n"
        "_, status, uso = os.wait4(p.pid, 0)\n"
        "print(uso.ru_maxrss if os.waitstatus_to_exitcode(status) == 0 else -1)\n");
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), kMede, QStringLiteral("mariadb"),
                                        QStringLiteral("--defaults-extra-file=") + b.servidor.clientCnf,
                                        QStringLiteral("--quick"), QStringLiteral("--batch"), b.banco,
                                        QStringLiteral("-e"), sql});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("the client's peak was not measured: " + p.readAllStandardError().toStdString());
    const double kb = p.readAllStandardOutput().trimmed().toDouble();
    // The script prints -1 when the client fails, and output that is not a number converts to 0,
    // so both are caught here.
    if (kb <= 0) throw std::runtime_error("mariadb client failed");
    return kb / 1024.0;
}

// Two SELECTs in one string, which the client runs in turn. The LEFT JOIN keeps paid rows that
// have no title, while the inner join of the second drops entries without a cash line.
QString LeituraDaLigacaoRetorno() {
    return QStringLiteral(
        "SELECT c.cnab_id, c.digitacao_id, c.retorno_data, d.cnab_id, d.baixado, d.tipo_baixa, d.valor, d.mora_valor, "
        "d.desconto FROM cnab c LEFT JOIN digitacao d ON d.digitacao_id = c.digitacao_id WHERE c.retorno LIKE '06%'; "
        "SELECT e.entrada_id, e.historico_id, e.valor, e.conta_id, e.data_lanc, x.caixa_id, x.valor, x.estornado FROM "
        "entradas e JOIN caixa_nova x ON x.entrada_id = e.entrada_id WHERE e.cnab = 1 AND e.historico_id IN (25, 13, 17)");
}

// Takes its own copy, so sorting leaves the caller's list in order. {3, 1, 2} gives 2, and {1, 2,
// 3, 4} gives (2 + 3) / 2 = 2.5.
double mediana(QList<double> v) {
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Timed like segundosCliente, with start-up and login included, but the statements come through
// standard input.
double segundosClienteScript(const BaseCarregada& b, const QString& script) {
    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/null"));
    p.setStandardInputFile(script);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("mariadb"), {QStringLiteral("--defaults-extra-file=") + b.servidor.clientCnf,
                                        QStringLiteral("--quick"), QStringLiteral("--batch"), b.banco});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("mariadb client failed: " + p.readAllStandardError().toStdString());
    return t.nsecsElapsed() / 1e9;
}

void registra(const Figura& f) { figuras().push_back(f); }

void fimDoBenchmark(bool falhou, const QString& nome) {
    std::vector<Figura>& v = figuras();
    if (falhou) {
        // With a start of 3 and five figures, entries 3 and 4 are marked and the earlier
        // benchmarks' are left alone.
        for (std::size_t i = std::min(inicioDoBenchmark(), v.size()); i < v.size(); ++i) v[i].falhou = true;
        if (inicioDoBenchmark() >= v.size()) {
            Figura f;
            f.nome = nome;
            f.falhou = true;
            v.push_back(f);
        }
    }
    // Moves on after success and failure alike, and past a failed line just added, so the next
    // benchmark never marks this one's figures.
    inicioDoBenchmark() = v.size();
}

void rodaGuardado(benchmark::State& state, void (*corpo)(benchmark::State&)) {
    // Holds a copy of the message, because the exception object is gone once its handler ends.
    std::string erro;
    try {
        corpo(state);
        return;
    } catch (const std::exception& e) {
        erro = e.what();
    } catch (...) {
        erro = "unknown exception";
    }
    std::fprintf(stderr, "benchmark stopped by an exception: %s\n", erro.c_str());
    // Its prompter may have lived on its stack.
    instalarPrompter(nullptr);
    // An error the benchmark has already reported is kept, since it is closer to the cause than
    // the exception that followed.
    if (!state.error_occurred()) state.SkipWithError(("exception: " + erro).c_str());
}

void imprimeFiguras() {
    if (figuras().empty()) return;
    std::printf("\n%-46s %12s %12s %-26s %8s  %-16s %s\n", "figure", "measured", "reference", "(reference is)",
                "ratio", "target", "");
    for (const Figura& f : figuras()) {
        // Without a usable measurement, dashes take the place of the numbers, so no ratio is
        // worked out from half-filled fields.
        if (f.falhou || !f.semFigura.isEmpty()) {
            std::printf("%-46s %12s %12s %-26s %8s  %-16s %s\n", qPrintable(f.nome), "-", "-",
                        qPrintable(f.referenciaNome.left(26)), "-",
                        qPrintable(f.alvo.isEmpty() ? QStringLiteral("(measured)") : f.alvo),
                        f.falhou ? "FAILED: no figure" : qPrintable(f.semFigura));
            continue;
        }
        char ref[32] = "-", razao[32] = "-";
        // A reference of 0 means none, which also keeps the division away from zero. 3 s measured
        // against 2 s prints 1.50x.
        if (f.referencia > 0) {
            std::snprintf(ref, sizeof ref, "%.3f %s", f.referencia, qPrintable(f.unidade));
            std::snprintf(razao, sizeof razao, "%.2fx", f.medido / f.referencia);
        }
        char med[32];
        std::snprintf(med, sizeof med, "%.3f %s", f.medido, qPrintable(f.unidade));
        std::printf("%-46s %12s %12s %-26s %8s  %-16s %s\n", qPrintable(f.nome), med, ref,
                    qPrintable(f.referenciaNome.left(26)), razao,
                    qPrintable(f.alvo.isEmpty() ? QStringLiteral("(measured)") : f.alvo),
                    f.alvo.isEmpty() ? "" : (f.cumprido ? "met" : "MISSED"));
    }
    std::fflush(stdout);
}

QString PastaModelosFonte() {
    const QString dentro = QStringLiteral("desktop/reports/templates");
    const QString fonte = qEnvironmentVariable("QUELVAR_SOURCE_DIR");
    if (!fonte.isEmpty()) return QDir(fonte).filePath(dentro);
    // A build folder inside the tree or beside it.
    for (QDir d(QCoreApplication::applicationDirPath());; ) {
        if (QFileInfo(d.filePath(dentro)).isDir()) return d.filePath(dentro);
        if (!d.cdUp()) break;
    }
    return dentro;
}

void ModelosEmPastaPropria(const QString& pasta) {
    // Both variables are set before PastaModelos is asked for the destination. They stay set for
    // the rest of the process and pass to the children it starts.
    qputenv("QUELVAR_PROGRAM_DIR", QDir(pasta).filePath(QStringLiteral("programa")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", QDir(pasta).filePath(QStringLiteral("data")).toLocal8Bit());
    const QString destino = PastaModelos();
    QDir().mkpath(destino);
    const QDir origem(PastaModelosFonte());
    // QFile::copy does not overwrite, so a template already in the destination stays as it is.
    for (const QString& m : origem.entryList(QDir::Files)) QFile::copy(origem.filePath(m), destino + "/" + m);
}

double picoMemoriaMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // The line looks like "VmHWM:   204800 kB": the six characters of the label are cut, the first
    // word is taken, and the division gives 200 MB. The result is 0 where the file or the line
    // does not exist.
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

}  // namespace quelvar::bench
