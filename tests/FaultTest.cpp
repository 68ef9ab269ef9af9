// Faults around the scratch file: each gives a clear message, the window
// keeps running with the edits' texts, and no scratch file is left.
#include "Support.h"

#include "classlib/Files.h"

#include <functional>

namespace {

struct Fault
{
    const char* Case;
    std::function<void(const std::filesystem::path& Directory)> Arrange;
    const char* Message;
};

void PrintTo(const Fault& F, std::ostream* Out)
{
    *Out << F.Case;
}

class Faults : public Form1Test, public testing::WithParamInterface<Fault>
{
};

TEST_P(Faults, AreReportedAndTheWindowGoesOn)
{
    TypeInto(Form->Edit1, "kept");
    GetParam().Arrange(Directory);
    Click(Form->BitBtn1);
    EXPECT_EQ(Recorder().Shown, std::vector<std::string>{GetParam().Message});
    EXPECT_FALSE(FileExists("DataXML.xml"));
    EXPECT_EQ(Form->Edit1->GetText(), "kept");
    EXPECT_TRUE(Form->Handle()->isVisible());

    // Back in a sound directory, the next click runs to its end.
    std::filesystem::create_directories(Directory / "sound");
    std::filesystem::current_path(Directory / "sound");
    Recorder().Shown.clear();
    Click(Form->BitBtn1);
    EXPECT_TRUE(Recorder().Shown.empty());
    EXPECT_EQ(Form->Memo2->Lines->Strings(0), "L1:kept");
}

INSTANTIATE_TEST_SUITE_P(Cases, Faults,
                         testing::Values(
                             // sysfs refuses new files even to root, for whom permission bits are no obstacle.
                             Fault{"UnwritableDirectory", [](const auto&) { std::filesystem::current_path("/sys"); },
                                   "Cannot write DataXML.xml: Permission denied"},
                             Fault{"RemovedDirectory",
                                   [](const std::filesystem::path& Directory) {
                                       std::filesystem::create_directory(Directory / "gone");
                                       std::filesystem::current_path(Directory / "gone");
                                       std::filesystem::remove(Directory / "gone");
                                   },
                                   "Cannot write DataXML.xml: No such file or directory"},
                             Fault{"FullDevice",
                                   [](const auto&) { std::filesystem::create_symlink("/dev/full", "DataXML.xml"); },
                                   "Cannot write DataXML.xml: No space left on device"}),
                         CaseName());

} // namespace
