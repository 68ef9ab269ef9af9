#include "Unit1.h"

#include "Files.h"
#include "XMLEncoding.h"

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

// Deletes the scratch file when the click ends, however it ends: at its end
// with Delete, which reports a failure, and on the way out of a click that
// failed before, whose failure is the one reported, without a word.
class TScratchFile
{
public:
    explicit TScratchFile(std::string Name) : name_(std::move(Name)) {}
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;
    ~TScratchFile()
    {
        if (!deleted_)
            DeleteFileA(name_);
    }

    void Delete()
    {
        deleted_ = true;
        DeleteSavedFile(name_);
    }

private:
    std::string name_;
    bool deleted_ = false;
};

} // namespace

void TForm1::BitBtn1Click(TObject* /*Sender*/)
{
    // Compose the record document. Both values are checked before anything changes.
    std::string document = R"(<?xml version="1.0" encoding="Big5"?>)"
                           "\n<Data>\n";
    document += "<L1>" + XMLCharacterData(Edit1->GetText(), Edit1->Name(), Label1->GetCaption()) + "</L1>\n";
    document += "<L2>" + XMLCharacterData(Edit2->GetText(), Edit2->Name(), Label2->GetCaption()) + "</L2>\n";
    document += "</Data>\n";
    // Show it in Memo1, whole; should that fail, Memo1 shows what it showed.
    Memo1->Lines->SetText(std::move(document));

    // Save Memo1's text to the scratch file in the encoding that it declares.
    SaveToFile(ScratchFileName, EncodeXMLText(Memo1->GetTextInPieces(), "Big5"));
    TScratchFile scratch(ScratchFileName);

    // Load the file back and list each child of its root element in Memo2,
    // which shows the whole listing or, should anything fail, what it showed.
    if (FileExists(ScratchFileName))
    {
        XMLDocument1->SetFileName(ToWideString(ScratchFileName));
        if (!XMLDocument1->GetActive())
            XMLDocument1->SetActive(true);
        const std::shared_ptr<IXMLNode> root = XMLDocument1->GetDocumentElement();
        std::string listing;
        if (root->HasChildNodes())
        {
            const std::shared_ptr<IXMLNodeList> children = root->GetChildNodes();
            for (std::int32_t i = 0; i < children->GetCount(); ++i)
            {
                const std::string text = ToSystemString(children->Get(i)->GetText());
                listing += ToSystemString(children->Get(i)->GetNodeName()) + ":";
                listing += text;
                listing += '\n';
            }
        }
        Memo2->Lines->SetText(std::move(listing));
    }

    // Delete the scratch file; a file that took its place, or was written into, is kept and reported.
    scratch.Delete();
}
