// Reading form descriptions: a good one builds and binds the form; a broken
// one raises an Exception that names what is wrong.
#include "Support.h"

#include "FormReader.h"

#include <QLineEdit>

namespace {

// A small form: one edit, one button bound to Clicked.
class TTestForm : public TForm
{
public:
    // Null until ReadForm binds it by name, so a test can tell an unbound field from a bound one.
    TEdit* Edit1 = nullptr;
    TBitBtn* Button1 = nullptr;
    void Clicked(TObject* Sender) { Senders.push_back(Sender); }
    // Records the sender before it throws, so a call counts in Senders even though it ends in an
    // exception.
    void Refused(TObject* Sender)
    {
        Senders.push_back(Sender);
        throw Exception("refused");
    }

    explicit TTestForm(TComponent* Owner) : TForm(Owner) {}

    // The senders in the order of the calls, kept as plain pointers to compare by identity; the
    // form's components are not owned through this list.
    std::vector<TObject*> Senders;
    static const TPublished Published;
};

// The strings here are what a description's name and OnClick values are matched against. Each
// field listed must also have a component in the description: adding one here makes the
// descriptions below fail with "no component for the field" until they supply it.
const TPublished TTestForm::Published{
    "TTestForm",
    {PublishedField("Edit1", &TTestForm::Edit1), PublishedField("Button1", &TTestForm::Button1)},
    {PublishedMethod("Clicked", &TTestForm::Clicked), PublishedMethod("Refused", &TTestForm::Refused)},
};

std::string Description(const std::string& FormAttributes, const std::string& Components)
{
    return "<form class=\"TTestForm\" name=\"TestForm\" " + FormAttributes + ">\n" + Components + "\n</form>";
}

const std::string GoodComponents =
    R"(<component class="TEdit" name="Edit1" Left="1" Top="2" Width="30" Height="20" Text="start"/>)"
    "\n"
    R"(<component class="TBitBtn" name="Button1" Caption="Go" OnClick="Clicked"/>)";

// Returns a form only when the whole description was read. If ReadForm throws, the unique_ptr
// destroys the half-built form while the exception passes on to the caller.
std::unique_ptr<TTestForm> Read(const std::string& Text)
{
    auto form = std::make_unique<TTestForm>(nullptr);
    // The last argument is the name that error messages give for the description, as in "Form
    // description TESTFORM".
    ReadForm(*form, TTestForm::Published, Text, "TESTFORM");
    return form;
}

TEST(FormReader, BuildsTheFormAndBindsFieldsAndHandlersByName)
{
    const auto form = Read(Description(R"(Caption="Test" Left="5")", GoodComponents));
    EXPECT_EQ(form->Name(), "TestForm");
    EXPECT_EQ(form->Handle()->windowTitle(), "Test");
    ASSERT_NE(form->Edit1, nullptr);
    ASSERT_NE(form->Button1, nullptr);
    EXPECT_EQ(form->Edit1->Name(), "Edit1");
    EXPECT_EQ(form->Edit1->GetText(), "start");
    // Left, Top, Width and Height of 1, 2, 30 and 20 arrive as the widget's rectangle in that
    // order.
    EXPECT_EQ(form->Edit1->Handle()->geometry(), QRect(1, 2, 30, 20));
    // An assertion rather than an expectation, because the next check indexes the list.
    ASSERT_EQ(form->Components().size(), 2u);
    EXPECT_EQ(form->Components()[0], form->Edit1) << "components are created in the listed order";

    form->Show();
    Click(form->Button1);
    ASSERT_EQ(form->Senders.size(), 1u);
    EXPECT_EQ(form->Senders[0], form->Button1) << "the handler receives the button as sender";
}

TEST(FormReader, DecodesReferencesInValues)
{
    const auto form = Read(Description("", R"(<component class="TEdit" name="Edit1" Text="a&amp;b &#x4E2D;"/>
        <component class="TBitBtn" name="Button1"/>)"));
    // The reference &amp; becomes a plain "&", and U+4E2D comes back as its three UTF-8 bytes, E4
    // B8 AD. Button1 is in the description because its field would otherwise be reported as having
    // no component.
    EXPECT_EQ(form->Edit1->GetText(), "a&b \xE4\xB8\xAD");
}

struct BrokenDescription : TableCase
{
    std::string Text;
    const char* Message; // a part of the message that names the culprit
};

// Adds nothing to the base; it gives the table below a suite name and a parameter type.
class FormReaderRejects : public testing::TestWithParam<BrokenDescription>
{
};

TEST_P(FormReaderRejects, WithAMessageNamingTheCulprit)
{
    const BrokenDescription& broken = GetParam();
    const std::string message = RaisedMessage([&] { Read(broken.Text); });
    // The description's name is expected for each case, even where the text does not parse at all.
    EXPECT_NE(message.find("Form description TESTFORM"), std::string::npos) << message;
    EXPECT_NE(message.find(broken.Message), std::string::npos) << message;
}

// This and EditOnly hold one component each, so a case can spoil or omit one and still supply the
// other.
const std::string ButtonOnly = R"(<component class="TBitBtn" name="Button1"/>)";
// Must end in "/>": the UnknownProperty case cuts these two characters off to add Txt="x" inside
// the tag.
const std::string EditOnly = R"(<component class="TEdit" name="Edit1"/>)";

// Some cases hold a second fault, and the expected message fixes which is reported first:
// UnknownKind also lacks Button1, yet the unknown class must be named, and OtherClass has no
// components, yet the class mismatch must be named. In UnknownFontStyle, fsBold is accepted and
// just fsShiny is blamed.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormReaderRejects,
    testing::Values(
        BrokenDescription{"NotXML", "<form class=\"TTestForm\"", "does not parse"},
        BrokenDescription{"Empty", "", "does not parse"},
        BrokenDescription{"WrongRoot", "<window/>", "<window>, not <form>"},
        BrokenDescription{"OtherClass", "<form class=\"TOther\" name=\"x\"/>", "describes a TOther, not a TTestForm"},
        BrokenDescription{"NoName", "<form class=\"TTestForm\"/>", "has no name attribute"},
        BrokenDescription{"UnknownKind", Description("", R"(<component class="TGrid" name="Edit1"/>)"),
                          "unknown component class \"TGrid\""},
        BrokenDescription{"UnknownProperty",
                          Description("", EditOnly.substr(0, EditOnly.size() - 2) + " Txt=\"x\"/>" + ButtonOnly),
                          "Edit1 (TEdit) has no property \"Txt\""},
        BrokenDescription{"UnknownFormProperty", Description("Colour=\"red\"", GoodComponents),
                          "TestForm (TTestForm) has no property \"Colour\""},
        BrokenDescription{"NotANumber", Description("Left=\"12px\"", GoodComponents), "\"12px\" is not a whole number"},
        BrokenDescription{"UnknownColour", Description("Color=\"clPink\"", GoodComponents),
                          "unknown colour \"clPink\""},
        BrokenDescription{"UnknownFontStyle", Description("Font.Style=\"fsBold,fsShiny\"", GoodComponents),
                          "unknown font style \"fsShiny\""},
        BrokenDescription{"OtherResolution", Description("PixelsPerInch=\"120\"", GoodComponents),
                          "96 pixels per inch"},
        BrokenDescription{
            "UnknownHandler",
            Description("", EditOnly + R"(<component class="TBitBtn" name="Button1" OnClick="Pressed"/>)"),
            "TTestForm has no method \"Pressed\""},
        BrokenDescription{"ComponentWithoutField",
                          Description("", GoodComponents + R"(<component class="TEdit" name="Edit9"/>)"),
                          "TTestForm has no field \"Edit9\""},
        BrokenDescription{"FieldOfOtherKind",
                          Description("", R"(<component class="TMemo" name="Edit1"/>)" + ButtonOnly),
                          "field \"Edit1\" of TTestForm is a TEdit, not a TMemo"},
        BrokenDescription{"FieldWithoutComponent", Description("", EditOnly), "no component for the field \"Button1\""},
        BrokenDescription{"SameNameTwice", Description("", GoodComponents + EditOnly),
                          "a second component called \"Edit1\""},
        BrokenDescription{"StrayText", Description("", GoodComponents + "oops"), "unexpected text"},
        BrokenDescription{"StrayCharacterData", Description("", GoodComponents + "<![CDATA[oops]]>"),
                          "unexpected text"},
        BrokenDescription{"ComponentWithContent",
                          Description("", EditOnly + R"(<component class="TBitBtn" name="Button1">Go</component>)"),
                          "unexpected content in the component \"Button1\""},
        BrokenDescription{"ElementInAComponent",
                          Description("", EditOnly + R"(<component class="TBitBtn" name="Button1"><x/></component>)"),
                          "unexpected content in the component \"Button1\""},
        BrokenDescription{"ElementAfterTheForm", Description("", GoodComponents) + "<form/>", "does not parse"},
        BrokenDescription{"OtherElement", Description("", GoodComponents + "<panel/>"), "unexpected <panel>"},
        BrokenDescription{"DocumentType",
                          "<!DOCTYPE form [<!ENTITY e \"x\">]>" + Description("Caption=\"&e;\"", GoodComponents),
                          "a form description may not declare a document type"}),
    CaseName());

struct CulpritLine : TableCase
{
    std::string Text;
    const char* Place; // the line, as the message gives it
};

class FormReaderMessage : public testing::TestWithParam<CulpritLine>
{
};

TEST_P(FormReaderMessage, GivesTheLineOfTheCulprit)
{
    const std::string message = RaisedMessage([] { Read(GetParam().Text); });
    EXPECT_NE(message.find(std::string(", ") + GetParam().Place + ": "), std::string::npos) << message;
}

const std::string Grid = R"(<component class="TGrid" name="Grid1"/>)";

// An element's line is the one its start tag begins on, wherever its attributes are.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormReaderMessage,
    testing::Values(
        CulpritLine{"ComponentOnALineOfItsOwn", Description("", GoodComponents + "\n" + Grid), "line 4"},
        CulpritLine{"ComponentAfterAnotherOnItsLine", Description("", GoodComponents + Grid), "line 3"},
        CulpritLine{"ComponentAfterACommentOverTwoLines",
                    Description("", GoodComponents + "<!-- two\nlines -->" + Grid), "line 4"},
        CulpritLine{"StartTagOverThreeLines",
                    Description("", EditOnly + "\n<component class=\"TBitBtn\"\n name=\"Button1\"\n"
                                               " OnClick=\"Pressed\"/>"),
                    "line 3"},
        CulpritLine{"FormStartTagOverTwoLines",
                    "<form class=\"TTestForm\"\n name=\"TestForm\" Left=\"x\">" + GoodComponents + "</form>", "line 1"},
        CulpritLine{"MarkupInAValue",
                    Description("", EditOnly + "\n<component class=\"TBitBtn\" name=\"Button1\" Caption=\"<\"/>"),
                    "line 3"}),
    CaseName());

// The component's own error text comes last, after the description's name, the line, and the
// component and property being set. The whole message is compared, so a change to any of these
// parts fails here.
TEST(FormReader, AValueThatAComponentRefusesIsPlacedInTheDescription)
{
    TForm1 form(nullptr);
    EXPECT_EQ(RaisedMessage([&] {
                  ReadForm(form, TForm1::Published,
                           "<form class=\"TForm1\" name=\"Form1\">\n"
                           "<component class=\"TXMLDocument\" name=\"XMLDocument1\" DOMVendorDesc=\"Xerces\"/></form>",
                           "TFORM1");
              }),
              "Form description TFORM1, line 2: XMLDocument1.DOMVendorDesc: Unknown DOM vendor \"Xerces\"");
}

TEST(FormReader, AValueThatDoesNotReadIsPlacedAtItsProperty)
{
    EXPECT_EQ(RaisedMessage([] {
                  Read(Description("", R"(<component class="TEdit" name="Edit1" TabOrder="first"/>)" + ButtonOnly));
              }),
              "Form description TESTFORM, line 2: Edit1.TabOrder: \"first\" is not a whole number");
    EXPECT_EQ(
        RaisedMessage([] {
            Read(Description("", EditOnly + "\n" + R"(<component class="TBitBtn" name="Button1" OnClick="Pressed"/>)"));
        }),
        "Form description TESTFORM, line 3: Button1.OnClick: TTestForm has no method \"Pressed\"");
}

// The application object current at the click, not the one at the reading,
// shows what a bound handler raises, and the button goes on working.
TEST(FormReader, BindsHandlersThroughTheApplicationsDispatch)
{
    const auto form =
        Read(Description("", EditOnly + R"(<component class="TBitBtn" name="Button1" OnClick="Refused"/>)"));
    form->Show();
    TRecordingApplication current;
    // Kept so that the global pointer can be put back; current is a local object, and Application
    // must not point to it after the test ends.
    TApplication* const previous = Application;
    Application = &current;
    Click(form->Button1);
    // The second click shows that the exception from the first neither escaped nor unbound the
    // handler: two messages shown and two senders recorded.
    Click(form->Button1);
    // Restored before the checks, so a failing one cannot leave the replacement in place.
    Application = previous;
    EXPECT_EQ(current.Shown, (std::vector<std::string>{"refused", "refused"}));
    EXPECT_EQ(form->Senders.size(), 2u);
}

// No text is passed here: the resource name is derived from the class, TTestForm giving TTESTFORM,
// and the message names both.
TEST(FormReader, MissingResourceIsNamed)
{
    TTestForm form(nullptr);
    EXPECT_EQ(RaisedMessage([&] { ReadFormResource(form, TTestForm::Published); }),
              "No form description TTESTFORM for the class TTestForm");
}

} // namespace
