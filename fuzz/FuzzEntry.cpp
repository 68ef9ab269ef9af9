// The libFuzzer entry, built once per target with FUZZ_TARGET naming the
// target's body (see Targets.h). A failure it reports aborts the run, which
// saves the input.
#include "Targets.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PrepareFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* Data, std::size_t Size)
{
    const std::string failure = FUZZ_TARGET({reinterpret_cast<const char*>(Data), Size});
    if (!failure.empty())
    {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
