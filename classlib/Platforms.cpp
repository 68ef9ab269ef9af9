#include "classlib/Platforms.h"

#include "classlib/System.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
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
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (reached)
        return {};
    const std::string display = Environment("DISPLAY");
    if (display.empty())
        return "DISPLAY is empty";
    return "the X11 display \"" + display + "\" cannot be reached";
}

// Finds the compositor's socket the way the Wayland client library does.
std::string WaylandDisplay()
{
    // A compositor that starts the program may hand it a connected socket;
    // trying it would use it up.
    if (!Environment("WAYLAND_SOCKET").empty())
        return {};
    std::string name = Environment("WAYLAND_DISPLAY");
    if (name.empty())
        name = "wayland-0";
    std::string path = name;
    if (name.front() != '/')
    {
        const std::string runtimeDirectory = Environment("XDG_RUNTIME_DIR");
        if (runtimeDirectory.empty())
            return "XDG_RUNTIME_DIR is not set";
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
    return reached ? std::string() : "the Wayland display \"" + name + "\" cannot be reached";
}

std::string NoDisplay()
{
    return {};
}

// The platforms whose start can be foreseen, by the toolkit's names.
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

// Looks where the toolkit looks for its platform plugins.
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
    // The toolkit reads platform names in any case.
    const std::string name = QString::fromStdString(Entry.substr(0, Entry.find(':'))).toLower().toStdString();
    const auto* platform = std::find_if(std::begin(KnownPlatforms), std::end(KnownPlatforms),
                                        [&](const Platform& P) { return name == P.Name; });
    if (platform == std::end(KnownPlatforms))
        return "not a platform this program runs on";
    if (!PluginInstalled(platform->Plugin))
        return "the toolkit's plugin for it is not installed";
    return platform->Display();
}

} // namespace

std::string StartablePlatform(const std::string& Platforms)
{
    const std::string chosen = Environment("QT_QPA_PLATFORM");
    const std::string& list = chosen.empty() ? Platforms : chosen;
    std::string reasons = chosen.empty() ? "" : "QT_QPA_PLATFORM is \"" + chosen + "\"";
    const QStringList entries = QString::fromStdString(list).split(u';', Qt::SkipEmptyParts);
    for (const QString& entry : entries)
    {
        const std::string why = WhyNot(entry.toStdString());
        if (why.empty())
            return entry.toStdString();
        reasons += (reasons.empty() ? "" : "; ") + entry.toStdString() + ": " + why;
    }
    if (entries.isEmpty())
        reasons += (reasons.empty() ? "" : "; ") + std::string("no platform is named");
    throw Exception("Cannot open a window: no X11 or Wayland display can be reached (" + reasons + ")");
}
