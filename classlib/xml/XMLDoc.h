// XML support on libxml2: the XML document component with its nodes.
#pragma once

#include "Components.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _xmlNode;
class TXMLDocument;
class IXMLNodeList;

// A parsed document, shared by the component and every node taken from it.
struct TXMLTree;

// A node of a loaded document. It keeps its document alive, even after the
// component has loaded another one.
class IXMLNode
{
public:
    IXMLNode(std::shared_ptr<const TXMLTree> Tree, _xmlNode* Node) : tree_(std::move(Tree)), node_(Node) {}

    bool HasChildNodes() const;
    // The node's children in document order.
    std::shared_ptr<IXMLNodeList> GetChildNodes() const;
    // The text content, with entity and character references decoded.
    std::u16string GetText() const;
    // An element's tag name, or the DOM's name for other nodes ("#text", "#comment", ...).
    std::u16string GetNodeName() const;

private:
    std::shared_ptr<const TXMLTree> tree_;
    _xmlNode* node_;
};

class IXMLNodeList
{
public:
    IXMLNodeList(std::shared_ptr<const TXMLTree> Tree, std::vector<_xmlNode*> Nodes)
        : tree_(std::move(Tree)), nodes_(std::move(Nodes))
    {
    }

    std::int32_t GetCount() const { return static_cast<std::int32_t>(nodes_.size()); }
    // The item at the zero-based Index; raises an Exception outside the list.
    std::shared_ptr<IXMLNode> Get(std::int32_t Index) const;

private:
    std::shared_ptr<const TXMLTree> tree_;
    std::vector<_xmlNode*> nodes_;
};

// Loads and holds one XML document from a file.
//
// Loading never touches the network and never loads an external DTD or
// entity; libxml2's limits on entity expansion stay on. Whitespace-only text
// between the elements of element-only content is not part of the document;
// text inside an element is kept exactly.
class TXMLDocument : public TComponent
{
public:
    static constexpr const char* ClassName = "TXMLDocument";
    explicit TXMLDocument(TComponent* Owner);
    ~TXMLDocument() override;

    // The DOM implementation: "MSXML" names the one there is, libxml2.
    void SetDOMVendorDesc(const std::string& Vendor);

    // Names the file to load. Setting it while active loads that file at once.
    void SetFileName(const std::u16string& FileName);

    bool GetActive() const { return tree_ != nullptr; }
    // Activating loads and parses the named file; a file that cannot be read
    // or is not well-formed raises an Exception with the file name, the line
    // and the reason, and leaves the component inactive.
    void SetActive(bool Active);

    // The root element of the loaded document.
    std::shared_ptr<IXMLNode> GetDocumentElement() const;

private:
    void Load();

    std::u16string fileName_;
    std::shared_ptr<const TXMLTree> tree_;
};
