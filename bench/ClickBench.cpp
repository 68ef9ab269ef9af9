// The click cycle: through the class library against the same work written
// directly with Qt and libxml2, and its growth with the values' length.
#include "Unit1.h"
#include "UserActions.h"
#include "WidgetBenchMain.h"
#include "classlib/FormReader.h"
#include "classlib/LineEditor.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <memory>
#include <stdexcept>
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

// The click as a user makes it after typing: the focus is in Edit1, and the
// mouse moves it to the button, so that Edit1 is repainted without its
// cursor; then the click's results are painted in both memos. Between two
// timed clicks, a click into Edit1 brings the focus back.
void TimeClicksFromEdit(benchmark::State& State, QWidget* Edit, QWidget* Button, QWidget* Memo1, QWidget* Memo2)
{
    PasteInto(Edit, ValueOrStartText(State.range(0), "Edit1"));
    Click(Button);
    PaintCounter paints({Edit, Viewport(Memo1), Viewport(Memo2)});
    for (auto _ : State)
    {
        Click(Edit);
        paints.Reset();
        const Stopwatch clock;
        Click(Button);
        State.SetIterationTime(clock.Seconds());
        if (!paints.AllPainted())
        {
            State.SkipWithError("the click did not repaint Edit1 and both memos");
            return;
        }
    }
}

void BM_Click(benchmark::State& State)
{
    const auto form = ShownForm1();
    WarmUp(form->BitBtn1->Handle());
    for (auto _ : State)
        Click(form->BitBtn1->Handle());
    if (std::filesystem::exists("DataXML.xml") || form->Memo2->Lines->Strings(0) != "L1:Edit1")
        State.SkipWithError("the click did not run to its end");
}
BENCHMARK(BM_Click)->Unit(benchmark::kMicrosecond);

void BM_ClickFromEdit1(benchmark::State& State)
{
    const auto form = ShownForm1();
    TimeClicksFromEdit(State, form->Edit1->Handle(), form->BitBtn1->Handle(), form->Memo1->Handle(),
                       form->Memo2->Handle());
    const std::string expected = "L1:" + ValueOrStartText(State.range(0), "Edit1").toStdString();
    if (std::filesystem::exists("DataXML.xml") || form->Memo2->Lines->Strings(0) != expected)
        State.SkipWithError("the click did not list Edit1's value");
}
BENCHMARK(BM_ClickFromEdit1)
    ->ArgName("bytes")
    ->Arg(0)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- The floor: the same window and click, directly on Qt and libxml2 ---------

// Text as XML character data, refusing the characters that XML cannot hold.
std::string CharacterData(const std::string& Text)
{
    std::string data;
    data.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(Text[i]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
            throw std::invalid_argument("a control character");
        if (byte == 0xEF && Text.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < Text.size() &&
            static_cast<unsigned char>(Text[i + 2]) >= 0xBE)
            throw std::invalid_argument("a noncharacter");
        switch (byte)
        {
        case '&': data += "&amp;"; break;
        case '<': data += "&lt;"; break;
        case '>': data += "&gt;"; break;
        case '\n': data += "&#xA;"; break;
        case '\r': data += "&#xD;"; break;
        case 0xE2:
            if (Text.compare(i, 3, "\xE2\x80\xA8") == 0 || Text.compare(i, 3, "\xE2\x80\xA9") == 0)
            {
                data += Text[i + 2] == '\xA8' ? "&#x2028;" : "&#x2029;";
                i += 2;
                break;
            }
            [[fallthrough]];
        default: data += Text[i];
        }
    }
    return data;
}

// Big5 bytes of UTF-8 Text; a character that Big5 lacks becomes a character reference.
std::string ToBig5(const std::string& Text)
{
    static iconv_t converter = iconv_open("BIG5", "UTF-8");
    std::string out;
    out.reserve(Text.size());
    char* in = const_cast<char*>(Text.data());
    std::size_t inLeft = Text.size();
    char buffer[4096];
    while (inLeft > 0)
    {
        char* at = buffer;
        std::size_t left = sizeof buffer;
        const bool lacking =
            iconv(converter, &in, &inLeft, &at, &left) == static_cast<std::size_t>(-1) && errno == EILSEQ;
        out.append(buffer, static_cast<std::size_t>(at - buffer));
        if (lacking)
        {
            int length = static_cast<int>(std::min<std::size_t>(inLeft, 4));
            char reference[16];
            std::snprintf(reference, sizeof reference, "&#x%X;",
                          static_cast<unsigned>(xmlGetUTF8Char(reinterpret_cast<const xmlChar*>(in), &length)));
            out += reference;
            in += length;
            inLeft -= static_cast<std::size_t>(length);
        }
    }
    return out;
}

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
        const std::vector<std::string> lines = {R"(<?xml version="1.0" encoding="Big5"?>)", "<Data>",
                                                "<L1>" + CharacterData(edit1->text().toStdString()) + "</L1>",
                                                "<L2>" + CharacterData(edit2->text().toStdString()) + "</L2>",
                                                "</Data>"};
        Show(memo1, lines);
        {
            std::string document;
            for (const std::string& line : lines)
                document += line + "\n";
            std::ofstream out("DataXML.xml");
            out << ToBig5(document);
        }
        std::vector<std::string> listed;
        xmlDoc* doc = xmlReadFile("DataXML.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOBLANKS);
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
};

void BM_ClickFloor(benchmark::State& State)
{
    DirectForm form;
    if (!QTest::qWaitForWindowExposed(&form.window))
        State.SkipWithError("the window was never shown");
    WarmUp(form.button);
    for (auto _ : State)
        Click(form.button);
    if (form.memo2->toPlainText() != "L1:Edit1\nL2:Edit2\n")
        State.SkipWithError("the direct click did not list the values");
}
BENCHMARK(BM_ClickFloor)->Unit(benchmark::kMicrosecond);

void BM_ClickFromEdit1Floor(benchmark::State& State)
{
    DirectForm form;
    if (!QTest::qWaitForWindowExposed(&form.window))
        State.SkipWithError("the window was never shown");
    TimeClicksFromEdit(State, form.edit1, form.button, form.memo1, form.memo2);
    const QString expected = MemoText({"L1:" + ValueOrStartText(State.range(0), "Edit1").toStdString(), "L2:Edit2"});
    if (form.memo2->toPlainText() != expected)
        State.SkipWithError("the direct click did not list the values");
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
    for (auto _ : State)
        Click(form->BitBtn1->Handle());
    if (form->Memo2->Lines->Count() != 2 || std::filesystem::exists("DataXML.xml"))
        State.SkipWithError("the click did not list both values");
    State.SetBytesProcessed(State.iterations() * 2 * State.range(1));
}
BENCHMARK(BM_ClickGrowth)
    ->ArgNames({"shape", "bytes"})
    ->ArgsProduct({{0, 1}, {1 << 10, 10 << 10, 100 << 10, 1 << 20}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(
        argc, argv,
        {
            {"BM_Click", "BM_ClickFloor", 1.3},
            {"BM_ClickFromEdit1/bytes:0/manual_time", "BM_ClickFromEdit1Floor/bytes:0/manual_time", 1.3},
            {"BM_ClickFromEdit1/bytes:1048576/manual_time", "BM_ClickFromEdit1Floor/bytes:1048576/manual_time", 1.3},
            {"BM_ClickFromEdit1/bytes:1048576/manual_time", "BM_ClickFromEdit1/bytes:102400/manual_time", 10},
            {"BM_ClickGrowth/shape:0/bytes:1048576", "BM_ClickGrowth/shape:0/bytes:102400", 12},
            {"BM_ClickGrowth/shape:1/bytes:1048576", "BM_ClickGrowth/shape:1/bytes:102400", 12},
        });
}
