// The form description: which components a form owns, in which order, with
// which stored properties and event bindings.
//
// A description is XML:
//   <form class="TForm1" name="Form1" Caption="Form1" ...>
//     <component class="TEdit" name="Edit1" Left="72" ... />
//   </form>
// Every attribute other than class and name sets the property of that name.
//
// A form class lists its component fields and event handlers by name in a
// TPublished table; the reader binds components and handlers through it.
#pragma once

#include "Forms.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One component field of a form class, by name and class.
struct TPublishedField
{
    std::string Name;
    std::string ClassName;
    // Stores Component in the field of Form; false when it is of another class.
    std::function<bool(TForm& Form, TComponent* Component)> Assign;
};

// One event handler of a form class, by name.
struct TPublishedMethod
{
    std::string Name;
    std::function<void(TForm& Form, TObject* Sender)> Call;
};

// What a form class publishes for its form description.
struct TPublished
{
    std::string ClassName;
    std::vector<TPublishedField> Fields;
    std::vector<TPublishedMethod> Methods;
};

template <class FormClass, class ComponentClass>
TPublishedField PublishedField(std::string Name, ComponentClass* FormClass::*Field)
{
    return {std::move(Name), ComponentClass::ClassName, [Field](TForm& Form, TComponent* Component) {
                auto* component = dynamic_cast<ComponentClass*>(Component);
                static_cast<FormClass&>(Form).*Field = component;
                return component != nullptr;
            }};
}

template <class FormClass>
TPublishedMethod PublishedMethod(std::string Name, void (FormClass::*Handler)(TObject*))
{
    return {std::move(Name),
            [Handler](TForm& Form, TObject* Sender) { (static_cast<FormClass&>(Form).*Handler)(Sender); }};
}

// Builds Form from Description: creates its components in the listed order,
// sets their properties, stores them in the fields that Published lists and
// binds their events to its methods, all by name. Raises an Exception whose
// message begins with Source and names the culprit when the description does
// not parse or names an unknown class, property, value, field or handler.
void ReadForm(TForm& Form, const TPublished& Published, std::string_view Description, const std::string& Source);

// Reads the form description of Published.ClassName, compiled into the program
// as the resource named after the class in capitals, into Form. Raises an
// Exception naming the culprit when the description is missing or wrong.
void ReadFormResource(TForm& Form, const TPublished& Published);

// Makes a form of class FormClass and builds it from its description.
template <std::derived_from<TForm> FormClass>
FormClass* CreateFromDescription(TComponent* Owner)
{
    std::unique_ptr<FormClass> form(new FormClass(Owner));
    ReadFormResource(*form, FormClass::Published);
    return form.release();
}

// FormClass as a value for the application object, which then makes its
// forms from their descriptions.
template <std::derived_from<TForm> FormClass>
TFormClassOf<FormClass> ClassOf()
{
    return {{[](TComponent* Owner) -> TForm* { return CreateFromDescription<FormClass>(Owner); }}};
}
