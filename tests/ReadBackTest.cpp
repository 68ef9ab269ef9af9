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

struct LongValue : TableCase
{
    QString Text1, Text2;
};

class LongValues : public Form1Test, public testing::WithParamInterface<LongValue>
{
};

// Past libxml2's default limit of 10,000,000 bytes for one text and for its look-ahead.
TEST_P(LongValues, ComeBackWhole)
{
    Form->Edit1->SetText(GetParam().Text1.toStdString());
    Form->Edit2->SetText(GetParam().Text2.toStdString());
    Click(Form->BitBtn1);
    ASSERT_EQ(Recorder().Shown, std::vector<std::string>{});
    EXPECT_EQ(MemoLines(Form->Memo2), (std::vector<std::string>{"L1:" + GetParam().Text1.toStdString(),
                                                                "L2:" + GetParam().Text2.toStdString()}));
    EXPECT_FALSE(std::filesystem::exists("DataXML.xml"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongValues,
    testing::Values(LongValue{"OneOverTenMillionBytes", QString(10'000'001, u'x'), "y"},
                    LongValue{"TwoOfFiveMillionBytes", QString(5'100'000, u'x'), QString(5'100'000, u'y')},
                    LongValue{"ThreeAndAHalfMillionChinese", QString(3'500'000, QChar(0x4E2D)), "x"}),
    CaseName());

} // namespace
