// The memo's widget: a plain-text editor whose text TMemoLines keeps in its
// document, in blocks of a bounded length. Copying, cutting, dragging and
// pasting, the Return key and input methods go through TMemoLines, so that
// the text moves exactly as it is, and screen readers get the text without
// the cuts (MemoEditorAccessible.h).
#pragma once

#include "MemoLines.h"

#include <QPlainTextEdit>

class TMemoEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TMemoEditor(QWidget* parent = nullptr);

    TMemoLines& lines() { return lines_; }
    const TMemoLines& lines() const { return lines_; }

protected:
    // Serves copy, cut, drag and the X primary selection alike.
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    // What an input method commits goes in as pasted text does; its pre-edit
    // text stays Qt's to show.
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void insertAtCursor(const QString& text);

    TMemoLines lines_;
};
