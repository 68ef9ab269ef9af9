// The edit's widget: one line of editable text of any length that looks and
// behaves as the toolkit's line edit, but whose work follows what it shows. It
// lays out and draws only a run of characters around the visible part of its
// text, so a paint, a blink of the cursor or a keystroke costs the same with a
// text of megabytes as with a few words.
#pragma once

#include <QBasicTimer>
#include <QPoint>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

class QMenu;
class QStyleOptionFrame;

class TLineEditor : public QWidget
{
    Q_OBJECT

public:
    explicit TLineEditor(QWidget* Parent = nullptr);

    const QString& text() const { return text_; }
    // Replaces the whole text, puts the cursor at its end and forgets the undo history.
    void setText(const QString& Text);

    qsizetype cursorPosition() const { return cursor_; }
    void setCursorPosition(qsizetype Position);
    // Selects from Anchor to Cursor; the cursor ends at Cursor.
    void setSelection(qsizetype Anchor, qsizetype Cursor);
    bool hasSelectedText() const { return cursor_ != anchor_; }
    qsizetype selectionStart() const { return std::min(cursor_, anchor_); }
    qsizetype selectionEnd() const { return std::max(cursor_, anchor_); }
    QString selectedText() const;

    // Edits as the user does, each one step of the undo history.
    void insert(const QString& Text);
    void replaceText(qsizetype Start, qsizetype End, const QString& Text);
    void selectAll();
    void cut();
    void copy() const;
    void paste();
    void undo();
    void redo();
    bool isUndoAvailable() const { return done_ > 0; }
    bool isRedoAvailable() const { return done_ < history_.size(); }

    // Where Position is drawn, in widget coordinates, also just out of view;
    // empty when it is beyond the run laid out around the view.
    QRect characterRect(qsizetype Position) const;
    // The position nearest to X in widget coordinates, among those in view.
    qsizetype positionAt(int X) const;

    QSize sizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;

protected:
    bool event(QEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void timerEvent(QTimerEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dragLeaveEvent(QDragLeaveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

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

    // A place on screen that a new run keeps: Position is drawn at ScreenX.
    struct ScrollAnchor
    {
        qsizetype Position = -1;
        int ScreenX = 0;
        bool Whole = false; // the run held the whole text: the scroll offset carries over as it is
    };

    // Text changes, all of which go through edit().
    void edit(qsizetype Position, qsizetype Length, const QString& Text, Change::Kind Kind);
    void apply(qsizetype Position, qsizetype Length, const QString& Text);
    void record(qsizetype Position, const QString& Removed, const QString& Inserted, Change::Kind Kind);
    void removeSelection(Change::Kind Kind = Change::Other);
    void backspace();
    void deleteForward();
    void moveCursor(qsizetype Position, bool Mark);
    void selectWordAt(qsizetype Position);
    std::function<void()> keyAction(const QKeyEvent* Event);
    std::function<void()> editAction(const QKeyEvent* Event);
    std::function<void()> moveAction(const QKeyEvent* Event);
    bool isTextInput(const QKeyEvent* Event) const;
    QMenu* createContextMenu();
    void restartBlinking();
    void notifyCursor();
    qsizetype surroundingStart() const;

    // Positions: cursor steps and word ends, and the grapheme boundaries a run is cut at.
    qsizetype step(qsizetype Position, bool Forward, QTextLayout::CursorMode Mode) const;
    qsizetype graphemeBoundary(qsizetype Position, bool Forward) const;
    void updateDirection(qsizetype Position, qsizetype Removed, qsizetype Inserted);
    ScrollAnchor anchorForChange(qsizetype Position, qsizetype Length, qsizetype Inserted) const;

    // The run: its layout and the horizontal scroll offset, in its own coordinates.
    void ensureRun() const;
    void scrollToCursor() const;
    void invalidateRun();
    void placeRun(qsizetype Center, ScrollAnchor Anchor) const;
    void layoutRun(qsizetype Start, qsizetype End) const;
    int scrolled(int Offset) const;
    bool runCovers(int Offset, int Margin) const;
    bool leftClosed() const { return rightToLeft_ ? runEnd_ == text_.size() : runStart_ == 0; }
    bool rightClosed() const { return rightToLeft_ ? runStart_ == 0 : runEnd_ == text_.size(); }
    bool runIsWhole() const { return runStart_ == 0 && runEnd_ == text_.size(); }
    bool inRun(qsizetype Position) const { return runValid_ && Position >= runStart_ && Position <= runEnd_; }
    ScrollAnchor anchorAt(qsizetype Position) const;
    ScrollAnchor viewAnchor() const;
    int layoutPosition(qsizetype Position) const;
    qsizetype textPosition(int LayoutPosition) const;
    int cursorLayoutPosition() const;
    qreal runX(qsizetype Position) const;
    int cursorX() const;
    void initStyleOption(QStyleOptionFrame* Option) const;
    QRect lineRect() const;
    QPoint textOrigin() const;
    QRect caretRect(int X) const;
    QRect cursorRect() const;
    QRect anchorRect() const;
    bool cursorShown() const;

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

    QBasicTimer blinkTimer_;
    bool blinkOn_ = true;
    bool dropCursor_ = false; // a drag over the edit shows where its text would go
    QBasicTimer tripleClickTimer_;
    QPoint doubleClickPoint_;

    mutable QTextLayout layout_;
    mutable bool runValid_ = false;
    // Where the next run is to be placed on screen while there is none.
    ScrollAnchor pendingAnchor_{0, 0, true};
    mutable qsizetype runStart_ = 0;
    mutable qsizetype runEnd_ = 0;
    mutable qsizetype runPreedit_ = -1; // where the run's layout holds the pre-edit text, -1 when it does not
    mutable int runHeight_ = 0;
    mutable int hscroll_ = 0;
};
