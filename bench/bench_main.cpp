// Runs the benchmarks inside one application object and tears down what they kept before
// it goes, so the run ends cleanly (a crash at exit would hide a real one). A benchmark
// that stops with an error makes the run fail and its figures print no ratio; a missed
// target is only reported.
#include "ambiente_bench.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The usual display, noting which benchmarks stopped with an error.
class ReporterComErros : public benchmark::BenchmarkReporter {
public:
    explicit ReporterComErros(benchmark::BenchmarkReporter* exibicao) : exibicao_(exibicao) {}
    bool ReportContext(const Context& contexto) override {
        exibicao_->SetOutputStream(&GetOutputStream());
        exibicao_->SetErrorStream(&GetErrorStream());
        return exibicao_->ReportContext(contexto);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        bool falhou = false;
        for (const Run& r : runs)
            if (r.error_occurred) {
                ++erros;
                falhou = true;
            }
        quelvar::bench::fimDoBenchmark(falhou,
                                       runs.empty() ? QString() : QString::fromStdString(runs.front().run_name.function_name));
        exibicao_->ReportRuns(runs);
    }
    void Finalize() override { exibicao_->Finalize(); }

    int erros = 0;

private:
    std::unique_ptr<benchmark::BenchmarkReporter> exibicao_;
};

}  // namespace

int main(int argc, char** argv) {
    // The title manager's grid needs widgets; nothing is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 4 && std::strcmp(argv[1], "--inicio-filho") == 0) quelvar::bench::FilhoInicio(argc, argv);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ReporterComErros reporter(benchmark::CreateDefaultDisplayReporter());
    const std::size_t rodados = benchmark::RunSpecifiedBenchmarks(&reporter);
    quelvar::bench::imprimeFiguras();
    quelvar::bench::terminar();
    benchmark::Shutdown();
    if (reporter.erros > 0) {
        std::fprintf(stderr, "%d benchmark(s) stopped with an error\n", reporter.erros);
        return 1;
    }
    if (rodados == 0) {
        std::fprintf(stderr, "no benchmark matched\n");
        return 1;
    }
    return 0;
}
