#include "ScreenPlacement_p.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint PlaceOnScreen(const QRect& Outer, const QWidget* Window)
{
    // Qt, too, takes the screen under a window's centre for it.
    const QScreen* screen = QGuiApplication::screenAt(Outer.center());
    const QRect area = (screen != nullptr ? screen : Window->screen())->availableGeometry();
    return {std::max(area.left(), std::min(Outer.left(), area.right() + 1 - Outer.width())),
            std::max(area.top(), std::min(Outer.top(), area.bottom() + 1 - Outer.height()))};
}
