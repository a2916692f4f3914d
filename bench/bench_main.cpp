// Runs the benchmarks inside one application object and tears down what they kept before
// it goes, so the run ends cleanly (a crash at exit would hide a real one).
#include "ambiente_bench.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    // The title manager's grid needs widgets; nothing is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    quelvar::bench::imprimeFiguras();
    quelvar::bench::terminar();
    benchmark::Shutdown();
    return 0;
}
