#include "classlib/FormReader.h"

#include "classlib/ComponentClasses.h"
#include "classlib/XmlParsing.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <set>
#include <variant>

namespace {

std::string_view NameOf(const xmlChar* Name)
{
    return reinterpret_cast<const char*>(Name);
}

// Builds a form from its description. Whatever goes wrong raises a plain
// Exception; the reader keeps track of where it stands, so that ReadForm can
// say where in the description the fault is.
class Reader
{
public:
    Reader(TForm& Form, const TPublished& Published) : form_(Form), published_(Published) {}

    void Read(std::string_view Description, const std::string& Source);

    // Where the reader stands: the line, when known, and the property being set.
    std::string Place() const
    {
        return (line_ > 0 ? ", line " + std::to_string(line_) : std::string()) + ": " +
               (property_.empty() ? std::string() : property_ + ": ");
    }

private:
    void SetProperties(TComponent& Component, const std::string& ClassName, const TPropertyTable& Properties,
                       const xmlNode* Element);
    void ReadComponent(const xmlNode* Element);
    void ReadRoot(const xmlNode* Root);
    const TPublishedField& FieldFor(const std::string& Name) const;
    TNotifyEvent Handler(const std::string& Name) const;
    std::string Attribute(const xmlNode* Element, const char* Name) const;

    TForm& form_;
    const TPublished& published_;
    long line_ = 0;
    std::string property_;
    std::set<std::string> assigned_;
};

std::string Reader::Attribute(const xmlNode* Element, const char* Name) const
{
    const TXmlPtr<xmlChar> value(xmlGetNoNsProp(Element, reinterpret_cast<const xmlChar*>(Name)));
    if (!value)
        throw Exception("<" + std::string(NameOf(Element->name)) + "> has no " + Name + " attribute");
    return reinterpret_cast<const char*>(value.get());
}

const TPublishedField& Reader::FieldFor(const std::string& Name) const
{
    for (const TPublishedField& field : published_.Fields)
        if (field.Name == Name)
            return field;
    throw Exception(published_.ClassName + " has no field \"" + Name + "\"");
}

// The form's method called Name, bound to the form, as an event handler.
TNotifyEvent Reader::Handler(const std::string& Name) const
{
    for (const TPublishedMethod& method : published_.Methods)
        if (method.Name == Name)
            return [call = method.Call, &form = form_](TObject* Sender) { call(form, Sender); };
    throw Exception(published_.ClassName + " has no method \"" + Name + "\"");
}

void Reader::SetProperties(TComponent& Component, const std::string& ClassName, const TPropertyTable& Properties,
                           const xmlNode* Element)
{
    for (const xmlAttr* attribute = Element->properties; attribute != nullptr; attribute = attribute->next)
    {
        const std::string_view name = NameOf(attribute->name);
        if (name == "class" || name == "name")
            continue;
        const auto setter = Properties.find(name);
        if (setter == Properties.end())
            throw Exception(Component.Name() + " (" + ClassName + ") has no property \"" + std::string(name) + "\"");
        const TXmlPtr<xmlChar> text(xmlNodeListGetString(Element->doc, attribute->children, 1));
        const std::string value = text ? reinterpret_cast<const char*>(text.get()) : "";
        property_ = Component.Name() + "." + std::string(name);
        if (const auto* setEvent = std::get_if<TEventSetter>(&setter->second))
            (*setEvent)(Component, Handler(value));
        else
            std::get<TValueSetter>(setter->second)(Component, value);
        property_.clear();
    }
}

void Reader::ReadComponent(const xmlNode* Element)
{
    line_ = xmlGetLineNo(Element);
    if (NameOf(Element->name) != "component")
        throw Exception("unexpected <" + std::string(NameOf(Element->name)) + ">; a form holds <component> elements");
    const std::string className = Attribute(Element, "class");
    const std::string name = Attribute(Element, "name");
    const TComponentClass* componentClass = FindComponentClass(className);
    if (componentClass == nullptr)
        throw Exception("unknown component class \"" + className + "\"");
    if (assigned_.contains(name))
        throw Exception("a second component called \"" + name + "\"");
    const TPublishedField& field = FieldFor(name);

    TComponent* component = componentClass->Create(&form_);
    component->SetName(name);
    if (auto* control = dynamic_cast<TControl*>(component))
        control->SetParent(&form_);
    if (!field.Assign(form_, component))
        throw Exception("field \"" + name + "\" of " + published_.ClassName + " is a " + field.ClassName + ", not a " +
                        className);
    assigned_.insert(name);
    SetProperties(*component, className, componentClass->Properties, Element);
}

void Reader::ReadRoot(const xmlNode* Root)
{
    line_ = xmlGetLineNo(Root);
    if (NameOf(Root->name) != "form")
        throw Exception("the root element is <" + std::string(NameOf(Root->name)) + ">, not <form>");
    const std::string className = Attribute(Root, "class");
    if (className != published_.ClassName)
        throw Exception("describes a " + className + ", not a " + published_.ClassName);
    form_.SetName(Attribute(Root, "name"));
    SetProperties(form_, className, FormProperties(), Root);

    for (const xmlNode* child = Root->children; child != nullptr; child = child->next)
    {
        if (child->type == XML_ELEMENT_NODE)
            ReadComponent(child);
        else if (child->type == XML_TEXT_NODE && !xmlIsBlankNode(child))
        {
            line_ = xmlGetLineNo(child);
            throw Exception("unexpected text between components");
        }
    }
}

void Reader::Read(std::string_view Description, const std::string& Source)
{
    // The description is the program's own and complete: no network, no external entities.
    const TQuietIsolatedParsing isolated;
    const TXmlPtr<xmlDoc> doc(xmlReadMemory(Description.data(), static_cast<int>(Description.size()), Source.c_str(),
                                            nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc)
    {
        const xmlError* error = xmlGetLastError();
        line_ = error != nullptr ? error->line : 0;
        throw Exception("does not parse: " + ErrorReason(error, "unreadable XML"));
    }
    // Nothing in the format needs a document type; refusing one keeps entity expansion out.
    if (doc->intSubset != nullptr || doc->extSubset != nullptr)
        throw Exception("a form description has no document type declaration");
    ReadRoot(xmlDocGetRootElement(doc.get()));

    line_ = 0;
    for (const TPublishedField& field : published_.Fields)
        if (!assigned_.contains(field.Name))
            throw Exception("no component for the field \"" + field.Name + "\" of " + published_.ClassName);

    // Now that every component exists, each binds the others it names; one
    // that names no component is the description's fault.
    for (TComponent* component : form_.Components())
        if (auto* control = dynamic_cast<TControl*>(component))
            control->Loaded();
    form_.Loaded();
}

} // namespace

void ReadForm(TForm& Form, const TPublished& Published, std::string_view Description, const std::string& Source)
{
    Reader reader(Form, Published);
    try
    {
        reader.Read(Description, Source);
    }
    catch (const Exception& E)
    {
        // The one place that says where: a component that refuses a value
        // says why, and the message adds the description, line and property.
        throw Exception("Form description " + Source + reader.Place() + E.Message());
    }
}

void ReadFormResource(TForm& Form, const TPublished& Published)
{
    const std::string resource = QString::fromStdString(Published.ClassName).toUpper().toStdString();
    QFile file(QStringLiteral(":/") + QString::fromStdString(resource));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception("No form description " + resource + " for the class " + Published.ClassName);
    const QByteArray description = file.readAll();
    ReadForm(Form, Published, std::string_view(description.constData(), static_cast<std::size_t>(description.size())),
             resource);
}
