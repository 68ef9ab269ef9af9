// The edit's widget: one line of editable text of any length that looks and
// behaves as Qt's QLineEdit. As QLineEdit keeps its text in a
// QWidgetLineControl, this widget keeps its text in a TLineControl, and
// lays out and draws only the run around the view (LineRun.h), so that its
// work follows what it shows. Screen readers reach it through
// LineEditorAccessible.h.
#pragma once

#include "LineControl.h"
#include "LineRun.h"

#include <QBasicTimer>
#include <QClipboard>
#include <QPoint>
#include <QString>
#include <QWidget>

class QMenu;
class QStyleOptionFrame;

class TLineEditor : public QWidget, private TLineControl::Observer
{
    Q_OBJECT

public:
    explicit TLineEditor(QWidget* parent = nullptr);

    // As QLineEdit's, with no limit to the length of the text.
    const QString& text() const { return control_.text(); }
    // Replaces the whole text, puts the cursor at its end and forgets the undo history.
    void setText(const QString& text);
    qsizetype cursorPosition() const { return control_.cursor(); }
    // Ignored past the end of the text; a negative position is its start.
    void setCursorPosition(qsizetype position) { control_.setCursorPosition(position); }
    qsizetype cursorPositionAt(const QPoint& position) const;
    void setSelection(qsizetype start, qsizetype length) { control_.setSelection(start, length); }
    bool hasSelectedText() const { return control_.hasSelectedText(); }
    QString selectedText() const { return control_.selectedText(); }
    // -1 when nothing is selected.
    qsizetype selectionStart() const { return control_.selectionStart(); }
    qsizetype selectionEnd() const { return control_.selectionEnd(); }
    qsizetype selectionLength() const { return hasSelectedText() ? selectionEnd() - selectionStart() : 0; }
    void selectAll() { control_.selectAll(); }
    void deselect() { control_.deselect(); }

    void insert(const QString& text) { control_.insert(text); }
    void backspace() { control_.backspace(); }
    void del() { control_.del(); }
    void cut() { control_.cut(); }
    void copy() const { control_.copy(); }
    void paste() { control_.paste(); }
    void undo() { control_.undo(); }
    void redo() { control_.redo(); }
    bool isUndoAvailable() const { return control_.isUndoAvailable(); }
    bool isRedoAvailable() const { return control_.isRedoAvailable(); }
    // start..end replaced by text in place, one step of the undo history, as a screen reader edits.
    void replaceText(qsizetype start, qsizetype end, const QString& text) { control_.replace(start, end, text); }
    // Where position stands in the line laid out from its start, unscrolled (QWidgetLineControl::cursorToX, Qt 6.4).
    qreal lineX(qsizetype position) const { return run().lineX(position); }

    QSize sizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // As QLineEdit's: an argument of a point asks for the position there.
    Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, const QVariant& argument) const;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What the text's changes mean for the run, the screen and screen readers.
    void textAboutToChange(qsizetype position, qsizetype length, qsizetype inserted) override;
    void textChanged(qsizetype position, const QString& removed, const QString& inserted) override;
    void textReplaced(const QString& old) override;
    void selectionChanged() override;
    void cursorChanged(bool moved) override;
    void preeditChanged() override;
    void layoutDirectionChanged() override;

    // The run, with the font and the width of the line the widget has now.
    const TLineRun& run() const;
    bool forInputMethod(const QMouseEvent* event);
    // Moves the cursor to position of the text shown, with what an input method composes committed first.
    void moveCursorTo(qsizetype position, bool mark);
    qsizetype positionAt(int x) const;
    QMenu* createContextMenu();
    void restartBlinking();
    qsizetype surroundingStart() const;
    void initStyleOption(QStyleOptionFrame* option) const;
    QRect lineRect() const;
    QRect caretRect(int x) const;
    QRect cursorRect() const;
    QRect anchorRect() const;
    bool cursorShown() const;

    TLineControl control_{*this};
    mutable TLineRun run_{control_};

    QBasicTimer blinkTimer_;
    bool blinkOn_ = true;
    bool dropCursor_ = false; // a drag over the edit shows where its text would go
    QBasicTimer tripleClickTimer_;
    QPoint doubleClickPoint_;
    QPoint mousePressPoint_;
    int mouseYThreshold_ = 0; // how far above or below the press a drag selects to an end of the text
};
