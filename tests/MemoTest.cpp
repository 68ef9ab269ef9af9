// The memo's lines: long lines are kept whole however the memo stores them,
// and typing and pasting into them edit the text the user sees.
#include "Support.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>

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

} // namespace
