// The working directory that a launcher names: made private where it is
// missing, entered, and refused in words where it cannot be.
#include "Support.h"

#include "WorkingDirectory_p.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace {

class WorkingDirectoryTest : public ScratchDirectoryTest
{
protected:
    void TearDown() override
    {
        unsetenv(WorkingDirectoryVariable);
        ScratchDirectoryTest::TearDown();
    }

    // Names Directory, under the scratch directory, and enters it.
    void Enter(const std::filesystem::path& Directory)
    {
        setenv(WorkingDirectoryVariable, Directory.c_str(), 1);
        EnterNamedWorkingDirectory();
    }

    static unsigned Mode(const std::filesystem::path& Path)
    {
        struct stat status
        {
        };
        return ::stat(Path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
    }
};

TEST_F(WorkingDirectoryTest, AMissingDirectoryIsMadePrivateWithThoseAboveItAndEntered)
{
    const std::filesystem::path named = Directory / "cache" / "dataxml";
    Enter(named);
    EXPECT_EQ(std::filesystem::current_path(), named);
    EXPECT_EQ(Mode(named), 0700u);
    EXPECT_EQ(Mode(Directory / "cache"), 0700u) << "a missing directory above it";
}

TEST_F(WorkingDirectoryTest, AnExistingDirectoryIsEnteredAsItIs)
{
    const std::filesystem::path named = Directory / "shared";
    std::filesystem::create_directory(named);
    ::chmod(named.c_str(), 0755);
    Enter(named);
    EXPECT_EQ(std::filesystem::current_path(), named);
    EXPECT_EQ(Mode(named), 0755u);
}

TEST_F(WorkingDirectoryTest, NoneNamedLeavesTheWorkingDirectoryAlone)
{
    for (const char* named : {static_cast<const char*>(nullptr), ""})
    {
        if (named == nullptr)
            unsetenv(WorkingDirectoryVariable);
        else
            setenv(WorkingDirectoryVariable, named, 1);
        EnterNamedWorkingDirectory();
        EXPECT_EQ(std::filesystem::current_path(), Directory) << (named == nullptr ? "unset" : "empty");
    }
}

// Where a file stands in the way, as when ~/.cache is a file, which no
// permission changes (for root too).
TEST_F(WorkingDirectoryTest, ADirectoryThatCannotBeMadeIsReportedByNameAndReason)
{
    WriteFileBytes(Directory / "cache", "a file");
    const std::filesystem::path named = Directory / "cache" / "dataxml";
    EXPECT_EQ(RaisedMessage([&] { Enter(named); }),
              "Cannot use the working directory " + named.string() + ": Not a directory");
    EXPECT_EQ(std::filesystem::current_path(), Directory);
}

} // namespace
