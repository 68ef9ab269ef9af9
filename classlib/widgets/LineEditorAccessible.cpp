#include "LineEditorAccessible.h"

#include "LineEditor.h"
#include "TextWindow_p.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QTextBoundaryFinder>

#include <optional>

namespace {

// Where screen readers ask for a character, word or sentence: at an offset,
// the one before it or the one after it.
enum class ItemSide { Before, At, After };

struct TextItem
{
    qsizetype Start = -1;
    qsizetype End = -1;
};

// Characters a window of the text reaches on either side of the offset asked
// about, at first.
constexpr qsizetype InitialReach = 256;

// A boundary finder over a window of the text that counts in the whole
// text's positions and notes where it comes to an end of the window that cut
// the text, where what it finds may not be what the whole text has.
class TWindowBoundaries
{
public:
    TWindowBoundaries(QTextBoundaryFinder::BoundaryType type, const QString& text, const TTextWindow& window,
                      qsizetype offset)
        : finder_(type, text.constData() + window.Start, window.End - window.Start), window_(window)
    {
        finder_.setPosition(offset - window.Start);
    }

    bool cut() const { return cut_; }
    qsizetype position() const { return finder_.position() < 0 ? -1 : window_.Start + finder_.position(); }
    bool atItemEdge() const
    {
        return finder_.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
    }
    qsizetype toPrevious() { return moved(finder_.toPreviousBoundary()); }
    qsizetype toNext() { return moved(finder_.toNextBoundary()); }

private:
    qsizetype moved(qsizetype found)
    {
        if (found < 0)
            return -1;
        cut_ = cut_ || window_.cutAt(window_.Start + found);
        return window_.Start + found;
    }

    QTextBoundaryFinder finder_;
    const TTextWindow& window_;
    bool cut_ = false;
};

// The item on side of offset as Qt's own text interface finds it
// (QAccessibleTextInterface, Qt 6.4), in a window of the text around offset
// grown until the item does not reach an edge where the window cut the text:
// a screen reader asking for the word at the cursor gets no copy of a
// megabyte. Where Qt's search for the item at the end of a text never ends
// (the text ends inside a word or a sentence), there is none.
TextItem ItemAround(const QString& text, qsizetype offset, QTextBoundaryFinder::BoundaryType type, ItemSide side)
{
    const qsizetype length = text.size();
    return LookAround(offset, length, InitialReach, AsCut, [&](const TTextWindow& window) -> std::optional<TextItem> {
        TWindowBoundaries boundaries(type, text, window, offset);
        TextItem item;
        if (side == ItemSide::After)
        {
            const auto toNextEdge = [&] {
                for (qsizetype next = boundaries.toNext(); !boundaries.atItemEdge() && next >= 0 && next < length;)
                    next = boundaries.toNext();
                return boundaries.position();
            };
            item.Start = toNextEdge();
            item.End = toNextEdge();
            if (item.Start < 0 || item.End < 0 || item.Start == item.End)
                item = {};
        }
        else
        {
            while (!boundaries.atItemEdge() && boundaries.toPrevious() > 0)
                ;
            const qsizetype edge = boundaries.position();
            if (side == ItemSide::Before)
            {
                item.End = edge;
                while (boundaries.toPrevious() > 0 && !boundaries.atItemEdge())
                    ;
                item.Start = boundaries.position();
            }
            else if (edge < 0 || edge == length)
                item = {};
            else
            {
                item.Start = edge;
                while (boundaries.toNext() < length && !boundaries.atItemEdge())
                    ;
                item.End = boundaries.position();
            }
        }
        if (boundaries.cut())
            return std::nullopt;
        return item;
    });
}

// The line on side of offset, lines ending after each line feed, as Qt's
// text interface has them (textLineBoundary in qaccessible.cpp, Qt 6.4).
TextItem LineAround(const QString& text, qsizetype offset, ItemSide side)
{
    const qsizetype length = text.size();
    if (side == ItemSide::After)
    {
        offset = text.indexOf(u'\n', std::min(offset, length - 1));
        if (offset < 0)
            return {};
        ++offset;
    }
    else if (side == ItemSide::Before)
    {
        offset = text.lastIndexOf(u'\n', std::max<qsizetype>(offset - 1, 0));
        if (offset < 0)
            return {};
    }
    TextItem line;
    line.Start = (offset > 0 ? text.lastIndexOf(u'\n', offset - 1) : -1) + 1;
    line.End = text.indexOf(u'\n', std::min(offset, length - 1)) + 1;
    if (line.End <= 0 || line.End > length)
        line.End = length;
    return line;
}

// What a screen reader finds of type on side of offset (-1 the end of the
// text): nothing (-1 to -1) where Qt's text interface finds nothing.
TextItem Item(const QString& text, qsizetype offset, QAccessible::TextBoundaryType type, ItemSide side)
{
    const qsizetype length = text.size();
    if (offset == -1)
        offset = length;
    const bool outside = side == ItemSide::Before  ? offset <= 0 || offset > length
                         : side == ItemSide::After ? offset < 0 || offset >= length
                                                   : offset < 0 || offset > length;
    if (text.isEmpty() || outside || (side == ItemSide::At && offset == length && type == QAccessible::CharBoundary))
        return {};
    switch (type)
    {
    case QAccessible::CharBoundary: return ItemAround(text, offset, QTextBoundaryFinder::Grapheme, side);
    case QAccessible::WordBoundary: return ItemAround(text, offset, QTextBoundaryFinder::Word, side);
    case QAccessible::SentenceBoundary: return ItemAround(text, offset, QTextBoundaryFinder::Sentence, side);
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: return LineAround(text, offset, side);
    default: return side == ItemSide::At ? TextItem{0, length} : TextItem{};
    }
}

// Screen readers see the editor as an editable text with its text, cursor and
// selection, as Qt's QAccessibleLineEdit (accessible/simplewidgets.cpp, Qt 6.4)
// shows QLineEdit.
class TLineEditorAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface
{
public:
    explicit TLineEditorAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        return type == QAccessible::Value ? editor()->text() : QAccessibleWidget::text(type);
    }

    void setText(QAccessible::Text type, const QString& text) override
    {
        if (type == QAccessible::Value)
            editor()->setText(text);
        else
            QAccessibleWidget::setText(type, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        return state;
    }

    // No selection is -1 to -1, and there is only the one (QAccessibleLineEdit::selection, Qt 6.4).
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index != 0)
            return;
        *start = int(editor()->selectionStart());
        *end = *start + int(editor()->selectionLength());
    }
    int selectionCount() const override { return editor()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            editor()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            editor()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return int(editor()->cursorPosition()); }
    void setCursorPosition(int position) override { editor()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        return start > end ? QString() : editor()->text().mid(start, end - start);
    }
    int characterCount() const override { return int(editor()->text().size()); }

    // Where the character is in the line laid out from its start, without the
    // frame, the margins or the scrolling, as QAccessibleLineEdit has it.
    QRect characterRect(int offset) const override
    {
        const QString character = text(offset, offset + 1);
        if (character.isEmpty())
            return {};
        const QFontMetrics metrics(editor()->font());
        const QRect rect(int(editor()->lineX(offset)), 0, metrics.horizontalAdvance(character), metrics.height());
        return QRect(editor()->mapToGlobal(rect.topLeft()), rect.size());
    }

    // The position nearest to the point's x, wherever its y.
    int offsetAtPoint(const QPoint& point) const override
    {
        return int(editor()->cursorPositionAt(editor()->mapFromGlobal(point)));
    }

    void scrollToSubstring(int start, int end) override
    {
        editor()->setCursorPosition(end);
        editor()->setCursorPosition(start);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return item(offset, type, ItemSide::At, start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return item(offset, type, ItemSide::Before, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return item(offset, type, ItemSide::After, start, end);
    }

    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

    // In place, with the undo history kept; QLineEdit sets a new text instead.
    void deleteText(int start, int end) override { editor()->replaceText(start, end, {}); }
    void insertText(int offset, const QString& text) override { editor()->replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override { editor()->replaceText(start, end, text); }

private:
    TLineEditor* editor() const { return static_cast<TLineEditor*>(widget()); }

    // The item on side of offset, -2 standing for the cursor.
    QString item(int offset, QAccessible::TextBoundaryType type, ItemSide side, int* start, int* end) const
    {
        const QString& text = editor()->text();
        const TextItem item = Item(text, offset == -2 ? editor()->cursorPosition() : offset, type, side);
        *start = int(item.Start);
        *end = int(item.End);
        return item.Start < 0 ? QString() : text.mid(item.Start, item.End - item.Start);
    }
};

QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(TLineEditor::staticMetaObject.className()) && object && object->isWidgetType())
        return new TLineEditorAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void InstallLineEditorAccessibility()
{
    static const bool installed = (QAccessible::installFactory(AccessibleFactory), true);
    Q_UNUSED(installed);
}
