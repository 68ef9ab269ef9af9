// Internal: the form's top-level widget. Not part of the class library's interface.
#pragma once

#include <QPalette>
#include <QWidget>

#include <map>

// The form's window. Qt sizes a window by its client area; the form wants its
// outer size, so once the window system reports the frame, the client area
// is shrunk by the frame's size. Without a frame (no window manager,
// offscreen) the client area is the outer size.
//
// The form's colours are roles of the application's palette, not fixed
// colours, so that they follow the desktop when its palette changes (to a
// dark one, say) as any other widget's do.
class TFormWindow : public QWidget
{
public:
    TFormWindow();

    // Keeps the outer size at Size until the window system reports a frame.
    void SetOuterSize(QSize Size);

    // Shows the application palette's colour of Source in Role, for this
    // window and its controls, from the next ApplyColors on.
    void BindColor(QPalette::ColorRole Role, QPalette::ColorRole Source) { colorBindings_[Role] = Source; }
    void ApplyColors();

protected:
    bool event(QEvent* Event) override;

private:
    void FitToOuterSize();

    QSize outerSize_;
    bool fitting_ = false;
    std::map<QPalette::ColorRole, QPalette::ColorRole> colorBindings_;
};
