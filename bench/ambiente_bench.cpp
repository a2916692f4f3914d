#include "ambiente_bench.h"

#include "banco.h"
#include "estado.h"
#include "motor_relatorio.h"

#include <QDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace quelvar::bench {

namespace {

std::vector<std::function<void()>>& finais() {
    static std::vector<std::function<void()>> v;
    return v;
}

std::vector<Figura>& figuras() {
    static std::vector<Figura> v;
    return v;
}

}  // namespace

const BaseCarregada& baseCarregada() {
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
    strConn = b.strConn;
    return true;
}

void aoTerminar(std::function<void()> fim) { finais().push_back(std::move(fim)); }

void terminar() {
    while (!finais().empty()) {
        auto f = std::move(finais().back());
        finais().pop_back();
        f();
    }
    db::fecharConexoes();
}

double segundosCliente(const BaseCarregada& b, const QString& sql) {
    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/null"));
    p.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("mariadb"), {QStringLiteral("--defaults-extra-file=") + b.servidor.clientCnf,
                                        QStringLiteral("--quick"), QStringLiteral("--batch"), b.banco,
                                        QStringLiteral("-e"), sql});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("mariadb client failed: " + p.readAllStandardError().toStdString());
    return t.nsecsElapsed() / 1e9;
}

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

void imprimeFiguras() {
    if (figuras().empty()) return;
    std::printf("\n%-46s %12s %12s %-26s %8s  %-16s %s\n", "figure", "measured", "reference", "(reference is)",
                "ratio", "target", "");
    for (const Figura& f : figuras()) {
        char ref[32] = "-", razao[32] = "-";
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

void ModelosEmPastaPropria(const QString& pasta) {
    qputenv("QUELVAR_PROGRAM_DIR", QDir(pasta).filePath(QStringLiteral("programa")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", QDir(pasta).filePath(QStringLiteral("data")).toLocal8Bit());
    const QString destino = PastaModelos();
    QDir().mkpath(destino);
    const QDir origem(QStringLiteral(QUELVAR_MODELOS_DIR));
    for (const QString& m : origem.entryList(QDir::Files)) QFile::copy(origem.filePath(m), destino + "/" + m);
}

double picoMemoriaMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

}  // namespace quelvar::bench
