#include "LineControl.h"

#include "TextWindow_p.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBoundaryFinder>

#include <optional>

namespace {

// The undo history's bound: so many times the length of the longest text the
// edit has held since it was last set, in characters, and never less than the floor.
constexpr qsizetype UndoTextMultiple = 4;
constexpr qsizetype UndoFloor = 1 << 20;
// A run of commands grows up to so many characters; the next of its kind
// starts a run of its own, which the undo and redo rules take as one with it,
// so that a keystroke never copies a long run.
constexpr qsizetype RunLimit = 1024;

// Characters a window of the text reaches on either side of a position, at
// first; the reach doubles until what is looked for is not at its edge.
constexpr qsizetype InitialReach = 128;

struct StrongCharacter
{
    qsizetype Index = -1;
    bool RightToLeft = false;
};

// The code point at index, a whole surrogate pair where it starts one, and a
// replacement character for half a pair alone, as QStringIterator reads it;
// index moves past it.
char32_t CodePointAt(QStringView text, qsizetype& index)
{
    const QChar c = text[index++];
    if (c.isHighSurrogate() && index < text.size() && text[index].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[index++]);
    return c.isSurrogate() ? char32_t(QChar::ReplacementCharacter) : c.unicode();
}

// The character that sets the direction of text as QString::isRightToLeft (Qt 6.4)
// finds it: the first of a strong direction outside every isolate.
StrongCharacter DecidingCharacter(QStringView text)
{
    int isolates = 0;
    for (qsizetype i = 0; i < text.size();)
    {
        const qsizetype at = i;
        switch (QChar::direction(CodePointAt(text, i)))
        {
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI: ++isolates; break;
        case QChar::DirPDI: isolates = std::max(0, isolates - 1); break;
        case QChar::DirL:
            if (isolates == 0)
                return {at, false};
            break;
        case QChar::DirR:
        case QChar::DirAL:
            if (isolates == 0)
                return {at, true};
            break;
        default: break;
        }
    }
    return {};
}

// Whether text holds a character that can change which character sets the direction.
bool MayDecideDirection(QStringView text)
{
    for (qsizetype i = 0; i < text.size();)
        switch (QChar::direction(CodePointAt(text, i)))
        {
        case QChar::DirL:
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI: return true;
        default: break;
        }
    return false;
}

// Qt's Windows keys leave a selection to Left and Right's steps; the others
// collapse it first. Qt's key table tells them apart: only the Windows keys
// bind nothing to deleting the rest of the line.
bool WindowsKeys()
{
    return QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine).isEmpty();
}

} // namespace

// --- The undo history's recording -----------------------------------------------

// The commands that an edit adds to the history, in QWidgetLineControl's way
// (addCommand): a separator first where one is due, and a command that
// continues the run before it grows that run.
struct TLineControl::Recording
{
    const Command* Last = nullptr; // the command before the undo point, which a run may grow
    std::vector<Command> Commands;
    bool GrowsLast = false; // Commands' first takes the place of Last
    bool Separator = false; // a separator is due before the next command

    const Command* previous() const { return Commands.empty() ? Last : &Commands.back(); }

    // Adds command; a separator due records marks, the cursor and the
    // selection as Qt has them when it writes the command.
    void add(Command&& command, const Marks& marks)
    {
        const Command* before = previous();
        const bool separate = Separator && before != nullptr && before->Type != Command::Separator;
        Separator = false;
        if (separate)
            Commands.push_back({Command::Separator, 0, {}, marks.Cursor, marks.SelectionStart, marks.SelectionEnd});
        else if (before != nullptr && grows(*before, command))
        {
            if (Commands.empty())
            {
                Commands.push_back(*Last);
                GrowsLast = true;
            }
            Command& run = Commands.back();
            if (command.Type == Command::Remove)
            {
                run.Text.prepend(command.Text);
                run.Position = command.Position;
            }
            else
                run.Text += command.Text;
            return;
        }
        Commands.push_back(std::move(command));
    }

    // Whether command continues the run of run's kind where it left off.
    static bool grows(const Command& run, const Command& command)
    {
        if (run.Type != command.Type || run.Text.size() >= RunLimit)
            return false;
        switch (command.Type)
        {
        case Command::Insert: return command.Position == run.Position + run.Text.size();
        case Command::Remove: return command.Position + command.Text.size() == run.Position;
        case Command::Delete: return command.Position == run.Position;
        default: return false;
        }
    }
};

// QWidgetLineControl's keys, in the order in which processKeyEvent (Qt 6.4)
// matches them with the platform's bindings; the first that an event matches acts.
struct TLineControl::KeyBinding
{
    QKeySequence::StandardKey Key;
    QKeySequence::StandardKey OrKey;
    void (*Act)(TLineControl& control, const QKeyEvent* event);
};

namespace {

using Key = QKeySequence;
using Control = TLineControl;

// The direction of a step on screen: right is forward in a left-to-right line.
bool RightIsForward(const Control& control)
{
    return control.layoutDirection() == Qt::LeftToRight;
}

} // namespace

const TLineControl::KeyBinding TLineControl::KeyBindings[] = {
    {Key::Undo, Key::UnknownKey, [](Control& c, const QKeyEvent*) { c.undo(); }},
    {Key::Redo, Key::UnknownKey, [](Control& c, const QKeyEvent*) { c.redo(); }},
    {Key::SelectAll, Key::UnknownKey, [](Control& c, const QKeyEvent*) { c.selectAll(); }},
    {Key::Copy, Key::UnknownKey, [](Control& c, const QKeyEvent*) { c.copy(); }},
    {Key::Paste, Key::UnknownKey, [](Control& c, const QKeyEvent* e) { c.pasteKey(e); }},
    {Key::Cut, Key::UnknownKey, [](Control& c, const QKeyEvent*) { c.cut(); }},
    {Key::DeleteEndOfLine, Key::UnknownKey, [](Control& c, const QKeyEvent*) { c.deleteEndOfLine(); }},
    {Key::MoveToStartOfLine, Key::MoveToStartOfBlock, [](Control& c, const QKeyEvent*) { c.home(false); }},
    {Key::MoveToEndOfLine, Key::MoveToEndOfBlock, [](Control& c, const QKeyEvent*) { c.end(false); }},
    {Key::SelectStartOfLine, Key::SelectStartOfBlock, [](Control& c, const QKeyEvent*) { c.home(true); }},
    {Key::SelectEndOfLine, Key::SelectEndOfBlock, [](Control& c, const QKeyEvent*) { c.end(true); }},
    {Key::MoveToNextChar, Key::UnknownKey,
     [](Control& c, const QKeyEvent*) {
         if (c.hasSelectedText() && !WindowsKeys())
             c.moveCursor(c.selectionEnd(), false);
         else
             c.cursorForward(false, RightIsForward(c));
     }},
    {Key::SelectNextChar, Key::UnknownKey,
     [](Control& c, const QKeyEvent*) { c.cursorForward(true, RightIsForward(c)); }},
    {Key::MoveToPreviousChar, Key::UnknownKey,
     [](Control& c, const QKeyEvent*) {
         if (c.hasSelectedText() && !WindowsKeys())
             c.moveCursor(c.selectionStart(), false);
         else
             c.cursorForward(false, !RightIsForward(c));
     }},
    {Key::SelectPreviousChar, Key::UnknownKey,
     [](Control& c, const QKeyEvent*) { c.cursorForward(true, !RightIsForward(c)); }},
    {Key::MoveToNextWord, Key::UnknownKey,
     [](Control& c, const QKeyEvent*) {
         RightIsForward(c) ? c.cursorWordForward(false) : c.cursorWordBackward(false);
     }},
    {Key::MoveToPreviousWord, Key::UnknownKey,
     [](Control& c, const QKeyEvent*) {
         RightIsForward(c) ? c.cursorWordBackward(false) : c.cursorWordForward(false);
     }},
    {Key::SelectNextWord, Key::UnknownKey,
     [](Control& c, const QKeyEvent*) { RightIsForward(c) ? c.cursorWordForward(true) : c.cursorWordBackward(true); }},
    {Key::SelectPreviousWord, Key::UnknownKey,
     [](Control& c, const QKeyEvent*) { RightIsForward(c) ? c.cursorWordBackward(true) : c.cursorWordForward(true); }},
    {Key::Delete, Key::UnknownKey, [](Control& c, const QKeyEvent*) { c.del(); }},
    {Key::DeleteEndOfWord, Key::UnknownKey, [](Control& c, const QKeyEvent*) { c.deleteEndOfWord(); }},
    {Key::DeleteStartOfWord, Key::UnknownKey, [](Control& c, const QKeyEvent*) { c.deleteStartOfWord(); }},
    {Key::DeleteCompleteLine, Key::UnknownKey, [](Control& c, const QKeyEvent*) { c.deleteCompleteLine(); }},
};

// --- Text and selection -----------------------------------------------------

void TLineControl::setText(const QString& text)
{
    // As QWidgetLineControl::internalSetText (Qt 6.4): the input method starts anew,
    // the selection goes, the cursor is told of, and then the new text as a whole.
    if (composing())
    {
        QGuiApplication::inputMethod()->reset();
        preedit_.clear();
        preeditFormats_.clear();
        preeditCursor_ = 0;
        preeditHidesCursor_ = false;
    }
    observer_.textAboutToChange(0, text_.size(), text.size());
    const bool hadSelection = hasSelectedText();
    const QString old = text_;
    text_ = text;
    const StrongCharacter deciding = DecidingCharacter(text_);
    firstStrong_ = deciding.Index;
    textRightToLeft_ = deciding.RightToLeft;
    cursor_ = text_.size();
    selectionStart_ = selectionEnd_ = 0;
    history_.clear();
    historySize_ = 0;
    longest_ = text_.size();
    done_ = 0;
    separator_ = false;
    finish(hadSelection);
    observer_.textReplaced(old);
}

QString TLineControl::displayText(QStringView text)
{
    QString display = text.toString();
    for (QChar& c : display)
        if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
            c == QChar::ObjectReplacementCharacter)
            c = u' ';
    return display;
}

QString TLineControl::selectedText() const
{
    return hasSelectedText() ? text_.mid(selectionStart_, selectionEnd_ - selectionStart_) : QString();
}

qsizetype TLineControl::anchor() const
{
    if (!hasSelectedText())
        return cursor_;
    return cursor_ == selectionStart_ ? selectionEnd_ : selectionStart_;
}

Qt::LayoutDirection TLineControl::layoutDirection() const
{
    if (layoutDirection_ != Qt::LayoutDirectionAuto)
        return layoutDirection_;
    if (text_.isEmpty())
        return QGuiApplication::inputMethod()->inputDirection();
    return textRightToLeft_ ? Qt::RightToLeft : Qt::LeftToRight;
}

void TLineControl::setLayoutDirection(Qt::LayoutDirection direction)
{
    if (direction == layoutDirection_)
        return;
    layoutDirection_ = direction;
    observer_.layoutDirectionChanged();
}

void TLineControl::moveCursor(qsizetype position, bool mark)
{
    commitPreedit();
    moveTo(std::clamp<qsizetype>(position, 0, text_.size()), mark);
}

void TLineControl::moveTo(qsizetype position, bool mark)
{
    // As QWidgetLineControl::moveCursor (Qt 6.4): a move elsewhere ends the undo step;
    // marking extends the selection from its other end, and tells of it even
    // where it stays.
    if (position != cursor_)
        separator_ = true;
    const bool hadSelection = hasSelectedText();
    if (mark)
    {
        const qsizetype anchor = this->anchor();
        selectionStart_ = std::min(anchor, position);
        selectionEnd_ = std::max(anchor, position);
    }
    else
        selectionStart_ = selectionEnd_ = 0;
    cursor_ = position;
    finish(mark || hadSelection);
}

void TLineControl::setCursorPosition(qsizetype position)
{
    if (position <= text_.size())
        moveCursor(std::max<qsizetype>(0, position), false);
}

void TLineControl::setSelection(qsizetype start, qsizetype length)
{
    // As QWidgetLineControl::setSelection (Qt 6.4), which ends no undo step.
    commitPreedit();
    if (start < 0 || start > text_.size())
        return;
    const bool hadSelection = hasSelectedText();
    if (length > 0)
    {
        if (start == selectionStart_ && start + length == selectionEnd_ && cursor_ == selectionEnd_)
            return;
        selectionStart_ = start;
        selectionEnd_ = std::min(start + length, text_.size());
        cursor_ = selectionEnd_;
    }
    else if (length < 0)
    {
        if (start == selectionEnd_ && start + length == selectionStart_ && cursor_ == selectionStart_)
            return;
        selectionStart_ = std::max<qsizetype>(start + length, 0);
        selectionEnd_ = start;
        cursor_ = selectionStart_;
    }
    else
    {
        selectionStart_ = selectionEnd_ = 0;
        cursor_ = start;
    }
    finish(hadSelection || hasSelectedText());
}

void TLineControl::selectAll()
{
    // From the start to the end, which ends the undo step (QWidgetLineControl::selectAll, Qt 6.4).
    commitPreedit();
    selectionStart_ = selectionEnd_ = 0;
    cursor_ = 0;
    moveTo(text_.size(), true);
}

void TLineControl::deselect()
{
    if (!hasSelectedText())
        return;
    selectionStart_ = selectionEnd_ = 0;
    finish(true);
}

void TLineControl::selectWordAtPos(qsizetype position)
{
    const qsizetype start = step(std::min(position + 1, text_.size()), false, QTextLayout::SkipWords);
    moveCursor(start, false);
    qsizetype end = step(start, true, QTextLayout::SkipWords);
    while (end > position && text_[end - 1].isSpace())
        --end;
    moveCursor(end, true);
}

void TLineControl::cursorForward(bool mark, bool forward)
{
    moveCursor(step(cursor_, forward, QTextLayout::SkipCharacters), mark);
}

void TLineControl::cursorWordForward(bool mark)
{
    moveCursor(step(cursor_, true, QTextLayout::SkipWords), mark);
}

void TLineControl::cursorWordBackward(bool mark)
{
    moveCursor(step(cursor_, false, QTextLayout::SkipWords), mark);
}

void TLineControl::finish(bool selectionChanged)
{
    // As QWidgetLineControl::finishChange (Qt 6.4): the selection, then the cursor
    // when it stands elsewhere than when it was last told of.
    if (selectionChanged)
        observer_.selectionChanged();
    const bool moved = cursor_ != reportedCursor_;
    reportedCursor_ = cursor_;
    observer_.cursorChanged(moved);
}

// --- Editing -----------------------------------------------------------------

TLineControl::Recording TLineControl::record() const
{
    Recording recording;
    recording.Last = done_ > 0 ? &history_[done_ - 1] : nullptr;
    recording.Separator = separator_;
    return recording;
}

void TLineControl::recordSelectionRemoval(Recording& recording) const
{
    // As QWidgetLineControl::removeSelectedText (Qt 6.4): a step of its own, which
    // the selection starts; the cursor inside it makes the removal a delete.
    recording.Separator = true;
    recording.add({Command::SetSelection, 0, {}, cursor_, selectionStart_, selectionEnd_}, marks());
    const bool inside = selectionStart_ <= cursor_ && cursor_ < selectionEnd_;
    recording.add(
        {inside ? Command::DeleteSelection : Command::RemoveSelection, selectionStart_, selectedText(), cursor_},
        marks());
}

void TLineControl::apply(qsizetype position, qsizetype removed, const QString& inserted, Recording& recording,
                         const Marks& marks)
{
    // Whatever may fail for want of memory comes first, the change of the
    // text last (Qt's strings keep their text when they cannot grow), so that
    // a failure leaves the text, the cursor and the history as they were.
    const QString removedText = text_.mid(position, removed);
    if (const size_t needed = done_ + recording.Commands.size(); history_.capacity() < needed)
        history_.reserve(std::max(needed, 2 * history_.capacity()));
    observer_.textAboutToChange(position, removed, inserted.size());
    const bool hadSelection = hasSelectedText();
    text_.replace(position, removed, inserted);
    // Nothing from here on asks for memory before the observer hears of the change.
    longest_ = std::max(longest_, text_.size());
    finishRecording(recording);
    updateDirection(position, removedText, inserted.size());
    cursor_ = std::clamp<qsizetype>(marks.Cursor, 0, text_.size());
    selectionStart_ = std::min(marks.SelectionStart, text_.size());
    selectionEnd_ = std::min(marks.SelectionEnd, text_.size());
    observer_.textChanged(position, removedText, inserted);
    finish(hadSelection || hasSelectedText());
}

void TLineControl::finishRecording(Recording& recording) noexcept
{
    // Commands undone are gone once another is done.
    for (auto undone = history_.begin() + qsizetype(done_); undone != history_.end(); ++undone)
        historySize_ -= undone->Text.size();
    history_.erase(history_.begin() + qsizetype(done_), history_.end());
    auto next = recording.Commands.begin();
    if (recording.GrowsLast)
    {
        historySize_ += next->Text.size() - history_.back().Text.size();
        history_.back() = std::move(*next++);
    }
    for (; next != recording.Commands.end(); ++next)
    {
        historySize_ += next->Text.size();
        history_.push_back(std::move(*next));
    }
    done_ = history_.size();
    separator_ = recording.Separator;
    limitHistory();
}

void TLineControl::limitHistory() noexcept
{
    // The history holds a few times as much as the longest text it has seen,
    // or a floor for short texts; the oldest steps go first, and the newest
    // always stays (a step holds at most twice the longest text).
    const qsizetype budget = std::max(UndoFloor, UndoTextMultiple * longest_);
    while (historySize_ > budget)
    {
        size_t end = 1;
        while (end < done_ && (history_[end].Type == Command::Separator ||
                               !undoStopsBefore(history_[end].Type, history_[end - 1].Type)))
            ++end;
        if (end >= done_)
            return;
        for (size_t i = 0; i < end; ++i)
            historySize_ -= history_[i].Text.size();
        history_.erase(history_.begin(), history_.begin() + qsizetype(end));
        done_ -= end;
    }
}

void TLineControl::insert(const QString& text)
{
    insertAtCursor(text, true);
}

void TLineControl::insertAtCursor(const QString& text, bool overSelection)
{
    // QWidgetLineControl::insert (Qt 6.4): the selection removed, then the text typed
    // at the cursor (internalInsert), as one change. A selection that stays
    // (one an input method left past the end) is recorded with the text.
    Recording recording = record();
    qsizetype position = cursor_;
    qsizetype removed = 0;
    Marks after{cursor_, selectionStart_, selectionEnd_};
    if (overSelection && selectionRemovable())
    {
        recordSelectionRemoval(recording);
        position = selectionStart_;
        removed = selectionEnd_ - selectionStart_;
        after = {position, 0, 0};
    }
    else if (hasSelectedText())
        recording.add({Command::SetSelection, 0, {}, cursor_, selectionStart_, selectionEnd_}, marks());
    if (!text.isEmpty())
        recording.add({Command::Insert, position, text}, {position + 1, after.SelectionStart, after.SelectionEnd});
    if (removed == 0 && text.isEmpty())
        return;
    after.Cursor = position + text.size();
    apply(position, removed, text, recording, after);
}

void TLineControl::removeSelection()
{
    if (!selectionRemovable())
        return;
    Recording recording = record();
    recordSelectionRemoval(recording);
    const qsizetype cursor =
        cursor_ > selectionStart_ ? cursor_ - (std::min(cursor_, selectionEnd_) - selectionStart_) : cursor_;
    apply(selectionStart_, selectionEnd_ - selectionStart_, {}, recording, {cursor, 0, 0});
}

void TLineControl::backspace()
{
    if (hasSelectedText())
        return removeSelection();
    if (cursor_ == 0)
        return;
    // One code point back, so that a combining mark goes on its own (QWidgetLineControl::backspace, Qt 6.4).
    qsizetype start = cursor_ - 1;
    if (start > 0 && text_[start].isLowSurrogate() && text_[start - 1].isHighSurrogate())
        --start;
    Recording recording = record();
    recording.add({Command::Remove, start, text_.mid(start, cursor_ - start)}, {cursor_ - 1, 0, 0});
    apply(start, cursor_ - start, {}, recording, {start, 0, 0});
}

void TLineControl::del()
{
    if (hasSelectedText())
        return removeSelection();
    const qsizetype end = step(cursor_, true, QTextLayout::SkipCharacters);
    if (end <= cursor_)
        return;
    Recording recording = record();
    recording.add({Command::Delete, cursor_, text_.mid(cursor_, end - cursor_)}, {cursor_, 0, 0});
    apply(cursor_, end - cursor_, {}, recording, {cursor_, 0, 0});
}

void TLineControl::deleteSelected()
{
    // The menu's Delete (QWidgetLineControl::_q_deleteSelected, Qt 6.4): what is
    // composed goes, and the removal is a step of its own.
    if (!hasSelectedText())
        return;
    if (composing())
        QGuiApplication::inputMethod()->reset();
    removeSelection();
    separator_ = true;
}

void TLineControl::replace(qsizetype start, qsizetype end, const QString& text)
{
    // Not a QWidgetLineControl edit: QLineEdit has a screen reader set a new
    // text. Here it is a step of its own, whose undo brings back the text
    // removed as a selection's removal does, with the cursor at its start.
    start = std::clamp<qsizetype>(start, 0, text_.size());
    end = std::clamp<qsizetype>(end, start, text_.size());
    if (start == end && text.isEmpty())
        return;
    commitPreedit();
    separator_ = true;
    Recording recording = record();
    if (end > start)
        recording.add({Command::DeleteSelection, start, text_.mid(start, end - start), start}, marks());
    if (!text.isEmpty())
        recording.add({Command::Insert, start, text}, {start + 1, 0, 0});
    recording.Separator = true;
    apply(start, end - start, text, recording, {start + text.size(), 0, 0});
}

void TLineControl::copy(QClipboard::Mode mode) const
{
    const QString selected = selectedText();
    if (!selected.isEmpty() && (mode == QClipboard::Clipboard || QGuiApplication::clipboard()->supportsSelection()))
        QGuiApplication::clipboard()->setText(selected, mode);
}

void TLineControl::paste(QClipboard::Mode mode)
{
    // A step of its own, whatever comes before or after (QWidgetLineControl::paste, Qt 6.4).
    const QString pasted = QGuiApplication::clipboard()->text(mode);
    if (pasted.isEmpty() && !hasSelectedText())
        return;
    separator_ = true;
    insert(pasted);
    separator_ = true;
}

void TLineControl::cut()
{
    if (!hasSelectedText())
        return;
    copy();
    del();
}

// --- Undo and redo ------------------------------------------------------------

bool TLineControl::undoStopsBefore(Command::Kind undone, Command::Kind older)
{
    // The rule of QWidgetLineControl::internalUndo (Qt 6.4): a step ends at a separator, and
    // between plain edits of different kinds; a selection's removal takes in
    // the edits after it.
    return older != undone && older < Command::RemoveSelection &&
           (undone < Command::RemoveSelection || older == Command::Separator);
}

bool TLineControl::redoStopsBefore(Command::Kind redone, Command::Kind newer)
{
    // The rule of QWidgetLineControl::internalRedo (Qt 6.4): a redo runs on through the
    // separator after its step, and leaves the marks that separator holds.
    return newer != redone && redone < Command::RemoveSelection && newer != Command::Separator &&
           (newer < Command::RemoveSelection || redone == Command::Separator);
}

void TLineControl::undo()
{
    if (!isUndoAvailable())
        return;
    size_t first = done_;
    while (first > 0)
    {
        const Command::Kind kind = history_[--first].Type;
        if (kind != Command::Separator && first > 0 && undoStopsBefore(kind, history_[first - 1].Type))
            break;
    }
    reserveFor(first, done_, true);
    const bool hadSelection = hasSelectedText();
    Marks marks{cursor_, 0, 0};
    for (size_t i = done_; i > first; --i)
        undoCommand(history_[i - 1], marks);
    done_ = first;
    setMarks(marks);
    finish(hadSelection || hasSelectedText());
}

void TLineControl::redo()
{
    if (!isRedoAvailable())
        return;
    size_t last = done_;
    while (last < history_.size())
    {
        const Command::Kind kind = history_[last++].Type;
        if (last < history_.size() && redoStopsBefore(kind, history_[last].Type))
            break;
    }
    reserveFor(done_, last, false);
    const bool hadSelection = hasSelectedText();
    Marks marks{cursor_, 0, 0};
    for (size_t i = done_; i < last; ++i)
        redoCommand(history_[i], marks);
    done_ = last;
    setMarks(marks);
    finish(hadSelection || hasSelectedText());
}

void TLineControl::reserveFor(size_t first, size_t last, bool undoing)
{
    // The longest the text grows to on the way, asked for before it changes.
    qsizetype length = text_.size();
    qsizetype longest = length;
    for (size_t i = first; i < last; ++i)
    {
        const Command& command = history_[undoing ? first + last - 1 - i : i];
        if (command.Type == Command::Separator || command.Type == Command::SetSelection)
            continue;
        const bool grows = (command.Type == Command::Insert) != undoing;
        length += grows ? command.Text.size() : -command.Text.size();
        longest = std::max(longest, length);
    }
    text_.reserve(longest);
}

void TLineControl::undoCommand(const Command& command, Marks& marks)
{
    // As QWidgetLineControl::internalUndo (Qt 6.4) undoes each of the run's commands.
    switch (command.Type)
    {
    case Command::Insert:
        changeText(command.Position, command.Text, {});
        marks.Cursor = command.Position;
        break;
    case Command::Remove:
    case Command::RemoveSelection:
        changeText(command.Position, {}, command.Text);
        marks.Cursor = command.Position + command.Text.size();
        break;
    case Command::Delete:
        changeText(command.Position, {}, command.Text);
        marks.Cursor = command.Position;
        break;
    case Command::DeleteSelection:
        changeText(command.Position, {}, command.Text);
        marks.Cursor = command.Cursor;
        break;
    case Command::SetSelection: marks = {command.Cursor, command.SelectionStart, command.SelectionEnd}; break;
    case Command::Separator: break;
    }
}

void TLineControl::redoCommand(const Command& command, Marks& marks)
{
    // As QWidgetLineControl::internalRedo (Qt 6.4) redoes each of the run's commands;
    // a removal leaves nothing selected (Qt 6.4 leaves a selection from -1
    // after the removal of a selection whose start the cursor was at).
    switch (command.Type)
    {
    case Command::Insert:
        changeText(command.Position, {}, command.Text);
        marks.Cursor = command.Position + command.Text.size();
        break;
    case Command::Remove:
    case Command::Delete:
    case Command::RemoveSelection:
    case Command::DeleteSelection:
        changeText(command.Position, command.Text, {});
        marks = {command.Position, 0, 0};
        break;
    case Command::SetSelection:
    case Command::Separator: marks = {command.Cursor, command.SelectionStart, command.SelectionEnd}; break;
    }
}

void TLineControl::changeText(qsizetype position, const QString& removed, const QString& inserted)
{
    // One command of an undo or a redo, whose text is the command's own: only
    // the text asks for memory, and reserveFor has asked for it already.
    observer_.textAboutToChange(position, removed.size(), inserted.size());
    text_.replace(position, removed.size(), inserted);
    longest_ = std::max(longest_, text_.size());
    updateDirection(position, removed, inserted.size());
    cursor_ = std::min(cursor_, text_.size());
    selectionEnd_ = std::min(selectionEnd_, text_.size());
    selectionStart_ = std::min(selectionStart_, selectionEnd_);
    observer_.textChanged(position, removed, inserted);
}

void TLineControl::setMarks(const Marks& marks)
{
    // Qt 6.4's redo can leave its cursor past the end of the text; here it stays in it.
    cursor_ = std::clamp<qsizetype>(marks.Cursor, 0, text_.size());
    const qsizetype start = std::clamp<qsizetype>(marks.SelectionStart, 0, text_.size());
    const qsizetype end = std::clamp<qsizetype>(marks.SelectionEnd, 0, text_.size());
    selectionStart_ = start < end ? start : 0;
    selectionEnd_ = start < end ? end : 0;
}

// --- Keys ---------------------------------------------------------------------

void TLineControl::processKeyEvent(QKeyEvent* event)
{
    // As QWidgetLineControl::processKeyEvent (Qt 6.4): Return commits what
    // is composed and goes on to the form; a key that the platform binds to
    // one of the standard keys does that; then Ctrl+Backspace and Backspace;
    // then text is typed. A key taken leaves the selection in the X primary
    // selection.
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return)
    {
        QGuiApplication::inputMethod()->commit();
        QGuiApplication::inputMethod()->hide();
        return event->ignore();
    }
    const auto matches = [event](const KeyBinding& binding) {
        return event->matches(binding.Key) || (binding.OrKey != Key::UnknownKey && event->matches(binding.OrKey));
    };
    const auto binding = std::find_if(std::begin(KeyBindings), std::end(KeyBindings), matches);
    bool unknown = false;
    if (binding != std::end(KeyBindings))
        binding->Act(*this, event);
    else
        unknown = !processFallbackKey(event);
    if (event->key() == Qt::Key_Direction_L || event->key() == Qt::Key_Direction_R)
    {
        setLayoutDirection(event->key() == Qt::Key_Direction_L ? Qt::LeftToRight : Qt::RightToLeft);
        unknown = false;
    }
    if (unknown && isAcceptableInput(event))
    {
        insert(event->text());
        return event->accept();
    }
    if (unknown)
        return event->ignore();
    if (QGuiApplication::clipboard()->supportsSelection())
        copy(QClipboard::Selection);
    event->accept();
}

bool TLineControl::processFallbackKey(const QKeyEvent* event)
{
    // The keys that Qt binds itself: with Ctrl, Backspace deletes back to
    // the start of the word (or, where that selects nothing, the character
    // after the cursor), and Up and Down are taken for a completer; without
    // it, Backspace is Backspace whatever the other modifiers.
    const int key = event->key();
    if (event->modifiers() & Qt::ControlModifier)
    {
        if (key == Qt::Key_Backspace)
        {
            cursorWordBackward(true);
            del();
        }
        return key == Qt::Key_Backspace || key == Qt::Key_Up || key == Qt::Key_Down;
    }
    if (key == Qt::Key_Backspace)
        backspace();
    return key == Qt::Key_Backspace;
}

bool TLineControl::isAcceptableInput(const QKeyEvent* event) const
{
    // As QInputControl::isAcceptableInput (Qt 6.4): formatting characters such as
    // joiners and direction marks, which come with Ctrl+Shift on some systems;
    // no text with Ctrl or Ctrl+Shift alone; printable and private characters.
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return first.isPrint() || first.category() == QChar::Other_PrivateUse ||
           (first.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate());
}

void TLineControl::pasteKey(const QKeyEvent* event)
{
    // X11's Ctrl+Shift+Insert pastes the primary selection; no other platform binds it to paste.
    const bool primary =
        event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_Insert;
    paste(primary ? QClipboard::Selection : QClipboard::Clipboard);
}

void TLineControl::deleteEndOfLine()
{
    setSelection(cursor_, text_.size());
    copy();
    del();
}

void TLineControl::deleteCompleteLine()
{
    setSelection(0, text_.size());
    copy();
    del();
}

void TLineControl::deleteEndOfWord()
{
    // A word step from the cursor, keeping the other end of a selection.
    cursorWordForward(true);
    del();
}

void TLineControl::deleteStartOfWord()
{
    cursorWordBackward(true);
    if (hasSelectedText())
        del();
}

void TLineControl::processShortcutOverrideEvent(QKeyEvent* event) const
{
    // Keys that are the edit's while it has the focus, not the application's
    // shortcuts, some of them though the edit does nothing with them
    // (QWidgetLineControl::processShortcutOverrideEvent, Qt 6.4).
    static constexpr Key::StandardKey Keys[] = {Key::Copy,
                                                Key::Paste,
                                                Key::Cut,
                                                Key::Redo,
                                                Key::Undo,
                                                Key::DeleteCompleteLine,
                                                Key::MoveToNextWord,
                                                Key::MoveToPreviousWord,
                                                Key::MoveToStartOfLine,
                                                Key::MoveToEndOfLine,
                                                Key::MoveToStartOfDocument,
                                                Key::MoveToEndOfDocument,
                                                Key::SelectNextWord,
                                                Key::SelectPreviousWord,
                                                Key::SelectStartOfLine,
                                                Key::SelectEndOfLine,
                                                Key::SelectStartOfBlock,
                                                Key::SelectEndOfBlock,
                                                Key::SelectStartOfDocument,
                                                Key::SelectAll,
                                                Key::SelectEndOfDocument};
    if (std::any_of(std::begin(Keys), std::end(Keys), [event](Key::StandardKey k) { return event->matches(k); }))
        return event->accept();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier && modifiers != Qt::KeypadModifier)
        return;
    switch (event->key())
    {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right: return event->accept();
    default:
        if (event->key() < Qt::Key_Escape)
            event->accept();
    }
}

// --- Positions --------------------------------------------------------------

qsizetype TLineControl::graphemeBoundary(qsizetype position, bool forward) const
{
    const qsizetype length = text_.size();
    if (position <= 0 || position >= length)
        return std::clamp<qsizetype>(position, 0, length);
    return LookAround(position, length, 16, AsCut, [&](const TTextWindow& window) -> std::optional<qsizetype> {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_.constData() + window.Start,
                                   window.End - window.Start);
        finder.setPosition(position - window.Start);
        if (finder.isAtBoundary())
            return position;
        const qsizetype found = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
        if (found >= 0 && !window.cutAt(window.Start + found))
            return window.Start + found;
        if (window.isWhole())
            return forward ? length : 0;
        return std::nullopt;
    });
}

qsizetype TLineControl::step(qsizetype position, bool forward, QTextLayout::CursorMode mode) const
{
    // Qt's own cursor steps (QTextLayout::nextCursorPosition, Qt 6.4) over the text as
    // shown, where control characters are blanks, in a window around position.
    const auto toGraphemes = [this](TTextWindow& window) {
        window.Start = graphemeBoundary(window.Start, false);
        window.End = graphemeBoundary(window.End, true);
    };
    return LookAround(
        position, text_.size(), InitialReach, toGraphemes, [&](const TTextWindow& window) -> std::optional<qsizetype> {
            QTextLayout layout(displayText(QStringView(text_).sliced(window.Start, window.End - window.Start)));
            const int local = int(position - window.Start);
            const qsizetype found = window.Start + (forward ? layout.nextCursorPosition(local, mode)
                                                            : layout.previousCursorPosition(local, mode));
            if (window.cutAt(found))
                return std::nullopt;
            return found;
        });
}

// --- Directions ---------------------------------------------------------------

void TLineControl::updateDirection(qsizetype position, QStringView removed, qsizetype inserted)
{
    // Only a change at or before the character that sets the direction can
    // change it, and only one that brings or takes a strong character or an
    // isolate's mark; otherwise that character just moves.
    if (firstStrong_ >= 0 && firstStrong_ < position)
        return;
    if (!MayDecideDirection(removed) && !MayDecideDirection(QStringView(text_).sliced(position, inserted)))
    {
        if (firstStrong_ >= 0)
            firstStrong_ += inserted - removed.size();
        return;
    }
    const StrongCharacter deciding = DecidingCharacter(text_);
    firstStrong_ = deciding.Index;
    textRightToLeft_ = deciding.RightToLeft;
}

namespace {

constexpr QChar LeftToRightMark(0x200E), RightToLeftMark(0x200F), ArabicLetterMark(0x061C);

} // namespace

QChar::Direction TLineControl::strongBefore(qsizetype position) const
{
    for (qsizetype i = position; i > 0;)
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

TLineControl::Strong TLineControl::nearestStrong(qsizetype from, qsizetype limit, bool ownOnly) const
{
    const bool lineRightToLeft = rightToLeft();
    // A character outside the basic plane is read whole, and found at its
    // first half: either half alone would read as left-to-right.
    const auto strong = [&](qsizetype index) -> Strong {
        if (index > 0 && text_[index].isLowSurrogate() && text_[index - 1].isHighSurrogate())
            --index;
        qsizetype at = index;
        const QChar::Direction direction = QChar::direction(CodePointAt(text_, at));
        const bool rightToLeft = direction == QChar::DirR || direction == QChar::DirAL;
        if ((rightToLeft || direction == QChar::DirL) && (!ownOnly || rightToLeft == lineRightToLeft))
            return {index, rightToLeft != lineRightToLeft};
        return {};
    };
    if (limit < from)
    {
        for (qsizetype i = std::min(from, text_.size()) - 1; i >= limit; --i)
            if (const Strong found = strong(i); found.Index >= 0)
                return found;
    }
    else
        for (qsizetype i = from; i < limit; ++i)
            if (const Strong found = strong(i); found.Index >= 0)
                return found;
    return {};
}

TLineControl::Context TLineControl::directionsAround(qsizetype start, qsizetype end) const
{
    Context context;
    switch (strongBefore(start))
    {
    case QChar::DirL: context.Before = LeftToRightMark; break;
    case QChar::DirR: context.Before = RightToLeftMark; break;
    case QChar::DirAL: context.Before = ArabicLetterMark; break;
    default: break;
    }
    // Neutrals before the end take the direction of what follows: a number
    // counts as right-to-left there, unless it follows left-to-right text,
    // which makes it left-to-right (the rules N1 and W7).
    for (qsizetype i = end; i < text_.size();)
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
            const bool leftToRight = before == QChar::DirL || (before == QChar::DirON && !rightToLeft());
            context.After = leftToRight ? LeftToRightMark : RightToLeftMark;
            return context;
        }
        default: break;
        }
    }
    return context;
}

// --- Input methods ----------------------------------------------------------

void TLineControl::processInputMethodEvent(const QInputMethodEvent& event, qsizetype surroundingStart)
{
    // As QWidgetLineControl::processInputMethodEvent (Qt 6.4): input removes the
    // selection; the commit goes in place of the characters the input method
    // names around the cursor, if they lie in the text (else they stay
    // selected); then the input method's selection and what it composes.
    const QString& commit = event.commitString();
    if (!commit.isEmpty() || event.preeditString() != preedit_ || event.replacementLength() > 0)
        removeSelection();
    qsizetype cursor = cursor_;
    if (event.replacementStart() <= 0)
        cursor += commit.size() - std::min(-event.replacementStart(), event.replacementLength());
    cursor_ = std::clamp<qsizetype>(cursor_ + event.replacementStart(), 0, text_.size());
    if (event.replacementLength() > 0)
    {
        selectionStart_ = cursor_;
        selectionEnd_ = cursor_ + event.replacementLength();
        removeSelection();
    }
    if (!commit.isEmpty())
        insertAtCursor(commit, false);
    else
        cursor_ = std::clamp<qsizetype>(cursor, 0, text_.size());
    selectionEnd_ = std::min(selectionEnd_, text_.size());
    selectionStart_ = std::min(selectionStart_, selectionEnd_);

    preedit_ = event.preeditString();
    preeditCursor_ = int(preedit_.size());
    preeditHidesCursor_ = false;
    preeditFormats_.clear();
    bool selectionChanged = false;
    for (const QInputMethodEvent::Attribute& attribute : event.attributes())
    {
        if (attribute.type == QInputMethodEvent::Selection)
        {
            selectionChanged = selectionChanged || attribute.length != 0 || hasSelectedText();
            const qsizetype start = surroundingStart + attribute.start;
            cursor_ = std::clamp<qsizetype>(start + attribute.length, 0, text_.size());
            selectionStart_ = attribute.length != 0 ? std::clamp<qsizetype>(start, 0, text_.size()) : 0;
            selectionEnd_ = attribute.length != 0 ? cursor_ : 0;
            if (selectionEnd_ < selectionStart_)
                std::swap(selectionStart_, selectionEnd_);
        }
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
    finish(selectionChanged);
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
