// The program's memory through a click with a long value pasted into Edit1,
// each run a process of its own, which is where peaks show:
// - the peak through a 1 MiB click, against the peak through the same click
//   at the start texts plus an allowance per character of the value (two
//   UTF-16 copies in the widgets, the undo record of the paste, and the
//   transient UTF-8, Big5 and parsed copies);
// - the peak through a 100 MiB click, of words and of markup-like text, in
//   bytes per character above the start;
// - what stays resident once the program has been left alone for a second
//   after a 10 MiB click, in bytes per character above the start, against
//   the copies that the design keeps: the edit's text and the undo record of
//   its paste (UTF-16), both memos (UTF-16) and the document that the XML
//   component holds (UTF-8).
#include "ChildProcess.h"
#include "RatioReporter.h"
#include "RunDirectory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

constexpr double AllowanceBytesPerCharacter = 16;
constexpr double KeptBytesPerCharacter = 2 + 2 + 2 + 2 + 1;
constexpr double MostBytesPerCharacter = 12;
constexpr long OneMiB = 1 << 20;

// A figure that click_peak printed ("name value").
double Figure(const std::string& Output, const std::string& Name)
{
    std::istringstream lines(Output);
    for (std::string name, value; lines >> name >> value;)
        if (name == Name)
            return std::strtod(value.c_str(), nullptr);
    return -1;
}

// How click_peak runs: with markup-like text rather than words, and with
// Settings in its environment besides the offscreen platform.
struct ClickRun
{
    bool Markup = false;
    std::vector<std::string> Settings = {};
};

// Runs click_peak with Bytes in Edit1 once per iteration; the largest figures of the runs.
bool RunClicks(benchmark::State& State, long Bytes, double& StartKiB, double& PeakKiB, double& SettledKiB,
               ClickRun Run = {})
{
    Run.Settings.emplace_back("QT_QPA_PLATFORM=offscreen");
    const std::vector<std::string> environment = EnvironmentWith(Run.Settings);
    std::vector<std::string> arguments = {CLICK_PEAK, std::to_string(Bytes)};
    if (Run.Markup)
        arguments.emplace_back("markup");
    for (auto _ : State)
    {
        const ChildRun run = RunChild(arguments, environment);
        if (!run.Succeeded || Figure(run.Output, "peak_kib") < 0 || Figure(run.Output, "settled_kib") < 0)
        {
            State.SkipWithError("the click did not list Edit1's value");
            return false;
        }
        StartKiB = std::max(StartKiB, Figure(run.Output, "start_kib"));
        PeakKiB = std::max(PeakKiB, Figure(run.Output, "peak_kib"));
        SettledKiB = std::max(SettledKiB, Figure(run.Output, "settled_kib"));
    }
    return true;
}

void BM_ClickPeak(benchmark::State& State)
{
    double start = 0, peak = 0, settled = 0;
    if (RunClicks(State, State.range(0), start, peak, settled))
        State.counters["peak_MiB"] = peak / 1024.0;
}
BENCHMARK(BM_ClickPeak)->ArgName("bytes")->Arg(0)->Arg(OneMiB)->Iterations(1)->Unit(benchmark::kMillisecond);

// Bytes per character of Bytes above the start, from KiB.
double PerCharacter(double KiB, double StartKiB, long Bytes)
{
    return (KiB - StartKiB) * 1024.0 / static_cast<double>(Bytes);
}

void BM_ClickPeakPerCharacter(benchmark::State& State)
{
    double start = 0, peak = 0, settled = 0;
    if (!RunClicks(State, State.range(1), start, peak, settled, {.Markup = State.range(0) == 1}))
        return;
    State.counters["peak_bytes_per_char"] = PerCharacter(peak, start, State.range(1));
    State.counters["kept_bytes_per_char"] = KeptBytesPerCharacter;
}
BENCHMARK(BM_ClickPeakPerCharacter)
    ->ArgNames({"markup", "bytes"})
    ->Args({0, 100 * OneMiB})
    ->Args({1, 100 * OneMiB})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_SettledPerCharacter(benchmark::State& State)
{
    double start = 0, peak = 0, settled = 0;
    if (!RunClicks(State, State.range(0), start, peak, settled))
        return;
    State.counters["settled_bytes_per_char"] = PerCharacter(settled, start, State.range(0));
    State.counters["kept_bytes_per_char"] = KeptBytesPerCharacter;
}
BENCHMARK(BM_SettledPerCharacter)->ArgName("bytes")->Arg(10 * OneMiB)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const RunDirectory directory;
    benchmark::Initialize(&argc, argv);
    if (argc > 1)
        return benchmark::ReportUnrecognizedArguments(argc, argv) ? 1 : 0;
    // The values are ASCII: a character per byte.
    const double allowanceMiB = AllowanceBytesPerCharacter * OneMiB / (1024.0 * 1024.0);
    RatioReporter reporter({
        {"BM_ClickPeak/bytes:1048576/iterations:1", "BM_ClickPeak/bytes:0/iterations:1", 1.5, "peak_MiB", allowanceMiB},
        {"BM_ClickPeakPerCharacter/markup:0/bytes:104857600/iterations:1", "", 0, "peak_bytes_per_char", 0,
         MostBytesPerCharacter, "kept_bytes_per_char"},
        {"BM_ClickPeakPerCharacter/markup:1/bytes:104857600/iterations:1", "", 0, "peak_bytes_per_char", 0,
         MostBytesPerCharacter, "kept_bytes_per_char"},
        {"BM_SettledPerCharacter/bytes:10485760/iterations:1", "", 0, "settled_bytes_per_char", 0,
         MostBytesPerCharacter, "kept_bytes_per_char"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool met = reporter.PrintRatios();
    benchmark::Shutdown();
    return met ? 0 : 1;
}
