/*
 * Gives each form test a new directory and a shown form, drives the widgets with Qt key and mouse
 * events, and reads the results back as strings. Set-up enters the directory before it builds the
 * form, and tear-down destroys the form before it leaves. The recorder is one object for the whole
 * process, so set-up clears the messages of earlier tests.
 */
#include "Support.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <fstream>
#include <iterator>
#include <random>

TRecordingApplication& Recorder()
{
    static TRecordingApplication recorder;
    return recorder;
}

void ScratchDirectoryTest::SetUp()
{
    previous_ = std::filesystem::current_path();
    std::random_device random;
    Directory = std::filesystem::temp_directory_path() / ("dataxml-test-" + std::to_string(random()));
    std::filesystem::create_directory(Directory);
    std::filesystem::current_path(Directory);
}

void ScratchDirectoryTest::TearDown()
{
    // Leaves the directory before removing it. Owner permissions are restored first, as remove_all
    // needs them, and errors are ignored so that clean-up cannot throw.
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::permissions(Directory, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(Directory, ignored);
}

void Form1Test::SetUp()
{
    ScratchDirectoryTest::SetUp();
    Recorder().Shown.clear();
    Form.reset(CreateFromDescription<TForm1>(nullptr));
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->Handle()));
}

void Form1Test::TearDown()
{
    Form.reset();
    ScratchDirectoryTest::TearDown();
}

void TypeInto(TControl* Edit, const QString& Text)
{
    QWidget* widget = Edit->Handle();
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    // Empties the edit first, so an empty Text leaves it empty.
    QTest::keyClick(widget, Qt::Key_Delete);
    // One event per code point, so that characters outside the BMP arrive whole.
    for (qsizetype i = 0; i < Text.size(); ++i)
    {
        // U+1F600 is two UTF-16 units, so both go in one event and i skips the second. A high
        // surrogate at the very end is sent alone.
        const qsizetype length = Text.at(i).isHighSurrogate() && i + 1 < Text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, Text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

void PasteInto(TControl* Edit, const QString& Text)
{
    QGuiApplication::clipboard()->setText(Text);
    QWidget* widget = Edit->Handle();
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

void Click(TControl* Button)
{
    QTest::mouseClick(Button->Handle(), Qt::LeftButton);
}

std::vector<std::string> MemoLines(const TMemo* Memo)
{
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(Memo->Lines->Count()));
    for (int i = 0; i < Memo->Lines->Count(); ++i)
        lines.push_back(Memo->Lines->Strings(i));
    return lines;
}

std::string RaisedMessage(const std::function<void()>& Action)
{
    try
    {
        // Exceptions of other types pass through to the caller.
        Action();
    }
    catch (const Exception& E)
    {
        return E.Message();
    }
    return "no exception";
}

std::string ReadFileBytes(const std::filesystem::path& File)
{
    std::ifstream in(File, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& File, const std::string& Bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are written before the
    // function returns.
    std::ofstream(File, std::ios::binary) << Bytes;
}
