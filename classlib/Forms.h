// Forms and the application object.
//
// A form class lists its component fields and event handlers by name in a
// TPublished table; CreateForm makes the form and builds it from its form
// description, which binds components and handlers through that table.
#pragma once

#include "classlib/Controls.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm;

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

class TFormWindow;

// A top-level window. Its Left, Top, Width and Height are those of the outer
// frame, title bar included, once the window system reports a frame.
class TForm : public TControl
{
public:
    explicit TForm(TComponent* Owner);
    ~TForm() override;

    void SetBounds(int Left, int Top, int Width, int Height) override;
    void SetCaption(const std::string& Caption);
    void SetColor(TColor Color);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& Font);

    void Show();

    // Chains the focus through the controls in their tab order.
    void Loaded() override;

private:
    TFormWindow* window() const;
    TFont font_;
};

// Reads the form description of Published.ClassName, compiled into the program
// as the resource named after the class in capitals, into Form. Raises an
// Exception naming the culprit when the description is missing or wrong.
void ReadFormResource(TForm& Form, const TPublished& Published);

// A form class as a value, to hand to the application object.
struct TFormClass
{
    std::function<TForm*(TComponent* Owner)> Create;
};

// Makes a form of class FormClass and builds it from its description.
template <std::derived_from<TForm> FormClass>
FormClass* CreateFromDescription(TComponent* Owner)
{
    std::unique_ptr<FormClass> form(new FormClass(Owner));
    ReadFormResource(*form, FormClass::Published);
    return form.release();
}

template <std::derived_from<TForm> FormClass>
TFormClass ClassOf()
{
    return {[](TComponent* Owner) -> TForm* { return CreateFromDescription<FormClass>(Owner); }};
}

// The application: brings up the toolkit, owns the forms, runs the event
// loop and reports exceptions.
class TApplication : public TComponent
{
public:
    TApplication();
    ~TApplication() override;

    // Brings up the toolkit. Raises an Exception when no display can be reached.
    virtual void Initialize();

    // Makes a form of class FormClass, owned by the application, and stores it
    // in *Reference. The first form made is the main form.
    template <std::derived_from<TForm> FormClass>
    void CreateForm(FormClass** Reference)
    {
        *Reference = static_cast<FormClass*>(CreateForm(ClassOf<FormClass>()));
    }

    // Shows the main form and delivers input until the user closes it; then
    // the forms and the toolkit are disposed of.
    virtual void Run();

    // Shows E to the user: in a message box, or on standard error where no
    // window can be shown.
    virtual void ShowException(const Exception& E);

    // Calls Event; whatever it raises is shown through ShowException instead
    // of passing into the toolkit's event loop.
    void DispatchEvent(const TNotifyEvent& Event, TObject* Sender);

    TForm* MainForm() const { return mainForm_; }

protected:
    virtual TForm* CreateForm(const TFormClass& InstanceClass);

private:
    TForm* mainForm_ = nullptr;
};

// The program's one application object.
extern TApplication* Application;
