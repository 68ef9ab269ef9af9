// The memo's lines: long lines are kept whole however the memo stores them,
// and typing and pasting into them edit the text the user sees.
#include "Support.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using Memo = Form1Test;

std::string Letters(std::size_t Length, char First = 'a')
{
    std::string text;
    for (std::size_t i = 0; i < Length; ++i)
        text += static_cast<char>(First + i % 26);
    return text;
}

TEST_F(Memo, KeepsLongLinesWhole)
{
    const std::string longLine = Letters(5000);
    const std::string wideLine = "\xF0\x9F\x98\x80" + Letters(2000) + "\xE4\xB8\xAD"; // characters of every width
    Form->Memo1->Lines->Add("short");
    Form->Memo1->Lines->Add(longLine);
    Form->Memo1->Lines->Add(wideLine);
    Form->Memo1->Lines->Add("");
    EXPECT_EQ(Form->Memo1->Lines->Count(), 4);
    EXPECT_EQ(Form->Memo1->Lines->Strings(1), longLine);
    EXPECT_EQ(Form->Memo1->Lines->Strings(2), wideLine);
    EXPECT_EQ(Form->Memo1->Lines->Strings(3), "");
    EXPECT_EQ(Form->Memo1->GetText(), "short\n" + longLine + "\n" + wideLine + "\n\n");
}

TEST_F(Memo, AddStartsANewLineAfterTextTypedWithoutABreak)
{
    TypeInto(Form->Memo1, "typed");
    EXPECT_EQ(Form->Memo1->Lines->Add("added"), 1);
    EXPECT_EQ(Form->Memo1->GetText(), "typed\nadded\n");
}

TEST_F(Memo, ReturnInsideALongLineBreaksItExactlyThere)
{
    const std::string longLine = Letters(3000);
    Form->Memo1->Lines->Add(longLine);
    auto* editor = static_cast<QPlainTextEdit*>(Form->Memo1->Handle());
    editor->setFocus();
    // From the end of the document: over the last line break, then 500 characters back.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 501; ++i)
        QTest::keyClick(editor, Qt::Key_Left);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "X");
    EXPECT_EQ(Form->Memo1->GetText(), longLine.substr(0, 2500) + "\nX" + longLine.substr(2500) + "\n");
    EXPECT_EQ(Form->Memo1->Lines->Count(), 2);
}

TEST_F(Memo, PastedTextKeepsItsLineBreaks)
{
    const std::string longLine = Letters(2500, 'A');
    QApplication::clipboard()->setText(QString::fromStdString("one\n" + longLine + "\nthree"));
    auto* editor = static_cast<QPlainTextEdit*>(Form->Memo2->Handle());
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Form->Memo2->GetText(), "one\n" + longLine + "\nthree");
    EXPECT_EQ(Form->Memo2->Lines->Strings(1), longLine);
    EXPECT_EQ(Form->Memo2->Lines->Count(), 3);
}

// --- Copying the memos' text out -------------------------------------------

// Whether two long texts are the same; if not, where they first differ.
testing::AssertionResult SameText(const QString& Actual, const QString& Expected)
{
    if (Actual == Expected)
        return testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < Actual.size() && at < Expected.size() && Actual[at] == Expected[at])
        ++at;
    const auto codeAt = [at](const QString& Text) {
        return at < Text.size() ? QString::asprintf("U+%04X", Text[at].unicode()).toStdString() : "the end";
    };
    return testing::AssertionFailure() << "the texts differ at " << at << ": " << codeAt(Actual) << " instead of "
                                       << codeAt(Expected) << " (lengths " << Actual.size() << " and "
                                       << Expected.size() << ")";
}

// A value of 100,000 characters: Head, then letters with AtCut where the memos
// cut the lines that hold the value.
struct LongValueCase : TableCase
{
    std::u16string Head;
    std::u16string AtCut;
};

QString LongValue(const LongValueCase& Case)
{
    constexpr qsizetype Length = 100'000;
    constexpr qsizetype CutAt = 1019; // a little before 1024 less "<L1>" and "L1:"
    // A view keeps a leading U+FEFF, which QString::fromStdU16String would take for a byte-order mark.
    QString value = QStringView(Case.Head).toString();
    while (value.size() < CutAt)
        value += QChar(static_cast<char16_t>(u'a' + value.size() % 26));
    value += QStringView(Case.AtCut).toString();
    while (value.size() < Length)
        value += QChar(static_cast<char16_t>(u'a' + value.size() % 26));
    return value;
}

class MemoCopy : public Form1Test, public testing::WithParamInterface<LongValueCase>
{
protected:
    void SetUp() override
    {
        Form1Test::SetUp();
        Value = LongValue(GetParam());
        PasteInto(Form->Edit1, Value);
        Click(Form->BitBtn1);
        QApplication::clipboard()->clear();
    }

    // The record document as Memo1 shows it: line breaks in the value are character references.
    QString Memo1Text() const
    {
        QString value = Value;
        value.replace(u'\r', QStringLiteral("&#xD;"))
            .replace(u'\n', QStringLiteral("&#xA;"))
            .replace(QChar::LineSeparator, QStringLiteral("&#x2028;"))
            .replace(QChar::ParagraphSeparator, QStringLiteral("&#x2029;"));
        return "<?xml version=\"1.0\" encoding=\"Big5\"?>\n<Data>\n<L1>" + value + "</L1>\n<L2>Edit2</L2>\n</Data>\n";
    }

    QString Memo2Text() const { return "L1:" + Value + "\nL2:Edit2\n"; }

    QString Value;
};

// Selects the whole of Memo with keys, then presses Ctrl with Key; returns
// what the clipboard then holds, which must be plain text only.
QString SelectAllAndPress(TMemo* Memo, Qt::Key Key)
{
    QWidget* editor = Memo->Handle();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Key, Qt::ControlModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    EXPECT_EQ(data->formats().join(u' ').toStdString(), "text/plain");
    return data->text();
}

TEST_P(MemoCopy, BothMemosHoldTheValueAsTyped)
{
    EXPECT_TRUE(SameText(QString::fromStdString(Form->Memo1->GetText()), Memo1Text()));
    EXPECT_EQ(Form->Memo1->Lines->Count(), 5);
    EXPECT_TRUE(SameText(QString::fromStdString(Form->Memo2->GetText()), Memo2Text()));
    // Memo2 starts a line at each line break of the value, a CR LF being one; U+2028 stays inside its line.
    const qsizetype breaks =
        Value.count(u'\n') + Value.count(u'\r') - Value.count(u"\r\n") + Value.count(QChar::ParagraphSeparator);
    EXPECT_EQ(Form->Memo2->Lines->Count(), 2 + breaks);
}

TEST_P(MemoCopy, CopyGivesEachMemosTextExactly)
{
    EXPECT_TRUE(SameText(SelectAllAndPress(Form->Memo1, Qt::Key_C), Memo1Text()));
    EXPECT_TRUE(SameText(SelectAllAndPress(Form->Memo2, Qt::Key_C), Memo2Text()));
}

TEST_P(MemoCopy, CutGivesTheTextAndLeavesTheMemoEmpty)
{
    EXPECT_TRUE(SameText(SelectAllAndPress(Form->Memo2, Qt::Key_X), Memo2Text()));
    EXPECT_EQ(Form->Memo2->GetText(), "");
    EXPECT_EQ(Form->Memo2->Lines->Count(), 0);
}

// Selects the whole of Memo and starts dragging the selection with the mouse;
// returns what the drag carries. Qt's offscreen platform ends every drag at
// once without a drop, so the data is read off the drag object, which lives
// on until the events are next processed.
const QMimeData* DragAll(TMemo* Memo)
{
    auto* editor = static_cast<QPlainTextEdit*>(Memo->Handle());
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QWidget* viewport = editor->viewport();
    const QPoint inText(10, 10);
    QTest::mousePress(viewport, Qt::LeftButton, {}, inText);
    QTest::mouseMove(viewport, inText + QPoint(QApplication::startDragDistance() + 5, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, inText);
    const auto* drag = editor->findChild<QDrag*>();
    return drag != nullptr ? drag->mimeData() : nullptr;
}

TEST_P(MemoCopy, DragCarriesTheTextExactly)
{
    const QMimeData* dragged = DragAll(Form->Memo2);
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->formats().join(u' ').toStdString(), "text/plain");
    EXPECT_TRUE(SameText(dragged->text(), Memo2Text()));
}

INSTANTIATE_TEST_SUITE_P(Memo, MemoCopy,
                         testing::Values(LongValueCase{"NoBreakSpaces", u"", u"\u00A0\u00A0\u00A0"},
                                         LongValueCase{"LineSeparator", u"", u"\u2028\u2028\u2028"},
                                         LongValueCase{"ParagraphSeparator", u"", u"\u2029\u2029\u2029"},
                                         LongValueCase{"ReservedNoncharacters", u"\uFDD1", u"\uFDD0\uFDD1\uFDD0"},
                                         LongValueCase{"LeadingByteOrderMark", u"\uFEFF", u""},
                                         LongValueCase{"CombiningMarks", u"", u"e\u0301\u0302\u0303\u0304"},
                                         LongValueCase{"CrLf", u"", u"\r\n"},
                                         LongValueCase{"LfCrAndCr", u"\r", u"\n\r"}),
                         CaseName{});

// --- Where long lines are cut ----------------------------------------------

// A line whose first cut would fall inside a cluster: Before letters, then the clusters.
struct ClusterCase : TableCase
{
    qsizetype Before;
    std::vector<std::u16string> Clusters;
};

class MemoCut : public Form1Test, public testing::WithParamInterface<ClusterCase>
{
};

// Selecting from the start of the line one step at a time, no selection ends
// inside a cluster: a cut inside one would be a step of its own.
TEST_P(MemoCut, NeverFallsInsideAGraphemeCluster)
{
    QString line = QString::fromStdString(Letters(GetParam().Before));
    std::vector<qsizetype> inside;
    for (const std::u16string& cluster : GetParam().Clusters)
    {
        for (qsizetype i = 1; i < static_cast<qsizetype>(cluster.size()); ++i)
            inside.push_back(line.size() + i);
        line += QStringView(cluster).toString();
    }
    const qsizetype end = line.size();
    line += u"zzzz";
    Form->Memo1->Lines->Add(line.toStdString());
    QWidget* editor = Form->Memo1->Handle();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    for (qsizetype i = 0; i < GetParam().Before - 2; ++i)
        QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
    for (qsizetype copied = 0; copied < end;)
    {
        QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
        const QString selected = QApplication::clipboard()->text();
        ASSERT_TRUE(line.startsWith(selected));
        copied = selected.size();
        EXPECT_EQ(std::count(inside.begin(), inside.end(), copied), 0) << "a selection ends at " << copied;
    }
    EXPECT_EQ(Form->Memo1->Lines->Strings(0), line.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Memo, MemoCut,
    testing::Values(ClusterCase{"CombiningMarks", 1021, {u"e\u0301\u0302\u0303\u0304"}},
                    ClusterCase{"EmojiZwjSequence", 1020, {u"\U0001F468\u200D\U0001F469\u200D\U0001F467"}},
                    ClusterCase{"SecondOfTwoFlags", 1018, {u"\U0001F1F9\U0001F1FC", u"\U0001F1EF\U0001F1F5"}}),
    CaseName{});

// --- Texts that go in and out in pieces ------------------------------------

// The blocks of a memo's document: the text of each and the break before it.
std::vector<std::pair<QString, int>> Blocks(const TMemo* Memo)
{
    std::vector<std::pair<QString, int>> blocks;
    const QTextDocument* document = static_cast<QPlainTextEdit*>(Memo->Handle())->document();
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next())
        blocks.emplace_back(block.text(), block.blockFormat().intProperty(QTextFormat::UserProperty));
    return blocks;
}

struct PiecesCase : TableCase
{
    std::string Text; // UTF-8, which the memo converts in pieces of 65536 bytes
};

class MemoPieces : public Form1Test, public testing::WithParamInterface<PiecesCase>
{
};

// A long text set as the memo's lines is laid out in the same blocks as the
// same text pasted whole, wherever the pieces end, and comes back as it went in.
TEST_P(MemoPieces, AreLaidOutAsTheWholeText)
{
    const std::string& text = GetParam().Text;
    Form->Memo1->Lines->SetText(text);
    PasteInto(Form->Memo2, QString::fromStdString(text));
    EXPECT_TRUE(Blocks(Form->Memo1) == Blocks(Form->Memo2));
    EXPECT_TRUE(Form->Memo1->GetText() == text);
    EXPECT_EQ(Form->Memo1->Lines->Count(), Form->Memo2->Lines->Count());
}

// Text of Length bytes of letters, then Tail.
std::string LettersThen(std::size_t Length, const std::string& Tail)
{
    return Letters(Length) + Tail;
}

std::string Repeated(const std::string& Text, int Times)
{
    std::string repeated;
    for (int i = 0; i < Times; ++i)
        repeated += Text;
    return repeated;
}

INSTANTIATE_TEST_SUITE_P(
    Memo, MemoPieces,
    testing::Values(
        PiecesCase{"CrLfAcrossPieces", LettersThen(65535, "\r\n") + Letters(3000) + "\r"},
        PiecesCase{"CrAtTheEndOfAPiece", LettersThen(65535, "\rx") + Letters(70000)},
        PiecesCase{"MarkRightAfterAPieceThatEndsABlock", LettersThen(65536, "\xCC\x81") + Letters(3000)},
        PiecesCase{"ClusterAcrossPieces", LettersThen(65533, "e\xCC\x81\xCC\x82\xCC\x83\xCC\x84") + Letters(70000)},
        PiecesCase{"LongClusterAcrossPieces", LettersThen(65000, "e" + Repeated("\xCC\x81", 1500)) + Letters(1000)},
        PiecesCase{"ReservedCharacterAcrossPieces", LettersThen(65535, "\xEF\xB7\x90") + Letters(5000)},
        PiecesCase{"WideCharacters",
                   [] {
                       std::string wide;
                       for (int i = 0; i < 100000; ++i)
                           wide += i % 7 == 6 ? "\xF0\x9F\x98\x80" : "\xE4\xB8\xAD";
                       return wide;
                   }()},
        PiecesCase{"ManyShortLines", Repeated("line\n\xE4\xB8\xAD\r\n", 20000)}),
    CaseName{});

// --- Editing keeps the lines --------------------------------------------------

TEST_F(Memo, CountFollowsTheUsersEditsAndTheirUndo)
{
    Form->Memo1->Lines->Add("one");
    Form->Memo1->Lines->Add("two");
    QWidget* editor = Form->Memo1->Handle();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Up);
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(Form->Memo1->Lines->Count(), 1);
    EXPECT_EQ(Form->Memo1->Lines->Strings(0), "onetwo");
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Form->Memo1->Lines->Count(), 2);
    EXPECT_EQ(Form->Memo1->Lines->Add("three"), 2);
    EXPECT_EQ(Form->Memo1->GetText(), "one\ntwo\nthree\n");
}

TEST_F(Memo, UndoAndRedoOfAPasteKeepALongLineWhole)
{
    const std::string longLine = Letters(3000);
    QApplication::clipboard()->setText(QString::fromStdString(longLine));
    QWidget* editor = Form->Memo2->Handle();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Form->Memo2->GetText(), "");
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Form->Memo2->GetText(), longLine);
    EXPECT_EQ(Form->Memo2->Lines->Count(), 1);
}

TEST_F(Memo, TextAnInputMethodCommitsKeepsItsLinesAndCharacters)
{
    const std::string longLine = Letters(2500, 'A');
    QWidget* editor = Form->Memo1->Handle();
    editor->setFocus();
    QInputMethodEvent composing(QStringLiteral("pre"), {});
    QApplication::sendEvent(editor, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromStdString("a\xEF\xB7\x90" + longLine + "\r\nb")); // U+FDD0, CR LF
    QApplication::sendEvent(editor, &commit);
    EXPECT_EQ(Form->Memo1->GetText(), "a\xEF\xB7\x90" + longLine + "\r\nb");
    EXPECT_EQ(Form->Memo1->Lines->Count(), 2);
}

TEST_F(Memo, TextTypedNextToAReservedCharacterIsKeptAsTyped)
{
    Form->Memo2->Lines->Add("a\xEF\xB7\x90"); // U+FDD0
    QWidget* editor = Form->Memo2->Handle();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, "b");
    EXPECT_EQ(Form->Memo2->Lines->Strings(0), "a\xEF\xB7\x90"
                                              "b");
}

// --- What a screen reader reads -----------------------------------------------

QAccessibleTextInterface* ReaderText(QWidget* Widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Widget);
    return accessible != nullptr ? accessible->textInterface() : nullptr;
}

// What a screen reader learns of Widget's text: its length, its text and
// value, and at each of Offsets the characters, words, sentences and
// paragraphs at, before and after it, and (with Lines) the lines; then the
// cursor and a selection that the screen reader sets, and the text around
// them. Line breaks show as "|", so that where the memo's come is plain.
std::string ReaderView(QWidget* Widget, const std::vector<int>& Offsets, bool Lines)
{
    QAccessibleTextInterface* text = ReaderText(Widget);
    if (text == nullptr)
        return "no text interface";
    const auto shown = [](QString Text) { return Text.replace(u'\n', u'|').toStdString(); };
    const int count = text->characterCount();
    std::string view = "length " + std::to_string(count) + ": \"" + shown(text->text(0, count)) + "\", value \"" +
                       shown(QAccessible::queryAccessibleInterface(Widget)->text(QAccessible::Value)) + "\"";
    using Boundary = QAccessible::TextBoundaryType;
    using Query = QString (QAccessibleTextInterface::*)(int, Boundary, int*, int*) const;
    const std::pair<const char*, Query> queries[] = {{"at", &QAccessibleTextInterface::textAtOffset},
                                                     {"before", &QAccessibleTextInterface::textBeforeOffset},
                                                     {"after", &QAccessibleTextInterface::textAfterOffset}};
    std::vector<Boundary> boundaries = {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                        QAccessible::SentenceBoundary, QAccessible::ParagraphBoundary};
    if (Lines)
        boundaries.push_back(QAccessible::LineBoundary);
    for (const int offset : Offsets)
        for (const Boundary boundary : boundaries)
            for (const auto& [name, query] : queries)
            {
                int start = 0, end = 0;
                const QString item = (text->*query)(offset, boundary, &start, &end);
                view += "\n" + std::string(name) + " " + std::to_string(offset) + " by " + std::to_string(boundary) +
                        ": " + std::to_string(start) + " to " + std::to_string(end) + " \"" + shown(item) + "\"";
            }
    for (const int offset : Offsets)
    {
        text->setCursorPosition(offset);
        text->setSelection(0, std::max(0, offset - 3), offset);
        int start = 0, end = 0;
        text->selection(0, &start, &end);
        view += "\ncursor at " + std::to_string(offset) + ": " + std::to_string(text->cursorPosition()) +
                ", selected " + std::to_string(start) + " to " + std::to_string(end) + " \"" +
                shown(text->text(start, end)) + "\"";
    }
    return view;
}

// A plain Qt editor beside Memo, of its size, font and wrapping, holding Text.
std::unique_ptr<QPlainTextEdit> PlainEditorBeside(TMemo* Memo, const QString& Text)
{
    auto* memo = static_cast<QPlainTextEdit*>(Memo->Handle());
    auto plain = std::make_unique<QPlainTextEdit>(memo->parentWidget());
    plain->setGeometry(memo->geometry());
    plain->setFont(memo->font());
    plain->setLineWrapMode(memo->lineWrapMode());
    plain->setWordWrapMode(memo->wordWrapMode());
    plain->setPlainText(Text);
    plain->show();
    return plain;
}

struct ReaderCase : TableCase
{
    std::u16string Text;
    std::vector<int> Offsets;
    // Whether the lines on screen are the plain editor's too: a cut ends a
    // line on screen, so where a line is cut they part after its first block.
    bool SameLines;
};

class MemoReader : public Form1Test, public testing::WithParamInterface<ReaderCase>
{
};

// The memo keeps a long line in blocks; a screen reader gets the text as a
// QPlainTextEdit holding it whole tells it, offsets and all.
TEST_P(MemoReader, ReadsWhatAPlainTextEditorReadsOfTheSameText)
{
    const QString text = QStringView(GetParam().Text).toString();
    Form->Memo1->Lines->SetText(text.toStdString());
    const auto plain = PlainEditorBeside(Form->Memo1, text);
    QCoreApplication::processEvents();
    EXPECT_EQ(ReaderView(Form->Memo1->Handle(), GetParam().Offsets, GetParam().SameLines),
              ReaderView(plain.get(), GetParam().Offsets, GetParam().SameLines));
}

// Text of Length characters, words of five letters and a blank.
std::u16string Words(std::size_t Length)
{
    std::u16string text;
    while (text.size() < Length)
        text += text.size() % 6 == 5 ? u' ' : static_cast<char16_t>(u'a' + text.size() % 26);
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Memo, MemoReader,
    testing::Values(
        ReaderCase{"ShortLines", u"One two. Three four.\nFive\n\nsix seven", {0, 3, 9, 20, 21, 26, 30, 36}, true},
        ReaderCase{"LineBreaksOfEveryKind", u"a b\r\nc d\re\u2029f\u2028g\u00A0h", {0, 2, 3, 4, 7, 8, 9, 11, 13}, true},
        ReaderCase{"LongLine",
                   Words(3000) + u"\nend.",
                   {0, 500, 1020, 1023, 1024, 1025, 2047, 2048, 2999, 3000, 3004, 3005},
                   false},
        ReaderCase{"WordAcrossACut", Words(1021) + u"abcdefgh ij", {1018, 1021, 1023, 1024, 1026, 1030}, false},
        ReaderCase{"LongLineOfWideCharacters",
                   std::u16string(2500, u'\u4E2D') + u"\n\u6587",
                   {0, 1024, 2047, 2048, 2500, 2501},
                   false}),
    CaseName());

// Where the memo cuts a long line, its line on screen ends, as at a wrap: the
// line before the cut ends there and the next one starts there, with nothing
// between them, and no line holds a line break that the text does not.
TEST_F(Memo, AScreenReadersLinesEndAtACutAsAtAWrap)
{
    const QString text = QStringView(Words(3000)).toString();
    Form->Memo1->Lines->SetText(text.toStdString());
    QCoreApplication::processEvents();
    const QAccessibleTextInterface* reader = ReaderText(Form->Memo1->Handle());
    ASSERT_NE(reader, nullptr);
    int start = 0, end = 0;
    const QString before = reader->textAtOffset(1023, QAccessible::LineBoundary, &start, &end);
    EXPECT_EQ(end, 1024);
    EXPECT_EQ(before, text.mid(start, end - start));
    const QString after = reader->textAfterOffset(1023, QAccessible::LineBoundary, &start, &end);
    EXPECT_EQ(start, 1024);
    EXPECT_EQ(after, text.mid(start, end - start));
    // Anywhere in the text, the line at an offset holds it and is the text between its ends.
    for (int offset = 0; offset <= reader->characterCount(); offset += 97)
    {
        const QString line = reader->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        EXPECT_TRUE(start <= offset && offset <= end) << offset << " is on the line from " << start << " to " << end;
        EXPECT_TRUE(line == text.mid(start, end - start)) << "the line at " << offset;
    }
}

// A screen reader's new text that the memory left cannot hold is refused,
// and the memo keeps what it held, as after a click that runs out of memory.
TEST_F(Memo, AScreenReadersTextTooLongForTheMemoryLeftLeavesItAsItWas)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory does not go with a limit on the address space";
#endif
    Form->Memo1->Lines->SetText("kept");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Form->Memo1->Handle());
    ASSERT_NE(accessible, nullptr);
    // 16 M characters, for which the memo asks room of 128 MiB; the address
    // space is limited to 64 MiB more than is in use.
    const QString text(16 << 20, u'x');
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit unlimited{};
    getrlimit(RLIMIT_AS, &unlimited);
    rlimit limit = unlimited;
    limit.rlim_cur = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE)) + (rlim_t{64} << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    bool refused = false;
    try
    {
        accessible->setText(QAccessible::Value, text);
    }
    catch (const std::bad_alloc&)
    {
        refused = true;
    }
    setrlimit(RLIMIT_AS, &unlimited);
    EXPECT_TRUE(refused);
    EXPECT_EQ(Form->Memo1->Lines->Count(), 1);
    EXPECT_EQ(Form->Memo1->Lines->Strings(0), "kept");
}

} // namespace
