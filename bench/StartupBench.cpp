// Start-up: process start to the main window shown and painted, then quit,
// for the program against a bare Qt program with the same widgets, on Qt's
// offscreen platform and on X (the display in DISPLAY). Wall time and peak
// resident memory of each run, taken from the child process.
//
// Each iteration starts the program and its floor one right after the other,
// taking turns at going first, so that both meet the machine in the same
// state: a start-up lasts some milliseconds, and the load of a shared machine
// changes over a repetition by more than the difference being measured. The
// iteration's time is the program's; the floor's is a counter beside it.
#include "ChildProcess.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

void BM_Startup(benchmark::State& State, const char* Platform)
{
    if (std::string(Platform) == "xcb" && std::getenv("DISPLAY") == nullptr)
    {
        State.SkipWithError("no X display: DISPLAY is not set");
        return;
    }
    const std::vector<std::string> environment = EnvironmentWith({std::string("QT_QPA_PLATFORM=") + Platform});
    double floorSeconds = 0;
    long peakKiB = 0;
    long floorPeakKiB = 0;
    bool programFirst = true;
    for (auto _ : State)
    {
        ChildRun program;
        ChildRun floor;
        if (programFirst)
        {
            program = RunChild({STARTUP_DATAXML}, environment);
            floor = RunChild({STARTUP_BARE}, environment);
        }
        else
        {
            floor = RunChild({STARTUP_BARE}, environment);
            program = RunChild({STARTUP_DATAXML}, environment);
        }
        programFirst = !programFirst;
        if (!program.Succeeded || !floor.Succeeded)
        {
            State.SkipWithError(program.Succeeded ? "the bare Qt program failed" : "the program failed");
            return;
        }
        State.SetIterationTime(program.Seconds);
        floorSeconds += floor.Seconds;
        peakKiB = std::max(peakKiB, program.PeakKiB);
        floorPeakKiB = std::max(floorPeakKiB, floor.PeakKiB);
    }
    // In the benchmark's time unit, as the reporter compares it with the time.
    State.counters["floor_ms"] = benchmark::Counter(floorSeconds * 1000, benchmark::Counter::kAvgIterations);
    State.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    State.counters["floor_peak_MiB"] = static_cast<double>(floorPeakKiB) / 1024.0;
}

} // namespace

BENCHMARK_CAPTURE(BM_Startup, offscreen, "offscreen")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Startup, xcb, "xcb")->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc > 1)
        return benchmark::ReportUnrecognizedArguments(argc, argv) ? 1 : 0;
    RatioReporter reporter({
        {.Name = "BM_Startup/offscreen/manual_time", .Most = 1.05, .FloorCounter = "floor_ms"},
        {.Name = "BM_Startup/offscreen/manual_time",
         .Most = 1.05,
         .Counter = "peak_MiB",
         .FloorCounter = "floor_peak_MiB"},
        {.Name = "BM_Startup/xcb/manual_time", .Most = 1.05, .FloorCounter = "floor_ms"},
        {.Name = "BM_Startup/xcb/manual_time", .Most = 1.05, .Counter = "peak_MiB", .FloorCounter = "floor_peak_MiB"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool met = reporter.PrintRatios();
    benchmark::Shutdown();
    return met ? 0 : 1;
}
