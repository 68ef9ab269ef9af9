// The edit's text without a widget, kept as Qt's QWidgetLineControl keeps
// QLineEdit's: the text, the cursor and the selection, the undo history, the
// cursor's steps over characters and words, the grapheme boundaries, and the
// text an input method is composing. Its observer, the widget, hears of each
// change in the order in which QWidgetLineControl reports it.
#pragma once

#include <QList>
#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <vector>

class QInputMethodEvent;

class TLineControl
{
public:
    // What the widget does when the text, the cursor or the composed text change.
    class Observer
    {
    public:
        // Length characters at Position are about to give way to Inserted ones.
        virtual void textAboutToChange(qsizetype Position, qsizetype Length, qsizetype Inserted) = 0;
        // Removed gave way to Inserted at Position.
        virtual void textChanged(qsizetype Position, const QString& Removed, const QString& Inserted) = 0;
        // The whole text was replaced; Old is what it was.
        virtual void textReplaced(const QString& Old) = 0;
        virtual void selectionChanged() = 0;
        // After each change: the cursor stands elsewhere than when it was last reported, or (Moved false) not.
        virtual void cursorChanged(bool Moved) = 0;
        virtual void preeditChanged() = 0;

    protected:
        ~Observer() = default;
    };

    explicit TLineControl(Observer& Observer) : observer_(Observer) {}

    const QString& text() const { return text_; }
    qsizetype size() const { return text_.size(); }
    // Replaces the whole text, puts the cursor at its end and forgets the undo history.
    void setText(const QString& Text);

    qsizetype cursor() const { return cursor_; }
    qsizetype anchor() const { return anchor_; }
    bool hasSelectedText() const { return cursor_ != anchor_; }
    qsizetype selectionStart() const { return std::min(cursor_, anchor_); }
    qsizetype selectionEnd() const { return std::max(cursor_, anchor_); }
    QString selectedText() const;
    // The direction of the line, which its first character of a strong direction sets.
    bool rightToLeft() const { return rightToLeft_; }

    // Moves the cursor, extending the selection with Mark, once what an input
    // method composes is committed (QWidgetLineControl::moveCursor).
    void moveCursor(qsizetype Position, bool Mark);
    // Selects from Anchor to Cursor; the cursor ends at Cursor.
    void setSelection(qsizetype Anchor, qsizetype Cursor);
    void selectAll();
    // Drops the selection, leaving the cursor where it is.
    void deselect();
    // The word at Position, without the blanks after it (QWidgetLineControl::selectWordAtPos).
    void selectWordAt(qsizetype Position);

    // Edits, each one step of the undo history, or part of the last one for
    // a run of typing, of Backspace or of Delete.
    void insert(const QString& Text);
    void type(const QString& Text);
    void replace(qsizetype Start, qsizetype End, const QString& Text);
    void removeSelection();
    void backspace();
    void del();
    void undo();
    void redo();
    bool isUndoAvailable() const { return done_ > 0; }
    bool isRedoAvailable() const { return done_ < history_.size(); }

    // Positions: Qt's cursor steps, and the grapheme boundary nearest to Position on one side.
    qsizetype step(qsizetype Position, bool Forward, QTextLayout::CursorMode Mode) const;
    qsizetype graphemeBoundary(qsizetype Position, bool Forward) const;

    // Marks that stand for the directions around Start..End as the Unicode
    // bidi algorithm sees them from inside: Before for the strong character
    // nearest before Start, After for the first character after End with a
    // direction of its own; null where the line's own direction holds.
    struct Context
    {
        QChar Before;
        QChar After;
    };
    Context directionsAround(qsizetype Start, qsizetype End) const;
    // The nearest character of a strong direction from From towards Limit
    // (before From where Limit is lower, at or after it otherwise), of the
    // line's own direction only with OwnOnly; Index -1 when there is none.
    struct Strong
    {
        qsizetype Index = -1;
        bool Other = false; // of the direction other than the line's
    };
    Strong nearestStrong(qsizetype From, qsizetype Limit, bool OwnOnly) const;

    // The input method's text being composed at the cursor
    // (QWidgetLineControl::processInputMethodEvent), whose selections count
    // from SurroundingStart, where the text it was given starts.
    void processInputMethodEvent(const QInputMethodEvent& Event, qsizetype SurroundingStart);
    // Asks the input method to commit what it composes, and drops what it
    // leaves (QWidgetLineControl::commitPreedit).
    void commitPreedit();
    bool composing() const { return !preedit_.isEmpty(); }
    const QString& preedit() const { return preedit_; }
    int preeditCursor() const { return preeditCursor_; }
    bool preeditHidesCursor() const { return preeditHidesCursor_; }
    const QList<QTextLayout::FormatRange>& preeditFormats() const { return preeditFormats_; }

private:
    // One step of the undo history: at Position, Removed gave way to Inserted.
    struct Change
    {
        enum Kind { Other, Typing, Backspace, Delete };
        Kind Type = Other;
        qsizetype Position = 0;
        QString Removed;
        QString Inserted;
        qsizetype CursorBefore = 0;
        qsizetype AnchorBefore = 0;
        bool Merged = false; // it stands for the last step grown by one more change
    };

    void edit(qsizetype Position, qsizetype Length, const QString& Text, Change::Kind Kind);
    Change nextStep(qsizetype Position, const QString& Removed, const QString& Inserted, Change::Kind Kind) const;
    void record(Change&& Step) noexcept;
    void forget(std::vector<Change>::iterator Step) noexcept;
    // Replaces Removed, which the text holds at Position, by Text, leaving the
    // cursor and the anchor there; Changed, which must not fail and keeps the
    // steps of the history that Removed and Text may be, goes with the change.
    template <class Done>
    void change(qsizetype Position, const QString& Removed, const QString& Text, qsizetype Cursor, qsizetype Anchor,
                Done&& Changed);
    // The cursor and the selection change, with what is composed left as it is.
    void moveTo(qsizetype Position, bool Mark);
    void select(qsizetype Anchor, qsizetype Cursor);
    // Tells the observer of a changed selection, and of the cursor.
    void finish(bool SelectionChanged);
    void removeSelection(Change::Kind Kind);
    void updateDirection(qsizetype Position, qsizetype Removed, qsizetype Inserted);
    QChar::Direction strongBefore(qsizetype Position) const;

    Observer& observer_;
    QString text_;
    qsizetype cursor_ = 0;
    qsizetype anchor_ = 0;
    qsizetype reportedCursor_ = 0; // where the observer was last told the cursor is
    bool rightToLeft_ = false;
    qsizetype firstStrong_ = -1; // the character that decides the direction, -1 when none

    std::vector<Change> history_;
    qsizetype historySize_ = 0; // the characters its steps hold
    qsizetype longest_ = 0;     // the length of the longest text since the last setText
    size_t done_ = 0;
    bool mergeable_ = false; // the next typed character may join the last step

    QString preedit_;
    int preeditCursor_ = 0;
    bool preeditHidesCursor_ = false;
    QList<QTextLayout::FormatRange> preeditFormats_;
};
