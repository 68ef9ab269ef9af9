// Saves a record document as a click of the program saves it, for checks by
// readers other than the program's: standard input holds the two values, in
// UTF-8 and separated by a null character (which no value can hold), that
// Edit1 and Edit2 are given before BitBtn1 is clicked; the bytes of the
// scratch file that the click saves go to standard output. Runs on Qt's
// offscreen platform; exit status 1, with the message, where the click
// reports a failure.
#include "FileSteps_p.h"
#include "Unit1.h"

#include <QGuiApplication>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// Writes what it would show on standard error, and remembers that it did.
class TReportingApplication : public TApplication
{
public:
    void ShowException(const Exception& E) override
    {
        std::cerr << "save_record: " << E.Message() << '\n';
        Failed = true;
    }
    bool Failed = false;
};

std::string ReadAll(std::istream& In)
{
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

} // namespace

int main()
{
    const std::string input = ReadAll(std::cin);
    const std::size_t separator = input.find('\0');
    if (separator == std::string::npos)
    {
        std::cerr << "save_record: standard input holds no null character between the two values\n";
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static TReportingApplication application;
    Application = &application;
    Application->Settings = {
        .Name = "save_record", .Title = "save_record", .DesktopFileName = "", .Platforms = "offscreen"};
    Application->Initialize();
    Application->CreateForm(ClassOf<TForm1>(), &Form1);
    Form1->Show();
    if (!QTest::qWaitForWindowExposed(Form1->Handle()))
        return 1;
    Form1->Edit1->SetText(input.substr(0, separator));
    Form1->Edit2->SetText(input.substr(separator + 1));

    std::string saved;
    SetFileStepHook([&saved](TFileStep Step, const std::string& Name) {
        if (Step == TFileStep::Saved)
        {
            std::ifstream file(Name, std::ios::binary);
            saved = ReadAll(file);
        }
    });
    QTest::mouseClick(Form1->BitBtn1->Handle(), Qt::LeftButton);
    SetFileStepHook(nullptr);
    if (application.Failed)
        return 1;
    std::cout << saved;
    return 0;
}
