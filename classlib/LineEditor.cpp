#include "classlib/LineEditor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextBoundaryFinder>

namespace {

// Characters a run reaches on either side of what it must hold, at first; the
// reach doubles until the run covers the view with a margin.
constexpr qsizetype InitialReach = 128;
// The gap the toolkit's line edit leaves between its contents rectangle and the text.
constexpr int HorizontalMargin = 2;
// How much text input methods see on either side of the cursor.
constexpr qsizetype SurroundingReach = 1024;

// The text as drawn: control characters and separators show as spaces, so
// that no font draws a box for them.
QString DisplayText(QStringView Text)
{
    QString display = Text.toString();
    for (QChar& c : display)
        if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
            c == QChar::ObjectReplacementCharacter)
            c = u' ';
    return display;
}

// Left and Right collapse a selection to its end or start, except with the
// platform's Windows keys, which Qt's key table shows by binding no key to
// deleting the rest of the line.
bool CollapsesSelection()
{
    return !QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine).isEmpty();
}

struct StrongCharacter
{
    qsizetype Index = -1;
    bool RightToLeft = false;
};

// The first character of Text with a strong direction, which sets the direction of the whole line.
StrongCharacter FirstStrong(QStringView Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i)
    {
        char32_t c = Text[i].unicode();
        if (Text[i].isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(Text[i], Text[i + 1]);
        switch (QChar::direction(c))
        {
        case QChar::DirL: return {i, false};
        case QChar::DirR:
        case QChar::DirAL: return {i, true};
        default: break;
        }
        if (c > 0xFFFF)
            ++i;
    }
    return {};
}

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

// The item on Side of Offset as the toolkit's own text interface finds it,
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

// Screen readers see the editor as an editable text with its text, cursor and selection.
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

TLineEditor::TLineEditor(QWidget* Parent) : QWidget(Parent)
{
    static const bool accessible = (QAccessible::installFactory(AccessibleFactory), true);
    Q_UNUSED(accessible);
    // As the toolkit's line edit: an I-beam, focus by click and Tab, input
    // methods, the base colour behind the text, and text dropped in.
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    setBackgroundRole(QPalette::Base);
    setAttribute(Qt::WA_KeyCompression);
    setAcceptDrops(true);
    layout_.setCacheEnabled(true);
}

// --- Text and selection -----------------------------------------------------

void TLineEditor::setText(const QString& Text)
{
    const bool wasWhole = runValid_ ? runIsWhole() : pendingAnchor_.Whole;
    runValid_ = false;
    text_ = Text;
    const StrongCharacter strong = FirstStrong(text_);
    firstStrong_ = strong.Index;
    rightToLeft_ = strong.RightToLeft;
    // The left end of the new line goes where the left end of the old one was:
    // its first character, or its last in a right-to-left line.
    pendingAnchor_ = {rightToLeft_ ? text_.size() : 0, -hscroll_, wasWhole};
    cursor_ = anchor_ = text_.size();
    history_.clear();
    done_ = 0;
    mergeable_ = false;
    update();
    if (QAccessible::isActive())
    {
        QAccessibleValueChangeEvent event(this, text_);
        QAccessible::updateAccessibility(&event);
    }
}

void TLineEditor::setCursorPosition(qsizetype Position)
{
    moveCursor(std::clamp<qsizetype>(Position, 0, text_.size()), false);
}

void TLineEditor::setSelection(qsizetype Anchor, qsizetype Cursor)
{
    anchor_ = std::clamp<qsizetype>(Anchor, 0, text_.size());
    moveCursor(std::clamp<qsizetype>(Cursor, 0, text_.size()), true);
}

QString TLineEditor::selectedText() const
{
    return text_.mid(selectionStart(), selectionEnd() - selectionStart());
}

void TLineEditor::moveCursor(qsizetype Position, bool Mark)
{
    const bool hadSelection = hasSelectedText();
    cursor_ = Position;
    if (!Mark)
        anchor_ = Position;
    mergeable_ = false;
    update();
    notifyCursor();
    if ((hadSelection || hasSelectedText()) && QAccessible::isActive())
    {
        QAccessibleTextSelectionEvent event(this, int(selectionStart()), int(selectionEnd()));
        event.setCursorPosition(int(cursor_));
        QAccessible::updateAccessibility(&event);
    }
}

void TLineEditor::notifyCursor()
{
    updateMicroFocus();
    if (QAccessible::isActive())
    {
        QAccessibleTextCursorEvent event(this, int(cursor_));
        QAccessible::updateAccessibility(&event);
    }
}

void TLineEditor::selectAll()
{
    moveCursor(0, false);
    moveCursor(text_.size(), true);
}

void TLineEditor::selectWordAt(qsizetype Position)
{
    // From the start of the word at Position to its end, without the blanks after it.
    const qsizetype start = step(std::min(Position + 1, text_.size()), false, QTextLayout::SkipWords);
    qsizetype end = step(start, true, QTextLayout::SkipWords);
    while (end > Position && text_[end - 1].isSpace())
        --end;
    moveCursor(start, false);
    moveCursor(end, true);
}

// --- Editing and the undo history -------------------------------------------

void TLineEditor::insert(const QString& Text)
{
    edit(selectionStart(), selectionEnd() - selectionStart(), Text, Change::Other);
}

void TLineEditor::replaceText(qsizetype Start, qsizetype End, const QString& Text)
{
    Start = std::clamp<qsizetype>(Start, 0, text_.size());
    End = std::clamp<qsizetype>(End, Start, text_.size());
    edit(Start, End - Start, Text, Change::Other);
}

void TLineEditor::removeSelection(Change::Kind Kind)
{
    if (hasSelectedText())
        edit(selectionStart(), selectionEnd() - selectionStart(), QString(), Kind);
}

void TLineEditor::backspace()
{
    if (hasSelectedText())
        return removeSelection();
    if (cursor_ == 0)
        return;
    // One code point back, so that a combining mark goes on its own.
    qsizetype start = cursor_ - 1;
    if (start > 0 && text_[start].isLowSurrogate() && text_[start - 1].isHighSurrogate())
        --start;
    edit(start, cursor_ - start, QString(), Change::Backspace);
}

void TLineEditor::deleteForward()
{
    if (hasSelectedText())
        return removeSelection();
    if (cursor_ < text_.size())
        edit(cursor_, step(cursor_, true, QTextLayout::SkipCharacters) - cursor_, QString(), Change::Delete);
}

void TLineEditor::cut()
{
    copy();
    removeSelection();
}

void TLineEditor::copy() const
{
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(selectedText());
}

void TLineEditor::paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty() || hasSelectedText())
        insert(text);
}

void TLineEditor::edit(qsizetype Position, qsizetype Length, const QString& Text, Change::Kind Kind)
{
    if (Length == 0 && Text.isEmpty())
        return;
    record(Position, text_.mid(Position, Length), Text, Kind);
    apply(Position, Length, Text);
    mergeable_ = true;
}

void TLineEditor::record(qsizetype Position, const QString& Removed, const QString& Inserted, Change::Kind Kind)
{
    history_.resize(done_);
    // A run of typing, of Backspace or of Delete is one step, as is a paste of any length.
    if (mergeable_ && !history_.empty() && history_.back().Type == Kind)
    {
        Change& last = history_.back();
        if (Kind == Change::Typing && Removed.isEmpty() && last.Position + last.Inserted.size() == Position)
            return void(last.Inserted += Inserted);
        if (Kind == Change::Backspace && Inserted.isEmpty() && Position + Removed.size() == last.Position)
        {
            last.Removed.prepend(Removed);
            last.Position = Position;
            return;
        }
        if (Kind == Change::Delete && Inserted.isEmpty() && Position == last.Position)
            return void(last.Removed += Removed);
    }
    history_.push_back({Kind, Position, Removed, Inserted, cursor_, anchor_});
    done_ = history_.size();
}

void TLineEditor::undo()
{
    if (!isUndoAvailable())
        return;
    const Change& change = history_[--done_];
    apply(change.Position, change.Inserted.size(), change.Removed);
    anchor_ = change.AnchorBefore;
    moveCursor(change.CursorBefore, true);
}

void TLineEditor::redo()
{
    if (!isRedoAvailable())
        return;
    const Change& change = history_[done_++];
    apply(change.Position, change.Removed.size(), change.Inserted);
    mergeable_ = false;
}

void TLineEditor::apply(qsizetype Position, qsizetype Length, const QString& Text)
{
    pendingAnchor_ = anchorForChange(Position, Length, Text.size());
    runValid_ = false;
    const QString removed = QAccessible::isActive() ? text_.mid(Position, Length) : QString();
    text_.replace(Position, Length, Text);
    updateDirection(Position, Length, Text.size());
    cursor_ = anchor_ = Position + Text.size();
    update();
    notifyCursor();
    if (QAccessible::isActive())
    {
        if (Length > 0)
        {
            QAccessibleTextRemoveEvent event(this, int(Position), removed);
            QAccessible::updateAccessibility(&event);
        }
        if (!Text.isEmpty())
        {
            QAccessibleTextInsertEvent event(this, int(Position), Text);
            QAccessible::updateAccessibility(&event);
        }
    }
}

TLineEditor::ScrollAnchor TLineEditor::anchorForChange(qsizetype Position, qsizetype Length, qsizetype Inserted) const
{
    // The toolkit's line edit keeps its offset from the left end of the line,
    // so the text on that side of a change stays where it is on screen: the
    // text before it in a left-to-right line, the text after it otherwise.
    // Out of the run, what the view starts with stays.
    const qsizetype kept = rightToLeft_ ? Position + Length : Position;
    ScrollAnchor anchor = inRun(kept) ? anchorAt(kept) : viewAnchor();
    const bool after =
        anchor.Position > Position + Length || (anchor.Position == Position + Length && (rightToLeft_ || Length > 0));
    if (after)
        anchor.Position += Inserted - Length;
    else if (anchor.Position > Position)
        anchor.Position = Position;
    return anchor;
}

void TLineEditor::updateDirection(qsizetype Position, qsizetype Removed, qsizetype Inserted)
{
    // Only a change at or before the character that sets the direction can change it.
    if (firstStrong_ >= 0 && firstStrong_ < Position)
        return;
    const StrongCharacter inserted = FirstStrong(QStringView(text_).sliced(Position, Inserted));
    if (inserted.Index >= 0)
    {
        firstStrong_ = Position + inserted.Index;
        rightToLeft_ = inserted.RightToLeft;
        return;
    }
    if (firstStrong_ < 0)
        return;
    if (firstStrong_ >= Position + Removed)
    {
        firstStrong_ += Inserted - Removed;
        return;
    }
    const StrongCharacter after = FirstStrong(QStringView(text_).sliced(Position + Inserted));
    firstStrong_ = after.Index < 0 ? -1 : Position + Inserted + after.Index;
    rightToLeft_ = after.RightToLeft;
}

// --- Positions --------------------------------------------------------------

qsizetype TLineEditor::graphemeBoundary(qsizetype Position, bool Forward) const
{
    const qsizetype length = text_.size();
    if (Position <= 0 || Position >= length)
        return std::clamp<qsizetype>(Position, 0, length);
    for (qsizetype reach = 16;; reach *= 2)
    {
        const qsizetype start = std::max<qsizetype>(0, Position - reach);
        const qsizetype end = std::min(length, Position + reach);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_.constData() + start, end - start);
        finder.setPosition(Position - start);
        if (finder.isAtBoundary())
            return Position;
        const qsizetype found = Forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
        // A boundary at the edge of the window may only be the window's edge.
        const bool atWindowEdge = Forward ? start + found == end && end < length : found == 0 && start > 0;
        if (found >= 0 && !atWindowEdge)
            return start + found;
        if (start == 0 && end == length)
            return Forward ? length : 0;
    }
}

qsizetype TLineEditor::step(qsizetype Position, bool Forward, QTextLayout::CursorMode Mode) const
{
    // The toolkit's own cursor steps, over a window of the text around Position.
    const qsizetype length = text_.size();
    for (qsizetype reach = InitialReach;; reach *= 2)
    {
        const qsizetype start = graphemeBoundary(Position - reach, false);
        const qsizetype end = graphemeBoundary(Position + reach, true);
        QTextLayout window(text_.sliced(start, end - start));
        const int local = int(Position - start);
        const qsizetype found =
            start + (Forward ? window.nextCursorPosition(local, Mode) : window.previousCursorPosition(local, Mode));
        const bool atWindowEdge = Forward ? found == end && end < length : found == start && start > 0;
        if (!atWindowEdge)
            return found;
    }
}

qsizetype TLineEditor::positionAt(int X) const
{
    // The text as the next paint shows it, which is what the user points at.
    scrollToCursor();
    const int x = X - (lineRect().x() - hscroll_);
    return std::min(runEnd_, textPosition(layout_.lineAt(0).xToCursor(x)));
}

QRect TLineEditor::characterRect(qsizetype Position) const
{
    ensureRun();
    if (Position < runStart_ || Position >= runEnd_)
        return {};
    const QTextLine line = layout_.lineAt(0);
    const int start = layoutPosition(Position) + (Position == runPreedit_ ? int(preedit_.size()) : 0);
    const qreal from = line.cursorToX(start);
    const qreal to = line.cursorToX(layoutPosition(graphemeBoundary(Position + 1, true)));
    const QRect rect = lineRect();
    const int left = rect.x() - hscroll_ + qRound(std::min(from, to));
    return QRect(left, rect.y(), std::max(1, qRound(std::abs(to - from))), rect.height());
}

// --- The run ----------------------------------------------------------------

void TLineEditor::layoutRun(qsizetype Start, qsizetype End) const
{
    runStart_ = Start;
    runEnd_ = End;
    runValid_ = true;
    const QStringView run = QStringView(text_).sliced(Start, End - Start);
    const bool preeditHere = !preedit_.isEmpty() && cursor_ >= Start && cursor_ <= End;
    runPreedit_ = preeditHere ? cursor_ : -1;
    layout_.clearLayout();
    layout_.setText(DisplayText(run));
    layout_.setFont(font());
    QTextOption option;
    option.setTextDirection(rightToLeft_ ? Qt::RightToLeft : Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout_.setTextOption(option);
    layout_.setPreeditArea(preeditHere ? int(cursor_ - Start) : -1, preeditHere ? preedit_ : QString());
    QList<QTextLayout::FormatRange> formats;
    if (preeditHere)
        for (QTextLayout::FormatRange range : preeditFormats_)
        {
            range.start += int(cursor_ - Start);
            formats.append(range);
        }
    layout_.setFormats(formats);
    layout_.beginLayout();
    layout_.createLine();
    layout_.endLayout();
    // The line's height follows the fonts that its characters need, as the toolkit's line edit does.
    runHeight_ = fontMetrics().boundingRect(run.toString() + (preeditHere ? preedit_ : QString())).height();
}

int TLineEditor::layoutPosition(qsizetype Position) const
{
    // The run's layout holds the pre-edit text at the cursor.
    const int position = int(Position - runStart_);
    return runPreedit_ >= 0 && Position > runPreedit_ ? position + int(preedit_.size()) : position;
}

qsizetype TLineEditor::textPosition(int LayoutPosition) const
{
    // A position in the pre-edit text is where the text has the cursor.
    const qsizetype position = runStart_ + LayoutPosition;
    if (runPreedit_ < 0 || position <= runPreedit_)
        return position;
    return std::max(runPreedit_, position - preedit_.size());
}

int TLineEditor::cursorLayoutPosition() const
{
    // The cursor shows where the input method has it in the pre-edit text.
    return layoutPosition(cursor_) + (cursor_ == runPreedit_ ? preeditCursor_ : 0);
}

qreal TLineEditor::runX(qsizetype Position) const
{
    // Where Position keeps its place on screen as the text around it changes.
    // The end of a right-to-left line is its left end, whatever the direction
    // of its last characters; at the pre-edit text, its edge on the left of the
    // line, so that what is on that side stays while the input method composes.
    const QTextLine line = layout_.lineAt(0);
    if (rightToLeft_ && Position == text_.size())
        return line.naturalTextRect().left();
    const bool afterPreedit = Position == runPreedit_ && rightToLeft_;
    return line.cursorToX(layoutPosition(Position) + (afterPreedit ? int(preedit_.size()) : 0));
}

int TLineEditor::cursorX() const
{
    return qRound(layout_.lineAt(0).cursorToX(cursorLayoutPosition()));
}

TLineEditor::ScrollAnchor TLineEditor::viewAnchor() const
{
    if (!runValid_)
        return pendingAnchor_;
    return anchorAt(textPosition(layout_.lineAt(0).xToCursor(hscroll_)));
}

TLineEditor::ScrollAnchor TLineEditor::anchorAt(qsizetype Position) const
{
    if (!runValid_)
        return pendingAnchor_;
    ScrollAnchor anchor;
    anchor.Whole = runIsWhole();
    if (inRun(Position))
    {
        anchor.Position = Position;
        anchor.ScreenX = qRound(runX(Position)) - hscroll_;
    }
    return anchor;
}

void TLineEditor::placeRun(qsizetype Center, ScrollAnchor Anchor) const
{
    const bool forward = cursor_ >= Anchor.Position;
    const int width = lineRect().width();
    for (qsizetype reach = InitialReach;; reach *= 2)
    {
        layoutRun(graphemeBoundary(Center - reach, false), graphemeBoundary(Center + reach, true));
        if (Anchor.Whole && runIsWhole())
            ; // the offset is from the start of the whole line already
        else if (Anchor.Position >= runStart_ && Anchor.Position <= runEnd_)
            hscroll_ = qRound(runX(Anchor.Position)) - Anchor.ScreenX;
        else
        {
            // Nothing on screen is in the new run: the cursor went out of view
            // on one side, and the next paint brings it to that edge.
            hscroll_ = forward != rightToLeft_ ? cursorX() - (1 << 24) : cursorX() + 1;
        }
        if (runIsWhole() || runCovers(scrolled(hscroll_), width))
            return;
    }
}

void TLineEditor::invalidateRun()
{
    pendingAnchor_ = anchorAt(cursor_);
    runValid_ = false;
}

void TLineEditor::ensureRun() const
{
    if (!inRun(cursor_))
        placeRun(cursor_, viewAnchor());
}

int TLineEditor::scrolled(int Offset) const
{
    // The toolkit's line edit scrolls just enough to show the cursor, and
    // never leaves empty room after the end of a line wider than the view.
    const int width = lineRect().width();
    const int cursorX = this->cursorX();
    const int widthUsed = qRound(layout_.lineAt(0).naturalTextWidth()) + 1;
    if (leftClosed() && rightClosed() && widthUsed <= width)
        return rightToLeft_ ? widthUsed - width + 1 : 0;
    if (cursorX - Offset >= width)
        return cursorX - width + 1;
    if (cursorX - Offset < 0 && (!rightClosed() || Offset < widthUsed))
        return cursorX;
    if (rightClosed() && widthUsed - Offset < width)
        return widthUsed - width + 1;
    return leftClosed() ? std::max(0, Offset) : Offset;
}

bool TLineEditor::runCovers(int Offset, int Margin) const
{
    const int width = lineRect().width();
    const qreal runWidth = layout_.lineAt(0).naturalTextWidth();
    return (leftClosed() || Offset - Margin >= 0) && (rightClosed() || Offset + width + Margin <= runWidth);
}

void TLineEditor::scrollToCursor() const
{
    ensureRun();
    hscroll_ = scrolled(hscroll_);
    const int width = lineRect().width();
    if (!runIsWhole() && !runCovers(hscroll_, width / 2))
    {
        // The view nears an end of the run: a new run around the middle of the view.
        const int middle = hscroll_ + width / 2;
        const qsizetype center = textPosition(layout_.lineAt(0).xToCursor(middle));
        placeRun(center, anchorAt(center));
        ensureRun();
        hscroll_ = scrolled(hscroll_);
    }
}

// --- Geometry and painting --------------------------------------------------

void TLineEditor::initStyleOption(QStyleOptionFrame* Option) const
{
    Option->initFrom(this);
    Option->rect = contentsRect();
    Option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, Option, this);
    Option->midLineWidth = 0;
    Option->state |= QStyle::State_Sunken;
    Option->features = QStyleOptionFrame::None;
}

QRect TLineEditor::lineRect() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    const int height = std::max(runHeight_, fontMetrics().height());
    const int top = contents.y() + (contents.height() - height + 1) / 2;
    return QRect(contents.x() + HorizontalMargin, top, contents.width() - 2 * HorizontalMargin, height);
}

QPoint TLineEditor::textOrigin() const
{
    // The baseline stays where the form's font puts it, whatever fonts the run needs.
    const int rise = int(layout_.lineAt(0).ascent() - fontMetrics().ascent());
    return lineRect().topLeft() - QPoint(hscroll_, rise);
}

QRect TLineEditor::caretRect(int X) const
{
    // Around the text cursor drawn at X in the run, a few pixels to either side.
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel);
    const QRect rect = lineRect();
    return QRect(rect.x() - hscroll_ + X - 5, rect.y(), width + 9, int(layout_.lineAt(0).height()) + 1);
}

QRect TLineEditor::cursorRect() const
{
    ensureRun();
    return caretRect(cursorX());
}

QRect TLineEditor::anchorRect() const
{
    if (!hasSelectedText())
        return cursorRect();
    // An anchor beyond the run is as far out of view as the run's end on its side.
    ensureRun();
    return caretRect(qRound(runX(std::clamp(anchor_, runStart_, runEnd_))));
}

bool TLineEditor::cursorShown() const
{
    if (dropCursor_)
        return true;
    if (!hasFocus())
        return false;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return !hasSelectedText() || style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &panel, this);
}

QSize TLineEditor::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    const int height = std::max(metrics.height(), 14) + 2;
    const int width = metrics.horizontalAdvance(u'x') * 17 + 2 * HorizontalMargin;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &panel, QSize(width, height), this);
}

void TLineEditor::paintEvent(QPaintEvent*)
{
    scrollToCursor();
    QPainter painter(this);
    const QPalette palette = this->palette();
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    painter.setClipRect(contents);
    painter.setPen(palette.text().color());

    QList<QTextLayout::FormatRange> selections;
    const qsizetype from = std::max(selectionStart(), runStart_);
    const qsizetype to = std::min(selectionEnd(), runEnd_);
    if (hasSelectedText() && from < to)
    {
        QTextLayout::FormatRange range;
        range.start = layoutPosition(from);
        range.length = layoutPosition(to) - range.start;
        range.format.setBackground(palette.brush(QPalette::Highlight));
        range.format.setForeground(palette.brush(QPalette::HighlightedText));
        selections.append(range);
    }
    const QPoint origin = textOrigin();
    layout_.draw(&painter, origin, selections, contents);
    if (cursorShown() && blinkOn_ && !preeditHidesCursor_)
        layout_.drawCursor(&painter, origin, cursorLayoutPosition(),
                           style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel));
}

// --- Keyboard and input methods ---------------------------------------------

bool TLineEditor::event(QEvent* Event)
{
    // Keys the editor acts on are not application shortcuts while it has the focus.
    if (Event->type() == QEvent::ShortcutOverride)
    {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (keyAction(key))
            key->accept();
    }
    return QWidget::event(Event);
}

bool TLineEditor::isTextInput(const QKeyEvent* Event) const
{
    const QString text = Event->text();
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    // Formatting characters such as joiners and direction marks are typed with Ctrl+Shift on some systems.
    if (first.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return first.isPrint() || first.category() == QChar::Other_PrivateUse ||
           (first.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate());
}

std::function<void()> TLineEditor::keyAction(const QKeyEvent* Event)
{
    if (std::function<void()> action = editAction(Event))
        return action;
    return moveAction(Event); // none for Return, Escape and the rest, which go on to the form
}

std::function<void()> TLineEditor::editAction(const QKeyEvent* Event)
{
    using Key = QKeySequence;
    const auto is = [Event](Key::StandardKey Standard) { return Event->matches(Standard); };
    if (is(Key::Undo))
        return [this] { undo(); };
    if (is(Key::Redo))
        return [this] { redo(); };
    if (is(Key::SelectAll))
        return [this] { selectAll(); };
    if (is(Key::Copy))
        return [this] { copy(); };
    if (is(Key::Paste))
        return [this] { paste(); };
    if (is(Key::Cut))
        return [this] { cut(); };
    if (is(Key::DeleteEndOfLine))
        return [this] { setSelection(cursor_, text_.size()), cut(); };
    if (is(Key::DeleteCompleteLine))
        return [this] { setSelection(0, text_.size()), cut(); };
    if (is(Key::Delete))
        return [this] { deleteForward(); };
    if (is(Key::DeleteEndOfWord))
        return [this] { moveCursor(step(cursor_, true, QTextLayout::SkipWords), true), removeSelection(); };
    if (is(Key::DeleteStartOfWord))
        return [this] { moveCursor(step(cursor_, false, QTextLayout::SkipWords), true), removeSelection(); };
    if (Event->key() == Qt::Key_Backspace && !(Event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return [this] { backspace(); };
    if (isTextInput(Event))
        return [this, text = Event->text()] {
            edit(selectionStart(), selectionEnd() - selectionStart(), text, Change::Typing);
        };
    return {};
}

std::function<void()> TLineEditor::moveAction(const QKeyEvent* Event)
{
    using Key = QKeySequence;
    const auto is = [Event](Key::StandardKey Standard) { return Event->matches(Standard); };
    const auto isAny = [&](std::initializer_list<Key::StandardKey> Keys) {
        return std::any_of(Keys.begin(), Keys.end(), is);
    };
    const bool ltr = !rightToLeft_;
    const auto moveTo = [this](auto Position, bool Mark) {
        return [this, Position, Mark] { moveCursor(Position(), Mark); };
    };
    const auto stepFrom = [this](bool Forward, QTextLayout::CursorMode Mode) {
        return [this, Forward, Mode] { return step(cursor_, Forward, Mode); };
    };
    const auto start = [] { return qsizetype(0); };
    const auto end = [this] { return text_.size(); };

    if (isAny({Key::MoveToStartOfLine, Key::MoveToStartOfBlock, Key::MoveToStartOfDocument}))
        return moveTo(start, false);
    if (isAny({Key::MoveToEndOfLine, Key::MoveToEndOfBlock, Key::MoveToEndOfDocument}))
        return moveTo(end, false);
    if (isAny({Key::SelectStartOfLine, Key::SelectStartOfBlock, Key::SelectStartOfDocument}))
        return moveTo(start, true);
    if (isAny({Key::SelectEndOfLine, Key::SelectEndOfBlock, Key::SelectEndOfDocument}))
        return moveTo(end, true);
    const bool collapse = hasSelectedText() && CollapsesSelection();
    if (is(Key::MoveToNextChar))
        return [this, ltr, collapse] {
            moveCursor(collapse ? selectionEnd() : step(cursor_, ltr, QTextLayout::SkipCharacters), false);
        };
    if (is(Key::MoveToPreviousChar))
        return [this, ltr, collapse] {
            moveCursor(collapse ? selectionStart() : step(cursor_, !ltr, QTextLayout::SkipCharacters), false);
        };
    if (is(Key::SelectNextChar))
        return moveTo(stepFrom(ltr, QTextLayout::SkipCharacters), true);
    if (is(Key::SelectPreviousChar))
        return moveTo(stepFrom(!ltr, QTextLayout::SkipCharacters), true);
    if (is(Key::MoveToNextWord))
        return moveTo(stepFrom(ltr, QTextLayout::SkipWords), false);
    if (is(Key::MoveToPreviousWord))
        return moveTo(stepFrom(!ltr, QTextLayout::SkipWords), false);
    if (is(Key::SelectNextWord))
        return moveTo(stepFrom(ltr, QTextLayout::SkipWords), true);
    if (is(Key::SelectPreviousWord))
        return moveTo(stepFrom(!ltr, QTextLayout::SkipWords), true);
    return {};
}

void TLineEditor::keyPressEvent(QKeyEvent* Event)
{
    const std::function<void()> action = keyAction(Event);
    if (!action)
        return Event->ignore();
    action();
    restartBlinking();
}

void TLineEditor::inputMethodEvent(QInputMethodEvent* Event)
{
    // The input method selects in positions of the surrounding text it was given.
    const qsizetype surroundingStart = this->surroundingStart();
    const QString& commit = Event->commitString();
    if ((!commit.isEmpty() || Event->preeditString() != preedit_ || Event->replacementLength() > 0) &&
        hasSelectedText())
        removeSelection();
    // The commit replaces the characters the input method names, relative to the cursor.
    const qsizetype cursor = cursor_;
    const qsizetype start = std::clamp<qsizetype>(cursor + Event->replacementStart(), 0, text_.size());
    const qsizetype length = std::clamp<qsizetype>(Event->replacementLength(), 0, text_.size() - start);
    edit(start, length, commit, Change::Typing);
    // Characters removed without a commit leave the cursor at its character.
    if (commit.isEmpty() && length > 0)
        moveCursor(cursor - std::clamp<qsizetype>(cursor - start, 0, length), false);

    preedit_ = Event->preeditString();
    preeditCursor_ = int(preedit_.size());
    preeditHidesCursor_ = false;
    preeditFormats_.clear();
    for (const QInputMethodEvent::Attribute& attribute : Event->attributes())
    {
        if (attribute.type == QInputMethodEvent::Selection)
            setSelection(surroundingStart + attribute.start, surroundingStart + attribute.start + attribute.length);
        else if (attribute.type == QInputMethodEvent::Cursor)
        {
            preeditCursor_ = attribute.start;
            preeditHidesCursor_ = attribute.length == 0;
        }
        else if (attribute.type == QInputMethodEvent::TextFormat)
        {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            if (format.isValid())
                preeditFormats_.append({attribute.start, attribute.length, format});
        }
    }
    if (preedit_.isEmpty())
        preeditCursor_ = 0;
    invalidateRun();
    update();
    notifyCursor();
}

qsizetype TLineEditor::surroundingStart() const
{
    // Input methods see the text near the cursor, not all of a long line.
    return graphemeBoundary(cursor_ - SurroundingReach, false);
}

QVariant TLineEditor::inputMethodQuery(Qt::InputMethodQuery Query) const
{
    const qsizetype from = surroundingStart();
    const qsizetype to = graphemeBoundary(cursor_ + SurroundingReach, true);
    switch (Query)
    {
    case Qt::ImEnabled: return isEnabled();
    case Qt::ImCursorRectangle: return cursorRect();
    case Qt::ImAnchorRectangle: return anchorRect();
    case Qt::ImFont: return font();
    case Qt::ImCursorPosition: return int(cursor_ - from);
    case Qt::ImAnchorPosition: return int(std::clamp(anchor_, from, to) - from);
    case Qt::ImSurroundingText: return text_.mid(from, to - from);
    case Qt::ImCurrentSelection: return selectedText();
    case Qt::ImTextBeforeCursor: return text_.mid(from, cursor_ - from);
    case Qt::ImTextAfterCursor: return text_.mid(cursor_, to - cursor_);
    case Qt::ImHints: return int(inputMethodHints());
    case Qt::ImReadOnly: return false;
    default: return QWidget::inputMethodQuery(Query);
    }
}

// --- Mouse, focus, blinking -------------------------------------------------

void TLineEditor::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::RightButton)
        return;
    const QPoint point = Event->position().toPoint();
    if (tripleClickTimer_.isActive() &&
        (point - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance())
        return selectAll();
    moveCursor(positionAt(point.x()), Event->modifiers() & Qt::ShiftModifier);
    restartBlinking();
}

void TLineEditor::mouseMoveEvent(QMouseEvent* Event)
{
    if (Event->buttons() & Qt::LeftButton)
        moveCursor(positionAt(Event->position().toPoint().x()), true);
}

void TLineEditor::mouseReleaseEvent(QMouseEvent* Event)
{
    // Where the window system has a selection clipboard, selecting copies to it
    // and the middle button pastes from it.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return;
    if (Event->button() == Qt::LeftButton && hasSelectedText())
        clipboard->setText(selectedText(), QClipboard::Selection);
    else if (Event->button() == Qt::MiddleButton)
    {
        anchor_ = cursor_;
        insert(clipboard->text(QClipboard::Selection));
    }
}

void TLineEditor::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    doubleClickPoint_ = Event->position().toPoint();
    selectWordAt(positionAt(doubleClickPoint_.x()));
    tripleClickTimer_.start(QApplication::doubleClickInterval(), this);
}

void TLineEditor::focusInEvent(QFocusEvent* Event)
{
    const Qt::FocusReason reason = Event->reason();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) &&
        !hasSelectedText())
        selectAll();
    restartBlinking();
    update();
}

void TLineEditor::focusOutEvent(QFocusEvent* Event)
{
    const Qt::FocusReason reason = Event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        anchor_ = cursor_;
    blinkTimer_.stop();
    blinkOn_ = true;
    update();
}

void TLineEditor::restartBlinking()
{
    blinkOn_ = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime >= 2)
        blinkTimer_.start(flashTime / 2, this);
    else
        blinkTimer_.stop();
    update(cursorRect());
}

void TLineEditor::timerEvent(QTimerEvent* Event)
{
    if (Event->timerId() == blinkTimer_.timerId())
    {
        blinkOn_ = !blinkOn_;
        update(cursorRect());
    }
    else if (Event->timerId() == tripleClickTimer_.timerId())
        tripleClickTimer_.stop();
    else
        QWidget::timerEvent(Event);
}

void TLineEditor::changeEvent(QEvent* Event)
{
    // A new font or style moves every glyph: lay the run out again where the cursor is.
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange)
    {
        invalidateRun();
        update();
    }
    QWidget::changeEvent(Event);
}

// --- Context menu and drops -------------------------------------------------

QMenu* TLineEditor::createContextMenu()
{
    // The toolkit's own words for the line edit's menu, in the user's language.
    auto* menu = new QMenu(this);
    const auto add = [&](const char* Name, const char* Text, QKeySequence::StandardKey Key, bool Enabled, auto Slot) {
        QString label = QCoreApplication::translate("QLineEdit", Text);
        if (Key != QKeySequence::UnknownKey && QGuiApplication::styleHints()->showShortcutsInContextMenus())
            label += u'\t' + QKeySequence(Key).toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(label, this, Slot);
        action->setObjectName(QLatin1String(Name));
        action->setEnabled(Enabled);
    };
    // Paste is offered when it would bring text, as a keystroke's paste does.
    const bool canPaste = !QGuiApplication::clipboard()->text().isEmpty();
    add("edit-undo", "&Undo", QKeySequence::Undo, isUndoAvailable(), [this] { undo(); });
    add("edit-redo", "&Redo", QKeySequence::Redo, isRedoAvailable(), [this] { redo(); });
    menu->addSeparator();
    add("edit-cut", "Cu&t", QKeySequence::Cut, hasSelectedText(), [this] { cut(); });
    add("edit-copy", "&Copy", QKeySequence::Copy, hasSelectedText(), [this] { copy(); });
    add("edit-paste", "&Paste", QKeySequence::Paste, canPaste, [this] { paste(); });
    add("edit-delete", "Delete", QKeySequence::UnknownKey, hasSelectedText(), [this] { removeSelection(); });
    menu->addSeparator();
    const bool allSelected = selectionStart() == 0 && selectionEnd() == text_.size();
    add("select-all", "Select All", QKeySequence::SelectAll, !text_.isEmpty() && !allSelected, [this] { selectAll(); });
    return menu;
}

void TLineEditor::contextMenuEvent(QContextMenuEvent* Event)
{
    QMenu* menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(Event->globalPos());
}

void TLineEditor::dragEnterEvent(QDragEnterEvent* Event)
{
    if (Event->mimeData()->hasText())
        Event->acceptProposedAction();
}

void TLineEditor::dragMoveEvent(QDragMoveEvent* Event)
{
    if (!Event->mimeData()->hasText())
        return Event->ignore();
    Event->acceptProposedAction();
    dropCursor_ = true;
    moveCursor(positionAt(Event->position().toPoint().x()), false);
}

void TLineEditor::dragLeaveEvent(QDragLeaveEvent*)
{
    dropCursor_ = false;
    update();
}

void TLineEditor::dropEvent(QDropEvent* Event)
{
    dropCursor_ = false;
    const QString text = Event->mimeData()->text();
    if (text.isEmpty())
        return Event->ignore(), update();
    Event->acceptProposedAction();
    moveCursor(positionAt(Event->position().toPoint().x()), false);
    insert(text);
}
