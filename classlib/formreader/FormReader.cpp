#include "FormReader.h"

#include "ComponentClasses_p.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

#include <set>
#include <variant>

namespace {

// Builds a form from its description, a small resource of the program's own
// that Qt's stream reader reads as it goes, building no tree. Whatever goes
// wrong raises a plain Exception; the reader keeps track of where it stands,
// so that ReadForm can say where in the description the fault is.
class Reader
{
    Q_DECLARE_TR_FUNCTIONS(FormReader)

public:
    Reader(TForm& Form, const TPublished& Published, std::string_view Description)
        : form_(Form), published_(Published),
          xml_(QByteArray::fromRawData(Description.data(), static_cast<qsizetype>(Description.size())))
    {
    }

    void Read();

    // Reason, said of where the reader stands in the description Source:
    // the line, when known, and the property being set.
    std::string Placed(const std::string& Source, const std::string& Reason) const;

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

std::string Reader::Placed(const std::string& Source, const std::string& Reason) const
{
    const std::string line = std::to_string(line_);
    if (line_ > 0 && !property_.empty())
        //: %1 names the form description, %2 is a line number, %3 a property (Edit1.Text), %4 the reason
        return Format(tr("Form description %1, line %2: %3: %4"), {Source, line, property_, Reason});
    if (line_ > 0)
        //: %1 names the form description, %2 is a line number, %3 the reason
        return Format(tr("Form description %1, line %2: %3"), {Source, line, Reason});
    //: %1 names the form description, %2 the reason
    return Format(tr("Form description %1: %2"), {Source, Reason});
}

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
            //: %1 is the XML parser's own message
            throw Exception(Format(tr("does not parse: %1"), {xml_.errorString().toStdString()}));
        case QXmlStreamReader::DTD:
            line_ = tokenLine_;
            throw Exception(tr("a form description may not declare a document type").toStdString());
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
        //: %1 is an element's name, %2 an attribute's
        throw Exception(Format(tr("<%1> has no %2 attribute"), {ElementName(), Name}));
    return xml_.attributes().value(name).toString().toStdString();
}

const TPublishedField& Reader::FieldFor(const std::string& Name) const
{
    for (const TPublishedField& field : published_.Fields)
        if (field.Name == Name)
            return field;
    //: %1 is a form class (TForm1), %2 a field's name
    throw Exception(Format(tr("%1 has no field \"%2\""), {published_.ClassName, Name}));
}

// The form's method called Name, bound to the form, as an event handler. It
// runs through the dispatch of the application object current at the event,
// which shows what the method raises instead of letting it into Qt's
// event loop.
TNotifyEvent Reader::Handler(const std::string& Name) const
{
    for (const TPublishedMethod& method : published_.Methods)
        if (method.Name == Name)
            return [call = method.Call, &form = form_](TObject* Sender) {
                Application->DispatchEvent([&](TObject* EventSender) { call(form, EventSender); }, Sender);
            };
    //: %1 is a form class (TForm1), %2 a method's name
    throw Exception(Format(tr("%1 has no method \"%2\""), {published_.ClassName, Name}));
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
            //: %1 is a component's name, %2 its class (TEdit), %3 a property's name
            throw Exception(Format(tr("%1 (%2) has no property \"%3\""), {Component.Name(), ClassName, name}));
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
        //: %1 is an element's name; component is the name of an element and stays as it is
        throw Exception(Format(tr("unexpected <%1>; a form holds <component> elements"), {ElementName()}));
    const std::string className = Attribute("class");
    const std::string name = Attribute("name");
    const TComponentClass* componentClass = FindComponentClass(className);
    if (componentClass == nullptr)
        //: %1 is the name of a class (TEdit)
        throw Exception(Format(tr("unknown component class \"%1\""), {className}));
    if (assigned_.contains(name))
        //: %1 is a component's name
        throw Exception(Format(tr("a second component called \"%1\""), {name}));
    const TPublishedField& field = FieldFor(name);

    TComponent* component = componentClass->Create(&form_);
    component->SetName(name);
    if (auto* control = dynamic_cast<TControl*>(component))
        control->SetParent(&form_);
    if (!field.Assign(form_, component))
        //: %1 is a field's name, %2 the form class, %3 and %4 component classes (TEdit)
        throw Exception(Format(tr("field \"%1\" of %2 is a %3, not a %4"),
                               {name, published_.ClassName, field.ClassName, className}));
    assigned_.insert(name);
    SetProperties(*component, className, componentClass->Properties);

    // All of a component is in its attributes; content would be read as nothing.
    if (Next() != QXmlStreamReader::EndElement)
    {
        line_ = tokenLine_;
        //: %1 is a component's name
        throw Exception(Format(tr("unexpected content in the component \"%1\""), {name}));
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
        default: line_ = tokenLine_; throw Exception(tr("unexpected text between components").toStdString());
        }
    }
}

void Reader::ReadRoot()
{
    // The parser lets nothing but the root element come first.
    Next();
    line_ = tokenLine_;
    if (ElementName() != "form")
        //: %1 is an element's name; form is the name of an element and stays as it is
        throw Exception(Format(tr("the root element is <%1>, not <form>"), {ElementName()}));
    const std::string className = Attribute("class");
    if (className != published_.ClassName)
        //: %1 and %2 are form classes (TForm1)
        throw Exception(Format(tr("describes a %1, not a %2"), {className, published_.ClassName}));
    form_.SetName(Attribute("name"));
    SetProperties(form_, className, FormProperties());
    ReadComponents();
}

void Reader::Read()
{
    ReadRoot();
    // After the root only layout may follow, which Next passes over; the
    // parser raises at anything else.
    Next();

    line_ = 0;
    for (const TPublishedField& field : published_.Fields)
        if (!assigned_.contains(field.Name))
            //: %1 is a field's name, %2 the form class (TForm1)
            throw Exception(Format(tr("no component for the field \"%1\" of %2"), {field.Name, published_.ClassName}));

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
        throw Exception(reader.Placed(Source, E.Message()));
    }
}

void ReadFormResource(TForm& Form, const TPublished& Published)
{
    const std::string resource = QString::fromStdString(Published.ClassName).toUpper().toStdString();
    QFile file(QStringLiteral(":/") + QString::fromStdString(resource));
    if (!file.open(QIODevice::ReadOnly))
        //: %1 names a resource (TFORM1), %2 a form class (TForm1)
        throw Exception(Format(QCoreApplication::translate("FormReader", "No form description %1 for the class %2"),
                               {resource, Published.ClassName}));
    const QByteArray description = file.readAll();
    ReadForm(Form, Published, std::string_view(description.constData(), static_cast<std::size_t>(description.size())),
             resource);
}
