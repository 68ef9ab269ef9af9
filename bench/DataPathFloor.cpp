// The click's data path alone (DataPath.h), ITERATIONS times with BYTES bytes
// of words in the first value (SHAPE "lacking": of "é", which Big5 lacks), for
// measures from outside. Prints the CPU time of one pass in nanoseconds, from
// /proc/self/schedstat. Exit status 0 when every pass listed the values.
//   data_path_floor BYTES ITERATIONS [lacking]
#include "DataPath.h"
#include "RunDirectory.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long long CpuNanoseconds()
{
    long long nanoseconds = 0;
    std::ifstream("/proc/self/schedstat") >> nanoseconds;
    return nanoseconds;
}

std::string Words(std::size_t Bytes)
{
    std::string text;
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
    const long iterations = std::strtol(argv[2], nullptr, 10);
    std::string value1;
    if (argc > 3 && std::string(argv[3]) == "lacking")
        for (std::size_t i = 0; i < bytes / 2; ++i)
            value1 += "\xC3\xA9";
    else
        value1 = Words(bytes);
    const std::string expected = "L1:" + value1 + "\nL2:Edit2\n";
    const RunDirectory directory;
    const long long start = CpuNanoseconds();
    bool listed = true;
    for (long i = 0; i < iterations; ++i)
        listed = RunDataPath(value1, "Edit2") == expected && listed;
    std::printf("%lld\n", (CpuNanoseconds() - start) / std::max(iterations, 1L));
    return listed ? 0 : 1;
}
