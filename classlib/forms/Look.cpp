#include "Look_p.h"

#include <QApplication>

#include <algorithm>
#include <cstdlib>

// The window-text colour is the text colour of whatever it is drawn on: Text
// on a field (Base), ButtonText on a button face, WindowText on the form; as
// a background it is WindowText. The button face is Button on a button; as
// the form's background it is Window, on which every Qt window stands and
// whose text colour WindowText is, however the scheme's buttons differ.
QPalette::ColorRole ToColorRole(TColor Color, QPalette::ColorRole Use)
{
    switch (Color)
    {
    case TColor::clBtnFace: return Use == QPalette::Button ? QPalette::Button : QPalette::Window;
    case TColor::clWindowText: return Use == QPalette::Text || Use == QPalette::ButtonText ? Use : QPalette::WindowText;
    }
    return QPalette::NoRole;
}

QFont ToQFont(const TFont& Font)
{
    // The other platform's standard sans-serif face is this platform's
    // standard face: the application font, whose family is already resolved.
    QFont font = QApplication::font();
    if (Font.Name != "MS Sans Serif")
        font.setFamilies({QString::fromStdString(Font.Name)});
    font.setPixelSize(std::max(1, std::abs(Font.Height)));
    font.setBold(Font.Style.contains(TFontStyle::fsBold));
    font.setItalic(Font.Style.contains(TFontStyle::fsItalic));
    font.setUnderline(Font.Style.contains(TFontStyle::fsUnderline));
    font.setStrikeOut(Font.Style.contains(TFontStyle::fsStrikeOut));
    return font;
}
