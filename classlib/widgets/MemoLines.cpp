#include "MemoLines.h"

#include "Scan_p.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// What comes before a block: the kind of line break, or none for a block that
// continues the line. Kept in the block format, which undo and redo restore
// and which a block's merge with the one before drops along with the break.
enum class TBreak { LineFeed, Continuation, CarriageReturn, CrLf, ParagraphSeparator };

constexpr int BreakProperty = QTextFormat::UserProperty;
// The character that a stand-in holds the place of, in its character format.
constexpr int StandsForProperty = QTextFormat::UserProperty + 1;
// A noncharacter: Qt never inserts it for a key press (it is not printable),
// so typed text that takes on a stand-in's format is never taken for one.
constexpr QChar StandIn(0xFDD2);

bool IsReserved(char16_t c)
{
    return (c | 1) == 0xFDD1; // U+FDD0 or U+FDD1
}

bool IsLineBreak(char16_t c)
{
    return (c == u'\n') | (c == u'\r') | (c == QChar::ParagraphSeparator);
}

// The index of the first character of Text from From on for which Is holds,
// else the length of Text.
template <typename Predicate>
qsizetype FindFirst(QStringView text, qsizetype from, Predicate is)
{
    const std::u16string_view units(text.utf16(), static_cast<std::size_t>(text.size()));
    return static_cast<qsizetype>(::FindFirst(units, static_cast<std::size_t>(from), is));
}

TBreak BreakBefore(const QTextBlock& block)
{
    return static_cast<TBreak>(block.blockFormat().intProperty(BreakProperty));
}

QStringView Separator(TBreak lineBreak)
{
    switch (lineBreak)
    {
    case TBreak::Continuation: return u"";
    case TBreak::CarriageReturn: return u"\r";
    case TBreak::CrLf: return u"\r\n";
    case TBreak::ParagraphSeparator: return u"\u2029";
    case TBreak::LineFeed: break;
    }
    return u"\n";
}

bool StartsLine(const QTextBlock& block)
{
    return block == block.document()->firstBlock() || BreakBefore(block) != TBreak::Continuation;
}

// Where a block that starts at From of Line, a grapheme boundary, ends: at the
// last boundary within ChunkLength characters, or after a cluster longer than that.
qsizetype CutAfter(QStringView line, qsizetype from)
{
    const qsizetype limit = from + TMemoLines::ChunkLength;
    // No cluster joins two characters below the combining marks (CR LF never reaches here).
    if (line[limit - 1] < QChar(0x300) && line[limit] < QChar(0x300))
        return limit;
    // The rules look back to the block's start at most and ahead one character, which may be a surrogate pair.
    const qsizetype window = std::min(TMemoLines::ChunkLength + 2, line.size() - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line.sliced(from, window));
    finder.setPosition(TMemoLines::ChunkLength);
    if (finder.isAtBoundary())
        return limit;
    if (const qsizetype before = finder.toPreviousBoundary(); before > 0)
        return from + before;
    QTextBoundaryFinder rest(QTextBoundaryFinder::Grapheme, line.sliced(from));
    rest.setPosition(TMemoLines::ChunkLength);
    return from + rest.toNextBoundary();
}

// Writes text at a cursor as the document holds it: one block separator per
// line break and per cut, the reserved characters as marked stand-ins; and
// keeps the breaks before each new block. The text goes in through a buffer
// of a bounded length, so that a long text is never held twice.
class TShownWriter
{
public:
    explicit TShownWriter(QTextCursor& cursor) : cursor_(cursor), plain_(cursor.charFormat())
    {
        // The format Qt would give the text, without the mark of a stand-in next to it.
        plain_.clearProperty(StandsForProperty);
        buffer_.reserve(BufferLength + TMemoLines::ChunkLength + 1);
    }

    // Writes Piece, the next part of the text, as far as it is sure how: a
    // line break or a cut may depend on what follows, which is kept for the
    // next piece or for Finish.
    void write(QStringView piece)
    {
        pending_ += piece;
        writePending(false);
    }

    // Writes what is left.
    void finish()
    {
        writePending(true);
        flush();
    }

    std::vector<TBreak> Breaks;
    int LineBreaks = 0;

private:
    static constexpr qsizetype BufferLength = 65536;

    void writePending(bool last)
    {
        const QStringView source(pending_);
        qsizetype start = 0;
        for (;;)
        {
            const qsizetype end = FindFirst(source, start, IsLineBreak);
            if (end == source.size())
            {
                start += addLine(source.sliced(start), last);
                break;
            }
            addLine(source.sliced(start, end - start), true);
            if (source[end] == u'\r' && end + 1 == source.size() && !last)
            {
                start = end; // a line feed may follow in the next piece
                break;
            }
            const bool crLf = source[end] == u'\r' && end + 1 < source.size() && source[end + 1] == u'\n';
            addBreak(crLf                   ? TBreak::CrLf
                     : source[end] == u'\n' ? TBreak::LineFeed
                     : source[end] == u'\r' ? TBreak::CarriageReturn
                                            : TBreak::ParagraphSeparator);
            start = end + (crLf ? 2 : 1);
        }
        pending_.remove(0, start);
    }

    // Writes Line, whole when it is Complete, else up to its last cut that
    // what follows cannot move; returns the length written. (A piece ends
    // where a character ends, and whether a cluster goes on past a cut
    // depends on the character after the cut only.)
    qsizetype addLine(QStringView line, bool complete)
    {
        qsizetype from = 0;
        while (line.size() - from > TMemoLines::ChunkLength)
        {
            const qsizetype cut = CutAfter(line, from);
            if (cut >= line.size())
                break;
            addRun(line.sliced(from, cut - from));
            addBreak(TBreak::Continuation);
            from = cut;
        }
        if (!complete)
            return from;
        addRun(line.sliced(from));
        return line.size();
    }

    void addRun(QStringView run)
    {
        for (qsizetype from = 0;;)
        {
            const qsizetype at = FindFirst(run, from, IsReserved);
            buffer_ += run.sliced(from, at - from);
            if (at == run.size())
                break;
            flush();
            QTextCharFormat marked = plain_;
            marked.setProperty(StandsForProperty, run[at].unicode());
            cursor_.insertText(StandIn, marked);
            from = at + 1;
        }
        if (buffer_.size() >= BufferLength)
            flush();
    }

    void addBreak(TBreak lineBreak)
    {
        buffer_ += QChar::ParagraphSeparator;
        Breaks.push_back(lineBreak);
        LineBreaks += lineBreak == TBreak::Continuation ? 0 : 1;
    }

    void flush()
    {
        if (buffer_.isEmpty())
            return;
        cursor_.insertText(buffer_, plain_);
        buffer_.clear();
    }

    QTextCursor& cursor_;
    QTextCharFormat plain_;
    QString buffer_;
    QString pending_; // the text not yet written
};

QTextBlockFormat WithBreak(QTextBlockFormat format, TBreak lineBreak)
{
    if (lineBreak == TBreak::LineFeed)
        format.clearProperty(BreakProperty);
    else
        format.setProperty(BreakProperty, static_cast<int>(lineBreak));
    return format;
}

// Gives the blocks after First the breaks before them, in order. Each new
// block took the format of the block it was cut from, CutFrom; the format
// changes once per run of blocks with the same break, not once per block.
void MarkBreaks(const QTextBlock& first, const std::vector<TBreak>& breaks, const QTextBlockFormat& cutFrom)
{
    const auto inherited = static_cast<TBreak>(cutFrom.intProperty(BreakProperty));
    QTextBlock block = first.next();
    for (std::size_t i = 0; i < breaks.size();)
    {
        QTextCursor run(block);
        std::size_t end = i + 1;
        for (; end < breaks.size() && breaks[end] == breaks[i]; ++end)
            block = block.next();
        if (breaks[i] != inherited)
        {
            run.setPosition(block.position(), QTextCursor::KeepAnchor);
            run.setBlockFormat(WithBreak(cutFrom, breaks[i]));
        }
        block = block.next();
        i = end;
    }
}

// Characters From to To of Block as inserted, the stand-ins replaced.
QString BlockText(const QTextBlock& block, int from, int to)
{
    QString text = block.text().sliced(from, to - from);
    if (!text.contains(StandIn))
        return text;
    for (auto it = block.begin(); !it.atEnd(); ++it)
    {
        const QTextFragment fragment = it.fragment();
        const QVariant standsFor = fragment.charFormat().property(StandsForProperty);
        if (!standsFor.isValid())
            continue;
        const int start = std::max(fragment.position() - block.position(), from);
        const int end = std::min(fragment.position() - block.position() + fragment.length(), to);
        for (int i = start; i < end; ++i)
            if (text[i - from] == StandIn)
                text[i - from] = QChar(standsFor.toInt());
    }
    return text;
}

} // namespace

TMemoLines::TMemoLines(QTextDocument* document) : document_(document)
{
    // Any change but this class's own leaves the count of lines to be found anew.
    changed_ = QObject::connect(document, &QTextDocument::contentsChange, [this] { lineStarts_ = -1; });
}

TMemoLines::~TMemoLines()
{
    QObject::disconnect(changed_);
}

void TMemoLines::insert(QTextCursor& cursor, QStringView text)
{
    bool given = false;
    insert(cursor, text.size(), [&] {
        const QStringView piece = given ? QStringView() : text;
        given = true;
        return piece;
    });
}

void TMemoLines::insert(QTextCursor& cursor, qsizetype mostCharacters, const std::function<QStringView()>& next)
{
    const int knownStarts = cursor.hasSelection() ? -1 : lineStarts_;
    requireRoomFor(mostCharacters);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const int start = cursor.position();
    const QTextBlockFormat cutFrom = cursor.blockFormat();
    TShownWriter shown(cursor);
    for (QStringView piece = next(); !piece.isEmpty(); piece = next())
        shown.write(piece);
    shown.finish();
    MarkBreaks(document_->findBlock(start), shown.Breaks, cutFrom);
    cursor.endEditBlock();
    lineStarts_ = knownStarts < 0 ? -1 : knownStarts + shown.LineBreaks;
}

void TMemoLines::requireRoomFor(qsizetype characters)
{
    // The document's buffer, which may grow to twice the UTF-16 text it
    // takes, and its blocks, fragments and undo record.
    constexpr qsizetype BytesPerCharacter = 8;
    constexpr qsizetype BytesBeside = 1 << 20;
    const std::size_t room = static_cast<std::size_t>(characters * BytesPerCharacter + BytesBeside);
    void* probe = std::malloc(room);
    if (probe == nullptr)
        throw std::bad_alloc();
    std::free(probe);
}

void TMemoLines::add(QStringView line)
{
    QTextCursor cursor(document_);
    cursor.movePosition(QTextCursor::End);
    const QTextBlock last = document_->lastBlock();
    const bool lastLineOpen = last.length() > 1 || !StartsLine(last);
    QString text;
    text.reserve(line.size() + 2);
    if (lastLineOpen)
        text += u'\n';
    text.append(line).append(u'\n');
    insert(cursor, text);
}

int TMemoLines::count() const
{
    if (lineStarts_ < 0)
        lineStarts_ = countLineStarts();
    // The empty block after the last line break is no line.
    const QTextBlock last = document_->lastBlock();
    return lineStarts_ - (last.length() == 1 && StartsLine(last) ? 1 : 0);
}

int TMemoLines::countLineStarts() const
{
    int starts = 0;
    for (QTextBlock block = document_->firstBlock(); block.isValid(); block = block.next())
        starts += StartsLine(block) ? 1 : 0;
    return starts;
}

QString TMemoLines::line(int index) const
{
    QString text;
    int line = -1;
    for (QTextBlock block = document_->firstBlock(); block.isValid(); block = block.next())
    {
        if (StartsLine(block) && ++line > index)
            break;
        if (line == index)
            text += BlockText(block, 0, block.length() - 1);
    }
    return text;
}

void TMemoLines::text(int from, int to, const std::function<void(QStringView)>& piece) const
{
    for (QTextBlock block = document_->findBlock(from); block.isValid() && block.position() <= to; block = block.next())
    {
        if (block.position() > from)
            piece(Separator(BreakBefore(block)));
        const int start = std::max(from - block.position(), 0);
        const int end = std::min(to - block.position(), block.length() - 1);
        piece(BlockText(block, start, end));
    }
}

QString TMemoLines::text(int from, int to) const
{
    QString whole;
    text(from, to, [&](QStringView piece) { whole += piece; });
    return whole;
}

QString TMemoLines::text() const
{
    return text(0, document_->characterCount() - 1);
}

void TMemoLines::text(const std::function<void(QStringView)>& piece) const
{
    text(0, document_->characterCount() - 1, piece);
}
