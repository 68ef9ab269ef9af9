// The click cycle: through the class library against the same work written
// directly with Qt and libxml2, and its growth with the values' length.
#include "ChildProcess.h"
#include "DataPath.h"
#include "Files.h"
#include "FormReader.h"
#include "LineEditor.h"
#include "Unit1.h"
#include "UserActions.h"
#include "WidgetBenchMain.h"
#include "XMLEncoding.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iconv.h>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

// One click before the timing: the button takes the focus and every widget
// is painted once with its text, which no later click repeats.
void WarmUp(QWidget* Button)
{
    Click(Button);
}

std::unique_ptr<TForm1> ShownForm1()
{
    std::unique_ptr<TForm1> form(CreateFromDescription<TForm1>(nullptr));
    form->Show();
    if (!QTest::qWaitForWindowExposed(form->Handle()))
        throw Exception("the form was never shown");
    return form;
}

// A value of Bytes bytes of words, or the start text when Bytes is 0.
QString ValueOrStartText(std::int64_t Bytes, const char* StartText)
{
    return Bytes == 0 ? StartText : QString::fromStdString(Value(0, static_cast<std::size_t>(Bytes)));
}

// What one side of the comparison shows after a click: the memos' widgets
// and the text that Memo2 lists.
struct ClickedWindow
{
    QWidget* Button;
    QWidget* Memo1;
    QWidget* Memo2;
    std::function<QString()> Listed;
};

// What the process has used of the processor and its minor page faults
// (getrusage), added up over the timed stretches: the kernel's part of the
// work shows in both.
class Usage
{
public:
    // A reading of what the process has used so far.
    static rusage Now()
    {
        rusage now{};
        getrusage(RUSAGE_SELF, &now);
        return now;
    }

    // Adds what was used from Start to End.
    void Add(const rusage& Start, const rusage& End)
    {
        user_ += Seconds(End.ru_utime) - Seconds(Start.ru_utime);
        system_ += Seconds(End.ru_stime) - Seconds(Start.ru_stime);
        faults_ += static_cast<double>(End.ru_minflt - Start.ru_minflt);
    }

    // The counters, per iteration: the minor page faults and the kernel's share of the processor time.
    void Report(benchmark::State& State) const
    {
        State.counters["faults"] = benchmark::Counter(faults_, benchmark::Counter::kAvgIterations);
        State.counters["kernel_share"] = user_ + system_ > 0 ? system_ / (user_ + system_) : 0;
    }

private:
    static double Seconds(const timeval& Time) { return static_cast<double>(Time.tv_sec) + Time.tv_usec / 1e6; }

    double user_ = 0;
    double system_ = 0;
    double faults_ = 0;
};

// Times clicks of the button, each from the state that Before (untimed)
// leaves, and checks each click: Painted and both memos repainted, Memo2
// listing Expected, and the scratch file gone. The first click that fails
// ends the benchmark with an error. Counts the clicks' page faults and the
// kernel's share of their processor time.
void TimeCheckedClicks(
    benchmark::State& State, const ClickedWindow& Window, const QString& Expected, std::vector<QWidget*> Painted = {},
    const std::function<void()>& Before = [] {})
{
    Painted.push_back(Viewport(Window.Memo1));
    Painted.push_back(Viewport(Window.Memo2));
    PaintCounter paints(Painted);
    Usage used;
    for (auto _ : State)
    {
        Before();
        paints.Reset();
        const rusage start = Usage::Now();
        const Stopwatch clock;
        Click(Window.Button);
        State.SetIterationTime(clock.Seconds());
        used.Add(start, Usage::Now());
        if (!paints.AllPainted() || std::filesystem::exists("DataXML.xml") || Window.Listed() != Expected)
        {
            State.SkipWithError("a click did not repaint the memos, list the values and remove its file");
            return;
        }
    }
    used.Report(State);
}

ClickedWindow WindowOf(const TForm1& Form)
{
    return {Form.BitBtn1->Handle(), Form.Memo1->Handle(), Form.Memo2->Handle(),
            [&Form] { return QString::fromStdString(Form.Memo2->GetText()); }};
}

// The listing of Edit1's and Edit2's values, as Memo2's text gives it back.
QString Listing(const QString& Value1, const QString& Value2)
{
    return "L1:" + Value1 + "\nL2:" + Value2 + "\n";
}

// The click as a user makes it after typing: the focus is in Edit1, and the
// mouse moves it to the button, so that Edit1 is repainted without its
// cursor; then the click's results are painted in both memos. Between two
// timed clicks, a click into Edit1 brings the focus back.
void TimeClicksFromEdit(benchmark::State& State, QWidget* Edit, const QString& Value, const ClickedWindow& Window,
                        const QString& Expected)
{
    PasteInto(Edit, Value);
    Click(Window.Button);
    TimeCheckedClicks(State, Window, Expected, {Edit}, [Edit] { Click(Edit); });
}

void BM_Click(benchmark::State& State)
{
    const auto form = ShownForm1();
    WarmUp(form->BitBtn1->Handle());
    TimeCheckedClicks(State, WindowOf(*form), Listing("Edit1", "Edit2"));
}
BENCHMARK(BM_Click)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ClickFromEdit1(benchmark::State& State)
{
    const auto form = ShownForm1();
    const QString value = ValueOrStartText(State.range(0), "Edit1");
    TimeClicksFromEdit(State, form->Edit1->Handle(), value, WindowOf(*form), Listing(value, "Edit2"));
}
BENCHMARK(BM_ClickFromEdit1)
    ->ArgName("bytes")
    ->Arg(0)
    ->Arg(1 << 10)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Arg(100 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same click with a value of characters that Big5 lacks ("é"), which the
// file holds as character references: Bytes bytes of UTF-8.
void BM_ClickFromEdit1Lacking(benchmark::State& State)
{
    const auto form = ShownForm1();
    const QString value(static_cast<qsizetype>(State.range(0) / 2), QChar(0xE9));
    TimeClicksFromEdit(State, form->Edit1->Handle(), value, WindowOf(*form), Listing(value, "Edit2"));
}
BENCHMARK(BM_ClickFromEdit1Lacking)->ArgName("bytes")->Arg(1 << 20)->UseManualTime()->Unit(benchmark::kMillisecond);

// libxml2 alone parsing the document of one of the two clicks above (1 MB
// of words, or of "é"), from its bytes in memory to the freed tree: the
// part of that click that no click reading its file back through libxml2 can
// do without. Both documents are ASCII, the same in Big5 and UTF-8, so
// libxml2 is told to read them as they are.
void BM_ParseAlone(benchmark::State& State)
{
    const auto bytes = static_cast<std::size_t>(State.range(1));
    std::string value;
    if (State.range(0) == 0)
        value = Value(0, bytes);
    else
        for (std::size_t i = 0; i < bytes / 2; ++i)
            value += "é";
    const std::string document = EncodeXMLText(RecordDocument(value, "Edit2"), "Big5");
    for (auto _ : State)
    {
        const Stopwatch clock;
        xmlDoc* doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "DataXML.xml", nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_HUGE | XML_PARSE_IGNORE_ENC);
        xmlNode* root = xmlDocGetRootElement(doc);
        const bool parsed = root != nullptr && xmlChildElementCount(root) == 2;
        xmlFreeDoc(doc);
        State.SetIterationTime(clock.Seconds());
        if (!parsed)
        {
            State.SkipWithError("libxml2 did not read the document");
            return;
        }
    }
}
BENCHMARK(BM_ParseAlone)
    ->ArgNames({"lacking", "bytes"})
    ->ArgsProduct({{0, 1}, {1 << 20}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- The floors: the same window and click, directly on Qt and libxml2; the data path alone ---------

// Runs data_path_floor with Arguments for one iteration: its time, page
// faults and kernel's share go to State, and Output holds what it wrote after
// them. False, with State told why, when it did not list the values.
bool TimeDataPathProcess(benchmark::State& State, const std::vector<std::string>& Arguments, std::istringstream& Output)
{
    const ChildRun run = RunChild(Arguments, EnvironmentWith({}));
    Output.str(run.Output);
    double wall = 0, cpu = 0, system = 0, faults = 0;
    if (!run.Succeeded || !(Output >> wall >> cpu >> system >> faults))
    {
        State.SkipWithError("the data path did not list the values");
        return false;
    }
    State.SetIterationTime(wall / 1e9);
    State.counters["faults"] = faults;
    State.counters["kernel_share"] = cpu > 0 ? system / cpu : 0;
    return true;
}

// The click's data path with no window (DataPath.h), in a process of its own
// (data_path_floor), where glibc's allocator works as it comes, not as this
// process has set it up for the program: passes one after another on the
// values the click has, Bytes of words (lacking 0) or Bytes of UTF-8 of "é"
// (lacking 1) in the first, the start text at 0 bytes; each pass checked.
// Its page faults and the kernel's share are counted as for the clicks.
void TimeDataPath(benchmark::State& State, const char* Floor)
{
    const std::int64_t bytes = State.range(1);
    const std::int64_t passes =
        std::clamp<std::int64_t>((std::int64_t{64} << 20) / std::max<std::int64_t>(bytes, 1), 3, 2000);
    const std::vector<std::string> arguments = {DATA_PATH_FLOOR, std::to_string(bytes), std::to_string(passes),
                                                State.range(0) == 1 ? "lacking" : "words", Floor};
    for (auto _ : State)
    {
        std::istringstream rest;
        if (!TimeDataPathProcess(State, arguments, rest))
            return;
    }
}

void BM_DataPathFloor(benchmark::State& State)
{
    TimeDataPath(State, "honest");
}
BENCHMARK(BM_DataPathFloor)
    ->ArgNames({"lacking", "bytes"})
    ->Args({0, 1 << 10})
    ->Args({0, 1 << 20})
    ->Args({0, 10 << 20})
    ->Args({0, 100 << 20})
    ->Args({1, 1 << 20})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first floor, which ran all the text through iconv both ways; shown beside only.
void BM_DataPathThroughIconv(benchmark::State& State)
{
    TimeDataPath(State, "iconv");
}
BENCHMARK(BM_DataPathThroughIconv)
    ->ArgNames({"lacking", "bytes"})
    ->Args({0, 1 << 20})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Lines as a memo shows them: a line longer than 1024 characters in blocks of
// at most that many, so that Qt does not lay out a whole megabyte to show it.
QString MemoText(const std::vector<std::string>& Lines)
{
    QString text;
    for (const std::string& line : Lines)
    {
        const QString wide = QString::fromStdString(line);
        for (qsizetype at = 0; at < wide.size() || at == 0; at += 1024)
            text += wide.mid(at, 1024) + u'\n';
    }
    return text;
}

// Shows Lines in Memo in place of what it showed.
void Show(QPlainTextEdit* Memo, const std::vector<std::string>& Lines)
{
    Memo->clear();
    QTextCursor(Memo->document()).insertText(MemoText(Lines));
}

QPlainTextEdit* NewMemo(QWidget* Parent)
{
    auto* memo = new QPlainTextEdit(Parent);
    memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return memo;
}

// The program's own edit widget, so that the floor repaints what the program does.
TLineEditor* NewEdit(const char* Text, QWidget* Parent)
{
    auto* edit = new TLineEditor(Parent);
    edit->setText(Text);
    return edit;
}

struct DirectForm
{
    QWidget window;
    QLabel* label1 = new QLabel("Label1", &window);
    QLabel* label2 = new QLabel("Label2", &window);
    TLineEditor* edit1 = NewEdit("Edit1", &window);
    QPushButton* button = new QPushButton("BitBtn1", &window);
    QPlainTextEdit* memo1 = NewMemo(&window);
    QPlainTextEdit* memo2 = NewMemo(&window);
    TLineEditor* edit2 = NewEdit("Edit2", &window);

    DirectForm()
    {
        QFont font = QApplication::font();
        font.setPixelSize(11);
        window.setFont(font);
        window.setGeometry(192, 107, 589, 300);
        label1->move(16, 96);
        label2->move(16, 120);
        edit1->setGeometry(72, 96, 105, 21);
        edit2->setGeometry(72, 120, 105, 21);
        button->setGeometry(72, 168, 105, 25);
        memo1->setGeometry(208, 40, 201, 161);
        memo2->setGeometry(424, 40, 129, 161);
        QObject::connect(button, &QPushButton::clicked, [this] { Click(); });
        window.show();
        window.activateWindow();
        edit1->setFocus();
    }

    void Click()
    {
        const std::string value1 = XMLCharacterData(edit1->text().toStdString(), "Edit1", "Label1");
        const std::string value2 = XMLCharacterData(edit2->text().toStdString(), "Edit2", "Label2");
        const std::vector<std::string> lines = {R"(<?xml version="1.0" encoding="Big5"?>)", "<Data>",
                                                "<L1>" + value1 + "</L1>", "<L2>" + value2 + "</L2>", "</Data>"};
        Show(memo1, lines);
        {
            std::string document;
            for (const std::string& line : lines)
                document += line + "\n";
            std::ofstream out("DataXML.xml");
            out << ToBig5(document);
            if (!out.flush())
                return Fail();
        }
        std::vector<std::string> listed;
        xmlDoc* doc = xmlReadFile("DataXML.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOBLANKS);
        if (doc == nullptr || xmlDocGetRootElement(doc) == nullptr)
        {
            xmlFreeDoc(doc);
            return Fail();
        }
        for (xmlNode* child = xmlDocGetRootElement(doc)->children; child != nullptr; child = child->next)
        {
            xmlChar* content = xmlNodeGetContent(child);
            listed.push_back(reinterpret_cast<const char*>(child->name) + std::string(":") +
                             reinterpret_cast<const char*>(content));
            xmlFree(content);
        }
        xmlFreeDoc(doc);
        Show(memo2, listed);
        unlink("DataXML.xml");
    }

    // A click that fails shows nothing in Memo2 and leaves no file, as the checks of each click see.
    void Fail()
    {
        memo2->clear();
        unlink("DataXML.xml");
    }

    ClickedWindow Window()
    {
        return {button, memo1, memo2, [this] { return memo2->toPlainText(); }};
    }
};

void BM_ClickFloor(benchmark::State& State)
{
    DirectForm form;
    if (!QTest::qWaitForWindowExposed(&form.window))
        State.SkipWithError("the window was never shown");
    WarmUp(form.button);
    TimeCheckedClicks(State, form.Window(), Listing("Edit1", "Edit2"));
}
BENCHMARK(BM_ClickFloor)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ClickFromEdit1Floor(benchmark::State& State)
{
    DirectForm form;
    if (!QTest::qWaitForWindowExposed(&form.window))
        State.SkipWithError("the window was never shown");
    // The floor shows a long line in blocks of 1024 characters, each ending in a line break.
    const QString expected = MemoText({"L1:" + ValueOrStartText(State.range(0), "Edit1").toStdString(), "L2:Edit2"});
    TimeClicksFromEdit(State, form.edit1, ValueOrStartText(State.range(0), "Edit1"), form.Window(), expected);
}
BENCHMARK(BM_ClickFromEdit1Floor)
    ->ArgName("bytes")
    ->Arg(0)
    ->Arg(1 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- Growth with the values' length ---------------------------------------------

void BM_ClickGrowth(benchmark::State& State)
{
    const auto form = ShownForm1();
    const std::string value = Value(static_cast<int>(State.range(0)), static_cast<std::size_t>(State.range(1)));
    form->Edit1->SetText(value);
    form->Edit2->SetText(value);
    WarmUp(form->BitBtn1->Handle());
    const QString wide = QString::fromStdString(value);
    TimeCheckedClicks(State, WindowOf(*form), Listing(wide, wide));
    State.SetBytesProcessed(State.iterations() * 2 * State.range(1));
}
BENCHMARK(BM_ClickGrowth)
    ->ArgNames({"shape", "bytes"})
    ->ArgsProduct({{0, 1}, {1 << 10, 10 << 10, 100 << 10, 1 << 20}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- Where the time goes ------------------------------------------------------

// The wall time of the steps of a stretch of work, added up over its
// iterations, reported per iteration in milliseconds as counters.
class StepClock
{
public:
    void Start() { last_ = std::chrono::steady_clock::now(); }
    void End(const std::string& Step)
    {
        const auto now = std::chrono::steady_clock::now();
        seconds_[Step] += std::chrono::duration<double>(now - last_).count();
        last_ = now;
    }
    void Report(benchmark::State& State) const
    {
        for (const auto& [step, seconds] : seconds_)
            State.counters[step] = benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
    }

private:
    std::chrono::steady_clock::time_point last_;
    std::map<std::string, double> seconds_;
};

// The click's steps one by one, as its handler takes them on the form's
// components, from the focus in Edit1 with Bytes of words in it, each timed:
// the sum is what the handler does; the events around it and the paint
// follow. Shown beside the click, for where its time goes.
void BM_ClickSteps(benchmark::State& State)
{
    const auto form = ShownForm1();
    const QString value = ValueOrStartText(State.range(0), "Edit1");
    PasteInto(form->Edit1->Handle(), value);
    Click(form->BitBtn1->Handle());
    const QString expected = Listing(value, "Edit2");
    StepClock steps;
    for (auto _ : State)
    {
        Click(form->Edit1->Handle());
        const Stopwatch clock;
        steps.Start();
        std::string document = R"(<?xml version="1.0" encoding="Big5"?>)"
                               "\n<Data>\n";
        document += "<L1>" + XMLCharacterData(form->Edit1->GetText(), "Edit1", "Label1") + "</L1>\n";
        document += "<L2>" + XMLCharacterData(form->Edit2->GetText(), "Edit2", "Label2") + "</L2>\n";
        document += "</Data>\n";
        steps.End("1_compose");
        form->Memo1->Lines->SetText(std::move(document));
        steps.End("2_memo1_fill");
        std::string encoded = EncodeXMLText(form->Memo1->GetTextInPieces(), "Big5");
        steps.End("3_memo1_read_encode");
        SaveToFile("DataXML.xml", std::move(encoded));
        steps.End("4_save");
        form->XMLDocument1->SetFileName(u"DataXML.xml");
        if (!form->XMLDocument1->GetActive())
            form->XMLDocument1->SetActive(true);
        const std::shared_ptr<IXMLNode> root = form->XMLDocument1->GetDocumentElement();
        steps.End("5_load_parse");
        std::string listing;
        const std::shared_ptr<IXMLNodeList> children = root->GetChildNodes();
        for (std::int32_t i = 0; i < children->GetCount(); ++i)
        {
            const std::string text = ToSystemString(children->Get(i)->GetText());
            listing += ToSystemString(children->Get(i)->GetNodeName()) + ":";
            listing += text;
            listing += '\n';
        }
        steps.End("6_listing");
        form->Memo2->Lines->SetText(std::move(listing));
        steps.End("7_memo2_fill");
        DeleteSavedFile("DataXML.xml");
        steps.End("8_delete");
        ProcessEventsAndPaint();
        steps.End("9_paint");
        State.SetIterationTime(clock.Seconds());
        if (QString::fromStdString(form->Memo2->GetText()) != expected)
        {
            State.SkipWithError("the steps did not list the values");
            return;
        }
    }
    steps.Report(State);
}
BENCHMARK(BM_ClickSteps)->ArgName("bytes")->Arg(1 << 20)->Arg(10 << 20)->UseManualTime()->Unit(benchmark::kMillisecond);

// The data path's steps, timed in its own process (data_path_floor steps).
void BM_DataPathSteps(benchmark::State& State)
{
    const std::int64_t bytes = State.range(0);
    const std::int64_t passes = std::clamp<std::int64_t>((std::int64_t{64} << 20) / bytes, 3, 2000);
    const std::vector<std::string> arguments = {DATA_PATH_FLOOR, std::to_string(bytes), std::to_string(passes), "words",
                                                "steps"};
    for (auto _ : State)
    {
        std::istringstream figures;
        if (!TimeDataPathProcess(State, arguments, figures))
            return;
        int index = 1;
        for (std::string name, nanoseconds; figures >> name >> nanoseconds; ++index)
            State.counters[std::to_string(index) + "_" + name] = std::strtod(nanoseconds.c_str(), nullptr) / 1e6;
    }
}
BENCHMARK(BM_DataPathSteps)
    ->ArgName("bytes")
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const auto click = [](const char* Bytes) {
        return std::string("BM_ClickFromEdit1/bytes:") + Bytes + "/manual_time";
    };
    const auto floor = [](const char* Lacking, const char* Bytes) {
        return std::string("BM_DataPathFloor/lacking:") + Lacking + "/bytes:" + Bytes + "/iterations:1/manual_time";
    };
    const std::string lacking = "BM_ClickFromEdit1Lacking/bytes:1048576/manual_time";
    return RunWidgetBenchmarks(
        argc, argv,
        {
            {"BM_Click/manual_time", "BM_ClickFloor/manual_time", 1.3},
            {click("0"), "BM_ClickFromEdit1Floor/bytes:0/manual_time", 1.3},
            {click("1048576"), "BM_ClickFromEdit1Floor/bytes:1048576/manual_time", 1.3},
            {click("1048576"), click("102400"), 10},
            // The click at each size against the data path alone at that size.
            {.Name = click("1024"), .Floor = floor("0", "1024"), .Most = 3, .Gates = false},
            {click("1048576"), floor("0", "1048576"), 3},
            {click("10485760"), floor("0", "10485760"), 3},
            {.Name = click("104857600"), .Floor = floor("0", "104857600"), .Most = 3, .Gates = false},
            {click("104857600"), click("10485760"), 11},
            // What the kernel does in them: the page faults per click, against the data path's, and its share.
            {.Name = click("1048576"), .Floor = floor("0", "1048576"), .Most = 0, .Counter = "faults", .Gates = false},
            {.Name = click("10485760"),
             .Floor = floor("0", "10485760"),
             .Most = 0,
             .Counter = "faults",
             .Gates = false},
            {.Name = click("104857600"),
             .Floor = floor("0", "104857600"),
             .Most = 0,
             .Counter = "faults",
             .Gates = false},
            {.Name = click("10485760"), .Most = 0, .Counter = "kernel_share", .Limit = 0.2},
            {.Name = click("104857600"), .Most = 0, .Counter = "kernel_share", .Limit = 0.2, .Gates = false},
            {lacking, floor("1", "1048576"), 2},
            {lacking, click("1048576"), 1.5},
            {.Name = "BM_ParseAlone/lacking:1/bytes:1048576/manual_time",
             .Floor = click("1048576"),
             .Most = 1.5,
             .Gates = false},
            {.Name = "BM_ParseAlone/lacking:0/bytes:1048576/manual_time",
             .Floor = click("1048576"),
             .Most = 1.5,
             .Gates = false},
            // The first floor of the data path, which ran all the text through iconv both ways.
            {.Name = click("1048576"),
             .Floor = "BM_DataPathThroughIconv/lacking:0/bytes:1048576/iterations:1/manual_time",
             .Most = 3,
             .Gates = false},
            {"BM_ClickGrowth/shape:0/bytes:1048576/manual_time", "BM_ClickGrowth/shape:0/bytes:102400/manual_time", 12},
            {"BM_ClickGrowth/shape:1/bytes:1048576/manual_time", "BM_ClickGrowth/shape:1/bytes:102400/manual_time", 12},
        });
}
