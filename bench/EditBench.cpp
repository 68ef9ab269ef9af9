// The edit and the memo with a long text in them, as a user has them after
// pasting: the paste itself, a keystroke at the end of the text, the cost of
// leaving the edit alone with the cursor blinking, and the memo showing the
// text. The floors are the plain Qt widgets a program would otherwise use,
// holding the same text: QLineEdit and QPlainTextEdit.
#include "FormReader.h"
#include "Unit1.h"
#include "UserActions.h"
#include "WidgetBenchMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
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

// A window of the form's size with one plain Qt widget where Edit1 or Memo1 is.
template <class Widget>
struct Plain
{
    QWidget window;
    Widget* widget = new Widget(&window);

    explicit Plain(QRect Place)
    {
        QFont font = QApplication::font();
        font.setPixelSize(11);
        window.setFont(font);
        window.setGeometry(192, 107, 589, 300);
        widget->setGeometry(Place);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            throw std::runtime_error("the window was never active");
    }
};

// Long enough for the text; QLineEdit keeps 32767 characters by default.
struct PlainEdit : Plain<QLineEdit>
{
    PlainEdit() : Plain({72, 96, 105, 21}) { widget->setMaxLength(std::numeric_limits<int>::max()); }
};

// As the memos wrap their lines.
struct PlainMemo : Plain<QPlainTextEdit>
{
    PlainMemo() : Plain({208, 40, 201, 161}) { widget->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere); }
};

// Times a keystroke at the end of Edit's text, until it is painted; a
// Backspace after each, untimed, keeps the text as it was. Length tells
// the length of the edit's text, to check that the key typed a character.
void TimeKeystrokes(benchmark::State& State, QWidget* Edit, const QString& Text,
                    const std::function<qsizetype()>& Length, QWidget* Painted = nullptr)
{
    PasteInto(Edit, Text);
    PaintCounter paints({Painted != nullptr ? Painted : Edit});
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
    const QString text = QString::fromStdString(Value(0, LongText));
    TimeKeystrokes(State, plain.widget, text, [&] { return plain.widget->text().size(); });
    if (plain.widget->text() != text)
        State.SkipWithError("the edit does not hold its text");
}
BENCHMARK(BM_Keystroke_PlainQt)->Name("BM_Keystroke/plain_qt_1MB")->UseManualTime()->Unit(benchmark::kMicrosecond);

// Times a paste of Text with Ctrl+V into Edit, focused, until it is painted.
// Before each, untimed, Empty sets an empty text, which also forgets the undo
// history, so that every paste starts alike. Length tells the length of the
// edit's text, to check that the paste brought the whole text.
void TimePastes(benchmark::State& State, QWidget* Edit, const QString& Text, const std::function<void()>& Empty,
                const std::function<qsizetype()>& Length)
{
    QGuiApplication::clipboard()->setText(Text);
    Click(Edit);
    PaintCounter paints({Edit});
    for (auto _ : State)
    {
        Empty();
        ProcessEventsAndPaint();
        paints.Reset();
        const Stopwatch clock;
        QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
        ProcessEventsAndPaint();
        State.SetIterationTime(clock.Seconds());
        if (Length() != Text.size() || !paints.AllPainted())
        {
            State.SkipWithError("the paste did not bring the text and paint it");
            return;
        }
    }
}

void BM_Paste_Dataxml(benchmark::State& State)
{
    const auto form = ShownForm1();
    TimePastes(
        State, form->Edit1->Handle(), QString::fromStdString(Value(0, LongText)), [&] { form->Edit1->SetText(""); },
        [&] { return static_cast<qsizetype>(form->Edit1->GetText().size()); });
}
BENCHMARK(BM_Paste_Dataxml)->Name("BM_Paste/dataxml_1MB")->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Paste_PlainQt(benchmark::State& State)
{
    PlainEdit plain;
    TimePastes(
        State, plain.widget, QString::fromStdString(Value(0, LongText)), [&] { plain.widget->setText(QString()); },
        [&] { return plain.widget->text().size(); });
}
BENCHMARK(BM_Paste_PlainQt)->Name("BM_Paste/plain_qt_1MB")->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MemoKeystroke_Dataxml(benchmark::State& State)
{
    const auto form = ShownForm1();
    const QString text = QString::fromStdString(Value(0, LongText));
    TimeKeystrokes(
        State, form->Memo1->Handle(), text, [&] { return static_cast<qsizetype>(form->Memo1->GetText().size()); },
        Viewport(form->Memo1->Handle()));
    if (form->Memo1->GetText() != text.toStdString())
        State.SkipWithError("the memo does not hold its text");
}
BENCHMARK(BM_MemoKeystroke_Dataxml)
    ->Name("BM_MemoKeystroke/dataxml_1MB")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_MemoKeystroke_PlainQt(benchmark::State& State)
{
    PlainMemo plain;
    const QString text = QString::fromStdString(Value(0, LongText));
    TimeKeystrokes(
        State, plain.widget, text, [&] { return plain.widget->toPlainText().size(); }, plain.widget->viewport());
    if (plain.widget->toPlainText() != text)
        State.SkipWithError("the memo does not hold its text");
}
BENCHMARK(BM_MemoKeystroke_PlainQt)
    ->Name("BM_MemoKeystroke/plain_qt_1MB")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Times showing Text in a memo in place of a short text, until it is painted.
void TimeShows(benchmark::State& State, QWidget* Viewport, const std::function<void(const QString&)>& Show,
               const QString& Text)
{
    PaintCounter paints({Viewport});
    for (auto _ : State)
    {
        Show("Memo1");
        ProcessEventsAndPaint();
        paints.Reset();
        const Stopwatch clock;
        Show(Text);
        ProcessEventsAndPaint();
        State.SetIterationTime(clock.Seconds());
        if (!paints.AllPainted())
        {
            State.SkipWithError("the memo was not painted");
            return;
        }
    }
}

void BM_MemoShow_Dataxml(benchmark::State& State)
{
    const auto form = ShownForm1();
    TimeShows(
        State, Viewport(form->Memo1->Handle()),
        [&](const QString& Text) { form->Memo1->Lines->SetText(Text.toStdString()); },
        QString::fromStdString(Value(0, LongText)));
}
BENCHMARK(BM_MemoShow_Dataxml)->Name("BM_MemoShow/dataxml_1MB")->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MemoShow_PlainQt(benchmark::State& State)
{
    PlainMemo plain;
    TimeShows(
        State, plain.widget->viewport(), [&](const QString& Text) { plain.widget->setPlainText(Text); },
        QString::fromStdString(Value(0, LongText)));
}
BENCHMARK(BM_MemoShow_PlainQt)->Name("BM_MemoShow/plain_qt_1MB")->UseManualTime()->Unit(benchmark::kMicrosecond);

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs the event loop for a second at a time with the focus in Edit, and
// reports the process's CPU time in that second. The cursor must have
// blinked, or nothing was measured. The seconds are counted once the program
// has come to rest after the paste: a second and a half later, when it has
// given back the memory it holds free, which it does once per pause.
void TimeIdleSeconds(benchmark::State& State, QWidget* Edit, const QString& Text)
{
    PasteInto(Edit, Text);
    QTest::qWait(1500);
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
    TimeIdleSeconds(State, plain.widget, QString::fromStdString(Value(0, LongText)));
}
BENCHMARK(BM_Idle_PlainQt)->Name("BM_Idle/plain_qt_1MB")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(
        argc, argv,
        {
            {"BM_Keystroke/dataxml_1MB/manual_time", "BM_Keystroke/plain_qt_1MB/manual_time", 1.0 / 50},
            // The plain edit shapes the pasted line, lays it out and draws it whole; the edit measures
            // it once with the same shaping, which keeps glyphs where the plain edit has them and is
            // most of its time, about a third of the plain edit's: it must stay well below half.
            {"BM_Paste/dataxml_1MB/manual_time", "BM_Paste/plain_qt_1MB/manual_time", 1.0 / 2},
            {"BM_Idle/dataxml_1MB/iterations:1", "BM_Idle/plain_qt_1MB/iterations:1", 1.0 / 50, "cpu_ms_per_s"},
            {"BM_Idle/dataxml_1MB/iterations:1", "BM_Idle/plain_qt_1MB/iterations:1", 0, "cpu_ms_per_s", 0, 10},
            {"BM_MemoShow/dataxml_1MB/manual_time", "BM_MemoShow/plain_qt_1MB/manual_time", 1.0 / 50},
            {"BM_MemoKeystroke/dataxml_1MB/manual_time", "BM_MemoKeystroke/plain_qt_1MB/manual_time", 1.0 / 50},
        });
}
