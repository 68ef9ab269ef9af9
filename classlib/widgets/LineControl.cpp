#include "LineControl.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QTextBoundaryFinder>

namespace {

// The undo history's bound: so many times the length of the longest text the
// edit has held since it was last set, in characters, and never less than the floor.
constexpr qsizetype UndoTextMultiple = 4;
constexpr qsizetype UndoFloor = 1 << 20;

// Characters a window of the text reaches on either side of a position, at
// first; the reach doubles until what is looked for is not at its edge.
constexpr qsizetype InitialReach = 128;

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

} // namespace

// --- Text and selection -----------------------------------------------------

void TLineControl::setText(const QString& Text)
{
    // As QWidgetLineControl::internalSetText: the selection goes, the cursor
    // is told of, and then the new text as a whole.
    observer_.textAboutToChange(0, text_.size(), Text.size());
    const bool hadSelection = hasSelectedText();
    const QString old = text_;
    text_ = Text;
    const StrongCharacter strong = FirstStrong(text_);
    firstStrong_ = strong.Index;
    rightToLeft_ = strong.RightToLeft;
    cursor_ = anchor_ = text_.size();
    history_.clear();
    historySize_ = 0;
    longest_ = text_.size();
    done_ = 0;
    mergeable_ = false;
    finish(hadSelection);
    observer_.textReplaced(old);
}

QString TLineControl::selectedText() const
{
    return text_.mid(selectionStart(), selectionEnd() - selectionStart());
}

void TLineControl::moveCursor(qsizetype Position, bool Mark)
{
    commitPreedit();
    moveTo(std::clamp<qsizetype>(Position, 0, text_.size()), Mark);
}

void TLineControl::moveTo(qsizetype Position, bool Mark)
{
    // A move that marks tells of the selection even where it stays (QWidgetLineControl::moveCursor).
    const bool selectionChanged = Mark || hasSelectedText();
    cursor_ = Position;
    if (!Mark)
        anchor_ = Position;
    mergeable_ = false;
    finish(selectionChanged);
}

void TLineControl::setSelection(qsizetype Anchor, qsizetype Cursor)
{
    commitPreedit();
    select(std::clamp<qsizetype>(Anchor, 0, text_.size()), std::clamp<qsizetype>(Cursor, 0, text_.size()));
}

void TLineControl::select(qsizetype Anchor, qsizetype Cursor)
{
    const bool hadSelection = hasSelectedText();
    anchor_ = Anchor;
    cursor_ = Cursor;
    mergeable_ = false;
    finish(hadSelection || hasSelectedText());
}

void TLineControl::selectAll()
{
    commitPreedit();
    select(0, text_.size());
}

void TLineControl::deselect()
{
    if (!hasSelectedText())
        return;
    anchor_ = cursor_;
    finish(true);
}

void TLineControl::selectWordAt(qsizetype Position)
{
    const qsizetype start = step(std::min(Position + 1, text_.size()), false, QTextLayout::SkipWords);
    qsizetype end = step(start, true, QTextLayout::SkipWords);
    while (end > Position && text_[end - 1].isSpace())
        --end;
    moveCursor(start, false);
    moveCursor(end, true);
}

void TLineControl::finish(bool SelectionChanged)
{
    // As QWidgetLineControl::finishChange: the selection, then the cursor
    // when it stands elsewhere than when it was last told of.
    if (SelectionChanged)
        observer_.selectionChanged();
    const bool moved = cursor_ != reportedCursor_;
    reportedCursor_ = cursor_;
    observer_.cursorChanged(moved);
}

// --- Editing and the undo history -------------------------------------------

void TLineControl::insert(const QString& Text)
{
    edit(selectionStart(), selectionEnd() - selectionStart(), Text, Change::Other);
}

void TLineControl::type(const QString& Text)
{
    edit(selectionStart(), selectionEnd() - selectionStart(), Text, Change::Typing);
}

void TLineControl::replace(qsizetype Start, qsizetype End, const QString& Text)
{
    Start = std::clamp<qsizetype>(Start, 0, text_.size());
    End = std::clamp<qsizetype>(End, Start, text_.size());
    edit(Start, End - Start, Text, Change::Other);
}

void TLineControl::removeSelection()
{
    removeSelection(Change::Other);
}

void TLineControl::removeSelection(Change::Kind Kind)
{
    if (hasSelectedText())
        edit(selectionStart(), selectionEnd() - selectionStart(), QString(), Kind);
}

void TLineControl::backspace()
{
    if (hasSelectedText())
        return removeSelection();
    if (cursor_ == 0)
        return;
    // One code point back, so that a combining mark goes on its own (QWidgetLineControl::backspace).
    qsizetype start = cursor_ - 1;
    if (start > 0 && text_[start].isLowSurrogate() && text_[start - 1].isHighSurrogate())
        --start;
    edit(start, cursor_ - start, QString(), Change::Backspace);
}

void TLineControl::del()
{
    if (hasSelectedText())
        return removeSelection();
    if (cursor_ < text_.size())
        edit(cursor_, step(cursor_, true, QTextLayout::SkipCharacters) - cursor_, QString(), Change::Delete);
}

void TLineControl::edit(qsizetype Position, qsizetype Length, const QString& Text, Change::Kind Kind)
{
    if (Length == 0 && Text.isEmpty())
        return;
    // Whatever may fail for want of memory comes first, the change of the
    // text last (Qt's strings keep their text when they cannot grow), so that
    // a failure leaves the text, the cursor and the history as they were.
    const QString removed = text_.mid(Position, Length);
    Change step = nextStep(Position, removed, Text, Kind);
    if (history_.capacity() <= done_)
        history_.reserve(2 * done_ + 1);
    const qsizetype end = Position + Text.size();
    change(Position, removed, Text, end, end, [&] {
        record(std::move(step));
        mergeable_ = true;
    });
}

TLineControl::Change TLineControl::nextStep(qsizetype Position, const QString& Removed, const QString& Inserted,
                                            Change::Kind Kind) const
{
    // A run of typing, of Backspace or of Delete is one step with the last, as is a paste of any length.
    if (mergeable_ && done_ > 0 && done_ == history_.size() && history_.back().Type == Kind)
    {
        Change last = history_.back();
        last.Merged = true;
        if (Kind == Change::Typing && Removed.isEmpty() && last.Position + last.Inserted.size() == Position)
        {
            last.Inserted += Inserted;
            return last;
        }
        if (Kind == Change::Backspace && Inserted.isEmpty() && Position + Removed.size() == last.Position)
        {
            last.Removed.prepend(Removed);
            last.Position = Position;
            return last;
        }
        if (Kind == Change::Delete && Inserted.isEmpty() && Position == last.Position)
        {
            last.Removed += Removed;
            return last;
        }
    }
    return {Kind, Position, Removed, Inserted, cursor_, anchor_};
}

void TLineControl::record(Change&& Step) noexcept
{
    // Steps undone are gone once another is done; the new one joins the last or follows it.
    while (history_.size() > done_)
        forget(history_.end() - 1);
    if (Step.Merged)
        forget(history_.end() - 1);
    Step.Merged = false;
    historySize_ += Step.Removed.size() + Step.Inserted.size();
    history_.push_back(std::move(Step));
    done_ = history_.size();
    // The history holds a few times as much as the longest text it has seen,
    // or a floor for short texts; the oldest steps go first. (A step holds at
    // most twice the longest text, so the newest always stays.)
    const qsizetype budget = std::max(UndoFloor, UndoTextMultiple * longest_);
    qsizetype dropped = 0;
    while (historySize_ > budget)
    {
        const Change& oldest = history_[dropped++];
        historySize_ -= oldest.Removed.size() + oldest.Inserted.size();
    }
    history_.erase(history_.begin(), history_.begin() + dropped);
    done_ -= dropped;
}

void TLineControl::forget(std::vector<Change>::iterator Step) noexcept
{
    historySize_ -= Step->Removed.size() + Step->Inserted.size();
    history_.erase(Step);
}

void TLineControl::undo()
{
    if (!isUndoAvailable())
        return;
    const Change& last = history_[done_ - 1];
    change(last.Position, last.Inserted, last.Removed, last.CursorBefore, last.AnchorBefore, [this] {
        --done_;
        mergeable_ = false;
    });
}

void TLineControl::redo()
{
    if (!isRedoAvailable())
        return;
    const Change& next = history_[done_];
    const qsizetype end = next.Position + next.Inserted.size();
    change(next.Position, next.Removed, next.Inserted, end, end, [this] {
        ++done_;
        mergeable_ = false;
    });
}

template <class Done>
void TLineControl::change(qsizetype Position, const QString& Removed, const QString& Text, qsizetype Cursor,
                          qsizetype Anchor, Done&& Changed)
{
    const qsizetype length = Removed.size();
    observer_.textAboutToChange(Position, length, Text.size());
    const bool hadSelection = hasSelectedText();
    text_.replace(Position, length, Text);
    // Nothing from here on asks for memory before the observer hears of the change.
    longest_ = std::max(longest_, text_.size());
    Changed();
    updateDirection(Position, length, Text.size());
    cursor_ = Cursor;
    anchor_ = Anchor;
    observer_.textChanged(Position, Removed, Text);
    finish(hadSelection || hasSelectedText());
}

void TLineControl::updateDirection(qsizetype Position, qsizetype Removed, qsizetype Inserted)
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

qsizetype TLineControl::graphemeBoundary(qsizetype Position, bool Forward) const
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

qsizetype TLineControl::step(qsizetype Position, bool Forward, QTextLayout::CursorMode Mode) const
{
    // Qt's own cursor steps (QTextLayout::nextCursorPosition), over a window of the text around Position.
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

// --- Directions ---------------------------------------------------------------

namespace {

constexpr QChar LeftToRightMark(0x200E), RightToLeftMark(0x200F), ArabicLetterMark(0x061C);

// The code point at Index, a whole surrogate pair where it starts one; Index moves past it.
char32_t CodePointAt(QStringView Text, qsizetype& Index)
{
    const QChar c = Text[Index++];
    if (c.isHighSurrogate() && Index < Text.size() && Text[Index].isLowSurrogate())
        return QChar::surrogateToUcs4(c, Text[Index++]);
    return c.unicode();
}

} // namespace

QChar::Direction TLineControl::strongBefore(qsizetype Position) const
{
    for (qsizetype i = Position; i > 0;)
    {
        --i;
        if (i > 0 && text_[i].isLowSurrogate() && text_[i - 1].isHighSurrogate())
            --i;
        qsizetype at = i;
        const QChar::Direction direction = QChar::direction(CodePointAt(text_, at));
        if (direction == QChar::DirL || direction == QChar::DirR || direction == QChar::DirAL)
            return direction;
    }
    return QChar::DirON;
}

TLineControl::Strong TLineControl::nearestStrong(qsizetype From, qsizetype Limit, bool OwnOnly) const
{
    const auto strong = [&](qsizetype Index) -> Strong {
        const QChar::Direction direction = QChar::direction(text_[Index].unicode());
        const bool rightToLeft = direction == QChar::DirR || direction == QChar::DirAL;
        if ((rightToLeft || direction == QChar::DirL) && (!OwnOnly || rightToLeft == rightToLeft_))
            return {Index, rightToLeft != rightToLeft_};
        return {};
    };
    if (Limit < From)
    {
        for (qsizetype i = std::min(From, text_.size()) - 1; i >= Limit; --i)
            if (const Strong found = strong(i); found.Index >= 0)
                return found;
    }
    else
        for (qsizetype i = From; i < Limit; ++i)
            if (const Strong found = strong(i); found.Index >= 0)
                return found;
    return {};
}

TLineControl::Context TLineControl::directionsAround(qsizetype Start, qsizetype End) const
{
    Context context;
    switch (strongBefore(Start))
    {
    case QChar::DirL: context.Before = LeftToRightMark; break;
    case QChar::DirR: context.Before = RightToLeftMark; break;
    case QChar::DirAL: context.Before = ArabicLetterMark; break;
    default: break;
    }
    // Neutrals before the end take the direction of what follows: a number
    // counts as right-to-left there, unless it follows left-to-right text,
    // which makes it left-to-right (the rules N1 and W7).
    for (qsizetype i = End; i < text_.size();)
    {
        const qsizetype at = i;
        switch (QChar::direction(CodePointAt(text_, i)))
        {
        case QChar::DirL: context.After = LeftToRightMark; return context;
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN: context.After = RightToLeftMark; return context;
        case QChar::DirEN: {
            const QChar::Direction before = strongBefore(at);
            const bool leftToRight = before == QChar::DirL || (before == QChar::DirON && !rightToLeft_);
            context.After = leftToRight ? LeftToRightMark : RightToLeftMark;
            return context;
        }
        default: break;
        }
    }
    return context;
}

// --- Input methods ----------------------------------------------------------

void TLineControl::processInputMethodEvent(const QInputMethodEvent& Event, qsizetype SurroundingStart)
{
    const QString& commit = Event.commitString();
    if ((!commit.isEmpty() || Event.preeditString() != preedit_ || Event.replacementLength() > 0) && hasSelectedText())
        removeSelection();
    // The commit replaces the characters the input method names, relative to the cursor.
    const qsizetype cursor = cursor_;
    const qsizetype start = std::clamp<qsizetype>(cursor + Event.replacementStart(), 0, text_.size());
    const qsizetype length = std::clamp<qsizetype>(Event.replacementLength(), 0, text_.size() - start);
    edit(start, length, commit, Change::Typing);
    // Characters removed without a commit leave the cursor at its character.
    if (commit.isEmpty() && length > 0)
        moveTo(cursor - std::clamp<qsizetype>(cursor - start, 0, length), false);

    preedit_ = Event.preeditString();
    preeditCursor_ = int(preedit_.size());
    preeditHidesCursor_ = false;
    preeditFormats_.clear();
    for (const QInputMethodEvent::Attribute& attribute : Event.attributes())
    {
        if (attribute.type == QInputMethodEvent::Selection)
            select(std::clamp<qsizetype>(SurroundingStart + attribute.start, 0, text_.size()),
                   std::clamp<qsizetype>(SurroundingStart + attribute.start + attribute.length, 0, text_.size()));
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
    observer_.preeditChanged();
}

void TLineControl::commitPreedit()
{
    if (!composing())
        return;
    // The input method answers with the commit, an input method event of its own.
    QGuiApplication::inputMethod()->commit();
    if (!composing())
        return;
    preedit_.clear();
    preeditCursor_ = 0;
    preeditHidesCursor_ = false;
    preeditFormats_.clear();
    observer_.preeditChanged();
}
