// Replays the fuzzers' seed corpora and every input they found a fault with.
#include "Support.h"

#include "Targets.h"

#include <functional>

namespace {

struct FuzzTarget : TableCase
{
    // Returns an empty string when the input was handled, otherwise a text that the failure shows.
    std::function<std::string(std::string_view)> Run;
};

class FuzzRegression : public ScratchDirectoryTest, public testing::WithParamInterface<FuzzTarget>
{
};

TEST_P(FuzzRegression, EveryKnownInputIsHandled)
{
    int inputs = 0;
    for (const char* set : {"corpus", "regressions"})
    {
        // The case name doubles as the folder name, as in corpus/form_reader.
        const std::filesystem::path folder = std::filesystem::path(FUZZ_DIRECTORY) / set / GetParam().Case;
        // The iterator throws when the folder does not exist, so both sets need one for each
        // target, even if it holds nothing but .keep.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
        {
            if (!entry.is_regular_file() || entry.path().filename() == ".keep")
                continue;
            ++inputs;
            EXPECT_EQ(GetParam().Run(ReadFileBytes(entry.path())), "") << entry.path();
        }
    }
    // Without this, empty folders would pass with nothing replayed.
    EXPECT_GT(inputs, 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression,
                         testing::Values(FuzzTarget{"form_reader", FuzzFormReader},
                                         FuzzTarget{"round_trip", FuzzRoundTrip},
                                         FuzzTarget{"xml_document", FuzzXMLDocument}),
                         CaseName());

} // namespace
