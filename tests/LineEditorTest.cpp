// The edit's widget: drawn pixel for pixel as Qt's QLineEdit, short
// texts and long, and every editing action on a megabyte of text, driven by
// real key and mouse events.
#include "TableCase.h"

#include "LineEditor.h"
#include "LineEditorAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <QTextCharFormat>

#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
        InstallLineEditorAccessibility();
        flashTime_ = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        button = new QPushButton("elsewhere", &window);
        plain = new QLineEdit(&window);
        plain->setMaxLength(std::numeric_limits<int>::max()); // as the editor, with no limit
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

// What the user or another program does to an edit after the key presses: the
// mouse, an input method, a drop, the context menu, a screen reader. It returns
// what it saw on the way (whether a drop was taken, the menu's entries), which
// is compared too.
using Action = std::function<std::string(QWidget*)>;

struct Look : TableCase
{
    QString Text;
    bool Focus;
    qsizetype Anchor; // with Cursor: the selection; both -1 for the cursor at the end, where a new text leaves it
    qsizetype Cursor;
    Action Compose = {}; // an input method's events, once the text and the cursor are there
};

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
        if (look.Compose)
            look.Compose(E);
        QImage picture = E->grab().toImage();
        button->setFocus();
        return picture;
    }

    template <class Edit>
    static void Select(Edit* E, qsizetype Anchor, qsizetype Cursor)
    {
        E->setSelection(int(Anchor), int(Cursor - Anchor));
    }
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
                    Look{"OverflowingSelected", Overflowing, true, 10, 40},
                    // Past the run the edit lays out, with the font's own fractions of a pixel.
                    Look{"LongAtTheEnd", Words(3000), true, -1, -1}, Look{"LongInside", Words(3000), true, 1500, 1500},
                    Look{"LongRightToLeftAtTheEnd", Repeated(Hebrew + ' ', 3000), true, -1, -1}),
    CaseName());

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
                         CaseName());

// The text beyond the run laid out around the view decides the directions in
// it, as in the plain line edit, which lays out the whole line: numbers after
// a right-to-left word take its direction, and so do neutrals between two.
using Directions = Pictures;

TEST_P(Directions, AroundTheViewLookAsThePlainLineEdit)
{
    QFont font = window.font();
    font.setHintingPreference(QFont::PreferFullHinting); // whole pixels, as in LongText
    window.setFont(font);
    const QImage expected = Draw(plain, GetParam().Text);
    const QImage actual = Draw(editor, GetParam().Text);
    EXPECT_EQ(DifferentPixels(actual, expected), 0);
}

// Before, the numbers 1 to 299, and After, about 1,000 characters.
QString Numbers(const QString& Before, const QString& After)
{
    QString text = Before;
    for (int i = 1; i < 300; ++i)
        text += QStringLiteral(" %1").arg(i);
    return text + ' ' + After;
}

const QString Arabic = QStringLiteral(u"مرحبا");

INSTANTIATE_TEST_SUITE_P(
    Cases, Directions,
    testing::Values(
        Look{"NumbersAfterHebrew", Numbers("abc " + Hebrew.left(4), "xyz"), true, 500, 500},
        // At the end the Hebrew word, far before, stands next to "xyz".
        Look{"EndOfNumbersAfterHebrew", Numbers("abc " + Hebrew.left(4), "xyz"), true, -1, -1},
        Look{"NumbersAfterArabic", Numbers("abc " + Arabic, "xyz"), true, 500, 500},
        Look{"NumbersInARightToLeftLine", Numbers(Hebrew.left(4) + " abc", "xyz"), true, 500, 500},
        Look{"NeutralsBeforeNumbers", "abc " + Hebrew.left(4) + Repeated(" [-]", 1000) + " 123 xyz", true, 500, 500},
        Look{"NeutralsBetweenRightToLeftWords",
             "abc " + Hebrew.left(4) + Repeated(" [-]", 1000) + ' ' + Hebrew.right(4) + " xyz", true, 500, 500}),
    CaseName());

// --- Editing a megabyte ------------------------------------------------------

// The same keys pressed and the same actions done in the plain line edit
// holding 20,000 characters and in the editor holding those repeated to a
// megabyte leave the same text at both ends and around the cursor, the
// cursor drawn in the same place, the same cursor and selection counted from
// the nearer end, the same clipboard and the same drag, if any. With At, both
// start with the cursor there, and the editor holds half a megabyte more on
// either side, which stays as it is.
struct Keys : TableCase
{
    QString Text;
    QString Typed; // what a press of Type types
    std::vector<QKeyCombination> Presses;
    Action Then = {}; // after the presses
    qsizetype At = -1;
};

// A long text by its ends, as a failure can show it.
std::string Shortened(const QString& Text)
{
    return (Text.size() > 200 ? Text.left(100) + "..." + Text.right(100) : Text).toStdString();
}

std::string Described(const QRect& Rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(Rect.x()).arg(Rect.y()).arg(Rect.width()).arg(Rect.height()).toStdString();
}

class SameKeys : public EditorWindow, public testing::WithParamInterface<Keys>
{
protected:
    // Hinted advances are whole pixels, so that the cursor after a megabyte
    // is drawn where it is after 20,000 characters.
    void SetUp() override
    {
        EditorWindow::SetUp();
        QFont font = window.font();
        font.setHintingPreference(QFont::PreferFullHinting);
        window.setFont(font);
    }

    struct State
    {
        std::string Head, Tail, AroundCursor, CursorRect, Selected, Clipboard, Dragged, Seen, Observed;
        qsizetype Size, Cursor, SelectionStart; // Size: the length when short, else the growth
        bool PaddingKept;
    };

    // Presses the keys and does the action in Edit holding Text with Padding on
    // either side; then Observe looks at it.
    template <class Edit>
    State Press(Edit* E, const QString& Text, const QString& Padding, const Action& Observe)
    {
        QGuiApplication::clipboard()->setText("clipboard");
        E->setFocus();
        E->setText(Padding + Text + Padding);
        if (GetParam().At >= 0)
            E->setCursorPosition(Padding.size() + GetParam().At);
        for (const QKeyCombination press : GetParam().Presses)
        {
            if (press.key() == Qt::Key_unknown)
                QTest::keyClicks(E, GetParam().Typed);
            else
                QTest::keyClick(E, press.key(), press.keyboardModifiers());
        }
        std::string seen;
        if (GetParam().Then)
        {
            E->repaint(); // the pointer goes where the user sees the text
            seen = GetParam().Then(E);
        }
        // The plain line edit scrolls as it paints, and by the text as it was
        // at the paint before: the second paint shows the cursor where it is.
        E->repaint();
        E->repaint();
        const std::string observed = Observe ? Observe(E) : std::string();
        const QString whole = E->text();
        const qsizetype padding = Padding.size();
        const QString text = whole.mid(padding, whole.size() - 2 * padding);
        const auto fromNearerEnd = [&](qsizetype Position) {
            Position -= padding;
            return Position < text.size() / 2 ? Position : Position - text.size();
        };
        const qsizetype cursor = E->cursorPosition() - padding;
        const qsizetype start = E->hasSelectedText() ? E->selectionStart() : E->cursorPosition();
        const auto* drag = E->template findChild<QDrag*>();
        return {text.left(100).toStdString(),
                text.right(100).toStdString(),
                text.mid(std::max<qsizetype>(0, cursor - 40), 80).toStdString(),
                Described(E->inputMethodQuery(Qt::ImCursorRectangle).toRect()),
                Shortened(E->selectedText()),
                Shortened(QGuiApplication::clipboard()->text()),
                drag != nullptr ? Shortened(drag->mimeData()->text()) : "no drag",
                seen,
                observed,
                text.size() < 10000 ? text.size() : text.size() - Text.size(),
                fromNearerEnd(E->cursorPosition()),
                fromNearerEnd(start),
                whole.startsWith(Padding) && whole.endsWith(Padding)};
    }

    // The plain line edit and the editor after the same keys and actions,
    // compared, with what Observe sees of each.
    void ExpectTheSame(const Action& Observe = {})
    {
        const Keys& keys = GetParam();
        const State expected = Press(plain, keys.Text, {}, Observe);
        const State actual = keys.At >= 0 ? Press(editor, keys.Text, Repeated(keys.Text, 1 << 19), Observe)
                                          : Press(editor, Repeated(keys.Text, 1 << 20), {}, Observe);
        const std::pair<const char*, std::string State::*> texts[] = {{"the text's start", &State::Head},
                                                                      {"the text's end", &State::Tail},
                                                                      {"the text at the cursor", &State::AroundCursor},
                                                                      {"where the cursor is drawn", &State::CursorRect},
                                                                      {"the selection", &State::Selected},
                                                                      {"the clipboard", &State::Clipboard},
                                                                      {"the drag", &State::Dragged},
                                                                      {"what the action saw", &State::Seen},
                                                                      {"what was observed", &State::Observed}};
        for (const auto& [name, text] : texts)
            EXPECT_EQ(actual.*text, expected.*text) << name;
        const std::pair<const char*, qsizetype State::*> positions[] = {
            {"the length", &State::Size},
            {"the cursor", &State::Cursor},
            {"the selection's start", &State::SelectionStart}};
        for (const auto& [name, position] : positions)
            EXPECT_EQ(actual.*position, expected.*position) << name;
        EXPECT_TRUE(actual.PaddingKept) << "the text away from the edit changed";
    }
};

TEST_P(SameKeys, LeaveTheEditorAsThePlainLineEdit)
{
    ExpectTheSame();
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
        // The ends of the document are no keys of a line edit's.
        Keys{"CtrlHomeChangesNothing", LongWords, "", {Key_Left, Ctrl | Key_Home}},
        Keys{"CtrlEndChangesNothing", LongWords, "", {Key_Home, Ctrl | Key_End}},
        Keys{"ShiftCtrlHomeChangesNothing", LongWords, "", {Ctrl | Shift | Key_Home}},
        Keys{"ClustersStepWhole", LongClusters, "", {Key_Left, Key_Left, Key_Left, Shift | Key_Left}},
        Keys{"BackspaceTakesOneCodePoint", LongClusters, "", {Key_Left, Key_Left, Key_Left, Key_Backspace}},
        Keys{"DeleteTakesAWholeCluster", LongClusters, "", {Key_Home, Key_Delete, Key_Delete}},
        Keys{"RightToLeftArrows", LongHebrew, "", {Key_Home, Key_Left, Key_Left, Shift | Key_Left}},
        Keys{"RightToLeftWords", LongHebrew, "x", {Ctrl | Key_Right, Ctrl | Shift | Key_Right, Type}},
        Keys{"TypeInRightToLeftText", LongHebrew, "x", {Type}},
        Keys{"TypeInsideRightToLeftText", LongHebrew, "x", {Key_Left, Type}, {}, 5000},
        Keys{"PasteOverRightToLeftText", LongHebrew, "", {Shift | Key_Left, Shift | Key_Left, Ctrl | Key_V}, {}, 5000}),
    CaseName());

// The mouse, at the end of the text and at its start.
const QPoint Left(8, 10), Middle(50, 10), Right(95, 10);

Action Click(QPoint At, Qt::KeyboardModifiers Modifiers = {})
{
    return [=](QWidget* E) {
        QTest::mouseClick(E, Qt::LeftButton, Modifiers, At);
        return std::string();
    };
}

Action DoubleClick(QPoint At)
{
    return [=](QWidget* E) {
        QTest::mouseDClick(E, Qt::LeftButton, {}, At);
        return std::string();
    };
}

Action Drag(QPoint From, QPoint To)
{
    return [=](QWidget* E) {
        QTest::mousePress(E, Qt::LeftButton, {}, From);
        QTest::mouseMove(E, To);
        QTest::mouseRelease(E, Qt::LeftButton, {}, To);
        return std::string();
    };
}

INSTANTIATE_TEST_SUITE_P(
    Mouse, SameKeys,
    testing::Values(Keys{"ClickAtTheEnd", LongWords, "", {}, Click(Middle)},
                    Keys{"ClickAtTheStart", LongWords, "", {Key_Home}, Click(Middle)},
                    Keys{"ShiftClickSelects", LongWords, "", {Key_Home}, Click(Right, Qt::ShiftModifier)},
                    Keys{"DragSelects", LongWords, "", {}, Drag(Right, Left)},
                    Keys{"DoubleClickSelectsAWord", LongWords, "", {Key_Home}, DoubleClick(Middle)},
                    Keys{"DoubleClickInClusters", LongClusters, "", {}, DoubleClick(Middle)},
                    // Far enough below or above the press, a drag selects to an end.
                    Keys{"DragBelowSelectsToTheEnd", LongWords, "", {Key_Home}, Drag(Middle, {50, 35})},
                    Keys{"DragAboveSelectsToTheStart", LongWords, "", {}, Drag(Middle, {50, -15})},
                    Keys{"DragJustBelowSelectsAlong", LongWords, "", {}, Drag(Middle, {20, 18})}),
    CaseName());

// Actions one after the other.
Action Steps(const std::vector<Action>& Actions)
{
    return [=](QWidget* E) {
        std::string seen;
        for (const Action& action : Actions)
            seen += action(E);
        return seen;
    };
}

// The edit painted, so that the pointer goes where the user sees the text.
Action Shown()
{
    return [](QWidget* E) {
        E->repaint();
        return std::string();
    };
}

Action Press(QKeyCombination Key)
{
    return [=](QWidget* E) {
        QTest::keyClick(E, Key.key(), Key.keyboardModifiers());
        return std::string();
    };
}

// --- Input methods -----------------------------------------------------------

const QString NiHao = QStringLiteral(u"你好");

// An input method's event as the platform's input context delivers it: to the widget with the focus.
std::string Send(QInputMethodEvent& Event)
{
    QApplication::sendEvent(QApplication::focusWidget(), &Event);
    return {};
}

// Pre-edit text, underlined as input methods show it, with their cursor at Cursor in it, or hidden there.
Action Preedit(const QString& Text, int Cursor, bool CursorShown = true)
{
    return [=](QWidget*) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        QInputMethodEvent preedit(Text, {{QInputMethodEvent::TextFormat, 0, int(Text.size()), underline},
                                         {QInputMethodEvent::Cursor, Cursor, CursorShown ? 1 : 0}});
        return Send(preedit);
    };
}

// Text committed in place of Length characters from the cursor's position plus From, ending any pre-edit text.
Action Commit(const QString& Text, int From = 0, int Length = 0)
{
    return [=](QWidget*) {
        QInputMethodEvent commit;
        commit.setCommitString(Text, From, Length);
        return Send(commit);
    };
}

// The input method selects Length characters before the cursor, counted in
// the surrounding text that the edit gave it.
Action SelectBeforeCursor(int Length)
{
    return [=](QWidget* E) {
        const int cursor = E->inputMethodQuery(Qt::ImCursorPosition).toInt();
        QInputMethodEvent select({}, {{QInputMethodEvent::Selection, cursor - Length, Length}});
        return Send(select);
    };
}

// Pre-edit text drawn as the plain line edit draws it: underlined at the
// cursor, with the input method's cursor in it or hidden; at the end of a long
// text the view scrolls to show it.
INSTANTIATE_TEST_SUITE_P(
    Preedit, ShortTexts,
    testing::Values(Look{"AtTheEnd", "Edit1", true, -1, -1, Preedit("nihao", 5)},
                    Look{"Inside", "Edit1", true, 2, 2, Preedit("ni", 1)},
                    Look{"CursorHidden", "Edit1", true, 2, 2, Preedit("ni", 2, false)},
                    Look{"Chinese", Chinese, true, 3, 3, Preedit(NiHao, 1)},
                    Look{"RightToLeft", Hebrew, true, 3, 3, Preedit(Hebrew.left(2), 1)},
                    Look{"Overflowing", Overflowing, true, -1, -1, Preedit("nihao", 5)},
                    Look{"ReplacingTheSelection", "Edit1", true, 1, 4, Preedit("ni", 2)},
                    Look{"Committed", "Edit1", true, 2, 2, Steps({Preedit("ni", 2), Commit(NiHao)})},
                    // What is composed goes before the cursor moves: committed
                    // where the platform has an input method, else dropped.
                    Look{"ClickedElsewhere", "Edit1 and more", true, -1, -1,
                         Steps({Preedit("ni", 2), Shown(), Click({8, 10})})},
                    Look{"DoubleClickedElsewhere", "Edit1 and more", true, -1, -1,
                         Steps({Preedit("ni", 2), Shown(), DoubleClick({8, 10})})},
                    Look{"KeyMovesTheCursor", "Edit1", true, -1, -1, Steps({Preedit("ni", 2), Press(Qt::Key_Home)})}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(Preedit, LongText,
                         testing::Values(Look{"AtTheEnd", LongWords, true, -1, -1, Preedit("nihao", 5)},
                                         Look{"LongAtTheEnd", LongWords, true, -1, -1, Preedit(Words(40), 20)},
                                         Look{"InTheMiddle", LongWords, true, 10000, 10000, Preedit("nihao", 5)}),
                         CaseName());

// What an input method asks of the edit, as far as it does not depend on the
// length of the text: the rectangles of the cursor and the anchor, the text
// around the cursor in the surrounding text, the anchor and the selection.
std::string InputMethodView(QWidget* E)
{
    const auto query = [E](Qt::InputMethodQuery Query) { return E->inputMethodQuery(Query); };
    const QString surrounding = query(Qt::ImSurroundingText).toString();
    const int cursor = query(Qt::ImCursorPosition).toInt();
    const int before = std::min(cursor, 30);
    return "cursor at " + Described(query(Qt::ImCursorRectangle).toRect()) + ", anchor at " +
           Described(query(Qt::ImAnchorRectangle).toRect()) + ", before \"" +
           surrounding.mid(cursor - before, before).toStdString() + "\", after \"" +
           surrounding.mid(cursor, 30).toStdString() + "\", anchor " +
           std::to_string(query(Qt::ImAnchorPosition).toInt() - cursor) + " from the cursor, selected \"" +
           Shortened(query(Qt::ImCurrentSelection).toString()) + "\"";
}

// An input method composing and committing text answers the same questions
// in both, and leaves the same text.
using SameInput = SameKeys;

TEST_P(SameInput, AnswersTheInputMethodAsThePlainLineEdit)
{
    ExpectTheSame(InputMethodView);
}

INSTANTIATE_TEST_SUITE_P(
    InputMethod, SameInput,
    testing::Values(
        Keys{"PreeditAtTheEnd", LongWords, "", {}, Preedit("nihao", 5)},
        Keys{"PreeditAtTheStart", LongWords, "", {Key_Home}, Preedit("nihao", 2)},
        Keys{"PreeditInTheMiddle", LongWords, "", {}, Preedit("nihao", 3), 5000},
        Keys{"LongPreeditScrollsTheView", LongWords, "", {}, Preedit(Words(40), 40), 5000},
        Keys{"PreeditCursorAtItsStart", LongWords, "", {}, Preedit(Words(40), 0), 5000},
        Keys{"PreeditReplacesTheSelection", LongWords, "", {Shift | Key_Left, Shift | Key_Left}, Preedit("ni", 2)},
        Keys{"PreeditCancelled", LongWords, "", {}, Steps({Preedit("nihao", 5), Commit({})}), 5000},
        Keys{"PreeditInRightToLeftText", LongHebrew, "", {}, Preedit(Hebrew.left(3), 1)},
        Keys{"CommitOverRightToLeftText",
             LongHebrew,
             "",
             {},
             Steps({Click(Middle), Press(Shift | Key_Left), Press(Shift | Key_Left), Commit(Hebrew.left(1))}),
             5000},
        Keys{"CommitOverRightToLeftTextAtTheEnd",
             LongHebrew,
             "",
             {Shift | Key_Right, Shift | Key_Right},
             Commit(Hebrew.left(1))},
        Keys{"CommitAtTheEnd", LongWords, "", {}, Steps({Preedit("nihao", 5), Commit(NiHao)})},
        Keys{"CommitAtTheStart", LongWords, "", {Key_Home}, Steps({Preedit("nihao", 5), Commit(NiHao)})},
        Keys{"CommitInTheMiddle", LongWords, "", {}, Steps({Preedit("nihao", 5), Commit(NiHao)}), 5000},
        Keys{"CommitIsOneUndoStep",
             LongWords,
             "",
             {},
             Steps({Preedit("ni", 2), Commit(NiHao.left(1)), Preedit("hao", 3), Commit(NiHao.right(1)),
                    Press(Ctrl | Key_Z)}),
             5000},
        Keys{"CommitReplacesBeforeTheCursor", LongWords, "", {}, Commit(NiHao, -3, 3)},
        Keys{"CommitReplacesBeforeTheCursorInTheMiddle", LongWords, "", {}, Commit(NiHao, -3, 3), 5000},
        Keys{"CommitReplacesAfterTheCursor", LongWords, "", {Key_Home}, Commit(NiHao, 0, 3)},
        Keys{"RemovalBeforeTheCursor", LongWords, "", {}, Commit({}, -2, 2), 5000},
        Keys{"RemovalAfterTheCursor", LongWords, "", {}, Commit({}, 1, 2), 5000},
        Keys{"SelectionInTheSurroundingText", LongWords, "", {}, SelectBeforeCursor(4), 5000},
        Keys{"SelectionInTheSurroundingTextAtTheEnd", LongWords, "", {}, SelectBeforeCursor(4)}),
    CaseName());

// --- Drag and drop -----------------------------------------------------------

// Data of Format dragged in from another program to At and dropped there, as
// the platform's drag manager delivers it; with Dropped false the drag leaves
// again. Returns which of the events the edit took.
Action DragIn(const QByteArray& Data, QPoint At, bool Dropped = true, const QString& Format = "text/plain")
{
    return [=](QWidget* E) {
        QMimeData data;
        data.setData(Format, Data);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(At, actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(E, &enter);
        QDragMoveEvent move(At, actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(E, &move);
        std::string seen = std::string("enter ") + (enter.isAccepted() ? "taken" : "refused") + ", move " +
                           (move.isAccepted() ? "taken" : "refused");
        if (!Dropped)
        {
            QDragLeaveEvent leave;
            QApplication::sendEvent(E, &leave);
            return seen;
        }
        QDropEvent drop(At, actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(E, &drop);
        return seen + ", drop " + (drop.isAccepted() ? "taken as " + std::to_string(drop.dropAction()) : "refused");
    };
}

const QByteArray LongDrop = Words(30000).toUtf8();

// Drops from outside, their undo, and a press and move on the selection:
// neither edit drags its text out by default, both select.
INSTANTIATE_TEST_SUITE_P(
    Drops, SameKeys,
    testing::Values(
        Keys{"DropAtTheEnd", LongWords, "", {}, DragIn("dropped", Middle)},
        Keys{"DropAtTheStart", LongWords, "", {Key_Home}, DragIn("dropped", Middle)},
        Keys{
            "DropInTheMiddle", LongWords, "", {}, DragIn(QStringLiteral(u"dropped \u4E2D\u6587").toUtf8(), Left), 5000},
        Keys{"DropALongText", LongWords, "", {}, DragIn(LongDrop, Middle), 5000},
        Keys{"DropOnTheSelection", LongWords, "", {Shift | Key_Left, Shift | Key_Left}, DragIn("x", Right)},
        Keys{"DropIsOneUndoStep",
             LongWords,
             "typed",
             {Type},
             Steps({DragIn("dropped", Middle), Press(Ctrl | Key_Z)}),
             5000},
        // Right where the user has just typed, a drop joins the typing, and one undo takes both back.
        Keys{"DropAtTheCursorJoinsTheTyping",
             LongWords,
             "typed",
             {Type},
             Steps({DragIn("dropped", {104, 10}), Press(Ctrl | Key_Z)})},
        Keys{"UndoAndRedoADrop",
             LongWords,
             "",
             {},
             Steps({DragIn("dropped", Middle), Press(Ctrl | Key_Z), Press(Ctrl | Shift | Key_Z)})},
        Keys{"DragPassingOver", LongWords, "", {Shift | Key_Left}, DragIn("x", Left, false), 5000},
        Keys{"DropOfNoText", LongWords, "", {}, DragIn("<b/>", Middle, true, "application/x-other")},
        Keys{"PressOnTheSelectionAndMove", LongWords, "", {Ctrl | Key_A}, Drag(Middle, Left)}),
    CaseName());

// A key's release goes on to the window, as later Qt has it; Qt 6.4's
// QLineEdit keeps it.
TEST_F(EditorWindow, KeyReleasesGoOnToTheWindow)
{
    struct Releases : QObject
    {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* Event) override
        {
            Count += Event->type() == QEvent::KeyRelease;
            return false;
        }
    } releases;
    window.installEventFilter(&releases);
    editor->setFocus();
    QTest::keyClick(editor, Key_A);
    QTest::keyClick(editor, Key_Left);
    window.removeEventFilter(&releases);
    EXPECT_EQ(editor->text(), "a");
    EXPECT_EQ(releases.Count, 2);
}

// --- The undo history's memory ------------------------------------------------

// How many steps Ctrl+Z takes back until nothing is left to undo, checking
// that each gives back what Texts held before it, newest first.
int UndoSteps(TLineEditor* E, const std::vector<QString>& Texts)
{
    int steps = 0;
    while (E->isUndoAvailable())
    {
        QTest::keyClick(E, Key_Z, Ctrl);
        ++steps;
        const QString& expected = Texts[Texts.size() - 1 - steps];
        if (E->text() != expected)
            ADD_FAILURE() << "undo " << steps << " gave a text of " << E->text().size() << " characters";
    }
    return steps;
}

// Pasting two megabytes over each other eight times keeps only the last few
// steps, as much as a few times the text; a text that was emptied and typed
// over can still be brought back, however large, in one step as QLineEdit
// takes a selection's removal and the typing after it; a short text keeps all
// its steps.
TEST_F(EditorWindow, UndoHistoryHoldsAFewTimesTheText)
{
    editor->setFocus();
    std::vector<QString> texts = {""};
    for (int i = 0; i < 8; ++i)
    {
        texts.push_back(QString(2 << 20, QChar(u'a' + i)));
        QGuiApplication::clipboard()->setText(texts.back());
        QTest::keyClick(editor, Key_A, Ctrl);
        QTest::keyClick(editor, Key_V, Ctrl);
    }
    const int steps = UndoSteps(editor, texts);
    EXPECT_GE(steps, 1);
    EXPECT_LE(steps, 3) << "steps of 4 million characters each, over a text of 2 million";

    editor->setText(QString(2 << 20, u'x'));
    QTest::keyClick(editor, Key_A, Ctrl);
    QTest::keyClick(editor, Key_Delete);
    QTest::keyClicks(editor, "ab");
    EXPECT_EQ(UndoSteps(editor, {QString(2 << 20, u'x'), "ab"}), 1);

    editor->setText("");
    std::vector<QString> typed = {""};
    for (int i = 0; i < 100; ++i)
    {
        QTest::keyClick(editor, Key_Home); // each a step of its own
        QTest::keyClicks(editor, "w");
        typed.push_back(QString(i + 1, u'w'));
    }
    EXPECT_EQ(UndoSteps(editor, typed), 100);
}

// --- Running out of memory ----------------------------------------------------

// The address space the process uses now, in bytes.
rlim_t AddressSpace()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return rlim_t(std::stoull(line.substr(7))) * 1024;
    return 0;
}

// A paste of 48 MB onto 16 MB, in a child process whose address space can
// grow by 32 MB only: the text cannot grow to hold it. What fails leaves the
// edit as it was: its text, its cursor, and its undo history, whose last step
// is still the character typed before.
TEST_F(EditorWindow, PasteThatRunsOutOfMemoryLeavesTheEditAsItWas)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory takes no address-space limit";
#endif
    editor->setFocus();
    const QString before = QString(8 << 20, u'w');
    editor->setText(before);
    QTest::keyClicks(editor, "x");
    QGuiApplication::clipboard()->setText(QString(24 << 20, u'p'));
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        int status = 0;
        try
        {
            rlimit limit{AddressSpace() + (32 << 20), RLIM_INFINITY};
            ::setrlimit(RLIMIT_AS, &limit);
            status = 2; // the paste did not run out of memory
            try
            {
                editor->paste();
            }
            catch (const std::bad_alloc&)
            {
                status = 1;
            }
            limit.rlim_cur = RLIM_INFINITY;
            ::setrlimit(RLIMIT_AS, &limit);
            if (status == 1 && editor->text() == before + "x" && editor->cursorPosition() == before.size() + 1 &&
                !editor->hasSelectedText())
            {
                editor->undo();
                status = editor->text() == before && !editor->isUndoAvailable() ? 0 : 1;
            }
        }
        catch (...)
        {
            status = 3; // something else failed
        }
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the edit changed; 2: the paste found memory enough; 3: another failure";
}

// --- The context menu --------------------------------------------------------

// Opens the context menu with a right click, as the user does, and chooses
// the entry Text from it with the mouse; returns the menu's entries as the
// user saw them, without their shortcuts, and which of them were available.
Action ChooseFromMenu(const QString& Text)
{
    return [=](QWidget* E) {
        QWidget* window = E->window();
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, E->mapTo(window, Middle));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return std::string("no menu");
        std::string entries;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
        {
            if (action->isSeparator())
                continue;
            const QString text = action->text().section(u'\t', 0, 0);
            entries += text.toStdString() + (action->isEnabled() ? "; " : " (unavailable); ");
            if (text == Text)
                chosen = action;
        }
        if (chosen == nullptr)
            return entries + "no " + Text.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        if (!menu->isVisible())
            return entries + "closed";
        menu->close();
        return entries + "stayed open";
    };
}

Action SetClipboard(const QString& Text)
{
    return [=](QWidget*) {
        QGuiApplication::clipboard()->setText(Text);
        return std::string();
    };
}

Action ClearClipboard()
{
    return [=](QWidget*) {
        QGuiApplication::clipboard()->clear();
        return std::string();
    };
}

// Each entry on a megabyte, and what the menu offers after typing, undoing,
// selecting all and with nothing to paste.
INSTANTIATE_TEST_SUITE_P(
    ContextMenu, SameKeys,
    testing::Values(
        Keys{"Undo", LongWords, "typed", {Type}, ChooseFromMenu("&Undo")},
        Keys{"Redo", LongWords, "typed", {Type, Ctrl | Key_Z}, ChooseFromMenu("&Redo")},
        Keys{"Cut", LongWords, "", {Shift | Key_Left, Shift | Key_Left}, ChooseFromMenu("Cu&t"), 5000},
        Keys{"CutAll", LongWords, "", {Ctrl | Key_A}, ChooseFromMenu("Cu&t")},
        Keys{"Copy", LongWords, "", {Shift | Key_Left, Shift | Key_Left}, ChooseFromMenu("&Copy"), 5000},
        Keys{"Paste", LongWords, "", {Key_Home}, ChooseFromMenu("&Paste")},
        Keys{"PasteOverTheSelection", LongWords, "", {Ctrl | Shift | Key_Left}, ChooseFromMenu("&Paste"), 5000},
        Keys{"PasteIsUndone", LongWords, "", {}, Steps({ChooseFromMenu("&Paste"), ChooseFromMenu("&Undo")}), 5000},
        Keys{"NothingToPaste", LongWords, "", {}, Steps({ClearClipboard(), ChooseFromMenu("&Paste")})},
        Keys{"EmptyTextToPaste", LongWords, "", {}, Steps({SetClipboard({}), ChooseFromMenu("&Paste")})},
        Keys{"Delete", LongWords, "", {Shift | Key_Left, Shift | Key_Left}, ChooseFromMenu("Delete")},
        Keys{"DeleteIsUndone",
             LongWords,
             "",
             {Key_Home, Shift | Key_Right},
             Steps({ChooseFromMenu("Delete"), ChooseFromMenu("&Undo")})},
        Keys{"SelectAll", LongWords, "", {Key_Left}, ChooseFromMenu("Select All")},
        Keys{"AllSelected", LongWords, "", {Ctrl | Key_A}, ChooseFromMenu("Select All")}),
    CaseName());

// --- What a screen reader reads ------------------------------------------------

QAccessibleTextInterface* TextInterface(QWidget* E)
{
    return QAccessible::queryAccessibleInterface(E)->textInterface();
}

// An offset as the length of the text does not change it: from the cursor
// when near it, else from the nearer end.
std::string Place(int Offset, int Cursor, int Count)
{
    if (std::abs(Offset - Cursor) < 1000)
        return "cursor" + QString::asprintf("%+d", Offset - Cursor).toStdString();
    return Offset < Count / 2 ? "start+" + std::to_string(Offset) : "end-" + std::to_string(Count - Offset);
}

// What a screen reader learns of the edit through its text interface, as far
// as it does not depend on the length of the text: the length as the text's,
// the text at both ends and around the cursor, the selection, and the
// characters, words and lines at, before and after the cursor and the
// character before it. Not at the ends of the text: there the plain line edit
// gives -1 for a character and never returns for a word.
std::string AccessibleTextView(QWidget* E)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(E);
    const QAccessibleTextInterface* text = accessible->textInterface();
    const int count = text->characterCount();
    const int cursor = text->cursorPosition();
    const auto place = [&](int Offset) { return Place(Offset, cursor, count); };
    std::string view =
        count == accessible->text(QAccessible::Value).size() ? "the text's length" : "length " + std::to_string(count);
    view += ", \"" + text->text(0, std::min(count, 20)).toStdString() + "\" ... \"" +
            text->text(std::max(0, count - 20), count).toStdString() + "\", around the cursor \"" +
            text->text(std::max(0, cursor - 20), std::min(count, cursor + 20)).toStdString() + "\"";
    view += ", " + std::to_string(text->selectionCount()) + " selected";
    if (text->selectionCount() > 0)
    {
        int start = 0, end = 0;
        text->selection(0, &start, &end);
        view += " from " + place(start) + " to " + place(end);
    }
    using Boundary = QAccessible::TextBoundaryType;
    using Query = QString (QAccessibleTextInterface::*)(int, Boundary, int*, int*) const;
    const std::pair<const char*, Query> queries[] = {{"at", &QAccessibleTextInterface::textAtOffset},
                                                     {"before", &QAccessibleTextInterface::textBeforeOffset},
                                                     {"after", &QAccessibleTextInterface::textAfterOffset}};
    for (const Boundary boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary})
        for (const int offset : {cursor, cursor - 1})
            for (const auto& [name, query] : queries)
            {
                if (offset < 1 || offset >= count)
                    continue;
                int start = 0, end = 0;
                const QString item = (text->*query)(offset, boundary, &start, &end);
                view += "; " + std::string(name) + " " + place(offset) + " by " + std::to_string(boundary) + ": \"" +
                        Shortened(item) + "\" " + place(start) + " to " + place(end);
            }
    return view;
}

// The selection and the cursor set by a screen reader at offsets from where the cursor is.
Action AccessibleSelect(int From, int To)
{
    return [=](QWidget* E) {
        QAccessibleTextInterface* text = TextInterface(E);
        const int cursor = text->cursorPosition();
        text->setSelection(0, cursor + From, cursor + To);
        return std::string();
    };
}

Action AccessibleMoveCursor(int By)
{
    return [=](QWidget* E) {
        QAccessibleTextInterface* text = TextInterface(E);
        text->setCursorPosition(text->cursorPosition() + By);
        return std::string();
    };
}

Action AccessibleUnselect()
{
    return [=](QWidget* E) {
        TextInterface(E)->removeSelection(0);
        return std::string();
    };
}

using SameAccessibleText = SameKeys;

TEST_P(SameAccessibleText, TellsAScreenReaderWhatThePlainLineEditTells)
{
    ExpectTheSame(AccessibleTextView);
}

INSTANTIATE_TEST_SUITE_P(
    Accessibility, SameAccessibleText,
    testing::Values(Keys{"AtTheEnd", LongWords, "", {}}, Keys{"AtTheStart", LongWords, "", {Key_Home}},
                    Keys{"InTheMiddle", LongWords, "", {}, {}, 5000},
                    Keys{"InsideAWord", LongWords, "", {Key_Left, Key_Left}, {}, 5001},
                    Keys{"Selected", LongWords, "", {Shift | Key_Left, Shift | Key_Left}, {}, 5000},
                    Keys{"AllSelected", LongWords, "", {Ctrl | Key_A}},
                    Keys{"Clusters", LongClusters, "", {Key_Left}, {}, 5001},
                    Keys{"RightToLeft", LongHebrew, "", {}, {}, 5000},
                    Keys{"SelectedByTheScreenReader", LongWords, "", {}, AccessibleSelect(-30, -10), 5000},
                    Keys{"SelectedBackwardsByTheScreenReader", LongWords, "", {}, AccessibleSelect(10, -10), 5000},
                    Keys{"CursorMovedByTheScreenReader", LongWords, "", {}, AccessibleMoveCursor(-25), 5000},
                    Keys{"UnselectedByTheScreenReader", LongWords, "", {Ctrl | Key_A}, AccessibleUnselect()},
                    Keys{"WhileComposing", LongWords, "", {}, Preedit("nihao", 5), 5000}),
    CaseName());

// Where a screen reader learns that the characters around the cursor are,
// as QLineEdit tells it: the line laid out from its start, without the frame,
// the margins or the scrolling. Each rectangle from two characters (whole
// clusters) before the cursor to two after it counts from the first of them,
// as the plain line edit's line is shorter; then the offsets at points along
// the line in view.
std::string CharacterRects(QWidget* E)
{
    const QAccessibleTextInterface* text = TextInterface(E);
    const int count = text->characterCount();
    const int cursor = text->cursorPosition();
    int offset = cursor, start = 0, end = 0;
    for (int i = 0; i < 2 && offset > 0; ++i)
        text->textBeforeOffset(offset, QAccessible::CharBoundary, &offset, &end);
    const QPoint origin(text->characterRect(offset).x(), E->mapToGlobal(QPoint()).y());
    std::string seen;
    for (int i = 0; i < 5 && offset < count; ++i, offset = end)
    {
        text->textAtOffset(offset, QAccessible::CharBoundary, &start, &end);
        seen +=
            Place(offset, cursor, count) + " at " + Described(text->characterRect(offset).translated(-origin)) + "; ";
    }
    for (int x = 0; x < E->width() + 20; x += 10)
        seen += Place(text->offsetAtPoint(E->mapToGlobal(QPoint(x, 10))), cursor, count) + " ";
    return seen;
}

TEST_P(SameAccessibleText, CharacterRectanglesAreWhereQLineEditPutsThem)
{
    // QLineEdit counts the text an input method composes into the offsets
    // after the cursor, as its layout holds it there; the editor counts the text's own.
    if (std::string(GetParam().Case) == "WhileComposing")
        GTEST_SKIP() << "QLineEdit counts the text being composed as the text's";
    ExpectTheSame(CharacterRects);
}

// At the ends of the text, where the plain line edit gives -1 for a
// character and never returns for a word or a sentence: there is none, -1 to
// -1, at the end or after it, nor before the start.
TEST_F(EditorWindow, ScreenReaderFindsNothingBeyondTheEndsOfTheText)
{
    editor->setText(Repeated(LongWords, 1 << 20));
    const QAccessibleTextInterface* text = TextInterface(editor);
    const int count = text->characterCount();
    using Boundary = QAccessible::TextBoundaryType;
    for (const Boundary boundary :
         {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary})
    {
        int start = 0, end = 0;
        EXPECT_EQ(text->textAtOffset(count, boundary, &start, &end), "") << boundary;
        EXPECT_EQ(std::pair(start, end), std::pair(-1, -1)) << boundary;
        EXPECT_EQ(text->textAfterOffset(count, boundary, &start, &end), "") << boundary;
        EXPECT_EQ(std::pair(start, end), std::pair(-1, -1)) << boundary;
        EXPECT_EQ(text->textBeforeOffset(0, boundary, &start, &end), "") << boundary;
        EXPECT_EQ(std::pair(start, end), std::pair(-1, -1)) << boundary;
    }
    int start = 0, end = 0;
    EXPECT_EQ(text->textAtOffset(count - 1, QAccessible::WordBoundary, &start, &end), "w2345");
    EXPECT_EQ(std::pair(start, end), std::pair(count - 5, count));
}

// A screen reader's edits, at offsets from the cursor in the middle of a
// megabyte: the text changes there, the cursor follows the new text, and one
// undo takes the edit back. The plain line edit replaces its whole text
// instead, which moves its cursor to the end and forgets its undo history.
struct ScreenReaderEdit : TableCase
{
    int From, To;
    QString Text;
};

class ScreenReaderEdits : public EditorWindow, public testing::WithParamInterface<ScreenReaderEdit>
{
};

TEST_P(ScreenReaderEdits, ChangeTheTextWhereTheyAsk)
{
    const QString original = Repeated(LongWords, 1 << 20);
    editor->setFocus();
    editor->setText(original);
    editor->setCursorPosition(original.size() / 2);
    QAccessibleEditableTextInterface* editable = QAccessible::queryAccessibleInterface(editor)->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    const ScreenReaderEdit& edit = GetParam();
    const int start = int(editor->cursorPosition()) + edit.From;
    const int end = int(editor->cursorPosition()) + edit.To;
    if (edit.From == edit.To)
        editable->insertText(start, edit.Text);
    else if (edit.Text.isEmpty())
        editable->deleteText(start, end);
    else
        editable->replaceText(start, end, edit.Text);
    EXPECT_TRUE(editor->text() == QString(original).replace(start, end - start, edit.Text));
    EXPECT_EQ(editor->cursorPosition(), start + edit.Text.size());
    QTest::keyClick(editor, Key_Z, Ctrl);
    EXPECT_TRUE(editor->text() == original);
}

INSTANTIATE_TEST_SUITE_P(Accessibility, ScreenReaderEdits,
                         testing::Values(ScreenReaderEdit{"Insert", -10, -10, NiHao},
                                         ScreenReaderEdit{"Delete", 5, 25, {}},
                                         ScreenReaderEdit{"Replace", -20, 20, "replaced"}),
                         CaseName());

// The text model finds the nearest character of a strong direction whole,
// where it lies outside the basic plane, and passes over such a neutral one
// (an emoji) whole: a run of laid-out text starts at no half of a character.
struct NearestStrongCase : TableCase
{
    QString Text;
    qsizetype From, Limit;
    qsizetype Expected;
};

class NearestStrong : public testing::TestWithParam<NearestStrongCase>
{
};

TEST_P(NearestStrong, IsAWholeCharacter)
{
    struct : TLineControl::Observer
    {
        void textAboutToChange(qsizetype, qsizetype, qsizetype) override {}
        void textChanged(qsizetype, const QString&, const QString&) override {}
        void textReplaced(const QString&) override {}
        void selectionChanged() override {}
        void cursorChanged(bool) override {}
        void preeditChanged() override {}
        void layoutDirectionChanged() override {}
    } observer;
    TLineControl control(observer);
    control.setText(GetParam().Text);
    EXPECT_EQ(control.nearestStrong(GetParam().From, GetParam().Limit, true).Index, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NearestStrong,
    testing::Values(NearestStrongCase{{"BackOverAnEmoji"}, QString::fromUtf8("a\U0001F600 "), 4, 0, 0},
                    NearestStrongCase{{"ForwardOverAnEmoji"}, QString::fromUtf8(" \U0001F600a"), 0, 4, 3},
                    NearestStrongCase{
                        {"RightToLeftOutsideTheBasicPlane"}, QString::fromUtf8("\U0001E900 \U0001E901"), 4, 0, 3},
                    NearestStrongCase{{"RightToLeftForward"}, QString::fromUtf8(" \U0001E901a"), 0, 4, 1}),
    CaseName());

} // namespace
