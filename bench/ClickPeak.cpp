// The program through one click as a user makes it, for its peak resident
// memory: BYTES bytes of words pasted into Edit1 (none: the start texts
// stay), the button clicked, both memos painted; then it quits. Exit status 0
// once Memo2 lists Edit1's value.
//   click_peak BYTES
#include "Unit1.h"
#include "UserActions.h"
#include "classlib/FormReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <cstdlib>
#include <string>

namespace {

bool PasteAndClick(std::size_t Bytes)
{
    if (!QTest::qWaitForWindowActive(Form1->Handle()))
        return false;
    if (Bytes > 0)
    {
        PasteInto(Form1->Edit1->Handle(), QString::fromStdString(Value(0, Bytes)));
        // The clipboard's copy belongs to the program that was copied from.
        QGuiApplication::clipboard()->clear();
    }
    Click(Form1->BitBtn1->Handle());
    return Form1->Memo2->Lines->Strings(0) == "L1:" + (Bytes > 0 ? Value(0, Bytes) : std::string("Edit1"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::size_t bytes = std::strtoull(argv[1], nullptr, 10);
    int status = 1;
    Application->Initialize();
    Application->CreateForm(ClassOf<TForm1>(), &Form1);
    QTimer::singleShot(0, [&] {
        status = PasteAndClick(bytes) ? 0 : 1;
        QCoreApplication::quit();
    });
    Application->Run();
    return status;
}
