#include "XMLDoc.h"

#include "Files.h"
#include "XMLEncoding.h"
#include "XMLParsing_p.h"

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <libxml/SAX2.h>
#include <limits>
#include <memory>
#include <optional>

struct TXMLTree
{
    explicit TXMLTree(xmlDoc* Doc) : Doc(Doc) {}

    const TXMLPtr<xmlDoc> Doc;
};

namespace {

std::u16string Wide(const xmlChar* Text)
{
    return Text != nullptr ? ToWideString(reinterpret_cast<const char*>(Text)) : std::u16string();
}

// --- Loading ------------------------------------------------------------------

bool HasElementChild(const xmlNode* Node)
{
    for (const xmlNode* child = Node->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            return true;
    return false;
}

bool IsBlankText(const xmlNode* Node)
{
    return Node->type == XML_TEXT_NODE && xmlIsBlankNode(Node);
}

// Drops the whitespace-only text between the children of an element with
// element-only content, which only lays the document out: its children are
// elements and such text. Text of mixed content and of text-only elements stays.
void DropBlankChildren(xmlNode* Element)
{
    if (!HasElementChild(Element))
        return;
    for (const xmlNode* child = Element->children; child != nullptr; child = child->next)
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && !IsBlankText(child))
            return;
    for (xmlNode* child = Element->children; child != nullptr;)
    {
        xmlNode* next = child->next;
        if (IsBlankText(child))
        {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
        child = next;
    }
}

xmlNode* FirstElement(xmlNode* Node)
{
    while (Node != nullptr && Node->type != XML_ELEMENT_NODE)
        Node = Node->next;
    return Node;
}

// The element after Element in document order below Root, or none.
xmlNode* NextElement(xmlNode* Element, const xmlNode* Root)
{
    if (xmlNode* child = FirstElement(Element->children))
        return child;
    for (xmlNode* node = Element; node != Root; node = node->parent)
        if (xmlNode* sibling = FirstElement(node->next))
            return sibling;
    return nullptr;
}

// Element by element without recursion, since documents may nest deeply.
void DropLayoutWhitespace(xmlNode* Root)
{
    for (xmlNode* element = Root; element != nullptr; element = NextElement(element, Root))
        DropBlankChildren(element);
}

// Without XML_PARSE_HUGE libxml2 refuses text and look-ahead over 10,000,000
// bytes, which the edits can exceed; but in this version that option also
// switches off the check of entity expansion. So a document is parsed with it
// until it declares an entity: no entity can be expanded before it is
// declared, and from then on libxml2's limits are all back.
void DeclareEntityWithLimits(void* Context, const xmlChar* Name, int Type, const xmlChar* PublicId,
                             const xmlChar* SystemId, xmlChar* Content)
{
    static_cast<xmlParserCtxt*>(Context)->options &= ~XML_PARSE_HUGE;
    xmlSAX2EntityDecl(Context, Name, Type, PublicId, SystemId, Content);
}

// Reads the XML declaration at the start of a document as far as the name of
// its encoding, in the grammar's order: "<?xml", blanks, the version, blanks,
// the encoding.
class TDeclarationReader
{
public:
    explicit TDeclarationReader(std::string_view Bytes) : rest_(Bytes) {}

    // The encoding that the declaration names; empty when it names none.
    std::string_view Encoding()
    {
        if (Take("<?xml") && Blanks() && Take("version") && Equals() && !Quoted().empty() && Blanks() &&
            Take("encoding") && Equals())
            return Quoted();
        return {};
    }

private:
    bool Take(std::string_view Word)
    {
        if (!rest_.starts_with(Word))
            return false;
        rest_.remove_prefix(Word.size());
        return true;
    }

    bool Blanks()
    {
        const std::size_t blanks = std::min(rest_.find_first_not_of(" \t\r\n"), rest_.size());
        rest_.remove_prefix(blanks);
        return blanks > 0;
    }

    bool Equals()
    {
        Blanks();
        const bool equals = Take("=");
        Blanks();
        return equals;
    }

    std::string_view Quoted()
    {
        if (rest_.empty() || (rest_[0] != '"' && rest_[0] != '\''))
            return {};
        const std::size_t end = rest_.find(rest_[0], 1);
        if (end == std::string_view::npos)
            return {};
        const std::string_view quoted = rest_.substr(1, end - 1);
        rest_.remove_prefix(end + 1);
        return quoted;
    }

    std::string_view rest_;
};

bool DeclaresBig5(std::string_view Bytes)
{
    const std::string_view encoding = TDeclarationReader(Bytes).Encoding();
    return encoding.size() == 4 &&
           std::equal(encoding.begin(), encoding.end(), "big5", [](char A, char B) { return std::tolower(A) == B; });
}

std::shared_ptr<const TXMLTree> Parse(const std::string& Name)
{
    std::string bytes = ReadWholeFile(Name);
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        //: %1 is a file's name
        throw Exception(
            Format(QCoreApplication::translate("XMLDoc", "%1: over 2 GiB, more than the reader takes"), {Name}));
    // libxml2 decodes Big5 through iconv in small pieces, at a quarter of the
    // speed at which it reads UTF-8. A document that declares Big5 is decoded
    // here in one pass, by the same converter, and handed over as UTF-8, which
    // libxml2 is told: it reads the declaration as it stands and reports the
    // same document, faults and lines. A document of ASCII alone, such as one
    // that holds only character references beside ASCII, is UTF-8 already and
    // goes over without a copy. Bytes that are not Big5 go to libxml2 as they
    // are, which reports them as it does.
    int options = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;
    if (DeclaresBig5(bytes))
    {
        if (IsAscii(bytes))
            options |= XML_PARSE_IGNORE_ENC;
        else if (std::optional<std::string> text = Big5ToUtf8(bytes))
        {
            bytes = std::move(*text);
            options |= XML_PARSE_IGNORE_ENC;
        }
    }
    const TQuietIsolatedParsing isolated;
    const TXMLPtr<xmlParserCtxt> context(xmlNewParserCtxt());
    if (!context)
        throw std::bad_alloc();
    context->sax->entityDecl = DeclareEntityWithLimits;
    // Entities are replaced while parsing, where libxml2 limits their expansion.
    xmlDoc* doc =
        xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()), Name.c_str(), nullptr, options);
    auto tree = doc != nullptr ? std::make_shared<TXMLTree>(doc) : nullptr;
    if (!tree || context->wellFormed == 0 || xmlDocGetRootElement(doc) == nullptr)
    {
        const xmlError* error = xmlCtxtGetLastError(context.get());
        const int line = error != nullptr ? error->line : 0;
        //: The reason for a file that cannot be read as XML, where the parser gives none
        const std::string fallback =
            QCoreApplication::translate("XMLDoc", "not a well-formed XML document").toStdString();
        const std::string reason = ErrorReason(error, fallback.c_str());
        if (line > 0)
            //: %1 is a file's name, %2 a line number, %3 the XML parser's reason, in English
            throw Exception(
                Format(QCoreApplication::translate("XMLDoc", "%1, line %2: %3"), {Name, std::to_string(line), reason}));
        //: %1 is a file's name, %2 the XML parser's reason, in English
        throw Exception(Format(QCoreApplication::translate("XMLDoc", "%1: %2"), {Name, reason}));
    }
    DropLayoutWhitespace(xmlDocGetRootElement(doc));
    return tree;
}

} // namespace

// --- IXMLNode and IXMLNodeList --------------------------------------------------

bool IXMLNode::HasChildNodes() const
{
    return node_->children != nullptr;
}

std::shared_ptr<IXMLNodeList> IXMLNode::GetChildNodes() const
{
    std::vector<xmlNode*> children;
    for (xmlNode* child = node_->children; child != nullptr; child = child->next)
        children.push_back(child);
    return std::make_shared<IXMLNodeList>(tree_, std::move(children));
}

std::u16string IXMLNode::GetText() const
{
    const TXMLPtr<xmlChar> content(xmlNodeGetContent(node_));
    return Wide(content.get());
}

std::u16string IXMLNode::GetNodeName() const
{
    switch (node_->type)
    {
    case XML_TEXT_NODE: return u"#text";
    case XML_CDATA_SECTION_NODE: return u"#cdata-section";
    case XML_COMMENT_NODE: return u"#comment";
    case XML_ELEMENT_NODE:
        if (node_->ns != nullptr && node_->ns->prefix != nullptr)
            return Wide(node_->ns->prefix) + u":" + Wide(node_->name);
        return Wide(node_->name);
    default: return Wide(node_->name);
    }
}

std::shared_ptr<IXMLNode> IXMLNodeList::Get(std::int32_t Index) const
{
    if (Index < 0 || Index >= GetCount())
        //: %1 is the index asked for
        throw Exception(
            Format(QCoreApplication::translate("XMLDoc", "List index out of bounds (%1)"), {std::to_string(Index)}));
    return std::make_shared<IXMLNode>(tree_, nodes_[static_cast<std::size_t>(Index)]);
}

// --- TXMLDocument -----------------------------------------------------------------

TXMLDocument::TXMLDocument(TComponent* Owner) : TComponent(Owner) {}

TXMLDocument::~TXMLDocument() = default;

void TXMLDocument::SetDOMVendorDesc(const std::string& Vendor)
{
    if (Vendor != "MSXML")
        //: %1 names an XML parser
        throw Exception(Format(QCoreApplication::translate("XMLDoc", "Unknown DOM vendor \"%1\""), {Vendor}));
}

void TXMLDocument::SetFileName(const std::u16string& FileName)
{
    fileName_ = FileName;
    if (GetActive())
        Load();
}

void TXMLDocument::SetActive(bool Active)
{
    if (!Active)
        tree_.reset();
    else if (!GetActive())
        Load();
}

void TXMLDocument::Load()
{
    // A failed load leaves the component inactive, so that the next activation tries again.
    tree_.reset();
    if (fileName_.empty())
        //: %1 is the XML document component's name (XMLDocument1)
        throw Exception(Format(QCoreApplication::translate("XMLDoc", "%1: no file name to load"), {Name()}));
    tree_ = Parse(ToSystemString(fileName_));
}

std::shared_ptr<IXMLNode> TXMLDocument::GetDocumentElement() const
{
    if (!GetActive())
        //: %1 is the XML document component's name (XMLDocument1)
        throw Exception(Format(QCoreApplication::translate("XMLDoc", "%1 is not active"), {Name()}));
    return std::make_shared<IXMLNode>(tree_, xmlDocGetRootElement(tree_->Doc.get()));
}
