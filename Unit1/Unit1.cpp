#include "Unit1.h"

#include "classlib/Files.h"
#include "classlib/XMLEncoding.h"

#include <cstdio>

TForm1* Form1 = nullptr;

const TPublished TForm1::Published{
    "TForm1",
    {
        PublishedField("XMLDocument1", &TForm1::XMLDocument1),
        PublishedField("Edit1", &TForm1::Edit1),
        PublishedField("BitBtn1", &TForm1::BitBtn1),
        PublishedField("Memo1", &TForm1::Memo1),
        PublishedField("Memo2", &TForm1::Memo2),
        PublishedField("Label1", &TForm1::Label1),
        PublishedField("Edit2", &TForm1::Edit2),
        PublishedField("Label2", &TForm1::Label2),
    },
    {PublishedMethod("BitBtn1Click", &TForm1::BitBtn1Click)},
};

namespace {

const std::string ScratchFileName = "DataXML.xml";

std::string CodePoint(unsigned Value)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", Value);
    return text;
}

[[noreturn]] void RaiseUnstorable(const TEdit& Edit, unsigned Value)
{
    throw Exception(Edit.Name() + " holds the character " + CodePoint(Value) + ", which XML cannot store");
}

// True when Text starts with an unpaired surrogate, which the class library
// hands out in the three-byte form that UTF-8 would give it.
bool IsSurrogate(std::string_view Text)
{
    return Text.size() >= 3 && Text[0] == '\xED' && (static_cast<unsigned char>(Text[1]) & 0xE0) == 0xA0;
}

// True for a byte that stands for itself in character data: neither markup,
// nor a control, nor the first byte of a character that needs a closer look.
bool StandsForItself(unsigned char Byte)
{
    return Byte >= 0x20 && Byte != '&' && Byte != '<' && Byte != '>' && Byte != 0xE2 && Byte != 0xED && Byte != 0xEF;
}

// The text of Edit as XML character data, so that any text is stored as typed:
// markup characters become entity references, and line breaks character
// references, which also keeps the record document at five lines. Raises for
// a character that XML 1.0 cannot hold at all.
std::string CharacterData(const TEdit& Edit)
{
    const std::string text = Edit.GetText();
    std::string data;
    data.reserve(text.size());
    std::size_t plain = 0; // the start of the bytes that stand for themselves, not yet copied
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (StandsForItself(byte))
            continue;
        data.append(text, plain, i - plain);
        const std::string_view rest = std::string_view(text).substr(i);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
            RaiseUnstorable(Edit, byte);
        if (rest.starts_with("\xEF\xBF\xBE") || rest.starts_with("\xEF\xBF\xBF"))
            RaiseUnstorable(Edit, 0xFFFE + (rest[2] == '\xBF' ? 1 : 0));
        if (IsSurrogate(rest))
            RaiseUnstorable(Edit, 0xD000 | (static_cast<unsigned>(rest[1] & 0x3F) << 6) | (rest[2] & 0x3F));

        switch (byte)
        {
        case '&': data += "&amp;"; break;
        case '<': data += "&lt;"; break;
        case '>': data += "&gt;"; break;
        case '\n': data += "&#xA;"; break;
        case '\r': data += "&#xD;"; break;
        default:
            // The line and paragraph separators would break the memo's lines too.
            if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9"))
            {
                data += rest[2] == '\xA8' ? "&#x2028;" : "&#x2029;";
                i += 2;
            }
            else
                data += text[i];
        }
        plain = i + 1;
    }
    data.append(text, plain);
    return data;
}

// Deletes the scratch file when the click ends, however it ends.
class TScratchFile
{
public:
    explicit TScratchFile(std::string Name) : name_(std::move(Name)) {}
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;
    ~TScratchFile() { DeleteFileA(name_); }

private:
    std::string name_;
};

} // namespace

void TForm1::BitBtn1Click(TObject* /*Sender*/)
{
    // Compose the record document in Memo1. Both values are checked before anything changes.
    const std::string value1 = CharacterData(*Edit1);
    const std::string value2 = CharacterData(*Edit2);
    Memo1->Lines->Clear();
    Memo1->Lines->Append(R"(<?xml version="1.0" encoding="Big5"?>)");
    Memo1->Lines->Append("<Data>");
    Memo1->Lines->Append("<L1>" + value1 + "</L1>");
    Memo1->Lines->Append("<L2>" + value2 + "</L2>");
    Memo1->Lines->Append("</Data>");

    // Save Memo1's text to the scratch file in the encoding that it declares.
    SaveToFile(ScratchFileName, EncodeXmlText(Memo1->GetText(), "Big5"));
    const TScratchFile scratch(ScratchFileName);

    // Load the file back and list each child of its root element in Memo2.
    if (FileExists(ScratchFileName))
    {
        Memo2->Lines->Clear();
        XMLDocument1->SetFileName(ToWideString(ScratchFileName));
        if (!XMLDocument1->GetActive())
            XMLDocument1->SetActive(true);
        const std::shared_ptr<IXMLNode> root = XMLDocument1->GetDocumentElement();
        if (root->HasChildNodes())
        {
            const std::shared_ptr<IXMLNodeList> children = root->GetChildNodes();
            for (std::int32_t i = 0; i < children->GetCount(); ++i)
            {
                const std::string text = ToSystemString(children->Get(i)->GetText());
                const std::string name = ToSystemString(children->Get(i)->GetNodeName());
                Memo2->Lines->Add(name + ":" + text);
            }
        }
    }
} // scratch deletes the file here, and on the way out of any failure after the save.
