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
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <thread>
#include <tuple>

namespace {

namespace fs = std::filesystem;

// These are 75 bytes, which matters to the tests below that limit the size or overwrite in place.
const std::string Record = "<?xml version=\"1.0\" encoding=\"Big5\"?>\n<Data>\n<L1>a</L1>\n<L2>b</L2>\n</Data>\n";

// Lists subdirectories too, as "outside" and "outside/secret", so comparing two sets shows a
// leftover temporary file at any depth.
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
    // With no bits masked, the mode 0600 checked below can only come from the save itself.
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
    // The old file is longer than Record and open to everyone, so leftover bytes or an inherited
    // mode would show in the checks below.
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
    // Permission checks go by the effective user; for anyone else, mode 0400 would make the save
    // fail.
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
    // Arrange must run before the snapshots, which then describe the hazard in place and not an
    // empty directory.
    const std::vector<fs::path> watched = GetParam().Arrange();
    const TNameState name = StateOf("DataXML.xml");
    const std::vector<TNameState> others = StatesOf(watched);
    const std::set<std::string> entries = Entries(Directory);

    const TWatchdog watchdog(GetParam().Case);
    // RaisedMessage gives "no exception" when nothing is raised, so a save that goes through fails
    // this comparison too.
    EXPECT_EQ(RaisedMessage([] { SaveToFile("DataXML.xml", Record); }), ExpectedMessage(GetParam().Message, Directory));
    EXPECT_EQ(StateOf("DataXML.xml"), name);
    for (std::size_t i = 0; i < watched.size(); ++i)
        EXPECT_EQ(StateOf(watched[i]), others[i]) << watched[i];
    // Catches a temporary file left beside the name, which the snapshots of known names would
    // miss.
    EXPECT_EQ(Entries(Directory), entries);
}

// Leaves out the rows with Meddle: without their hook nothing stands in the way, and a direct
// SaveToFile would raise nothing.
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
    // The file itself may be written by anyone, so the refusal can only come from the directory,
    // and falling back to writing in place would show as changed bytes.
    fs::permissions("DataXML.xml", fs::perms::all);
    {
        // The block ends before the checks below, which then run with the usual rights.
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
        // At most the first 8 of Record's 75 bytes fit, and a write beyond them fails with "File
        // too large". The old content must survive, so the new bytes may not go into the old file.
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
    // Still the saved file: rewritten in place, it is not read back as the one saved, and it is kept.
    std::fstream("DataXML.xml", std::ios::in | std::ios::out | std::ios::binary) << std::string(Record.size(), 'x');
    const std::string replaced = (Directory / "DataXML.xml").string() + " was replaced or removed after it was saved";
    EXPECT_EQ(RaisedMessage([] { ReadWholeFile("DataXML.xml"); }), replaced);
    EXPECT_EQ(RaisedMessage([] { DeleteSavedFile("DataXML.xml"); }), replaced);
    EXPECT_EQ(ReadFileBytes("DataXML.xml"), std::string(Record.size(), 'x'));
}

// Sets the append-only flag of Directory while it lives, where the file system and the user's rights allow.
class TAppendOnly
{
public:
    // The flags are read and set through an open descriptor, which the object keeps until it is
    // destroyed.
    explicit TAppendOnly(const fs::path& Directory)
        : directory_(::open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // The steps stop at the first failure and Set stays false, so a test must check Set before
        // it relies on the flag. The original flags remain in flags_ for the destructor.
        Set =
            directory_ >= 0 && ::ioctl(directory_, FS_IOC_GETFLAGS, &flags_) == 0 && ChangeFlags(flags_ | FS_APPEND_FL);
    }
    // While the flag is on, nothing in the directory can be removed, so any clean-up of it has to
    // come after this.
    ~TAppendOnly()
    {
        if (Set)
            ChangeFlags(flags_);
        if (directory_ >= 0)
            ::close(directory_);
    }
    // A copy would restore the flags early and close the same descriptor twice.
    TAppendOnly(const TAppendOnly&) = delete;
    TAppendOnly& operator=(const TAppendOnly&) = delete;

    bool Set = false;

private:
    // The call replaces the whole set of flags, so callers pass the old ones along with any they
    // add.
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
    // A temporary file made here could not be removed again, so the refusal has to come before one
    // is created.
    EXPECT_EQ(Entries(Directory), std::set<std::string>{"DataXML.xml"}) << "no temporary file is left";
    EXPECT_EQ(ReadFileBytes("DataXML.xml"), "the user's data");
}

struct Intruder : TableCase
{
    std::function<void()> Act; // on DataXML.xml, after it was saved
    bool SeenUnread = true;    // seen without reading the file: it is not the saved file, or not of its size
};

// The intruder acts on the file in the working directory as it stands, or
// after another program has moved that directory away and put a directory
// of its own in its place.
class AfterTheSave : public ScratchDirectoryTest, public testing::WithParamInterface<std::tuple<Intruder, bool>>
{
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        SaveToFile("DataXML.xml", Record);
        if (std::get<bool>(GetParam()))
            moved = MoveAwayAndReplace(Directory);
        std::get<Intruder>(GetParam()).Act();
        left = StateOf("DataXML.xml");
        // Named as the user knew it when it was saved.
        replaced = (Directory / "DataXML.xml").string() + " was replaced or removed after it was saved";
    }

    void TearDown() override
    {
        if (!moved.empty())
        {
            EXPECT_EQ(ReadFileBytes(Directory / "DataXML.xml"), OtherProgramsRecord) << "the other program's file";
            fs::remove_all(moved);
        }
        ScratchDirectoryTest::TearDown();
    }

    fs::path moved;
    TNameState left;
    std::string replaced;
};

// Rewritten in place, the file holds another program's bytes: it is kept, as
// a file put in its place is.
TEST_P(AfterTheSave, AFileInTheSavedFilesPlaceIsReportedAndKept)
{
    const Intruder& intruder = std::get<Intruder>(GetParam());
    const TWatchdog watchdog(intruder.Case);
    if (intruder.SeenUnread)
    {
        EXPECT_EQ(RaisedMessage([] { FileExists("DataXML.xml"); }), replaced);
    }
    EXPECT_EQ(RaisedMessage([] { ReadWholeFile("DataXML.xml"); }), replaced);
    TXMLDocument document(nullptr);
    document.SetFileName(u"DataXML.xml");
    EXPECT_EQ(RaisedMessage([&] { document.SetActive(true); }), replaced);
    EXPECT_FALSE(document.GetActive());
    EXPECT_FALSE(DeleteFileA("DataXML.xml"));
    EXPECT_EQ(StateOf("DataXML.xml"), left);
    // Once the deletion has let go of it, the name is an ordinary name again.
    EXPECT_EQ(FileExists("DataXML.xml"), left.Kind != "nothing");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AfterTheSave,
    testing::Combine(testing::Values(Intruder{"RenamedOver",
                                              [] {
                                                  WriteFileBytes("evil", "<Data><Evil>injected</Evil></Data>");
                                                  fs::rename("evil", "DataXML.xml");
                                              }},
                                     Intruder{"Removed", [] { fs::remove("DataXML.xml"); }},
                                     Intruder{"WrittenInto",
                                              [] { std::ofstream("DataXML.xml", std::ios::app) << "<!-- more -->"; }},
                                     Intruder{"RewrittenInPlaceToTheSameSize",
                                              [] {
                                                  std::fstream file("DataXML.xml", std::ios::in | std::ios::out);
                                                  file << "<Data><Evil>x</Evil></Data>";
                                              },
                                              false},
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
                     testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<Intruder, bool>>& Info) {
        return std::string(std::get<Intruder>(Info.param).Case) +
               (std::get<bool>(Info.param) ? "InAMovedDirectory" : "");
    });

// The working directory moved away after the save, and another directory with
// a DataXML.xml in its place: the saved file is read back and removed where it
// was saved, the other file is never read, and nothing of the saved file is
// held afterwards.
TEST_F(SaveToFileTest, ASavedFileIsReadBackAndRemovedInTheDirectoryItWasSavedIn)
{
    SaveToFile("DataXML.xml", Record);
    const fs::path moved = MoveAwayAndReplace(Directory);
    EXPECT_TRUE(FileExists("DataXML.xml"));
    EXPECT_EQ(ReadWholeFile("DataXML.xml"), Record);
    EXPECT_TRUE(DeleteFileA("DataXML.xml"));
    EXPECT_EQ(Entries(moved), std::set<std::string>{});
    EXPECT_EQ(ReadFileBytes(Directory / "DataXML.xml"), OtherProgramsRecord);
    EXPECT_EQ(FilesHeldOpen("DataXML.xml"), std::vector<std::string>{});
    fs::remove_all(moved);
}

// A save killed outright while it writes (by the file-size limit's signal,
// which the application object otherwise ignores) leaves no file under a
// lasting name. Where the file system has no unnamed files, the file it left
// under a partial name is removed by the next save beside it.
struct Killed : TableCase
{
    bool Unnamed;                     // the file system has unnamed files
    std::size_t LeftUnderPartialName; // files the killed save leaves
};

// While it lives, the file functions write as on a file system without unnamed files.
class TWithoutUnnamedFiles
{
public:
    explicit TWithoutUnnamedFiles(bool Without = true) { SetUnnamedFilesUsed(!Without); }
    TWithoutUnnamedFiles(const TWithoutUnnamedFiles&) = delete;
    TWithoutUnnamedFiles& operator=(const TWithoutUnnamedFiles&) = delete;
    ~TWithoutUnnamedFiles() { SetUnnamedFilesUsed(true); }
};

class KilledWhileWriting : public ScratchDirectoryTest, public testing::WithParamInterface<Killed>
{
};

TEST_P(KilledWhileWriting, LeavesNoFileThatTheNextSaveKeeps)
{
    const TWithoutUnnamedFiles named(!GetParam().Unnamed);
    const int signal = SignalThatEnded([] {
        std::signal(SIGXFSZ, SIG_DFL);
        const TFileSizeLimit limit(4096);
        SaveToFile("DataXML.xml", std::string(100000, 'x'));
    });
    ASSERT_EQ(signal, SIGXFSZ);
    const std::set<std::string> left = Entries(Directory);
    EXPECT_EQ(left.size(), GetParam().LeftUnderPartialName);
    for (const std::string& name : left)
        EXPECT_TRUE(name.starts_with("DataXML.xml.partial-")) << name;
    SaveToFile("DataXML.xml", Record);
    EXPECT_TRUE(DeleteFileA("DataXML.xml"));
    EXPECT_EQ(Entries(Directory), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledWhileWriting,
                         testing::Values(Killed{"WritingAnUnnamedFile", true, 0},
                                         Killed{"WritingUnderAPartialName", false, 1}),
                         CaseName());

// Another copy of the program, on a file system without unnamed files, held
// up while it writes: its file under a partial name stays its own while it
// lives, and goes with the next save once it has been killed.
TEST_F(SaveToFileTest, APartialFileOfAWriterThatLivesIsLeftToIt)
{
    const TWithoutUnnamedFiles named;
    TChildProcess writer([] {
        // Held up for good once it writes past the limit.
        std::signal(SIGXFSZ, [](int) {
            while (true)
                ::pause();
        });
        const TFileSizeLimit limit(4096);
        SaveToFile("DataXML.xml", std::string(100000, 'x'));
    });
    std::set<std::string> partial;
    for (int i = 0; i < 1000 && partial.empty(); ++i)
    {
        for (const std::string& name : Entries(Directory))
            if (fs::file_size(name) == 4096)
                partial.insert(name);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(partial.size(), 1u) << "the writer wrote no partial file";
    SaveToFile("DataXML.xml", Record);
    EXPECT_TRUE(DeleteFileA("DataXML.xml"));
    EXPECT_EQ(Entries(Directory), partial) << "the living writer's file";
    writer.Kill();
    writer.Ended();
    SaveToFile("DataXML.xml", Record);
    EXPECT_TRUE(DeleteFileA("DataXML.xml"));
    EXPECT_EQ(Entries(Directory), std::set<std::string>{}) << "the killed writer's file";
}

// What a save leaves of the files beside the scratch file's name that look
// like one a killed save left: only a file of the user's own, for the user
// alone, under a name of exactly that form, that no living writer holds
// locked, goes.
struct Beside : TableCase
{
    std::function<int()> Arrange; // a descriptor to hold open during the save, or -1
    bool Removed;
};

class PartialNames : public ScratchDirectoryTest, public testing::WithParamInterface<Beside>
{
};

TEST_P(PartialNames, AreRemovedOnlyWhenTheirWriterLeftThem)
{
    if (std::string_view(GetParam().Case) == "AnotherUsersFile" && ::getuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user's";
    const int held = GetParam().Arrange();
    const std::set<std::string> before = Entries(Directory);
    const TNameState partial = StateOf("DataXML.xml.partial-Ab12Cd");
    {
        const TWatchdog watchdog(GetParam().Case);
        SaveToFile("DataXML.xml", Record);
    }
    EXPECT_TRUE(DeleteFileA("DataXML.xml"));
    if (held >= 0)
        ::close(held);
    if (GetParam().Removed)
    {
        std::set<std::string> expected = before;
        expected.erase("DataXML.xml.partial-Ab12Cd");
        EXPECT_EQ(Entries(Directory), expected);
        return;
    }
    EXPECT_EQ(Entries(Directory), before);
    EXPECT_EQ(StateOf("DataXML.xml.partial-Ab12Cd"), partial);
}

// A file under the name DataXML.xml.partial-Ab12Cd, with Bytes, for its owner alone.
int Leave(const std::string& Name = "DataXML.xml.partial-Ab12Cd", const std::string& Bytes = "half a record")
{
    WriteFileBytes(Name, Bytes);
    fs::permissions(Name, fs::perms::owner_read | fs::perms::owner_write);
    return -1;
}

INSTANTIATE_TEST_SUITE_P(Cases, PartialNames,
                         testing::Values(Beside{"AFileAKilledWriterLeft", [] { return Leave(); }, true},
                                         Beside{"AFileALivingWriterHoldsLocked",
                                                [] {
                                                    Leave();
                                                    const int file =
                                                        ::open("DataXML.xml.partial-Ab12Cd", O_RDONLY | O_CLOEXEC);
                                                    ::flock(file, LOCK_EX);
                                                    return file;
                                                },
                                                false},
                                         Beside{"AnEmptyFileJustMade",
                                                [] { return Leave("DataXML.xml.partial-Ab12Cd", ""); }, false},
                                         Beside{"AFileOthersMayRead",
                                                [] {
                                                    Leave();
                                                    fs::permissions("DataXML.xml.partial-Ab12Cd",
                                                                    fs::perms::others_read, fs::perm_options::add);
                                                    return -1;
                                                },
                                                false},
                                         Beside{"AFileWithAnotherName",
                                                [] {
                                                    Leave();
                                                    fs::create_hard_link("DataXML.xml.partial-Ab12Cd", "kept.xml");
                                                    return -1;
                                                },
                                                false},
                                         Beside{"AnotherUsersFile",
                                                [] {
                                                    Leave();
                                                    if (::chown("DataXML.xml.partial-Ab12Cd", 65534, 65534) != 0)
                                                        throw std::runtime_error("chown");
                                                    return -1;
                                                },
                                                false},
                                         Beside{"ASymbolicLink",
                                                [] {
                                                    Leave("kept.xml");
                                                    fs::create_symlink("kept.xml", "DataXML.xml.partial-Ab12Cd");
                                                    return -1;
                                                },
                                                false},
                                         Beside{"APipe",
                                                [] {
                                                    ::mkfifo("DataXML.xml.partial-Ab12Cd", 0600);
                                                    return -1;
                                                },
                                                false},
                                         Beside{"ADirectory",
                                                [] {
                                                    fs::create_directory("DataXML.xml.partial-Ab12Cd");
                                                    return -1;
                                                },
                                                false},
                                         Beside{"ANameOfAnotherForm",
                                                [] {
                                                    Leave("DataXML.xml.partial-Ab12C");
                                                    Leave("DataXML.xml.backup");
                                                    Leave("DataXML.xml.partial-Ab12Cd.xml");
                                                    Leave("Other.xml.partial-Ab12Cd");
                                                    return -1;
                                                },
                                                false}),
                         CaseName());

struct NotAFile : TableCase
{
    std::function<void()> Arrange;
};

class Reader : public ScratchDirectoryTest, public testing::WithParamInterface<NotAFile>
{
};

// Nothing is saved beforehand, so the message speaks of the kind of file and not of a replaced
// one, and it gives the name as passed, without the directory.
TEST_P(Reader, RefusesWhatIsNotARegularFileAtOnce)
{
    GetParam().Arrange();
    // A reader that opened the pipe would wait for a writer, and one that read a device would
    // never reach an end; the watchdog turns either into a failure.
    const TWatchdog watchdog(GetParam().Case);
    EXPECT_EQ(RaisedMessage([] { ReadWholeFile("DataXML.xml"); }), "Cannot read DataXML.xml: it is not a regular file");
}

INSTANTIATE_TEST_SUITE_P(Cases, Reader,
                         testing::Values(NotAFile{"Pipe", [] { ::mkfifo("DataXML.xml", 0600); }},
                                         NotAFile{"LinkToAPipe",
                                                  [] {
                                                      ::mkfifo("pipe", 0600);
                                                      // A link is judged here by what it leads to, so this
                                                      // case expects the same message as the bare pipe.
                                                      fs::create_symlink("pipe", "DataXML.xml");
                                                  }},
                                         NotAFile{"DevZero", [] { fs::create_symlink("/dev/zero", "DataXML.xml"); }},
                                         NotAFile{"DevUrandom",
                                                  [] { fs::create_symlink("/dev/urandom", "DataXML.xml"); }}),
                         CaseName());

} // namespace
