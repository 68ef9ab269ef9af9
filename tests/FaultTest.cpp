// Faults around the scratch file: each gives a clear message, the window
// keeps running with the edits' texts, and no scratch file is left; what
// others put under its name or beside it stays as it was.
#include "FileHazards.h"
#include "Support.h"

#include "Files.h"

#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

namespace {

struct Fault : TableCase
{
    std::function<void(const std::filesystem::path& Directory)> Arrange;
    const char* Message;
};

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
                                   "Cannot write /sys/DataXML.xml: Permission denied"},
                             Fault{"RemovedDirectory",
                                   [](const std::filesystem::path& Directory) {
                                       std::filesystem::create_directory(Directory / "gone");
                                       std::filesystem::current_path(Directory / "gone");
                                       std::filesystem::remove(Directory / "gone");
                                   },
                                   "Cannot write DataXML.xml: No such file or directory"}),
                         CaseName());

// The form once a click has run through, with another text typed since.
class AfterAFirstClick : public Form1Test
{
protected:
    // A click lists the start texts first, so that a later listing shows whose it is.
    void SetUp() override
    {
        Form1Test::SetUp();
        Click(Form->BitBtn1);
        TypeInto(Form->Edit1, "typed");
        Recorder().Shown.clear();
    }

    // After the fault is cleared away, a click runs to its end.
    void ExpectTheNextClickToWork()
    {
        std::filesystem::remove_all("DataXML.xml");
        Recorder().Shown.clear();
        Click(Form->BitBtn1);
        EXPECT_TRUE(Recorder().Shown.empty());
        EXPECT_EQ(MemoLines(Form->Memo2), (std::vector<std::string>{"L1:typed", "L2:Edit2"}));
        EXPECT_FALSE(std::filesystem::exists("DataXML.xml"));
    }
};

class FileHazard : public AfterAFirstClick, public testing::WithParamInterface<THazard>
{
};

TEST_P(FileHazard, IsReportedWithoutTouchingWhatOthersPutThere)
{
    const THazard& hazard = GetParam();
    const std::vector<std::filesystem::path> watched = hazard.Arrange();
    const std::vector<TNameState> others = StatesOf(watched);
    TNameState name = StateOf("DataXML.xml");
    std::optional<TAfterFileStep> meddling;
    if (hazard.Meddle)
        meddling.emplace(hazard.When, [&](const std::string& Name) {
            hazard.Meddle(Name);
            name = StateOf(Name);
        });
    {
        const TWatchdog watchdog(hazard.Case);
        Click(Form->BitBtn1);
    }
    meddling.reset();

    EXPECT_EQ(Recorder().Shown, std::vector<std::string>{ExpectedMessage(hazard.Message, Directory)});
    EXPECT_EQ(Form->Memo1->Lines->Strings(2), "<L1>typed</L1>") << "the document is composed before the save";
    EXPECT_EQ(StateOf("DataXML.xml"), name) << "what stands under the name afterwards";
    for (std::size_t i = 0; i < watched.size(); ++i)
        EXPECT_EQ(StateOf(watched[i]), others[i]) << watched[i];
    // A file read back whole before another took its place is listed; otherwise the earlier listing stays.
    const std::vector<std::string> listed = hazard.When == TFileStep::Read
                                                ? std::vector<std::string>{"L1:typed", "L2:Edit2"}
                                                : std::vector<std::string>{"L1:Edit1", "L2:Edit2"};
    EXPECT_EQ(MemoLines(Form->Memo2), listed) << "nothing of another file is listed";
    ExpectTheNextClickToWork();
}

INSTANTIATE_TEST_SUITE_P(Cases, FileHazard, testing::ValuesIn(Hazards()), CaseName());

TEST_F(FileHazard, AWritableFileInADirectoryTheUserCannotWriteKeepsItsBytes)
{
    WriteFileBytes("DataXML.xml", "the user's data");
    std::filesystem::permissions("DataXML.xml", std::filesystem::perms::all);
    {
        const TUnprivilegedUser unwritable(TUnprivilegedUser::Unwritable);
        Click(Form->BitBtn1);
    }
    EXPECT_EQ(Recorder().Shown,
              std::vector<std::string>{"Cannot write " + (Directory / "DataXML.xml").string() + ": Permission denied"});
    EXPECT_EQ(ReadFileBytes("DataXML.xml"), "the user's data");
    ExpectTheNextClickToWork();
}

// A file of that name that the user may not write, their own or another
// user's: putting a new file in its place would destroy it all the same.
struct Protected : TableCase
{
    bool AnotherUsers; // root's file in the user's directory, rather than the user's own
    std::filesystem::perms Mode;
};

class ProtectedFile : public AfterAFirstClick, public testing::WithParamInterface<Protected>
{
};

TEST_P(ProtectedFile, IsRefusedBeforeAnythingIsWritten)
{
    if (GetParam().AnotherUsers && ::getuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user's";
    WriteFileBytes("DataXML.xml", "the user's data");
    if (!GetParam().AnotherUsers)
    {
        ASSERT_EQ(::chown("DataXML.xml", TUnprivilegedUser::Id(), static_cast<gid_t>(-1)), 0);
    }
    std::filesystem::permissions("DataXML.xml", GetParam().Mode);
    const TNameState before = StateOf("DataXML.xml");
    {
        const TUnprivilegedUser user(TUnprivilegedUser::Writable);
        Click(Form->BitBtn1);
    }
    EXPECT_EQ(Recorder().Shown,
              std::vector<std::string>{"Cannot write " + (Directory / "DataXML.xml").string() + ": Permission denied"});
    EXPECT_EQ(StateOf("DataXML.xml"), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Directory), {}), 1) << "a temporary file is left";
    EXPECT_EQ(MemoLines(Form->Memo2), (std::vector<std::string>{"L1:Edit1", "L2:Edit2"}));
    ExpectTheNextClickToWork();
}

using std::filesystem::perms;
INSTANTIATE_TEST_SUITE_P(Cases, ProtectedFile,
                         testing::Values(Protected{"ReadOnlyFileOfTheUsers", false,
                                                   perms::owner_read | perms::group_read | perms::others_read},
                                         Protected{"AnotherUsersFile", true,
                                                   perms::owner_read | perms::owner_write | perms::group_read |
                                                       perms::others_read}),
                         CaseName());

// Another process of the user's rewrites the saved file in place, to the same
// size, before it is read back: its text is not listed as the one typed.
TEST_F(FileHazard, AFileRewrittenInPlaceIsReportedAndNotListed)
{
    {
        const TAfterFileStep forge(TFileStep::Saved, [](const std::string& Name) {
            std::string bytes = ReadFileBytes(Name);
            bytes.replace(bytes.find("typed"), 5, "forge");
            std::fstream(Name, std::ios::in | std::ios::out | std::ios::binary) << bytes;
        });
        Click(Form->BitBtn1);
    }
    EXPECT_EQ(Recorder().Shown,
              std::vector<std::string>{ExpectedMessage("@ was replaced or removed after it was saved", Directory)});
    const std::vector<std::string> listed = MemoLines(Form->Memo2);
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "L1:forge"), listed.end()) << "the forged text is listed";
    EXPECT_NE(ReadFileBytes("DataXML.xml").find("<L1>forge</L1>"), std::string::npos) << "the rewritten file is kept";
    ExpectTheNextClickToWork();
}

// Another program moves the working directory away during a click, once the
// file is saved, and puts a directory of its own in its place, with a
// DataXML.xml of its own. The click goes on in the directory it started in,
// and names the file as the user knew it.
struct MovedAway : TableCase
{
    std::function<void(const std::string& Name)> Then; // done to the saved file in the moved directory
    bool Reported; // the saved file was replaced or rewritten there, which the click reports and keeps
};

class DirectoryMoved : public AfterAFirstClick, public testing::WithParamInterface<MovedAway>
{
};

TEST_P(DirectoryMoved, DuringAClickChangesNothingOfWhatTheClickReadsOrDeletes)
{
    std::filesystem::path moved;
    TNameState left;
    {
        const TAfterFileStep move(TFileStep::Saved, [&](const std::string& Name) {
            moved = MoveAwayAndReplace(Directory);
            GetParam().Then(Name);
            left = StateOf(Name);
        });
        Click(Form->BitBtn1);
    }
    EXPECT_EQ(ReadFileBytes(Directory / "DataXML.xml"), OtherProgramsRecord) << "the other program's file";
    if (GetParam().Reported)
    {
        EXPECT_EQ(Recorder().Shown,
                  std::vector<std::string>{ExpectedMessage("@ was replaced or removed after it was saved", Directory)});
        EXPECT_EQ(MemoLines(Form->Memo2), (std::vector<std::string>{"L1:Edit1", "L2:Edit2"}));
        EXPECT_EQ(StateOf(moved / "DataXML.xml"), left) << "what stands under the name in the moved directory";
    }
    else
    {
        EXPECT_TRUE(Recorder().Shown.empty());
        EXPECT_EQ(MemoLines(Form->Memo2), (std::vector<std::string>{"L1:typed", "L2:Edit2"}));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(moved), {}), 0) << "a file is left";
    }
    EXPECT_EQ(FilesHeldOpen("DataXML.xml"), std::vector<std::string>{}) << "the saved file is still held";
    ExpectTheNextClickToWork();
    std::filesystem::remove_all(moved);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectoryMoved,
                         testing::Values(MovedAway{"AndNothingMore", [](const std::string&) {}, false},
                                         MovedAway{"AndTheFileSwappedThere",
                                                   [](const std::string& Name) {
                                                       WriteFileBytes("evil.tmp", "<Data><Evil>x</Evil></Data>");
                                                       std::filesystem::rename("evil.tmp", Name);
                                                   },
                                                   true},
                                         MovedAway{
                                             "AndTheFileRewrittenThere",
                                             [](const std::string& Name) {
                                                 std::string bytes = ReadFileBytes(Name);
                                                 bytes.replace(bytes.find("typed"), 5, "forge");
                                                 std::fstream(Name, std::ios::in | std::ios::out | std::ios::binary)
                                                     << bytes;
                                             },
                                             true}),
                         CaseName());

// Runs the process in Locale while it lives, with no other language preferred.
class TInLocale
{
public:
    explicit TInLocale(const char* Locale) : previous_(std::setlocale(LC_ALL, nullptr))
    {
        if (const char* language = std::getenv("LANGUAGE"))
            language_ = language;
        unsetenv("LANGUAGE");
        Set = std::setlocale(LC_ALL, Locale) != nullptr;
    }
    ~TInLocale()
    {
        std::setlocale(LC_ALL, previous_.c_str());
        if (language_)
            setenv("LANGUAGE", language_->c_str(), 1);
    }
    TInLocale(const TInLocale&) = delete;
    TInLocale& operator=(const TInLocale&) = delete;

    bool Set;

private:
    std::string previous_;
    std::optional<std::string> language_;
};

// The system gives its reasons in the locale's language and character set,
// Big5 here; the message holds them as the user reads them.
TEST_F(FileHazard, TheSystemsReasonInABig5LocaleIsInTheUsersLanguage)
{
    std::filesystem::create_directory("DataXML.xml");
    {
        const TInLocale big5("zh_TW.BIG5");
        ASSERT_TRUE(big5.Set) << "the locale zh_TW.BIG5 is not there; scripts/test.sh generates it";
        Click(Form->BitBtn1);
    }
    EXPECT_EQ(Recorder().Shown,
              std::vector<std::string>{"Cannot write " + (Directory / "DataXML.xml").string() + ": 是個目錄"});
}

// A directory named in a Big5 locale has a name of Big5 bytes, here 中文: the
// message shows the path as the user reads it.
TEST_F(FileHazard, APathOfBig5BytesInABig5LocaleIsShownAsTheUserReadsIt)
{
    const std::filesystem::path named = Directory / "\xA4\xA4\xA4\xE5";
    std::filesystem::create_directories(named / "DataXML.xml");
    std::filesystem::current_path(named);
    {
        const TInLocale big5("zh_TW.BIG5");
        ASSERT_TRUE(big5.Set) << "the locale zh_TW.BIG5 is not there; scripts/test.sh generates it";
        Click(Form->BitBtn1);
    }
    EXPECT_EQ(Recorder().Shown,
              std::vector<std::string>{"Cannot write " + Directory.string() + "/中文/DataXML.xml: 是個目錄"});
}

TEST_F(FileHazard, TheScratchFileIsReadableByItsOwnerOnly)
{
    unsigned mode = 0;
    const mode_t previous = ::umask(0);
    {
        const TAfterFileStep look(TFileStep::Saved, [&](const std::string& Name) { mode = StateOf(Name).Mode; });
        Click(Form->BitBtn1);
    }
    ::umask(previous);
    EXPECT_EQ(mode, 0600u);
    EXPECT_TRUE(Recorder().Shown.empty());
}

} // namespace
