// Start-up: process start to the main window shown and painted, then quit,
// for the program against a bare Qt program with the same widgets. Wall time
// and peak resident memory of each run, taken from the child process.
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

void BM_Startup(benchmark::State& State, const char* Program)
{
    long peakKiB = 0;
    for (auto _ : State)
    {
        const auto start = std::chrono::steady_clock::now();
        char* argv[] = {const_cast<char*>(Program), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, Program, nullptr, nullptr, argv, environ) != 0)
        {
            State.SkipWithError("cannot start the program");
            return;
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            State.SkipWithError("the program failed");
            return;
        }
        peakKiB = std::max(peakKiB, usage.ru_maxrss);
    }
    State.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}

} // namespace

BENCHMARK_CAPTURE(BM_Startup, dataxml, STARTUP_DATAXML)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Startup, bare_qt, STARTUP_BARE)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (argc > 1)
        return benchmark::ReportUnrecognizedArguments(argc, argv) ? 1 : 0;
    RatioReporter reporter({
        {"BM_Startup/dataxml/manual_time", "BM_Startup/bare_qt/manual_time", 1.2},
        {"BM_Startup/dataxml/manual_time", "BM_Startup/bare_qt/manual_time", 1.2, "peak_MiB"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool met = reporter.PrintRatios();
    benchmark::Shutdown();
    return met ? 0 : 1;
}
