#pragma once

// The common end of the benchmark programs' main(): Google Benchmark's own
// options read, the registered benchmarks run. A window-using program makes its
// QApplication (on the offscreen platform unless one is named) before calling.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtGlobal>

// Runs every registered benchmark; 1 for an option Google Benchmark does not know.
inline int runRegisteredBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Qt's offscreen platform, unless the environment names another.
inline void useOffscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
