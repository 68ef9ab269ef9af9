// What the tests share: an application object that records what it would
// show, a scratch working directory, real input for the form's widgets, and
// small helpers for reading results.
#pragma once

#include "TableCase.h"
#include "Unit1.h"

#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Records the exceptions that would be shown to the user instead of showing them.
class TRecordingApplication : public TApplication
{
public:
    void ShowException(const Exception& E) override { Shown.push_back(E.Message()); }
    std::vector<std::string> Shown;
};

// The application object of every test; installed as Application by the test main.
TRecordingApplication& Recorder();

// Runs each test in a new empty working directory, the one the click writes to.
class ScratchDirectoryTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path Directory;

private:
    std::filesystem::path previous_;
};

// A shown main form, built from the program's own description.
class Form1Test : public ScratchDirectoryTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TForm1> Form;
};

// Replaces the text of Edit by typing Text into it, one key event per character.
void TypeInto(TControl* Edit, const QString& Text);

// Replaces the text of Edit by pasting Text from the clipboard with Ctrl+V.
void PasteInto(TControl* Edit, const QString& Text);

// Presses Button with the mouse.
void Click(TControl* Button);

// The lines of Memo, in order.
std::vector<std::string> MemoLines(const TMemo* Memo);

// The message of the Exception that Action raises; "no exception" when it raises none.
std::string RaisedMessage(const std::function<void()>& Action);

std::string ReadFileBytes(const std::filesystem::path& File);
void WriteFileBytes(const std::filesystem::path& File, const std::string& Bytes);
