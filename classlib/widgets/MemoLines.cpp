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

bool IsReserved(char16_t C)
{
    return (C | 1) == 0xFDD1; // U+FDD0 or U+FDD1
}

bool IsLineBreak(char16_t C)
{
    return (C == u'\n') | (C == u'\r') | (C == QChar::ParagraphSeparator);
}

// The index of the first character of Text from From on for which Is holds,
// else the length of Text.
template <typename Predicate>
qsizetype FindFirst(QStringView Text, qsizetype From, Predicate Is)
{
    const std::u16string_view units(Text.utf16(), static_cast<std::size_t>(Text.size()));
    return static_cast<qsizetype>(::FindFirst(units, static_cast<std::size_t>(From), Is));
}

TBreak BreakBefore(const QTextBlock& Block)
{
    return static_cast<TBreak>(Block.blockFormat().intProperty(BreakProperty));
}

QStringView Separator(TBreak Break)
{
    switch (Break)
    {
    case TBreak::Continuation: return u"";
    case TBreak::CarriageReturn: return u"\r";
    case TBreak::CrLf: return u"\r\n";
    case TBreak::ParagraphSeparator: return u"\u2029";
    case TBreak::LineFeed: break;
    }
    return u"\n";
}

bool StartsLine(const QTextBlock& Block)
{
    return Block == Block.document()->firstBlock() || BreakBefore(Block) != TBreak::Continuation;
}

// Where a block that starts at From of Line, a grapheme boundary, ends: at the
// last boundary within ChunkLength characters, or after a cluster longer than that.
qsizetype CutAfter(QStringView Line, qsizetype From)
{
    const qsizetype limit = From + TMemoLines::ChunkLength;
    // No cluster joins two characters below the combining marks (CR LF never reaches here).
    if (Line[limit - 1] < QChar(0x300) && Line[limit] < QChar(0x300))
        return limit;
    // The rules look back to the block's start at most and ahead one character, which may be a surrogate pair.
    const qsizetype window = std::min(TMemoLines::ChunkLength + 2, Line.size() - From);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, Line.sliced(From, window));
    finder.setPosition(TMemoLines::ChunkLength);
    if (finder.isAtBoundary())
        return limit;
    if (const qsizetype before = finder.toPreviousBoundary(); before > 0)
        return From + before;
    QTextBoundaryFinder rest(QTextBoundaryFinder::Grapheme, Line.sliced(From));
    rest.setPosition(TMemoLines::ChunkLength);
    return From + rest.toNextBoundary();
}

// Writes text at a cursor as the document holds it: one block separator per
// line break and per cut, the reserved characters as marked stand-ins; and
// keeps the breaks before each new block. The text goes in through a buffer
// of a bounded length, so that a long text is never held twice.
class TShownWriter
{
public:
    explicit TShownWriter(QTextCursor& Cursor) : cursor_(Cursor), plain_(Cursor.charFormat())
    {
        // The format Qt would give the text, without the mark of a stand-in next to it.
        plain_.clearProperty(StandsForProperty);
        buffer_.reserve(BufferLength + TMemoLines::ChunkLength + 1);
    }

    // Writes Piece, the next part of the text, as far as it is sure how: a
    // line break or a cut may depend on what follows, which is kept for the
    // next piece or for Finish.
    void write(QStringView Piece)
    {
        pending_ += Piece;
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

    void writePending(bool Last)
    {
        const QStringView source(pending_);
        qsizetype start = 0;
        for (;;)
        {
            const qsizetype end = FindFirst(source, start, IsLineBreak);
            if (end == source.size())
            {
                start += addLine(source.sliced(start), Last);
                break;
            }
            addLine(source.sliced(start, end - start), true);
            if (source[end] == u'\r' && end + 1 == source.size() && !Last)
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
    qsizetype addLine(QStringView Line, bool Complete)
    {
        qsizetype from = 0;
        while (Line.size() - from > TMemoLines::ChunkLength)
        {
            const qsizetype cut = CutAfter(Line, from);
            if (cut >= Line.size())
                break;
            addRun(Line.sliced(from, cut - from));
            addBreak(TBreak::Continuation);
            from = cut;
        }
        if (!Complete)
            return from;
        addRun(Line.sliced(from));
        return Line.size();
    }

    void addRun(QStringView Run)
    {
        for (qsizetype from = 0;;)
        {
            const qsizetype at = FindFirst(Run, from, IsReserved);
            buffer_ += Run.sliced(from, at - from);
            if (at == Run.size())
                break;
            flush();
            QTextCharFormat marked = plain_;
            marked.setProperty(StandsForProperty, Run[at].unicode());
            cursor_.insertText(StandIn, marked);
            from = at + 1;
        }
        if (buffer_.size() >= BufferLength)
            flush();
    }

    void addBreak(TBreak Break)
    {
        buffer_ += QChar::ParagraphSeparator;
        Breaks.push_back(Break);
        LineBreaks += Break == TBreak::Continuation ? 0 : 1;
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

QTextBlockFormat WithBreak(QTextBlockFormat Format, TBreak Break)
{
    if (Break == TBreak::LineFeed)
        Format.clearProperty(BreakProperty);
    else
        Format.setProperty(BreakProperty, static_cast<int>(Break));
    return Format;
}

// Gives the blocks after First the breaks before them, in order. Each new
// block took the format of the block it was cut from, CutFrom; the format
// changes once per run of blocks with the same break, not once per block.
void MarkBreaks(const QTextBlock& First, const std::vector<TBreak>& Breaks, const QTextBlockFormat& CutFrom)
{
    const auto inherited = static_cast<TBreak>(CutFrom.intProperty(BreakProperty));
    QTextBlock block = First.next();
    for (std::size_t i = 0; i < Breaks.size();)
    {
        QTextCursor run(block);
        std::size_t end = i + 1;
        for (; end < Breaks.size() && Breaks[end] == Breaks[i]; ++end)
            block = block.next();
        if (Breaks[i] != inherited)
        {
            run.setPosition(block.position(), QTextCursor::KeepAnchor);
            run.setBlockFormat(WithBreak(CutFrom, Breaks[i]));
        }
        block = block.next();
        i = end;
    }
}

// Characters From to To of Block as inserted, the stand-ins replaced.
QString BlockText(const QTextBlock& Block, int From, int To)
{
    QString text = Block.text().sliced(From, To - From);
    if (!text.contains(StandIn))
        return text;
    for (auto it = Block.begin(); !it.atEnd(); ++it)
    {
        const QTextFragment fragment = it.fragment();
        const QVariant standsFor = fragment.charFormat().property(StandsForProperty);
        if (!standsFor.isValid())
            continue;
        const int start = std::max(fragment.position() - Block.position(), From);
        const int end = std::min(fragment.position() - Block.position() + fragment.length(), To);
        for (int i = start; i < end; ++i)
            if (text[i - From] == StandIn)
                text[i - From] = QChar(standsFor.toInt());
    }
    return text;
}

} // namespace

TMemoLines::TMemoLines(QTextDocument* Document) : document_(Document)
{
    // Any change but this class's own leaves the count of lines to be found anew.
    changed_ = QObject::connect(Document, &QTextDocument::contentsChange, [this] { lineStarts_ = -1; });
}

TMemoLines::~TMemoLines()
{
    QObject::disconnect(changed_);
}

void TMemoLines::insert(QTextCursor& Cursor, QStringView Text)
{
    bool given = false;
    insert(Cursor, Text.size(), [&] {
        const QStringView piece = given ? QStringView() : Text;
        given = true;
        return piece;
    });
}

void TMemoLines::insert(QTextCursor& Cursor, qsizetype MostCharacters, const std::function<QStringView()>& Next)
{
    const int knownStarts = Cursor.hasSelection() ? -1 : lineStarts_;
    requireRoomFor(MostCharacters);
    Cursor.beginEditBlock();
    Cursor.removeSelectedText();
    const int start = Cursor.position();
    const QTextBlockFormat cutFrom = Cursor.blockFormat();
    TShownWriter shown(Cursor);
    for (QStringView piece = Next(); !piece.isEmpty(); piece = Next())
        shown.write(piece);
    shown.finish();
    MarkBreaks(document_->findBlock(start), shown.Breaks, cutFrom);
    Cursor.endEditBlock();
    lineStarts_ = knownStarts < 0 ? -1 : knownStarts + shown.LineBreaks;
}

void TMemoLines::requireRoomFor(qsizetype Characters)
{
    // The document's buffer, which may grow to twice the UTF-16 text it
    // takes, and its blocks, fragments and undo record.
    constexpr qsizetype BytesPerCharacter = 8;
    constexpr qsizetype BytesBeside = 1 << 20;
    const std::size_t room = static_cast<std::size_t>(Characters * BytesPerCharacter + BytesBeside);
    void* probe = std::malloc(room);
    if (probe == nullptr)
        throw std::bad_alloc();
    std::free(probe);
}

void TMemoLines::add(QStringView Line)
{
    QTextCursor cursor(document_);
    cursor.movePosition(QTextCursor::End);
    const QTextBlock last = document_->lastBlock();
    const bool lastLineOpen = last.length() > 1 || !StartsLine(last);
    QString text;
    text.reserve(Line.size() + 2);
    if (lastLineOpen)
        text += u'\n';
    text.append(Line).append(u'\n');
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

QString TMemoLines::line(int Index) const
{
    QString text;
    int line = -1;
    for (QTextBlock block = document_->firstBlock(); block.isValid(); block = block.next())
    {
        if (StartsLine(block) && ++line > Index)
            break;
        if (line == Index)
            text += BlockText(block, 0, block.length() - 1);
    }
    return text;
}

void TMemoLines::text(int From, int To, const std::function<void(QStringView)>& Piece) const
{
    for (QTextBlock block = document_->findBlock(From); block.isValid() && block.position() <= To; block = block.next())
    {
        if (block.position() > From)
            Piece(Separator(BreakBefore(block)));
        const int start = std::max(From - block.position(), 0);
        const int end = std::min(To - block.position(), block.length() - 1);
        Piece(BlockText(block, start, end));
    }
}

QString TMemoLines::text(int From, int To) const
{
    QString whole;
    text(From, To, [&](QStringView Piece) { whole += Piece; });
    return whole;
}

QString TMemoLines::text() const
{
    return text(0, document_->characterCount() - 1);
}

void TMemoLines::text(const std::function<void(QStringView)>& Piece) const
{
    text(0, document_->characterCount() - 1, Piece);
}
