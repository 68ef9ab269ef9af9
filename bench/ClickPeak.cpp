// The program through one click as a user makes it, for its memory: BYTES
// bytes of words, or with "markup" of markup-like text, whose escaping makes
// the record document longer than the value, pasted into Edit1 (none: the
// start texts stay), the button clicked, both memos painted. It prints, in
// KiB, what is resident once the window is up (start_kib), the peak through
// the paste and the click (peak_kib, read before anything checks the
// result), what is resident once the program has been left alone for a
// second and a half after the click (settled_kib), and the bytes the heap
// holds in use then (live_bytes); then it quits. Exit
// status 0 once Memo2 lists Edit1's value.
//   click_peak BYTES [markup]
#include "FormReader.h"
#include "Unit1.h"
#include "UserActions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A figure of /proc/self/status in KiB: VmRSS, VmHWM.
long StatusKiB(const std::string& Field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(Field + ":"))
            return std::strtol(line.c_str() + Field.size() + 1, nullptr, 10);
    return -1;
}

// Text of Length characters like a table of HTML: a third of it markup.
QString Markup(std::size_t Length)
{
    QString text;
    while (text.size() < static_cast<qsizetype>(Length))
        text += QStringLiteral("<td class=\"x\">42</td> ");
    text.truncate(static_cast<qsizetype>(Length));
    return text;
}

bool PasteAndClick(std::size_t Bytes, bool IsMarkup)
{
    if (!QTest::qWaitForWindowActive(Form1->Handle()))
        return false;
    std::printf("start_kib %ld\n", StatusKiB("VmRSS"));
    if (Bytes > 0)
    {
        PasteInto(Form1->Edit1->Handle(), IsMarkup ? Markup(Bytes) : QString::fromStdString(Value(0, Bytes)));
        // The clipboard's copy belongs to the program that was copied from.
        QGuiApplication::clipboard()->clear();
    }
    Click(Form1->BitBtn1->Handle());
    std::printf("peak_kib %ld\n", StatusKiB("VmHWM"));
    QTest::qWait(1500);
    const struct mallinfo2 heap = mallinfo2();
    std::printf("settled_kib %ld\nlive_bytes %zu\n", StatusKiB("VmRSS"), heap.uordblks + heap.hblkhd);
    const std::string value = Bytes == 0 ? std::string("Edit1")
                              : IsMarkup ? Markup(Bytes).toStdString()
                                         : Value(0, Bytes);
    return Form1->Memo2->Lines->Strings(0) == "L1:" + value;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
        return 2;
    const std::size_t bytes = std::strtoull(argv[1], nullptr, 10);
    const bool markup = argc == 3 && std::string(argv[2]) == "markup";
    int status = 1;
    Application->Initialize();
    Application->CreateForm(ClassOf<TForm1>(), &Form1);
    QTimer::singleShot(0, [&] {
        status = PasteAndClick(bytes, markup) ? 0 : 1;
        QCoreApplication::quit();
    });
    Application->Run();
    return status;
}
