// Start-up: process start until the main window has been painted, for the
// program, built from its own entry (app/main.cpp), against its floor, the
// same program written directly on the same libraries (StartupBare.cpp), on
// Qt's offscreen platform and on X (the display in DISPLAY). Each program
// ends once painted and writes when that was (QuitAfterFirstPaint.cpp).
//
// The gate is the count of instructions up to the first paint, under
// callgrind: it moves by a fraction of a per cent from run to run, where the
// wall-clock time on this shared machine moves by several. The wall-clock
// time a user waits, from the start to the paint, and the peak resident
// memory of the whole run are measured beside it.
//
// For the wall-clock time, each iteration starts the program and its floor
// one right after the other, taking turns at going first, so that both meet
// the machine in the same state: a start-up lasts some milliseconds, and the
// load of a shared machine changes over a repetition by more than the
// difference being measured. The iteration's time is the program's. Each
// repetition reports the median run of each, as counters: a shared machine
// stalls some runs by half their time again, which moves a mean of runs more
// than the difference being measured.
#include "ChildProcess.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Startup
{
    double Seconds; // from the start to the window painted
    long PeakKiB;
};

std::optional<Startup> RunStartup(const char* Program, const std::vector<std::string>& Environment)
{
    const ChildRun run = RunChild({Program}, Environment);
    long long paintedNs = 0;
    if (!run.Succeeded || std::sscanf(run.Output.c_str(), "painted %lld", &paintedNs) != 1)
        return std::nullopt;
    const std::chrono::steady_clock::time_point painted{std::chrono::nanoseconds(paintedNs)};
    return Startup{std::chrono::duration<double>(painted - run.Start).count(), run.PeakKiB};
}

// The instructions that Program runs from its start to the end of its first
// round of paints, in millions, as callgrind counts them: it dumps its counts
// as StartupPainted is entered. Nothing when the run fails.
std::optional<double> InstructionsToFirstPaint(const char* Program, const std::vector<std::string>& Environment)
{
    std::string directory = (std::filesystem::temp_directory_path() / "dataxml-startup-XXXXXX").string();
    if (mkdtemp(directory.data()) == nullptr)
        return std::nullopt;
    const std::string counts = directory + "/callgrind.out";
    const ChildRun run = RunChild(
        {VALGRIND, "-q", "--tool=callgrind", "--dump-before=StartupPainted", "--callgrind-out-file=" + counts, Program},
        Environment);
    // The first dump holds the counts up to the paint, the file itself the rest.
    std::ifstream dump(counts + ".1");
    std::optional<double> instructions;
    for (std::string line; run.Succeeded && std::getline(dump, line);)
        if (line.starts_with("summary: "))
            instructions = std::stod(line.substr(9)) / 1e6;
    std::filesystem::remove_all(directory);
    return instructions;
}

double Median(std::vector<double> Values)
{
    const auto middle = Values.begin() + static_cast<std::ptrdiff_t>(Values.size() / 2);
    std::nth_element(Values.begin(), middle, Values.end());
    return *middle;
}

void BM_Startup(benchmark::State& State, const char* Platform)
{
    if (std::string(Platform) == "xcb" && std::getenv("DISPLAY") == nullptr)
    {
        State.SkipWithError("no X display: DISPLAY is not set");
        return;
    }
    const std::vector<std::string> environment = EnvironmentWith({std::string("QT_QPA_PLATFORM=") + Platform});
    std::vector<double> programMs;
    std::vector<double> floorMs;
    long peakKiB = 0;
    long floorPeakKiB = 0;
    bool programFirst = true;
    for (auto _ : State)
    {
        std::optional<Startup> program;
        std::optional<Startup> floor;
        if (programFirst)
        {
            program = RunStartup(STARTUP_DATAXML, environment);
            floor = RunStartup(STARTUP_BARE, environment);
        }
        else
        {
            floor = RunStartup(STARTUP_BARE, environment);
            program = RunStartup(STARTUP_DATAXML, environment);
        }
        programFirst = !programFirst;
        if (!program || !floor)
        {
            State.SkipWithError(program ? "the bare Qt program failed" : "the program failed");
            return;
        }
        State.SetIterationTime(program->Seconds);
        programMs.push_back(program->Seconds * 1000);
        floorMs.push_back(floor->Seconds * 1000);
        peakKiB = std::max(peakKiB, program->PeakKiB);
        floorPeakKiB = std::max(floorPeakKiB, floor->PeakKiB);
    }
    State.counters["median_ms"] = Median(programMs);
    State.counters["floor_median_ms"] = Median(floorMs);
    State.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    State.counters["floor_peak_MiB"] = static_cast<double>(floorPeakKiB) / 1024.0;
}

// One count of each per repetition: they differ from run to run by a fraction
// of a per cent, and a run under callgrind takes some seconds.
void BM_StartupInstructions(benchmark::State& State, const char* Platform)
{
    if (std::string(Platform) == "xcb" && std::getenv("DISPLAY") == nullptr)
    {
        State.SkipWithError("no X display: DISPLAY is not set");
        return;
    }
    const std::vector<std::string> environment = EnvironmentWith({std::string("QT_QPA_PLATFORM=") + Platform});
    for (auto _ : State)
    {
        const std::optional<double> program = InstructionsToFirstPaint(STARTUP_DATAXML, environment);
        const std::optional<double> floor = InstructionsToFirstPaint(STARTUP_BARE, environment);
        if (!program || !floor)
        {
            State.SkipWithError(program ? "the bare Qt program failed under callgrind"
                                        : "the program failed under callgrind");
            return;
        }
        State.counters["instructions_M"] = *program;
        State.counters["floor_instructions_M"] = *floor;
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_StartupInstructions, offscreen, "offscreen")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupInstructions, xcb, "xcb")->Iterations(1)->Unit(benchmark::kMillisecond);

// Two seconds of the program's start-ups in each repetition: the median of 80
// to 200 runs, by platform.
BENCHMARK_CAPTURE(BM_Startup, offscreen, "offscreen")->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Startup, xcb, "xcb")->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc > 1)
        return benchmark::ReportUnrecognizedArguments(argc, argv) ? 1 : 0;
    std::vector<RatioReporter::Target> targets;
    for (const char* platform : {"offscreen", "xcb"})
    {
        const std::string counted = std::string("BM_StartupInstructions/") + platform + "/iterations:1";
        const std::string timed = std::string("BM_Startup/") + platform + "/min_time:2.000/manual_time";
        targets.push_back(
            {.Name = counted, .Most = 1.05, .Counter = "instructions_M", .FloorCounter = "floor_instructions_M"});
        targets.push_back(
            {.Name = timed, .Most = 1.05, .Counter = "median_ms", .FloorCounter = "floor_median_ms", .Gates = false});
        targets.push_back({.Name = timed, .Most = 1.05, .Counter = "peak_MiB", .FloorCounter = "floor_peak_MiB"});
    }
    RatioReporter reporter(std::move(targets));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool met = reporter.PrintRatios();
    benchmark::Shutdown();
    return met ? 0 : 1;
}
