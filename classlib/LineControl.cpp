/*
 * Keeps an edit's text, cursor, selection and undo history, and tells the observer of changes.
 * User edits go through edit, which records the step and then applies it; undo and redo call apply
 * directly, so they leave the recorded steps as they are. The order matters: a step must be
 * recorded while the text and cursor are still the old ones. The direction of the line hangs on
 * one remembered character, corrected at each change instead of searched for again. Steps over
 * characters and words look only at a stretch of text around the position, widened when it proves
 * too short.
 */
#include "classlib/LineControl.h"

#include <QInputMethodEvent>
#include <QTextBoundaryFinder>

namespace {

// Characters a window of the text reaches on either side of a position, at
// first; the reach doubles until what is looked for is not at its edge.
constexpr qsizetype InitialReach = 128;

// An Index of -1 means that there is no such character; RightToLeft is then false, so digits,
// blanks or an empty text count as left to right.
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
        // A surrogate pair is classified as the one character it encodes; an unpaired half is
        // looked up by itself.
        if (Text[i].isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(Text[i], Text[i + 1]);
        switch (QChar::direction(c))
        {
        case QChar::DirL: return {i, false};
        case QChar::DirR:
        case QChar::DirAL: return {i, true};
        default: break;
        }
        // Only a joined pair exceeds 0xFFFF, so its low half is skipped here.
        if (c > 0xFFFF)
            ++i;
    }
    return {};
}

} // namespace

// --- Text and selection -----------------------------------------------------

void TLineControl::setText(const QString& Text)
{
    observer_.textAboutToChange(0, text_.size(), Text.size());
    const QString old = text_;
    text_ = Text;
    const StrongCharacter strong = FirstStrong(text_);
    firstStrong_ = strong.Index;
    rightToLeft_ = strong.RightToLeft;
    cursor_ = anchor_ = text_.size();
    // The recorded positions refer to the old text and would be meaningless in the new one.
    history_.clear();
    done_ = 0;
    mergeable_ = false;
    observer_.textReplaced(old);
}

QString TLineControl::selectedText() const
{
    return text_.mid(selectionStart(), selectionEnd() - selectionStart());
}

// Position is taken as it is, so callers must keep it within the text. Without Mark the anchor
// follows and the selection ends.
void TLineControl::moveCursor(qsizetype Position, bool Mark)
{
    const bool hadSelection = hasSelectedText();
    cursor_ = Position;
    if (!Mark)
        anchor_ = Position;
    // A cursor move ends a run: typing on afterwards starts a new undo step, even at the same
    // place.
    mergeable_ = false;
    observer_.cursorChanged(true);
    if (hadSelection || hasSelectedText())
        observer_.selectionChanged();
}

void TLineControl::setSelection(qsizetype Anchor, qsizetype Cursor)
{
    anchor_ = std::clamp<qsizetype>(Anchor, 0, text_.size());
    moveCursor(std::clamp<qsizetype>(Cursor, 0, text_.size()), true);
}

void TLineControl::selectAll()
{
    moveCursor(0, false);
    moveCursor(text_.size(), true);
}

void TLineControl::selectWordAt(qsizetype Position)
{
    // Starting one past Position keeps a word that begins there. In "one two" with Position 4, the
    // step back from 5 gives 4; from 4 it would give 0.
    const qsizetype start = step(std::min(Position + 1, text_.size()), false, QTextLayout::SkipWords);
    qsizetype end = step(start, true, QTextLayout::SkipWords);
    // The step forward also passes the blanks after the word: for "one two" and Position 1 it
    // gives 4, trimmed here to 3. Trimming stops at Position.
    while (end > Position && text_[end - 1].isSpace())
        --end;
    moveCursor(start, false);
    moveCursor(end, true);
}

// --- Editing and the undo history -------------------------------------------

void TLineControl::insert(const QString& Text)
{
    edit(selectionStart(), selectionEnd() - selectionStart(), Text, Change::Other);
}

void TLineControl::type(const QString& Text)
{
    // Typing over a selection starts a new step, since it removes text; the characters that follow
    // join it, so one undo brings the selected text back.
    edit(selectionStart(), selectionEnd() - selectionStart(), Text, Change::Typing);
}

void TLineControl::replace(qsizetype Start, qsizetype End, const QString& Text)
{
    Start = std::clamp<qsizetype>(Start, 0, text_.size());
    // With Start as the lower bound, a reversed range becomes a plain insertion: 5 to 2 turns into
    // 5 to 5.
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
    // Taking only the low half of a pair would leave a broken character: after "a" and a pair,
    // with the cursor at 3, start goes to 1 and both halves are removed.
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
    // An empty edit must not reach record, which would discard the steps that can still be redone.
    if (Length == 0 && Text.isEmpty())
        return;
    record(Position, text_.mid(Position, Length), Text, Kind);
    apply(Position, Length, Text);
    mergeable_ = true;
}

void TLineControl::record(qsizetype Position, const QString& Removed, const QString& Inserted, Change::Kind Kind)
{
    // Steps beyond done_ have been undone; a new edit drops them, as their positions no longer fit
    // the text.
    history_.resize(done_);
    // A run of typing, of Backspace or of Delete is one step, as is a paste of any length.
    if (mergeable_ && !history_.empty() && history_.back().Type == Kind)
    {
        Change& last = history_.back();
        // Typing joins when it continues where the last insertion ended: "ab" at 3 ends at 5, so
        // "c" at 5 makes the step "abc".
        if (Kind == Change::Typing && Removed.isEmpty() && last.Position + last.Inserted.size() == Position)
            return void(last.Inserted += Inserted);
        // Backspace runs towards the start: after removing "c" at 2, removing "b" at 1 meets it (1
        // + 1 = 2), and the step becomes "bc" at 1.
        if (Kind == Change::Backspace && Inserted.isEmpty() && Position + Removed.size() == last.Position)
        {
            last.Removed.prepend(Removed);
            last.Position = Position;
            return;
        }
        if (Kind == Change::Delete && Inserted.isEmpty() && Position == last.Position)
            return void(last.Removed += Removed);
    }
    // The cursor and anchor are those before the edit. A joined edit leaves them alone, so undoing
    // a run returns to where it began.
    history_.push_back({Kind, Position, Removed, Inserted, cursor_, anchor_});
    done_ = history_.size();
}

void TLineControl::undo()
{
    if (!isUndoAvailable())
        return;
    const Change& change = history_[--done_];
    apply(change.Position, change.Inserted.size(), change.Removed);
    // The anchor is set first because moveCursor with Mark keeps it; together they restore the
    // selection held before the edit.
    anchor_ = change.AnchorBefore;
    moveCursor(change.CursorBefore, true);
}

void TLineControl::redo()
{
    if (!isRedoAvailable())
        return;
    const Change& change = history_[done_++];
    apply(change.Position, change.Removed.size(), change.Inserted);
    mergeable_ = false;
}

void TLineControl::apply(qsizetype Position, qsizetype Length, const QString& Text)
{
    observer_.textAboutToChange(Position, Length, Text.size());
    const QString removed = text_.mid(Position, Length);
    text_.replace(Position, Length, Text);
    // Needs the new text but the old firstStrong_, so it must follow the replacement.
    updateDirection(Position, Length, Text.size());
    cursor_ = anchor_ = Position + Text.size();
    observer_.textChanged(Position, removed, Text);
}

void TLineControl::updateDirection(qsizetype Position, qsizetype Removed, qsizetype Inserted)
{
    // Only a change at or before the character that sets the direction can change it.
    if (firstStrong_ >= 0 && firstStrong_ < Position)
        return;
    // Nothing before Position is strong here, so a strong character in the inserted text comes
    // first in the line.
    const StrongCharacter inserted = FirstStrong(QStringView(text_).sliced(Position, Inserted));
    if (inserted.Index >= 0)
    {
        firstStrong_ = Position + inserted.Index;
        rightToLeft_ = inserted.RightToLeft;
        return;
    }
    if (firstStrong_ < 0)
        return;
    // The deciding character lies behind the removed part and merely shifts: at 6, with 2
    // characters replaced by 5 at position 1, it moves to 9.
    if (firstStrong_ >= Position + Removed)
    {
        firstStrong_ += Inserted - Removed;
        return;
    }
    // The deciding character itself was removed, so the search resumes behind the insertion.
    const StrongCharacter after = FirstStrong(QStringView(text_).sliced(Position + Inserted));
    firstStrong_ = after.Index < 0 ? -1 : Position + Inserted + after.Index;
    rightToLeft_ = after.RightToLeft;
}

// --- Positions --------------------------------------------------------------

qsizetype TLineControl::graphemeBoundary(qsizetype Position, bool Forward) const
{
    const qsizetype length = text_.size();
    // Positions outside the text are pulled to its ends, which lets step pass Position - reach
    // without checking it.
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
        // Both ends of the window fall on grapheme boundaries, so the layout does not start or
        // stop inside a character.
        const qsizetype start = graphemeBoundary(Position - reach, false);
        const qsizetype end = graphemeBoundary(Position + reach, true);
        QTextLayout window(text_.sliced(start, end - start));
        const int local = int(Position - start);
        const qsizetype found =
            start + (Forward ? window.nextCursorPosition(local, Mode) : window.previousCursorPosition(local, Mode));
        // A stop at the window's edge may be caused by the cut. For a word from 0 to 300 in a
        // longer text, reaches of 128 and 256 stop at the edge, and 512 finds the end. The text's
        // own ends are accepted, so the loop finishes.
        const bool atWindowEdge = Forward ? found == end && end < length : found == start && start > 0;
        if (!atWindowEdge)
            return found;
    }
}

// --- Input methods ----------------------------------------------------------

void TLineControl::processInputMethodEvent(const QInputMethodEvent& Event, qsizetype SurroundingStart)
{
    const QString& commit = Event.commitString();
    // The selection goes as an undo step of its own, before the cursor is read as the base for the
    // replacement.
    if ((!commit.isEmpty() || Event.preeditString() != preedit_ || Event.replacementLength() > 0) && hasSelectedText())
        removeSelection();
    // The commit replaces the characters the input method names, relative to the cursor.
    const qsizetype cursor = cursor_;
    // With the cursor at 5, a replacement start of -2 and length of 2, characters 3 and 4 give way
    // to the commit.
    const qsizetype start = std::clamp<qsizetype>(cursor + Event.replacementStart(), 0, text_.size());
    const qsizetype length = std::clamp<qsizetype>(Event.replacementLength(), 0, text_.size() - start);
    edit(start, length, commit, Change::Typing);
    // Characters removed without a commit leave the cursor at its character.
    if (commit.isEmpty() && length > 0)
        moveCursor(cursor - std::clamp<qsizetype>(cursor - start, 0, length), false);

    preedit_ = Event.preeditString();
    preeditCursor_ = int(preedit_.size());
    preeditHidesCursor_ = false;
    preeditFormats_.clear();
    for (const QInputMethodEvent::Attribute& attribute : Event.attributes())
    {
        // This selection concerns the text itself, not the composed text, and setSelection clamps
        // it.
        if (attribute.type == QInputMethodEvent::Selection)
            setSelection(SurroundingStart + attribute.start, SurroundingStart + attribute.start + attribute.length);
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
    // Without composed text the cursor offset is 0, whatever an attribute gave.
    if (preedit_.isEmpty())
        preeditCursor_ = 0;
    observer_.preeditChanged();
}
