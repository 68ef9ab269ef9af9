#include "MemoEditorAccessible.h"

#include "MemoEditor.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>

namespace {

// Where an item of text starts and ends, as offsets in the memo's text.
struct TSpan
{
    int First = 0;
    int Second = 0;
};

// The memo as an editable text, with its text, cursor and selection, its
// characters, words, sentences, lines and paragraphs, and edits done through
// it, as Qt's QAccessiblePlainTextEdit (through QAccessibleTextWidget) shows
// QPlainTextEdit: every function finds what Qt's does, in the memo's
// document, at the position that stands for the offset, and gives back
// offsets. Where a line's cuts would change what Qt finds (a word or sentence
// across a cut), it looks in the line's text without them.
class TMemoEditorAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface
{
public:
    explicit TMemoEditorAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The value is the whole text as QPlainTextEdit::toPlainText gives it.
    QString text(QAccessible::Text type) const override
    {
        if (type != QAccessible::Value)
            return QAccessibleWidget::text(type);
        QString value = lines().readerText(0, document()->characterCount() - 1);
        for (QChar& c : value)
        {
            if (c == QChar(0xFDD0) || c == QChar(0xFDD1) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = u'\n';
            else if (c == QChar::Nbsp)
                c = u' ';
        }
        return value;
    }

    void setText(QAccessible::Text type, const QString& text) override
    {
        if (type != QAccessible::Value)
            return QAccessibleWidget::setText(type, text);
        if (editor()->isReadOnly())
            return;
        // A new text, as QPlainTextEdit::setPlainText sets it: no undo to before it.
        // The room is asked for first, so that a text too long for the memory
        // left leaves the memo as it was.
        TMemoLines::requireRoomFor(text.size());
        editor()->clear();
        QTextCursor cursor(document());
        editor()->lines().insert(cursor, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectableText = true;
        state.multiLine = true;
        if (editor()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        return state;
    }

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        const QTextCursor cursor = editor()->textCursor();
        if (index != 0 || !cursor.hasSelection())
            return;
        *start = lines().offsetOf(cursor.selectionStart());
        *end = lines().offsetOf(cursor.selectionEnd());
    }
    int selectionCount() const override { return editor()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index != 0)
            return;
        QTextCursor cursor = editor()->textCursor();
        cursor.clearSelection();
        editor()->setTextCursor(cursor);
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0)
            return;
        QTextCursor cursor = editor()->textCursor();
        moveTo(cursor, start, QTextCursor::MoveAnchor);
        moveTo(cursor, end, QTextCursor::KeepAnchor);
        editor()->setTextCursor(cursor);
    }

    int cursorPosition() const override { return lines().offsetOf(editor()->textCursor().position()); }
    void setCursorPosition(int offset) override
    {
        QTextCursor cursor = editor()->textCursor();
        moveTo(cursor, offset, QTextCursor::MoveAnchor);
        editor()->setTextCursor(cursor);
    }

    QString text(int start, int end) const override
    {
        QTextCursor cursor = editor()->textCursor();
        moveTo(cursor, start, QTextCursor::MoveAnchor);
        moveTo(cursor, end, QTextCursor::KeepAnchor);
        return lines().readerText(cursor.selectionStart(), cursor.selectionEnd());
    }

    int characterCount() const override { return lines().offsetOf(document()->characterCount() - 1); }

    QRect characterRect(int offset) const override
    {
        const std::optional<int> position = positionAt(offset);
        const QString character = text(offset, offset + 1);
        if (!position || character.isEmpty())
            return {};
        QTextCursor cursor(document());
        cursor.setPosition(*position);
        const QRect at = editor()->cursorRect(cursor);
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        const QFontMetrics metrics(cursor.charFormat().font().resolve(document()->defaultFont()));
        const QRect rect(at.left(), at.top(), metrics.horizontalAdvance(character), at.height());
        return {editor()->viewport()->mapToGlobal(rect.topLeft()), rect.size()};
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = editor()->viewport()->mapFromGlobal(point);
        if (!editor()->viewport()->rect().contains(local))
            return -1;
        return lines().offsetOf(editor()->cursorForPosition(local).position());
    }

    void scrollToSubstring(int start, int end) override
    {
        // As Qt's own for QPlainTextEdit: nothing.
        Q_UNUSED(start);
        Q_UNUSED(end);
    }

    QString attributes(int offset, int* start, int* end) const override;

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        const TSpan at = boundaries(offset, type);
        return item(boundaries(at.First - 1, type, offset), start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        const TSpan at = boundaries(offset, type);
        return item(boundaries(at.Second, type, offset), start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return item(boundaries(offset, type), start, end);
    }

    void deleteText(int start, int end) override
    {
        QTextCursor cursor = editor()->textCursor();
        moveTo(cursor, start, QTextCursor::MoveAnchor);
        moveTo(cursor, end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    void insertText(int offset, const QString& text) override
    {
        QTextCursor cursor = editor()->textCursor();
        moveTo(cursor, offset, QTextCursor::MoveAnchor);
        editor()->lines().insert(cursor, text);
    }
    void replaceText(int start, int end, const QString& text) override
    {
        QTextCursor cursor = editor()->textCursor();
        moveTo(cursor, start, QTextCursor::MoveAnchor);
        moveTo(cursor, end, QTextCursor::KeepAnchor);
        editor()->lines().insert(cursor, text);
    }

private:
    TMemoEditor* editor() const { return static_cast<TMemoEditor*>(widget()); }
    const TMemoLines& lines() const { return editor()->lines(); }
    QTextDocument* document() const { return editor()->document(); }

    // The position of the document that stands for offset, none outside the text.
    std::optional<int> positionAt(int offset) const
    {
        if (offset < 0 || offset > characterCount())
            return std::nullopt;
        return lines().positionOf(offset);
    }

    // Moves cursor to offset, as QTextCursor::setPosition moves it to a
    // position: not at all to one outside the text. The end of a selection at
    // a cut stays before it, as the end of the line on screen.
    void moveTo(QTextCursor& cursor, int offset, QTextCursor::MoveMode mode) const
    {
        std::optional<int> position = positionAt(offset);
        if (!position)
            return;
        if (mode == QTextCursor::KeepAnchor && *position > cursor.anchor() && lines().isCutAt(*position))
            --*position;
        cursor.setPosition(*position, mode);
    }

    QString item(TSpan span, int* start, int* end) const
    {
        *start = span.First;
        *end = span.Second;
        return text(span.First, span.Second);
    }

    // The item of type at offset; where offset is outside the text, the one at
    // otherwise, as Qt's own looks from the cursor it could not move.
    TSpan boundaries(int offset, QAccessible::TextBoundaryType type, int otherwise) const
    {
        return boundaries(positionAt(offset) ? offset : otherwise, type);
    }

    TSpan boundaries(int offset, QAccessible::TextBoundaryType type) const
    {
        if (!positionAt(offset))
            offset = cursorPosition();
        switch (type)
        {
        case QAccessible::NoBoundary: return {0, characterCount()};
        case QAccessible::ParagraphBoundary: return lineAround(offset);
        case QAccessible::CharBoundary: // a cut falls between clusters
        case QAccessible::LineBoundary: // the lines as the memo shows them: a cut ends one, as a wrap does
            return inDocument(offset, type);
        default: return itemInLine(offset, type);
        }
    }

    // The item of type at offset as Qt's helper finds it in the memo's document.
    TSpan inDocument(int offset, QAccessible::TextBoundaryType type) const
    {
        QTextCursor cursor(document());
        cursor.setPosition(lines().positionOf(offset));
        const auto [first, second] = QAccessible::qAccessibleTextBoundaryHelper(cursor, type);
        return {lines().offsetOf(first), lines().offsetOf(second)};
    }

    // The line around offset, from its first block to the end of its last.
    TSpan lineAround(int offset) const
    {
        QTextBlock first = document()->findBlock(lines().positionOf(offset));
        while (first.previous().isValid() && lines().isCutAt(first.position()))
            first = first.previous();
        QTextBlock last = document()->findBlock(lines().positionOf(offset));
        while (last.next().isValid() && lines().isCutAt(last.next().position()))
            last = last.next();
        return {lines().offsetOf(first.position()), lines().offsetOf(last.position() + last.length() - 1)};
    }

    // A word or a sentence, as Qt's helper finds it in a block of a
    // QPlainTextEdit's document: in the memo's own document where the line is
    // one block, else in a document of the line's text alone, or of a stretch
    // of it around offset, grown until the item does not reach its edge.
    TSpan itemInLine(int offset, QAccessible::TextBoundaryType type) const
    {
        const TSpan line = lineAround(offset);
        if (lines().positionOf(line.Second) - lines().positionOf(line.First) == line.Second - line.First)
            return inDocument(offset, type);
        for (int reach = 512;; reach *= 2)
        {
            const int from = std::max(line.First, offset - reach);
            const int to = std::min(line.Second, offset + reach);
            QTextDocument stretch;
            QTextCursor cursor(&stretch);
            QString text = lines().readerText(lines().positionOf(from), lines().positionOf(to));
            // The memo's document holds a stand-in for these, which Qt's document reserves.
            for (QChar& c : text)
                if (c == QChar(0xFDD0) || c == QChar(0xFDD1))
                    c = QChar(0xFDD2);
            cursor.insertText(text);
            cursor.setPosition(offset - from);
            const auto [first, second] = QAccessible::qAccessibleTextBoundaryHelper(cursor, type);
            const bool reachesEdge = (first == 0 && from > line.First) || (second == to - from && to < line.Second);
            if (!reachesEdge)
                return {from + first, from + second};
        }
    }
};

// The attributes of the text at offset, as Qt's QAccessibleTextWidget gives
// them, over the run of the memo's text that has them: its line, where the
// memo's text takes one format.
QString TMemoEditorAccessible::attributes(int offset, int* start, int* end) const
{
    const int count = characterCount();
    if (offset == -2) // the cursor's, as IAccessible2 counts
        offset = cursorPosition();
    if (offset == -1 || offset == count)
        offset = count - 1;
    if (offset < 0 || offset > count)
    {
        *start = *end = -1;
        return {};
    }
    const TSpan line = lineAround(offset);
    *start = line.First;
    *end = std::min(line.Second + 1, count);
    QTextCursor cursor(document());
    cursor.setPosition(lines().positionOf(offset));
    if (!cursor.atBlockEnd())
        cursor.movePosition(QTextCursor::NextCharacter);
    const QTextCharFormat format = cursor.charFormat();
    const QFont font = format.font();
    QString family = font.family();
    for (const char* special : {"\\", ":", ",", "=", ";", "\""})
        family.replace(QLatin1String(special), QLatin1String("\\") + QLatin1String(special));
    QString attributes;
    if (!family.isEmpty())
        attributes += QStringLiteral("font-family:\"%1\";").arg(family);
    if (const int size = int(font.pointSize()); size != 0)
        attributes += QStringLiteral("font-size:%1pt;").arg(size);
    attributes += QStringLiteral("font-weight:%1;").arg(font.weight() > QFont::Normal ? "bold" : "normal");
    attributes += QStringLiteral("font-style:%1;")
                      .arg(font.style() == QFont::StyleItalic    ? "italic"
                           : font.style() == QFont::StyleOblique ? "oblique"
                                                                 : "normal");
    if (cursor.block().textDirection() == Qt::RightToLeft)
        attributes += QStringLiteral("writing-mode:rl;");
    attributes += QStringLiteral("text-position:baseline;text-align:left;");
    return attributes;
}

QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(TMemoEditor::staticMetaObject.className()) && object && object->isWidgetType())
        return new TMemoEditorAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void InstallMemoEditorAccessibility()
{
    static const bool installed = (QAccessible::installFactory(AccessibleFactory), true);
    Q_UNUSED(installed);
}
