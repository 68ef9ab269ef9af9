#include "Targets.h"

#include "Unit1.h"
#include "classlib/FormReader.h"
#include "classlib/XMLDoc.h"

#include <QCoreApplication>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

void PrepareFuzzing()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto scratch = std::filesystem::temp_directory_path() / ("dataxml-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
    Application->Initialize();
}

std::string FuzzFormReader(std::string_view Data)
{
    TForm1 form(nullptr);
    try
    {
        ReadForm(form, TForm1::Published, Data, "FUZZ");
    }
    catch (const Exception& E)
    {
        if (E.Message().rfind("Form description FUZZ", 0) != 0)
            return "a message that does not name the description: " + E.Message();
    }
    return {};
}

namespace {

bool XmlCannotHold(const QString& Text)
{
    for (const QChar c : Text)
        if ((c < u'\x20' && c != u'\t' && c != u'\n' && c != u'\r') || c == QChar(0xFFFE) || c == QChar(0xFFFF))
            return true;
    return false;
}

} // namespace

std::string FuzzRoundTrip(std::string_view Data)
{
    static const std::unique_ptr<TForm1> form(CreateFromDescription<TForm1>(nullptr));
    const std::size_t split = std::min(Data.find('\0'), Data.size());
    form->Edit1->SetText(std::string(Data.substr(0, split)));
    form->Edit2->SetText(std::string(Data.substr(std::min(split + 1, Data.size()))));
    // What the edits hold: invalid UTF-8 has become U+FFFD.
    const QString text1 = QString::fromStdString(form->Edit1->GetText());
    const QString text2 = QString::fromStdString(form->Edit2->GetText());

    std::string failure;
    try
    {
        form->BitBtn1Click(form->BitBtn1);
        QCoreApplication::processEvents();
        const std::string expected = "L1:" + form->Edit1->GetText() + "\nL2:" + form->Edit2->GetText() + "\n";
        if (XmlCannotHold(text1) || XmlCannotHold(text2))
            failure = "a character that XML cannot hold was accepted";
        else if (form->Memo2->GetText() != expected)
            failure = "the listing differs from the texts: " + form->Memo2->GetText();
    }
    catch (const Exception& E)
    {
        const bool unstorable = E.Message().find("which XML cannot store") != std::string::npos;
        if (!unstorable || !(XmlCannotHold(text1) || XmlCannotHold(text2)))
            failure = "the click failed: " + E.Message();
    }
    if (std::filesystem::exists("DataXML.xml"))
        failure += " a scratch file was left";
    return failure;
}

std::string FuzzXMLDocument(std::string_view Data)
{
    std::ofstream("fuzz.xml", std::ios::binary).write(Data.data(), static_cast<std::streamsize>(Data.size()));
    TXMLDocument document(nullptr);
    document.SetFileName(u"fuzz.xml");
    try
    {
        document.SetActive(true);
    }
    catch (const Exception&)
    {
        return document.GetActive() ? "active after a failed load" : "";
    }
    // Every node, its name and its text, as a listing would read them.
    const std::function<void(const std::shared_ptr<IXMLNode>&)> visit = [&](const std::shared_ptr<IXMLNode>& Node) {
        Node->GetNodeName();
        Node->GetText();
        if (!Node->HasChildNodes())
            return;
        const auto children = Node->GetChildNodes();
        for (std::int32_t i = 0; i < children->GetCount(); ++i)
            visit(children->Get(i));
    };
    visit(document.GetDocumentElement());
    return {};
}
