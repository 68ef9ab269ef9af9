// The built program started where its window cannot open: whatever the
// environment names, it says why on standard error and ends with status 1,
// where the toolkit alone would abort the process.
#include "Support.h"

#include <QProcess>
#include <QTemporaryDir>

#include <map>

namespace {

// A value that stands for an empty directory of the test's own.
constexpr const char* PrivateDirectory = "<private directory>";

struct Environment
{
    const char* Case;
    std::map<QString, QString> Variables; // set on top of an environment without any display
    const char* Reasons;                  // what the message gives in parentheses
};

void PrintTo(const Environment& E, std::ostream* Out)
{
    *Out << E.Case;
}

class PlatformTest : public testing::TestWithParam<Environment>
{
};

TEST_P(PlatformTest, WithoutAReachableDisplaySaysWhyAndEndsWithOne)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM",
                             "QT_QPA_PLATFORM_PLUGIN_PATH"})
        environment.remove(name);
    for (const auto& [name, value] : GetParam().Variables)
        environment.insert(name, value == PrivateDirectory ? runtime.path() : value);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(DATAXML_EXECUTABLE, {});
    ASSERT_TRUE(program.waitForFinished(10000));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("dataxml: Cannot open a window: no X11 or Wayland display can be "
                                               "reached (%1)\n")
                                    .arg(QString::fromUtf8(GetParam().Reasons))))
        << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Environments, PlatformTest,
    testing::Values(
        Environment{"NothingSet", {}, "xcb: DISPLAY is empty; wayland: XDG_RUNTIME_DIR is not set"},
        Environment{"NoServerOnEither",
                    {{"DISPLAY", ":9999"}, {"XDG_RUNTIME_DIR", PrivateDirectory}},
                    "xcb: the X11 display \":9999\" cannot be reached; "
                    "wayland: the Wayland display \"wayland-0\" cannot be reached"},
        Environment{
            "NamedWaylandDisplayAbsent",
            {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", PrivateDirectory}, {"WAYLAND_DISPLAY", "wayland-9"}},
            "QT_QPA_PLATFORM is \"wayland\"; wayland: the Wayland display \"wayland-9\" cannot be reached"},
        Environment{
            "PlatformInCapitals", {{"QT_QPA_PLATFORM", "XCB"}}, "QT_QPA_PLATFORM is \"XCB\"; XCB: DISPLAY is empty"},
        Environment{"WaylandThenX11",
                    {{"QT_QPA_PLATFORM", "wayland;xcb"}},
                    "QT_QPA_PLATFORM is \"wayland;xcb\"; wayland: XDG_RUNTIME_DIR is not set; xcb: DISPLAY is empty"},
        Environment{"UnknownPlatform",
                    {{"QT_QPA_PLATFORM", "bogus"}},
                    "QT_QPA_PLATFORM is \"bogus\"; bogus: not a platform this program runs on"},
        Environment{"FramebufferPlatform",
                    {{"QT_QPA_PLATFORM", "linuxfb"}},
                    "QT_QPA_PLATFORM is \"linuxfb\"; linuxfb: not a platform this program runs on"},
        Environment{"NoPlatformNamed", {{"QT_QPA_PLATFORM", ";"}}, "QT_QPA_PLATFORM is \";\"; no platform is named"}),
    CaseName());

} // namespace
