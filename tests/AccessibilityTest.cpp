// What a screen reader learns of the main form through Qt's accessibility
// interfaces: each control's name, and which label names which edit.
#include "Support.h"

#include "FormReader.h"

#include <QAccessible>
#include <QLabel>

namespace {

// One row of the table: what a single control must report about itself. A null LabelledBy is an
// expectation too, namely that no label is related to the control.
struct Announced : TableCase
{
    // Case: the control's component name.
    QAccessible::Role Role;
    // For an edit this is the text of its label and not its own name, so Edit1 is expected as
    // "Label1"; the memos, which have no label, are expected under their own names.
    const char* Name;       // what a screen reader announces it as
    const char* LabelledBy; // the component name of its label, or nullptr
};

class AccessibilityTest : public Form1Test, public testing::WithParamInterface<Announced>
{
protected:
    // Gives nullptr when the form has no component called Name or when that component is not a
    // TControl, so a caller can tell a wrong table row from a wrong announcement. Qt keeps
    // ownership of the interface; don't delete it.
    QAccessibleInterface* Interface(const std::string& Name) const
    {
        auto* control = dynamic_cast<TControl*>(Form->FindComponent(Name));
        return control != nullptr ? QAccessible::queryAccessibleInterface(control->Handle()) : nullptr;
    }
};

TEST_P(AccessibilityTest, ControlIsAnnouncedByItsNameAndLabel)
{
    const Announced& expected = GetParam();
    QAccessibleInterface* control = Interface(expected.Case);
    // Ends the test here, since everything below dereferences the interface.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->object()->objectName(), expected.Case) << "the widget carries the component's name";
    EXPECT_EQ(control->role(), expected.Role);
    EXPECT_EQ(control->text(QAccessible::Name), expected.Name);

    std::vector<QString> labels;
    for (const auto& [other, relation] : control->relations(QAccessible::Label))
        labels.push_back(other->object()->objectName());
    // Compares the whole list, so a second label fails as well as a missing one: Edit1 must give
    // exactly {"Label1"}, Memo1 an empty list.
    EXPECT_EQ(labels,
              expected.LabelledBy != nullptr ? std::vector<QString>{expected.LabelledBy} : std::vector<QString>{});
    if (expected.LabelledBy != nullptr)
    {
        // The other way round: the label names this control.
        const auto named = Interface(expected.LabelledBy)->relations(QAccessible::Labelled);
        // Must stop the test when it fails, because front() on an empty list is undefined.
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named.front().first->object(), control->object());
    }
}

// The labels have rows of their own with a null LabelledBy: they name an edit, but nothing names
// them.
INSTANTIATE_TEST_SUITE_P(Form1, AccessibilityTest,
                         testing::Values(Announced{"Edit1", QAccessible::EditableText, "Label1", "Label1"},
                                         Announced{"Edit2", QAccessible::EditableText, "Label2", "Label2"},
                                         Announced{"Memo1", QAccessible::EditableText, "Memo1", nullptr},
                                         Announced{"Memo2", QAccessible::EditableText, "Memo2", nullptr},
                                         Announced{"BitBtn1", QAccessible::Button, "BitBtn1", nullptr},
                                         Announced{"Label1", QAccessible::StaticText, "Label1", nullptr},
                                         Announced{"Label2", QAccessible::StaticText, "Label2", nullptr}),
                         CaseName());

TEST_F(Form1Test, LabelsNameTheirEditsWithoutChangingTheirCaptions)
{
    for (TLabel* label : {Form->Label1, Form->Label2})
    {
        auto* widget = static_cast<QLabel*>(label->Handle());
        // QLabel's text() returns the caption with any "&" still in it, so a marker added to tie
        // the label to its edit would show up here.
        EXPECT_EQ(widget->text(), QString::fromStdString(label->Name())) << "no mnemonic marker is added";
        // The buddy is the widget that the label stands for: Edit1 for Label1, Edit2 for Label2.
        EXPECT_EQ(widget->buddy(), (label == Form->Label1 ? Form->Edit1 : Form->Edit2)->Handle());
    }
    EXPECT_EQ(Form->Handle()->objectName(), "Form1");
}

// A form whose label names a control that the description does not hold.
class TLabelledForm : public TForm
{
public:
    TLabel* Label1 = nullptr;
    explicit TLabelledForm(TComponent* Owner) : TForm(Owner) {}
    static const TPublished Published;
};

const TPublished TLabelledForm::Published{"TLabelledForm", {PublishedField("Label1", &TLabelledForm::Label1)}, {}};

// The description declares Label1 only, so its FocusControl "Edit9" can't be resolved. The message
// is searched for three separate parts, the description's name, the property and the missing
// control, which leaves the wording around them free to change.
TEST(FormReader, ALabelForAMissingControlNamesItAndTheDescription)
{
    const std::string message = RaisedMessage([] {
        TLabelledForm form(nullptr);
        ReadForm(form, TLabelledForm::Published, R"(<form class="TLabelledForm" name="F">
            <component class="TLabel" name="Label1" FocusControl="Edit9"/></form>)",
                 "LABELLED");
    });
    EXPECT_NE(message.find("LABELLED"), std::string::npos) << message;
    EXPECT_NE(message.find("Label1.FocusControl"), std::string::npos) << message;
    EXPECT_NE(message.find("\"Edit9\""), std::string::npos) << message;
}

} // namespace
