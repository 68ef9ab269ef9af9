#include "classlib/FormReader.h"

#include "classlib/ComponentClasses.h"

#include <QFile>
#include <QXmlStreamReader>

#include <set>
#include <variant>

namespace {

// Builds a form from its description. The description is small and the
// program's own, so Qt's stream reader reads it: libxml2 then stays unused
// until the XML document component reads a document. Whatever goes wrong
// raises a plain Exception; the reader keeps track of where it stands, so
// that ReadForm can say where in the description the fault is.
class Reader
{
public:
    Reader(TForm& Form, const TPublished& Published, std::string_view Description)
        : form_(Form), published_(Published),
          xml_(QByteArray::fromRawData(Description.data(), static_cast<qsizetype>(Description.size())))
    {
    }

    void Read();

    // Where the reader stands: the line, when known, and the property being set.
    std::string Place() const
    {
        return (line_ > 0 ? ", line " + std::to_string(line_) : std::string()) + ": " +
               (property_.empty() ? std::string() : property_ + ": ");
    }

private:
    QXmlStreamReader::TokenType Next();
    std::string ElementName() const;
    void SetProperties(TComponent& Component, const std::string& ClassName, const TPropertyTable& Properties);
    void ReadComponent();
    void ReadComponents();
    void ReadRoot();
    const TPublishedField& FieldFor(const std::string& Name) const;
    TNotifyEvent Handler(const std::string& Name) const;
    std::string Attribute(const char* Name) const;

    TForm& form_;
    const TPublished& published_;
    QXmlStreamReader xml_;
    long tokenLine_ = 0; // the line on which the current token begins
    long line_ = 0;
    std::string property_;
    std::set<std::string> assigned_;
};

// The next token that carries meaning: blank text, comments and processing
// instructions are layout. Raises when the description does not parse, and
// at a document type declaration: nothing in the format needs one, and
// refusing it keeps entity expansion out.
QXmlStreamReader::TokenType Reader::Next()
{
    for (;;)
    {
        // Every character belongs to some token, so the current token begins
        // on the line where the one before it ended.
        tokenLine_ = static_cast<long>(xml_.lineNumber());
        switch (xml_.readNext())
        {
        case QXmlStreamReader::Invalid:
            line_ = static_cast<long>(xml_.lineNumber());
            throw Exception("does not parse: " + xml_.errorString().toStdString());
        case QXmlStreamReader::DTD:
            line_ = tokenLine_;
            throw Exception("a form description has no document type declaration");
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction: continue;
        case QXmlStreamReader::Characters:
            if (xml_.isWhitespace())
                continue;
            return QXmlStreamReader::Characters;
        default: return xml_.tokenType();
        }
    }
}

// The current element's name as written, prefix and all: the format's names
// have none.
std::string Reader::ElementName() const
{
    return xml_.qualifiedName().toString().toStdString();
}

std::string Reader::Attribute(const char* Name) const
{
    const QLatin1StringView name(Name);
    if (!xml_.attributes().hasAttribute(name))
        throw Exception("<" + ElementName() + "> has no " + Name + " attribute");
    return xml_.attributes().value(name).toString().toStdString();
}

const TPublishedField& Reader::FieldFor(const std::string& Name) const
{
    for (const TPublishedField& field : published_.Fields)
        if (field.Name == Name)
            return field;
    throw Exception(published_.ClassName + " has no field \"" + Name + "\"");
}

// The form's method called Name, bound to the form, as an event handler. It
// runs through the dispatch of the application object current at the event,
// which shows what the method raises instead of letting it into the
// toolkit's event loop.
TNotifyEvent Reader::Handler(const std::string& Name) const
{
    for (const TPublishedMethod& method : published_.Methods)
        if (method.Name == Name)
            return [call = method.Call, &form = form_](TObject* Sender) {
                Application->DispatchEvent([&](TObject* EventSender) { call(form, EventSender); }, Sender);
            };
    throw Exception(published_.ClassName + " has no method \"" + Name + "\"");
}

// Sets a property from each attribute of the current element, in the order written.
void Reader::SetProperties(TComponent& Component, const std::string& ClassName, const TPropertyTable& Properties)
{
    for (const QXmlStreamAttribute& attribute : xml_.attributes())
    {
        const std::string name = attribute.qualifiedName().toString().toStdString();
        if (name == "class" || name == "name")
            continue;
        const auto setter = Properties.find(name);
        if (setter == Properties.end())
            throw Exception(Component.Name() + " (" + ClassName + ") has no property \"" + name + "\"");
        const std::string value = attribute.value().toString().toStdString();
        property_ = Component.Name() + "." + name;
        if (const auto* setEvent = std::get_if<TEventSetter>(&setter->second))
            (*setEvent)(Component, Handler(value));
        else
            std::get<TValueSetter>(setter->second)(Component, value);
        property_.clear();
    }
}

// Creates the component that the current element describes, up to its end tag.
void Reader::ReadComponent()
{
    line_ = tokenLine_;
    if (ElementName() != "component")
        throw Exception("unexpected <" + ElementName() + ">; a form holds <component> elements");
    const std::string className = Attribute("class");
    const std::string name = Attribute("name");
    const TComponentClass* componentClass = FindComponentClass(className);
    if (componentClass == nullptr)
        throw Exception("unknown component class \"" + className + "\"");
    if (assigned_.contains(name))
        throw Exception("a second component called \"" + name + "\"");
    const TPublishedField& field = FieldFor(name);

    TComponent* component = componentClass->Create(&form_);
    component->BeginLoading();
    component->SetName(name);
    if (auto* control = dynamic_cast<TControl*>(component))
        control->SetParent(&form_);
    if (!field.Assign(form_, component))
        throw Exception("field \"" + name + "\" of " + published_.ClassName + " is a " + field.ClassName + ", not a " +
                        className);
    assigned_.insert(name);
    SetProperties(*component, className, componentClass->Properties);

    // All of a component is in its attributes; content would be read as nothing.
    if (Next() != QXmlStreamReader::EndElement)
    {
        line_ = tokenLine_;
        throw Exception("unexpected content in the component \"" + name + "\"");
    }
}

// The form's content, up to its end tag: one element per component.
void Reader::ReadComponents()
{
    for (;;)
    {
        switch (Next())
        {
        case QXmlStreamReader::StartElement: ReadComponent(); break;
        case QXmlStreamReader::EndElement: return;
        default: line_ = tokenLine_; throw Exception("unexpected text between components");
        }
    }
}

void Reader::ReadRoot()
{
    // The parser lets nothing but the root element come first.
    Next();
    line_ = tokenLine_;
    if (ElementName() != "form")
        throw Exception("the root element is <" + ElementName() + ">, not <form>");
    const std::string className = Attribute("class");
    if (className != published_.ClassName)
        throw Exception("describes a " + className + ", not a " + published_.ClassName);
    form_.SetName(Attribute("name"));
    SetProperties(form_, className, FormProperties());
    ReadComponents();
}

void Reader::Read()
{
    form_.BeginLoading();
    ReadRoot();
    // After the root only layout may follow, which Next passes over; the
    // parser raises at anything else.
    Next();

    line_ = 0;
    for (const TPublishedField& field : published_.Fields)
        if (!assigned_.contains(field.Name))
            throw Exception("no component for the field \"" + field.Name + "\" of " + published_.ClassName);

    // Now that every component exists, each binds the others it names; one
    // that names no component is the description's fault.
    for (TComponent* component : form_.Components())
        component->Loaded();
    form_.Loaded();
}

} // namespace

void ReadForm(TForm& Form, const TPublished& Published, std::string_view Description, const std::string& Source)
{
    Reader reader(Form, Published, Description);
    try
    {
        reader.Read();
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
