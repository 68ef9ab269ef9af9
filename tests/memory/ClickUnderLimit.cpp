// Clicks the button of the real form with less address space left than the
// click needs, and reports what each click left in the memos. Before each
// click the memos show the start texts' document and listing, Edit1 holds
// BYTES bytes of a value, and the process may map only a budget of more bytes
// (RLIMIT_AS, as prlimit --as sets it) for the click. The budgets are searched,
// in steps of STEP bytes: the least with which a click runs to its end, the
// least with which Memo1 shows the new document, a few around each, and some
// spread between none and the first.
//   click_under_limit BYTES STEP
// One line per click on standard output, the click with the least budget that
// runs to its end last:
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
#include <optional>
#include <string>
#include <string_view>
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

// What a click left: where each memo stands, and the message it raised.
struct TClickResult
{
    const char* Memo1;
    const char* Memo2;
    std::string Shown;
    bool RanToItsEnd() const { return Shown.empty(); }
    bool ShowedMemo1() const { return std::string_view(Memo1) == "whole"; }
};

// Clicks the form with a long value in Edit1 and budgets of address space.
class TClicker
{
public:
    TClicker(TForm1& Form, std::size_t Bytes) : form_(Form), value_(Bytes, 'w')
    {
        QTest::mouseClick(Form.BitBtn1->Handle(), Qt::LeftButton);
        memo1Before_ = Form.Memo1->GetText();
        memo2Before_ = Form.Memo2->GetText();
        memo1Whole_ =
            "<?xml version=\"1.0\" encoding=\"Big5\"?>\n<Data>\n<L1>" + value_ + "</L1>\n<L2>Edit2</L2>\n</Data>\n";
        memo2Whole_ = "L1:" + value_ + "\nL2:Edit2\n";
    }

    // False when the memos did not show the start texts' document and listing before the click.
    bool Click(rlim_t Budget, TClickResult& Result)
    {
        form_.Edit1->SetText("Edit1");
        QTest::mouseClick(form_.BitBtn1->Handle(), Qt::LeftButton);
        if (form_.Memo1->GetText() != memo1Before_ || form_.Memo2->GetText() != memo2Before_)
            return false;
        form_.Edit1->SetText(value_);
        quiet.Shown.clear();

        LimitAddressSpace(MappedBytes() + Budget);
        QTest::mouseClick(form_.BitBtn1->Handle(), Qt::LeftButton);
        LimitAddressSpace(RLIM_INFINITY);

        Result = {Outcome(form_.Memo1->GetText(), memo1Before_, memo1Whole_),
                  Outcome(form_.Memo2->GetText(), memo2Before_, memo2Whole_), quiet.Shown};
        std::printf("%llu memo1=%s memo2=%s shown=%s\n", static_cast<unsigned long long>(Budget), Result.Memo1,
                    Result.Memo2, Result.Shown.c_str());
        std::fflush(stdout);
        return true;
    }

private:
    TForm1& form_;
    std::string value_;
    std::string memo1Before_, memo2Before_, memo1Whole_, memo2Whole_;
};

// The least number of steps, from Low (for which Holds is false) to High (for
// which it is true), for which Holds is true; 0 when a click failed to set up.
template <typename Predicate>
rlim_t LeastSteps(rlim_t Low, rlim_t High, Predicate Holds)
{
    while (High - Low > 1)
    {
        const rlim_t middle = Low + (High - Low) / 2;
        const std::optional<bool> holds = Holds(middle);
        if (!holds)
            return 0;
        (*holds ? High : Low) = middle;
    }
    return High;
}

// Runs the clicks; false when the form could not be set up.
bool ClickWithTooLittle(TForm1& Form, std::size_t Bytes, rlim_t Step)
{
    if (!QTest::qWaitForWindowExposed(Form.Handle()))
        return false;
    TClicker clicker(Form, Bytes);
    TClickResult result;
    const auto ranToItsEnd = [&](rlim_t Steps) -> std::optional<bool> {
        if (!clicker.Click(Steps * Step, result))
            return std::nullopt;
        return result.RanToItsEnd();
    };
    const auto showedMemo1 = [&](rlim_t Steps) -> std::optional<bool> {
        if (!clicker.Click(Steps * Step, result))
            return std::nullopt;
        return result.ShowedMemo1();
    };
    // Twice as much room until a click runs to its end, then halves between.
    rlim_t enough = 1;
    for (std::optional<bool> done = ranToItsEnd(enough); done != true; done = ranToItsEnd(enough))
    {
        if (!done)
            return false;
        enough *= 2;
    }
    enough = LeastSteps(enough / 2, enough, ranToItsEnd);
    const rlim_t memo1 = LeastSteps(0, enough, showedMemo1);
    if (enough == 0 || memo1 == 0)
        return false;
    // Around both edges, spread where Memo1 shows the document and the click
    // goes on, and a few below.
    std::vector<rlim_t> steps = {memo1 - 1, memo1, memo1 + 1, enough - 3, enough - 2, enough - 1};
    for (rlim_t part = 1; part < 12; ++part)
        steps.push_back(memo1 + (enough - memo1) * part / 12);
    for (rlim_t part = 1; part < 4; ++part)
        steps.push_back(memo1 * part / 4);
    for (const rlim_t tried : steps)
        if (tried > 0 && tried < enough && !clicker.Click(tried * Step, result))
            return false;
    return clicker.Click(enough * Step, result) && result.RanToItsEnd();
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
        done = ClickWithTooLittle(*form, bytes, step);
        QCoreApplication::quit();
    });
    QApplication::exec();
    return done ? 0 : 1;
}
