// Which platform Qt is started on. The built program, started where
// its window cannot open, says why on standard error and ends with status 1,
// whatever the environment names, where Qt alone would abort the
// process.
#include "Support.h"

#include "Platforms.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace {

// A value that stands for an empty directory of the test's own.
constexpr const char* PrivateDirectory = "<private directory>";

struct Environment : TableCase
{
    std::map<QString, QString> Variables; // set on top of an environment without any display
    const char* Reasons;                  // what the message gives in parentheses
};

// What the built program said on standard error, and how it ended.
struct TProgramEnd
{
    QProcess::ExitStatus Status;
    int Code;
    QString Errors;
};

// Runs the built program in an environment without any display, with Variables set on top.
TProgramEnd RunProgram(const std::map<QString, QString>& Variables)
{
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM",
                             "QT_QPA_PLATFORM_PLUGIN_PATH", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(name);
    for (const auto& [name, value] : Variables)
        environment.insert(name, value == PrivateDirectory ? runtime.path() : value);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(DATAXML_EXECUTABLE, {});
    if (!program.waitForFinished(10000))
        return {QProcess::CrashExit, -1, QStringLiteral("the program did not end in 10 s")};
    return {program.exitStatus(), program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError())};
}

// Expects the program to have ended with status 1 after saying, for each platform, why it cannot start.
void ExpectRefusal(const TProgramEnd& End, const QString& Reasons)
{
    EXPECT_EQ(End.Status, QProcess::NormalExit) << End.Errors.toStdString();
    EXPECT_EQ(End.Code, 1) << End.Errors.toStdString();
    EXPECT_TRUE(End.Errors.contains(
        QStringLiteral("dataxml: Cannot open a window: no X11 or Wayland display can be reached (%1)\n").arg(Reasons)))
        << End.Errors.toStdString();
}

class PlatformTest : public testing::TestWithParam<Environment>
{
};

TEST_P(PlatformTest, WithoutAReachableDisplaySaysWhyAndEndsWithOne)
{
    ExpectRefusal(RunProgram(GetParam().Variables), QString::fromUtf8(GetParam().Reasons));
}

INSTANTIATE_TEST_SUITE_P(
    Environments, PlatformTest,
    testing::Values(
        Environment{"NothingSet", {}, "xcb: DISPLAY is not set; wayland: XDG_RUNTIME_DIR is not set"},
        Environment{"EmptyDisplay", {{"DISPLAY", ""}}, "xcb: DISPLAY is empty; wayland: XDG_RUNTIME_DIR is not set"},
        Environment{"NoServerOnEither",
                    {{"DISPLAY", ":9999"}, {"XDG_RUNTIME_DIR", PrivateDirectory}},
                    "xcb: the X11 display \":9999\" cannot be reached; "
                    "wayland: the Wayland display \"wayland-0\" cannot be reached"},
        Environment{
            "NamedWaylandDisplayAbsent",
            {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", PrivateDirectory}, {"WAYLAND_DISPLAY", "wayland-9"}},
            "QT_QPA_PLATFORM is \"wayland\"; wayland: the Wayland display \"wayland-9\" cannot be reached"},
        Environment{
            "PlatformInCapitals", {{"QT_QPA_PLATFORM", "XCB"}}, "QT_QPA_PLATFORM is \"XCB\"; XCB: DISPLAY is not set"},
        Environment{"WaylandThenX11",
                    {{"QT_QPA_PLATFORM", "wayland;xcb"}},
                    "QT_QPA_PLATFORM is \"wayland;xcb\"; wayland: XDG_RUNTIME_DIR is not set; xcb: DISPLAY is not set"},
        Environment{"UnknownPlatform",
                    {{"QT_QPA_PLATFORM", "bogus"}},
                    "QT_QPA_PLATFORM is \"bogus\"; bogus: not a platform this program runs on"},
        Environment{"FramebufferPlatform",
                    {{"QT_QPA_PLATFORM", "linuxfb"}},
                    "QT_QPA_PLATFORM is \"linuxfb\"; linuxfb: not a platform this program runs on"},
        Environment{"NoPlatformNamed", {{"QT_QPA_PLATFORM", ";"}}, "QT_QPA_PLATFORM is \";\"; no platform is named"},
        // The program's standard input, which is a pipe, handed over as if it were the compositor's socket.
        Environment{"HandedDescriptorIsNotASocket",
                    {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_SOCKET", "0"}},
                    "QT_QPA_PLATFORM is \"wayland\"; wayland: WAYLAND_SOCKET is \"0\", which is not a socket"},
        Environment{"HandedDescriptorIsNotOpen",
                    {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_SOCKET", "99"}},
                    "QT_QPA_PLATFORM is \"wayland\"; wayland: WAYLAND_SOCKET is \"99\", which is not a socket"},
        Environment{"HandedSocketIsNotANumber",
                    {{"WAYLAND_SOCKET", "wayland-0"}},
                    "xcb: DISPLAY is not set; wayland: WAYLAND_SOCKET is \"wayland-0\", which is not a socket"}),
    CaseName());

struct LanguageCase : TableCase
{
    std::map<QString, QString> Variables;
    const char* Said; // how the message begins
};

class LanguageTest : public testing::TestWithParam<LanguageCase>
{
};

// The language of the messages is the first of the user's languages that a
// catalogue is there for, each also without its country: those in LANGUAGE
// where it is set, else the locale's (LC_ALL, LC_MESSAGES, LANG); English
// where none has one. Unlike gettext, Qt takes LANGUAGE in the C locale too,
// and does not try the locale's language after those in LANGUAGE.
TEST_P(LanguageTest, TheMessagesAreInTheFirstLanguageThatACatalogueIsThereFor)
{
    const TProgramEnd end = RunProgram(GetParam().Variables);
    EXPECT_TRUE(end.Errors.startsWith(QStringLiteral("dataxml: ") + QString::fromUtf8(GetParam().Said)))
        << end.Errors.toStdString();
}

constexpr const char* English = "Cannot open a window";
constexpr const char* German = "Es kann kein Fenster geöffnet werden";
constexpr const char* Chinese = "無法開啟視窗";

INSTANTIATE_TEST_SUITE_P(
    Languages, LanguageTest,
    testing::Values(
        LanguageCase{"NoneNamed", {}, English}, LanguageCase{"TheLocales", {{"LANG", "zh_TW.UTF-8"}}, Chinese},
        LanguageCase{
            "MessagesBeforeTheRestOfTheLocale", {{"LANG", "zh_TW.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, German},
        LanguageCase{"LanguageBeforeTheLocale", {{"LANG", "zh_TW.UTF-8"}, {"LANGUAGE", "de"}}, German},
        LanguageCase{
            "TheFirstInLanguageWithACatalogue", {{"LANG", "zh_TW.UTF-8"}, {"LANGUAGE", "fr:de:zh_TW"}}, German},
        LanguageCase{"ACountryOfALanguageWithACatalogue", {{"LANGUAGE", "de_AT"}}, German},
        LanguageCase{"NotTheLocalesAfterLanguage", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr"}}, English},
        LanguageCase{"NotTheTraditionalForChineseAlone", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "zh"}}, English},
        LanguageCase{"LanguageInTheCLocale", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, German},
        LanguageCase{"AnEmptyLanguageStandsForNone", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", ""}}, German}),
    CaseName());

// A compositor's socket as Wayland clients find it, in a runtime directory
// of the test's own: listening, or left behind by a compositor that is gone.
class CompositorSocket
{
public:
    CompositorSocket(const QString& Path, bool Listening)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = Path.toLocal8Bit();
        std::memcpy(address.sun_path, path.constData(), path.size() + 1);
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        Ready = ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                (!Listening || ::listen(socket_, 1) == 0);
    }
    ~CompositorSocket() { ::close(socket_); }
    CompositorSocket(const CompositorSocket&) = delete;
    CompositorSocket& operator=(const CompositorSocket&) = delete;

    bool Ready;

private:
    int socket_;
};

enum class Compositor { None, Listening, Gone };

struct Choice : TableCase
{
    const char* Setting;   // QT_QPA_PLATFORM, or nullptr
    const char* Platforms; // the program's own list
    Compositor Socket;     // at XDG_RUNTIME_DIR/wayland-0
    const char* Display;   // WAYLAND_DISPLAY, or nullptr; "<socket>" for the socket's absolute path
    bool RuntimeDirectory; // whether XDG_RUNTIME_DIR is set
    bool HandedSocket;     // whether WAYLAND_SOCKET names a socket connected by the compositor
    const char* Chosen;    // the platform handed to Qt, or nullptr when none can start
    const char* Reason;    // a part of the message when none can
};

// Clears the variables that name a display, and sets them back afterwards.
class DisplayVariables : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : Names)
            if (const char* value = std::getenv(name))
                saved_[name] = value;
        for (const char* name : Names)
            unsetenv(name);
    }
    void TearDown() override
    {
        for (const char* name : Names)
            unsetenv(name);
        for (const auto& [name, value] : saved_)
            setenv(name.c_str(), value.c_str(), 1);
    }

    static constexpr const char* Names[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR",
                                            "QT_QPA_PLATFORM"};

private:
    std::map<std::string, std::string> saved_;
};

class PlatformChoice : public DisplayVariables, public testing::WithParamInterface<Choice>
{
};

TEST_P(PlatformChoice, IsTheFirstEntryThatCanStart)
{
    const Choice& choice = GetParam();
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString socketPath = runtime.filePath(QStringLiteral("wayland-0"));
    std::optional<CompositorSocket> socket;
    if (choice.Socket != Compositor::None)
    {
        socket.emplace(socketPath, choice.Socket == Compositor::Listening);
        ASSERT_TRUE(socket->Ready);
    }
    if (choice.RuntimeDirectory)
        setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    if (choice.Display != nullptr)
        setenv("WAYLAND_DISPLAY",
               std::string_view(choice.Display) == "<socket>" ? socketPath.toLocal8Bit().constData() : choice.Display,
               1);
    int handed[2] = {-1, -1};
    if (choice.HandedSocket)
    {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, handed), 0);
        setenv("WAYLAND_SOCKET", std::to_string(handed[0]).c_str(), 1);
    }
    if (choice.Setting != nullptr)
        setenv("QT_QPA_PLATFORM", choice.Setting, 1);

    if (choice.Chosen != nullptr)
        EXPECT_EQ(StartablePlatform(choice.Platforms), choice.Chosen);
    else
    {
        const std::string message = RaisedMessage([&] { StartablePlatform(choice.Platforms); });
        EXPECT_NE(message.find(choice.Reason), std::string::npos) << message;
    }
    for (const int descriptor : handed)
        if (descriptor >= 0)
            ::close(descriptor);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformChoice,
    testing::Values(
        Choice{"SettingWithArgumentsInAnyCase", "bogus;OFFSCREEN:fontengine=freetype", "xcb", Compositor::None, nullptr,
               false, false, "OFFSCREEN:fontengine=freetype", nullptr},
        Choice{"OwnListWhenUnset", nullptr, "xcb;minimal", Compositor::None, nullptr, false, false, "minimal", nullptr},
        Choice{"ListeningCompositor", nullptr, "xcb;wayland", Compositor::Listening, nullptr, true, false, "wayland",
               nullptr},
        Choice{"CompositorByAbsolutePath", "wayland-egl", "", Compositor::Listening, "<socket>", false, false,
               "wayland-egl", nullptr},
        Choice{"CompositorHandsOverAConnectedSocket", nullptr, "wayland", Compositor::None, nullptr, false, true,
               "wayland", nullptr},
        Choice{"SocketOfACompositorThatIsGone", nullptr, "wayland", Compositor::Gone, nullptr, true, false, nullptr,
               "wayland: the Wayland display \"wayland-0\" cannot be reached"},
        Choice{"NoListAtAll", nullptr, "", Compositor::None, nullptr, false, false, nullptr, "no platform is named"}),
    CaseName());

// An X server of the test's own with two screens, on a display number that it picks itself.
class TXServer
{
public:
    TXServer()
    {
        server_.start(QStringLiteral("Xvfb"),
                      QStringLiteral("-displayfd 1 -nolisten tcp -screen 0 64x64x24 -screen 1 64x64x24").split(u' '));
        // The server writes its display number once it accepts connections.
        while (!server_.canReadLine() && server_.waitForReadyRead(10000))
            ;
        if (server_.canReadLine())
            Display = QStringLiteral(":") + QString::fromLatin1(server_.readLine()).trimmed();
    }
    ~TXServer()
    {
        server_.kill();
        server_.waitForFinished();
    }
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;

    QString Display; // empty when the server did not start

private:
    QProcess server_;
};

using XScreen = DisplayVariables;

// The server takes a connection for a screen it lacks; Qt would then abort.
TEST_F(XScreen, IsOneThatTheServerHas)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    const TXServer server;
    ASSERT_FALSE(server.Display.isEmpty()) << "Xvfb did not start";

    setenv("DISPLAY", (server.Display + QStringLiteral(".1")).toLocal8Bit().constData(), 1);
    EXPECT_EQ(StartablePlatform("xcb"), "xcb");

    const QString absent = server.Display + QStringLiteral(".7");
    ExpectRefusal(
        RunProgram({{QStringLiteral("DISPLAY"), absent}}),
        QStringLiteral("xcb: the X11 display \"%1\" has no screen 7; wayland: XDG_RUNTIME_DIR is not set").arg(absent));
}

} // namespace
