// Internal: the system colours and fonts of form descriptions as Qt's. Not
// part of the class library's interface.
#pragma once

#include "Controls.h"

#include <QFont>
#include <QPalette>

// The palette role that shows the system colour Color in the part Use of a
// widget (the role that Use stands for: a background, or a text on it).
QPalette::ColorRole ToColorRole(TColor Color, QPalette::ColorRole Use);

// Font as Qt's font, on the application font's resolved family for the
// standard face.
QFont ToQFont(const TFont& Font);
