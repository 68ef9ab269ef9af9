// The window systems Qt can run on, and which of them can start here.
#pragma once

#include <string>

// The first entry of Platforms that can start here: its plugin is installed
// and its display answers. Platforms is a list in Qt's own notation,
// "xcb;wayland": platform names, in any case, each optionally followed by
// ":arguments". QT_QPA_PLATFORM, when set, stands in for Platforms. Raises an
// Exception that says, for each entry, why it cannot start; Qt
// itself would abort the process instead.
std::string StartablePlatform(const std::string& Platforms);
