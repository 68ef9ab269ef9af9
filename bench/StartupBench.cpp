// Start-up: process start to the main window shown and painted, then quit,
// for the program against a bare Qt program with the same widgets, on Qt's
// offscreen platform and on X (the display in DISPLAY). Wall time and peak
// resident memory of each run, taken from the child process.
#include "ChildProcess.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

void BM_Startup(benchmark::State& State, const char* Program, const char* Platform)
{
    if (std::string(Platform) == "xcb" && std::getenv("DISPLAY") == nullptr)
    {
        State.SkipWithError("no X display: DISPLAY is not set");
        return;
    }
    const std::vector<std::string> environment = EnvironmentWith({std::string("QT_QPA_PLATFORM=") + Platform});
    long peakKiB = 0;
    for (auto _ : State)
    {
        const ChildRun run = RunChild({Program}, environment);
        if (!run.Succeeded)
        {
            State.SkipWithError("the program failed");
            return;
        }
        State.SetIterationTime(run.Seconds);
        peakKiB = std::max(peakKiB, run.PeakKiB);
    }
    State.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}

} // namespace

BENCHMARK_CAPTURE(BM_Startup, dataxml, STARTUP_DATAXML, "offscreen")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Startup, bare_qt, STARTUP_BARE, "offscreen")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Startup, dataxml_xcb, STARTUP_DATAXML, "xcb")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Startup, bare_qt_xcb, STARTUP_BARE, "xcb")->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc > 1)
        return benchmark::ReportUnrecognizedArguments(argc, argv) ? 1 : 0;
    RatioReporter reporter({
        {"BM_Startup/dataxml/manual_time", "BM_Startup/bare_qt/manual_time", 1.05},
        {"BM_Startup/dataxml/manual_time", "BM_Startup/bare_qt/manual_time", 1.05, "peak_MiB"},
        {"BM_Startup/dataxml_xcb/manual_time", "BM_Startup/bare_qt_xcb/manual_time", 1.05},
        {"BM_Startup/dataxml_xcb/manual_time", "BM_Startup/bare_qt_xcb/manual_time", 1.05, "peak_MiB"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool met = reporter.PrintRatios();
    benchmark::Shutdown();
    return met ? 0 : 1;
}
