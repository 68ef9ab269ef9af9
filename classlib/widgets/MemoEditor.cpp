/*
 * Pasted text, new paragraphs and input-method commits meet in insertAtCursor, which writes them
 * through lines_, while copied text is read back through lines_ and other events go to
 * QPlainTextEdit.
 */
#include "MemoEditor.h"

#include "MemoEditorAccessible.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

TMemoEditor::TMemoEditor(QWidget* parent) : QPlainTextEdit(parent), lines_(document())
{
    InstallMemoEditorAccessibility();
    setLineWrapMode(WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
}

QMimeData* TMemoEditor::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(lines_.text(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void TMemoEditor::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText())
        return QPlainTextEdit::insertFromMimeData(source);
    insertAtCursor(source->text());
}

void TMemoEditor::keyPressEvent(QKeyEvent* event)
{
    // Qt's own new paragraph would take on the format of the block it splits, a continuation's too.
    if (!isReadOnly() && event->matches(QKeySequence::InsertParagraphSeparator))
    {
        insertAtCursor(QStringLiteral("\n"));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemoEditor::inputMethodEvent(QInputMethodEvent* event)
{
    // A commit that also replaces text around the cursor is left to Qt, since insertAtCursor
    // replaces only the selection.
    if (isReadOnly() || event->commitString().isEmpty() || event->replacementLength() != 0)
        return QPlainTextEdit::inputMethodEvent(event);
    insertAtCursor(event->commitString());
    // Carries no commit string, or Qt would insert the committed text a second time.
    QInputMethodEvent preedit(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&preedit);
    event->accept();
}

void TMemoEditor::insertAtCursor(const QString& text)
{
    QTextCursor cursor = textCursor();
    lines_.insert(cursor, text);
    // textCursor() gave a copy, so the widget's own cursor has to be set.
    setTextCursor(cursor);
    ensureCursorVisible();
}
