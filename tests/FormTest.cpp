// The main form as the user first sees it, and how the focus moves through it.
#include "Support.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

using FormTest = Form1Test;

TEST_F(FormTest, WindowHasTheStoredTitlePositionAndOuterSize)
{
    QWidget* window = Form->Handle();
    EXPECT_EQ(window->windowTitle(), "Form1");
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(192, 107));
    // The outer size includes the frame that the platform reports, if any.
    EXPECT_EQ(window->frameGeometry().size(), QSize(589, 300));
    // The inner size is the outer size less the frame. A frame adding 8 by 30 pixels would leave
    // 581 by 270; without a frame both sizes are 589 by 300.
    EXPECT_EQ(window->size(), QSize(589, 300) - (window->frameGeometry().size() - window->geometry().size()));
}

TEST_F(FormTest, WindowUsesTheButtonFaceAndAnElevenPixelSansSerifFont)
{
    QWidget* window = Form->Handle();
    // Compared with the palette's button colour rather than a fixed value, so the test holds under
    // any colour scheme.
    EXPECT_EQ(window->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    // Qt gives -1 here for a font sized in points, so this also shows that the size was set in
    // pixels.
    EXPECT_EQ(window->font().pixelSize(), 11);
    EXPECT_FALSE(window->font().bold());
    EXPECT_FALSE(window->font().italic());
    // The description's face is the other platform's standard sans-serif:
    // here it is the standard face, the application font's.
    EXPECT_EQ(window->font().family().toStdString(), QApplication::font().family().toStdString());
    // QFont::family is only the face asked for; QFontInfo tells which face was really matched.
    EXPECT_EQ(QFontInfo(window->font()).family().toStdString(), QFontInfo(QApplication::font()).family().toStdString());
    EXPECT_EQ(Form->Edit1->Handle()->font(), window->font()) << "controls show the form's font";
}

// While the description is read, a label fits its caption once, at the end;
// properties set after that take effect at once.
TEST_F(FormTest, PropertiesSetOnceLoadedTakeEffectAtOnce)
{
    // A local copy: the changes to it reach the window only through SetFont.
    TFont font = Form->Font();
    font.Name = "DejaVu Serif"; // any other face is asked for by its name
    // A negative height gives the size in pixels without its sign, so -20 becomes 20 below.
    font.Height = -20;
    font.Style = {TFontStyle::fsBold};
    Form->SetFont(font);
    // This is the matched face, so the test needs DejaVu Serif installed where it runs.
    EXPECT_EQ(QFontInfo(Form->Handle()->font()).family().toStdString(), "DejaVu Serif");
    EXPECT_EQ(Form->Handle()->font().pixelSize(), 20);
    // Only the form's font was set; the edit has to follow it.
    EXPECT_TRUE(Form->Edit1->Handle()->font().bold());
    Form->SetColor(TColor::clWindowText);
    EXPECT_EQ(Form->Handle()->palette().color(QPalette::Window), QApplication::palette().color(QPalette::WindowText));

    auto* label = static_cast<QLabel*>(Form->Label1->Handle());
    const int before = label->width();
    Form->Label1->SetCaption("A caption some times longer");
    EXPECT_GT(label->width(), before);
    EXPECT_EQ(label->size(), label->sizeHint());
}

struct Placement
{
    const char* Name;
    // Left, top, width and height, relative to the parent widget; the parent is therefore checked
    // along with it.
    QRect Geometry;
};

TEST_F(FormTest, ControlsStandWhereTheDescriptionPutsThem)
{
    const Placement placements[] = {
        {"Edit1", {72, 96, 105, 21}},   {"BitBtn1", {72, 168, 105, 25}}, {"Memo1", {208, 40, 201, 161}},
        {"Memo2", {424, 40, 129, 161}}, {"Edit2", {72, 120, 105, 21}},
    };
    for (const Placement& placement : placements)
    {
        // The cast gives null both for a name not found and for a component that is no control,
        // and the assertion stops the test before the pointer is used.
        auto* control = dynamic_cast<TControl*>(Form->FindComponent(placement.Name));
        ASSERT_NE(control, nullptr) << placement.Name;
        EXPECT_EQ(control->Handle()->geometry(), placement.Geometry) << placement.Name;
        EXPECT_EQ(control->Handle()->parentWidget(), Form->Handle()) << placement.Name;
        EXPECT_TRUE(control->Handle()->isVisible()) << placement.Name;
    }
}

TEST_F(FormTest, ControlsShowTheirStartTexts)
{
    EXPECT_EQ(Form->Edit1->GetText(), "Edit1");
    EXPECT_EQ(Form->Edit2->GetText(), "Edit2");
    EXPECT_EQ(static_cast<QPushButton*>(Form->BitBtn1->Handle())->text(), "BitBtn1");
    EXPECT_EQ(Form->Memo1->GetText(), "");
    EXPECT_EQ(Form->Memo2->GetText(), "");
    // An empty memo counts no lines, although a Qt text document holds at least one block.
    EXPECT_EQ(Form->Memo1->Lines->Count(), 0);
}

TEST_F(FormTest, LabelsKeepTheirCornerAndAreNeverClipped)
{
    for (TLabel* label : {Form->Label1, Form->Label2})
    {
        auto* widget = static_cast<QLabel*>(label->Handle());
        EXPECT_EQ(widget->text(), QString::fromStdString(label->Name()));
        // The tops, 96 and 120, are those of Edit1 and Edit2, so each label lines up with its
        // edit.
        EXPECT_EQ(widget->pos(), QPoint(16, label == Form->Label1 ? 96 : 120));
        EXPECT_GE(widget->width(), widget->fontMetrics().horizontalAdvance(widget->text()));
        EXPECT_GE(widget->height(), widget->fontMetrics().height());
        EXPECT_EQ(widget->size(), widget->sizeHint()) << "fitted to the caption in the font it shows";
        // The edits begin at x = 72 and QRect::right is the last column inside, so a label at 16
        // may be at most 56 pixels wide: 16 + 56 - 1 = 71.
        EXPECT_LE(widget->geometry().right(), 71) << "the label must not reach its edit";
    }
}

TEST_F(FormTest, TabWalksEdit1ButtonMemosEdit2AndBackToEdit1)
{
    // Focus is reported only while the window is active, so the wait has to come before the first
    // look at focusWidget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Handle()));
    EXPECT_EQ(QApplication::focusWidget(), Form->Edit1->Handle()) << "Edit1 is first in the tab order";
    // Edit1 comes last because the walk starts on it and must wrap round to it.
    const std::vector<TControl*> order = {Form->BitBtn1, Form->Memo1, Form->Memo2, Form->Edit2, Form->Edit1};
    for (TControl* next : order)
    {
        // The key goes to whichever widget holds the focus now, so each step builds on the one
        // before. In the memos, Tab has to move on instead of typing a tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next->Handle()) << "expected " << next->Name();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), Form->Edit2->Handle());
}

TEST_F(FormTest, MemosAcceptTypingAndWrapLongLines)
{
    TypeInto(Form->Memo2, QString(40, u'x') + ' ' + QString(200, u'y'));
    auto* editor = static_cast<QPlainTextEdit*>(Form->Memo2->Handle());
    // The 241 characters typed contain no line break, so they count as one line however many rows
    // they wrap to.
    EXPECT_EQ(Form->Memo2->Lines->Count(), 1);
    EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // A word wider than the memo breaks inside, rather than running out of view.
    EXPECT_GT(editor->document()->firstBlock().layout()->lineCount(), 2);
}

TEST_F(FormTest, ClicksChangeNeitherTitleLabelsButtonNorEdits)
{
    for (int i = 0; i < 2; ++i)
        Click(Form->BitBtn1);
    EXPECT_EQ(Form->Handle()->windowTitle(), "Form1");
    EXPECT_EQ(static_cast<QLabel*>(Form->Label1->Handle())->text(), "Label1");
    EXPECT_EQ(static_cast<QLabel*>(Form->Label2->Handle())->text(), "Label2");
    EXPECT_EQ(static_cast<QPushButton*>(Form->BitBtn1->Handle())->text(), "BitBtn1");
    EXPECT_EQ(Form->Edit1->GetText(), "Edit1");
    EXPECT_EQ(Form->Edit2->GetText(), "Edit2");
    EXPECT_TRUE(Recorder().Shown.empty());
}

TEST_F(FormTest, SpaceAndReturnOnTheFocusedButtonPressIt)
{
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return})
    {
        // Emptied for each key, so that the five lines counted come from this press and not from
        // the one before.
        Form->Memo1->Lines->Clear();
        Form->BitBtn1->Handle()->setFocus();
        QTest::keyClick(Form->BitBtn1->Handle(), key);
        EXPECT_EQ(Form->Memo1->Lines->Count(), 5) << "key " << key;
    }
}

TEST_F(FormTest, TypingElsewhereRunsNoHandler)
{
    TypeInto(Form->Edit1, "abc");
    TypeInto(Form->Memo1, "typed");
    EXPECT_EQ(Form->Memo2->GetText(), "");
    // The path is relative, so the working directory must hold no such file when the test starts.
    EXPECT_FALSE(std::filesystem::exists("DataXML.xml"));
}

} // namespace
