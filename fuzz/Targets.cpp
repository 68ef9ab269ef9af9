#include "Targets.h"

#include "FormReader.h"
#include "ReadByLibxml2.h"
#include "Unit1.h"
#include "XMLDoc.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QString>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// Text without the XML blanks, which the component drops where they only lay a document out.
std::string WithoutBlanks(std::string Text)
{
    std::erase_if(Text, [](char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; });
    return Text;
}

// Removes Directory once this process has ended, however it ends: a finding
// aborts it. A child in a session of its own (so that Ctrl+C does not reach
// it) waits until the pipe that only this process writes to is closed.
void RemoveAtTheEnd(const std::filesystem::path& Directory)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    if (::fork() == 0)
    {
        ::setsid();
        ::close(ends[1]);
        char byte = 0;
        while (::read(ends[0], &byte, 1) != 0)
        {
        }
        ::execlp("rm", "rm", "-rf", Directory.c_str(), nullptr);
        ::_exit(1);
    }
    ::close(ends[0]);
}

} // namespace

void PrepareFuzzing()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto scratch = std::filesystem::temp_directory_path() / ("dataxml-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    RemoveAtTheEnd(scratch);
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

// A control character other than tab and the line breaks, U+FFFE, U+FFFF,
// or half of a surrogate pair without the other half.
bool XMLCannotHold(const QString& Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i)
    {
        const QChar c = Text[i];
        if (c.isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate() || (c < u'\x20' && c != u'\t' && c != u'\n' && c != u'\r') || c == QChar(0xFFFE) ||
                 c == QChar(0xFFFF))
            return true;
    }
    return false;
}

// Data as UTF-16 code units (little-endian byte pairs), so that any unit can
// arrive: a leading U+FEFF, a lone surrogate, U+FDD0.
QString CodeUnits(std::string_view Data)
{
    QString units(static_cast<qsizetype>(Data.size() / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < units.size(); ++i)
        units[i] = QChar(static_cast<char16_t>(static_cast<unsigned char>(Data[2 * i]) |
                                               static_cast<unsigned char>(Data[2 * i + 1]) << 8));
    return units;
}

// Replaces the text of Edit by Text as an input method commits it, which
// takes any code unit, as a user's input can bring it.
void Enter(TEdit* Edit, const QString& Text)
{
    Edit->SetText("");
    QInputMethodEvent commit;
    commit.setCommitString(Text);
    QCoreApplication::sendEvent(Edit->Handle(), &commit);
}

} // namespace

std::string FuzzRoundTrip(std::string_view Data)
{
    static const std::unique_ptr<TForm1> form(CreateFromDescription<TForm1>(nullptr));
    // The two texts are split at the first U+0000.
    const QString units = CodeUnits(Data);
    const qsizetype split = units.contains(QChar(0)) ? units.indexOf(QChar(0)) : units.size();
    const QString text1 = units.left(split);
    const QString text2 = units.mid(split + 1);
    Enter(form->Edit1, text1);
    Enter(form->Edit2, text2);

    std::string failure;
    try
    {
        form->BitBtn1Click(form->BitBtn1);
        QCoreApplication::processEvents();
        const std::string expected = "L1:" + text1.toStdString() + "\nL2:" + text2.toStdString() + "\n";
        if (XMLCannotHold(text1) || XMLCannotHold(text2))
            failure = "a character that XML cannot hold was accepted";
        else if (form->Memo2->GetText() != expected)
            failure = "the listing differs from the texts: " + form->Memo2->GetText();
    }
    catch (const Exception& E)
    {
        const bool unstorable = E.Message().find("which XML cannot store") != std::string::npos;
        if (!unstorable || !(XMLCannotHold(text1) || XMLCannotHold(text2)))
            failure = "the click failed: " + E.Message();
    }
    if (std::filesystem::exists("DataXML.xml"))
        failure += " a scratch file was left";
    return failure;
}

std::string FuzzXMLDocument(std::string_view Data)
{
    std::ofstream("fuzz.xml", std::ios::binary).write(Data.data(), static_cast<std::streamsize>(Data.size()));
    // The component decodes a document that declares Big5 itself; whatever
    // it reads, it must read as libxml2 does.
    const TReadByLibxml2 byLibxml2 = ReadByLibxml2(Data, "fuzz.xml");
    TXMLDocument document(nullptr);
    document.SetFileName(u"fuzz.xml");
    try
    {
        document.SetActive(true);
    }
    catch (const Exception& E)
    {
        if (document.GetActive())
            return "active after a failed load";
        if (byLibxml2.Loaded || E.Message() != byLibxml2.TextOrFault)
            return "raised \"" + E.Message() + "\", libxml2 " +
                   (byLibxml2.Loaded ? "loads it" : "says \"" + byLibxml2.TextOrFault + "\"");
        return {};
    }
    if (!byLibxml2.Loaded)
        return "loaded what libxml2 refuses: " + byLibxml2.TextOrFault;
    if (WithoutBlanks(ToSystemString(document.GetDocumentElement()->GetText())) != WithoutBlanks(byLibxml2.TextOrFault))
        return "the root's text differs from libxml2's";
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
