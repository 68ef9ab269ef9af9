// The lines of a memo and how they are kept in the blocks of its Qt text
// document; the only place that knows the scheme.
#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringView>

#include <functional>
#include <string_view>
#include <vector>

class QTextBlock;
class QTextCursor;
class QTextDocument;

// Qt lays out a block (a paragraph) whole, and only the blocks in view, so a
// line of megabytes in one block would take seconds to show. A long line is
// therefore cut into blocks of at most ChunkLength characters, each after the
// first marked as continuing the line; a cut falls only between grapheme
// clusters, so a single cluster longer than that keeps a block of its own
// length. On screen a cut shows as one early wrap, and the cursor takes one
// extra step over it.
//
// Every block records the line break before it (LF, CR, CR LF or U+2029), and
// U+FDD0 and U+FDD1, which Qt's document reserves as frame separators, are
// kept as a marked stand-in, so that the text comes back exactly as inserted.
// U+2028 separates lines on screen but stays inside its line, as Qt keeps it
// inside its block.
//
// What the memo holds as text has no cuts: a position in it (an offset, as
// screen readers count them) is a position of the document less the cuts
// before it.
class TMemoLines
{
public:
    static constexpr qsizetype ChunkLength = 1024;

    explicit TMemoLines(QTextDocument* document);
    ~TMemoLines();
    TMemoLines(const TMemoLines&) = delete;
    TMemoLines& operator=(const TMemoLines&) = delete;

    // Inserts text at cursor in place of its selection, one edit to undo.
    // Raises std::bad_alloc, before anything changes, when there is not room
    // enough for the document to take it.
    void insert(QTextCursor& cursor, QStringView text);
    // The same with UTF-8 text, converted in pieces as it goes in, so that it
    // is never held whole as UTF-16 beside the document.
    void insertUtf8(QTextCursor& cursor, std::string_view text);
    // Adds line as the last line, followed by a line break, starting a line of
    // its own after text that ends without one.
    void add(QStringView line);

    int count() const;
    // The line at index, or an empty text past the last line.
    QString line(int index) const;
    // The text between two positions of the document as inserted: a cut
    // inside a line is no line break.
    QString text(int from, int to) const;
    QString text() const;
    // The same, in pieces as the document holds them, for a text too long to hold twice.
    void text(int from, int to, const std::function<void(QStringView)>& piece) const;
    void text(const std::function<void(QStringView)>& piece) const;

    // The text between two positions of the document as QPlainTextEdit gives
    // a screen reader the text of its document: every line break a line feed,
    // but with no cuts, and each stand-in the character it stands for.
    QString readerText(int from, int to) const;
    // The offset in the memo's text of a position of the document, and back:
    // a position at the end of a block before a cut and the one at the start
    // of the block after it stand at the same offset, the second one's.
    int offsetOf(int position) const;
    int positionOf(int offset) const;
    // True where a cut lies before the block that starts at position.
    bool isCutAt(int position) const;

    // Raises std::bad_alloc unless the document could take characters more
    // now. Qt's text document does not survive an allocation that fails while
    // it changes (it goes on with the null pointer), so a change makes sure
    // of its room before it starts, and leaves the memo as it was otherwise.
    static void requireRoomFor(qsizetype characters);

private:
    class Writer;
    void insert(QTextCursor& cursor, qsizetype mostCharacters, const std::function<void(Writer&)>& write);
    int countLineStarts() const;
    // The positions where the blocks after cuts start, in order, found anew after any change.
    const std::vector<int>& cuts() const;

    QTextDocument* document_;
    mutable int lineStarts_ = -1; // blocks that begin a line; -1 when unknown
    mutable std::vector<int> cuts_;
    mutable bool cutsKnown_ = false;
    QMetaObject::Connection changed_;
};
