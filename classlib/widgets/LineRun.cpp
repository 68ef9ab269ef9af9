#include "LineRun.h"

#include "TextWindow_p.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace {

// Characters a run reaches on either side of what it must hold, at first; the
// reach doubles until the run covers the view with a margin.
constexpr qsizetype InitialReach = 128;

} // namespace

TLineRun::TLineRun(const TLineControl& control) : control_(control)
{
    layout_.setCacheEnabled(true);
}

void TLineRun::setFont(const QFont& font)
{
    font_ = font;
    measuredAt_ = -1;
    invalidate();
}

// --- What the text's changes mean ---------------------------------------------

void TLineRun::textAboutToChange(qsizetype position, qsizetype length, qsizetype inserted)
{
    pendingAnchor_ = replacement_ ? *replacement_ : anchorForChange(position, length, inserted);
    replacement_.reset();
    runValid_ = false;
    // What is measured left of the run stays only where the change is on the other side of it.
    if (measuredRightToLeft_ ? position + length > measuredAt_ : position < measuredAt_)
        measuredAt_ = -1;
    else if (measuredRightToLeft_)
        measuredAt_ += inserted - length;
}

void TLineRun::textReplacing()
{
    // The left end of the new line goes where the left end of the old one
    // was, as QLineEdit keeps its scroll offset: its first character, or its
    // last in a right-to-left line.
    replacement_ = ScrollAnchor{0, -hscroll_, runValid_ ? runIsWhole() : pendingAnchor_.Whole, true};
}

void TLineRun::invalidate()
{
    pendingAnchor_ = anchorAt(control_.cursor());
    runValid_ = false;
}

TLineRun::ScrollAnchor TLineRun::anchorForChange(qsizetype position, qsizetype length, qsizetype inserted) const
{
    // QLineEdit keeps its offset from the left end of the line
    // (QLineEdit::paintEvent, Qt 6.4), so what stands left of a change on
    // screen stays there. Out of the run, what the view starts with stays.
    const qsizetype end = position + length;
    const Kept kept = keptByChange(position, end);
    if (!inRun(kept.Position))
    {
        ScrollAnchor anchor = viewAnchor();
        if (anchor.Position > end || (anchor.Position == end && (rightToLeft() || length > 0)))
            anchor.Position += inserted - length;
        else if (anchor.Position > position)
            anchor.Position = position;
        return anchor;
    }
    ScrollAnchor anchor = anchorAt(kept.Position);
    if (kept.After)
        anchor.Position += inserted - length;
    return anchor;
}

TLineRun::Kept TLineRun::keptByChange(qsizetype start, qsizetype end) const
{
    // What stays left of a change on screen: a character of the line's own
    // direction before it in a left-to-right line, after it otherwise, which
    // no reordering of the directions moves. Where the run has none there but
    // text of the other direction, the change is inside that text, whose far
    // side stays: the text next to the change on the other side.
    const bool rtl = rightToLeft();
    if (!runValid_)
        return {rtl ? end : start, rtl};
    const auto strong = [&](bool ownOnly) {
        return rtl ? control_.nearestStrong(end, runEnd_, ownOnly) : control_.nearestStrong(start, runStart_, ownOnly);
    };
    if (const qsizetype own = strong(true).Index; own >= 0)
        return {own, rtl};
    if (strong(false).Index >= 0)
        return {rtl ? start : end, !rtl};
    return {rtl ? end : start, rtl};
}

// --- Positions --------------------------------------------------------------

qsizetype TLineRun::positionAt(int x) const
{
    return std::min(runEnd_, textPosition(layoutPositionAt(x)));
}

int TLineRun::layoutPositionAt(int x) const
{
    // The text as the next paint shows it, which is what the user points at.
    scrollToCursor();
    return layout_.lineAt(0).xToCursor(x + hscroll_ - runPhase_);
}

int TLineRun::preeditOffsetAt(int x) const
{
    const int position = layoutPositionAt(x);
    if (runPreedit_ < 0)
        return -1;
    const int offset = position - layoutPosition(runPreedit_);
    return offset >= 0 && offset <= control_.preedit().size() ? offset : -1;
}

qreal TLineRun::lineX(qsizetype position) const
{
    // The run stands in the whole line where the text left of it ends.
    ensureRun();
    if (!inRun(position))
    {
        const qsizetype at = std::clamp<qsizetype>(position, 0, text().size());
        return rightToLeft() ? widthOf(at, text().size()) : widthOf(0, at);
    }
    const qreal left = widthLeftOf(runStart_, runEnd_);
    return left + layout_.lineAt(0).cursorToX(layoutPosition(position));
}

int TLineRun::cursorX() const
{
    ensureRun();
    return qRound(layout_.lineAt(0).cursorToX(cursorLayoutPosition()) + runPhase_);
}

int TLineRun::anchorX() const
{
    ensureRun();
    return qRound(runX(std::clamp(control_.anchor(), runStart_, runEnd_)));
}

qreal TLineRun::ascent() const
{
    return layout_.lineAt(0).ascent();
}

qreal TLineRun::lineHeight() const
{
    return layout_.lineAt(0).height();
}

// --- Laying out the run ---------------------------------------------------------

void TLineRun::layoutRun(qsizetype start, qsizetype end) const
{
    runStart_ = start;
    runEnd_ = end;
    runValid_ = true;
    const qreal left = widthLeftOf(start, end);
    runPhase_ = left - std::floor(left);
    const QStringView run = QStringView(text()).sliced(start, end - start);
    const QString& preedit = control_.preedit();
    const bool preeditHere = !preedit.isEmpty() && control_.cursor() >= start && control_.cursor() <= end;
    runPreedit_ = preeditHere ? control_.cursor() : -1;
    // Marks of the directions of the text on either side of the run, so that
    // its characters take the directions they have in the whole line: the
    // numbers after a right-to-left word, say, which Qt's bidi algorithm
    // would otherwise order as if the line started with them.
    const TLineControl::Context context = control_.directionsAround(start, end);
    runPrefix_ = context.Before.isNull() ? 0 : 1;
    layout_.clearLayout();
    layout_.setText((runPrefix_ ? QString(context.Before) : QString()) + TLineControl::displayText(run) +
                    (context.After.isNull() ? QString() : QString(context.After)));
    layout_.setFont(font_);
    QTextOption option;
    option.setTextDirection(rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout_.setTextOption(option);
    const int preeditAt = int(control_.cursor() - start) + runPrefix_;
    layout_.setPreeditArea(preeditHere ? preeditAt : -1, preeditHere ? preedit : QString());
    QList<QTextLayout::FormatRange> formats;
    if (preeditHere)
        for (QTextLayout::FormatRange range : control_.preeditFormats())
        {
            range.start += preeditAt;
            formats.append(range);
        }
    layout_.setFormats(formats);
    layout_.beginLayout();
    layout_.createLine();
    layout_.endLayout();
    // The line's height follows the fonts that its characters need, as QLineEdit's does.
    runHeight_ = QFontMetrics(font_).boundingRect(run.toString() + (preeditHere ? preedit : QString())).height();
}

int TLineRun::layoutPosition(qsizetype position) const
{
    // The run's layout holds the mark before it, and the pre-edit text at the cursor.
    const int at = int(position - runStart_) + runPrefix_;
    return runPreedit_ >= 0 && position > runPreedit_ ? at + int(control_.preedit().size()) : at;
}

qsizetype TLineRun::textPosition(int layoutPosition) const
{
    // A position in the pre-edit text is where the text has the cursor; one
    // before or after a mark is the run's end there.
    const qsizetype position = std::clamp(runStart_ + layoutPosition - runPrefix_, runStart_,
                                          runEnd_ + qsizetype(runPreedit_ < 0 ? 0 : control_.preedit().size()));
    if (runPreedit_ < 0 || position <= runPreedit_)
        return position;
    return std::max(runPreedit_, position - control_.preedit().size());
}

int TLineRun::cursorLayoutPosition() const
{
    // The cursor shows where the input method has it in the pre-edit text.
    const qsizetype cursor = control_.cursor();
    return layoutPosition(cursor) + (cursor == runPreedit_ ? control_.preeditCursor() : 0);
}

qreal TLineRun::runX(qsizetype position) const
{
    // Where position keeps its place on screen as the text around it changes.
    // The end of a right-to-left line is its left end, whatever the direction
    // of its last characters; at the pre-edit text, its edge on the left of the
    // line, so that what is on that side stays while the input method composes.
    const QTextLine line = layout_.lineAt(0);
    if (rightToLeft() && position == text().size())
        return line.naturalTextRect().left() + runPhase_;
    const bool afterPreedit = position == runPreedit_ && rightToLeft();
    return line.cursorToX(layoutPosition(position) + (afterPreedit ? int(control_.preedit().size()) : 0)) + runPhase_;
}

TLineRun::ScrollAnchor TLineRun::pendingAnchor() const
{
    ScrollAnchor anchor = pendingAnchor_;
    if (anchor.LeftEnd)
        anchor = {rightToLeft() ? text().size() : 0, anchor.ScreenX, anchor.Whole};
    return anchor;
}

TLineRun::ScrollAnchor TLineRun::viewAnchor() const
{
    if (!runValid_)
        return pendingAnchor();
    return anchorAt(textPosition(layout_.lineAt(0).xToCursor(hscroll_ - runPhase_)));
}

TLineRun::ScrollAnchor TLineRun::anchorAt(qsizetype position) const
{
    if (!runValid_)
        return pendingAnchor();
    ScrollAnchor anchor;
    anchor.Whole = runIsWhole();
    if (inRun(position))
    {
        anchor.Position = position;
        anchor.ScreenX = qRound(runX(position)) - hscroll_;
    }
    return anchor;
}

void TLineRun::placeRun(qsizetype center, ScrollAnchor anchor) const
{
    const bool forward = control_.cursor() >= anchor.Position;
    const auto toRunEnds = [this](TTextWindow& window) {
        window.Start = runStartNear(window.Start);
        window.End = runEndNear(window.End);
    };
    LookAround(center, text().size(), InitialReach, toRunEnds, [&](const TTextWindow& window) -> std::optional<bool> {
        layoutRun(window.Start, window.End);
        if (anchor.Whole && runIsWhole())
            ; // the offset is from the start of the whole line already
        else if (anchor.Position >= runStart_ && anchor.Position <= runEnd_)
            hscroll_ = qRound(runX(anchor.Position)) - anchor.ScreenX;
        else
        {
            // Nothing on screen is in the new run: the cursor went out of view
            // on one side, and the next paint brings it to that edge.
            const int cursor = qRound(layout_.lineAt(0).cursorToX(cursorLayoutPosition()) + runPhase_);
            hscroll_ = forward != rightToLeft() ? cursor - (1 << 24) : cursor + 1;
        }
        if (runIsWhole() || runCovers(scrolled(hscroll_), width_))
            return true;
        return std::nullopt;
    });
}

qreal TLineRun::widthLeftOf(qsizetype start, qsizetype end) const
{
    // QLineEdit lays out the whole line, whose glyphs stand at fractions of a
    // pixel without hinting: the run stands at the fraction at which its
    // left end stands in the whole line. That is the width of the text left
    // of it, which runs from the start of the text in a left-to-right line
    // and from the end in a right-to-left one; it is measured once and then
    // grown and shrunk as the run moves.
    const bool rtl = rightToLeft();
    const qsizetype at = rtl ? end : start;
    if (measuredAt_ < 0 || measuredRightToLeft_ != rtl)
    {
        measured_ = rtl ? widthOf(at, text().size()) : widthOf(0, at);
        measuredRightToLeft_ = rtl;
    }
    else if ((at > measuredAt_) != rtl)
        measured_ += rtl ? widthOf(at, measuredAt_) : widthOf(measuredAt_, at);
    else
        measured_ -= rtl ? widthOf(measuredAt_, at) : widthOf(at, measuredAt_);
    measuredAt_ = at;
    return measured_;
}

qreal TLineRun::widthOf(qsizetype from, qsizetype to) const
{
    // In pieces cut after a blank, where no glyph leans on the next, so that
    // measuring a megabyte takes no more memory than laying out a run.
    constexpr qsizetype Piece = 4096;
    const QFontMetricsF metrics(font_);
    const QStringView whole = text();
    qreal width = 0;
    while (from < to)
    {
        qsizetype end = std::min(to, from + Piece);
        if (end < to)
        {
            const qsizetype blank = whole.sliced(from, end - from).lastIndexOf(u' ');
            end = blank > 0 ? from + blank + 1 : control_.graphemeBoundary(end, true);
        }
        width += metrics.horizontalAdvance(TLineControl::displayText(whole.sliced(from, end - from)));
        from = end;
    }
    return width;
}

qsizetype TLineRun::runStartNear(qsizetype position) const
{
    // A run starts at a character of the line's own direction, or at the
    // start of the text: what comes before it stands on its left, or on its
    // right in a right-to-left line, however the directions order the rest.
    // So the run holds whole any text of the other direction that it reaches
    // into, as the numbers that follow a right-to-left word in a
    // left-to-right line, which are drawn in reverse right up to that word.
    const qsizetype start = control_.graphemeBoundary(position, false);
    return std::max<qsizetype>(0, control_.nearestStrong(start + 1, 0, true).Index);
}

qsizetype TLineRun::runEndNear(qsizetype position) const
{
    const qsizetype end = control_.graphemeBoundary(position, true);
    const qsizetype strong = control_.nearestStrong(end, text().size(), true).Index;
    return strong < 0 ? text().size() : strong;
}

void TLineRun::ensureRun() const
{
    if (!inRun(control_.cursor()))
        placeRun(control_.cursor(), viewAnchor());
}

int TLineRun::scrolled(int offset) const
{
    // As QLineEdit::paintEvent (Qt 6.4) scrolls: just enough to show the
    // cursor, and never leaving empty room after the end of a line wider
    // than the view.
    const int cursorX = qRound(layout_.lineAt(0).cursorToX(cursorLayoutPosition()) + runPhase_);
    const int widthUsed = qRound(layout_.lineAt(0).naturalTextWidth() + runPhase_) + 1;
    if (leftClosed() && rightClosed() && widthUsed <= width_)
        return rightToLeft() ? widthUsed - width_ + 1 : 0;
    if (cursorX - offset >= width_)
        return cursorX - width_ + 1;
    if (cursorX - offset < 0 && (!rightClosed() || offset < widthUsed))
        return cursorX;
    if (rightClosed() && widthUsed - offset < width_)
        return widthUsed - width_ + 1;
    return leftClosed() ? std::max(0, offset) : offset;
}

bool TLineRun::runCovers(int offset, int margin) const
{
    const qreal runWidth = layout_.lineAt(0).naturalTextWidth() + runPhase_;
    return (leftClosed() || offset - margin >= 0) && (rightClosed() || offset + width_ + margin <= runWidth);
}

void TLineRun::scrollToCursor() const
{
    ensureRun();
    hscroll_ = scrolled(hscroll_);
    if (!runIsWhole() && !runCovers(hscroll_, width_ / 2))
    {
        // The view nears an end of the run: a new run around the middle of the view.
        const int middle = hscroll_ + width_ / 2;
        const qsizetype center = textPosition(layout_.lineAt(0).xToCursor(middle - runPhase_));
        placeRun(center, anchorAt(center));
        ensureRun();
        hscroll_ = scrolled(hscroll_);
    }
}

void TLineRun::draw(QPainter* painter, const QPointF& origin, const QRect& clip, const QPalette& palette,
                    int cursorWidth) const
{
    QList<QTextLayout::FormatRange> selections;
    const qsizetype from = std::max(control_.selectionStart(), runStart_);
    const qsizetype to = std::min(control_.selectionEnd(), runEnd_);
    if (control_.hasSelectedText() && from < to)
    {
        QTextLayout::FormatRange range;
        range.start = layoutPosition(from);
        range.length = layoutPosition(to) - range.start;
        range.format.setBackground(palette.brush(QPalette::Highlight));
        range.format.setForeground(palette.brush(QPalette::HighlightedText));
        selections.append(range);
    }
    layout_.draw(painter, origin, selections, clip);
    if (cursorWidth > 0)
        layout_.drawCursor(painter, origin, cursorLayoutPosition(), cursorWidth);
}
