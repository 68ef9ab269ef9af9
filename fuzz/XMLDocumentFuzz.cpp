// libFuzzer entry for FuzzXMLDocument.
#include "Targets.h"

#include <cstdio>
#include <cstdlib>

// One setup call precedes the inputs; each input then goes to the shared target, and a non-empty
// answer is printed and aborts the process, which libFuzzer reports as a crash.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PrepareFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* Data, std::size_t Size)
{
    const std::string failure = FuzzXMLDocument({reinterpret_cast<const char*>(Data), Size});
    if (!failure.empty())
    {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
