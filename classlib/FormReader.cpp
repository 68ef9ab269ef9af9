#include "classlib/FormReader.h"

#include "classlib/XMLDoc.h"
#include "classlib/XmlParsing.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <functional>
#include <map>
#include <set>

namespace {

std::string_view NameOf(const xmlChar* Name)
{
    return reinterpret_cast<const char*>(Name);
}

class Reader;

// A failure that the reader has already described, line and all.
class EFormDescriptionError : public Exception
{
public:
    using Exception::Exception;
};

// Sets one property of a component from its stored text.
using PropertySetter = std::function<void(TComponent& Component, const std::string& Value, Reader& In)>;
using PropertyTable = std::map<std::string, PropertySetter, std::less<>>;

// What the reader knows of a kind of component: how to make one and which properties it stores.
struct ComponentKind
{
    std::function<TComponent*(TComponent* Owner)> Create;
    const PropertyTable* Properties;
};

class Reader
{
public:
    Reader(TForm& Form, const TPublished& Published, const std::string& Source)
        : form_(Form), published_(Published), source_(Source)
    {
    }

    void Read(std::string_view Description);

    [[noreturn]] void Fail(const std::string& What) const
    {
        const std::string where = line_ > 0 ? ", line " + std::to_string(line_) : std::string();
        throw EFormDescriptionError("Form description " + source_ + where + ": " + What);
    }

    int Integer(const std::string& Value) const
    {
        int number = 0;
        const auto [end, error] = std::from_chars(Value.data(), Value.data() + Value.size(), number);
        if (Value.empty() || error != std::errc() || end != Value.data() + Value.size())
            Fail("\"" + Value + "\" is not a whole number");
        return number;
    }

    bool Boolean(const std::string& Value) const
    {
        if (Value == "True")
            return true;
        if (Value == "False")
            return false;
        Fail("\"" + Value + "\" is neither True nor False");
    }

    TColor Color(const std::string& Value) const
    {
        if (Value == "clBtnFace")
            return TColor::clBtnFace;
        if (Value == "clWindowText")
            return TColor::clWindowText;
        Fail("unknown colour \"" + Value + "\"");
    }

    std::set<TFontStyle> FontStyle(const std::string& Value) const;

    // The form's method called Name, bound to the form, as an event handler.
    TNotifyEvent Handler(const std::string& Name) const
    {
        for (const TPublishedMethod& method : published_.Methods)
            if (method.Name == Name)
                return [call = method.Call, &form = form_](TObject* Sender) { call(form, Sender); };
        Fail(published_.ClassName + " has no method \"" + Name + "\"");
    }

private:
    void SetProperties(TComponent& Component, const std::string& Kind, const PropertyTable& Properties,
                       const xmlNode* Element, std::set<std::string_view> Skipped);
    void ReadComponent(const xmlNode* Element);
    const TPublishedField& FieldFor(const std::string& Name) const;
    std::string Attribute(const xmlNode* Element, const char* Name) const;

    TForm& form_;
    const TPublished& published_;
    const std::string& source_;
    long line_ = 0;
    std::set<std::string> assigned_;
};

// --- The kinds of component and their stored properties ----------------------

template <class Control>
PropertySetter IntegerProperty(void (Control::*Set)(int))
{
    return [Set](TComponent& C, const std::string& V, Reader& In) { (static_cast<Control&>(C).*Set)(In.Integer(V)); };
}

template <class Control>
PropertySetter TextProperty(void (Control::*Set)(const std::string&))
{
    return [Set](TComponent& C, const std::string& V, Reader&) { (static_cast<Control&>(C).*Set)(V); };
}

template <class Control>
PropertySetter FontProperty(void (*Change)(TFont& Font, const std::string& Value, Reader& In))
{
    return [Change](TComponent& C, const std::string& V, Reader& In) {
        auto& control = static_cast<Control&>(C);
        TFont font = control.Font();
        Change(font, V, In);
        control.SetFont(font);
    };
}

// A stored value that has no effect here, checked only for its form.
PropertySetter CheckedProperty(std::function<void(const std::string& Value, Reader& In)> Check)
{
    return [Check](TComponent&, const std::string& V, Reader& In) { Check(V, In); };
}

PropertyTable WithBounds(PropertyTable Properties)
{
    Properties.emplace("Left", IntegerProperty(&TControl::SetLeft));
    Properties.emplace("Top", IntegerProperty(&TControl::SetTop));
    Properties.emplace("Width", IntegerProperty(&TControl::SetWidth));
    Properties.emplace("Height", IntegerProperty(&TControl::SetHeight));
    return Properties;
}

PropertyTable WithTabOrder(PropertyTable Properties)
{
    Properties.emplace("TabOrder", IntegerProperty(&TControl::SetTabOrder));
    return WithBounds(std::move(Properties));
}

const PropertyTable FormProperties = WithBounds({
    {"Caption", TextProperty(&TForm::SetCaption)},
    {"Color", [](TComponent& C, const std::string& V, Reader& In) { static_cast<TForm&>(C).SetColor(In.Color(V)); }},
    {"Font.Charset", CheckedProperty([](const std::string& V, Reader& In) {
         // Text is Unicode throughout; only the default character set is meaningful.
         if (V != "DEFAULT_CHARSET")
             In.Fail("unsupported character set \"" + V + "\"");
     })},
    {"Font.Color", FontProperty<TForm>([](TFont& F, const std::string& V, Reader& In) { F.Color = In.Color(V); })},
    {"Font.Height", FontProperty<TForm>([](TFont& F, const std::string& V, Reader& In) { F.Height = In.Integer(V); })},
    {"Font.Name", FontProperty<TForm>([](TFont& F, const std::string& V, Reader&) { F.Name = V; })},
    {"Font.Style", FontProperty<TForm>([](TFont& F, const std::string& V, Reader& In) { F.Style = In.FontStyle(V); })},
    // The form binds no creation or destruction handler, so the order has no effect.
    {"OldCreateOrder", CheckedProperty([](const std::string& V, Reader& In) { In.Boolean(V); })},
    // Positions and sizes are in the toolkit's device-independent pixels, which are 96 per inch.
    {"PixelsPerInch", CheckedProperty([](const std::string& V, Reader& In) {
         if (In.Integer(V) != 96)
             In.Fail("only 96 pixels per inch are supported, not " + V);
     })},
    {"TextHeight", CheckedProperty([](const std::string& V, Reader& In) { In.Integer(V); })},
});

const PropertyTable LabelProperties = WithBounds({
    {"Caption", TextProperty(&TLabel::SetCaption)},
    {"FocusControl", TextProperty(&TLabel::SetFocusControl)},
});
const PropertyTable EditProperties = WithTabOrder({{"Text", TextProperty(&TEdit::SetText)}});
const PropertyTable ButtonProperties = WithTabOrder({
    {"Caption", TextProperty(&TBitBtn::SetCaption)},
    {"OnClick",
     [](TComponent& C, const std::string& V, Reader& In) { static_cast<TBitBtn&>(C).OnClick = In.Handler(V); }},
});
const PropertyTable MemoProperties = WithTabOrder({});
const PropertyTable XMLDocumentProperties = {
    {"DOMVendorDesc", TextProperty(&TXMLDocument::SetDOMVendorDesc)},
    // Where a component that shows nothing was placed at design time; no effect when running.
    {"Left", CheckedProperty([](const std::string& V, Reader& In) { In.Integer(V); })},
    {"Top", CheckedProperty([](const std::string& V, Reader& In) { In.Integer(V); })},
};

template <class Component>
ComponentKind Kind(const PropertyTable& Properties)
{
    return {[](TComponent* Owner) -> TComponent* { return new Component(Owner); }, &Properties};
}

const std::map<std::string, ComponentKind, std::less<>>& Kinds()
{
    static const std::map<std::string, ComponentKind, std::less<>> kinds = {
        {TLabel::ClassName, Kind<TLabel>(LabelProperties)},
        {TEdit::ClassName, Kind<TEdit>(EditProperties)},
        {TBitBtn::ClassName, Kind<TBitBtn>(ButtonProperties)},
        {TMemo::ClassName, Kind<TMemo>(MemoProperties)},
        {TXMLDocument::ClassName, Kind<TXMLDocument>(XMLDocumentProperties)},
    };
    return kinds;
}

// --- Reading ------------------------------------------------------------------

std::set<TFontStyle> Reader::FontStyle(const std::string& Value) const
{
    static const std::map<std::string, TFontStyle, std::less<>> styles = {
        {"fsBold", TFontStyle::fsBold},
        {"fsItalic", TFontStyle::fsItalic},
        {"fsUnderline", TFontStyle::fsUnderline},
        {"fsStrikeOut", TFontStyle::fsStrikeOut},
    };
    // A comma-separated set; empty for the regular style.
    std::set<TFontStyle> style;
    std::string_view rest = Value;
    while (!rest.empty())
    {
        const std::size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        const auto found = styles.find(name);
        if (found == styles.end())
            Fail("unknown font style \"" + std::string(name) + "\"");
        style.insert(found->second);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return style;
}

std::string Reader::Attribute(const xmlNode* Element, const char* Name) const
{
    const TXmlPtr<xmlChar> value(xmlGetNoNsProp(Element, reinterpret_cast<const xmlChar*>(Name)));
    if (!value)
        Fail("<" + std::string(NameOf(Element->name)) + "> has no " + Name + " attribute");
    return reinterpret_cast<const char*>(value.get());
}

const TPublishedField& Reader::FieldFor(const std::string& Name) const
{
    for (const TPublishedField& field : published_.Fields)
        if (field.Name == Name)
            return field;
    Fail(published_.ClassName + " has no field \"" + Name + "\"");
}

void Reader::SetProperties(TComponent& Component, const std::string& Kind, const PropertyTable& Properties,
                           const xmlNode* Element, std::set<std::string_view> Skipped)
{
    for (const xmlAttr* attribute = Element->properties; attribute != nullptr; attribute = attribute->next)
    {
        const std::string_view name = NameOf(attribute->name);
        if (Skipped.contains(name))
            continue;
        const auto setter = Properties.find(name);
        if (setter == Properties.end())
            Fail(Component.Name() + " (" + Kind + ") has no property \"" + std::string(name) + "\"");
        const TXmlPtr<xmlChar> value(xmlNodeListGetString(Element->doc, attribute->children, 1));
        try
        {
            setter->second(Component, value ? reinterpret_cast<const char*>(value.get()) : "", *this);
        }
        catch (const EFormDescriptionError&)
        {
            throw;
        }
        catch (const Exception& E)
        {
            // A component that refuses a value says why; the message says where.
            Fail(Component.Name() + "." + std::string(name) + ": " + E.Message());
        }
    }
}

void Reader::ReadComponent(const xmlNode* Element)
{
    line_ = xmlGetLineNo(Element);
    if (NameOf(Element->name) != "component")
        Fail("unexpected <" + std::string(NameOf(Element->name)) + ">; a form holds <component> elements");
    const std::string kindName = Attribute(Element, "class");
    const std::string name = Attribute(Element, "name");
    const auto kind = Kinds().find(kindName);
    if (kind == Kinds().end())
        Fail("unknown component class \"" + kindName + "\"");
    if (assigned_.contains(name))
        Fail("a second component called \"" + name + "\"");
    const TPublishedField& field = FieldFor(name);

    TComponent* component = kind->second.Create(&form_);
    component->SetName(name);
    if (auto* control = dynamic_cast<TControl*>(component))
        control->SetParent(&form_);
    if (!field.Assign(form_, component))
        Fail("field \"" + name + "\" of " + published_.ClassName + " is a " + field.ClassName + ", not a " + kindName);
    assigned_.insert(name);
    SetProperties(*component, kindName, *kind->second.Properties, Element, {"class", "name"});
}

void Reader::Read(std::string_view Description)
{
    // The description is the program's own and complete: no network, no external entities.
    const TQuietIsolatedParsing isolated;
    const TXmlPtr<xmlDoc> doc(xmlReadMemory(Description.data(), static_cast<int>(Description.size()), source_.c_str(),
                                            nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc)
    {
        const xmlError* error = xmlGetLastError();
        line_ = error != nullptr ? error->line : 0;
        Fail("does not parse: " + ErrorReason(error, "unreadable XML"));
    }

    // Nothing in the format needs a document type; refusing one keeps entity expansion out.
    if (doc->intSubset != nullptr || doc->extSubset != nullptr)
        Fail("a form description has no document type declaration");

    const xmlNode* root = xmlDocGetRootElement(doc.get());
    line_ = xmlGetLineNo(root);
    if (NameOf(root->name) != "form")
        Fail("the root element is <" + std::string(NameOf(root->name)) + ">, not <form>");
    const std::string className = Attribute(root, "class");
    if (className != published_.ClassName)
        Fail("describes a " + className + ", not a " + published_.ClassName);
    form_.SetName(Attribute(root, "name"));
    SetProperties(form_, className, FormProperties, root, {"class", "name"});

    for (const xmlNode* child = root->children; child != nullptr; child = child->next)
    {
        if (child->type == XML_ELEMENT_NODE)
            ReadComponent(child);
        else if (child->type == XML_TEXT_NODE && !xmlIsBlankNode(child))
        {
            line_ = xmlGetLineNo(child);
            Fail("unexpected text between components");
        }
    }

    line_ = 0;
    for (const TPublishedField& field : published_.Fields)
        if (!assigned_.contains(field.Name))
            Fail("no component for the field \"" + field.Name + "\" of " + published_.ClassName);

    // Now that every component exists, each binds the others it names; one
    // that names no component is the description's fault.
    for (TComponent* component : form_.Components())
        if (auto* control = dynamic_cast<TControl*>(component))
        {
            try
            {
                control->Loaded();
            }
            catch (const Exception& E)
            {
                Fail(E.Message());
            }
        }
    form_.Loaded();
}

} // namespace

void ReadForm(TForm& Form, const TPublished& Published, std::string_view Description, const std::string& Source)
{
    Reader(Form, Published, Source).Read(Description);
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
