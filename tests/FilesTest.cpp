// The file functions and the XML document component on a working directory
// that others can write to: the save writes only a file of its own, the
// reader never blocks and reads no more than that file, and a file that took
// the saved file's place is reported and kept.
#include "FileHazards.h"
#include "Support.h"

#include "Files.h"
#include "XMLDoc.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

const std::string Record = "<?xml version=\"1.0\" encoding=\"Big5\"?>\n<Data>\n<L1>a</L1>\n<L2>b</L2>\n</Data>\n";

std::set<std::string> Entries(const fs::path& Directory)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(Directory))
        names.insert(entry.path().lexically_relative(Directory).string());
    return names;
}

using SaveToFileTest = ScratchDirectoryTest;

TEST_F(SaveToFileTest, WritesTheBytesToANewFileForItsOwnerOnly)
{
    const mode_t previous = ::umask(0);
    SaveToFile("DataXML.xml", Record);
    ::umask(previous);
    EXPECT_EQ(StateOf("DataXML.xml").Mode, 0600u);
    EXPECT_EQ(ReadFileBytes("DataXML.xml"), Record);
    EXPECT_EQ(Entries(Directory), std::set<std::string>{"DataXML.xml"}) << "no temporary file is left";
    EXPECT_TRUE(FileExists("DataXML.xml"));
    EXPECT_EQ(ReadWholeFile("DataXML.xml"), Record);
    EXPECT_TRUE(DeleteFileA("DataXML.xml"));
    EXPECT_FALSE(FileExists("DataXML.xml"));
}

TEST_F(SaveToFileTest, ReplacesARegularFileThatHasNoOtherName)
{
    WriteFileBytes("DataXML.xml", std::string(10000, 'z'));
    fs::permissions("DataXML.xml", fs::perms::all);
    const TNameState before = StateOf("DataXML.xml");
    SaveToFile("DataXML.xml", Record);
    const TNameState after = StateOf("DataXML.xml");
    EXPECT_EQ(after.Content, Record);
    EXPECT_EQ(after.Mode, 0600u);
    EXPECT_NE(after.Inode, before.Inode) << "a new file took the name; nothing was written into the old one";
}

// Root may write to any file, so a file root could open for writing is replaced as any other.
TEST_F(SaveToFileTest, AsRootReplacesAReadOnlyFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not run as root";
    WriteFileBytes("DataXML.xml", "root's data");
    fs::permissions("DataXML.xml", fs::perms::owner_read);
    SaveToFile("DataXML.xml", Record);
    EXPECT_EQ(ReadFileBytes("DataXML.xml"), Record);
}

class SaveRefusal : public ScratchDirectoryTest, public testing::WithParamInterface<THazard>
{
};

TEST_P(SaveRefusal, RaisesAndLeavesEveryNameAsItWas)
{
    const std::vector<fs::path> watched = GetParam().Arrange();
    const TNameState name = StateOf("DataXML.xml");
    const std::vector<TNameState> others = StatesOf(watched);
    const std::set<std::string> entries = Entries(Directory);

    const TWatchdog watchdog(GetParam().Case);
    EXPECT_EQ(RaisedMessage([] { SaveToFile("DataXML.xml", Record); }), ExpectedMessage(GetParam().Message, Directory));
    EXPECT_EQ(StateOf("DataXML.xml"), name);
    for (std::size_t i = 0; i < watched.size(); ++i)
        EXPECT_EQ(StateOf(watched[i]), others[i]) << watched[i];
    EXPECT_EQ(Entries(Directory), entries);
}

std::vector<THazard> WhatStandsBeforeTheSave()
{
    std::vector<THazard> hazards;
    for (const THazard& hazard : Hazards())
        if (!hazard.Meddle)
            hazards.push_back(hazard);
    return hazards;
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveRefusal, testing::ValuesIn(WhatStandsBeforeTheSave()), CaseName());

TEST_F(SaveToFileTest, AWritableFileInADirectoryTheUserCannotWriteKeepsItsBytes)
{
    WriteFileBytes("DataXML.xml", "the user's data");
    fs::permissions("DataXML.xml", fs::perms::all);
    {
        const TUnprivilegedUser unwritable(TUnprivilegedUser::Unwritable);
        EXPECT_EQ(RaisedMessage([] { SaveToFile("DataXML.xml", Record); }),
                  "Cannot write " + (Directory / "DataXML.xml").string() + ": Permission denied");
    }
    EXPECT_EQ(ReadFileBytes("DataXML.xml"), "the user's data");
    EXPECT_EQ(Entries(Directory), std::set<std::string>{"DataXML.xml"});
}

TEST_F(SaveToFileTest, AFailedWriteChangesNothing)
{
    WriteFileBytes("DataXML.xml", "before");
    std::string failure;
    {
        const TFileSizeLimit limit(8);
        failure = RaisedMessage([] { SaveToFile("DataXML.xml", Record); });
    }
    EXPECT_EQ(failure, "Cannot write " + (Directory / "DataXML.xml").string() + ": File too large");
    EXPECT_EQ(ReadFileBytes("DataXML.xml"), "before");
    EXPECT_EQ(Entries(Directory), std::set<std::string>{"DataXML.xml"});
}

TEST_F(SaveToFileTest, ASavedFileThatCannotBeRemovedIsReportedAndStaysKnown)
{
    SaveToFile("DataXML.xml", Record);
    {
        const TUnprivilegedUser unwritable(TUnprivilegedUser::Unwritable);
        EXPECT_EQ(RaisedMessage([] { DeleteSavedFile("DataXML.xml"); }),
                  "Cannot delete " + (Directory / "DataXML.xml").string() + ": Permission denied");
    }
    EXPECT_EQ(ReadFileBytes("DataXML.xml"), Record);
    // Still the saved file: rewritten in place, it is not read back as the one saved.
    std::fstream("DataXML.xml", std::ios::in | std::ios::out | std::ios::binary) << std::string(Record.size(), 'x');
    EXPECT_EQ(RaisedMessage([] { ReadWholeFile("DataXML.xml"); }),
              (Directory / "DataXML.xml").string() + " was replaced or removed after it was saved");
    EXPECT_EQ(RaisedMessage([] { DeleteSavedFile("DataXML.xml"); }), "no exception");
    EXPECT_EQ(Entries(Directory), std::set<std::string>{});
}

// Sets the append-only flag of Directory while it lives, where the file system and the user's rights allow.
class TAppendOnly
{
public:
    explicit TAppendOnly(const fs::path& Directory)
        : directory_(::open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        Set =
            directory_ >= 0 && ::ioctl(directory_, FS_IOC_GETFLAGS, &flags_) == 0 && ChangeFlags(flags_ | FS_APPEND_FL);
    }
    ~TAppendOnly()
    {
        if (Set)
            ChangeFlags(flags_);
        if (directory_ >= 0)
            ::close(directory_);
    }
    TAppendOnly(const TAppendOnly&) = delete;
    TAppendOnly& operator=(const TAppendOnly&) = delete;

    bool Set = false;

private:
    bool ChangeFlags(int Flags) { return ::ioctl(directory_, FS_IOC_SETFLAGS, &Flags) == 0; }

    int directory_;
    int flags_ = 0;
};

// Files can be made in such a directory, but neither renamed nor removed.
TEST_F(SaveToFileTest, AnAppendOnlyDirectoryIsRefusedBeforeAFileIsMade)
{
    WriteFileBytes("DataXML.xml", "the user's data");
    const TAppendOnly appendOnly(Directory);
    if (!appendOnly.Set)
        GTEST_SKIP() << "the directory cannot be made append-only here";
    EXPECT_EQ(RaisedMessage([] { SaveToFile("DataXML.xml", Record); }),
              "Cannot write " + (Directory / "DataXML.xml").string() +
                  ": no file can be removed from the directory (it is append-only)");
    EXPECT_EQ(Entries(Directory), std::set<std::string>{"DataXML.xml"}) << "no temporary file is left";
    EXPECT_EQ(ReadFileBytes("DataXML.xml"), "the user's data");
}

struct Intruder : TableCase
{
    std::function<void()> Act; // on DataXML.xml, after it was saved
    bool SameFile = false;     // the saved file is still under the name, changed
    bool SeenUnread = true;    // seen without reading the file: it is not the saved file, or not of its size
};

class AfterTheSave : public ScratchDirectoryTest, public testing::WithParamInterface<Intruder>
{
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        SaveToFile("DataXML.xml", Record);
        GetParam().Act();
        left = StateOf("DataXML.xml");
        replaced = (Directory / "DataXML.xml").string() + " was replaced or removed after it was saved";
    }

    TNameState left;
    std::string replaced;
};

TEST_P(AfterTheSave, AFileInTheSavedFilesPlaceIsReportedAndKept)
{
    const TWatchdog watchdog(GetParam().Case);
    if (GetParam().SeenUnread)
    {
        EXPECT_EQ(RaisedMessage([] { FileExists("DataXML.xml"); }), replaced);
    }
    EXPECT_EQ(RaisedMessage([] { ReadWholeFile("DataXML.xml"); }), replaced);
    TXMLDocument document(nullptr);
    document.SetFileName(u"DataXML.xml");
    EXPECT_EQ(RaisedMessage([&] { document.SetActive(true); }), replaced);
    EXPECT_FALSE(document.GetActive());
    if (GetParam().SameFile)
    {
        EXPECT_TRUE(DeleteFileA("DataXML.xml")) << "the file is still the one saved, and removed";
        return;
    }
    EXPECT_FALSE(DeleteFileA("DataXML.xml"));
    EXPECT_EQ(StateOf("DataXML.xml"), left);
    // Once the deletion has let go of it, the name is an ordinary name again.
    EXPECT_EQ(FileExists("DataXML.xml"), left.Kind != "nothing");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AfterTheSave,
    testing::Values(Intruder{"RenamedOver",
                             [] {
                                 WriteFileBytes("evil", "<Data><Evil>injected</Evil></Data>");
                                 fs::rename("evil", "DataXML.xml");
                             }},
                    Intruder{"Removed", [] { fs::remove("DataXML.xml"); }},
                    Intruder{"WrittenInto", [] { std::ofstream("DataXML.xml", std::ios::app) << "<!-- more -->"; },
                             true},
                    Intruder{"RewrittenInPlaceToTheSameSize",
                             [] {
                                 std::fstream file("DataXML.xml", std::ios::in | std::ios::out);
                                 file << "<Data><Evil>x</Evil></Data>";
                             },
                             true, false},
                    Intruder{"ALinkToTheSavedFile",
                             [] {
                                 fs::rename("DataXML.xml", "moved");
                                 fs::create_symlink("moved", "DataXML.xml");
                             }},
                    Intruder{"APipe",
                             [] {
                                 fs::remove("DataXML.xml");
                                 ::mkfifo("DataXML.xml", 0600);
                             }}),
    CaseName());

struct NotAFile : TableCase
{
    std::function<void()> Arrange;
};

class Reader : public ScratchDirectoryTest, public testing::WithParamInterface<NotAFile>
{
};

TEST_P(Reader, RefusesWhatIsNotARegularFileAtOnce)
{
    GetParam().Arrange();
    const TWatchdog watchdog(GetParam().Case);
    EXPECT_EQ(RaisedMessage([] { ReadWholeFile("DataXML.xml"); }), "Cannot read DataXML.xml: it is not a regular file");
}

INSTANTIATE_TEST_SUITE_P(Cases, Reader,
                         testing::Values(NotAFile{"Pipe", [] { ::mkfifo("DataXML.xml", 0600); }},
                                         NotAFile{"LinkToAPipe",
                                                  [] {
                                                      ::mkfifo("pipe", 0600);
                                                      fs::create_symlink("pipe", "DataXML.xml");
                                                  }},
                                         NotAFile{"DevZero", [] { fs::create_symlink("/dev/zero", "DataXML.xml"); }},
                                         NotAFile{"DevUrandom",
                                                  [] { fs::create_symlink("/dev/urandom", "DataXML.xml"); }}),
                         CaseName());

} // namespace
