#include "Platforms.h"

#include "System.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

std::string Environment(const char* Name)
{
    const char* value = std::getenv(Name);
    return value != nullptr ? value : "";
}

// Each check returns why its display cannot be reached, or nothing when it can.

std::string X11Display()
{
    // Asked for the screen too, the connection also fails for a screen that
    // the server does not have, where Qt would abort.
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error == 0)
        return {};
    const std::string display = Environment("DISPLAY");
    if (error == XCB_CONN_CLOSED_INVALID_SCREEN)
        //: %1 is the value of DISPLAY (:0), %2 a screen's number
        return Format(QCoreApplication::translate("Platforms", "the X11 display \"%1\" has no screen %2"),
                      {display, std::to_string(screen)});
    if (std::getenv("DISPLAY") == nullptr)
        //: DISPLAY is the name of an environment variable and stays as it is
        return Format(QCoreApplication::translate("Platforms", "DISPLAY is not set"));
    if (display.empty())
        //: DISPLAY is the name of an environment variable and stays as it is; it is set, to nothing
        return Format(QCoreApplication::translate("Platforms", "DISPLAY is empty"));
    //: %1 is the value of DISPLAY (:0)
    return Format(QCoreApplication::translate("Platforms", "the X11 display \"%1\" cannot be reached"), {display});
}

// True when Text is the number of an open socket.
bool IsSocket(const std::string& Text)
{
    int descriptor = -1;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), descriptor);
    struct stat status
    {
    };
    return error == std::errc() && end == Text.data() + Text.size() && descriptor >= 0 &&
           ::fstat(descriptor, &status) == 0 && S_ISSOCK(status.st_mode);
}

// Finds the compositor's socket the way the Wayland client library does.
std::string WaylandDisplay()
{
    // A compositor that starts the program may hand it a connected socket;
    // trying it would use it up, so only its kind is looked at.
    if (const std::string handed = Environment("WAYLAND_SOCKET"); !handed.empty())
        //: WAYLAND_SOCKET is the name of an environment variable and stays as it is; %1 is its value
        return IsSocket(handed)
                   ? std::string()
                   : Format(QCoreApplication::translate("Platforms", "WAYLAND_SOCKET is \"%1\", which is not a socket"),
                            {handed});
    std::string name = Environment("WAYLAND_DISPLAY");
    if (name.empty())
        name = "wayland-0";
    std::string path = name;
    if (name.front() != '/')
    {
        const std::string runtimeDirectory = Environment("XDG_RUNTIME_DIR");
        if (runtimeDirectory.empty())
            //: XDG_RUNTIME_DIR is the name of an environment variable and stays as it is
            return Format(QCoreApplication::translate("Platforms", "XDG_RUNTIME_DIR is not set"));
        path = runtimeDirectory + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bool reached = false;
    if (path.size() < sizeof(address.sun_path))
    {
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        reached = socket >= 0 && ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        if (socket >= 0)
            ::close(socket);
    }
    //: %1 is the name of a Wayland display (wayland-0)
    return reached ? std::string()
                   : Format(QCoreApplication::translate("Platforms", "the Wayland display \"%1\" cannot be reached"),
                            {name});
}

std::string NoDisplay()
{
    return {};
}

// The platforms whose start can be foreseen, by Qt's names.
struct Platform
{
    const char* Name;
    const char* Plugin; // the plugin's file name without "lib" and ".so"
    std::string (*Display)();
};

constexpr Platform KnownPlatforms[] = {
    {"xcb", "qxcb", X11Display},
    {"wayland", "qwayland-generic", WaylandDisplay},
    {"wayland-egl", "qwayland-egl", WaylandDisplay},
    {"offscreen", "qoffscreen", NoDisplay},
    {"minimal", "qminimal", NoDisplay},
};

// Looks where Qt looks for its platform plugins.
bool PluginInstalled(const char* Plugin)
{
    QStringList directories = {qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH")};
    for (const QString& path : qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
        directories.append(path + QStringLiteral("/platforms"));
    directories.append(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    const QString file = QStringLiteral("/lib%1.so").arg(QLatin1StringView(Plugin));
    return std::any_of(directories.begin(), directories.end(), [&](const QString& Directory) {
        return !Directory.isEmpty() && QFileInfo::exists(Directory + file);
    });
}

// Why the platform of Entry ("name" or "name:arguments") cannot start; nothing when it can.
std::string WhyNot(const std::string& Entry)
{
    // Qt reads platform names in any case.
    const std::string name = QString::fromStdString(Entry.substr(0, Entry.find(':'))).toLower().toStdString();
    const auto* platform = std::find_if(std::begin(KnownPlatforms), std::end(KnownPlatforms),
                                        [&](const Platform& P) { return name == P.Name; });
    if (platform == std::end(KnownPlatforms))
        return Format(QCoreApplication::translate("Platforms", "not a platform this program runs on"));
    if (!PluginInstalled(platform->Plugin))
        return Format(QCoreApplication::translate("Platforms", "Qt's plugin for it is not installed"));
    return platform->Display();
}

} // namespace

std::string StartablePlatform(const std::string& Platforms)
{
    const std::string chosen = Environment("QT_QPA_PLATFORM");
    const std::string& list = chosen.empty() ? Platforms : chosen;
    //: QT_QPA_PLATFORM is the name of an environment variable and stays as it is; %1 is its value
    std::string reasons =
        chosen.empty() ? "" : Format(QCoreApplication::translate("Platforms", "QT_QPA_PLATFORM is \"%1\""), {chosen});
    const auto add = [&reasons](const std::string& Reason) {
        //: Two reasons in a list of them
        reasons =
            reasons.empty() ? Reason : Format(QCoreApplication::translate("Platforms", "%1; %2"), {reasons, Reason});
    };
    const QStringList entries = QString::fromStdString(list).split(u';', Qt::SkipEmptyParts);
    for (const QString& entry : entries)
    {
        const std::string why = WhyNot(entry.toStdString());
        if (why.empty())
            return entry.toStdString();
        //: %1 is a platform's name (xcb, wayland), %2 why it cannot start
        add(Format(QCoreApplication::translate("Platforms", "%1: %2"), {entry.toStdString(), why}));
    }
    if (entries.isEmpty())
        add(Format(QCoreApplication::translate("Platforms", "no platform is named")));
    //: %1 lists the reasons, one for each platform tried
    throw Exception(Format(
        QCoreApplication::translate("Platforms", "Cannot open a window: no X11 or Wayland display can be reached (%1)"),
        {reasons}));
}
