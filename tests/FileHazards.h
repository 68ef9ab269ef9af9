// What a working directory that is not the program's alone can hold under
// the scratch file's name, and the tools to watch what a click does with it:
// snapshots of names, a deadline with a memory bound, an outsider acting
// between the save and the load, and a directory the user cannot write to.
#pragma once

#include "TableCase.h"

#include "FileSteps_p.h"

#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// What stands under a name: nothing, or its kind, inode and mode, and a
// link's target or a regular file's bytes. Taking it never follows a link
// and never opens anything but a regular file.
struct TNameState
{
    std::string Kind = {}; // "nothing", "file", "link", "pipe", "device", "directory"
    ino_t Inode = 0;
    unsigned Mode = 0;
    std::string Content = {}; // a link's target, a regular file's bytes

    bool operator==(const TNameState&) const = default;
};
TNameState StateOf(const std::filesystem::path& Name);
std::vector<TNameState> StatesOf(const std::vector<std::filesystem::path>& Names);
void PrintTo(const TNameState& State, std::ostream* Out);

// One case of the table: what is put in place, and which other names the
// save and load must leave exactly as they are.
struct THazard : TableCase
{
    // Sets up the case in the working directory; the names it returns are watched.
    std::function<std::vector<std::filesystem::path>()> Arrange;
    // The click's message; "@" stands for the full path of the scratch file.
    const char* Message;
    // Runs after the step When (as another process would), or nothing.
    std::function<void(const std::string& Name)> Meddle = {};
    TFileStep When = TFileStep::Saved;
};

// The rows of the table.
std::vector<THazard> Hazards();

// Message with "@" replaced by the full path of DataXML.xml in Directory.
std::string ExpectedMessage(const char* Message, const std::filesystem::path& Directory);

// What another program does to a working directory mid-click: moves it away
// to Directory.moved, which it returns, and puts a directory of its own in its
// place, with a DataXML.xml of its own, which holds OtherProgramsRecord.
std::filesystem::path MoveAwayAndReplace(const std::filesystem::path& Directory);
extern const char* const OtherProgramsRecord;

// The files that the process holds open whose names, as /proc gives them,
// hold Part ("DataXML.xml (deleted)", say).
std::vector<std::string> FilesHeldOpen(const std::string& Part);

// A child process that runs Action, as another copy of the program would,
// and ends; killed outright (SIGKILL) when destroyed before it has ended.
class TChildProcess
{
public:
    explicit TChildProcess(const std::function<void()>& Action);
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;
    ~TChildProcess();

    // Waits for its end; the signal that ended it, or 0 when it ended by itself.
    int Ended();
    void Kill();

private:
    pid_t pid_;
};

// Runs Action in a child process; the signal that ended it, or 0.
int SignalThatEnded(const std::function<void()>& Action);

// Runs Action(Name) after every Step of the file functions while it lives.
class TAfterFileStep
{
public:
    TAfterFileStep(TFileStep Step, std::function<void(const std::string& Name)> Action);
    TAfterFileStep(const TAfterFileStep&) = delete;
    TAfterFileStep& operator=(const TAfterFileStep&) = delete;
    ~TAfterFileStep();
};

// Ends the test process with a message when, before it is destroyed, Seconds
// pass or the resident memory grows by more than MegaBytes: a hang or a read
// without end fails the test instead of stalling or exhausting the machine.
class TWatchdog
{
public:
    explicit TWatchdog(std::string What, int Seconds = 10, long MegaBytes = 256);
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;
    ~TWatchdog();

private:
    std::jthread thread_;
};

// Lets the process write no file larger than Bytes while it lives: a write
// past that fails, as on a full disk, since the application object has the
// signal that would end the process (SIGXFSZ) ignored.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t Bytes);
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
    ~TFileSizeLimit();

private:
    rlimit previous_{};
};

// While it lives, the process acts as a user to whom file permissions apply,
// with or without the right to write to the working directory. Root may
// write anywhere, so as root the process acts as the user nobody instead, to
// whom a writable directory is given; otherwise the process stays who it is,
// and an unwritable directory loses its write permission.
class TUnprivilegedUser
{
public:
    enum TDirectory { Writable, Unwritable };

    explicit TUnprivilegedUser(TDirectory Directory);
    TUnprivilegedUser(const TUnprivilegedUser&) = delete;
    TUnprivilegedUser& operator=(const TUnprivilegedUser&) = delete;
    ~TUnprivilegedUser();

    // The user that the process acts as while one lives.
    static uid_t Id();

private:
    std::filesystem::path directory_;
    TDirectory access_;
};
