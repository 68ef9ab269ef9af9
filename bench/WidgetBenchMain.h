// The main of a benchmark program that drives the program's widgets: on Qt's
// offscreen platform unless told otherwise, in a scratch directory of its own,
// each benchmark checked against its floor once all have run.
#pragma once

#include "Forms.h"
#include "RatioReporter.h"
#include "RunDirectory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <utility>
#include <vector>

inline int RunWidgetBenchmarks(int argc, char** argv, std::vector<RatioReporter::Target> Targets)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const RunDirectory directory;
    Application->Initialize();

    benchmark::Initialize(&argc, argv);
    if (argc > 1)
        return benchmark::ReportUnrecognizedArguments(argc, argv) ? 1 : 0;
    RatioReporter reporter(std::move(Targets));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool met = reporter.PrintRatios();
    benchmark::Shutdown();
    return met ? 0 : 1;
}
