/*
 * Sets up trouble around the scratch file DataXML.xml and observes what a click makes of it. Each
 * row of Hazards prepares the current directory and returns the paths to watch; a test takes their
 * StateOf before and after the click and compares, while TAfterFileStep can act between the file's
 * steps. The hook, the file size limit and the change of user affect the whole process until their
 * objects are destroyed, so these belong in a scope around just the action under test.
 */
#include "FileHazards.h"

#include "Support.h"

#include "FileSteps_p.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

// Uses lstat, so a link is described itself and not its target. The inode tells a replaced file
// from an untouched one with the same bytes. Only a regular file is read: opening a pipe would
// wait for a writer, and /dev/zero has no end.
TNameState StateOf(const fs::path& Name)
{
    struct stat status
    {
    };
    if (::lstat(Name.c_str(), &status) != 0)
        return {"nothing"};
    // The mask drops the file type: 0100600 becomes 0600. The kind "device" stays for whatever no
    // branch below matches.
    TNameState state{"device", status.st_ino, static_cast<unsigned>(status.st_mode & 07777)};
    if (S_ISREG(status.st_mode))
        state = {"file", status.st_ino, state.Mode, ReadFileBytes(Name)};
    else if (S_ISLNK(status.st_mode))
        state = {"link", status.st_ino, 0, fs::read_symlink(Name).string()};
    else if (S_ISFIFO(status.st_mode))
        state.Kind = "pipe";
    else if (S_ISDIR(status.st_mode))
        state.Kind = "directory";
    return state;
}

std::vector<TNameState> StatesOf(const std::vector<fs::path>& Names)
{
    std::vector<TNameState> states;
    states.reserve(Names.size());
    for (const fs::path& name : Names)
        states.push_back(StateOf(name));
    return states;
}

// GoogleTest calls this to show a state in a failed comparison. Without std::dec the stream would
// go on printing in octal.
void PrintTo(const TNameState& State, std::ostream* Out)
{
    *Out << State.Kind << " inode " << State.Inode << " mode " << std::oct << State.Mode << std::dec << " \""
         << State.Content.substr(0, 80) << "\"";
}

namespace {

const char* const Link = "Cannot write @: it is a symbolic link";
const char* const Replaced = "@ was replaced or removed after it was saved";

void MakePipe(const char* Name)
{
    if (::mkfifo(Name, 0600) != 0)
        throw std::runtime_error(std::string("mkfifo ") + Name);
}

// Puts another file in the place of Name in one step, as a rename by another process would.
void SwapInAnotherFile(const std::string& Name)
{
    // The rename replaces the name atomically and brings a new inode, whereas writing to Name
    // itself would keep the old one.
    WriteFileBytes("evil.tmp", R"(<?xml version="1.0"?><Data><Evil>injected</Evil></Data>)");
    fs::rename("evil.tmp", Name);
}

std::vector<fs::path> LinkTo(const fs::path& Target)
{
    fs::create_symlink(Target, "DataXML.xml");
    return {};
}

} // namespace

std::vector<THazard> Hazards()
{
    return {
        {"LinkToASecretFile",
         [] {
             fs::create_directory("outside");
             WriteFileBytes("outside/secret", "the user's secret");
             fs::permissions("outside/secret", fs::perms::owner_read | fs::perms::owner_write);
             fs::create_symlink("outside/secret", "DataXML.xml");
             return std::vector<fs::path>{"outside/secret"};
         },
         Link},
        {"DanglingLink",
         [] {
             // The target does not exist, so its state is "nothing" before the click; a file made
             // through the link would change that.
             fs::create_symlink("made-through-the-link", "DataXML.xml");
             return std::vector<fs::path>{"made-through-the-link"};
         },
         Link},
        {"HardLinkToAnotherName",
         [] {
             // Both names share one inode, so a write in place through DataXML.xml would change
             // other.xml too.
             WriteFileBytes("other.xml", "<other>data of another name</other>");
             fs::create_hard_link("other.xml", "DataXML.xml");
             return std::vector<fs::path>{"other.xml"};
         },
         "Cannot write @: the file has other names as well"},
        {"Pipe",
         [] {
             // A plain open of a pipe for writing waits for a reader, so a click that did so would
             // hang until the test's TWatchdog ends the run.
             MakePipe("DataXML.xml");
             return std::vector<fs::path>{};
         },
         "Cannot write @: it is a named pipe"},
        {"LinkToAPipe",
         [] {
             MakePipe("pipe");
             fs::create_symlink("pipe", "DataXML.xml");
             return std::vector<fs::path>{"pipe"};
         },
         Link},
        {"LinkToDevZero", [] { return LinkTo("/dev/zero"); }, Link},
        {"LinkToDevUrandom", [] { return LinkTo("/dev/urandom"); }, Link},
        {"LinkToDevFull", [] { return LinkTo("/dev/full"); }, Link},
        {"Directory",
         [] {
             fs::create_directory("DataXML.xml");
             WriteFileBytes("DataXML.xml/inside", "kept");
             return std::vector<fs::path>{"DataXML.xml/inside"};
         },
         "Cannot write @: Is a directory"},
        {"SwappedBetweenSaveAndLoad", [] { return std::vector<fs::path>{}; }, Replaced, SwapInAnotherFile},
        {"RemovedBetweenSaveAndLoad", [] { return std::vector<fs::path>{}; }, Replaced,
         [](const std::string& Name) { fs::remove(Name); }},
        {"SwappedAfterTheReadBack", [] { return std::vector<fs::path>{}; }, Replaced, SwapInAnotherFile,
         TFileStep::Read},
        {"RemovedAfterTheReadBack", [] { return std::vector<fs::path>{}; }, Replaced,
         [](const std::string& Name) { fs::remove(Name); }, TFileStep::Read},
    };
}

// Only the first @ is replaced: with /tmp/t, "@ was replaced" becomes "/tmp/t/DataXML.xml was
// replaced".
std::string ExpectedMessage(const char* Message, const fs::path& Directory)
{
    std::string message = Message;
    const std::size_t at = message.find('@');
    return at == std::string::npos ? message : message.replace(at, 1, (Directory / "DataXML.xml").string());
}

const char* const OtherProgramsRecord = R"(<?xml version="1.0"?><Data><Other>another program's</Other></Data>)";

fs::path MoveAwayAndReplace(const fs::path& Directory)
{
    fs::path moved = Directory;
    // += appends without a separator, so /tmp/t gives /tmp/t.moved beside it; /= would name a
    // place inside the directory being moved.
    moved += ".moved";
    fs::rename(Directory, moved);
    fs::create_directory(Directory);
    WriteFileBytes(Directory / "DataXML.xml", OtherProgramsRecord);
    return moved;
}

// A file deleted while open is found too: its link then reads as the old path followed by "
// (deleted)".
std::vector<std::string> FilesHeldOpen(const std::string& Part)
{
    std::vector<std::string> held;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
        if (const fs::path target = fs::read_symlink(entry.path(), ignored);
            target.string().find(Part) != std::string::npos)
            held.push_back(target.string());
    return held;
}

TChildProcess::TChildProcess(const std::function<void()>& Action) : pid_(::fork())
{
    if (pid_ < 0)
        throw std::runtime_error("cannot start a child process");
    if (pid_ == 0)
    {
        Action();
        // Ends the child without destructors or exit handlers, so it does not carry on with its
        // copy of the test run.
        std::_Exit(0);
    }
}

TChildProcess::~TChildProcess()
{
    if (pid_ > 0)
    {
        // Without the kill, waitpid would block for as long as the child runs.
        Kill();
        ::waitpid(pid_, nullptr, 0);
    }
}

int TChildProcess::Ended()
{
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_)
        throw std::runtime_error("the child process has ended already");
    // Keeps the destructor from signalling a process number that the system may have reused, and
    // makes a second call throw.
    pid_ = 0;
    // A child ended by Kill gives 9; one that exits gives 0, whatever its status.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

void TChildProcess::Kill()
{
    ::kill(pid_, SIGKILL);
}

int SignalThatEnded(const std::function<void()>& Action)
{
    return TChildProcess(Action).Ended();
}

TAfterFileStep::TAfterFileStep(TFileStep Step, std::function<void(const std::string& Name)> Action)
{
    SetFileStepHook([Step, action = std::move(Action)](TFileStep Done, const std::string& Name) {
        if (Done == Step)
            action(Name);
    });
}

// Clears the hook rather than restoring an earlier one, so two of these must not overlap.
TAfterFileStep::~TAfterFileStep()
{
    SetFileStepHook(nullptr);
}

namespace {

long ResidentMegaBytes()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    // For example, 25600 pages of 4096 bytes give 100.
    return resident * ::sysconf(_SC_PAGESIZE) / (1024L * 1024L);
}

} // namespace

// The constructing thread measures start before the watching thread begins, so only growth from
// then on counts towards MegaBytes.
TWatchdog::TWatchdog(std::string What, int Seconds, long MegaBytes)
    : thread_([what = std::move(What), Seconds, MegaBytes, start = ResidentMegaBytes()](const std::stop_token& Stop) {
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
          while (!Stop.stop_requested())
          {
              const char* failure = std::chrono::steady_clock::now() > deadline ? "did not return in time"
                                    : ResidentMegaBytes() - start > MegaBytes   ? "grew the resident memory"
                                                                                : nullptr;
              if (failure != nullptr)
              {
                  std::fprintf(stderr, "FAILED: %s %s\n", what.c_str(), failure);
                  // Ends the whole process, since a click stuck in a system call cannot be made to
                  // return from this thread.
                  std::_Exit(1);
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
      })
{
}

TWatchdog::~TWatchdog() = default;

TFileSizeLimit::TFileSizeLimit(rlim_t Bytes)
{
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    // The hard limit stays as it was, because without privilege it could not be raised again.
    const rlimit limit{Bytes, previous_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

TFileSizeLimit::~TFileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &previous_);
}

namespace {

constexpr uid_t Nobody = 65534;

} // namespace

// For root, only the effective user changes; the real one stays 0, which lets the destructor
// switch back. The chown must come before seteuid, as nobody may not give files away. Any other
// user merely loses write permission on the directory, and only for Unwritable.
TUnprivilegedUser::TUnprivilegedUser(TDirectory Directory) : directory_(fs::current_path()), access_(Directory)
{
    if (::getuid() != 0)
    {
        if (access_ == Unwritable)
            fs::permissions(directory_, fs::perms::owner_read | fs::perms::owner_exec);
        return;
    }
    // Root's own directory, mode 0755, is one that nobody may not write to.
    if ((access_ == Writable && ::chown(directory_.c_str(), Nobody, static_cast<gid_t>(-1)) != 0) ||
        ::seteuid(Nobody) != 0)
        throw std::runtime_error("cannot act as the user nobody");
}

TUnprivilegedUser::~TUnprivilegedUser()
{
    if (::getuid() != 0)
    {
        // Sets mode 0700, whatever the mode was before.
        if (access_ == Unwritable)
            fs::permissions(directory_, fs::perms::owner_all);
        return;
    }
    if (::seteuid(0) != 0)
        std::abort(); // the tests that follow would run as nobody
}

uid_t TUnprivilegedUser::Id()
{
    // Gives the same answer while a TUnprivilegedUser lives, since getuid reads the real user.
    return ::getuid() == 0 ? Nobody : ::getuid();
}
