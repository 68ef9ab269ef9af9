// Clicks the button of the real form again and again, each time with less
// address space left than the click needs, and reports what each click left
// in the memos. Before each click the memos show the start texts' document
// and listing, Edit1 holds BYTES bytes of Value, and the process may map only
// BUDGET more bytes (RLIMIT_AS, as prlimit --as sets it) for the click, for
// BUDGET from STEP on in steps of STEP until a click runs to its end.
//   click_under_limit BYTES STEP
// One line per click on standard output:
//   BUDGET memo1=before|whole|part memo2=before|whole|part shown=MESSAGE
// Exit status 0 when every line was printed.
#include "FormReader.h"
#include "Unit1.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Keeps the message that a click raised instead of showing it.
class TQuietApplication : public TApplication
{
public:
    void ShowException(const Exception& E) override { Shown = E.Message(); }
    std::string Shown;
};

TQuietApplication quiet;

// Bytes that the process has mapped, from /proc/self/status.
rlim_t MappedBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:"))
            return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    return 0;
}

void LimitAddressSpace(rlim_t Bytes)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = Bytes;
    ::setrlimit(RLIMIT_AS, &limit);
}

// Where a memo stands after the click: the lines it showed before, the lines
// the click was to show, or anything else.
const char* Outcome(const std::string& Text, const std::string& Before, const std::string& Whole)
{
    return Text == Before ? "before" : Text == Whole ? "whole" : "part";
}

// Runs the clicks; false when the form could not be set up.
bool ClickWithLessAndLess(TForm1& Form, std::size_t Bytes, rlim_t Step)
{
    if (!QTest::qWaitForWindowExposed(Form.Handle()))
        return false;
    QTest::mouseClick(Form.BitBtn1->Handle(), Qt::LeftButton);
    const std::string memo1Before = Form.Memo1->GetText();
    const std::string memo2Before = Form.Memo2->GetText();
    const std::string value(Bytes, 'w');
    const std::string memo1Whole =
        "<?xml version=\"1.0\" encoding=\"Big5\"?>\n<Data>\n<L1>" + value + "</L1>\n<L2>Edit2</L2>\n</Data>\n";
    const std::string memo2Whole = "L1:" + value + "\nL2:Edit2\n";
    for (rlim_t budget = Step;; budget += Step)
    {
        // The start texts' document and listing, then the long value in Edit1.
        Form.Edit1->SetText("Edit1");
        QTest::mouseClick(Form.BitBtn1->Handle(), Qt::LeftButton);
        if (Form.Memo1->GetText() != memo1Before || Form.Memo2->GetText() != memo2Before)
            return false;
        Form.Edit1->SetText(value);
        quiet.Shown.clear();

        LimitAddressSpace(MappedBytes() + budget);
        QTest::mouseClick(Form.BitBtn1->Handle(), Qt::LeftButton);
        LimitAddressSpace(RLIM_INFINITY);

        std::printf("%llu memo1=%s memo2=%s shown=%s\n", static_cast<unsigned long long>(budget),
                    Outcome(Form.Memo1->GetText(), memo1Before, memo1Whole),
                    Outcome(Form.Memo2->GetText(), memo2Before, memo2Whole), quiet.Shown.c_str());
        std::fflush(stdout);
        if (quiet.Shown.empty())
            return true;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::size_t bytes = std::strtoull(argv[1], nullptr, 10);
    const rlim_t step = std::strtoull(argv[2], nullptr, 10);
    Application = &quiet;
    Application->Initialize();
    bool done = false;
    QTimer::singleShot(0, [&] {
        const std::unique_ptr<TForm1> form(CreateFromDescription<TForm1>(nullptr));
        form->Show();
        done = ClickWithLessAndLess(*form, bytes, step);
        QCoreApplication::quit();
    });
    QApplication::exec();
    return done ? 0 : 1;
}
