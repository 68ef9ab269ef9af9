// The edit's text without a widget, kept as Qt's QWidgetLineControl keeps
// QLineEdit's: the text, the cursor and the selection, the undo history, the
// keys, the clipboard, the cursor's steps over characters and words of the
// text as shown, the direction of the line, and the text an input method is
// composing. Its observer, the widget, hears of each change in the order in
// which QWidgetLineControl reports it.
#pragma once

#include <QClipboard>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <vector>

class QInputMethodEvent;
class QKeyEvent;

class TLineControl
{
public:
    // What the widget does when the text, the cursor or the composed text change.
    class Observer
    {
    public:
        // length characters at position are about to give way to inserted ones.
        virtual void textAboutToChange(qsizetype position, qsizetype length, qsizetype inserted) = 0;
        // removed gave way to inserted at position.
        virtual void textChanged(qsizetype position, const QString& removed, const QString& inserted) = 0;
        // The whole text was replaced; old is what it was.
        virtual void textReplaced(const QString& old) = 0;
        virtual void selectionChanged() = 0;
        // After each change: the cursor stands elsewhere than when it was last reported, or (moved false) not.
        virtual void cursorChanged(bool moved) = 0;
        virtual void preeditChanged() = 0;
        // The line's direction was set, without a change of the text.
        virtual void layoutDirectionChanged() = 0;

    protected:
        ~Observer() = default;
    };

    explicit TLineControl(Observer& observer) : observer_(observer) {}

    const QString& text() const { return text_; }
    qsizetype size() const { return text_.size(); }
    // Replaces the whole text, puts the cursor at its end and forgets the undo history.
    void setText(const QString& text);
    // The text as it is shown: control characters and separators as blanks,
    // which part words as blanks do (QWidgetLineControl::updateDisplayText, Qt 6.4).
    static QString displayText(QStringView text);

    qsizetype cursor() const { return cursor_; }
    bool hasSelectedText() const { return !text_.isEmpty() && selectionEnd_ > selectionStart_; }
    // The ends of the selection, -1 when there is none (QLineEdit::selectionStart, Qt 6.4).
    qsizetype selectionStart() const { return hasSelectedText() ? selectionStart_ : -1; }
    qsizetype selectionEnd() const { return hasSelectedText() ? selectionEnd_ : -1; }
    // The end of the selection away from the cursor, else the cursor.
    qsizetype anchor() const;
    QString selectedText() const;

    // The direction of the line: the one set, else as QString::isRightToLeft (Qt 6.4)
    // finds it, which skips text in isolates; an empty line has the input
    // method's (QWidgetLineControl::layoutDirection, Qt 6.4).
    Qt::LayoutDirection layoutDirection() const;
    bool rightToLeft() const { return layoutDirection() == Qt::RightToLeft; }
    void setLayoutDirection(Qt::LayoutDirection direction);

    // The cursor and the selection, as QWidgetLineControl moves them.
    void moveCursor(qsizetype position, bool mark);
    // Ignored past the end of the text; a negative position is its start.
    void setCursorPosition(qsizetype position);
    // Qt's setSelection(start, length): a start outside the text is ignored.
    void setSelection(qsizetype start, qsizetype length);
    void selectAll();
    void deselect();
    // The word at position, without the blanks after it (QWidgetLineControl::selectWordAtPos, Qt 6.4).
    void selectWordAtPos(qsizetype position);
    void home(bool mark) { moveCursor(0, mark); }
    void end(bool mark) { moveCursor(size(), mark); }
    void cursorForward(bool mark, bool forward);
    void cursorWordForward(bool mark);
    void cursorWordBackward(bool mark);

    // Edits, each recorded as QWidgetLineControl records it, so that an undo
    // takes back what Qt's takes back.
    void insert(const QString& text);
    // The selection removed, if it lies in the text (QWidgetLineControl::removeSelection, Qt 6.4).
    void removeSelection();
    void backspace();
    void del();
    // The selection removed, as the menu's Delete does: a step of its own.
    void deleteSelected();
    // start..end replaced by text in one step of its own, as a screen reader asks.
    void replace(qsizetype start, qsizetype end, const QString& text);
    void undo();
    void redo();
    bool isUndoAvailable() const { return done_ > 0; }
    bool isRedoAvailable() const { return done_ < history_.size(); }

    void copy(QClipboard::Mode mode = QClipboard::Clipboard) const;
    void paste(QClipboard::Mode mode = QClipboard::Clipboard);
    void cut();

    // Keys, as QWidgetLineControl::processKeyEvent (Qt 6.4) takes them: the platform's
    // standard keys in Qt's order, then the keys it binds itself, then text.
    void processKeyEvent(QKeyEvent* event);
    void processShortcutOverrideEvent(QKeyEvent* event) const;

    // Positions: Qt's cursor steps over the text as shown, and the grapheme
    // boundary nearest to position on one side.
    qsizetype step(qsizetype position, bool forward, QTextLayout::CursorMode mode) const;
    qsizetype graphemeBoundary(qsizetype position, bool forward) const;

    // Marks that stand for the directions around start..end as the Unicode
    // bidi algorithm sees them from inside: Before for the strong character
    // nearest before start, After for the first character after end with a
    // direction of its own; null where the line's own direction holds.
    struct Context
    {
        QChar Before;
        QChar After;
    };
    Context directionsAround(qsizetype start, qsizetype end) const;
    // The nearest character of a strong direction from from towards limit
    // (before from where limit is lower, at or after it otherwise), of the
    // line's own direction only with ownOnly; Index -1 when there is none.
    struct Strong
    {
        qsizetype Index = -1;
        bool Other = false; // of the direction other than the line's
    };
    Strong nearestStrong(qsizetype from, qsizetype limit, bool ownOnly) const;

    // The input method's text being composed at the cursor
    // (QWidgetLineControl::processInputMethodEvent, Qt 6.4), whose selections count
    // from surroundingStart, where the text it was given starts.
    void processInputMethodEvent(const QInputMethodEvent& event, qsizetype surroundingStart);
    // Asks the input method to commit what it composes, and drops what it
    // leaves (QWidgetLineControl::commitPreedit, Qt 6.4).
    void commitPreedit();
    bool composing() const { return !preedit_.isEmpty(); }
    const QString& preedit() const { return preedit_; }
    int preeditCursor() const { return preeditCursor_; }
    bool preeditHidesCursor() const { return preeditHidesCursor_; }
    const QList<QTextLayout::FormatRange>& preeditFormats() const { return preeditFormats_; }

private:
    // A run of QWidgetLineControl's one-character commands of one kind, in
    // its order of kinds, which its undo and redo rules compare.
    struct Command
    {
        enum Kind { Separator, Insert, Remove, Delete, RemoveSelection, DeleteSelection, SetSelection };
        Kind Type = Separator;
        // Insert: where Text went in; the others that change the text: where Text was.
        qsizetype Position = 0;
        QString Text;
        // Separator and SetSelection: the cursor and the selection they bring
        // back; DeleteSelection: where its undo leaves the cursor.
        qsizetype Cursor = 0;
        qsizetype SelectionStart = 0;
        qsizetype SelectionEnd = 0;
    };
    // The cursor and the selection as QWidgetLineControl's undo and redo set them.
    struct Marks
    {
        qsizetype Cursor;
        qsizetype SelectionStart;
        qsizetype SelectionEnd;
    };
    // The commands that an edit adds, made ready before the text changes.
    struct Recording;
    struct KeyBinding;
    static const KeyBinding KeyBindings[];

    // What an edit changes, with the commands it records: removed characters
    // at position give way to inserted, and the cursor and the selection are
    // then as marks has them.
    void apply(qsizetype position, qsizetype removed, const QString& inserted, Recording& recording,
               const Marks& marks);
    Recording record() const;
    void finishRecording(Recording& recording) noexcept;
    void limitHistory() noexcept;
    static bool undoStopsBefore(Command::Kind undone, Command::Kind older);
    static bool redoStopsBefore(Command::Kind redone, Command::Kind newer);
    // Changes the text by one command's undo or redo, and the marks as it does.
    void undoCommand(const Command& command, Marks& marks);
    void redoCommand(const Command& command, Marks& marks);
    void reserveFor(size_t first, size_t last, bool undoing);
    void changeText(qsizetype position, const QString& removed, const QString& inserted);
    void setMarks(const Marks& marks);

    void moveTo(qsizetype position, bool mark);
    Marks marks() const { return {cursor_, selectionStart_, selectionEnd_}; }
    bool selectionRemovable() const { return hasSelectedText() && selectionEnd_ <= text_.size(); }
    void recordSelectionRemoval(Recording& recording) const;
    void insertAtCursor(const QString& text, bool overSelection);
    // Tells the observer of a changed selection, and of the cursor.
    void finish(bool selectionChanged);
    bool isAcceptableInput(const QKeyEvent* event) const;
    bool processFallbackKey(const QKeyEvent* event);
    void pasteKey(const QKeyEvent* event);
    void deleteEndOfLine();
    void deleteCompleteLine();
    void deleteEndOfWord();
    void deleteStartOfWord();

    void updateDirection(qsizetype position, QStringView removed, qsizetype inserted);
    QChar::Direction strongBefore(qsizetype position) const;

    Observer& observer_;
    QString text_;
    qsizetype cursor_ = 0;
    // As QWidgetLineControl has them: the cursor stands at one end of the
    // selection, or apart from it only while an input method commits.
    qsizetype selectionStart_ = 0;
    qsizetype selectionEnd_ = 0;
    qsizetype reportedCursor_ = 0; // where the observer was last told the cursor is
    Qt::LayoutDirection layoutDirection_ = Qt::LayoutDirectionAuto;
    bool textRightToLeft_ = false;
    qsizetype firstStrong_ = -1; // the character that decides the text's direction, -1 when none

    std::vector<Command> history_;
    qsizetype historySize_ = 0; // the characters its commands hold
    qsizetype longest_ = 0;     // the length of the longest text since the last setText
    size_t done_ = 0;           // the commands before the undo point
    bool separator_ = false;    // the next command starts a step of its own

    QString preedit_;
    int preeditCursor_ = 0;
    bool preeditHidesCursor_ = false;
    QList<QTextLayout::FormatRange> preeditFormats_;
};
