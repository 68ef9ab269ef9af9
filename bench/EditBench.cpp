// The edit with a long text in it, as a user has it after pasting: a
// keystroke at its end, and the cost of leaving it alone with the cursor
// blinking. The floors are a plain Qt line edit with a short text.
#include "Unit1.h"
#include "UserActions.h"
#include "WidgetBenchMain.h"
#include "classlib/FormReader.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

constexpr std::int64_t LongText = 1 << 20;

std::unique_ptr<TForm1> ShownForm1()
{
    std::unique_ptr<TForm1> form(CreateFromDescription<TForm1>(nullptr));
    form->Show();
    if (!QTest::qWaitForWindowActive(form->Handle()))
        throw Exception("the form was never active");
    return form;
}

// A window of the form's size with one plain line edit where Edit1 is.
struct PlainEdit
{
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);

    PlainEdit()
    {
        QFont font = QApplication::font();
        font.setPixelSize(11);
        window.setFont(font);
        window.setGeometry(192, 107, 589, 300);
        edit->setGeometry(72, 96, 105, 21);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            throw std::runtime_error("the window was never active");
    }
};

// Times a keystroke at the end of Edit's text, until it is painted; a
// Backspace after each, untimed, keeps the text as it was. Length tells
// the length of the edit's text, to check that the key typed a character.
void TimeKeystrokes(benchmark::State& State, QWidget* Edit, const QString& Text,
                    const std::function<qsizetype()>& Length)
{
    PasteInto(Edit, Text);
    PaintCounter paints({Edit});
    for (auto _ : State)
    {
        paints.Reset();
        const Stopwatch clock;
        KeyClick(Edit, Qt::Key_X);
        State.SetIterationTime(clock.Seconds());
        const bool typed = Length() == Text.size() + 1;
        KeyClick(Edit, Qt::Key_Backspace);
        if (!typed || !paints.AllPainted(2))
        {
            State.SkipWithError("the keystroke did not type a character and paint it");
            return;
        }
    }
}

void BM_Keystroke_Dataxml(benchmark::State& State)
{
    const auto form = ShownForm1();
    const QString text = QString::fromStdString(Value(0, LongText));
    TimeKeystrokes(State, form->Edit1->Handle(), text,
                   [&] { return static_cast<qsizetype>(form->Edit1->GetText().size()); });
    if (form->Edit1->GetText() != text.toStdString())
        State.SkipWithError("the edit does not hold its text");
}
BENCHMARK(BM_Keystroke_Dataxml)->Name("BM_Keystroke/dataxml_1MB")->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Keystroke_PlainQt(benchmark::State& State)
{
    PlainEdit plain;
    const QString text = QString::fromStdString(Value(0, 1000));
    TimeKeystrokes(State, plain.edit, text, [&] { return plain.edit->text().size(); });
    if (plain.edit->text() != text)
        State.SkipWithError("the edit does not hold its text");
}
BENCHMARK(BM_Keystroke_PlainQt)->Name("BM_Keystroke/plain_qt_1000")->UseManualTime()->Unit(benchmark::kMicrosecond);

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs the event loop for a second at a time with the focus in Edit, and
// reports the process's CPU time in that second. The cursor must have
// blinked, or nothing was measured.
void TimeIdleSeconds(benchmark::State& State, QWidget* Edit, const QString& Text)
{
    PasteInto(Edit, Text);
    PaintCounter paints({Edit});
    double cpu = 0;
    for (auto _ : State)
    {
        ProcessEventsAndPaint(); // what is left of the paste, so that only blinks are counted
        paints.Reset();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        const double start = ProcessCpuSeconds();
        loop.exec();
        cpu += ProcessCpuSeconds() - start;
        if (!paints.AllPainted())
        {
            State.SkipWithError("the cursor did not blink");
            return;
        }
    }
    State.counters["cpu_ms_per_s"] = cpu * 1000 / static_cast<double>(State.iterations());
}

void BM_Idle_Dataxml(benchmark::State& State)
{
    const auto form = ShownForm1();
    TimeIdleSeconds(State, form->Edit1->Handle(), QString::fromStdString(Value(0, LongText)));
}
BENCHMARK(BM_Idle_Dataxml)->Name("BM_Idle/dataxml_1MB")->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Idle_PlainQt(benchmark::State& State)
{
    PlainEdit plain;
    TimeIdleSeconds(State, plain.edit, "Edit1");
}
BENCHMARK(BM_Idle_PlainQt)->Name("BM_Idle/plain_qt_5")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(
        argc, argv,
        {
            {"BM_Keystroke/dataxml_1MB/manual_time", "BM_Keystroke/plain_qt_1000/manual_time", 2},
            {"BM_Idle/dataxml_1MB/iterations:1", "BM_Idle/plain_qt_5/iterations:1", 0, "cpu_ms_per_s", 0, 10},
        });
}
