// The click cycle: through the class library against the same work written
// directly with Qt and libxml2, and its growth with the values' length.
#include "RatioReporter.h"
#include "Unit1.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <memory>
#include <unistd.h>

namespace {

void ClickAndProcessEvents(QWidget* Button)
{
    QTest::mouseClick(Button, Qt::LeftButton);
    QCoreApplication::processEvents();
}

// One click before the timing: the button takes the focus and every widget
// is painted once with its text, which no later click repeats.
void WarmUp(QWidget* Button)
{
    ClickAndProcessEvents(Button);
}

std::unique_ptr<TForm1> ShownForm1()
{
    std::unique_ptr<TForm1> form(CreateFromDescription<TForm1>(nullptr));
    form->Show();
    if (!QTest::qWaitForWindowExposed(form->Handle()))
        throw Exception("the form was never shown");
    return form;
}

void BM_Click(benchmark::State& State)
{
    const auto form = ShownForm1();
    WarmUp(form->BitBtn1->Handle());
    for (auto _ : State)
        ClickAndProcessEvents(form->BitBtn1->Handle());
    if (std::filesystem::exists("DataXML.xml") || form->Memo2->Lines->Strings(0) != "L1:Edit1")
        State.SkipWithError("the click did not run to its end");
}
BENCHMARK(BM_Click)->Unit(benchmark::kMicrosecond);

// --- The floor: the same window and click, directly on Qt and libxml2 ---------

std::string Escaped(const std::string& Text)
{
    std::string escaped;
    for (const char c : Text)
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    return escaped;
}

std::string ToBig5(const std::string& Text)
{
    static iconv_t converter = iconv_open("BIG5", "UTF-8");
    std::string out(Text.size() * 2, '\0');
    char* in = const_cast<char*>(Text.data());
    std::size_t inLeft = Text.size();
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    iconv(converter, &in, &inLeft, &outAt, &outLeft);
    out.resize(out.size() - outLeft);
    return out;
}

struct DirectForm
{
    QWidget window;
    QLineEdit* edit1 = new QLineEdit("Edit1", &window);
    QLineEdit* edit2 = new QLineEdit("Edit2", &window);
    QPushButton* button = new QPushButton("BitBtn1", &window);
    QPlainTextEdit* memo1 = new QPlainTextEdit(&window);
    QPlainTextEdit* memo2 = new QPlainTextEdit(&window);

    DirectForm()
    {
        window.setGeometry(192, 107, 589, 300);
        edit1->setGeometry(72, 96, 105, 21);
        edit2->setGeometry(72, 120, 105, 21);
        button->setGeometry(72, 168, 105, 25);
        memo1->setGeometry(208, 40, 201, 161);
        memo2->setGeometry(424, 40, 129, 161);
        QObject::connect(button, &QPushButton::clicked, [this] { Click(); });
    }

    void Click()
    {
        memo1->clear();
        for (const std::string& line :
             {std::string(R"(<?xml version="1.0" encoding="Big5"?>)"), std::string("<Data>"),
              "<L1>" + Escaped(edit1->text().toStdString()) + "</L1>",
              "<L2>" + Escaped(edit2->text().toStdString()) + "</L2>", std::string("</Data>")})
            memo1->appendPlainText(QString::fromStdString(line));
        {
            std::ofstream out("DataXML.xml");
            out << ToBig5(memo1->toPlainText().toStdString());
        }
        memo2->clear();
        xmlDoc* doc = xmlReadFile("DataXML.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        for (xmlNode* child = xmlDocGetRootElement(doc)->children; child != nullptr; child = child->next)
        {
            xmlChar* content = xmlNodeGetContent(child);
            memo2->appendPlainText(QString::fromUtf8(reinterpret_cast<const char*>(child->name)) + ":" +
                                   QString::fromUtf8(reinterpret_cast<const char*>(content)));
            xmlFree(content);
        }
        xmlFreeDoc(doc);
        unlink("DataXML.xml");
    }
};

void BM_ClickFloor(benchmark::State& State)
{
    DirectForm form;
    form.window.show();
    if (!QTest::qWaitForWindowExposed(&form.window))
        State.SkipWithError("the window was never shown");
    WarmUp(form.button);
    for (auto _ : State)
        ClickAndProcessEvents(form.button);
    if (form.memo2->toPlainText() != "L1:Edit1\nL2:Edit2")
        State.SkipWithError("the direct click did not list the values");
}
BENCHMARK(BM_ClickFloor)->Unit(benchmark::kMicrosecond);

// --- Growth with the values' length ---------------------------------------------

// Text of Length bytes: words of five letters and a blank (shape 0), or one run without a blank (shape 1).
std::string Value(int Shape, std::size_t Length)
{
    std::string text;
    text.reserve(Length);
    while (text.size() < Length)
        text += Shape == 0 ? (text.size() % 6 == 5 ? ' ' : 'w') : 'x';
    return text;
}

void BM_ClickGrowth(benchmark::State& State)
{
    const auto form = ShownForm1();
    const std::string value = Value(static_cast<int>(State.range(0)), static_cast<std::size_t>(State.range(1)));
    form->Edit1->SetText(value);
    form->Edit2->SetText(value);
    WarmUp(form->BitBtn1->Handle());
    for (auto _ : State)
        ClickAndProcessEvents(form->BitBtn1->Handle());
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
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "dataxml-bench";
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
    Application->Initialize();

    benchmark::Initialize(&argc, argv);
    if (argc > 1)
        return benchmark::ReportUnrecognizedArguments(argc, argv) ? 1 : 0;
    RatioReporter reporter({
        {"BM_Click", "BM_ClickFloor", 1.3},
        {"BM_ClickGrowth/shape:0/bytes:1048576", "BM_ClickGrowth/shape:0/bytes:102400", 12},
        {"BM_ClickGrowth/shape:1/bytes:1048576", "BM_ClickGrowth/shape:1/bytes:102400", 12},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool met = reporter.PrintRatios();
    benchmark::Shutdown();
    return met ? 0 : 1;
}
