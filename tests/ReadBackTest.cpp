// Through the form: every click lists what it has just saved, and no click
// leaves a scratch file behind or removes a file it did not write.
#include "Support.h"

namespace {

using ReadBack = Form1Test;

TEST_F(ReadBack, ListsTheValuesAndLeavesNoFile)
{
    TypeInto(Form->Edit1, "abc");
    TypeInto(Form->Edit2, "xyz");
    Click(Form->BitBtn1);
    EXPECT_EQ(MemoLines(Form->Memo2), (std::vector<std::string>{"L1:abc", "L2:xyz"}));
    EXPECT_FALSE(std::filesystem::exists("DataXML.xml"));
    EXPECT_TRUE(Recorder().Shown.empty());
}

TEST_F(ReadBack, ASecondClickListsTheNewValues)
{
    Click(Form->BitBtn1);
    TypeInto(Form->Edit1, "new");
    TypeInto(Form->Edit2, "");
    Click(Form->BitBtn1);
    EXPECT_EQ(MemoLines(Form->Memo2), (std::vector<std::string>{"L1:new", "L2:"}));
    EXPECT_TRUE(Form->XMLDocument1->GetActive());
}

TEST_F(ReadBack, LineBreaksInAValueComeBackWithoutAddingDocumentLines)
{
    // A single-line edit takes no line break from the keyboard; one may still be set or pasted.
    Form->Edit1->SetText("a\nb\rc");
    Click(Form->BitBtn1);
    EXPECT_EQ(Form->Memo1->Lines->Strings(2), "<L1>a&#xA;b&#xD;c</L1>");
    EXPECT_EQ(Form->Memo1->Lines->Count(), 5);
    // The value comes back whole; the memo shows each of its line breaks as one.
    EXPECT_EQ(MemoLines(Form->Memo2), (std::vector<std::string>{"L1:a", "b", "c", "L2:Edit2"}));
}

TEST_F(ReadBack, AFailedSaveLeavesTheListingAndAFileItDidNotWrite)
{
    Click(Form->BitBtn1);
    TypeInto(Form->Edit1, "changed");
    std::filesystem::create_directory("DataXML.xml");
    Click(Form->BitBtn1);
    EXPECT_EQ(Recorder().Shown, std::vector<std::string>{"Cannot write DataXML.xml: Is a directory"});
    EXPECT_EQ(MemoLines(Form->Memo2), (std::vector<std::string>{"L1:Edit1", "L2:Edit2"}));
    EXPECT_TRUE(std::filesystem::is_directory("DataXML.xml"));
}

TEST_F(ReadBack, AValueTooLongToLoadIsReportedAndStillRemovesTheFile)
{
    // libxml2 refuses text nodes over 10,000,000 bytes; the file is written but does not load.
    const std::string huge(10'000'001, 'x'); // NOLINT(bugprone-string-constructor): just over the limit
    Form->Edit1->SetText(huge);
    Click(Form->BitBtn1);
    ASSERT_EQ(Recorder().Shown.size(), 1u);
    EXPECT_EQ(Recorder().Shown[0].rfind("DataXML.xml, line 3: ", 0), 0u) << Recorder().Shown[0];
    EXPECT_EQ(Form->Memo2->Lines->Count(), 0) << "Memo2 was cleared before the load";
    EXPECT_FALSE(std::filesystem::exists("DataXML.xml"));
    EXPECT_FALSE(Form->XMLDocument1->GetActive());
    EXPECT_EQ(Form->Edit1->GetText().size(), huge.size()) << "the edit keeps its text";

    // The component tries again on the next click.
    TypeInto(Form->Edit1, "short");
    Recorder().Shown.clear();
    Click(Form->BitBtn1);
    EXPECT_TRUE(Recorder().Shown.empty());
    EXPECT_EQ(Form->Memo2->Lines->Strings(0), "L1:short");
}

} // namespace
