// Internal: where a window opens on its screen. Not part of the class library's interface.
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where a window whose frame would stand at Outer opens: there, unless that
// puts part of it off the available area of the screen it opens on (a
// smaller screen, a larger scale); then moved, its size kept, as little as
// puts it wholly there, or at the area's top left corner where it is larger.
QPoint PlaceOnScreen(const QRect& Outer, const QWidget* Window);
