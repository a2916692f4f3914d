// Zizuzedav's start on the loaded data set, as a process from its start to the header bar
// shown (settings, connection, company settings, schema check, header), beside a process
// that only shows a bare Qt window; both are this executable started again in a mode of
// its own, so both pay the same loading, and they run in turn in the same run.
#include "ambiente_bench.h"

#include "aplicacao.h"
#include "comportamento_janelas.h"
#include "frmHeader.h"
#include "instala_programa.h"
#include "janelas.h"
#include "principal.h"
#include "prompter.h"
#include "registro.h"
#include "senha.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace quelvar::bench {

void FilhoInicio(int argc, char** argv) {
    const bool janela = std::strcmp(argv[2], "janela") == 0;
    AplicacaoQuelvar app(argc, argv);
    int r = 1;
    if (janela) {
        QWidget w;
        w.resize(640, 480);
        w.show();
        QCoreApplication::processEvents();
        r = w.isVisible() ? 0 : 1;
    } else {
        InstalaTraducaoQt();
        InstalaComportamentoJanelas();
        PrompterSim sim;
        instalarPrompter(&sim);
        InstalaAreas();
        Main(QStringLiteral("/data:") + QString::fromLocal8Bit(argv[3]));
        QCoreApplication::processEvents();
        r = Janelas::carregada<frmHeader>() && Janelas::obter<frmHeader>().isVisible() ? 0 : 1;
    }
    // Both end alike, without tearing the windows down: only the start is measured.
    std::fflush(nullptr);
    _exit(r);
}

namespace {

// Seconds from the child's start to its end; -1 when it failed.
double rodaFilho(const QString& modo, const QString& banco, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--inicio-filho"), modo, banco});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
    return t.nsecsElapsed() / 1e9;
}

void BM_InicioZizuzedav(benchmark::State& state) {
    if (!usaBaseCarregada(state)) return;
    const BaseCarregada& b = baseCarregada();
    // The settings of a later start (the supervisor password stored as its hash), in
    // folders of this run's own.
    QTemporaryDir pasta;
    const QByteArray configAntes = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", (pasta.path() + QStringLiteral("/config")).toLocal8Bit());
    const QString conexao = QStringLiteral("Software\\Quelvar\\Conexao");
    SaveString(HKEY_CURRENT_USER, conexao, QStringLiteral("host"), b.servidor.host);
    SaveString(HKEY_CURRENT_USER, conexao, QStringLiteral("porta"), b.servidor.porta);
    SaveString(HKEY_CURRENT_USER, conexao, QStringLiteral("usuario"), b.servidor.usuario);
    SaveString(HKEY_CURRENT_USER, conexao, QStringLiteral("pwd"), b.servidor.senha);
    SaveString(HKEY_CURRENT_USER, QStringLiteral("Software\\Quelvar\\Versao"), QStringLiteral("Registro"),
               QStringLiteral("1"));
    SaveString(HKEY_CURRENT_USER, QStringLiteral("Software\\Quelvar\\Config"), QStringLiteral("Superv"),
               HashSenha(QStringLiteral("chefe")));
    SaveString(HKEY_CURRENT_USER, QStringLiteral("Software\\Quelvar\\Config"), QStringLiteral("PrevInstance"),
               QStringLiteral("1"));
    if (configAntes.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", configAntes);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), pasta.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), pasta.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // The best of several starts of each, alternated, so that neither gets a warmer cache.
    double inicio = 1e9, janela = 1e9;
    for (auto _ : state) {
        const double i = rodaFilho(QStringLiteral("zizuzedav"), b.banco, env);
        const double j = rodaFilho(QStringLiteral("janela"), b.banco, env);
        if (i < 0 || j < 0) {
            state.SkipWithError("a child start failed");
            return;
        }
        inicio = std::min(inicio, i);
        janela = std::min(janela, j);
    }
    QElapsedTimer h;
    h.start();
    HashSenha(QStringLiteral("pomba"));
    const double hash = h.nsecsElapsed() / 1e9;
    state.counters["inicio_s"] = inicio;
    state.counters["janela_s"] = janela;
    state.counters["razao"] = inicio / janela;
    std::printf("start-up to the header bar %.3f s; bare Qt window %.3f s; ratio %.2f (target <= 2); one password "
                "hash, no longer made at start, %.3f s\n",
                inicio, janela, inicio / janela, hash);
    registra({QStringLiteral("Zizuzedav start to the header bar (process)"), inicio, janela, QStringLiteral("s"),
              QStringLiteral("bare Qt window (process)"), QStringLiteral("<= 2x"), inicio / janela <= 2.0});
}
BENCHMARK(BM_InicioZizuzedav)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace quelvar::bench
