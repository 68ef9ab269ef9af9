// The edit's widget: drawn pixel for pixel as the toolkit's line edit, short
// texts and long, and every editing action on a megabyte of text, driven by
// real key and mouse events.
#include "classlib/LineEditor.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr QSize EditSize(105, 21);

// Words of changing length, so that every position of the view shows different text.
QString Words(qsizetype Length)
{
    QString text;
    for (int i = 0; text.size() < Length; ++i)
        text += QStringLiteral("w%1%2 ").arg(i).arg(QString(i % 7, u'x'));
    return text.left(Length);
}

// Text repeated whole to at least Length characters: it starts and ends as Text does.
QString Repeated(const QString& Text, qsizetype Length)
{
    QString text;
    text.reserve(Length + Text.size());
    while (text.size() < Length)
        text += Text;
    return text;
}

// A window with a button to hold the focus, a plain line edit and the editor,
// each the size of the form's edits. The cursor does not blink, so that both
// show it in the same phase.
class EditorWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        flashTime_ = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        button = new QPushButton("elsewhere", &window);
        plain = new QLineEdit(&window);
        editor = new TLineEditor(&window);
        button->setGeometry(10, 70, 80, 25);
        plain->setGeometry(QRect(QPoint(10, 10), EditSize));
        editor->setGeometry(QRect(QPoint(10, 40), EditSize));
        window.resize(200, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        button->setFocus();
    }

    void TearDown() override { QApplication::setCursorFlashTime(flashTime_); }

    QWidget window;
    QPushButton* button = nullptr;
    QLineEdit* plain = nullptr;
    TLineEditor* editor = nullptr;

private:
    int flashTime_ = 0;
};

// --- Pictures ----------------------------------------------------------------

struct Look
{
    const char* Case;
    QString Text;
    bool Focus;
    qsizetype Anchor; // with Cursor: the selection; both -1 for the cursor at the end, where a new text leaves it
    qsizetype Cursor;
};

void PrintTo(const Look& L, std::ostream* Out)
{
    *Out << L.Case;
}

class Pictures : public EditorWindow, public testing::WithParamInterface<Look>
{
protected:
    // Brings Edit to the look and draws it.
    template <class Edit>
    QImage Draw(Edit* E, const QString& Text)
    {
        const Look& look = GetParam();
        if (look.Focus)
            E->setFocus();
        E->setText(Text);
        if (look.Cursor >= 0 && look.Anchor == look.Cursor)
            E->setCursorPosition(look.Cursor);
        else if (look.Cursor >= 0)
            Select(E, look.Anchor, look.Cursor);
        QImage picture = E->grab().toImage();
        button->setFocus();
        return picture;
    }

    static void Select(QLineEdit* E, qsizetype Anchor, qsizetype Cursor)
    {
        E->setSelection(int(Anchor), int(Cursor - Anchor));
    }
    static void Select(TLineEditor* E, qsizetype Anchor, qsizetype Cursor) { E->setSelection(Anchor, Cursor); }
};

// The number of pixels in which two pictures differ, or -1 when their sizes differ.
int DifferentPixels(const QImage& A, const QImage& B)
{
    if (A.size() != B.size())
        return -1;
    int count = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x)
            count += A.pixel(x, y) != B.pixel(x, y);
    return count;
}

using ShortTexts = Pictures;

TEST_P(ShortTexts, LookAsThePlainLineEdit)
{
    const QImage expected = Draw(plain, GetParam().Text);
    const QImage actual = Draw(editor, GetParam().Text);
    EXPECT_EQ(DifferentPixels(actual, expected), 0);
}

const QString Hebrew = QStringLiteral(u"שלום עולם");
const QString Chinese = QStringLiteral(u"中文字元測試");
const QString Mixed = QStringLiteral(u"abc שלום 123 مرحبا def");
const QString Overflowing = Words(60);

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortTexts,
    testing::Values(Look{"Ascii", "Edit1", false, -1, -1}, Look{"AsciiFocused", "Edit1", true, -1, -1},
                    Look{"AsciiCursorInside", "Edit1", true, 2, 2}, Look{"AsciiSelected", "Edit1", true, 1, 4},
                    Look{"AsciiSelectedBackwards", "Edit1", true, 4, 1}, Look{"Empty", "", true, -1, -1},
                    Look{"Chinese", Chinese, false, -1, -1}, Look{"ChineseFocusedSelected", Chinese, true, 0, 3},
                    Look{"RightToLeft", Hebrew, false, -1, -1}, Look{"RightToLeftFocused", Hebrew, true, 3, 3},
                    Look{"RightToLeftSelected", Hebrew, true, 2, 6}, Look{"Mixed", Mixed, true, 5, 5},
                    Look{"MixedSelected", Mixed, true, 2, 15}, Look{"OverflowingAtEnd", Overflowing, true, -1, -1},
                    Look{"OverflowingAtStart", Overflowing, true, 0, 0},
                    Look{"OverflowingInside", Overflowing, true, 30, 30},
                    Look{"OverflowingSelected", Overflowing, true, 10, 40}),
    [](const testing::TestParamInfo<Look>& Info) { return std::string(Info.param.Case); });

// A long text: the plain line edit holds 20,000 characters, the editor the
// same text repeated to a megabyte. At the same cursor position both show the same.
using LongText = Pictures;

TEST_P(LongText, LooksAsThePlainLineEditAtTheSameCursor)
{
    const QString shortText = GetParam().Text;
    // Hinted advances are whole pixels. Otherwise a glyph after a megabyte sits
    // at a fraction of a pixel that only the widths of everything before it
    // decide, which the editor does not measure.
    QFont font = window.font();
    font.setHintingPreference(QFont::PreferFullHinting);
    window.setFont(font);
    const QImage expected = Draw(plain, shortText);
    const QImage actual = Draw(editor, Repeated(shortText, 1 << 20));
    EXPECT_EQ(DifferentPixels(actual, expected), 0);
}

const QString LongWords = Words(20000);
// Accents and emoji: clusters of two code units that a run must not cut.
const QString LongClusters = Repeated(QStringLiteral(u"e\u0301a\U0001F600 "), 20000);
const QString LongHebrew = Repeated(Hebrew + ' ', 20000);

INSTANTIATE_TEST_SUITE_P(Cases, LongText,
                         testing::Values(Look{"Start", LongWords, true, 0, 0},
                                         Look{"Middle", LongWords, true, 10000, 10000},
                                         Look{"MiddleUnfocused", LongWords, false, 10001, 10001},
                                         Look{"End", LongWords, true, -1, -1},
                                         Look{"SelectionAcrossTheView", LongWords, true, 9000, 10000},
                                         Look{"ClustersMiddle", LongClusters, true, 10000, 10000},
                                         Look{"RightToLeftStart", LongHebrew, true, 0, 0},
                                         Look{"RightToLeftMiddle", LongHebrew, true, 10000, 10000}),
                         [](const testing::TestParamInfo<Look>& Info) { return std::string(Info.param.Case); });

// --- Editing a megabyte ------------------------------------------------------

// The same keys pressed in the plain line edit holding 20,000 characters and in
// the editor holding those repeated to a megabyte leave the same text at both
// ends, the same cursor and selection counted from the nearer end, and the same
// clipboard.
struct Keys
{
    const char* Case;
    QString Text;
    QString Typed; // what a press of Type types
    std::vector<QKeyCombination> Presses;
    std::function<void(QWidget*)> Mouse = {}; // after the presses
};

void PrintTo(const Keys& K, std::ostream* Out)
{
    *Out << K.Case;
}

class SameKeys : public EditorWindow, public testing::WithParamInterface<Keys>
{
protected:
    struct State
    {
        std::string Head, Tail, Selected, Clipboard;
        qsizetype Size, Cursor, SelectionStart; // Size: the length when short, else the growth
        bool operator==(const State&) const = default;
    };

    template <class Edit>
    State Press(Edit* E, const QString& Text)
    {
        QGuiApplication::clipboard()->setText("clipboard");
        E->setFocus();
        E->setText(Text);
        for (const QKeyCombination press : GetParam().Presses)
        {
            if (press.key() == Qt::Key_unknown)
                QTest::keyClicks(E, GetParam().Typed);
            else
                QTest::keyClick(E, press.key(), press.keyboardModifiers());
        }
        if (GetParam().Mouse)
        {
            E->repaint(); // the pointer goes where the user sees the text
            GetParam().Mouse(E);
        }
        const QString text = E->text();
        const auto fromNearerEnd = [&](qsizetype Position) {
            return Position < text.size() / 2 ? Position : Position - text.size();
        };
        const qsizetype start = E->hasSelectedText() ? E->selectionStart() : E->cursorPosition();
        const QString selected = E->selectedText();
        return {text.left(100).toStdString(),
                text.right(100).toStdString(),
                (selected.size() > 200 ? selected.left(100) + selected.right(100) : selected).toStdString(),
                QGuiApplication::clipboard()->text().left(100).toStdString(),
                text.size() < 10000 ? text.size() : text.size() - Text.size(),
                fromNearerEnd(E->cursorPosition()),
                fromNearerEnd(start)};
    }
};

TEST_P(SameKeys, LeaveTheEditorAsThePlainLineEdit)
{
    const QString shortText = GetParam().Text;
    const State expected = Press(plain, shortText);
    const State actual = Press(editor, Repeated(shortText, 1 << 20));
    EXPECT_EQ(actual.Head, expected.Head);
    EXPECT_EQ(actual.Tail, expected.Tail);
    EXPECT_EQ(actual.Selected, expected.Selected);
    EXPECT_EQ(actual.Clipboard, expected.Clipboard);
    EXPECT_EQ(actual.Size, expected.Size);
    EXPECT_EQ(actual.Cursor, expected.Cursor);
    EXPECT_EQ(actual.SelectionStart, expected.SelectionStart);
}

using Qt::Key_A, Qt::Key_Backspace, Qt::Key_C, Qt::Key_Delete, Qt::Key_End, Qt::Key_Home, Qt::Key_Left, Qt::Key_Right,
    Qt::Key_V, Qt::Key_X, Qt::Key_Z, Qt::Key_Return;
constexpr Qt::KeyboardModifier Shift = Qt::ShiftModifier, Ctrl = Qt::ControlModifier;
const QKeyCombination Type = Qt::Key_unknown;

INSTANTIATE_TEST_SUITE_P(
    Cases, SameKeys,
    testing::Values(
        Keys{"TypeAtTheEnd", LongWords, "typed", {Type}}, Keys{"TypeAtTheStart", LongWords, "typed", {Key_Home, Type}},
        Keys{"BackspaceAndDelete", LongWords, "", {Key_Backspace, Key_Backspace, Key_Home, Key_Delete}},
        Keys{"ShiftArrowsSelect", LongWords, "", {Key_Home, Shift | Key_Right, Shift | Key_Right, Shift | Key_Right}},
        Keys{"ShiftLeftFromTheEnd", LongWords, "", {Shift | Key_Left, Shift | Key_Left}},
        Keys{"ArrowCollapsesTheSelection", LongWords, "", {Key_Home, Shift | Key_Right, Shift | Key_Right, Key_Right}},
        Keys{"ShiftHomeSelectsAllAndCopies", LongWords, "", {Shift | Key_Home, Ctrl | Key_C}},
        Keys{"ShiftEndFromInside", LongWords, "", {Key_Home, Key_Right, Shift | Key_End}},
        Keys{"WordSteps", LongWords, "", {Key_Home, Ctrl | Key_Right, Ctrl | Key_Right, Ctrl | Shift | Key_Right}},
        Keys{"WordStepsBack", LongWords, "", {Ctrl | Key_Left, Ctrl | Shift | Key_Left}},
        Keys{"SelectAllAndType", LongWords, "new", {Ctrl | Key_A, Type}},
        Keys{"CutLeavesNothing", LongWords, "", {Ctrl | Key_A, Ctrl | Key_X}},
        Keys{"CutAndPasteBack", LongWords, "", {Ctrl | Key_A, Ctrl | Key_X, Ctrl | Key_V}},
        Keys{"UndoTypingInOneStep", LongWords, "typed", {Type, Ctrl | Key_Z}},
        Keys{"UndoAndRedoAPaste", LongWords, "", {Key_Home, Ctrl | Key_V, Ctrl | Key_Z, Ctrl | Shift | Key_Z}},
        Keys{"UndoACutAndAPaste",
             LongWords,
             "ab",
             {Ctrl | Key_A, Ctrl | Key_X, Type, Ctrl | Key_V, Ctrl | Key_Z, Ctrl | Key_Z, Ctrl | Key_Z}},
        Keys{"ReturnChangesNothing", LongWords, "", {Key_Return, Key_Home, Key_Return}},
        Keys{"ClustersStepWhole", LongClusters, "", {Key_Left, Key_Left, Key_Left, Shift | Key_Left}},
        Keys{"BackspaceTakesOneCodePoint", LongClusters, "", {Key_Left, Key_Left, Key_Left, Key_Backspace}},
        Keys{"DeleteTakesAWholeCluster", LongClusters, "", {Key_Home, Key_Delete, Key_Delete}},
        Keys{"RightToLeftArrows", LongHebrew, "", {Key_Home, Key_Left, Key_Left, Shift | Key_Left}},
        Keys{"RightToLeftWords", LongHebrew, "x", {Ctrl | Key_Right, Ctrl | Shift | Key_Right, Type}}),
    [](const testing::TestParamInfo<Keys>& Info) { return std::string(Info.param.Case); });

// The mouse, at the end of the text and at its start.
const QPoint Left(8, 10), Middle(50, 10), Right(95, 10);

INSTANTIATE_TEST_SUITE_P(
    Mouse, SameKeys,
    testing::Values(
        Keys{"ClickAtTheEnd", LongWords, "", {}, [](QWidget* E) { QTest::mouseClick(E, Qt::LeftButton, {}, Middle); }},
        Keys{"ClickAtTheStart",
             LongWords,
             "",
             {Key_Home},
             [](QWidget* E) { QTest::mouseClick(E, Qt::LeftButton, {}, Middle); }},
        Keys{"ShiftClickSelects",
             LongWords,
             "",
             {Key_Home},
             [](QWidget* E) { QTest::mouseClick(E, Qt::LeftButton, Qt::ShiftModifier, Right); }},
        Keys{"DragSelects",
             LongWords,
             "",
             {},
             [](QWidget* E) {
                 QTest::mousePress(E, Qt::LeftButton, {}, Right);
                 QTest::mouseMove(E, Left);
                 QTest::mouseRelease(E, Qt::LeftButton, {}, Left);
             }},
        Keys{"DoubleClickSelectsAWord",
             LongWords,
             "",
             {Key_Home},
             [](QWidget* E) { QTest::mouseDClick(E, Qt::LeftButton, {}, Middle); }},
        Keys{"DoubleClickInClusters",
             LongClusters,
             "",
             {},
             [](QWidget* E) { QTest::mouseDClick(E, Qt::LeftButton, {}, Middle); }}),
    [](const testing::TestParamInfo<Keys>& Info) { return std::string(Info.param.Case); });

} // namespace
