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
        // The cursor stands elsewhere than when it was last reported, or stayed (Moved false).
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

    // Moves the cursor, extending the selection with Mark (QWidgetLineControl::moveCursor).
    void moveCursor(qsizetype Position, bool Mark);
    // Selects from Anchor to Cursor; the cursor ends at Cursor.
    void setSelection(qsizetype Anchor, qsizetype Cursor);
    void selectAll();
    // Drops the selection, leaving the cursor where it is.
    void deselect() { anchor_ = cursor_; }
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

    // The input method's text being composed at the cursor
    // (QWidgetLineControl::processInputMethodEvent), whose selections count
    // from SurroundingStart, where the text it was given starts.
    void processInputMethodEvent(const QInputMethodEvent& Event, qsizetype SurroundingStart);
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
    };

    void edit(qsizetype Position, qsizetype Length, const QString& Text, Change::Kind Kind);
    void apply(qsizetype Position, qsizetype Length, const QString& Text);
    void record(qsizetype Position, const QString& Removed, const QString& Inserted, Change::Kind Kind);
    void removeSelection(Change::Kind Kind);
    void updateDirection(qsizetype Position, qsizetype Removed, qsizetype Inserted);

    Observer& observer_;
    QString text_;
    qsizetype cursor_ = 0;
    qsizetype anchor_ = 0;
    bool rightToLeft_ = false;
    qsizetype firstStrong_ = -1; // the character that decides the direction, -1 when none

    std::vector<Change> history_;
    size_t done_ = 0;
    bool mergeable_ = false; // the next typed character may join the last step

    QString preedit_;
    int preeditCursor_ = 0;
    bool preeditHidesCursor_ = false;
    QList<QTextLayout::FormatRange> preeditFormats_;
};
