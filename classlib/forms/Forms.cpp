#include "Forms.h"

#include "FormWindow_p.h"
#include "Look_p.h"
#include "ScreenPlacement_p.h"

#include <algorithm>
#include <vector>

TForm::TForm(TComponent* Owner) : TControl(Owner, new TFormWindow) {}

TFormWindow* TForm::Window() const
{
    return static_cast<TFormWindow*>(Handle());
}

void TForm::SetBounds(int Left, int Top, int Width, int Height)
{
    left_ = Left;
    top_ = Top;
    width_ = Width;
    height_ = Height;
    Window()->move(Left, Top);
    Window()->SetOuterSize(QSize(Width, Height));
}

void TForm::SetCaption(const std::string& Caption)
{
    Window()->setWindowTitle(QString::fromStdString(Caption));
}

// A form description sets the form's font and colour before it makes the
// controls, so that each control's widget is built in them.
void TForm::SetColor(TColor Color)
{
    Window()->BindColor(QPalette::Window, ToColorRole(Color, QPalette::Window));
    Window()->ApplyColors();
}

void TForm::SetFont(const TFont& Font)
{
    font_ = Font;
    Window()->setFont(ToQFont(Font));
    // The font colour is that of every control's text, on the form, in the
    // fields and on the button alike.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        Window()->BindColor(role, ToColorRole(Font.Color, role));
    Window()->ApplyColors();
}

// The window manager gives the new window the focus by its own rules, as
// for any program's new window; asking it to activate the window on top
// cost a round trip to it before the first paint.
void TForm::Show()
{
    Window()->move(PlaceOnScreen(QRect(left_, top_, width_, height_), Window()));
    Window()->show();
}

// Chains the focus through the controls that take it, in their tab order,
// and gives it to the first.
void TForm::Loaded()
{
    TControl::Loaded();
    std::vector<TControl*> focusable;
    for (TComponent* component : Components())
        if (auto* control = dynamic_cast<TControl*>(component); control != nullptr && control->TabOrder() >= 0)
            focusable.push_back(control);
    std::stable_sort(focusable.begin(), focusable.end(),
                     [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (std::size_t i = 1; i < focusable.size(); ++i)
        QWidget::setTabOrder(focusable[i - 1]->Handle(), focusable[i]->Handle());
    if (!focusable.empty())
        focusable.front()->Handle()->setFocus();
}
