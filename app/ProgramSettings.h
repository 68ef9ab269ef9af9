// What the program tells the application object about itself: for its
// process entry, and for the benchmark that times that entry's start-up.
#pragma once

#include "classlib/Forms.h"

// X11 first where both are there: only there does the window stand where the form places it.
inline const TApplicationSettings ProgramSettings = {
    .Name = "dataxml", .Title = "DataXML", .DesktopFileName = "io.github.dataxml.DataXML", .Platforms = "xcb;wayland"};
