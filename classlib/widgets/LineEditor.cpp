#include "LineEditor.h"

#include <QAccessible>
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

namespace {

// Characters a run reaches on either side of what it must hold, at first; the
// reach doubles until the run covers the view with a margin.
constexpr qsizetype InitialReach = 128;
// The gap QLineEdit leaves between its contents rectangle and the text (QLineEditPrivate::horizontalMargin).
constexpr int HorizontalMargin = 2;
// How much text input methods see on either side of the cursor.
constexpr qsizetype SurroundingReach = 1024;

// The text as drawn: control characters and separators show as spaces, so
// that no font draws a box for them (QWidgetLineControl::updateDisplayText).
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

// Keys that are the edit's while it has the focus, not the application's
// shortcuts, some of them though the edit does nothing with them
// (QWidgetLineControl::processShortcutOverrideEvent).
bool OverridesShortcut(const QKeyEvent* Event)
{
    using Key = QKeySequence;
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
    if (std::any_of(std::begin(Keys), std::end(Keys), [Event](Key::StandardKey K) { return Event->matches(K); }))
        return true;
    const Qt::KeyboardModifiers modifiers = Event->modifiers();
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier && modifiers != Qt::KeypadModifier)
        return false;
    switch (Event->key())
    {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right: return true;
    default: return Event->key() < Qt::Key_Escape;
    }
}

} // namespace

TLineEditor::TLineEditor(QWidget* Parent) : QWidget(Parent)
{
    // As QLineEditPrivate::init: an I-beam, focus by click and Tab, input
    // methods, the base colour behind the text, and text dropped in.
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    setBackgroundRole(QPalette::Base);
    setAttribute(Qt::WA_KeyCompression);
    setAcceptDrops(true);
    layout_.setCacheEnabled(true);
    mouseYThreshold_ = QGuiApplication::styleHints()->mouseQuickSelectionThreshold();
}

// --- Text and selection -----------------------------------------------------

void TLineEditor::setText(const QString& Text)
{
    // The left end of the new line goes where the left end of the old one
    // was, as QLineEdit keeps its scroll offset: its first character, or its
    // last in a right-to-left line.
    replacement_ = ScrollAnchor{0, -hscroll_, runValid_ ? runIsWhole() : pendingAnchor_.Whole, true};
    control_.setText(Text);
}

void TLineEditor::setCursorPosition(qsizetype Position)
{
    control_.moveCursor(std::clamp<qsizetype>(Position, 0, text().size()), false);
}

void TLineEditor::setSelection(qsizetype Anchor, qsizetype Cursor)
{
    control_.setSelection(Anchor, Cursor);
}

void TLineEditor::selectAll()
{
    control_.selectAll();
}

void TLineEditor::insert(const QString& Text)
{
    control_.insert(Text);
}

void TLineEditor::replaceText(qsizetype Start, qsizetype End, const QString& Text)
{
    control_.replace(Start, End, Text);
}

void TLineEditor::undo()
{
    control_.undo();
}

void TLineEditor::redo()
{
    control_.redo();
}

void TLineEditor::cut()
{
    copy();
    control_.removeSelection();
}

void TLineEditor::copy() const
{
    copy(QClipboard::Clipboard);
}

void TLineEditor::copy(QClipboard::Mode Mode) const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (hasSelectedText() && (Mode == QClipboard::Clipboard || clipboard->supportsSelection()))
        clipboard->setText(selectedText(), Mode);
}

void TLineEditor::paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty() || hasSelectedText())
        insert(text);
}

// --- What the text's changes mean ---------------------------------------------

void TLineEditor::textAboutToChange(qsizetype Position, qsizetype Length, qsizetype Inserted)
{
    pendingAnchor_ = replacement_ ? *replacement_ : anchorForChange(Position, Length, Inserted);
    replacement_.reset();
    runValid_ = false;
    // What is measured left of the run stays only where the change is on the other side of it.
    if (measuredRightToLeft_ ? Position + Length > measuredAt_ : Position < measuredAt_)
        measuredAt_ = -1;
    else if (measuredRightToLeft_)
        measuredAt_ += Inserted - Length;
}

// Screen readers hear of changes as QWidgetLineControl tells of them: the
// text removed and inserted (internalInsert, removeSelectedText), then the
// selection (QLineEditPrivate::_q_selectionChanged), then the cursor where it
// moved and nothing is selected (emitCursorPositionChanged).
void TLineEditor::textChanged(qsizetype Position, const QString& Removed, const QString& Inserted)
{
    update();
    if (!QAccessible::isActive())
        return;
    if (!Removed.isEmpty())
    {
        QAccessibleTextRemoveEvent event(this, int(Position), Removed);
        QAccessible::updateAccessibility(&event);
    }
    if (!Inserted.isEmpty())
    {
        QAccessibleTextInsertEvent event(this, int(Position), Inserted);
        QAccessible::updateAccessibility(&event);
    }
}

void TLineEditor::textReplaced(const QString& Old)
{
    update();
    if (!QAccessible::isActive() || Old == text())
        return;
    // As QWidgetLineControl::internalSetText tells of a new text.
    const auto announce = [this](QAccessibleTextCursorEvent&& Event) {
        Event.setCursorPosition(int(cursorPosition()));
        QAccessible::updateAccessibility(&Event);
    };
    if (Old.isEmpty())
        announce(QAccessibleTextInsertEvent(this, 0, text()));
    else if (text().isEmpty())
        announce(QAccessibleTextRemoveEvent(this, 0, Old));
    else
        announce(QAccessibleTextUpdateEvent(this, 0, Old, text()));
}

void TLineEditor::selectionChanged()
{
    update();
    updateMicroFocus();
    if (QAccessible::isActive())
    {
        const bool selected = hasSelectedText();
        QAccessibleTextSelectionEvent event(this, selected ? int(selectionStart()) : -1,
                                            selected ? int(selectionEnd()) : -1);
        event.setCursorPosition(int(cursorPosition()));
        QAccessible::updateAccessibility(&event);
    }
}

void TLineEditor::cursorChanged(bool Moved)
{
    update();
    updateMicroFocus();
    if (Moved && !hasSelectedText() && QAccessible::isActive())
    {
        QAccessibleTextCursorEvent event(this, int(cursorPosition()));
        QAccessible::updateAccessibility(&event);
    }
}

void TLineEditor::preeditChanged()
{
    invalidateRun();
    update();
    updateMicroFocus();
}

TLineEditor::ScrollAnchor TLineEditor::anchorForChange(qsizetype Position, qsizetype Length, qsizetype Inserted) const
{
    // QLineEdit keeps its offset from the left end of the line
    // (QLineEdit::paintEvent), so what stands left of a change on screen
    // stays there. Out of the run, what the view starts with stays.
    const qsizetype end = Position + Length;
    const Kept kept = keptByChange(Position, end);
    if (!inRun(kept.Position))
    {
        ScrollAnchor anchor = viewAnchor();
        if (anchor.Position > end || (anchor.Position == end && (rightToLeft() || Length > 0)))
            anchor.Position += Inserted - Length;
        else if (anchor.Position > Position)
            anchor.Position = Position;
        return anchor;
    }
    ScrollAnchor anchor = anchorAt(kept.Position);
    if (kept.After)
        anchor.Position += Inserted - Length;
    return anchor;
}

TLineEditor::Kept TLineEditor::keptByChange(qsizetype Start, qsizetype End) const
{
    // What stays left of a change on screen: a character of the line's own
    // direction before it in a left-to-right line, after it otherwise, which
    // no reordering of the directions moves. Where the run has none there but
    // text of the other direction, the change is inside that text, whose far
    // side stays: the text next to the change on the other side.
    const bool rtl = rightToLeft();
    if (!runValid_)
        return {rtl ? End : Start, rtl};
    const auto strong = [&](bool OwnOnly) {
        return rtl ? control_.nearestStrong(End, runEnd_, OwnOnly) : control_.nearestStrong(Start, runStart_, OwnOnly);
    };
    if (const qsizetype own = strong(true).Index; own >= 0)
        return {own, rtl};
    if (strong(false).Index >= 0)
        return {rtl ? Start : End, !rtl};
    return {rtl ? End : Start, rtl};
}

// --- Positions --------------------------------------------------------------

qsizetype TLineEditor::positionAt(int X) const
{
    return std::min(runEnd_, textPosition(layoutPositionAt(X)));
}

int TLineEditor::layoutPositionAt(int X) const
{
    // The text as the next paint shows it, which is what the user points at.
    scrollToCursor();
    return layout_.lineAt(0).xToCursor(X - (lineRect().x() - hscroll_) - runPhase_);
}

int TLineEditor::preeditOffsetAt(int X) const
{
    const int position = layoutPositionAt(X);
    if (runPreedit_ < 0)
        return -1;
    const int offset = position - layoutPosition(runPreedit_);
    return offset >= 0 && offset <= control_.preedit().size() ? offset : -1;
}

QRect TLineEditor::characterRect(qsizetype Position) const
{
    ensureRun();
    if (Position < runStart_ || Position >= runEnd_)
        return {};
    const QTextLine line = layout_.lineAt(0);
    const int start = layoutPosition(Position) + (Position == runPreedit_ ? int(control_.preedit().size()) : 0);
    const qreal from = line.cursorToX(start) + runPhase_;
    const qreal to = line.cursorToX(layoutPosition(control_.graphemeBoundary(Position + 1, true))) + runPhase_;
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
    const qreal left = widthLeftOf(Start, End);
    runPhase_ = left - std::floor(left);
    const QStringView run = QStringView(text()).sliced(Start, End - Start);
    const bool preeditHere = !control_.preedit().isEmpty() && control_.cursor() >= Start && control_.cursor() <= End;
    runPreedit_ = preeditHere ? control_.cursor() : -1;
    // Marks of the directions of the text on either side of the run, so that
    // its characters take the directions they have in the whole line: the
    // numbers after a right-to-left word, say, which Qt's bidi algorithm
    // would otherwise order as if the line started with them.
    const TLineControl::Context context = control_.directionsAround(Start, End);
    runPrefix_ = context.Before.isNull() ? 0 : 1;
    layout_.clearLayout();
    layout_.setText((runPrefix_ ? QString(context.Before) : QString()) + DisplayText(run) +
                    (context.After.isNull() ? QString() : QString(context.After)));
    layout_.setFont(font());
    QTextOption option;
    option.setTextDirection(rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout_.setTextOption(option);
    layout_.setPreeditArea(preeditHere ? int(control_.cursor() - Start) + runPrefix_ : -1,
                           preeditHere ? control_.preedit() : QString());
    QList<QTextLayout::FormatRange> formats;
    if (preeditHere)
        for (QTextLayout::FormatRange range : control_.preeditFormats())
        {
            range.start += int(control_.cursor() - Start) + runPrefix_;
            formats.append(range);
        }
    layout_.setFormats(formats);
    layout_.beginLayout();
    layout_.createLine();
    layout_.endLayout();
    // The line's height follows the fonts that its characters need, as QLineEdit's does.
    runHeight_ = fontMetrics().boundingRect(run.toString() + (preeditHere ? control_.preedit() : QString())).height();
}

int TLineEditor::layoutPosition(qsizetype Position) const
{
    // The run's layout holds the mark before it, and the pre-edit text at the cursor.
    const int position = int(Position - runStart_) + runPrefix_;
    return runPreedit_ >= 0 && Position > runPreedit_ ? position + int(control_.preedit().size()) : position;
}

qsizetype TLineEditor::textPosition(int LayoutPosition) const
{
    // A position in the pre-edit text is where the text has the cursor; one
    // before or after a mark is the run's end there.
    const qsizetype position = std::clamp(runStart_ + LayoutPosition - runPrefix_, runStart_,
                                          runEnd_ + qsizetype(runPreedit_ < 0 ? 0 : control_.preedit().size()));
    if (runPreedit_ < 0 || position <= runPreedit_)
        return position;
    return std::max(runPreedit_, position - control_.preedit().size());
}

int TLineEditor::cursorLayoutPosition() const
{
    // The cursor shows where the input method has it in the pre-edit text.
    return layoutPosition(control_.cursor()) + (control_.cursor() == runPreedit_ ? control_.preeditCursor() : 0);
}

qreal TLineEditor::runX(qsizetype Position) const
{
    // Where Position keeps its place on screen as the text around it changes.
    // The end of a right-to-left line is its left end, whatever the direction
    // of its last characters; at the pre-edit text, its edge on the left of the
    // line, so that what is on that side stays while the input method composes.
    const QTextLine line = layout_.lineAt(0);
    if (rightToLeft() && Position == text().size())
        return line.naturalTextRect().left() + runPhase_;
    const bool afterPreedit = Position == runPreedit_ && rightToLeft();
    return line.cursorToX(layoutPosition(Position) + (afterPreedit ? int(control_.preedit().size()) : 0)) + runPhase_;
}

int TLineEditor::cursorX() const
{
    return qRound(layout_.lineAt(0).cursorToX(cursorLayoutPosition()) + runPhase_);
}

TLineEditor::ScrollAnchor TLineEditor::pendingAnchor() const
{
    ScrollAnchor anchor = pendingAnchor_;
    if (anchor.LeftEnd)
        anchor = {rightToLeft() ? text().size() : 0, anchor.ScreenX, anchor.Whole};
    return anchor;
}

TLineEditor::ScrollAnchor TLineEditor::viewAnchor() const
{
    if (!runValid_)
        return pendingAnchor();
    return anchorAt(textPosition(layout_.lineAt(0).xToCursor(hscroll_ - runPhase_)));
}

TLineEditor::ScrollAnchor TLineEditor::anchorAt(qsizetype Position) const
{
    if (!runValid_)
        return pendingAnchor();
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
    const bool forward = control_.cursor() >= Anchor.Position;
    const int width = lineRect().width();
    for (qsizetype reach = InitialReach;; reach *= 2)
    {
        layoutRun(runStartNear(Center - reach), runEndNear(Center + reach));
        if (Anchor.Whole && runIsWhole())
            ; // the offset is from the start of the whole line already
        else if (Anchor.Position >= runStart_ && Anchor.Position <= runEnd_)
            hscroll_ = qRound(runX(Anchor.Position)) - Anchor.ScreenX;
        else
        {
            // Nothing on screen is in the new run: the cursor went out of view
            // on one side, and the next paint brings it to that edge.
            hscroll_ = forward != rightToLeft() ? cursorX() - (1 << 24) : cursorX() + 1;
        }
        if (runIsWhole() || runCovers(scrolled(hscroll_), width))
            return;
    }
}

qreal TLineEditor::widthLeftOf(qsizetype Start, qsizetype End) const
{
    // QLineEdit lays out the whole line, whose glyphs stand at fractions of a
    // pixel without hinting: the run stands at the fraction at which its
    // left end stands in the whole line. That is the width of the text left
    // of it, which runs from the start of the text in a left-to-right line
    // and from the end in a right-to-left one; it is measured once and then
    // grown and shrunk as the run moves.
    const bool rtl = rightToLeft();
    const qsizetype at = rtl ? End : Start;
    const auto width = [this](qsizetype From, qsizetype To) { return widthOf(From, To); };
    if (measuredAt_ < 0 || measuredRightToLeft_ != rtl)
    {
        measured_ = rtl ? width(at, text().size()) : width(0, at);
        measuredRightToLeft_ = rtl;
    }
    else if ((at > measuredAt_) != rtl)
        measured_ += rtl ? width(at, measuredAt_) : width(measuredAt_, at);
    else
        measured_ -= rtl ? width(measuredAt_, at) : width(at, measuredAt_);
    measuredAt_ = at;
    return measured_;
}

qreal TLineEditor::widthOf(qsizetype From, qsizetype To) const
{
    // In pieces cut after a blank, where no glyph leans on the next, so that
    // measuring a megabyte takes no more memory than laying out a run.
    constexpr qsizetype Piece = 4096;
    const QFontMetricsF metrics(font());
    const QStringView text = this->text();
    qreal width = 0;
    while (From < To)
    {
        qsizetype end = std::min(To, From + Piece);
        if (end < To)
        {
            const qsizetype blank = text.sliced(From, end - From).lastIndexOf(u' ');
            end = blank > 0 ? From + blank + 1 : control_.graphemeBoundary(end, true);
        }
        width += metrics.horizontalAdvance(DisplayText(text.sliced(From, end - From)));
        From = end;
    }
    return width;
}

qsizetype TLineEditor::runStartNear(qsizetype Position) const
{
    // A run starts at a character of the line's own direction, or at the
    // start of the text: what comes before it stands on its left, or on its
    // right in a right-to-left line, however the directions order the rest.
    // So the run holds whole any text of the other direction that it reaches
    // into, as the numbers that follow a right-to-left word in a
    // left-to-right line, which are drawn in reverse right up to that word.
    const qsizetype start = control_.graphemeBoundary(Position, false);
    return std::max<qsizetype>(0, control_.nearestStrong(start + 1, 0, true).Index);
}

qsizetype TLineEditor::runEndNear(qsizetype Position) const
{
    const qsizetype end = control_.graphemeBoundary(Position, true);
    const qsizetype strong = control_.nearestStrong(end, text().size(), true).Index;
    return strong < 0 ? text().size() : strong;
}

void TLineEditor::invalidateRun()
{
    pendingAnchor_ = anchorAt(control_.cursor());
    runValid_ = false;
}

void TLineEditor::ensureRun() const
{
    if (!inRun(control_.cursor()))
        placeRun(control_.cursor(), viewAnchor());
}

int TLineEditor::scrolled(int Offset) const
{
    // As QLineEdit::paintEvent scrolls: just enough to show the cursor, and
    // never leaving empty room after the end of a line wider than the view.
    const int width = lineRect().width();
    const int cursorX = this->cursorX();
    const int widthUsed = qRound(layout_.lineAt(0).naturalTextWidth() + runPhase_) + 1;
    if (leftClosed() && rightClosed() && widthUsed <= width)
        return rightToLeft() ? widthUsed - width + 1 : 0;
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
    const qreal runWidth = layout_.lineAt(0).naturalTextWidth() + runPhase_;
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
        const qsizetype center = textPosition(layout_.lineAt(0).xToCursor(middle - runPhase_));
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

QPointF TLineEditor::textOrigin() const
{
    // The baseline stays where the form's font puts it, whatever fonts the run needs.
    const int rise = int(layout_.lineAt(0).ascent() - fontMetrics().ascent());
    return QPointF(lineRect().topLeft() - QPoint(hscroll_, rise)) + QPointF(runPhase_, 0);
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
    return caretRect(qRound(runX(std::clamp(control_.anchor(), runStart_, runEnd_))));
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
    const QPointF origin = textOrigin();
    layout_.draw(&painter, origin, selections, contents);
    if (cursorShown() && blinkOn_ && !control_.preeditHidesCursor())
        layout_.drawCursor(&painter, origin, cursorLayoutPosition(),
                           style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel));
}

// --- Keyboard and input methods ---------------------------------------------

bool TLineEditor::event(QEvent* Event)
{
    if (Event->type() == QEvent::ShortcutOverride && OverridesShortcut(static_cast<QKeyEvent*>(Event)))
        Event->accept();
    // No menu while an input method composes (QLineEdit::event).
    else if (Event->type() == QEvent::ContextMenu && control_.composing())
        return true;
    else if (Event->type() == QEvent::StyleChange)
        mouseYThreshold_ = QGuiApplication::styleHints()->mouseQuickSelectionThreshold();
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
    return moveAction(Event);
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
        return [this] { setSelection(control_.cursor(), text().size()), cut(); };
    if (is(Key::DeleteCompleteLine))
        return [this] { setSelection(0, text().size()), cut(); };
    if (is(Key::Delete))
        return [this] { control_.del(); };
    if (is(Key::DeleteEndOfWord))
        return [this] {
            control_.moveCursor(control_.step(control_.cursor(), true, QTextLayout::SkipWords), true),
                control_.removeSelection();
        };
    if (is(Key::DeleteStartOfWord))
        return [this] {
            control_.moveCursor(control_.step(control_.cursor(), false, QTextLayout::SkipWords), true),
                control_.removeSelection();
        };
    if (Event->key() == Qt::Key_Backspace && !(Event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return [this] { control_.backspace(); };
    return {};
}

std::function<void()> TLineEditor::moveAction(const QKeyEvent* Event)
{
    using Key = QKeySequence;
    const auto is = [Event](Key::StandardKey Standard) { return Event->matches(Standard); };
    const auto isAny = [&](std::initializer_list<Key::StandardKey> Keys) {
        return std::any_of(Keys.begin(), Keys.end(), is);
    };
    const bool ltr = !rightToLeft();
    const auto moveTo = [this](auto Position, bool Mark) {
        return [this, Position, Mark] { control_.moveCursor(Position(), Mark); };
    };
    const auto stepFrom = [this](bool Forward, QTextLayout::CursorMode Mode) {
        return [this, Forward, Mode] { return control_.step(control_.cursor(), Forward, Mode); };
    };
    const auto start = [] { return qsizetype(0); };
    const auto end = [this] { return text().size(); };

    // The ends of the document, Ctrl+Home and Ctrl+End, are no keys of a line edit's.
    if (isAny({Key::MoveToStartOfLine, Key::MoveToStartOfBlock}))
        return moveTo(start, false);
    if (isAny({Key::MoveToEndOfLine, Key::MoveToEndOfBlock}))
        return moveTo(end, false);
    if (isAny({Key::SelectStartOfLine, Key::SelectStartOfBlock}))
        return moveTo(start, true);
    if (isAny({Key::SelectEndOfLine, Key::SelectEndOfBlock}))
        return moveTo(end, true);
    const bool collapse = hasSelectedText() && CollapsesSelection();
    if (is(Key::MoveToNextChar))
        return [this, ltr, collapse] {
            control_.moveCursor(
                collapse ? selectionEnd() : control_.step(control_.cursor(), ltr, QTextLayout::SkipCharacters), false);
        };
    if (is(Key::MoveToPreviousChar))
        return [this, ltr, collapse] {
            control_.moveCursor(collapse ? selectionStart()
                                         : control_.step(control_.cursor(), !ltr, QTextLayout::SkipCharacters),
                                false);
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
    // As QWidgetLineControl::processKeyEvent: a key of the edit's acts and
    // leaves what it selected in the X primary selection; text is typed; the
    // rest (Return, Escape, Ctrl+Home...) goes on to the form.
    if (const std::function<void()> action = keyAction(Event))
    {
        action();
        copy(QClipboard::Selection);
    }
    else if (isTextInput(Event))
        control_.type(Event->text());
    else
        return Event->ignore();
    restartBlinking();
}

void TLineEditor::inputMethodEvent(QInputMethodEvent* Event)
{
    control_.processInputMethodEvent(*Event, surroundingStart());
}

qsizetype TLineEditor::surroundingStart() const
{
    // Input methods see the text near the cursor, not all of a long line.
    return control_.graphemeBoundary(control_.cursor() - SurroundingReach, false);
}

QVariant TLineEditor::inputMethodQuery(Qt::InputMethodQuery Query) const
{
    const qsizetype from = surroundingStart();
    const qsizetype to = control_.graphemeBoundary(control_.cursor() + SurroundingReach, true);
    switch (Query)
    {
    case Qt::ImEnabled: return isEnabled();
    case Qt::ImCursorRectangle: return cursorRect();
    case Qt::ImAnchorRectangle: return anchorRect();
    case Qt::ImFont: return font();
    case Qt::ImCursorPosition: return int(control_.cursor() - from);
    case Qt::ImAnchorPosition: return int(std::clamp(control_.anchor(), from, to) - from);
    case Qt::ImSurroundingText: return text().mid(from, to - from);
    case Qt::ImCurrentSelection: return selectedText();
    case Qt::ImTextBeforeCursor: return text().mid(from, control_.cursor() - from);
    case Qt::ImTextAfterCursor: return text().mid(control_.cursor(), to - control_.cursor());
    case Qt::ImHints: return int(inputMethodHints());
    case Qt::ImReadOnly: return false;
    default: return QWidget::inputMethodQuery(Query);
    }
}

// --- Mouse, focus, blinking -------------------------------------------------

// A press, move or release on the text an input method composes is the
// input method's: a release tells it where its text was clicked
// (QLineEditPrivate::sendMouseEventToInputContext).
bool TLineEditor::forInputMethod(const QMouseEvent* Event)
{
    const int offset = control_.composing() ? preeditOffsetAt(Event->position().toPoint().x()) : -1;
    if (offset < 0)
        return false;
    if (Event->type() == QEvent::MouseButtonRelease)
        QGuiApplication::inputMethod()->invokeAction(QInputMethod::Click, offset);
    return true;
}

void TLineEditor::moveCursorTo(qsizetype Position, bool Mark)
{
    // Pointed at in the text shown with the composition in it: the
    // composition is committed first, and what was after it moves with it.
    const qsizetype composedAt = control_.cursor();
    const qsizetype size = text().size();
    control_.commitPreedit();
    if (Position > composedAt)
        Position += text().size() - size;
    control_.moveCursor(Position, Mark);
}

void TLineEditor::mousePressEvent(QMouseEvent* Event)
{
    // As QLineEdit::mousePressEvent.
    mousePressPoint_ = Event->position().toPoint();
    if (forInputMethod(Event) || Event->button() == Qt::RightButton)
        return;
    if (tripleClickTimer_.isActive() &&
        (mousePressPoint_ - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance())
        return selectAll();
    moveCursorTo(positionAt(mousePressPoint_.x()), Event->modifiers() & Qt::ShiftModifier);
    restartBlinking();
}

void TLineEditor::mouseMoveEvent(QMouseEvent* Event)
{
    // As QLineEdit::mouseMoveEvent: the pointer far enough above or below the
    // press selects to the start or the end of the text, whatever its x.
    if (Event->buttons() & Qt::LeftButton)
    {
        const QPoint point = Event->position().toPoint();
        const bool leftToRight = layoutDirection() == Qt::LeftToRight;
        if (mouseYThreshold_ > 0 && point.y() > mousePressPoint_.y() + mouseYThreshold_)
            control_.moveCursor(leftToRight ? text().size() : 0, true);
        else if (mouseYThreshold_ > 0 && point.y() + mouseYThreshold_ < mousePressPoint_.y())
            control_.moveCursor(leftToRight ? 0 : text().size(), true);
        else if (control_.composing())
        {
            const qsizetype start = positionAt(mousePressPoint_.x());
            const qsizetype current = positionAt(point.x());
            if (start != current)
                control_.setSelection(start, current);
        }
        else
            control_.moveCursor(positionAt(point.x()), true);
    }
    forInputMethod(Event);
}

void TLineEditor::mouseReleaseEvent(QMouseEvent* Event)
{
    // As QLineEdit::mouseReleaseEvent: where the window system has a
    // selection clipboard, selecting copies to it and the middle button
    // pastes from it.
    if (forInputMethod(Event))
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return;
    if (Event->button() == Qt::LeftButton)
        copy(QClipboard::Selection);
    else if (Event->button() == Qt::MiddleButton)
    {
        control_.deselect();
        insert(clipboard->text(QClipboard::Selection));
    }
}

void TLineEditor::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return void(forInputMethod(Event));
    // As QLineEdit::mouseDoubleClickEvent: a composition is committed first;
    // a double click on it selects in what it became.
    doubleClickPoint_ = Event->position().toPoint();
    qsizetype position = positionAt(doubleClickPoint_.x());
    if (control_.composing())
    {
        const qsizetype composedAt = control_.cursor();
        const int inPreedit = preeditOffsetAt(doubleClickPoint_.x());
        const qsizetype size = text().size();
        control_.commitPreedit();
        const qsizetype grown = text().size() - size;
        if (inPreedit >= 0)
            position = grown == 0 ? -1 : std::clamp(composedAt + inPreedit, composedAt, composedAt + grown);
        else if (position > composedAt)
            position += grown;
    }
    if (position >= 0)
        control_.selectWordAt(position);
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
        control_.deselect();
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
        measuredAt_ = -1;
        invalidateRun();
        update();
    }
    QWidget::changeEvent(Event);
}

// --- Context menu and drops -------------------------------------------------

QMenu* TLineEditor::createContextMenu()
{
    // Qt's own words for QLineEdit's menu (QLineEdit::createStandardContextMenu), in the user's language.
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
    add("edit-delete", "Delete", QKeySequence::UnknownKey, hasSelectedText(), [this] { control_.removeSelection(); });
    menu->addSeparator();
    const bool allSelected = selectionStart() == 0 && selectionEnd() == text().size();
    add("select-all", "Select All", QKeySequence::SelectAll, !text().isEmpty() && !allSelected,
        [this] { selectAll(); });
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
    moveCursorTo(positionAt(Event->position().toPoint().x()), false);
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
    moveCursorTo(positionAt(Event->position().toPoint().x()), false);
    insert(text);
}
