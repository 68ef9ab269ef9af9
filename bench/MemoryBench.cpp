// Peak resident memory of the program through a click with a long value in
// Edit1, against its peak through the same click at the start texts plus an
// allowance per character of the value: two UTF-16 copies in the widgets,
// the undo record of the paste, and the transient UTF-8, Big5 and parsed
// copies. Each run is a process of its own, which is where peaks show.
#include "ChildProcess.h"
#include "RatioReporter.h"
#include "RunDirectory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

constexpr double AllowanceBytesPerCharacter = 16;
constexpr long LongValue = 1 << 20;

void BM_ClickPeak(benchmark::State& State)
{
    const std::vector<std::string> environment = EnvironmentWith({"QT_QPA_PLATFORM=offscreen"});
    long peakKiB = 0;
    for (auto _ : State)
    {
        const ChildRun run = RunChild({CLICK_PEAK, std::to_string(State.range(0))}, environment);
        if (!run.Succeeded)
        {
            State.SkipWithError("the click did not list Edit1's value");
            return;
        }
        peakKiB = std::max(peakKiB, run.PeakKiB);
    }
    State.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}
BENCHMARK(BM_ClickPeak)->ArgName("bytes")->Arg(0)->Arg(LongValue)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const RunDirectory directory;
    benchmark::Initialize(&argc, argv);
    if (argc > 1)
        return benchmark::ReportUnrecognizedArguments(argc, argv) ? 1 : 0;
    // The value is ASCII: a character per byte.
    const double allowanceMiB = AllowanceBytesPerCharacter * LongValue / (1024.0 * 1024.0);
    RatioReporter reporter({
        {"BM_ClickPeak/bytes:1048576/iterations:1", "BM_ClickPeak/bytes:0/iterations:1", 1.5, "peak_MiB", allowanceMiB},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool met = reporter.PrintRatios();
    benchmark::Shutdown();
    return met ? 0 : 1;
}
