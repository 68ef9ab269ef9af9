// The application object: brings Qt up and down, runs the event loop and
// shows what the handling of an event raises.
#include "Forms.h"

#include "CloseOnSignal_p.h"
#include "LocaleText_p.h"
#include "MemoryReturn_p.h"
#include "Platforms.h"
#include "Process_p.h"
#include "Resources.h"
#include "Translations_p.h"
#include "WorkingDirectory_p.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

namespace {

// Shows the exception being handled through App: the class library's own as it
// is, a failed allocation in words, another by what it says of itself, and
// anything else without a word. Called only from a handler.
void ShowHandledException(TApplication& App)
{
    try
    {
        throw;
    }
    catch (const Exception& E)
    {
        App.ShowException(E);
    }
    catch (const std::bad_alloc&)
    {
        App.ShowException(
            Exception(QCoreApplication::translate("Forms", "There is not enough memory for the value").toStdString()));
    }
    catch (const std::exception& E)
    {
        App.ShowException(Exception(E.what()));
    }
    catch (...)
    {
        App.ShowException(Exception(""));
    }
}

// True for an event of the user's: a key, the mouse, an input method, a drop.
bool IsUserInput(const QEvent& Event)
{
    return Event.isInputEvent() || Event.type() == QEvent::InputMethod || Event.type() == QEvent::Drop;
}

// Qt's application object, with every event's edge: whatever the handling
// of an event raises, in Qt's own parts too (an edit's paste that runs out of
// memory, say), is shown, and the event loop goes on instead of ending with
// the exception. Input keeps the program from counting as idle, so that what
// a paste freed goes back once the user has stopped, and never while typing.
class TToolkit : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* Receiver, QEvent* Event) override
    {
        const bool input = IsUserInput(*Event);
        try
        {
            const bool handled = QApplication::notify(Receiver, Event);
            if (input)
                ReturnFreeMemoryWhenIdle();
            return handled;
        }
        catch (...)
        {
            ShowHandledException(*Application);
            if (input)
                ReturnFreeMemoryWhenIdle();
            return true;
        }
    }
};

// Qt's application lives from Initialize to the end of Run. It must go while
// main is still running: Qt's own statics, some of them made only as
// needed, are gone once main has returned. A process that ends without
// finishing Run (after an error) leaves it to the operating system.
QApplication* toolkit = nullptr;

// The descriptors that Qt, GLib, the accessibility bus and a click need at
// most, with room to spare: about 15 at the most.
constexpr long NeededFileDescriptors = 64;

// Argument lists handed to Qt: the program's own, never the user's.
std::string toolkitName;
std::string toolkitPlatform;
char platformOption[] = "-platform";
int toolkitArgc = 3;
char* toolkitArgv[4] = {};

// True when Qt is told to run without a real screen.
bool ShowsNoWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform == u"offscreen" || platform == u"minimal";
}

// The program's icon, compiled in as the image resource MAINICON; none when
// the program has no such resource. Built from the XPM strings directly: an
// image reader, even one told the format, first looks through every image
// plugin's metadata for another reader of it.
QIcon MainIcon()
{
    const char* const* xpm = TXpmResource::Find("MAINICON");
    return xpm != nullptr ? QIcon(QPixmap(xpm)) : QIcon();
}

// The first of Platforms that can start. Where none can, no Qt application
// with windows can come up to say so in the user's language: a core
// application, which needs no display, brings up the catalogues while the
// reasons are put in words again.
std::string PlatformToStart(const std::string& Platforms)
{
    try
    {
        return StartablePlatform(Platforms);
    }
    catch (const Exception&)
    {
        int argc = 1;
        const QCoreApplication core(argc, toolkitArgv);
        InstallTranslations(QCoreApplication::instance());
        return StartablePlatform(Platforms);
    }
}

} // namespace

static TApplication defaultApplication;
TApplication* Application = &defaultApplication;

TApplication::TApplication() : TComponent(nullptr) {}

// Run has destroyed the forms while Qt was up. With Qt still up here, the
// process is ending without that: Qt ends it from inside its event loop when
// the display goes away, and main returns after an error. Qt's own statics
// may be gone by now, and destroying a widget without them crashes, so the
// forms are left to the system.
TApplication::~TApplication()
{
    if (toolkit != nullptr)
        AbandonComponents();
}

void TApplication::Initialize()
{
    if (toolkit != nullptr)
        return;
    KeepFreedMemoryForReuse();
    toolkitName = Settings.Name;
    // The locale of the environment, as Qt takes it, for the messages given before Qt is up.
    std::setlocale(LC_ALL, "");
    // Qt and GLib abort, or hang, where descriptors run out: too few are refused before they start.
    if (const long free = FreeFileDescriptors(); free < NeededFileDescriptors)
    {
        //: %1 and %2 are numbers; ulimit -n is the shell's command that sets the limit, and stays as it is
        const QString sentence = TranslatedBeforeStart(QT_TRANSLATE_NOOP(
            "Forms", "Too few file descriptors are free: %1, where the program needs %2 (ulimit -n)"));
        throw Exception(Format(sentence, {std::to_string(free), std::to_string(NeededFileDescriptors)}));
    }
    // Qt aborts the process when its platform cannot start; this
    // choice comes first so that the failure is an Exception instead.
    toolkitArgv[0] = toolkitName.data();
    toolkitPlatform = PlatformToStart(Settings.Platforms);
    toolkitArgv[1] = platformOption;
    toolkitArgv[2] = toolkitPlatform.data();
    toolkit = new TToolkit(toolkitArgc, toolkitArgv);
    // The name that titles the program's message boxes. Given as the display
    // name instead, Qt would append it to every window's title.
    QApplication::setApplicationName(QString::fromStdString(Settings.Title));
    QGuiApplication::setDesktopFileName(QString::fromStdString(Settings.DesktopFileName));
    QApplication::setWindowIcon(MainIcon());
    InstallTranslations(toolkit);
    // Where a launcher names the directory to work in, before any form is
    // made; a failure is shown in the user's language, with Qt up to show it.
    EnterNamedWorkingDirectory();
    // A write past the file-size limit (ulimit -f) is to fail, and be
    // reported as any failed write, instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
}

TForm* TApplication::CreateForm(const TFormClass& InstanceClass)
{
    TForm* form = InstanceClass.Create(this);
    if (mainForm_ == nullptr)
        mainForm_ = form;
    return form;
}

void TApplication::Run()
{
    if (mainForm_ == nullptr)
        return;
    mainForm_->Show();
    {
        const TCloseOnSignal closing;
        QApplication::exec();
    }

    // The application has ended: the forms and their widgets go, then Qt.
    DestroyComponents();
    mainForm_ = nullptr;
    delete toolkit;
    toolkit = nullptr;
}

void TApplication::ShowException(const Exception& E)
{
    if (toolkit == nullptr || ShowsNoWindows())
    {
        // C's stderr: the standard streams would be set up at every start for this line alone.
        // In the locale's character set, as the terminal shows it.
        std::fprintf(stderr, "%s: %s\n", toolkitName.c_str(), ToLocaleCharacterSet(E.Message()).c_str());
        return;
    }
    QWidget* parent = mainForm_ != nullptr && mainForm_->Handle()->isVisible() ? mainForm_->Handle() : nullptr;
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), QString::fromStdString(E.Message()),
                    QMessageBox::Ok, parent);
    // Messages carry paths and typed values: shown as markup, a directory's
    // name could change what the box says, or make it load a file.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TApplication::DispatchEvent(const TNotifyEvent& Event, TObject* Sender)
{
    try
    {
        Event(Sender);
    }
    catch (...)
    {
        ShowHandledException(*this);
    }
    ReturnFreeMemoryWhenIdle();
}
