// The process entry: its calls in order, its two error handlers and its exit status.
#include "Support.h"

#include <QProcess>

#include <functional>
#include <stdexcept>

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

} // namespace
