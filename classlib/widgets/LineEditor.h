// The edit's widget: one line of editable text of any length that looks and
// behaves as Qt's QLineEdit, but whose work follows what it shows. As
// QLineEdit keeps its text in a QWidgetLineControl, this widget keeps its
// text in a TLineControl; what the widget adds is the run: it lays out and
// draws only the characters around the visible part of the text, so a paint,
// a blink of the cursor or a keystroke costs the same with a text of
// megabytes as with a few words. Screen readers reach it through
// LineEditorAccessible.h.
#pragma once

#include "LineControl.h"

#include <QBasicTimer>
#include <QClipboard>
#include <QPoint>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QStyleOptionFrame;

class TLineEditor : public QWidget, private TLineControl::Observer
{
    Q_OBJECT

public:
    explicit TLineEditor(QWidget* Parent = nullptr);

    const QString& text() const { return control_.text(); }
    // Replaces the whole text, puts the cursor at its end and forgets the undo history.
    void setText(const QString& Text);

    qsizetype cursorPosition() const { return control_.cursor(); }
    void setCursorPosition(qsizetype Position);
    // Selects from Anchor to Cursor; the cursor ends at Cursor.
    void setSelection(qsizetype Anchor, qsizetype Cursor);
    bool hasSelectedText() const { return control_.hasSelectedText(); }
    qsizetype selectionStart() const { return control_.selectionStart(); }
    qsizetype selectionEnd() const { return control_.selectionEnd(); }
    QString selectedText() const { return control_.selectedText(); }

    // Edits as the user does, each one step of the undo history.
    void insert(const QString& Text);
    void replaceText(qsizetype Start, qsizetype End, const QString& Text);
    void selectAll();
    void cut();
    void copy() const;
    void copy(QClipboard::Mode Mode) const;
    void paste();
    void undo();
    void redo();
    bool isUndoAvailable() const { return control_.isUndoAvailable(); }
    bool isRedoAvailable() const { return control_.isRedoAvailable(); }

    // Where Position is drawn, in widget coordinates, also just out of view;
    // empty when it is beyond the run laid out around the view.
    QRect characterRect(qsizetype Position) const;
    // The position nearest to X in widget coordinates, among those in view.
    qsizetype positionAt(int X) const;
    // How far into the text an input method composes X points, -1 when not into it.
    int preeditOffsetAt(int X) const;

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
    // A place on screen that a new run keeps: Position is drawn at ScreenX.
    struct ScrollAnchor
    {
        qsizetype Position = -1;
        int ScreenX = 0;
        bool Whole = false;   // the run held the whole text: the scroll offset carries over as it is
        bool LeftEnd = false; // Position is the left end of the line, whichever end of the text that is
    };

    // What the text's changes mean for the run, the screen and screen readers.
    void textAboutToChange(qsizetype Position, qsizetype Length, qsizetype Inserted) override;
    void textChanged(qsizetype Position, const QString& Removed, const QString& Inserted) override;
    void textReplaced(const QString& Old) override;
    void selectionChanged() override;
    void cursorChanged(bool Moved) override;
    void preeditChanged() override;

    // Keys, as QWidgetLineControl::processKeyEvent maps them.
    std::function<void()> keyAction(const QKeyEvent* Event);
    std::function<void()> editAction(const QKeyEvent* Event);
    std::function<void()> moveAction(const QKeyEvent* Event);
    bool isTextInput(const QKeyEvent* Event) const;
    bool forInputMethod(const QMouseEvent* Event);
    // Moves the cursor to Position of the text shown, with what an input method composes committed first.
    void moveCursorTo(qsizetype Position, bool Mark);
    int layoutPositionAt(int X) const;
    QMenu* createContextMenu();
    void restartBlinking();
    qsizetype surroundingStart() const;
    ScrollAnchor anchorForChange(qsizetype Position, qsizetype Length, qsizetype Inserted) const;
    // The place that a change of Start..End leaves where it is on screen; After: past the change.
    struct Kept
    {
        qsizetype Position;
        bool After;
    };
    Kept keptByChange(qsizetype Start, qsizetype End) const;

    // The run: its layout and the horizontal scroll offset, in its own coordinates.
    void ensureRun() const;
    void scrollToCursor() const;
    void invalidateRun();
    void placeRun(qsizetype Center, ScrollAnchor Anchor) const;
    void layoutRun(qsizetype Start, qsizetype End) const;
    qsizetype runStartNear(qsizetype Position) const;
    qreal widthLeftOf(qsizetype Start, qsizetype End) const;
    qreal widthOf(qsizetype From, qsizetype To) const;
    qsizetype runEndNear(qsizetype Position) const;
    int scrolled(int Offset) const;
    bool runCovers(int Offset, int Margin) const;
    bool leftClosed() const { return rightToLeft() ? runEnd_ == text().size() : runStart_ == 0; }
    bool rightClosed() const { return rightToLeft() ? runStart_ == 0 : runEnd_ == text().size(); }
    bool runIsWhole() const { return runStart_ == 0 && runEnd_ == text().size(); }
    bool inRun(qsizetype Position) const { return runValid_ && Position >= runStart_ && Position <= runEnd_; }
    bool rightToLeft() const { return control_.rightToLeft(); }
    ScrollAnchor anchorAt(qsizetype Position) const;
    ScrollAnchor viewAnchor() const;
    ScrollAnchor pendingAnchor() const;
    int layoutPosition(qsizetype Position) const;
    qsizetype textPosition(int LayoutPosition) const;
    int cursorLayoutPosition() const;
    qreal runX(qsizetype Position) const;
    int cursorX() const;
    void initStyleOption(QStyleOptionFrame* Option) const;
    QRect lineRect() const;
    QPointF textOrigin() const;
    QRect caretRect(int X) const;
    QRect cursorRect() const;
    QRect anchorRect() const;
    bool cursorShown() const;

    TLineControl control_{*this};

    QBasicTimer blinkTimer_;
    bool blinkOn_ = true;
    bool dropCursor_ = false; // a drag over the edit shows where its text would go
    QBasicTimer tripleClickTimer_;
    QPoint doubleClickPoint_;
    QPoint mousePressPoint_;
    int mouseYThreshold_ = 0; // how far above or below the press a drag selects to an end of the text

    mutable QTextLayout layout_;
    mutable bool runValid_ = false;
    // Where the next run is to be placed on screen while there is none.
    ScrollAnchor pendingAnchor_{0, 0, true};
    // While a new text replaces the old one: where its left end goes.
    std::optional<ScrollAnchor> replacement_;
    mutable qsizetype runStart_ = 0;
    mutable qsizetype runEnd_ = 0;
    mutable int runPrefix_ = 0;         // 1 where the run's layout starts with a mark of the direction before it
    mutable qsizetype runPreedit_ = -1; // where the run's layout holds the pre-edit text, -1 when it does not
    mutable int runHeight_ = 0;
    mutable int hscroll_ = 0;
    mutable qreal runPhase_ = 0; // the fraction of a pixel at which the run's left end stands in the whole line
    // The width of the text left of measuredAt_ in a left-to-right line, right of it otherwise; -1 when unknown.
    mutable qsizetype measuredAt_ = -1;
    mutable qreal measured_ = 0;
    mutable bool measuredRightToLeft_ = false;
};
