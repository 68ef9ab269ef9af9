// A window of a long text around a position, for the work that Qt does on a
// whole text and the edit does on a part of it: a cursor step, a grapheme
// boundary, the run laid out around the view, the word a screen reader asks
// for. The window grows until what is looked for does not stand where it cut
// the text, so that the answer is the one the whole text gives.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <optional>
#include <utility>

struct TTextWindow
{
    qsizetype Start = 0;
    qsizetype End = 0;
    qsizetype Length = 0; // of the whole text

    bool isWhole() const { return Start == 0 && End == Length; }
    // Whether a position found in the window may only be where the window cut the text.
    bool cutAt(qsizetype position) const
    {
        return (position == Start && Start > 0) || (position == End && End < Length);
    }
};

// Looks in windows of a text of the given length around position, reaching
// reach characters to either side at first and twice as far each time after,
// until look finds what it looks for. widen moves a window's ends to places
// where the text may be cut (between graphemes, say); look returns its answer
// for a window, or nothing where the answer may lie beyond the window, which
// it cannot do for the whole text.
template <class Widen, class Look>
auto LookAround(qsizetype position, qsizetype length, qsizetype reach, Widen&& widen, Look&& look)
{
    for (;; reach *= 2)
    {
        TTextWindow window{std::max<qsizetype>(0, position - reach), std::min(length, position + reach), length};
        widen(window);
        if (auto found = look(std::as_const(window)))
            return *std::move(found);
    }
}

// A window used as it is.
inline void AsCut(TTextWindow&) {}
