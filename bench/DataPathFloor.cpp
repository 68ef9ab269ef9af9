// The click's data path alone (DataPath.h), in a process of its own with
// glibc's allocator as it comes, for the benchmarks' floor and for measures
// from outside: PASSES passes with BYTES bytes in the first value, of words or
// of "é" (which Big5 lacks), after one pass that is not counted. With "iconv"
// the first floor instead, which ran all the text through iconv both ways.
// Prints, per pass, the wall time, the processor time (CLOCK_PROCESS_CPUTIME_ID)
// and the kernel's part of it in nanoseconds, and the minor page faults:
//   WALL_NS CPU_NS SYSTEM_NS FAULTS
// With "steps", a second line has the wall time of each step of a pass in
// nanoseconds, as "name nanoseconds" pairs, the passes timed step by step.
// Exit status 0 when every pass listed the values.
//   data_path_floor BYTES PASSES [words|lacking] [honest|iconv|steps]
#include "DataPath.h"
#include "RunDirectory.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

long long CpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

long long Nanoseconds(const timeval& Time)
{
    return static_cast<long long>(Time.tv_sec) * 1'000'000'000 + static_cast<long long>(Time.tv_usec) * 1000;
}

std::string Words(std::size_t Bytes)
{
    std::string text;
    text.reserve(Bytes);
    while (text.size() < Bytes)
        text += text.size() % 6 == 5 ? ' ' : 'w';
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::size_t bytes = std::strtoull(argv[1], nullptr, 10);
    const long passes = std::max(std::strtol(argv[2], nullptr, 10), 1L);
    const bool lacking = argc > 3 && std::string(argv[3]) == "lacking";
    const std::string floor = argc > 4 ? argv[4] : "honest";
    DataPathSteps steps;
    const auto path = [&](const std::string& Value1, const std::string& Value2) {
        if (floor == "iconv")
            return RunDataPathThroughIconv(Value1, Value2);
        return RunDataPath(Value1, Value2, floor == "steps" ? &steps : nullptr);
    };
    std::string value1;
    if (lacking)
        for (std::size_t i = 0; i < bytes / 2; ++i)
            value1 += "\xC3\xA9";
    else
        value1 = bytes == 0 ? "Edit1" : Words(bytes);
    const std::string expected = "L1:" + value1 + "\nL2:Edit2\n";
    const RunDirectory directory;
    bool listed = path(value1, "Edit2") == expected;
    steps = {};
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const long long cpuStart = CpuNanoseconds();
    const auto wallStart = std::chrono::steady_clock::now();
    for (long i = 0; i < passes; ++i)
        listed = path(value1, "Edit2") == expected && listed;
    const auto wall =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - wallStart);
    const long long cpu = CpuNanoseconds() - cpuStart;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::printf("%lld %lld %lld %ld\n", static_cast<long long>(wall.count()) / passes, cpu / passes,
                (Nanoseconds(after.ru_stime) - Nanoseconds(before.ru_stime)) / passes,
                (after.ru_minflt - before.ru_minflt) / passes);
    if (floor == "steps")
    {
        for (std::size_t i = 0; i < DataPathSteps::Names.size(); ++i)
            std::printf("%s%s %.0f", i == 0 ? "" : " ", DataPathSteps::Names[i], steps.Seconds[i] * 1e9 / passes);
        std::printf("\n");
    }
    return listed ? 0 : 1;
}
