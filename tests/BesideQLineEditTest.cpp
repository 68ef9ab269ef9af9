// The edit beside Qt's QLineEdit, in one process: the cases of Qt's own
// autotest for QLineEdit that apply to an edit with no mask, validator, echo
// mode, length limit or completer, and the questions a screen reader and an
// input method ask, done to a QLineEdit and to the edit with the same real key,
// mouse, input method and drag events. After every step each tells its text,
// cursor, selection, undo and redo, clipboard and X primary selection, and
// what the step saw; the edit must tell what QLineEdit tells.
//
// Qt's offscreen platform has the Windows keys (Alt+Backspace undoes, Left
// and Right do not collapse a selection, there is no primary selection); the
// same cases run once more on an X display (QLineEditCases.OnX11 in
// tests/CMakeLists.txt), which has the X11 keys.
#include "TableCase.h"

#include "LineEditor.h"
#include "LineEditorAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCharFormat>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// --- The two edits and what they tell ------------------------------------------------

std::string KeyName(QKeyCombination Key)
{
    // The two direction keys get their names here, before QKeySequence is asked, and return at
    // once: a modifier held with them does not show in the name.
    if (Key.key() == Qt::Key_Direction_L || Key.key() == Qt::Key_Direction_R)
        return Key.key() == Qt::Key_Direction_L ? "Direction_L" : "Direction_R";
    // QKeySequence gets the bare key, without the modifiers of the combination; those are put in
    // front below, so that their order and spelling do not depend on how QKeySequence writes a
    // whole shortcut.
    std::string name = QKeySequence(Key.key()).toString().toStdString();
    const Qt::KeyboardModifiers modifiers = Key.keyboardModifiers();
    // The order of this table is the order in the name, however the combination was put together:
    // Shift | Ctrl | Key_Z reads "Ctrl+Shift+Z", and Ctrl | Keypad | Key_1 reads "Ctrl+Keypad+1".
    const std::pair<Qt::KeyboardModifier, const char*> names[] = {{Qt::ControlModifier, "Ctrl+"},
                                                                  {Qt::AltModifier, "Alt+"},
                                                                  {Qt::MetaModifier, "Meta+"},
                                                                  {Qt::ShiftModifier, "Shift+"},
                                                                  {Qt::KeypadModifier, "Keypad+"}};
    std::string prefix;
    for (const auto& [modifier, text] : names)
        if (modifiers & modifier)
            prefix += text;
    return prefix + name;
}

// A window holding one edit and a button elsewhere; it takes the key presses
// that the edit leaves to it, and remembers them.
class Window : public QWidget
{
public:
    // The names of the presses in the order they came. Trace empties the list before a step and
    // reads it after, so what it holds belongs to that one step.
    std::vector<std::string> Reached;

protected:
    // Qt offers a key press to the parent when the widget with the focus has ignored it, so a
    // press that arrives here while the edit has the focus is one the edit did not take. That is
    // how a script sees the difference between a key handled without effect and a key left alone.
    void keyPressEvent(QKeyEvent* Event) override
    {
        switch (Event->key())
        {
        // QTest presses and releases the modifier keys themselves around a click such as Ctrl+K.
        // Without these cases each of those presses would be listed beside the key that the step
        // is about.
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta: break;
        default: Reached.push_back(KeyName(Event->keyCombination()));
        }
        // The press ends here whether it was recorded or not; QWidget's own handling is not
        // called.
        Event->accept();
    }
};

// What a step acts on.
struct Subject
{
    // Not owned: the edit is a child of the Window that Trace keeps on its stack, so a step must
    // not hold on to this pointer past its own call.
    QWidget* Edit;
    Window* Parent;
};

// A step done to either edit, which returns what it saw on the way.
using Action = std::function<std::string(const Subject&)>;

// Name becomes part of the trace line that is compared. The same Step object is run twice, first
// on the QLineEdit and then on the edit, so Do must carry nothing over from one run to the next:
// what it needs comes in with the Subject or was captured by value when the step was made.
struct Step
{
    std::string Name;
    Action Do;
};

// Turns what a step's lambda returned into text. A string is taken as it is, since QVariant has no
// conversion of its own from std::string to QString. Other values go through QVariant: a bool
// becomes "true" or "false", which UndoAll and RedoAll compare with, and an int becomes its
// digits.
template <class Result>
std::string Seen(Result&& Value)
{
    if constexpr (std::is_same_v<std::decay_t<Result>, std::string>)
        return Value;
    else
        return QVariant::fromValue(Value).toString().toStdString();
}

// Calls Do, a generic lambda, with the edit as what it is: a QLineEdit or the edit.
template <class Do>
Action OnEdit(Do&& F)
{
    // F is copied into the action, so the action may be kept in a script long after the call to
    // OnEdit has returned. The lambda is instantiated for both classes, and can therefore use just
    // those members that QLineEdit and TLineEditor have under the same name and with arguments
    // that fit both.
    return [F](const Subject& S) -> std::string {
        const auto call = [&](auto* Edit) -> std::string {
            // A lambda that returns nothing yields an empty string here, which Trace takes as
            // nothing seen and leaves out of the line. The test is made at compile time because a
            // void result cannot be handed to Seen.
            if constexpr (std::is_void_v<decltype(F(Edit))>)
                return F(Edit), std::string();
            else
                return Seen(F(Edit));
        };
        // The cast at run time tells the two apart: what is no QLineEdit is taken to be a
        // TLineEditor, and that second cast is not checked. A Subject must therefore hold one of
        // these two classes.
        if (auto* plain = qobject_cast<QLineEdit*>(S.Edit))
            return call(plain);
        return call(static_cast<TLineEditor*>(S.Edit));
    };
}

// Text as a failure shows it, control characters and all.
std::string Shown(const QString& Text)
{
    std::string shown = "\"";
    for (const QChar c : Text)
    {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0')).toStdString();
        else if (c.unicode() > 0x7e)
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0')).toStdString();
        else
            shown += char(c.unicode());
    }
    return shown + "\"";
}

// The text, the cursor, the selection, whether there is something to undo
// and to redo, the clipboard and the primary selection.
//
// Two things QLineEdit shows after Qt 6.4's redo are Qt's bugs, which the edit
// leaves out and which are compared as Qt means them: a cursor past the end
// of the text (after a redo that ends at a separator recorded before a
// paste's text had grown the line) counts as at the end, and a selection that
// starts at -1 (after redoing the removal of one character selected from its
// end backwards) counts as none. A selection that an input method let run
// past the end counts up to the end.
template <class Edit>
std::string Describe(const Edit* E)
{
    // One form for both edits: the reference binds to a string returned by value, whose life it
    // then extends, as well as to one returned by reference.
    const QString& text = E->text();
    const auto length = qsizetype(text.size());
    // The clamp works on what is told, not on the edit: with the text "abc" a cursor at 5 is
    // written as 3, and the edit's own position stays as it is for the next step.
    std::string state = Shown(text) + " cursor " + std::to_string(std::min<qsizetype>(E->cursorPosition(), length));
    // The end is exclusive: Select(1, 3) on "hello" shows as "selected 1..4". The side the cursor
    // is on is not told here but by the cursor position before it, so a selection made backwards
    // differs from one made forwards.
    if (E->hasSelectedText() && E->selectionStart() >= 0)
        state += " selected " + std::to_string(E->selectionStart()) + ".." +
                 std::to_string(std::min<qsizetype>(E->selectionEnd(), length));
    state += E->isUndoAvailable() ? " undo" : "";
    state += E->isRedoAvailable() ? " redo" : "";
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboards are part of the state because a step can change them without touching the
    // text, as a copy does, and on a platform with a primary selection selecting can change that
    // too.
    state += ", clipboard " + Shown(clipboard->text());
    // On a platform without a primary selection the line ends at the clipboard. Both traces come
    // from one process on one platform, so their lines have the same form either way.
    if (clipboard->supportsSelection())
        state += ", primary " + Shown(clipboard->text(QClipboard::Selection));
    return state;
}

// The overload for steps and Trace, which hold the edit as a plain QWidget: OnEdit finds the class
// again, and the pointer it passes selects the template above.
std::string Describe(const Subject& S)
{
    return OnEdit([](auto* E) { return Describe(E); })(S);
}

// One row of a test table. The first value in Script{...} goes to the TableCase base, the next two
// to the fields here. No row states an expected result: that is whatever the same steps do to a
// QLineEdit, so a new case needs a name, a text and steps.
struct Script : TableCase
{
    QString Text;            // the text the edit starts with, its cursor at the end
    std::vector<Step> Steps; // done one after the other, with the focus in the edit
};

// The steps of Given done to an edit of type Edit, each with what it saw and
// the state it left.
template <class Edit>
std::vector<std::string> Trace(const Script& Given)
{
    // The clipboard belongs to the whole process and outlives the window, so what the QLineEdit's
    // run copied would otherwise be in the start line of the edit's run. Both runs start from
    // "clip", and from "prim" where there is a primary selection.
    QGuiApplication::clipboard()->setText("clip");
    if (QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText("prim", QClipboard::Selection);
    // The window lives on the stack and owns the edit and the button as its children. They go when
    // Trace returns, and the trace it returns holds nothing but strings.
    Window window;
    auto* edit = new Edit(&window);
    // The limit can be seen from outside: the Queries case asks for ImMaximumTextLength, and a
    // QLineEdit left at its default would answer 32767.
    if constexpr (std::is_same_v<Edit, QLineEdit>)
        edit->setMaxLength(std::numeric_limits<int>::max()); // as the edit, with no limit
    auto* elsewhere = new QPushButton("elsewhere", &window);
    // The pixel positions in the scripts count on this geometry. The edit is 160 by 21, so 10 is
    // its middle row and an X of 150 lies near its right end, while an X of 300 or 500 and a Y of
    // -20 or 40 lie outside. A change here shifts what the mouse, drag and point cases hit.
    edit->setGeometry(10, 10, 160, 21);
    elsewhere->setGeometry(10, 40, 80, 25);
    window.resize(200, 75);
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        return {"the window was never active"};
    // The focus comes before the text. A plain setFocus() does not carry the Tab reason that makes
    // QLineEdit select its text, and setText() then drops the undo history and puts the cursor at
    // the end, so a script starts with no selection and nothing to undo.
    edit->setFocus();
    edit->setText(Given.Text);
    const Subject subject{edit, &window};
    // The start state takes index 0, so a failure "at step 3" means the third step of the script,
    // Steps[2], and "at step 0" means that the two edits differed before anything was done to
    // them.
    std::vector<std::string> trace = {"start: " + Describe(subject)};
    for (const Step& step : Given.Steps)
    {
        window.Reached.clear();
        std::string seen = step.Do(subject);
        // The keys that went on to the window are added to what the step itself saw. If the edit
        // leaves Escape alone in Abc with the cursor at 5, the line begins: Esc (Esc reached the
        // window): "abc def ghi" cursor 5.
        for (const std::string& key : window.Reached)
            seen += (seen.empty() ? "" : ", ") + key + " reached the window";
        trace.push_back(step.Name + (seen.empty() ? "" : " (" + seen + ")") + ": " + Describe(subject));
    }
    return trace;
}

std::string Joined(const std::vector<std::string>& Lines)
{
    std::string joined;
    for (const std::string& line : Lines)
        joined += "    " + line + "\n";
    return joined;
}

class QLineEditCases : public testing::TestWithParam<Script>
{
protected:
    // Done before Trace makes either edit, so that it has taken effect by the time a ScreenReaders
    // step asks for an accessible interface.
    void SetUp() override { InstallLineEditorAccessibility(); }
};

TEST_P(QLineEditCases, EndAsInQLineEdit)
{
    // The whole script runs on the QLineEdit first, and its window is gone before the edit's
    // window is made. The two therefore do not compete for the focus, the active window or the
    // clipboard. Nothing is compared until both traces are complete.
    const std::vector<std::string> expected = Trace<QLineEdit>(GetParam());
    const std::vector<std::string> actual = Trace<TLineEditor>(GetParam());
    // The loop runs to the longer of the two traces, and a line that one of them lacks counts as a
    // difference. The bounds are tested first in the condition, which keeps the two subscripts
    // within their vectors.
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i)
        if (i >= expected.size() || i >= actual.size() || expected[i] != actual[i])
        {
            ADD_FAILURE() << "they part at step " << i << ":\n  QLineEdit: " << (i < expected.size() ? expected[i] : "")
                          << "\n  the edit:  " << (i < actual.size() ? actual[i] : "") << "\nQLineEdit:\n"
                          << Joined(expected) << "the edit:\n"
                          << Joined(actual);
            // One difference is enough, since the states after it mostly follow from it. The
            // message has both traces in full for whoever wants to see how they went on.
            return;
        }
}

// --- Steps ---------------------------------------------------------------------------

Step Api(std::string Name, auto&& Do)
{
    // Makes a step of a call that both classes offer. Name is just a label for the trace and
    // nothing ties it to the call in Do, so whoever changes one has to change the other.
    return {std::move(Name), OnEdit(std::forward<decltype(Do)>(Do))};
}

// A key pressed and released, Times times, with the text that QTest gives it.
Step Key(QKeyCombination Key, int Times = 1)
{
    // A repeated key is one step and one trace line, though the edit gets Times separate presses
    // and releases: Key(Shift | Key_Right, 9) shows the state after the ninth. Where the states
    // between matter, as in Logical, the key is given as that many steps instead.
    return {KeyName(Key) + (Times > 1 ? " x" + std::to_string(Times) : ""), [=](const Subject& S) {
                for (int i = 0; i < Times; ++i)
                    QTest::keyClick(S.Edit, Key.key(), Key.keyboardModifiers());
                return std::string();
            }};
}

// Text typed, a key a character; characters beyond ASCII come as the text of a key that has no code.
Step Type(const QString& Text)
{
    return {"type " + Shown(Text), [=](const Subject& S) {
                for (const QChar c : Text)
                {
                    // QTest can make a key of a printable ASCII character by itself. For the
                    // others, such as a Hebrew letter, the event has Key_unknown and the character
                    // is its text, so the edit has to go by the text of the event and not by its
                    // key code. Each UTF-16 unit is a click of its own.
                    if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
                        QTest::keyClick(S.Edit, char(c.unicode()));
                    else
                        QTest::sendKeyEvent(QTest::Click, S.Edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
                }
                return std::string();
            }};
}

// Short names for the tables below. Joined with a key by | they give the QKeyCombination that Key
// takes, as in Ctrl | Shift | Key_Left.
constexpr Qt::KeyboardModifier Ctrl = Qt::ControlModifier, Shift = Qt::ShiftModifier, Alt = Qt::AltModifier,
                               Meta = Qt::MetaModifier, Keypad = Qt::KeypadModifier;

// These two are built while the program's statics are initialized, so KeyName has to work before
// there is an application object. They send the keys and do not call undo() and redo(), so that
// the edit's handling of the shortcuts is part of what is compared.
const Step Undo = Key(Ctrl | Qt::Key_Z), Redo = Key(Ctrl | Shift | Qt::Key_Z);

// Ctrl+Z until nothing is left to undo, with the state after each.
const Step UndoAll{"Ctrl+Z until nothing is left", [](const Subject& S) {
                       // Sees each state on the way and not just the last: the states are joined
                       // by "; " inside the brackets of one trace line. It shows how the edits
                       // were grouped into undo steps, which the empty text at the end would not.
                       std::string seen;
                       // The limit of 20 ends the loop should an edit go on saying that there is
                       // something to undo. A script that needs more undo steps than that would
                       // stop early and show "undo" in its last state. OnEdit returns text, hence
                       // the comparison with "true".
                       for (int i = 0; i < 20 && OnEdit([](auto* E) { return E->isUndoAvailable(); })(S) == "true"; ++i)
                       {
                           QTest::keyClick(S.Edit, Qt::Key_Z, Qt::ControlModifier);
                           seen += (i == 0 ? "" : "; ") + Describe(S);
                       }
                       return seen;
                   }};

const Step RedoAll{"Ctrl+Shift+Z until nothing is left", [](const Subject& S) {
                       std::string seen;
                       // The counterpart of UndoAll, with the same limit of 20. It has something
                       // to do only after an undo, and just as long as no new edit has come
                       // between, as in RedoneInSteps, where it follows UndoAll directly.
                       for (int i = 0; i < 20 && OnEdit([](auto* E) { return E->isRedoAvailable(); })(S) == "true"; ++i)
                       {
                           QTest::keyClick(S.Edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                           seen += (i == 0 ? "" : "; ") + Describe(S);
                       }
                       return seen;
                   }};

Step SetText(const QString& Text)
{
    // On a QLineEdit this also clears the undo history and moves the cursor to the end, so within
    // a script it serves as a new start, as in DirectionKeys, where the second half begins from
    // "abc" again.
    return Api("setText(" + Shown(Text) + ")", [=](auto* E) { E->setText(Text); });
}

Step Cursor(int Position)
{
    // Positions run from 0, before the first character, to the length of the text, and count
    // UTF-16 units. In QLineEdit the move also drops the selection.
    return Api("setCursorPosition(" + std::to_string(Position) + ")", [=](auto* E) { E->setCursorPosition(Position); });
}

// Qt's setSelection(start, length).
Step Select(int Start, int Length)
{
    // A negative length selects backwards from Start and leaves the cursor at the lower end:
    // Select(4, -3) selects 1..4 with the cursor at 1, where Select(1, 3) selects the same
    // characters with the cursor at 4. With length 0 nothing is selected and the cursor just moves
    // to Start.
    return Api("setSelection(" + std::to_string(Start) + ", " + std::to_string(Length) + ")",
               [=](auto* E) { E->setSelection(Start, Length); });
}

Step Insert(const QString& Text)
{
    // The text goes in over the selection if there is one, else at the cursor. It comes through
    // the function and not through keys; whether it joins the typing around it in one undo step is
    // what several of the Undo cases compare.
    return Api("insert(" + Shown(Text) + ")", [=](auto* E) { E->insert(Text); });
}

Step Clipboard(const QString& Text, QClipboard::Mode Mode = QClipboard::Clipboard)
{
    return {std::string(Mode == QClipboard::Clipboard ? "clipboard " : "primary ") + Shown(Text), [=](const Subject&) {
                // Where there is no primary selection, a step for it does nothing and the script
                // goes on, so the same tables serve the offscreen platform and X11. The step does
                // not touch the edit; its effect shows in the clipboard part of the state.
                if (Mode == QClipboard::Clipboard || QGuiApplication::clipboard()->supportsSelection())
                    QGuiApplication::clipboard()->setText(Text, Mode);
                return std::string();
            }};
}

// The mouse at X of the edit, halfway down.
Step Click(int X, Qt::MouseButton Button = Qt::LeftButton, Qt::KeyboardModifiers Modifiers = {})
{
    // The button is named by Qt's number when it is not the left one: a middle click at 30 reads
    // "click at 30 (button 4)".
    return {"click at " + std::to_string(X) +
                (Button == Qt::LeftButton ? "" : " (button " + std::to_string(Button) + ")"),
            [=](const Subject& S) {
                // QLineEdit settles how far its line is scrolled while it paints. Without a
                // repaint, X would be turned into a character with the scroll from before the last
                // step, and the click could land elsewhere than on screen.
                S.Edit->repaint(); // where the user sees the text
                QTest::mouseClick(S.Edit, Button, Modifiers, QPoint(X, 10));
                return std::string();
            }};
}

Step DoubleClick(int X)
{
    return {"double-click at " + std::to_string(X), [=](const Subject& S) {
                // Needed for the same reason as in Click: the scroll must be up to date before X
                // is mapped to a character.
                S.Edit->repaint();
                QTest::mouseDClick(S.Edit, Qt::LeftButton, {}, QPoint(X, 10));
                return std::string();
            }};
}

Step MouseDrag(QPoint From, QPoint To)
{
    return {"drag from " + std::to_string(From.x()) + "," + std::to_string(From.y()) + " to " + std::to_string(To.x()) +
                "," + std::to_string(To.y()),
            [=](const Subject& S) {
                S.Edit->repaint();
                // One press, one move and one release. Both points are relative to the edit, and
                // To may lie outside it: {81, -20} is above its 21 rows and {81, 40} below. The
                // release ends the drag, so that the next step starts with no button held.
                QTest::mousePress(S.Edit, Qt::LeftButton, {}, From);
                QTest::mouseMove(S.Edit, To);
                QTest::mouseRelease(S.Edit, Qt::LeftButton, {}, To);
                return std::string();
            }};
}

// What the input method sends: Commit in place of Length characters from the
// cursor plus From, the text it composes, and attributes.
Step InputMethod(const QString& Commit, int From = 0, int Length = 0, const QString& Preedit = {},
                 const QList<QInputMethodEvent::Attribute>& Attributes = {})
{
    return {"input method commits " + Shown(Commit) + " at " + std::to_string(From) + " over " +
                std::to_string(Length) + (Preedit.isEmpty() ? "" : ", composes " + Shown(Preedit)) +
                (Attributes.isEmpty() ? "" : " with attributes"),
            [=](const Subject& S) {
                QInputMethodEvent event(Preedit, Attributes);
                // From counts from the cursor, and the characters it covers are replaced by
                // Commit. With "abcdef" and the cursor at 3, InputMethod("X", -2, 1) starts at 1
                // and replaces the b, giving "aXcdef". A Length of 0 replaces nothing.
                event.setCommitString(Commit, From, Length);
                // The event is handled before sendEvent returns, so it can live on the stack, and
                // the state that Trace writes next already has its effect.
                QApplication::sendEvent(S.Edit, &event);
                return std::string();
            }};
}

std::string Described(const QVariant& Value)
{
    // A QRect has no string form in QVariant: toString() would be empty for every rectangle and
    // hide a difference between the edits. It is spelled out as position and size, so a rectangle
    // at 4,2 that is 1 wide and 17 high reads "4,2 1x17".
    if (Value.metaType().id() == QMetaType::QRect)
    {
        const QRect rect = Value.toRect();
        return QStringLiteral("%1,%2 %3x%4")
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height())
            .toStdString();
    }
    // Strings are quoted, so an empty answer shows as "" and can be told from a question that got
    // no answer, which the line below writes as "invalid".
    if (Value.metaType().id() == QMetaType::QString)
        return Shown(Value.toString());
    return Value.isValid() ? Value.toString().toStdString() : "invalid";
}

// The input method's questions, each with what the edit answers.
Step Query(const std::vector<std::pair<const char*, Qt::InputMethodQuery>>& Queries)
{
    // The list is copied into the step, since the tables pass temporaries. The names in it are
    // pointers to string literals made by QUERY and stay good for the whole run. The answers are
    // joined in the order asked.
    return {"input method asks", [=](const Subject& S) {
                std::string seen;
                for (const auto& [name, query] : Queries)
                    seen +=
                        std::string(seen.empty() ? "" : ", ") + name + " " + Described(S.Edit->inputMethodQuery(query));
                return seen;
            }};
}

// Writes the name of a query once and gets both its text and its value: QUERY(ImHints) is the pair
// of "ImHints" and Qt::ImHints. The types are deduced, with the literal decaying to const char*,
// which gives the element type of the lists that Query takes.
#define QUERY(Name)                                                                                                    \
    std::pair                                                                                                          \
    {                                                                                                                  \
#Name, Qt::Name                                                                                                \
    }

// The position an input method finds at X of the edit, as it asks with a point.
Step PositionAt(int X)
{
    // The question goes through QInputMethod to whatever object has the focus, not to the Subject.
    // It reaches the edit because Trace gave it the focus, so in a script that moves the focus
    // away it would be put to something else.
    return {"input method asks for the position at " + std::to_string(X), [=](const Subject&) {
                return Described(QGuiApplication::inputMethod()->queryFocusObject(Qt::ImCursorPosition, QPointF(X, 0)));
            }};
}

// Data of Format dragged in from another program to X, moved over the edit
// and dropped there, as the platform's drag manager delivers it: the drop
// comes where the edit took the move, else the drag leaves; it leaves after
// the move with Leave, and right after it entered with EnterOnly.
enum class Drag { Drop, Leave, EnterOnly };

Step DragIn(const QString& Format, const QByteArray& Data, int X, Drag How = Drag::Drop)
{
    return {"drag of " + Format.toStdString() + " " + Shown(QString::fromUtf8(Data)) + " to " + std::to_string(X) +
                (How == Drag::Drop    ? ""
                 : How == Drag::Leave ? ", left"
                                      : ", left as it entered"),
            [=](const Subject& S) {
                QMimeData data;
                // The drag offers exactly one format. A case thereby shows whether that format
                // alone is enough for the edit: plain text, a list of file names, text under a
                // charset, or HTML.
                data.setData(Format, Data);
                const QPoint at(X, 10);
                // Copy and move are both on offer, so the choice of action is left to the edit
                // that takes the drag.
                const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
                QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
                QApplication::sendEvent(S.Edit, &enter);
                // Here the leave follows the enter directly, whatever the enter was answered with.
                // No move comes between, so an edit that sets up its drop cursor on a move has
                // none to take down.
                if (How == Drag::EnterOnly)
                {
                    QDragLeaveEvent leave;
                    QApplication::sendEvent(S.Edit, &leave);
                    return std::string("enter ") + (enter.isAccepted() ? "taken" : "refused");
                }
                QDragMoveEvent move(at, actions, &data, Qt::LeftButton, {});
                QApplication::sendEvent(S.Edit, &move);
                // The move is sent even when the enter was refused, and both answers are written
                // down, so the trace shows at which event the two edits part.
                std::string seen = std::string("enter ") + (enter.isAccepted() ? "taken" : "refused") + ", move " +
                                   (move.isAccepted() ? "taken" : "refused");
                // A refused move leads to a leave instead of a drop. The state after it shows what
                // the drag left behind: DragPassingOver types an x next, and the place where it
                // appears tells whether the cursor came back from following the drag.
                if (How == Drag::Leave || !move.isAccepted())
                {
                    QDragLeaveEvent leave;
                    QApplication::sendEvent(S.Edit, &leave);
                    return seen;
                }
                // Each of these events points to the one QMimeData above and does not own it. It
                // is local to the step and outlives them, as sendEvent handles each event before
                // it returns.
                QDropEvent drop(at, actions, &data, Qt::LeftButton, {});
                QApplication::sendEvent(S.Edit, &drop);
                return seen + ", drop " + (drop.isAccepted() ? "taken" : "refused");
            }};
}

// The entry Entry chosen from the edit's context menu, opened from the keyboard.
Step Menu(const QString& Entry)
{
    return {"menu " + Entry.toStdString(), [=](const Subject& S) {
                QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                                        S.Edit->mapToGlobal(QPoint(10, 10)));
                // The edit has to open its menu without waiting for it, as QLineEdit does with
                // popup(): if it ran the menu to its end instead, sendEvent would not come back
                // and there would be no open popup for the next line to find.
                QApplication::sendEvent(S.Edit, &event);
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (menu == nullptr)
                    return std::string("no menu");
                QAction* chosen = nullptr;
                // An entry's text may carry its shortcut after a tab, and just the part before the
                // tab is compared, with the ampersand of its mnemonic: "Cu&t" finds an entry
                // "Cu&t\tCtrl+X". The texts are the untranslated English ones.
                for (QAction* action : menu->actions())
                    if (action->text().section(u'\t', 0, 0) == Entry)
                        chosen = action;
                // An entry that is absent or greyed out does not fail the step. It is written into
                // the trace as "no entry to choose", so the two edits agree when neither lets it
                // be chosen and differ when one does.
                const bool chosenAtAll = chosen != nullptr && chosen->isEnabled();
                if (chosenAtAll)
                    chosen->trigger();
                // Closed whether or not an entry was chosen, since an open popup would take the
                // input of the next step. It comes after trigger(), because the actions belong to
                // the menu.
                menu->close();
                return std::string(chosenAtAll ? "" : "no entry to choose");
            }};
}

// --- Keys ----------------------------------------------------------------------------

using Qt::Key_A, Qt::Key_Backspace, Qt::Key_C, Qt::Key_D, Qt::Key_Delete, Qt::Key_Down, Qt::Key_End, Qt::Key_Enter,
    Qt::Key_Escape, Qt::Key_F1, Qt::Key_Home, Qt::Key_Insert, Qt::Key_K, Qt::Key_Left, Qt::Key_Return, Qt::Key_Right,
    Qt::Key_U, Qt::Key_Up, Qt::Key_V, Qt::Key_X, Qt::Key_Z;

// Eleven characters, with words starting at 0, 4 and 8 and blanks at 3 and 7; as the starting text
// it has the cursor at 11. The positions in the tables come from this: Select(5, 2) is "ef", and
// Cursor(5) stands inside the second word.
const QString Abc = "abc def ghi";

// Many of these keys have an effect on one platform and none on another, such as Ctrl+K or
// Ctrl+Shift+Insert. The table need not know which, because the QLineEdit beside the edit runs on
// the same platform and sets the expectation.
INSTANTIATE_TEST_SUITE_P(
    Keys, QLineEditCases,
    testing::Values(
        // upperAndLowercase: every printable key of a US keyboard.
        Script{"EveryPrintableKeyTypesItsCharacter", "", {Type("aAzZ`1234567890-=~!@#$%^&*()_+[]{}\\|;:'\",.<>/?")}},
        // charWithAltOrCtrlModifier: Ctrl takes a key from the text, Alt does not.
        Script{"PlusWithModifiers",
               "",
               {Key(Qt::Key_Plus), Key(Ctrl | Qt::Key_Plus), Key(Ctrl | Shift | Qt::Key_Plus), Key(Alt | Qt::Key_Plus),
                Key(Alt | Ctrl | Qt::Key_Plus)}},
        // Backspace with modifiers: one character without Ctrl, a word with it.
        Script{"AltBackspace", Abc, {Key(Alt | Key_Backspace)}},
        Script{"MetaBackspace", Abc, {Key(Meta | Key_Backspace)}},
        Script{"ShiftBackspace", Abc, {Key(Shift | Key_Backspace)}},
        Script{"KeypadBackspace", Abc, {Key(Keypad | Key_Backspace)}},
        Script{"CtrlBackspace", Abc, {Key(Ctrl | Key_Backspace)}},
        Script{"CtrlShiftBackspace", Abc, {Key(Ctrl | Shift | Key_Backspace)}},
        Script{"CtrlAltBackspace", Abc, {Key(Ctrl | Alt | Key_Backspace)}},
        Script{"CtrlBackspaceOverASelection", Abc, {Select(5, 2), Key(Ctrl | Key_Backspace)}},
        Script{"CtrlShiftBackspaceOverASelection", Abc, {Select(5, 2), Key(Ctrl | Shift | Key_Backspace)}},
        Script{"CtrlBackspaceAtTheStart", Abc, {Key(Key_Home), Key(Ctrl | Key_Backspace)}},
        Script{"CtrlShiftBackspaceAtTheStart", "abc def", {Key(Key_Home), Key(Ctrl | Shift | Key_Backspace)}},
        Script{"CtrlDeleteAtTheEnd", Abc, {Key(Ctrl | Key_Delete)}},
        Script{"CtrlDeleteInsideAWord", "abc def", {Cursor(3), Key(Ctrl | Key_Delete)}},
        // The X11 keys: Ctrl+K, Ctrl+U, Ctrl+D, and a paste of the primary selection.
        Script{"CtrlK", Abc, {Cursor(2), Key(Ctrl | Key_K)}}, Script{"CtrlU", Abc, {Cursor(2), Key(Ctrl | Key_U)}},
        Script{"CtrlD", Abc, {Cursor(2), Key(Ctrl | Key_D)}},
        Script{"CtrlShiftInsert",
               "abc",
               {Clipboard("CLIP"), Clipboard("PRIM", QClipboard::Selection), Key(Ctrl | Shift | Key_Insert)}},
        Script{"ShiftInsert", "abc", {Clipboard("CLIP"), Key(Shift | Key_Insert)}},
        // Up and Down with Ctrl are the edit's, though they do nothing; these are not.
        Script{"CtrlUpAndDown", Abc, {Key(Ctrl | Key_Up), Key(Ctrl | Key_Down)}},
        Script{"KeysLeftToTheWindow",
               Abc,
               {Cursor(5), Key(Key_Up), Key(Key_Down), Key(Key_Escape), Key(Key_Return), Key(Key_Enter), Key(Key_F1),
                Key(Alt | Key_Delete), Key(Meta | Key_Delete), Key(Ctrl | Shift | Key_Delete), Key(Ctrl | Key_Home),
                Key(Ctrl | Key_End), Key(Alt | Key_Left), Key(Meta | Key_Left)}},
        // returnPressedKeyEvent: Return goes on, and the next key is typed.
        Script{"ReturnThenADigit", "", {Key(Key_Return), Key(Qt::Key_5)}},
        // The keypad's keys, with Num Lock off and on.
        Script{"KeypadArrows",
               Abc,
               {Cursor(5), Key(Keypad | Key_Left), Key(Ctrl | Keypad | Key_Left), Key(Shift | Keypad | Key_End),
                Key(Keypad | Key_Delete)}},
        Script{"CtrlKeypadDigits",
               "",
               {Key(Ctrl | Keypad | Qt::Key_1), Key(Ctrl | Shift | Keypad | Qt::Key_4), Key(Ctrl | Qt::Key_3)}},
        // Qt's keys that set the direction of the line.
        Script{"DirectionKeys",
               "abc",
               {Key(Key_Home), Key(Qt::Key_Direction_R), Key(Key_Right), Key(Key_Left), SetText("abc"), Key(Key_Home),
                Key(Key_Right), Key(Qt::Key_Direction_L), Key(Key_Right)}},
        // leftKeyOnSelectedText, and the same with Right: X11's arrows collapse a selection.
        Script{"LeftOnASelection", "0123", {Key(Shift | Key_Left), Key(Shift | Key_Left), Key(Key_Left)}},
        Script{"RightOnASelection", Abc, {Select(1, 3), Key(Key_Right), Select(4, -3), Key(Key_Left)}},
        Script{"SelectedText",
               "Abc defg hijklmno, p 'qrst' uvw xyz",
               {Key(Key_Home), Key(Shift | Key_Right, 9), Key(Key_Home)}},
        Script{"TypeInTheMiddle", "", {Type("the quick brown fox"), Key(Key_Home), Key(Key_Right, 10), Type("dark ")}},
        Script{"CursorPosition",
               "",
               {Type("The"), Type(" quick"), Type(" brown fox jumps over the lazy dog"), Key(Key_End), Key(Key_Left),
                Key(Key_Left), Key(Key_Home), Key(Key_Right), Key(Key_Right, 9), Key(Ctrl | Key_Right),
                Key(Ctrl | Key_Right), Key(Ctrl | Key_Left), Key(Ctrl | Key_Left, 3), Key(Ctrl | Key_Left),
                Key(Key_Right, 5), Key(Key_End), Key(Key_Left), Key(Key_Left), Key(Key_Home)}},
        Script{"SelectAllAndCopy", Abc, {Key(Ctrl | Key_A), Key(Ctrl | Key_C), Key(Key_End), Key(Ctrl | Key_V)}}),
    CaseName());

// deleteWordByKeySequence: Ctrl+Backspace and Ctrl+Delete from a cursor or a selection.
Script DeleteWord(const char* Name, int Start, int End, bool ToStart)
{
    // "Some Text" has nine characters, with the blank at 4 and the second word from 5 to 9. Equal
    // Start and End mean a cursor, other values a selection with the cursor at End: 5 and 7 select
    // "Te", 3 and 9 select "e Text", across the blank.
    std::vector<Step> steps;
    if (Start == End)
        steps.push_back(Cursor(Start));
    else
        steps.push_back(Select(Start, End - Start));
    steps.push_back(Key(Ctrl | (ToStart ? Key_Backspace : Key_Delete)));
    return Script{Name, "Some Text", steps};
}

INSTANTIATE_TEST_SUITE_P(
    DeleteWords, QLineEditCases,
    testing::Values(
        DeleteWord("ToStartAtTheEnd", 9, 9, true), DeleteWord("ToEndAtTheBlank", 5, 5, false),
        DeleteWord("ToStartInsideAWord", 7, 7, true), DeleteWord("ToEndInsideAWord", 7, 7, false),
        DeleteWord("ToEndAtTheStart", 0, 0, false), DeleteWord("ToStartOfAllSelected", 0, 9, true),
        DeleteWord("ToEndOfAllSelected", 0, 9, false), DeleteWord("ToStartOfTheFirstWordSelected", 0, 4, true),
        DeleteWord("ToEndOfTheFirstWordSelected", 0, 4, false), DeleteWord("ToStartOfTheLastWordSelected", 5, 9, true),
        DeleteWord("ToEndOfTheLastWordSelected", 5, 9, false), DeleteWord("ToStartOfPartSelected", 5, 7, true),
        DeleteWord("ToEndOfPartSelected", 5, 7, false), DeleteWord("ToStartOfAMiddleSelected", 6, 8, true),
        DeleteWord("ToEndOfAMiddleSelected", 6, 8, false), DeleteWord("ToStartOfASelectionAcross", 3, 9, true),
        DeleteWord("ToEndOfASelectionAcross", 3, 9, false), DeleteWord("ToStartOfAShorterSelectionAcross", 3, 7, true),
        DeleteWord("ToEndOfAShorterSelectionAcross", 3, 7, false)),
    CaseName());

// --- Words, characters and directions ---------------------------------------------------

// bidiLogicalMovement: from the start, the key that moves forward in the line's
// direction until the cursor stops, then the other back.
Script Logical(const char* Name, const QString& Text, bool RightToLeft)
{
    // Which key moves forward is told by the argument and not worked out from Text, so for a mixed
    // text the caller has to pass the direction of the line as a whole: BidiAbcHebrew begins with
    // Latin letters and passes false.
    const Qt::Key forward = RightToLeft ? Key_Left : Key_Right;
    const Qt::Key back = RightToLeft ? Key_Right : Key_Left;
    std::vector<Step> steps = {Cursor(0)};
    // One press more than there are characters, so that the last one meets the end and shows that
    // the cursor stays there. For "abc", Right four times gives 1, 2, 3, 3, and Left four times
    // then gives 2, 1, 0, 0. Each press is a step, so every position is compared.
    for (qsizetype i = 0; i <= Text.size(); ++i)
        steps.push_back(Key(forward));
    for (qsizetype i = 0; i <= Text.size(); ++i)
        steps.push_back(Key(back));
    return Script{Name, Text, steps};
}

// Alef holds three Hebrew letters, and Isolated puts them between the mark that opens a
// right-to-left isolate and the one that closes it, five UTF-16 units together. The cursor
// positions count the invisible marks as well.
const QString Alef = QStringLiteral(u"\u05d0\u05d1\u05d2"), Isolated = QStringLiteral(u"\u2067") + Alef + u'\u2069';

// The literals with control characters are cut in two after each escape because \x takes in every
// hex digit that follows: written in one piece, "\x01cd" would be a single escape. The pixel
// positions of the mouse cases are not tied to particular letters; both edits get the same X with
// the same geometry.
INSTANTIATE_TEST_SUITE_P(
    Words, QLineEditCases,
    testing::Values(
        // Control characters show as blanks, which part words.
        Script{"WordsAcrossControlCharacters",
               QStringLiteral("ab\x01"
                              "cd\x1b"
                              "ef gh"),
               {Key(Key_Home), Key(Ctrl | Key_Right), Key(Ctrl | Key_Right), Key(Ctrl | Key_Right),
                Key(Ctrl | Key_Right), Key(Ctrl | Key_Left), Key(Ctrl | Key_Left)}},
        Script{"DoubleClickBeforeAControlCharacter",
               QStringLiteral("ab\x01"
                              "cd\x1b"
                              "ef gh"),
               {DoubleClick(8)}},
        Script{"WordsOfAPastedText",
               "",
               {Clipboard(QString::fromUtf16(u"a\nb\tc\0d\u2028e\r\nf", 13)), Key(Ctrl | Key_V), Key(Key_Home),
                Key(Ctrl | Key_Right), Key(Ctrl | Key_Right), Key(Ctrl | Key_Right), Key(Ctrl | Key_Right),
                Key(Ctrl | Key_Right), Key(Ctrl | Key_Right), Key(Ctrl | Key_Right)}},
        Script{"CarriageReturnAndLineFeedApart",
               "a\r\nb",
               {Key(Key_Home), Key(Key_Right), Key(Key_Right), Key(Key_Right), Key(Key_Right), Cursor(1),
                Key(Key_Delete), SetText("a\r\nb"), Cursor(3), Key(Key_Backspace)}},
        // The direction of the line is that of its first strong character outside an isolate.
        Script{
            "LineStartingWithAnIsolate",
            Isolated + " abc",
            {Key(Key_Home), Key(Key_Right), Key(Ctrl | Key_Right), Key(Ctrl | Key_Right), Key(Key_End), Key(Key_Left)}},
        Script{
            "RightToLeftLine",
            Alef.left(2) + " abc",
            {Key(Key_Home), Key(Key_Right), Key(Key_Left), Key(Key_Left), Key(Ctrl | Key_Right), Key(Ctrl | Key_Left)}},
        Script{"LeftToRightLineEndingRightToLeft",
               "abc " + Alef.left(2),
               {Key(Key_Home), Key(Ctrl | Key_Right), Key(Ctrl | Key_Right)}},
        Script{"OnlyAnIsolate", Isolated, {Key(Key_Home), Key(Key_Right), Key(Key_Right)}},
        Script{"NestedIsolatesBeforeRightToLeft",
               QStringLiteral(u"\u2066a\u2068b\u2069c\u2069") + Alef,
               {Key(Key_Home), Key(Key_Right), Key(Key_Left)}},
        Script{"EmbeddingIsNoIsolate", QStringLiteral(u"\u202ba\u202c") + Alef, {Key(Key_Home), Key(Key_Right)}},
        Script{"DirectionFollowsTheEdits",
               "abc",
               {Key(Key_Home), Type(Alef.left(1) + " "), Key(Key_Home), Key(Key_Right), Key(Key_Delete),
                Key(Key_Delete), Key(Key_Right)}},
        Logical("BidiAbc", "abc", false), Logical("BidiHebrew", Alef, true),
        Logical("BidiAbcHebrew", "abc" + Alef, false), Logical("BidiHebrewAbc", Alef + "abc", true),
        Logical("BidiAbcHebrewAbc", "abc" + Alef + "abc", false),
        Logical("BidiHebrewAbcHebrew", Alef + "abc" + Alef, true),
        Logical("BidiAbcHebrewAbcHebrew", "abc" + Alef + "abc" + Alef, false),
        Logical("BidiHebrewAbcHebrewAbc", Alef + "abc" + Alef + "abc", true),
        // The mouse: clicks, double-clicks, drags.
        Script{"ClicksAtTheText", "MMM MMM MMM", {Click(3), Click(30), Click(60), Click(150)}},
        Script{"DoubleClickAWord", "abc def  ghi", {DoubleClick(30), DoubleClick(150)}},
        Script{"DragAlongAndOutAbove",
               "This is quite a long line of text.",
               {MouseDrag({80, 10}, {100, 10}), MouseDrag({80, 10}, {60, 15}), MouseDrag({80, 10}, {81, 40}),
                MouseDrag({80, 10}, {81, -20})}},
        Script{"DragOutBelowRightToLeft",
               "This is quite a long line of text.",
               {Api("setLayoutDirection(RightToLeft)", [](auto* E) { E->setLayoutDirection(Qt::RightToLeft); }),
                MouseDrag({80, 10}, {81, 40}), MouseDrag({80, 10}, {81, -20})}},
        Script{"TheMouseCursorIsAnIBeam", "", {Api("cursor shape", [](auto* E) { return int(E->cursor().shape()); })}}),
    CaseName());

// --- Undo ------------------------------------------------------------------------------

// Inserts, each at the position given or at the cursor (-1), then every undo.
Script Inserts(const char* Name, const std::vector<std::pair<QString, int>>& Inserted, bool Typed = false)
{
    // InsertedNumbers, traced: 1 and 5 at the cursor give "15", 3 at 1 gives "135", 2 at 1 gives
    // "1235", and 4 at 3 gives "12345". In InsertedWords, "WellHello" is nine characters long, so
    // "There" at 9 goes in before "World". The positions count on the inserts before them, so an
    // entry cannot be moved by itself.
    std::vector<Step> steps;
    for (const auto& [text, at] : Inserted)
    {
        // With -1 there is no cursor step at all, and the insert follows directly on the last one.
        // That is not the same as setting the cursor to where it already is, as the difference
        // between joined and separate undo steps is what these cases look at.
        if (at >= 0)
            steps.push_back(Cursor(at));
        steps.push_back(Typed ? Type(text) : Insert(text));
    }
    // The undoing is the last step, so each case compares both the text that was built up and each
    // state on the way back.
    steps.push_back(UndoAll);
    return Script{Name, "", steps};
}

// InsertedPatterns, traced: the first inserts give "Ensuring instan", and "an " at 9 makes it
// "Ensuring an instan", 18 characters long. Select(10, 8) then covers "n instan", and the last
// insert turns the text into "Ensuring a unique instance." The word Undo in the macro is pasted
// into identifiers and does not refer to the step Undo.
INSTANTIATE_TEST_SUITE_P(
    Undo, QLineEditCases,
    testing::Values(
        Inserts("InsertedNumbers", {{"1", -1}, {"5", -1}, {"3", 1}, {"2", 1}, {"4", 3}}),
        Inserts("InsertedWords", {{"World", -1}, {"Hello", 0}, {"Well", 0}, {"There", 9}}),
        Script{"InsertedPatterns",
               "",
               {Insert("Ensuring"), Insert(" instan"), Cursor(9), Insert("an "), Cursor(10), Select(10, 8),
                Insert(" unique instance."), UndoAll}},
        Inserts("TypedNumbers", {{"1", -1}, {"5", -1}, {"3", 1}, {"2", 1}, {"4", 3}}, true),
        Inserts("TypedWords", {{"World", -1}, {"Hello", 0}, {"Well", 0}, {"There", 9}}, true),
        Script{"UndoneWithAltBackspace",
               "",
               {Insert("1"), Insert("5"), Cursor(1), Insert("3"), Key(Alt | Key_Backspace, 2)}},
        Script{"RedoneInSteps",
               "",
               {Insert("World"), Cursor(0), Insert("Hello"), Cursor(0), Insert("Well"), Cursor(9), Insert("There"),
                UndoAll, RedoAll}},
        // undo_keypressevents
        Script{"KeysAfraid",
               "",
               {Type("AFRAID"), Key(Key_Home), Type("VERY"), Key(Key_Left, 4), Type("BE"), Key(Key_End), Type("!"),
                UndoAll}},
        Script{"KeysDeleteASelection",
               "",
               {Type("1234"), Key(Key_Home), Key(Key_Right, 2), Key(Shift | Key_Right, 2), Key(Key_Delete), UndoAll}},
        Script{"KeysDeleteUndoAndDeleteAgain",
               "",
               {Type("AB12"), Key(Key_Home), Key(Shift | Key_Right, 2), Key(Key_Delete), Undo, Key(Key_Right),
                Key(Shift | Key_Right, 2), Key(Key_Delete), UndoAll}},
        Script{"KeysTypeOverASelection",
               "",
               {Key(Key_A), Key(Qt::Key_B), Key(Key_C), Key(Key_D), Key(Key_Left, 2), Type("1234"),
                Key(Shift | Key_Left, 4), Key(Qt::Key_5), Undo, Key(Qt::Key_6), UndoAll}},
        Script{"KeysBackspace", "", {Type("ABC"), Key(Key_Backspace), UndoAll}},
        Script{"KeysBackspaceAndType", "", {Type("ABC"), Key(Key_Backspace), Type("Z"), UndoAll}},
        Script{"KeysOverAllSelected", "", {Type("123"), Key(Key_Home), Key(Shift | Key_End), Type("ABC"), UndoAll}},
        // QTBUG5786_undoPaste
        Script{"PastesEachAStep",
               "initial",
               {Clipboard("test"), Api("paste()", [](auto* E) { E->paste(); }),
                Api("paste()", [](auto* E) { E->paste(); }), Insert("add"), Undo, Undo, Undo,
                Api("selectAll()", [](auto* E) { E->selectAll(); }), Clipboard(""),
                Api("paste()", [](auto* E) { E->paste(); })}},
        // undoRedoAndEchoModes, Normal
        Script{"UndoAndRedoAvailable",
               "",
               {Insert("aaa"), Api("selectAll()", [](auto* E) { E->selectAll(); }), Key(Key_Backspace), Insert("bbb"),
                Api("undo()", [](auto* E) { E->undo(); }), Insert("ccc"),
                Api("selectAll()", [](auto* E) { E->selectAll(); }), Key(Key_Backspace),
                Api("undo()", [](auto* E) { E->undo(); }), Api("redo()", [](auto* E) { E->redo(); }),
                Api("redo()", [](auto* E) { E->redo(); })}},
        // task248948_redoRemovedSelection
        Script{"RedoARemovedSelection", "a", {Key(Ctrl | Key_A), Key(Key_Delete), Undo, Redo, Type("ab")}},
        // A key or click that leaves the cursor where it is does not part typing.
        Script{"EndAtTheEndKeepsTypingOneStep", "", {Type("abc"), Key(Key_End), Type("def"), Undo}},
        Script{"RightAtTheEndKeepsTypingOneStep", "", {Type("abc"), Key(Key_Right), Type("def"), Undo}},
        Script{"ClickAtTheCursorKeepsTypingOneStep", "", {Type("abc"), Click(150), Type("def"), Undo}},
        Script{"LeftAndRightPartTyping", "", {Type("abc"), Key(Key_Left), Key(Key_Right), Type("def"), Undo}},
        Script{"SelectingPartsTyping",
               "",
               {Type("abc"), Key(Shift | Key_Left), Key(Shift | Key_Right), Type("def"), Undo}},
        Script{"InsertsJoinTyping", "", {Type("abc"), Insert("XY"), Insert("Z"), Type("q"), Undo}},
        Script{"PasteIsAStepOfItsOwn", "", {Type("abc"), Clipboard("PP"), Key(Ctrl | Key_V), Type("q"), Undo, Undo}},
        Script{"InsertOverASelection", "", {Type("abc"), Select(0, 2), Insert("Z"), Undo}},
        Script{"SelectAllThenMoveBack",
               "",
               {Type("abc"), Api("selectAll()", [](auto* E) { E->selectAll(); }), Cursor(3), Type("d"), Undo}},
        Script{"EmptySelectionMovesWithoutParting", "", {Type("abc"), Select(1, 0), Type("x"), Undo}},
        Script{"DropAtTheCursorJoinsTyping", "", {Type("abc"), DragIn("text/plain", "D", 150), Undo}},
        // A selection removed starts a step that the like edits after it join.
        Script{"BackspaceOverASelectionThenTyping",
               Abc,
               {Key(Ctrl | Shift | Key_Left), Key(Key_Backspace), Type("xyz"), Undo, Redo}},
        Script{
            "DeleteOverASelectionThenTyping", Abc, {Key(Ctrl | Shift | Key_Left), Key(Key_Delete), Type("xyz"), Undo}},
        Script{"CutThenTyping", Abc, {Key(Ctrl | Shift | Key_Left), Key(Ctrl | Key_X), Type("xyz"), Undo}},
        Script{"BackspaceOverASelectionTwice", Abc, {Key(Ctrl | Shift | Key_Left), Key(Key_Backspace, 2), Undo}},
        Script{"DeleteOverASelectionTwice", Abc, {Cursor(4), Key(Shift | Key_Right, 2), Key(Key_Delete, 2), Undo}},
        Script{"BackspaceOverASelectionTypingAndBackspace",
               Abc,
               {Key(Ctrl | Shift | Key_Left), Key(Key_Backspace), Type("x"), Key(Key_Backspace), Undo, Undo}},
        Script{"MenuDeleteIsAStepOfItsOwn", Abc, {Key(Ctrl | Shift | Key_Left), Menu("Delete"), Type("x"), UndoAll}},
        Script{"MenuDeleteOfAll", "bar", {Key(Ctrl | Key_A), Menu("Delete"), Undo}},
        Script{
            "MenuCutAndPaste", Abc, {Key(Shift | Key_Left, 2), Menu("Cu&t"), Key(Key_Home), Menu("&Paste"), UndoAll}},
        // After a redo the cursor is where the next step starts.
        Script{"RedoLeavesTheCursorWhereTheNextStepStarts",
               "abcdefgh",
               {Key(Key_Backspace), Key(Key_Backspace), Key(Key_Left), Key(Key_Backspace), Undo, Undo, Redo, Redo}},
        Script{"RedoRestoresTheSelectionBeforeTheNextStep",
               "",
               {Type("abc"), Key(Shift | Key_Left, 2), Key(Key_Backspace), Undo, Undo, Redo, Redo}},
        Script{"RedoOfDelete", "", {Type("abc"), Key(Key_Home), Key(Key_Delete), Undo, Undo, Redo, Redo}},
        Script{"RedoOfAnInsert", "", {Type("ab"), Key(Key_Home), Insert("XYZ"), Undo, Undo, Redo, Redo}},
        // Where Qt's redo goes wrong (a cursor past the end, a selection from -1), compared as Qt means it;
        // redo() and not its key, which would copy Qt's wrong selection to the primary selection.
        Script{"RedoAfterAPaste",
               "",
               {Type("abc"), Clipboard("PP"), Key(Ctrl | Key_V), Type("q"), Undo, Undo, Undo, Redo, Redo, Redo}},
        Script{
            "RedoOfOneCharacterSelectedBackwards",
            "",
            {Type("abc"), Key(Shift | Key_Left), Key(Key_Backspace), Undo, Api("redo()", [](auto* E) { E->redo(); })}},
        // Typing right after an undo joins the step now on top.
        Script{"TypingAfterAnUndoJoinsTheTyping", "", {Type("abc"), Key(Key_Backspace), Undo, Type("d"), Undo}},
        Script{"TypingAfterAnUndoOfTyping", "", {Type("abc"), Key(Key_Left), Type("x"), Undo, Type("y"), Undo}},
        Script{"InputMethodReplacementIsUndone", "", {Insert("aaaa"), InputMethod("x", -4, 4), Undo, Redo}},
        Script{"InputMethodCommitPastTheEndIsUndone", "", {Insert("aaa"), InputMethod("x", -3, 4), Undo}}),
    CaseName());

// --- Clipboard and the primary selection --------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    Clipboard, QLineEditCases,
    testing::Values(
        Script{"CutAndPasteLines", "A\nB\nC\n", {Select(0, 6), Key(Ctrl | Key_X), Key(Key_Home), Key(Ctrl | Key_V)}},
        Script{"CutCopyAndPaste",
               "Abc defg hijklmno",
               {Select(0, 3),
                Api("cut()", [](auto* E) { E->cut(); }),
                Key(Key_End),
                Key(Ctrl | Key_V),
                Key(Key_Home),
                Key(Key_Delete),
                Select(0, 4),
                Api("copy()", [](auto* E) { E->copy(); }),
                Key(Key_End),
                Key(Ctrl | Key_V),
                Key(Key_Left, 7),
                Type(" "),
                Select(0, 5),
                Key(Key_Delete),
                Key(Key_End),
                Type(" "),
                Key(Ctrl | Key_V),
                Key(Key_Home),
                Key(Ctrl | Shift | Key_Right),
                Api("cut()", [](auto* E) { E->cut(); }),
                Key(Key_End),
                Type(" "),
                Key(Ctrl | Key_V),
                Key(Shift | Key_Left),
                Api("cut()", [](auto* E) { E->cut(); })}},
        Script{"CutWithoutASelection",
               "test",
               {Cursor(0), Key(Ctrl | Key_X), Select(0, 1), Key(Ctrl | Key_X), Key(Ctrl | Key_X)}},
        Script{"CopyWithoutASelection", "test", {Key(Ctrl | Key_C), Api("copy()", [](auto* E) { E->copy(); })}},
        Script{"PasteOfNothing", Abc, {Clipboard(""), Key(Ctrl | Key_V), Key(Shift | Key_Left), Key(Ctrl | Key_V)}},
        // The primary selection: what keys and the mouse select, and a middle click's paste.
        Script{"SelectionsByKeys",
               Abc,
               {Key(Shift | Key_Left), Key(Shift | Key_Home), Key(Key_End), Key(Ctrl | Key_A), Key(Key_Right)}},
        Script{"SelectionsByTheMouse", Abc, {MouseDrag({10, 10}, {40, 10}), DoubleClick(60)}},
        Script{"MiddleClickPastesThePrimarySelection",
               Abc,
               {Clipboard("PRIM", QClipboard::Selection), Key(Shift | Key_Left), Click(30, Qt::MiddleButton)}}),
    CaseName());

// --- Input methods ------------------------------------------------------------------------

const std::vector<std::pair<const char*, Qt::InputMethodQuery>> Positions = {
    QUERY(ImCursorPosition), QUERY(ImAbsolutePosition), QUERY(ImAnchorPosition)};

// task233101_cursorPosAfterInputMethod: a commit with a replacement around the cursor.
Script CommitAround(const char* Name, int Cursor, int From, int Length)
{
    // The insert of that many letters into an empty edit is what puts the cursor at Cursor, so it
    // stands at the end of the text too. CommitOverAll has "aaaa" with the cursor at 4 and
    // replaces from -4 over 4, which leaves "x"; CommitRunningPastTheEnd asks for four characters
    // where there are three. The parameter hides the step function of the same name.
    return Script{Name, "", {Insert(QString(Cursor, u'a')), InputMethod("x", From, Length), Query(Positions)}};
}

// Composed text is not yet part of the text, so the state does not show it, and ComposeAndCommit
// asks for the cursor and the surrounding text to see how it is treated. Its cursor attribute
// stands at 12, the length of "preedit text". In SelectionByTheInputMethod, 12 and 5 pick out
// "dolor".
INSTANTIATE_TEST_SUITE_P(
    InputMethods, QLineEditCases,
    testing::Values(
        Script{"Queries",
               "hello",
               {Cursor(2),
                Query({QUERY(ImEnabled), QUERY(ImCursorPosition), QUERY(ImAbsolutePosition), QUERY(ImAnchorPosition),
                       QUERY(ImSurroundingText), QUERY(ImTextBeforeCursor), QUERY(ImTextAfterCursor),
                       QUERY(ImCurrentSelection), QUERY(ImMaximumTextLength), QUERY(ImReadOnly), QUERY(ImHints),
                       QUERY(ImEnterKeyType), QUERY(ImCursorRectangle), QUERY(ImAnchorRectangle)}),
                Select(1, 3), Query(Positions), Select(4, -3), Query(Positions)}},
        Script{"QueriesOfADisabledEdit",
               "hello",
               {Api("setEnabled(false)", [](auto* E) { E->setEnabled(false); }), Query({QUERY(ImEnabled)})}},
        Script{"QueriesOfTheSelection",
               "secret",
               {Select(1, 3), Query({QUERY(ImCursorPosition), QUERY(ImSurroundingText), QUERY(ImTextBeforeCursor),
                                     QUERY(ImTextAfterCursor), QUERY(ImCurrentSelection)})}},
        Script{"Hints",
               "",
               {Api("setInputMethodHints(ImhHiddenText)", [](auto* E) { E->setInputMethodHints(Qt::ImhHiddenText); }),
                Query({QUERY(ImHints)}),
                Api("setInputMethodHints(...)",
                    [](auto* E) {
                        // This sets the hints as a whole and does not add to them, so the
                        // ImhHiddenText of the earlier step is gone when the hints are asked for
                        // again.
                        E->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
                    }),
                Query({QUERY(ImHints)})}},
        // cursorPositionChanged: where keys leave the cursor, as an input method learns it.
        Script{"PositionsAfterKeys",
               "",
               {Type("a"),        Query(Positions),     Type("bc"),       Key(Key_Home),         Query(Positions),
                Key(Key_End),     Key(Key_Left),        Query(Positions), Key(Key_Right),        Query(Positions),
                Key(Key_Home),    Key(Key_Right),       Query(Positions), Key(Key_End),          Key(Key_Backspace),
                Query(Positions), Type(" efg"),         Key(Key_Home),    Key(Ctrl | Key_Right), Query(Positions),
                Key(Key_End),     Key(Ctrl | Key_Left), Query(Positions)}},
        CommitAround("CommitAtTheEnd", 4, 0, 0), CommitAround("CommitBeforeTheEnd", 3, 0, 0),
        CommitAround("CommitIntoNothing", 0, 0, 0), CommitAround("CommitOverAll", 4, -4, 4),
        CommitAround("CommitRunningPastTheEnd", 3, -3, 4), CommitAround("CommitPastTheEndFromTheStart", 0, 0, 4),
        CommitAround("CommitAtTheStartOfFour", 4, -4, 0), CommitAround("CommitAtTheStartOfThree", 3, -3, 0),
        // inputMethodSelection: the input method selects in the surrounding text.
        Script{"SelectionByTheInputMethod",
               "Lorem ipsum dolor sit amet",
               {Select(0, 0), Select(0, 5), InputMethod("", 0, 0, {}, {{QInputMethodEvent::Selection, 12, 5, {}}}),
                InputMethod("", 0, 0, {}, {{QInputMethodEvent::Selection, 0, 0, {}}})}},
        // inputMethodUpdate: composing, then committing.
        Script{"ComposeAndCommit",
               "",
               {InputMethod("", 0, 0, "preedit text", {{QInputMethodEvent::Cursor, 12, 1, {}}}),
                Query({QUERY(ImCursorPosition), QUERY(ImSurroundingText)}), InputMethod("preedit text")}},
        Script{"ReplacementsAndRemovals",
               "abcdef",
               {Cursor(3), InputMethod("X", -2, 1), InputMethod("", -1, 1), InputMethod("", 1, 1)}},
        Script{"ComposeOverASelection", Abc, {Select(4, 3), InputMethod("", 0, 0, "ni"), InputMethod("you")}},
        Script{"PositionsAtPoints", "abc def ghi", {PositionAt(0), PositionAt(10), PositionAt(25), PositionAt(500)}}),
    CaseName());

// --- Drag and drop -------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    Drops, QLineEditCases,
    testing::Values(Script{"DropOfText", Abc, {DragIn("text/plain", "ZZ", 30)}},
                    Script{"DropOfAFileName", Abc, {DragIn("text/uri-list", "file:///tmp/a.txt\r\n", 30)}},
                    Script{"DropOfEmptyText", Abc, {DragIn("text/plain", "", 30)}},
                    Script{"DropOfUtf8TextOnly", Abc, {DragIn("text/plain;charset=utf-8", "ZZ", 30)}},
                    Script{"DropOfHtmlOnly", Abc, {DragIn("text/html", "<b>ZZ</b>", 30)}},
                    Script{"DragPassingOver", Abc, {DragIn("text/plain", "ZZ", 30, Drag::Leave), Type("x"), Undo}},
                    Script{"DragEnteringAndLeaving", Abc, {DragIn("text/plain", "ZZ", 30, Drag::EnterOnly), Type("x")}},
                    Script{"DropOnTheSelection", Abc, {Select(0, 3), DragIn("text/plain", "ZZ", 10)}},
                    Script{"DropAndUndo", Abc, {Cursor(2), DragIn("text/plain", "ZZ", 150), Undo, Redo}}),
    CaseName());

// --- What a screen reader asks ------------------------------------------------------------

QAccessibleTextInterface* TextOf(QWidget* Edit)
{
    // The interface belongs to Qt, which keeps it for as long as the widget lives, so callers do
    // not delete it. The edit must have an accessible interface with a text interface, because the
    // result is used directly.
    return QAccessible::queryAccessibleInterface(Edit)->textInterface();
}

// A screen reader's question, with the answer it gets.
Step Ask(std::string Name, const std::function<std::string(QAccessibleTextInterface*, QWidget*)>& Question)
{
    // The interface is looked up when the step runs, not when the table is built, since there is
    // no edit yet at that point. The question gets the edit too, for mapping coordinates and for
    // asking the interface as a whole.
    return {std::move(Name), [=](const Subject& S) { return Question(TextOf(S.Edit), S.Edit); }};
}

// Chooses which of the three questions of QAccessibleTextInterface Items asks: textBeforeOffset,
// textAtOffset or textAfterOffset.
enum class Side { Before, At, After };

// Used for the step's label alone. What falls to the default in these tables is NoBoundary, which
// stands for the whole text.
const char* BoundaryName(QAccessible::TextBoundaryType Boundary)
{
    switch (Boundary)
    {
    case QAccessible::CharBoundary: return "character";
    case QAccessible::WordBoundary: return "word";
    case QAccessible::SentenceBoundary: return "sentence";
    case QAccessible::ParagraphBoundary: return "paragraph";
    case QAccessible::LineBoundary: return "line";
    default: return "all";
    }
}

// The items by Boundary on Side of each offset. QLineEdit never answers for
// the word or sentence at the end of a text that ends inside one (Qt 6.4
// loops for good there): that question is not asked.
Step Items(Side Where, QAccessible::TextBoundaryType Boundary, const std::vector<int>& Offsets)
{
    const char* side = Where == Side::Before ? "before" : Where == Side::At ? "at" : "after";
    return Ask(std::string(BoundaryName(Boundary)) + " " + side, [=](QAccessibleTextInterface* Text, QWidget*) {
        std::string seen;
        for (const int offset : Offsets)
        {
            // Resolved here just to decide whether the question can be asked. The interface itself
            // gets the original -2 or -1 below, so its own reading of these two values is compared
            // as well.
            const int resolved = offset == -2 ? Text->cursorPosition() : offset == -1 ? Text->characterCount() : offset;
            const QString whole = Text->text(0, Text->characterCount());
            // "hello" ends inside a word, so its offsets 5 and -1 are passed over for words and
            // sentences, while offset 6, past the end, is still asked. A text that ends in a blank
            // or a full stop, and the empty text, are asked at the end too.
            const bool endsInside = !whole.isEmpty() && !whole.back().isSpace() && whole.back() != u'.';
            // The rule holds for both edits alike, as it rests on the text and length that each of
            // them tells, so a question that is passed over is absent from both traces. An edit
            // whose text or length differed would show that in this step.
            if (Where == Side::At && resolved == Text->characterCount() && endsInside &&
                (Boundary == QAccessible::WordBoundary || Boundary == QAccessible::SentenceBoundary))
                continue;
            // Set to 0 for each offset, so that an interface which leaves them alone yields a
            // defined "0..0" and not what the offset before had found.
            int start = 0, end = 0;
            const QString item = Where == Side::Before ? Text->textBeforeOffset(offset, Boundary, &start, &end)
                                 : Where == Side::At   ? Text->textAtOffset(offset, Boundary, &start, &end)
                                                       : Text->textAfterOffset(offset, Boundary, &start, &end);
            // An answer reads as offset, range and text: 3: 0..5 "hello". The range is written
            // beside the text because the two could disagree, and a screen reader uses both.
            seen += (seen.empty() ? "" : "; ") + std::to_string(offset) + ": " + std::to_string(start) + ".." +
                    std::to_string(end) + " " + Shown(item);
        }
        return seen;
    });
}

// The items at, before and after each offset.
std::vector<Step> AllItems(QAccessible::TextBoundaryType Boundary, const std::vector<int>& Offsets)
{
    // Three steps and not one, so that a failure names the boundary and the side at which the
    // edits part.
    return {Items(Side::Before, Boundary, Offsets), Items(Side::At, Boundary, Offsets),
            Items(Side::After, Boundary, Offsets)};
}

// Puts single steps and lists of steps into one script: {Cursor(3)} is a list of one, followed by
// what AllItems returns. The parts are copied, as the elements of an initializer list are
// constant. It shares its name with the function that lays out a trace and is told from it by its
// argument.
std::vector<Step> Joined(std::initializer_list<std::vector<Step>> Parts)
{
    std::vector<Step> steps;
    for (const std::vector<Step>& part : Parts)
        steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

Step TextBetween(int Start, int End)
{
    // The offsets go to the interface as they are. The tables pass reversed ones such as (5, 2), a
    // negative start and an end far past the text, to compare how the two put them right.
    return Ask("text(" + std::to_string(Start) + ", " + std::to_string(End) + ")",
               [=](QAccessibleTextInterface* Text, QWidget*) { return Shown(Text->text(Start, End)); });
}

Step SelectionAsked(int Index)
{
    return Ask("selection(" + std::to_string(Index) + ")", [=](QAccessibleTextInterface* Text, QWidget*) {
        // The count is told with the range because an edit has one selection at most: index 1 asks
        // for one that cannot be there, and the zeros make an untouched range show as "0..0".
        int start = 0, end = 0;
        Text->selection(Index, &start, &end);
        return std::to_string(Text->selectionCount()) + " selected, " + std::to_string(start) + ".." +
               std::to_string(end);
    });
}

// For calls that return nothing. What they did shows in the text, cursor and selection that Trace
// writes after the step.
Step Tell(std::string Name, const std::function<void(QAccessibleTextInterface*)>& Do)
{
    return Ask(std::move(Name), [=](QAccessibleTextInterface* Text, QWidget*) {
        Do(Text);
        return std::string();
    });
}

// Where the characters are, relative to the edit, and which offsets points find.
Step Rectangles(int Count)
{
    return Ask("characterRect", [=](QAccessibleTextInterface* Text, QWidget* Edit) {
        std::string seen;
        // Count itself is asked too. For "hello", Rectangles(6) covers the five characters, the
        // end at 5, and 6, which is past the end.
        for (int i = 0; i <= Count; ++i)
        {
            const QRect rect = Text->characterRect(i);
            // characterRect answers in screen coordinates. They are mapped back to the edit, so it
            // does not matter where the window system put each of the two windows. A null
            // rectangle is named before the mapping, which would turn it into coordinates that
            // look real.
            seen += std::to_string(i) + ": " +
                    (rect.isNull() ? std::string("none")
                                   : Described(QRect(Edit->mapFromGlobal(rect.topLeft()), rect.size()))) +
                    "; ";
        }
        return seen;
    });
}

Step OffsetsAt(const std::vector<QPoint>& Points)
{
    return Ask("offsetAtPoint", [=](QAccessibleTextInterface* Text, QWidget* Edit) {
        // The points are mapped with the scroll that painting has settled, so the line is painted
        // first, as before a click. offsetAtPoint takes screen coordinates, the reverse of the
        // mapping in Rectangles.
        Edit->repaint();
        std::string seen;
        for (const QPoint point : Points)
            seen += std::to_string(point.x()) + "," + std::to_string(point.y()) + ": " +
                    std::to_string(Text->offsetAtPoint(Edit->mapToGlobal(point))) + "; ";
        return seen;
    });
}

// Its first sentence is 0..29 and the second starts at 30, so 5 and 40 ask inside two different
// ones; 25 is inside "advice", 92 starts "oneself" and 101 starts "--Oscar". At 114 characters it
// is also wider than the edit, so with the cursor at the end the line is scrolled, and Home
// scrolls it back.
const QString Quotation = "I always pass on good advice. It is the only thing to do with it. "
                          "It is never of any use to oneself. --Oscar Wilde";

using QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary, QAccessible::LineBoundary,
    QAccessible::ParagraphBoundary, QAccessible::NoBoundary;

// In "hello\nworld\nend" the line feeds stand at 5 and 11 and the length is 15. The offsets are
// chosen around them: 5 is on a line feed, 6 and 12 start a line, and 15 and -1 both mean the end.
// The short texts with leading, doubled or closing line feeds do the same for empty lines.
INSTANTIATE_TEST_SUITE_P(
    ScreenReaders, QLineEditCases,
    testing::Values(
        // lineEditTextFunctions: -2 stands for the cursor, -1 for the end.
        Script{"Characters", "hello", Joined({{Cursor(3)}, AllItems(CharBoundary, {-2, -1, 1, 4, 5, 6})})},
        Script{"CharactersAtTheStart", "hello", Joined({{Cursor(0)}, AllItems(CharBoundary, {-2, 0})})},
        Script{"WordsAndSentences", "hello",
               Joined({{Cursor(3)},
                       AllItems(WordBoundary, {-2, 0, 3, 5, 6, -1}),
                       AllItems(SentenceBoundary, {-2, 0, 3, 5, 6, -1})})},
        Script{"LinesOfOneLine", "hello",
               Joined({{Cursor(3)},
                       AllItems(LineBoundary, {-2, -1, 0, 3, 5, 6}),
                       AllItems(ParagraphBoundary, {0, 5}),
                       AllItems(NoBoundary, {-2, 0, 3, 5, 6})})},
        Script{"NothingInAnEmptyText", "",
               Joined({AllItems(CharBoundary, {-2, -1, 0, 1}), AllItems(WordBoundary, {-2, -1, 0}),
                       AllItems(LineBoundary, {-2, -1, 0}), AllItems(NoBoundary, {0})})},
        // textInterfaceTest: a text with line feeds, as a paste brings it.
        Script{"LinesOfThreeLines", "hello\nworld\nend",
               Joined({{Cursor(2)},
                       AllItems(LineBoundary, {0, 1, 2, 5, 6, 7, 8, 10, 11, 12, 14, 15, -1, -2}),
                       AllItems(ParagraphBoundary, {0, 6, 12}),
                       AllItems(WordBoundary, {0, 4, 5, 6, 11}),
                       AllItems(CharBoundary, {5, 6})})},
        Script{"LinesBetweenLineFeeds", "\nFoo\n", AllItems(LineBoundary, {0, 1, 4, 5})},
        Script{"LinesEndingInALineFeed", "Foo\nBar\n", AllItems(LineBoundary, {0, 3, 4, 7, 8})},
        Script{"OneLineWithItsLineFeed", "Foo\n", AllItems(LineBoundary, {0, 3, 4})},
        // lineEditTest: a quotation read by characters, words and sentences.
        Script{"Quotation", Quotation,
               Joined({{Cursor(3), TextBetween(0, 8)},
                       AllItems(CharBoundary, {0, 5}),
                       AllItems(WordBoundary, {2, 5, 7, 8, 25, 92, 101}),
                       AllItems(SentenceBoundary, {5, 40}),
                       AllItems(ParagraphBoundary, {5}),
                       AllItems(LineBoundary, {5}),
                       AllItems(NoBoundary, {5})})},
        Script{"TextBetweenOffsets",
               "hello",
               {TextBetween(5, 2), TextBetween(3, 1), TextBetween(2, 100), TextBetween(-3, 2), TextBetween(0, 5),
                TextBetween(2, 2),
                Ask("characterCount",
                    [](QAccessibleTextInterface* T, QWidget*) { return std::to_string(T->characterCount()); }),
                Ask("value",
                    [](QAccessibleTextInterface*, QWidget* E) {
                        // Asked of the accessible interface itself and not of its text interface:
                        // the value is a second way to the same contents, and the two need not
                        // agree on each character.
                        return Shown(QAccessible::queryAccessibleInterface(E)->text(QAccessible::Value));
                    })}},
        Script{"TheValueOfControlCharacters",
               QStringLiteral("a\tb\x01"
                              "c"),
               {TextBetween(0, 5), Ask("value",
                                       [](QAccessibleTextInterface*, QWidget* E) {
                                           // Asked next to TextBetween(0, 5), which covers the
                                           // same five characters, so the trace shows side by side
                                           // how the tab and the control character come out in the
                                           // value and in the text.
                                           return Shown(
                                               QAccessible::queryAccessibleInterface(E)->text(QAccessible::Value));
                                       })}},
        Script{"State",
               "hello",
               {Ask("state",
                    [](QAccessibleTextInterface*, QWidget* E) {
                        // Each flag prints as 0 or 1, without a separator, in the order written
                        // here: the first digit is focusable and the last multiLine. The role
                        // follows as Qt's number. To read a failure, count the digits against this
                        // list.
                        const QAccessible::State state = QAccessible::queryAccessibleInterface(E)->state();
                        return std::to_string(state.focusable) + std::to_string(state.focused) +
                               std::to_string(state.editable) + std::to_string(state.selectableText) +
                               std::to_string(state.selectable) + std::to_string(state.readOnly) +
                               std::to_string(state.hasPopup) + std::to_string(state.multiLine) + " role " +
                               std::to_string(QAccessible::queryAccessibleInterface(E)->role());
                    })}},
        Script{"Selections",
               "hello",
               {SelectionAsked(0), SelectionAsked(1), Select(1, 3), SelectionAsked(0), SelectionAsked(1),
                Tell("removeSelection(1)", [](QAccessibleTextInterface* T) { T->removeSelection(1); }),
                Tell("setSelection(1, 0, 2)", [](QAccessibleTextInterface* T) { T->setSelection(1, 0, 2); }),
                Tell("removeSelection(0)", [](QAccessibleTextInterface* T) { T->removeSelection(0); }),
                Tell("setSelection(0, 4, 1)", [](QAccessibleTextInterface* T) { T->setSelection(0, 4, 1); }),
                Tell("setSelection(0, 2, 9)", [](QAccessibleTextInterface* T) { T->setSelection(0, 2, 9); }),
                Tell("setSelection(0, -2, 2)", [](QAccessibleTextInterface* T) { T->setSelection(0, -2, 2); }),
                Tell("setSelection(0, 7, 1)", [](QAccessibleTextInterface* T) { T->setSelection(0, 7, 1); }),
                Tell("setSelection(0, 1, 1)", [](QAccessibleTextInterface* T) { T->setSelection(0, 1, 1); }),
                Tell("addSelection(2, 0)", [](QAccessibleTextInterface* T) { T->addSelection(2, 0); }), Type("x"),
                Undo}},
        Script{"CursorSetByAScreenReader",
               "hello",
               {Tell("setCursorPosition(2)", [](QAccessibleTextInterface* T) { T->setCursorPosition(2); }),
                Select(1, 2),
                Tell("setCursorPosition(10)", [](QAccessibleTextInterface* T) { T->setCursorPosition(10); }),
                Tell("setCursorPosition(-3)", [](QAccessibleTextInterface* T) { T->setCursorPosition(-3); }),
                Tell("scrollToSubstring(2, 4)", [](QAccessibleTextInterface* T) { T->scrollToSubstring(2, 4); }),
                Ask("attributes(2)",
                    [](QAccessibleTextInterface* T, QWidget*) {
                        // Given values beforehand, so that the range written is defined even if
                        // the interface does not set it.
                        int start = 0, end = 0;
                        const QString attributes = T->attributes(2, &start, &end);
                        return Shown(attributes) + " " + std::to_string(start) + ".." + std::to_string(end);
                    }),
                Ask("cursorPosition",
                    [](QAccessibleTextInterface* T, QWidget*) { return std::to_string(T->cursorPosition()); })}},
        Script{"CharacterRectangles", "hello", {Cursor(1), Rectangles(6)}},
        Script{"CharacterRectanglesOfAQuotation", "My characters have geometries.", {Cursor(0), Rectangles(10)}},
        Script{
            "OffsetsAtPoints",
            "hello",
            {OffsetsAt({{0, 10}, {8, 10}, {14, 10}, {30, 10}, {150, 10}, {300, 10}, {-40, 10}, {14, 50}, {14, -30}})}},
        Script{"OffsetsAtPointsOfAScrolledLine",
               Quotation,
               {OffsetsAt({{0, 10}, {30, 10}, {150, 10}, {400, 10}}), Key(Key_Home),
                OffsetsAt({{0, 10}, {30, 10}, {150, 10}})}}),
    CaseName());

// --- Focus, blinking, the menu, colours -------------------------------------------------------

class BesideQLineEdit : public testing::Test
{
protected:
    // The same preparation as for the scripts, for the tests below that make their own windows and
    // do not go through Trace.
    void SetUp() override { InstallLineEditorAccessibility(); }
};

// task180999_focus: an edit that lost the focus while its window was hidden
// shows no selection once the window is active again.
template <class Edit>
std::string SelectionAfterTheWindowCameBack()
{
    // The neighbour is a QLineEdit in both runs, and just the second widget changes its class.
    // Whatever differs between the two results is therefore owed to the edit under test and not to
    // what takes the focus from it.
    QWidget window;
    auto* first = new QLineEdit("some text 1 ...", &window);
    auto* second = new Edit(&window);
    second->setText("some text 2 ...");
    first->setGeometry(10, 10, 150, 21);
    second->setGeometry(10, 40, 150, 21);
    window.resize(170, 70);
    first->setFocus();
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        return "the window was never active";
    second->setFocus();
    second->selectAll();
    // The window is hidden while the second edit has both the focus and the selection, and the
    // focus moves to the first one only then. In a hidden window the edit does not get the usual
    // notice of losing the focus at that moment, so the order of hide, setFocus and show is the
    // point of the test.
    window.hide();
    // Written down before the focus moves, so that the result tells a selection lost by hiding
    // from one lost by the change of focus.
    std::string seen = second->hasSelectedText() ? "selected while hidden" : "nothing selected while hidden";
    first->setFocus();
    window.show();
    QTest::qWait(200);
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return "the window was never active again";
    // Gives the events that follow the activation time to be handled before the selection is read
    // for the last time.
    QTest::qWait(50);
    return seen + (second->hasSelectedText() ? ", selected again" : ", nothing selected again");
}

TEST_F(BesideQLineEdit, SelectionGoesFromAnEditThatLostTheFocusWhileHidden)
{
    EXPECT_EQ(SelectionAfterTheWindowCameBack<TLineEditor>(), SelectionAfterTheWindowCameBack<QLineEdit>());
}

// keepSelectionOnTabFocusIn: Tab selects all, but keeps a selection there is.
template <class Edit>
std::string SelectionOnTabFocus()
{
    Edit edit;
    edit.setText("hello world");
    // The events are sent straight to an edit that is not shown, so no active window is needed.
    // The reason is what counts: with Tab, QLineEdit selects its whole text if nothing is selected
    // yet. The expected report is "hello world, then hello".
    QFocusEvent first(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &first);
    std::string seen = edit.selectedText().toStdString();
    edit.setSelection(0, 5);
    QFocusEvent second(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &second);
    return seen + ", then " + edit.selectedText().toStdString();
}

TEST_F(BesideQLineEdit, TabSelectsAllButKeepsASelection)
{
    EXPECT_EQ(SelectionOnTabFocus<TLineEditor>(), SelectionOnTabFocus<QLineEdit>());
}

// Whether the text cursor is drawn: an empty edit shows no dark pixel but the cursor's.
bool CursorDrawn(QWidget* Edit)
{
    // The edit is painted afresh into an image, with the cursor as its blinking stands at that
    // moment. Three rows and two columns at each side are left out, so that the frame does not
    // count as dark. It works for an empty edit on a light ground; text would be taken for the
    // cursor.
    const QImage picture = Edit->grab().toImage();
    for (int y = 3; y < picture.height() - 3; ++y)
        for (int x = 2; x < picture.width() - 2; ++x)
            if (qGray(picture.pixel(x, y)) < 80)
                return true;
    return false;
}

// The cursor's blinking, at a flash time of 3 s: shown from the focus for
// 1.5 s, hidden for the next 1.5 s. A click 0.9 s after the focus came leaves
// the phase as it was: at 1.8 s the cursor is hidden. A key's release starts
// it anew: shown 0.9 s after.
template <class Edit>
std::string BlinksAfter()
{
    // Counted from the focus: at 1.8 s an unchanged phase is in its hidden half, 1.5 to 3 s,
    // whereas a click that restarted it at 0.9 s would leave it shown. At 2.7 s an unchanged phase
    // is still hidden, so a shown cursor proves that the release at 1.8 s restarted it. Other
    // waits must keep clear of these limits.
    QWidget window;
    auto* edit = new Edit(&window);
    edit->setGeometry(10, 10, 150, 21);
    window.resize(170, 40);
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        return "the window was never active";
    edit->setFocus();
    QTest::qWait(900);
    // The edit is empty, so the click at 50 cannot move the cursor from 0, and what it does to the
    // blinking is seen by itself.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(50, 10));
    QTest::qWait(900);
    std::string seen = CursorDrawn(edit) ? "shown after the click" : "hidden after the click";
    // Shift alone types nothing and moves nothing: the edit stays empty, as CursorDrawn needs it.
    QTest::keyRelease(edit, Qt::Key_Shift);
    QTest::qWait(900);
    return seen + (CursorDrawn(edit) ? ", shown after the release" : ", hidden after the release");
}

TEST_F(BesideQLineEdit, BlinkingKeepsItsPhaseAcrossAClick)
{
    // The flash time belongs to the whole application. It is kept here and put back before the
    // comparison, so later tests get it back whatever the outcome. It is the full period: 3000 ms
    // means 1500 shown and 1500 hidden, and it is set before either edit gets the focus and starts
    // to blink.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(3000);
    const std::string expected = BlinksAfter<QLineEdit>();
    const std::string actual = BlinksAfter<TLineEditor>();
    QApplication::setCursorFlashTime(flashTime);
    EXPECT_EQ(actual, expected);
}

// The context menu's entries with a theme that has icons for them: each entry's
// text, whether it can be chosen and has an icon, and the menu's width.
template <class Edit>
std::string MenuWithIcons()
{
    Edit edit;
    edit.setText("hello");
    // Part of the text is selected so that the entries that need a selection have something to
    // work on.
    edit.setSelection(0, 2);
    edit.resize(150, 21);
    edit.show();
    if (!QTest::qWaitForWindowExposed(&edit))
        return "the edit was never shown";
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10), edit.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&edit, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr)
        return "no menu";
    // An entry reads as its text, then its marks: one that is greyed out and has an icon ends in "
    // (unavailable) with an icon; ", and a separator is "--; ". The text is taken whole, with the
    // mnemonic and any shortcut, so those are compared too.
    std::string seen;
    for (QAction* action : menu->actions())
        seen += action->isSeparator() ? std::string("--; ")
                                      : action->text().toStdString() + (action->isEnabled() ? "" : " (unavailable)") +
                                            (action->icon().isNull() ? "" : " with an icon") + "; ";
    // The width catches a difference that the list of entries does not show, such as room kept for
    // icons. It is read before close(), after which the menu may delete itself.
    seen += "width " + std::to_string(menu->sizeHint().width());
    menu->close();
    return seen;
}

TEST_F(BesideQLineEdit, ContextMenuHasTheThemesIcons)
{
    QTemporaryDir themes;
    ASSERT_TRUE(themes.isValid());
    // This path below the theme's own directory must be the one named under Directories in
    // index.theme; a directory that is not listed there is not searched for icons.
    const QString theme = themes.filePath("edits/16x16/actions");
    ASSERT_TRUE(QDir().mkpath(theme));
    QFile index(themes.filePath("edits/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // The smallest index that makes a theme: a header that lists its one directory, and a section
    // of the same name that gives the size. It is closed before the theme is used, so that the
    // text is on the disk when Qt reads it.
    index.write("[Icon Theme]\nName=edits\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    // What the picture shows does not matter. The menus are asked whether an entry has an icon,
    // not which one, so the same red square is saved under each name.
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    for (const char* name :
         {"edit-undo", "edit-redo", "edit-cut", "edit-copy", "edit-paste", "edit-delete", "edit-select-all"})
        ASSERT_TRUE(icon.save(theme + "/" + name + ".png"));
    // The search paths and the theme name hold for the whole process. They are kept here, after
    // the last ASSERT, so a failed preparation returns with nothing changed, and they are put back
    // before the results are compared.
    const QStringList paths = QIcon::themeSearchPaths();
    const QString name = QIcon::themeName();
    // The paths come before the name, so that "edits" can be found when it is chosen.
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName("edits");
    const std::string expected = MenuWithIcons<QLineEdit>();
    const std::string actual = MenuWithIcons<TLineEditor>();
    QIcon::setThemeName(name);
    QIcon::setThemeSearchPaths(paths);
    EXPECT_EQ(actual, expected);
    // Two menus without icons would be equal as well. This makes sure that the theme was in use,
    // so that the comparison above says something about icons.
    EXPECT_NE(expected.find("with an icon"), std::string::npos) << "the theme was not taken";
}

// QTBUG697_paletteCurrentColorGroup: the selection in the active window's
// colour, and in the inactive colour once another window is active.
template <class Edit>
std::string SelectionColours()
{
    QWidget window;
    auto* edit = new Edit(&window);
    // Blanks have a background but draw nothing, so a pixel within the selection has the pure
    // highlight colour and no part of a letter.
    edit->setText(QString(15, u' '));
    edit->setGeometry(10, 10, 150, 21);
    QPalette palette = edit->palette();
    // Two colours that cannot be mistaken for each other, one for each state of the window, so the
    // name read from the picture tells which group the edit painted with.
    palette.setColor(QPalette::Active, QPalette::Highlight, Qt::green);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::red);
    edit->setPalette(palette);
    window.resize(170, 40);
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        return "the window was never active";
    edit->setFocus();
    edit->selectAll();
    const auto colour = [edit] {
        // At 21 pixels high this is the pixel at 10, 10, within the selected blanks. The name is
        // in hex form: green reads "#00ff00" and red "#ff0000". The lambda paints the edit anew on
        // each call, so the second call sees the state of the window at that time.
        return edit->grab().toImage().pixelColor(10, edit->height() / 2).name().toStdString();
    };
    std::string seen = "active " + colour();
    // The other window is local to the function and still open when the colour is read for the
    // second time, which keeps the first one inactive for that long.
    QWidget other;
    other.resize(50, 50);
    other.show();
    other.activateWindow();
    if (!QTest::qWaitForWindowActive(&other))
        return seen + ", the other window was never active";
    return seen + ", inactive " + colour();
}

TEST_F(BesideQLineEdit, SelectionTakesTheColourOfTheWindowsState)
{
    EXPECT_EQ(SelectionColours<TLineEditor>(), SelectionColours<QLineEdit>());
}

// taskQTBUG_7902_contextMenuCrash: an edit deleted while its menu is about to open.
TEST_F(BesideQLineEdit, EditDeletedWithItsMenuPendingIsNoCrash)
{
    auto* edit = new TLineEditor;
    edit->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
    // Made with new because postEvent takes the event over and deletes it once it is delivered.
    // The event is posted and not sent, so it is handled in the wait below, when the timer that
    // deletes the edit is already running.
    auto* event = new QContextMenuEvent(QContextMenuEvent::Keyboard, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::postEvent(edit, event);
    // The edit is also the timer's context object: if it were gone earlier, the lambda would not
    // run and nothing would be deleted twice. The wait of 300 ms is longer than the timer's 200
    // ms, so the deletion happens within this test. The test states no expectation; it passes by
    // getting to its end.
    QTimer::singleShot(200, edit, [edit] { delete edit; });
    QTest::qWait(300);
    // The menu may have gone together with the edit, so finding no popup is fine. One that is
    // still open is closed, as it would take the input meant for the tests that follow.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace
