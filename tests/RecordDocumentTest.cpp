// A press of the button composes the record document in Memo1, saves it to
// DataXML.xml in the encoding that it declares, lists it back in Memo2 and
// deletes the file.
#include "FileHazards.h"
#include "Support.h"

#include <QLineEdit>

#include <unistd.h>

namespace {

// Expected as the first line in Memo1 and in the file alike. It is plain ASCII, so its UTF-8 text
// in the memo and its Big5 bytes in the file are the same.
const std::string Declaration = R"(<?xml version="1.0" encoding="Big5"?>)";

// Keeps what the click saved, read as soon as the save is done, before the
// click deletes the file.
class KeepWhatIsSaved
{
public:
    // The callback writes through this object's address, so the object must stay where it was
    // built. Saved is declared before capture_, so it exists before the callback can run and is
    // destroyed after it.
    KeepWhatIsSaved() : capture_(TFileStep::Saved, [this](const std::string& Name) { Saved = ReadFileBytes(Name); }) {}

    // Stays empty until a save is done; a later save replaces it.
    std::string Saved;

private:
    TAfterFileStep capture_;
};

struct RecordCase : TableCase
{
    QString Text1, Text2;
    std::string Line3, Line4;   // as Memo1 shows them, in UTF-8
    std::string Bytes3, Bytes4; // as the file holds them, in Big5
};

class RecordDocument : public Form1Test, public testing::WithParamInterface<RecordCase>
{
};

TEST_P(RecordDocument, IsShownSavedInBig5ListedBackUnchangedAndDeleted)
{
    const RecordCase& c = GetParam();
    const KeepWhatIsSaved kept;
    TypeInto(Form->Edit1, c.Text1);
    TypeInto(Form->Edit2, c.Text2);
    Click(Form->BitBtn1);

    // Ends the test at a reported error, since the comparisons below would then only add noise.
    // The streamed front() is evaluated only on failure, when the list has an entry.
    ASSERT_TRUE(Recorder().Shown.empty()) << Recorder().Shown.front();
    EXPECT_EQ(MemoLines(Form->Memo1), (std::vector<std::string>{Declaration, "<Data>", c.Line3, c.Line4, "</Data>"}));
    // The file ends each line with a line feed, the last one included.
    EXPECT_EQ(kept.Saved, Declaration + "\n<Data>\n" + c.Bytes3 + "\n" + c.Bytes4 + "\n</Data>\n");
    // Compared with the typed text, not the escaped one: a<b>&c is saved as a&lt;b&gt;&amp;c and
    // has to be listed as L1:a<b>&c.
    EXPECT_EQ(MemoLines(Form->Memo2),
              (std::vector<std::string>{"L1:" + c.Text1.toStdString(), "L2:" + c.Text2.toStdString()}));
    EXPECT_FALSE(std::filesystem::exists("DataXML.xml"));
}

// Memo1 and the file differ where the text is not ASCII. 中 takes three bytes in the memo's UTF-8
// and the two bytes A4 A4 in the file, while U+1F600 is saved as the reference &#x1F600;. A typed
// &#65; must have its ampersand escaped, or it would be listed back as A. In new rows, a hex
// escape takes in every hex digit that follows it, so split the literal before a letter from a to
// f.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordDocument,
    testing::Values(
        RecordCase{"StartTexts", "Edit1", "Edit2", "<L1>Edit1</L1>", "<L2>Edit2</L2>", "<L1>Edit1</L1>",
                   "<L2>Edit2</L2>"},
        RecordCase{"Empty", "", "", "<L1></L1>", "<L2></L2>", "<L1></L1>", "<L2></L2>"},
        RecordCase{"BlanksKept", "  a b  ", " ", "<L1>  a b  </L1>", "<L2> </L2>", "<L1>  a b  </L1>", "<L2> </L2>"},
        RecordCase{"NoBreakSpaces", QString::fromUtf8("\xC2\xA0"), QString::fromUtf8("\xC2\xA0x\xC2\xA0"),
                   "<L1>\xC2\xA0</L1>", "<L2>\xC2\xA0x\xC2\xA0</L2>", "<L1>&#xA0;</L1>", "<L2>&#xA0;x&#xA0;</L2>"},
        RecordCase{"MarkupEscaped", "a<b>&c", "</L2><L3>\"'", "<L1>a&lt;b&gt;&amp;c</L1>",
                   "<L2>&lt;/L2&gt;&lt;L3&gt;\"'</L2>", "<L1>a&lt;b&gt;&amp;c</L1>",
                   "<L2>&lt;/L2&gt;&lt;L3&gt;\"'</L2>"},
        RecordCase{"EntityLookalikeEscaped", "&amp;", "&#65;", "<L1>&amp;amp;</L1>", "<L2>&amp;#65;</L2>",
                   "<L1>&amp;amp;</L1>", "<L2>&amp;#65;</L2>"},
        RecordCase{"ChineseAsBig5", QString::fromUtf8("中文"), "x", "<L1>\xE4\xB8\xAD\xE6\x96\x87</L1>", "<L2>x</L2>",
                   "<L1>\xA4\xA4\xA4\xE5</L1>", "<L2>x</L2>"},
        RecordCase{"OutsideBig5AsReference", QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xC3\xA9"),
                   "<L1>\xF0\x9F\x98\x80</L1>", "<L2>\xC3\xA9</L2>", "<L1>&#x1F600;</L1>", "<L2>&#xE9;</L2>"}),
    CaseName());

using Save = Form1Test;

// Five lines are the declaration, the two Data tags, L1 and L2. A second click that appended to
// the memo would make ten.
TEST_F(Save, TwoClicksShowFiveLinesNotTen)
{
    Click(Form->BitBtn1);
    Click(Form->BitBtn1);
    EXPECT_EQ(Form->Memo1->Lines->Count(), 5);
}

// The document is composed from the edits, not from what Memo1 holds, so the click also overwrites
// the typed text in the memo.
TEST_F(Save, LinesTypedIntoMemo1NeverReachTheFile)
{
    const KeepWhatIsSaved kept;
    TypeInto(Form->Memo1, "typed by the user");
    Click(Form->BitBtn1);
    EXPECT_EQ(kept.Saved.find("typed"), std::string::npos);
    EXPECT_EQ(Form->Memo1->Lines->Strings(0), Declaration);
}

TEST_F(Save, ALongerFileIsReplaced)
{
    // Far longer than the new document, so a save that wrote over the start without truncating
    // would leave z bytes at the end. The document itself has no z.
    WriteFileBytes("DataXML.xml", std::string(10000, 'z'));
    const KeepWhatIsSaved kept;
    Click(Form->BitBtn1);
    EXPECT_EQ(kept.Saved.find('z'), std::string::npos);
    // Holds only because the start texts are ASCII: a Chinese character would take three bytes in
    // the memo's text and two in the file.
    EXPECT_EQ(kept.Saved.size(), Form->Memo1->GetText().size());
    EXPECT_EQ(MemoLines(Form->Memo2), (std::vector<std::string>{"L1:Edit1", "L2:Edit2"}));
}

TEST_F(Save, AFailedWriteIsReportedAndThePartlyWrittenFileRemoved)
{
    {
        // The write itself fails, as on a full disk.
        const TFileSizeLimit limit(8);
        // The declaration alone is longer than 8 bytes, so the document cannot fit within the
        // limit.
        Click(Form->BitBtn1);
    }
    EXPECT_EQ(Recorder().Shown,
              std::vector<std::string>{"Cannot write " + (Directory / "DataXML.xml").string() + ": File too large"});
    // Looks at the whole directory, so a leftover under another name would fail the test too.
    EXPECT_TRUE(std::filesystem::is_empty(Directory)) << "nothing is left of the file";
}

struct Unstorable : TableCase
{
    QString Text;
    const char* Message;
    // Needed for unpaired surrogates: they have no valid UTF-8 form, so they would not survive the
    // conversion to the std::string that SetText is given.
    bool Pasted = false; // pasted with Ctrl+V, else set through the edit's text
};

class UnstorableCharacter : public Form1Test, public testing::WithParamInterface<Unstorable>
{
};

TEST_P(UnstorableCharacter, IsReportedBeforeAnythingChanges)
{
    // A marker: the click normally rewrites Memo1, so finding this text afterwards shows that the
    // check came before the memo was touched.
    TypeInto(Form->Memo1, "before");
    // Such characters cannot be typed; they arrive by paste or program.
    if (GetParam().Pasted)
        PasteInto(Form->Edit2, GetParam().Text);
    else
        Form->Edit2->SetText(GetParam().Text.toStdString());
    Click(Form->BitBtn1);
    EXPECT_EQ(Recorder().Shown, std::vector<std::string>{GetParam().Message});
    EXPECT_EQ(Form->Memo1->GetText(), "before");
    EXPECT_FALSE(std::filesystem::exists("DataXML.xml"));
}

// Each message names the offending character, not the first one of the text. The surrogate rows
// cover both ends: a high one with nothing after it and a low one with nothing before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnstorableCharacter,
    testing::Values(Unstorable{"Control", QString("a") + QChar(1) + "b",
                               "Edit2 (Label2) holds the character U+0001, which XML cannot store"},
                    Unstorable{"Escape", QString(QChar(0x1B)),
                               "Edit2 (Label2) holds the character U+001B, which XML cannot store"},
                    Unstorable{"NonCharacterFFFE", QString(QChar(0xFFFE)),
                               "Edit2 (Label2) holds the character U+FFFE, which XML cannot store"},
                    Unstorable{"NonCharacterFFFF", QString("x") + QChar(0xFFFF),
                               "Edit2 (Label2) holds the character U+FFFF, which XML cannot store"},
                    Unstorable{"UnpairedHighSurrogate", QString("x") + QChar(0xD83D),
                               "Edit2 (Label2) holds the character U+D83D, which XML cannot store", true},
                    Unstorable{"UnpairedLowSurrogate", QString(QChar(0xDE00)) + "x",
                               "Edit2 (Label2) holds the character U+DE00, which XML cannot store", true}),
    CaseName());

// The message names the edit by the caption of its label, as the user reads it beside the edit.
TEST_F(Save, AnUnstorableCharacterIsReportedByTheCaptionOfTheEditsLabel)
{
    // Set after the form is built, so the message has to use the caption as it is at the click.
    // This also covers Edit1, where the table above uses Edit2.
    Form->Label1->SetCaption("Your name");
    Form->Edit1->SetText("a\x01");
    Click(Form->BitBtn1);
    EXPECT_EQ(Recorder().Shown,
              std::vector<std::string>{"Edit1 (Your name) holds the character U+0001, which XML cannot store"});
}

} // namespace
