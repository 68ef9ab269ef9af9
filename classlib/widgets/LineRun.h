// The run: the part of the edit's line that is laid out, the characters
// around the view, and where the view stands in the line. QLineEdit lays out
// its whole line in the QTextLayout of its QWidgetLineControl and scrolls it
// as it paints; the edit lays out only the run, so a paint, a blink of the
// cursor or a keystroke costs the same with a text of megabytes as with a few
// words, and places the run where the whole line would have it: at the
// fraction of a pixel its left end has there, and with the directions that
// the text beyond it gives its characters.
//
// Positions are the text's, x coordinates the line's on screen: 0 is where
// the view's line starts, scrolled as the edit shows it.
#pragma once

#include "LineControl.h"

#include <QFont>
#include <QTextLayout>

#include <optional>

class QPainter;
class QPalette;

class TLineRun
{
public:
    explicit TLineRun(const TLineControl& control);

    // The font the line is drawn in; a new one moves every glyph.
    const QFont& font() const { return font_; }
    void setFont(const QFont& font);
    // The width of the view's line.
    void setWidth(int width) { width_ = width; }

    // What the text's changes mean for the run: what stands left of a change
    // on screen stays there, as QLineEdit keeps its scroll offset.
    void textAboutToChange(qsizetype position, qsizetype length, qsizetype inserted);
    // A new text: its left end goes where the left end of the old one was.
    void textReplacing();
    // Laid out anew around the cursor, which keeps its place on screen: the
    // text composed or the line's direction changed.
    void invalidate();

    // Scrolls as QLineEdit::paintEvent (Qt 6.4) does: just enough to show the cursor.
    void scrollToCursor() const;
    // Where the line's left end stands left of the view, in whole pixels, and the fraction of the run's.
    int scroll() const { return hscroll_; }
    qreal phase() const { return runPhase_; }
    // The height the characters of the run need, and their ascent.
    int height() const { return runHeight_; }
    qreal ascent() const;
    // The height of the laid out line, which the cursor spans.
    qreal lineHeight() const;

    // The position nearest to x in the text as the next paint shows it.
    qsizetype positionAt(int x) const;
    // How far into the text an input method composes x points, -1 when not into it.
    int preeditOffsetAt(int x) const;
    // Where the cursor is drawn, and the anchor: an anchor beyond the run is
    // as far out of view as the run's end on its side.
    int cursorX() const;
    int anchorX() const;
    // Where position stands in the whole line laid out from its start, unscrolled (QWidgetLineControl::cursorToX,
    // Qt 6.4).
    qreal lineX(qsizetype position) const;

    // Draws the run at origin, the selection in the palette's colours and the cursor where asked.
    void draw(QPainter* painter, const QPointF& origin, const QRect& clip, const QPalette& palette,
              int cursorWidth) const;

private:
    // A place on screen that a new run keeps: Position is drawn at ScreenX.
    struct ScrollAnchor
    {
        qsizetype Position = -1;
        int ScreenX = 0;
        bool Whole = false;   // the run held the whole text: the scroll offset carries over as it is
        bool LeftEnd = false; // Position is the left end of the line, whichever end of the text that is
    };
    // The place that a change of Start..End leaves where it is on screen; After: past the change.
    struct Kept
    {
        qsizetype Position;
        bool After;
    };

    const QString& text() const { return control_.text(); }
    bool rightToLeft() const { return control_.rightToLeft(); }
    ScrollAnchor anchorForChange(qsizetype position, qsizetype length, qsizetype inserted) const;
    Kept keptByChange(qsizetype start, qsizetype end) const;
    void ensureRun() const;
    void placeRun(qsizetype center, ScrollAnchor anchor) const;
    void layoutRun(qsizetype start, qsizetype end) const;
    qsizetype runStartNear(qsizetype position) const;
    qsizetype runEndNear(qsizetype position) const;
    qreal widthLeftOf(qsizetype start, qsizetype end) const;
    qreal widthOf(qsizetype from, qsizetype to) const;
    int scrolled(int offset) const;
    bool runCovers(int offset, int margin) const;
    bool leftClosed() const { return rightToLeft() ? runEnd_ == text().size() : runStart_ == 0; }
    bool rightClosed() const { return rightToLeft() ? runStart_ == 0 : runEnd_ == text().size(); }
    bool runIsWhole() const { return runStart_ == 0 && runEnd_ == text().size(); }
    bool inRun(qsizetype position) const { return runValid_ && position >= runStart_ && position <= runEnd_; }
    ScrollAnchor anchorAt(qsizetype position) const;
    ScrollAnchor viewAnchor() const;
    ScrollAnchor pendingAnchor() const;
    int layoutPosition(qsizetype position) const;
    qsizetype textPosition(int layoutPosition) const;
    int cursorLayoutPosition() const;
    int layoutPositionAt(int x) const;
    qreal runX(qsizetype position) const;

    const TLineControl& control_;
    QFont font_;
    int width_ = 0;

    mutable QTextLayout layout_;
    mutable bool runValid_ = false;
    // Where the next run is to be placed on screen while there is none.
    ScrollAnchor pendingAnchor_{0, 0, true};
    // While a new text replaces the old one: where its left end goes.
    std::optional<ScrollAnchor> replacement_;
    mutable qsizetype runStart_ = 0;
    mutable qsizetype runEnd_ = 0;
    mutable int runPrefix_ = 0;         // 1 where the run's layout starts with a mark of the direction before it
    mutable qsizetype runPreedit_ = -1; // where the run's layout holds the pre-edit text, -1 when it does not
    mutable int runHeight_ = 0;
    mutable int hscroll_ = 0;
    mutable qreal runPhase_ = 0; // the fraction of a pixel at which the run's left end stands in the whole line
    // The width of the text left of measuredAt_ in a left-to-right line, right of it otherwise; -1 when unknown.
    mutable qsizetype measuredAt_ = -1;
    mutable qreal measured_ = 0;
    mutable bool measuredRightToLeft_ = false;
};
