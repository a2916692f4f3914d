#pragma once
// What every benchmark shares: the loaded data set's database, objects kept for the whole
// run (torn down by main while the application still exists), a reference timed with the
// mariadb client, and the summary of figures printed at the end.
#include "banco_teste.h"
#include "prompter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace benchmark {
class State;
}

namespace quelvar::bench {

// The database that scripts/bench loaded with the generated data set (QUELVAR_BENCH_DB).
struct BaseCarregada {
    teste::ServidorTeste servidor;
    QString banco;
    QString strConn;
    QString erro;  // why there is none
};
const BaseCarregada& baseCarregada();
// Points the program's connection at the loaded data set; false, with the reason given to
// the benchmark, when there is none.
bool usaBaseCarregada(benchmark::State& state);

// The run's server, for a benchmark that makes databases of its own and needs no data set
// (scripts/bench --no-data); none, with the reason given to the benchmark, when it cannot
// be read.
const teste::ServidorTeste* servidorDaBench(benchmark::State& state);

// Runs `fim` when the run ends, before the application object goes (last registered first).
void aoTerminar(std::function<void()> fim);
void terminar();

// One object of type T for the whole run.
template <typename T>
T& unico() {
    static T* p = [] {
        auto* t = new T;
        aoTerminar([t] { delete t; });
        return t;
    }();
    return *p;
}

// Seconds the mariadb client takes to run `sql` on `banco` and send its rows to /dev/null
// (--quick: row by row, as a reader of a large result would). Throws std::runtime_error.
double segundosCliente(const BaseCarregada& b, const QString& sql);

// The statements that strConn's connection of this thread sends while `faz` runs, in
// order, as the server's general log records them (switched on for that time only, from
// another session, and put back as it was). Throws std::runtime_error.
QStringList comandosEnviados(const teste::ServidorTeste& s, const QString& strConn, const std::function<void()>& faz);
// The same, with `outrasConexoes`: also what other connections to strConn's database,
// opened while `faz` runs (a statement run on a thread of its own), send; all in the order
// the server took them.
QStringList comandosEnviados(const teste::ServidorTeste& s, const QString& strConn, bool outrasConexoes,
                             const std::function<void()>& faz);

// Seconds the mariadb client takes to send each of `partes` to `banco`, one part after
// another in one session (rows to nowhere), timed by the server's clock between the parts;
// `antes` and `depois` run around them untimed (START TRANSACTION and ROLLBACK to leave
// nothing behind). Throws std::runtime_error.
QList<double> segundosReproducao(const teste::ServidorTeste& s, const QString& banco, const QList<QStringList>& partes,
                                 const QStringList& antes = {}, const QStringList& depois = {});

// The peak resident size, in MB, of the mariadb client running `sql` on `banco` with its
// rows sent to /dev/null (--quick). Throws std::runtime_error.
double picoMemoriaClienteMb(const BaseCarregada& b, const QString& sql);

// What the link of the older bank return reads, as the client reads it: the paid rows with
// their titles, and the return totals' entries with their cash lines.
QString LeituraDaLigacaoRetorno();

// The median of a few figures (0 for none).
double mediana(QList<double> v);
// Seconds the mariadb client takes to run the statements of the file `script` on `banco`,
// read from its standard input (a script too long for a command line). Throws
// std::runtime_error.
double segundosClienteScript(const BaseCarregada& b, const QString& script);

// A line of the summary: what was measured, against what, and the target.
struct Figura {
    QString nome;
    double medido = 0;      // in `unidade`
    double referencia = 0;  // the same run's reference, in `unidade`; 0 for none
    QString unidade;        // "s", "MB"
    QString referenciaNome;
    QString alvo;           // e.g. "<= 1.5x", "<= 0.5 s", "" for measured only
    bool cumprido = true;
    bool falhou = false;    // its benchmark stopped with an error: printed with no figure or ratio
    QString semFigura = {}; // not empty: nothing was measured that the figure could fairly be, and why
};
void registra(const Figura& f);
// Called as each benchmark's runs are reported: the figures registered since the previous
// call are that benchmark's, and when it stopped with an error they are marked failed,
// whatever it registered (a failed round leaves the rest comparing unequal work); one
// that failed before registering any gets a failed line under its own `nome`.
void fimDoBenchmark(bool falhou, const QString& nome);
void imprimeFiguras();

// Yes and OK to every box, `entrada` to every input box (Cancel when none), nothing shown.
class PrompterSim : public Prompter {
public:
    explicit PrompterSim(std::optional<QString> entrada = {}) : entrada_(std::move(entrada)) {}
    Resposta mensagem(const QString&, Botoes b, Icone, const QString&, int) override {
        return b == Botoes::YesNo || b == Botoes::YesNoCancel ? Resposta::Yes : Resposta::Ok;
    }
    std::optional<QString> entrada(const QString&, const QString&, const QString&, bool) override { return entrada_; }
    QString abrirArquivo(const QString&, const QString&, const QString&) override { return {}; }
    QString salvarArquivo(const QString&, const QString&, const QString&) override { return {}; }
    QString escolherPasta(const QString&, const QString&) override { return {}; }

private:
    std::optional<QString> entrada_;
};

// The report templates of the source tree: under QUELVAR_SOURCE_DIR (scripts/bench sets
// it), else found above the executable. Read at run time so that no clone's path is
// compiled into the benchmarks (the compiler cache then serves every clone).
QString PastaModelosFonte();

// The program folder and the user's data folder put under `pasta`, with the report
// templates of the source tree copied beside the program.
void ModelosEmPastaPropria(const QString& pasta);

// The child started by the start-up benchmark ("--inicio-filho janela|zizuzedav <banco>"):
// shows a bare window, or runs Zizuzedav's start to its header bar, and ends the process.
[[noreturn]] void FilhoInicio(int argc, char** argv);

// The process's peak resident size so far (VmHWM), in MB.
double picoMemoriaMb();

}  // namespace quelvar::bench
