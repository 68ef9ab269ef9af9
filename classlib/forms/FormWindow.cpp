#include "FormWindow_p.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>

namespace {

// Announces the form to screen readers as a frame, a main window, rather than
// as the bare widget's filler; its name is the window's title.
QAccessibleInterface* AccessibleForm(const QString& /*ClassName*/, QObject* Object)
{
    auto* form = dynamic_cast<TFormWindow*>(Object);
    return form != nullptr ? new QAccessibleWidget(form, QAccessible::Window) : nullptr;
}

} // namespace

TFormWindow::TFormWindow()
{
    static const bool accessible = (QAccessible::installFactory(AccessibleForm), true);
    Q_UNUSED(accessible);
}

void TFormWindow::SetOuterSize(QSize Size)
{
    outerSize_ = Size;
    fitting_ = true;
    FitToOuterSize();
}

void TFormWindow::ApplyColors()
{
    const QPalette source = QApplication::palette();
    QPalette palette = this->palette();
    for (const auto& [role, from] : colorBindings_)
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, role, source.color(group, from));
    setPalette(palette);
}

bool TFormWindow::event(QEvent* Event)
{
    // The frame arrives with the window's first placements by the window manager.
    if (fitting_ && (Event->type() == QEvent::Show || Event->type() == QEvent::Move))
        FitToOuterSize();
    const bool handled = QWidget::event(Event);
    if (Event->type() == QEvent::ApplicationPaletteChange)
        ApplyColors();
    return handled;
}

void TFormWindow::FitToOuterSize()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(outerSize_ - frame);
    if (!frame.isNull())
        fitting_ = false; // from now on the user decides the size
}
