// The process entry: its calls in order, its two error handlers and its exit
// status; and the built program, started as a session, a launcher or a shell
// may start it.
#include "Support.h"

#include <QProcess>

#include <fcntl.h>
#include <iconv.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

// Runs the program's entry function inside the test process against a scripted application object,
// and once more as the real executable. The fixture points the global Application at the script,
// whose steps log themselves and then raise if a case asks for it; the tests compare the log, the
// shown messages and the returned status. The global must be set before ProcessEntry is called and
// restored before the script is destroyed.
int ProcessEntry();

namespace {

// An application object whose steps are recorded and may be told to raise.
class TScriptedApplication : public TRecordingApplication
{
public:
    // Neither this nor Run calls the base class, so no event loop starts and ProcessEntry returns
    // by itself.
    void Initialize() override { Step("Initialize", OnInitialize); }
    void Run() override { Step("Run", OnRun); }

    std::function<void()> OnInitialize, OnCreateForm, OnRun;
    std::vector<std::string> Calls;

protected:
    // Unlike the other two steps, this one goes on to create the real form, which the normal run
    // inspects. If OnCreateForm raises, the base class is never reached.
    TForm* CreateForm(const TFormClass& InstanceClass) override
    {
        Step("CreateForm", OnCreateForm);
        return TApplication::CreateForm(InstanceClass);
    }

private:
    // The name is logged before the action runs, so a step that raises still appears: a raising
    // OnInitialize leaves {"Initialize"}. An empty action is skipped, as calling an empty
    // std::function would itself throw.
    void Step(const std::string& Name, const std::function<void()>& Action)
    {
        Calls.push_back(Name);
        if (Action)
            Action();
    }
};

class ProcessEntryTest : public testing::Test
{
protected:
    void SetUp() override { Application = &scripted; }
    // Runs while scripted still exists. The form belongs to scripted and goes with it, so Form1 is
    // cleared here rather than left pointing at a destroyed form.
    void TearDown() override
    {
        Application = &Recorder();
        Form1 = nullptr;
    }

    TScriptedApplication scripted;
};

TEST_F(ProcessEntryTest, NormalRunCreatesTheMainFormAndEndsWithZero)
{
    EXPECT_EQ(ProcessEntry(), 0);
    EXPECT_EQ(scripted.Calls, (std::vector<std::string>{"Initialize", "CreateForm", "Run"}));
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(scripted.MainForm(), Form1);
    EXPECT_EQ(Form1->Owner(), &scripted) << "the application owns the form";
    EXPECT_TRUE(scripted.Shown.empty());
}

struct Failure : TableCase
{
    // Called on the fixture's fresh application before ProcessEntry, to set the one step that
    // raises.
    std::function<void(TScriptedApplication&)> Arrange;
    std::vector<std::string> Calls;
    std::string Shown;
};

class ProcessEntryFailure : public ProcessEntryTest, public testing::WithParamInterface<Failure>
{
};

TEST_P(ProcessEntryFailure, IsShownOnceAndEndsWithOne)
{
    GetParam().Arrange(scripted);
    EXPECT_EQ(ProcessEntry(), 1);
    EXPECT_EQ(scripted.Calls, GetParam().Calls);
    // A list with one empty string is not an empty list: for foreign exceptions something must
    // still be shown, once, though with no text.
    EXPECT_EQ(scripted.Shown, std::vector<std::string>{GetParam().Shown});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessEntryFailure,
    testing::Values(Failure{"InitializeRaises",
                            [](auto& A) { A.OnInitialize = [] { throw Exception("no display"); }; },
                            {"Initialize"},
                            "no display"},
                    Failure{"CreateFormRaises",
                            [](auto& A) { A.OnCreateForm = [] { throw Exception("bad form"); }; },
                            {"Initialize", "CreateForm"},
                            "bad form"},
                    Failure{"RunRaisesADerivedException",
                            [](auto& A) {
                                // A class derived from Exception must keep its message, "derived",
                                // whereas the text of the std::runtime_error below is not shown.
                                struct EDerived : Exception
                                {
                                    EDerived() : Exception("derived") {}
                                };
                                A.OnRun = [] { throw EDerived(); };
                            },
                            {"Initialize", "CreateForm", "Run"},
                            "derived"},
                    Failure{"RunRaisesAForeignException",
                            [](auto& A) { A.OnRun = [] { throw std::runtime_error("foreign details"); }; },
                            {"Initialize", "CreateForm", "Run"},
                            ""},
                    Failure{"RunRaisesANonClass",
                            [](auto& A) { A.OnRun = [] { throw 42; }; },
                            {"Initialize", "CreateForm", "Run"},
                            ""}),
    CaseName());

// The built program, started without any display and with arguments that Qt
// would act on, which the program does not hand on.
TEST(Program, WithoutADisplayReportsItOnStandardErrorAndEndsWithOne)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes as well as the display variables, since it could select a platform that
    // needs no display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    program.setProcessEnvironment(environment);
    // If these arguments reached Qt, the offscreen platform would start without a display and the
    // expected error would not appear.
    program.start(DATAXML_EXECUTABLE, {"-platform", "offscreen", "--help"});
    // Also false when the program could not be started, or is still running after ten seconds.
    ASSERT_TRUE(program.waitForFinished(10000));
    // Checked first because the exit code means something only after a normal exit, not after a
    // crash.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains("dataxml: Cannot open a window: no X11 or Wayland display"));
}

// Text in the character set Set, as iconv converts it from UTF-8.
std::string InCharacterSet(const std::string& Text, const char* Set)
{
    const iconv_t converter = iconv_open(Set, "UTF-8");
    std::string converted(Text.size() * 2, '\0');
    char* in = const_cast<char*>(Text.data());
    char* out = converted.data();
    std::size_t inLeft = Text.size();
    std::size_t outLeft = converted.size();
    if (converter == reinterpret_cast<iconv_t>(-1) || // NOLINT(performance-no-int-to-ptr): iconv_open's failure
        iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
        throw std::runtime_error(std::string("cannot convert to ") + Set);
    iconv_close(converter);
    converted.resize(converted.size() - outLeft);
    return converted;
}

// The program's environment without a display.
QProcessEnvironment WithoutADisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        environment.remove(name);
    return environment;
}

// Sets the limit of open files in the child, before it starts the program.
void LimitOpenFiles(rlim_t Soft, rlim_t Hard)
{
    const rlimit limit{Soft, Hard};
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// How the program is started, with no display to reach, and what it says on
// standard error before it ends with status 1: every time, whatever the
// process is given; where too few files can be opened, that; in the locale's
// character set.
struct StartedWithoutADisplay : TableCase
{
    std::function<void()> InChild; // done in the child before the program starts
    QStringList Environment;       // NAME=value, added
    std::string Said;              // the bytes on standard error; empty where it is not read
    std::string Saying = {};       // or some bytes in it
};

class ProgramStarted : public testing::TestWithParam<StartedWithoutADisplay>
{
};

TEST_P(ProgramStarted, WithoutADisplaySaysWhyAndEndsWithOne)
{
    QProcess program;
    QProcessEnvironment environment = WithoutADisplay();
    environment.insert(QStringLiteral("LANGUAGE"), QString());
    for (const QString& variable : GetParam().Environment)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    program.setProcessEnvironment(environment);
    program.setChildProcessModifier(GetParam().InChild);
    program.start(DATAXML_EXECUTABLE, {});
    ASSERT_TRUE(program.waitForFinished(10000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(program.exitCode(), 1);
    const std::string said = program.readAllStandardError().toStdString();
    if (!GetParam().Said.empty())
    {
        EXPECT_EQ(said, GetParam().Said);
    }
    EXPECT_NE(said.find(GetParam().Saying), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramStarted,
                         testing::Values(
                             StartedWithoutADisplay{
                                 "InABig5Locale",
                                 [] {},
                                 {QStringLiteral("LANG=zh_TW.BIG5"), QStringLiteral("LC_ALL=")},
                                 InCharacterSet("dataxml: 無法開啟視窗：沒有可連線的 X11 或 Wayland 顯示器（xcb："
                                                "未設定 DISPLAY；wayland：未設定 XDG_RUNTIME_DIR）\n",
                                                "BIG5")},
                             // Its reader gone, a write to the pipe would end the program by SIGPIPE.
                             StartedWithoutADisplay{"WithStandardErrorAPipeThatNobodyReads",
                                                    [] {
                                                        // As a shell starts it; this process ignores SIGPIPE.
                                                        std::signal(SIGPIPE, SIG_DFL);
                                                        int unread[2];
                                                        if (::pipe(unread) == 0 && ::dup2(unread[1], 2) == 2)
                                                            ::close(unread[0]);
                                                    },
                                                    {},
                                                    ""},
                             StartedWithoutADisplay{"WithTooFewFileDescriptors",
                                                    [] { LimitOpenFiles(10, 10); },
                                                    {QStringLiteral("LANG=C.UTF-8"), QStringLiteral("LC_ALL=")},
                                                    "",
                                                    "dataxml: Too few file descriptors are free: "},
                             StartedWithoutADisplay{"WithTooFewFileDescriptorsInGerman",
                                                    [] { LimitOpenFiles(10, 10); },
                                                    {QStringLiteral("LANG=de_DE.UTF-8"), QStringLiteral("LC_ALL=")},
                                                    "",
                                                    ", das Programm braucht 64 (ulimit -n)\n"}),
                         CaseName());

// Started on Qt's offscreen platform, as a launcher or a shell may start it:
// what /proc shows of it once it is up, in its event loop; SIGTERM then
// closes it with status 0.
struct StartedOffscreen : TableCase
{
    std::function<void()> InChild;     // done in the child before the program starts
    const char* File;                  // a file of /proc/PID
    std::vector<std::string> Expected; // lines, or the targets of links, there
};

class ProgramRunning : public testing::TestWithParam<StartedOffscreen>
{
};

// True once the process Pid catches SIGTERM: its event loop has begun.
bool CatchesTerm(qint64 Pid)
{
    std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigCgt:"))
            return ((std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
    return false;
}

// The lines of the file File of /proc/Pid that hold a word of Expected's first line; for a folder (fd), the
// targets of the links in it named as Expected's.
std::vector<std::string> InProc(qint64 Pid, const std::string& File, const std::vector<std::string>& Expected)
{
    const std::filesystem::path path = "/proc/" + std::to_string(Pid) + "/" + File;
    std::vector<std::string> found;
    if (std::filesystem::is_directory(path))
    {
        std::error_code missing;
        for (const char* descriptor : {"0", "1", "2"})
            found.push_back(std::filesystem::read_symlink(path / descriptor, missing).string());
        return found;
    }
    std::ifstream lines(path);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(Expected.front().substr(0, Expected.front().find("  "))))
            found.push_back(line);
    return found;
}

TEST_P(ProgramRunning, OnOffscreenIsSetUpAndClosesOnSIGTERM)
{
    QProcess program;
    QProcessEnvironment environment = WithoutADisplay();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setChildProcessModifier(GetParam().InChild);
    program.start(DATAXML_EXECUTABLE, {});
    ASSERT_TRUE(program.waitForStarted(10000));
    for (int i = 0; i < 1000 && program.state() == QProcess::Running && !CatchesTerm(program.processId()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(CatchesTerm(program.processId())) << "the program did not come up";
    EXPECT_EQ(InProc(program.processId(), GetParam().File, GetParam().Expected), GetParam().Expected);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(program.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramRunning,
                         testing::Values(
                             // Anything that opens a file first, the X connection say, would take their places.
                             StartedOffscreen{"WithTheStandardStreamsClosed",
                                              [] {
                                                  for (int stream = 0; stream <= 2; ++stream)
                                                      ::close(stream);
                                              },
                                              "fd",
                                              {"/dev/null", "/dev/null", "/dev/null"}},
                             StartedOffscreen{
                                 "WithASoftLimitOfOpenFilesBelowTheHardOne",
                                 [] { LimitOpenFiles(10, 4096); },
                                 "limits",
                                 {"Max open files            1024                 4096                 files     "}}),
                         CaseName());

} // namespace
