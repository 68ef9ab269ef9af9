// Forms and the application object.
#pragma once

#include "Controls.h"

#include <concepts>
#include <functional>
#include <string>

class TFormWindow;

// A top-level window. Its Left, Top, Width and Height are those of the outer
// frame, title bar included, once the window system reports a frame.
class TForm : public TControl
{
public:
    explicit TForm(TComponent* Owner);

    void SetBounds(int Left, int Top, int Width, int Height) override;
    void SetCaption(const std::string& Caption);
    void SetColor(TColor Color);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& Font);

    void Show();

    // Chains the focus through the controls in their tab order.
    void Loaded() override;

private:
    TFormWindow* Window() const;
    TFont font_;
};

// A form class as a value, to hand to the application object: makes a form
// with the given owner.
struct TFormClass
{
    std::function<TForm*(TComponent* Owner)> Create;
};

// A form class whose Create makes forms of FormClass.
template <std::derived_from<TForm> FormClass>
struct TFormClassOf : TFormClass
{
};

// What a program tells the application object about itself before Initialize.
struct TApplicationSettings
{
    // The command's name: Qt's program name, and the start of each
    // message on standard error.
    std::string Name;
    // The program's name as users read it, in the titles of its messages.
    std::string Title;
    // The application id, the name of the program's desktop entry, by which
    // the desktop matches the program's windows to the entry.
    std::string DesktopFileName;
    // The window systems to try, in order, in Qt's notation
    // ("xcb;wayland"); QT_QPA_PLATFORM, when set, stands in for them.
    std::string Platforms;
};

// The application: brings up Qt, owns the forms, runs the event
// loop and reports exceptions.
class TApplication : public TComponent
{
public:
    TApplication();
    ~TApplication() override;

    // Read by Initialize.
    TApplicationSettings Settings;

    // Brings up Qt on the first of Settings.Platforms that can start,
    // with Qt's own texts in the user's language. Raises an Exception when no
    // display can be reached.
    // A launcher may name the directory to work in, in the environment
    // variable CLASSLIB_WORKING_DIRECTORY (the launcher of a desktop entry
    // does, which would otherwise start the program in the home directory):
    // the directory is then made, with mode 0700, where it is missing, and
    // entered. Raises an Exception, in the user's language, where it cannot be.
    virtual void Initialize();

    // Makes a form of InstanceClass, owned by the application, and stores it
    // in *Reference. The first form made is the main form.
    template <std::derived_from<TForm> FormClass>
    void CreateForm(const TFormClassOf<FormClass>& InstanceClass, FormClass** Reference)
    {
        *Reference = static_cast<FormClass*>(CreateForm(InstanceClass));
    }

    // Shows the main form and delivers input until the user closes it; then
    // the forms and Qt are disposed of. Whatever the handling of an
    // event raises is shown through ShowException, a failed allocation as
    // not enough memory, and the next event is delivered as usual.
    virtual void Run();

    // Shows E to the user: in a message box, or on standard error where no
    // window can be shown.
    virtual void ShowException(const Exception& E);

    // Calls Event; whatever it raises is shown through ShowException instead
    // of passing into Qt's event loop. Every handler that a form
    // description binds runs through here.
    void DispatchEvent(const TNotifyEvent& Event, TObject* Sender);

    TForm* MainForm() const { return mainForm_; }

protected:
    virtual TForm* CreateForm(const TFormClass& InstanceClass);

private:
    TForm* mainForm_ = nullptr;
};

// The program's one application object.
extern TApplication* Application;
