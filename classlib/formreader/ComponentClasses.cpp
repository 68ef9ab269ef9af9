/*
 * Maps the class and property names of a form description to code that makes components and
 * applies stored values to them. FindComponentClass pairs a factory with a property table for each
 * class that can be created by name, while FormProperties supplies a table alone, for the form
 * itself. A table entry wraps a setter: it converts the stored text, calls the member function and
 * raises an Exception if the text does not fit, or it assigns an event handler. The tables are
 * built on first use and shared from then on.
 */
#include "ComponentClasses_p.h"

#include "Controls.h"
#include "Forms.h"
#include "XMLDoc.h"

#include <QCoreApplication>

#include <charconv>
#include <set>

namespace {

// --- Stored values --------------------------------------------------------------

int IntegerValue(const std::string& Value)
{
    int number = 0;
    const auto [end, error] = std::from_chars(Value.data(), Value.data() + Value.size(), number);
    // The whole text must be one decimal number that fits an int. "-11" gives -11; "12px" stops
    // the parse at "p", so end falls short of the text's end; "99999999999" reports a range error;
    // " 5" and "+5" fail on their first character.
    if (Value.empty() || error != std::errc() || end != Value.data() + Value.size())
        throw Exception(
            Format(QCoreApplication::translate("ComponentClasses", "\"%1\" is not a whole number"), {Value}));
    return number;
}

// The match is exact, so "true" and "1" raise as well.
bool BooleanValue(const std::string& Value)
{
    if (Value == "True")
        return true;
    if (Value == "False")
        return false;
    //: True and False are the values as written, and stay as they are
    throw Exception(
        Format(QCoreApplication::translate("ComponentClasses", "\"%1\" is neither True nor False"), {Value}));
}

TColor ColorValue(const std::string& Value)
{
    if (Value == "clBtnFace")
        return TColor::clBtnFace;
    if (Value == "clWindowText")
        return TColor::clWindowText;
    throw Exception(Format(QCoreApplication::translate("ComponentClasses", "unknown colour \"%1\""), {Value}));
}

// A comma-separated set of font styles; empty for the regular style.
std::set<TFontStyle> FontStyleValue(const std::string& Value)
{
    static const std::map<std::string, TFontStyle, std::less<>> styles = {
        {"fsBold", TFontStyle::fsBold},
        {"fsItalic", TFontStyle::fsItalic},
        {"fsUnderline", TFontStyle::fsUnderline},
        {"fsStrikeOut", TFontStyle::fsStrikeOut},
    };
    // For "fsBold,fsItalic" the first round takes "fsBold" and leaves "fsItalic"; the second finds
    // no comma, takes what is left and empties rest, which ends the loop. Spaces are not trimmed,
    // so "fsBold, fsItalic" raises for " fsItalic". A repeated style counts once, and a comma at
    // the very end adds nothing.
    std::set<TFontStyle> style;
    std::string_view rest = Value;
    while (!rest.empty())
    {
        const std::size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        const auto found = styles.find(name);
        if (found == styles.end())
            throw Exception(
                Format(QCoreApplication::translate("ComponentClasses", "unknown font style \"%1\""), {name}));
        style.insert(found->second);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return style;
}

// --- Kinds of property ------------------------------------------------------------

template <class Control>
TPropertySetter IntegerProperty(void (Control::*Set)(int))
{
    // The cast is unchecked, so a setter may only be applied to a component of the class whose
    // table it came from. Given a TControl member, Control is TControl itself, and one such setter
    // serves every control.
    return TValueSetter(
        [Set](TComponent& C, const std::string& V) { (static_cast<Control&>(C).*Set)(IntegerValue(V)); });
}

template <class Control>
TPropertySetter TextProperty(void (Control::*Set)(const std::string&))
{
    return TValueSetter([Set](TComponent& C, const std::string& V) { (static_cast<Control&>(C).*Set)(V); });
}

template <class Control>
TPropertySetter FontProperty(void (*Change)(TFont& Font, const std::string& Value))
{
    // The font is read, changed in one field and set again as a whole, so Font.Name, Font.Height
    // and the others can come in any order without undoing one another.
    return TValueSetter([Change](TComponent& C, const std::string& V) {
        auto& control = static_cast<Control&>(C);
        TFont font = control.Font();
        Change(font, V);
        control.SetFont(font);
    });
}

template <class Control>
TPropertySetter EventProperty(TNotifyEvent Control::*Event)
{
    // Event points to a data member, not a function: the handler is assigned to it and replaces
    // any earlier one.
    return TEventSetter(
        [Event](TComponent& C, const TNotifyEvent& Handler) { static_cast<Control&>(C).*Event = Handler; });
}

// A stored value that has no effect here, checked only for its form.
TPropertySetter CheckedProperty(void (*Check)(const std::string& Value))
{
    return TValueSetter([Check](TComponent&, const std::string& V) { Check(V); });
}

TPropertyTable WithBounds(TPropertyTable Properties)
{
    // These setters go through the virtual SetBounds with the other three stored values, so a
    // label fits itself to its caption again after each of them.
    Properties.emplace("Left", IntegerProperty(&TControl::SetLeft));
    Properties.emplace("Top", IntegerProperty(&TControl::SetTop));
    Properties.emplace("Width", IntegerProperty(&TControl::SetWidth));
    Properties.emplace("Height", IntegerProperty(&TControl::SetHeight));
    return Properties;
}

TPropertyTable WithTabOrder(TPropertyTable Properties)
{
    Properties.emplace("TabOrder", IntegerProperty(&TControl::SetTabOrder));
    return WithBounds(std::move(Properties));
}

// --- The component classes ----------------------------------------------------------

template <class Component>
TComponentClass ClassWith(const TPropertyTable& Properties)
{
    // The new component enters its Owner's list in the constructor, and that owner deletes it
    // later; whoever calls the factory with an owner must not.
    return {[](TComponent* Owner) -> TComponent* { return new Component(Owner); }, Properties};
}

const TPropertyTable& LabelProperties()
{
    // FocusControl only stores a name here. TLabel::Loaded looks it up, so the control it names
    // may come later in the description than the label.
    static const TPropertyTable properties = WithBounds({
        {"Caption", TextProperty(&TLabel::SetCaption)},
        {"FocusControl", TextProperty(&TLabel::SetFocusControl)},
    });
    return properties;
}

const TPropertyTable& EditProperties()
{
    static const TPropertyTable properties = WithTabOrder({{"Text", TextProperty(&TEdit::SetText)}});
    return properties;
}

const TPropertyTable& ButtonProperties()
{
    static const TPropertyTable properties = WithTabOrder({
        {"Caption", TextProperty(&TBitBtn::SetCaption)},
        {"OnClick", EventProperty(&TBitBtn::OnClick)},
    });
    return properties;
}

const TPropertyTable& MemoProperties()
{
    // A memo takes only its place and tab order from the description; its text is set through
    // Lines at run time.
    static const TPropertyTable properties = WithTabOrder({});
    return properties;
}

const TPropertyTable& XMLDocumentProperties()
{
    static const TPropertyTable properties = {
        {"DOMVendorDesc", TextProperty(&TXMLDocument::SetDOMVendorDesc)},
        // Where a component that shows nothing was placed at design time; no effect when running.
        {"Left", CheckedProperty([](const std::string& V) { IntegerValue(V); })},
        {"Top", CheckedProperty([](const std::string& V) { IntegerValue(V); })},
    };
    return properties;
}

} // namespace

const TPropertyTable& FormProperties()
{
    static const TPropertyTable properties = WithBounds({
        {"Caption", TextProperty(&TForm::SetCaption)},
        {"Color",
         TValueSetter([](TComponent& C, const std::string& V) { static_cast<TForm&>(C).SetColor(ColorValue(V)); })},
        {"Font.Charset", CheckedProperty([](const std::string& V) {
             // Text is Unicode throughout; only the default character set is meaningful.
             if (V != "DEFAULT_CHARSET")
                 throw Exception(
                     Format(QCoreApplication::translate("ComponentClasses", "unsupported character set \"%1\""), {V}));
         })},
        {"Font.Color", FontProperty<TForm>([](TFont& F, const std::string& V) { F.Color = ColorValue(V); })},
        {"Font.Height", FontProperty<TForm>([](TFont& F, const std::string& V) { F.Height = IntegerValue(V); })},
        {"Font.Name", FontProperty<TForm>([](TFont& F, const std::string& V) { F.Name = V; })},
        {"Font.Style", FontProperty<TForm>([](TFont& F, const std::string& V) { F.Style = FontStyleValue(V); })},
        // The form binds no creation or destruction handler, so the order has no effect.
        {"OldCreateOrder", CheckedProperty([](const std::string& V) { BooleanValue(V); })},
        // Positions and sizes are in Qt's device-independent pixels, which are 96 per inch.
        {"PixelsPerInch", CheckedProperty([](const std::string& V) {
             // The number is compared, not the text, so "096" passes; "120" raises, since nothing
             // here scales positions to another resolution.
             if (IntegerValue(V) != 96)
                 throw Exception(Format(
                     QCoreApplication::translate("ComponentClasses", "only 96 pixels per inch are supported, not %1"),
                     {V}));
         })},
        {"TextHeight", CheckedProperty([](const std::string& V) { IntegerValue(V); })},
    });
    return properties;
}

// Returns nullptr for an unknown name and leaves the error to the caller. The pointer refers into
// a static map that is never changed, so it can be kept while the program runs. Names match
// exactly, case included.
const TComponentClass* FindComponentClass(std::string_view Name)
{
    static const std::map<std::string, TComponentClass, std::less<>> classes = {
        {TLabel::ClassName, ClassWith<TLabel>(LabelProperties())},
        {TEdit::ClassName, ClassWith<TEdit>(EditProperties())},
        {TBitBtn::ClassName, ClassWith<TBitBtn>(ButtonProperties())},
        {TMemo::ClassName, ClassWith<TMemo>(MemoProperties())},
        {TXMLDocument::ClassName, ClassWith<TXMLDocument>(XMLDocumentProperties())},
    };
    const auto found = classes.find(Name);
    return found != classes.end() ? &found->second : nullptr;
}
