#include "MemoLines.h"

#include "Scan_p.h"
#include "Utf8_p.h"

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

// The index of the first character of text from from on for which is holds,
// else the length of text.
template <typename Predicate>
qsizetype FindFirst(QStringView text, qsizetype from, Predicate is)
{
    const std::u16string_view units(text.utf16(), static_cast<std::size_t>(text.size()));
    return static_cast<qsizetype>(::FindFirst(units, static_cast<std::size_t>(from), is));
}

TBreak BreakOf(const QTextBlockFormat& format)
{
    return static_cast<TBreak>(format.intProperty(BreakProperty));
}

TBreak BreakBefore(const QTextBlock& block)
{
    return BreakOf(block.blockFormat());
}

QStringView Separator(TBreak brk)
{
    switch (brk)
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

QTextBlockFormat WithBreak(QTextBlockFormat format, TBreak brk)
{
    if (brk == TBreak::LineFeed)
        format.clearProperty(BreakProperty);
    else
        format.setProperty(BreakProperty, static_cast<int>(brk));
    return format;
}

// Where a block that starts at from of line, a grapheme boundary, ends: at the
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

// How much of a long text goes in at once.
constexpr qsizetype PieceLength = 65536;

// The length of the next piece of UTF-8 text, at most PieceLength bytes, ending where a character ends.
std::size_t Utf8PieceLength(std::string_view text)
{
    const auto most = static_cast<std::size_t>(PieceLength);
    std::size_t length = std::min(text.size(), most);
    while (length < text.size() && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length > 0 ? length : std::min(text.size(), most);
}

// The text of block from from to to, the stand-ins replaced, to piece: the
// block's own text where it holds none.
void BlockText(const QTextBlock& block, int from, int to, const std::function<void(QStringView)>& piece)
{
    QString text = block.text();
    if (!QStringView(text).sliced(from, to - from).contains(StandIn))
        return piece(QStringView(text).sliced(from, to - from));
    for (auto it = block.begin(); !it.atEnd(); ++it)
    {
        const QTextFragment fragment = it.fragment();
        const QVariant standsFor = fragment.charFormat().property(StandsForProperty);
        if (!standsFor.isValid())
            continue;
        const int start = fragment.position() - block.position();
        for (int i = start; i < start + fragment.length(); ++i)
            if (text[i] == StandIn)
                text[i] = QChar(standsFor.toInt());
    }
    piece(QStringView(text).sliced(from, to - from));
}

} // namespace

// Writes text at a cursor as the document holds it: a block per line and per
// cut, the reserved characters as marked stand-ins, and each block with the
// break before it in its format. The text goes in through a buffer of a
// bounded length, so that a long text is never held twice. Qt gives the
// blocks that a block separator in inserted text starts the format of the
// block it is inserted in, so a block with another break than the one before
// it is inserted with its own format, and those after it with the same break
// take it on: the breaks cost a step per change of break, not per block.
class TMemoLines::Writer
{
public:
    explicit Writer(QTextCursor& cursor)
        : cursor_(cursor), plain_(cursor.charFormat()), cutFrom_(cursor.blockFormat()), blockBreak_(BreakOf(cutFrom_))
    {
        // The format Qt would give the text, without the mark of a stand-in next to it.
        plain_.clearProperty(StandsForProperty);
        buffer_.reserve(BufferLength + TMemoLines::ChunkLength + 1);
        pending_.reserve(PieceLength + 2 * TMemoLines::ChunkLength);
    }

    // Writes text, as far as it is sure how: a line break or a cut may depend
    // on what follows, which is kept for the next text or for finish. Text
    // ends where a character ends.
    void write(QStringView text)
    {
        while (!text.isEmpty())
        {
            qsizetype length = std::min(text.size(), PieceLength);
            if (length < text.size() && text[length - 1].isHighSurrogate())
                --length; // a surrogate pair stays in one piece
            pending_ += text.first(length);
            text = text.sliced(length);
            writePending(false);
        }
    }

    // The same with UTF-8 text, decoded a piece at a time straight after what is pending.
    void writeUtf8(std::string_view text)
    {
        QStringDecoder decoder = Utf8Decoder();
        while (!text.empty())
        {
            const std::size_t length = Utf8PieceLength(text);
            const QByteArrayView piece(text.data(), static_cast<qsizetype>(length));
            const qsizetype start = pending_.size();
            pending_.resize(start + decoder.requiredSpace(piece.size()));
            const QChar* end = decoder.appendToBuffer(pending_.data() + start, piece);
            pending_.resize(end - pending_.constData());
            text.remove_prefix(length);
            writePending(false);
        }
    }

    // Writes what is left.
    void finish()
    {
        writePending(true);
        flush();
    }

    int lineBreaks() const { return lineBreaks_; }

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

    // Writes line, whole when it is complete, else up to its last cut that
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

    // A block separator, which Qt's document turns into a block of the
    // format that the block before it has, or where the break changes, a
    // place in the buffer for a block of its own format.
    void addBreak(TBreak brk)
    {
        if (brk == blockBreak_)
            buffer_ += QChar::ParagraphSeparator;
        else
            changes_.push_back({buffer_.size(), brk});
        blockBreak_ = brk;
        lineBreaks_ += brk == TBreak::Continuation ? 0 : 1;
    }

    void flush()
    {
        qsizetype from = 0;
        for (const TChange& change : changes_)
        {
            insertBuffered(from, change.At);
            cursor_.insertBlock(WithBreak(cutFrom_, change.Break), plain_);
            from = change.At;
        }
        insertBuffered(from, buffer_.size());
        changes_.clear();
        buffer_.resize(0); // keeps its room for what comes next
    }

    void insertBuffered(qsizetype from, qsizetype to)
    {
        // A view of the buffer: Qt's document copies what it inserts.
        if (to > from)
            cursor_.insertText(QString::fromRawData(buffer_.constData() + from, to - from), plain_);
    }

    // Where in the buffer a block with another break than the one before it starts.
    struct TChange
    {
        qsizetype At;
        TBreak Break;
    };

    QTextCursor& cursor_;
    QTextCharFormat plain_;
    const QTextBlockFormat cutFrom_; // the format of the block inserted in, which new blocks take on
    TBreak blockBreak_;              // the break before the block that the cursor is in once the buffer is in
    QString buffer_;
    std::vector<TChange> changes_;
    QString pending_; // the text not yet written
    int lineBreaks_ = 0;
};

TMemoLines::TMemoLines(QTextDocument* document) : document_(document)
{
    // Any change but this class's own leaves the count of lines and the cuts to be found anew.
    changed_ = QObject::connect(document, &QTextDocument::contentsChange, [this] {
        lineStarts_ = -1;
        cutsKnown_ = false;
    });
}

TMemoLines::~TMemoLines()
{
    QObject::disconnect(changed_);
}

void TMemoLines::insert(QTextCursor& cursor, QStringView text)
{
    insert(cursor, text.size(), [&](Writer& writer) { writer.write(text); });
}

void TMemoLines::insertUtf8(QTextCursor& cursor, std::string_view text)
{
    // UTF-16 takes at most as many units as UTF-8 bytes.
    insert(cursor, static_cast<qsizetype>(text.size()), [&](Writer& writer) { writer.writeUtf8(text); });
}

void TMemoLines::insert(QTextCursor& cursor, qsizetype mostCharacters, const std::function<void(Writer&)>& write)
{
    const int knownStarts = cursor.hasSelection() ? -1 : lineStarts_;
    requireRoomFor(mostCharacters);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    Writer writer(cursor);
    write(writer);
    writer.finish();
    cursor.endEditBlock();
    lineStarts_ = knownStarts < 0 ? -1 : knownStarts + writer.lineBreaks();
}

void TMemoLines::requireRoomFor(qsizetype characters)
{
    // The document's buffer, which may grow to twice the UTF-16 text it
    // takes, and its blocks, fragments and undo record. Asked of the
    // allocator, which takes it from what it holds free before it asks the
    // system for more, as the document will.
    constexpr qsizetype BytesPerCharacter = 8;
    constexpr qsizetype BytesBeside = 1 << 20;
    const auto room = static_cast<std::size_t>(characters * BytesPerCharacter + BytesBeside);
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
            BlockText(block, 0, block.length() - 1, [&](QStringView piece) { text += piece; });
    }
    return text;
}

void TMemoLines::text(int from, int to, const std::function<void(QStringView)>& piece) const
{
    QTextBlock block = document_->findBlock(from);
    for (int position = block.isValid() ? block.position() : 0; block.isValid() && position <= to;
         position += block.length(), block = block.next())
    {
        if (position > from)
            if (const QStringView separator = Separator(BreakBefore(block)); !separator.isEmpty())
                piece(separator);
        const int start = std::max(from - position, 0);
        const int end = std::min(to - position, block.length() - 1);
        if (end > start)
            BlockText(block, start, end, piece);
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

QString TMemoLines::readerText(int from, int to) const
{
    QString whole;
    for (QTextBlock block = document_->findBlock(from); block.isValid() && block.position() <= to; block = block.next())
    {
        if (block.position() > from && !isCutAt(block.position()))
            whole += u'\n';
        const int start = std::max(from - block.position(), 0);
        const int end = std::min(to - block.position(), block.length() - 1);
        if (end > start)
            BlockText(block, start, end, [&](QStringView piece) { whole += piece; });
    }
    return whole;
}

const std::vector<int>& TMemoLines::cuts() const
{
    if (!cutsKnown_)
    {
        cuts_.clear();
        for (QTextBlock block = document_->firstBlock().next(); block.isValid(); block = block.next())
            if (BreakBefore(block) == TBreak::Continuation)
                cuts_.push_back(block.position());
        cutsKnown_ = true;
    }
    return cuts_;
}

bool TMemoLines::isCutAt(int position) const
{
    return std::binary_search(cuts().begin(), cuts().end(), position);
}

int TMemoLines::offsetOf(int position) const
{
    const auto before = std::upper_bound(cuts().begin(), cuts().end(), position) - cuts().begin();
    return position - static_cast<int>(before);
}

int TMemoLines::positionOf(int offset) const
{
    // The k-th cut (from 0), at position p, stands at offset p - (k + 1):
    // the cuts at or before the offset, counted, lead to the position.
    const std::vector<int>& all = cuts();
    int low = 0;
    int high = static_cast<int>(all.size());
    while (low < high)
    {
        const int middle = (low + high) / 2;
        if (all[static_cast<std::size_t>(middle)] - (middle + 1) <= offset)
            low = middle + 1;
        else
            high = middle;
    }
    return offset + low;
}
