// The main of the benchmarks that need a graphical application: Qt on the
// offscreen platform (unless the environment names one), then the
// benchmarks the arguments choose. 0, or 1 for an unknown argument.
#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

inline int RunOffscreenBenchmarks(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
