#include "LineEditorAccessible.h"

#include "LineEditor.h"

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>

namespace {

// Where screen readers ask for a character, word or sentence: at an offset,
// the one before it or the one after it.
enum class ItemSide { At, Before, After };

struct TextItem
{
    qsizetype Start = 0;
    qsizetype End = 0;
};

// Whether the finder stands where an item of its kind starts or ends.
bool AtItemEdge(const QTextBoundaryFinder& Finder)
{
    return Finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
}

// The nearest item edge before Offset, or at it with Here; the start of the text when there is none.
qsizetype EdgeBefore(QTextBoundaryFinder& Finder, qsizetype Offset, bool Here)
{
    Finder.setPosition(Offset);
    if (Here && AtItemEdge(Finder))
        return Offset;
    while (Finder.toPreviousBoundary() > 0)
        if (AtItemEdge(Finder))
            return Finder.position();
    return 0;
}

// The nearest item edge after Offset; the end of the text, of Length, when there is none.
qsizetype EdgeAfter(QTextBoundaryFinder& Finder, qsizetype Offset, qsizetype Length)
{
    Finder.setPosition(Offset);
    for (qsizetype edge = Finder.toNextBoundary(); edge > 0 && edge < Length; edge = Finder.toNextBoundary())
        if (AtItemEdge(Finder))
            return edge;
    return Length;
}

// The item on Side of Offset as Qt's own text interface finds it (QAccessibleTextWidget),
// but in a stretch of Text around Offset, grown until the item does not reach
// its edge: a screen reader asking for the word at the cursor gets no copy of
// a megabyte.
TextItem ItemAround(const QString& Text, qsizetype Offset, QTextBoundaryFinder::BoundaryType Type, ItemSide Side)
{
    for (qsizetype reach = 256;; reach *= 2)
    {
        const qsizetype from = std::max<qsizetype>(0, Offset - reach);
        const qsizetype to = std::min(Text.size(), Offset + reach);
        const qsizetype length = to - from;
        QTextBoundaryFinder finder(Type, Text.constData() + from, length);
        const qsizetype offset = Offset - from;
        TextItem item;
        if (Side == ItemSide::Before)
        {
            item.End = EdgeBefore(finder, offset, true);
            item.Start = EdgeBefore(finder, item.End, false);
        }
        else
        {
            item.Start = Side == ItemSide::At ? EdgeBefore(finder, offset, true) : EdgeAfter(finder, offset, length);
            item.End = EdgeAfter(finder, item.Start, length);
        }
        const bool cut = (item.Start == 0 && from > 0) || (item.End == length && to < Text.size());
        if (!cut)
            return {from + item.Start, from + item.End};
    }
}

// Screen readers see the editor as an editable text with its text, cursor and
// selection, as Qt's QAccessibleLineEdit shows QLineEdit.
class TLineEditorAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface
{
public:
    explicit TLineEditorAccessible(QWidget* Widget) : QAccessibleWidget(Widget, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        if (Type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (Type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    QString text(QAccessible::Text Type) const override
    {
        return Type == QAccessible::Value ? editor()->text() : QAccessibleWidget::text(Type);
    }

    void setText(QAccessible::Text Type, const QString& Text) override
    {
        if (Type == QAccessible::Value)
            editor()->setText(Text);
        else
            QAccessibleWidget::setText(Type, Text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        return state;
    }

    void selection(int Index, int* Start, int* End) const override
    {
        const bool exists = Index == 0 && editor()->hasSelectedText();
        *Start = exists ? int(editor()->selectionStart()) : 0;
        *End = exists ? int(editor()->selectionEnd()) : 0;
    }
    int selectionCount() const override { return editor()->hasSelectedText() ? 1 : 0; }
    void addSelection(int Start, int End) override { editor()->setSelection(Start, End); }
    void removeSelection(int) override { editor()->setCursorPosition(editor()->cursorPosition()); }
    void setSelection(int, int Start, int End) override { editor()->setSelection(Start, End); }
    int cursorPosition() const override { return int(editor()->cursorPosition()); }
    void setCursorPosition(int Position) override { editor()->setCursorPosition(Position); }
    QString text(int Start, int End) const override { return editor()->text().mid(Start, End - Start); }
    int characterCount() const override { return int(editor()->text().size()); }

    QRect characterRect(int Offset) const override
    {
        const QRect rect = editor()->characterRect(Offset);
        return rect.isEmpty() ? QRect() : QRect(editor()->mapToGlobal(rect.topLeft()), rect.size());
    }

    int offsetAtPoint(const QPoint& Point) const override
    {
        const QPoint local = editor()->mapFromGlobal(Point);
        return editor()->rect().contains(local) ? int(editor()->positionAt(local.x())) : -1;
    }

    void scrollToSubstring(int Start, int End) override
    {
        editor()->setCursorPosition(End);
        editor()->setCursorPosition(Start);
    }

    QString textAtOffset(int Offset, QAccessible::TextBoundaryType Type, int* Start, int* End) const override
    {
        return item(Offset, Type, ItemSide::At, Start, End);
    }
    QString textBeforeOffset(int Offset, QAccessible::TextBoundaryType Type, int* Start, int* End) const override
    {
        return item(Offset, Type, ItemSide::Before, Start, End);
    }
    QString textAfterOffset(int Offset, QAccessible::TextBoundaryType Type, int* Start, int* End) const override
    {
        return item(Offset, Type, ItemSide::After, Start, End);
    }

    QString attributes(int Offset, int* Start, int* End) const override
    {
        *Start = *End = Offset;
        return {};
    }

    void deleteText(int Start, int End) override { editor()->replaceText(Start, End, {}); }
    void insertText(int Offset, const QString& Text) override { editor()->replaceText(Offset, Offset, Text); }
    void replaceText(int Start, int End, const QString& Text) override { editor()->replaceText(Start, End, Text); }

private:
    TLineEditor* editor() const { return static_cast<TLineEditor*>(widget()); }

    // The item on Side of Offset; none, -1 to -1, where there is no such item.
    QString item(int Offset, QAccessible::TextBoundaryType Type, ItemSide Side, int* Start, int* End) const
    {
        const QString& text = editor()->text();
        const int length = int(text.size());
        *Start = *End = -1;
        if (Offset < 0 || Offset > length)
            return {};
        QTextBoundaryFinder::BoundaryType finder = QTextBoundaryFinder::Grapheme;
        if (Type == QAccessible::WordBoundary)
            finder = QTextBoundaryFinder::Word;
        else if (Type == QAccessible::SentenceBoundary)
            finder = QTextBoundaryFinder::Sentence;
        else if (Type != QAccessible::CharBoundary)
        {
            // A line, a paragraph or all of it: the edit's one line, with none before or after it.
            if (Side != ItemSide::At)
                return {};
            *Start = 0;
            *End = length;
            return text;
        }
        // Nothing is at or after the end of the text, nor before its start.
        const TextItem item = ItemAround(text, Offset, finder, Side);
        if (item.Start == item.End)
            return {};
        *Start = int(item.Start);
        *End = int(item.End);
        return text.mid(item.Start, item.End - item.Start);
    }
};

QAccessibleInterface* AccessibleFactory(const QString& ClassName, QObject* Object)
{
    if (ClassName == QLatin1String(TLineEditor::staticMetaObject.className()) && Object && Object->isWidgetType())
        return new TLineEditorAccessible(static_cast<QWidget*>(Object));
    return nullptr;
}

} // namespace

void InstallLineEditorAccessibility()
{
    static const bool installed = (QAccessible::installFactory(AccessibleFactory), true);
    Q_UNUSED(installed);
}
