// Who destroys what: every component its owner, a control's widget its control.
#include "Support.h"

#include <QPointer>

namespace {

// An edit that notes whether its widget was still there as it was destroyed.
class TProbeEdit : public TEdit
{
public:
    TProbeEdit(TComponent* Owner, bool* WidgetThere) : TEdit(Owner), widgetThere_(WidgetThere) {}
    ~TProbeEdit() override { *widgetThere_ = Handle() != nullptr; }

private:
    bool* widgetThere_;
};

TEST(Ownership, AFormDestroysItsControlsBeforeItsWindow)
{
    auto* form = new TForm(nullptr);
    bool widgetThere = false;
    auto* edit = new TProbeEdit(form, &widgetThere);
    edit->SetParent(form);
    const QPointer<QWidget> widget = edit->Handle();
    const QPointer<QWidget> window = form->Handle();
    ASSERT_EQ(widget->parentWidget(), window.data());
    delete form;
    EXPECT_TRUE(widgetThere) << "the edit deletes its widget, not Qt with the window";
    EXPECT_TRUE(widget.isNull());
    EXPECT_TRUE(window.isNull());
}

TEST(Ownership, AControlDestroyedAloneTakesItsWidgetOffTheForm)
{
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    const QPointer<QWidget> widget = edit->Handle();
    delete edit;
    EXPECT_TRUE(widget.isNull());
    EXPECT_TRUE(form.Components().empty());
    EXPECT_TRUE(form.Handle()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
}

// A control shown on a form other than its owner loses its widget with that
// form's window; destroyed later, it deletes nothing twice.
TEST(Ownership, AWidgetThatQtDeletedWithItsParentIsNotDeletedAgain)
{
    TForm owner(nullptr);
    auto* elsewhere = new TForm(nullptr);
    auto* edit = new TEdit(&owner);
    edit->SetParent(elsewhere);
    delete elsewhere;
    EXPECT_EQ(edit->Handle(), nullptr);
    delete edit;
    EXPECT_TRUE(owner.Components().empty());
}

} // namespace
