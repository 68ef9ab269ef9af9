#include "classlib/Forms.h"

#include "classlib/Platforms.h"
#include "classlib/Resources.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTranslator>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <malloc.h>
#include <map>
#include <memory>
#include <new>

// --- TForm ------------------------------------------------------------------

// The form's top-level widget. Qt sizes a window by its client area; the form
// wants its outer size, so once the window system reports the frame, the
// client area is shrunk by the frame's size. Without a frame (no window
// manager, offscreen) the client area is the outer size.
//
// The form's colours are roles of the application's palette, not fixed
// colours, so that they follow the desktop when its palette changes (to a
// dark one, say) as any other widget's do.
class TFormWindow : public QWidget
{
public:
    TFormWindow()
    {
        static const bool accessible = (QAccessible::installFactory(AccessibleFactory), true);
        Q_UNUSED(accessible);
    }

    void SetOuterSize(QSize Size)
    {
        outerSize_ = Size;
        fitting_ = true;
        FitToOuterSize();
    }

    // Shows the application palette's colour of Source in Role, for this
    // window and its controls, from the next ApplyColors on.
    void BindColor(QPalette::ColorRole Role, QPalette::ColorRole Source) { colorBindings_[Role] = Source; }

    void ApplyColors()
    {
        const QPalette source = QApplication::palette();
        QPalette palette = this->palette();
        for (const auto& [role, from] : colorBindings_)
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                palette.setColor(group, role, source.color(group, from));
        setPalette(palette);
    }

protected:
    bool event(QEvent* Event) override
    {
        // The frame arrives with the window's first placements by the window manager.
        if (fitting_ && (Event->type() == QEvent::Show || Event->type() == QEvent::Move))
            FitToOuterSize();
        const bool handled = QWidget::event(Event);
        if (Event->type() == QEvent::ApplicationPaletteChange)
            ApplyColors();
        return handled;
    }

private:
    // Announces the form to screen readers as a frame, a main window, rather
    // than as the bare widget's filler; its name is the window's title.
    static QAccessibleInterface* AccessibleFactory(const QString& /*ClassName*/, QObject* Object)
    {
        auto* form = dynamic_cast<TFormWindow*>(Object);
        return form != nullptr ? new QAccessibleWidget(form, QAccessible::Window) : nullptr;
    }

    void FitToOuterSize()
    {
        const QSize frame = frameGeometry().size() - geometry().size();
        resize(outerSize_ - frame);
        if (!frame.isNull())
            fitting_ = false; // from now on the user decides the size
    }

    QSize outerSize_;
    bool fitting_ = false;
    std::map<QPalette::ColorRole, QPalette::ColorRole> colorBindings_;
};

namespace {

// The palette role that shows the system colour Color in the part Use of a
// widget. The window-text colour is the text colour of whatever it is drawn
// on: Text on a field (Base), ButtonText on a button face, WindowText on the
// form; as a background it is WindowText. The button face is Button, for
// buttons and as the form's background alike.
QPalette::ColorRole ToColorRole(TColor Color, QPalette::ColorRole Use)
{
    switch (Color)
    {
    case TColor::clBtnFace: return QPalette::Button;
    case TColor::clWindowText: return Use == QPalette::Text || Use == QPalette::ButtonText ? Use : QPalette::WindowText;
    }
    return QPalette::NoRole;
}

QFont ToQFont(const TFont& Font)
{
    // The other platform's standard sans-serif face is this platform's
    // standard face: the application font, whose family is already resolved.
    QFont font = QApplication::font();
    if (Font.Name != "MS Sans Serif")
        font.setFamilies({QString::fromStdString(Font.Name)});
    font.setPixelSize(std::max(1, std::abs(Font.Height)));
    font.setBold(Font.Style.contains(TFontStyle::fsBold));
    font.setItalic(Font.Style.contains(TFontStyle::fsItalic));
    font.setUnderline(Font.Style.contains(TFontStyle::fsUnderline));
    font.setStrikeOut(Font.Style.contains(TFontStyle::fsStrikeOut));
    return font;
}

} // namespace

TForm::TForm(TComponent* Owner) : TControl(Owner, new TFormWindow) {}

TFormWindow* TForm::window() const
{
    return static_cast<TFormWindow*>(Handle());
}

void TForm::SetBounds(int Left, int Top, int Width, int Height)
{
    left_ = Left;
    top_ = Top;
    width_ = Width;
    height_ = Height;
    window()->move(Left, Top);
    window()->SetOuterSize(QSize(Width, Height));
}

void TForm::SetCaption(const std::string& Caption)
{
    window()->setWindowTitle(QString::fromStdString(Caption));
}

// A form description sets the form's font and colour before it makes the
// controls, so that each control's widget is built in them.
void TForm::SetColor(TColor Color)
{
    window()->BindColor(QPalette::Window, ToColorRole(Color, QPalette::Window));
    window()->ApplyColors();
}

void TForm::SetFont(const TFont& Font)
{
    font_ = Font;
    window()->setFont(ToQFont(Font));
    // The font colour is that of every control's text, on the form, in the
    // fields and on the button alike.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        window()->BindColor(role, ToColorRole(Font.Color, role));
    window()->ApplyColors();
}

namespace {

// Where a window whose frame would stand at Outer opens: there, unless that
// puts part of it off the available area of the screen it opens on (a
// smaller screen, a larger scale); then moved, its size kept, as little as
// puts it wholly there, or at the area's top left corner where it is larger.
QPoint PlaceOnScreen(const QRect& Outer, const QWidget* Window)
{
    // Qt, too, takes the screen under a window's centre for it.
    const QScreen* screen = QGuiApplication::screenAt(Outer.center());
    const QRect area = (screen != nullptr ? screen : Window->screen())->availableGeometry();
    return {std::max(area.left(), std::min(Outer.left(), area.right() + 1 - Outer.width())),
            std::max(area.top(), std::min(Outer.top(), area.bottom() + 1 - Outer.height()))};
}

} // namespace

// The window manager gives the new window the focus by its own rules, as
// for any program's new window; asking it to activate the window on top
// cost a round trip to it before the first paint.
void TForm::Show()
{
    window()->move(PlaceOnScreen(QRect(left_, top_, width_, height_), window()));
    window()->show();
}

void TForm::Loaded()
{
    TControl::Loaded();
    std::vector<TControl*> focusable;
    for (TComponent* component : Components())
        if (auto* control = dynamic_cast<TControl*>(component); control != nullptr && control->TabOrder() >= 0)
            focusable.push_back(control);
    std::stable_sort(focusable.begin(), focusable.end(),
                     [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (std::size_t i = 1; i < focusable.size(); ++i)
        QWidget::setTabOrder(focusable[i - 1]->Handle(), focusable[i]->Handle());
    if (!focusable.empty())
        focusable.front()->Handle()->setFocus();
}

// --- TApplication -----------------------------------------------------------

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

// Qt's application object, with every event's edge: whatever the handling
// of an event raises, in Qt's own parts too (an edit's paste that runs out of
// memory, say), is shown, and the event loop goes on instead of ending with
// the exception.
class TToolkit : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* Receiver, QEvent* Event) override
    {
        try
        {
            return QApplication::notify(Receiver, Event);
        }
        catch (...)
        {
            ShowHandledException(*Application);
            return true;
        }
    }
};

// The write end of the pipe that a signal asking the program to close writes
// to; -1 while no such request is awaited.
int closeRequests = -1;

// Takes the signal as a request to close. Only what is safe in a signal
// handler: one byte into the pipe, errno kept for the code it interrupted.
void RequestClose(int /*Signal*/)
{
    const int error = errno;
    const char request = 0;
    [[maybe_unused]] const ssize_t written = ::write(closeRequests, &request, 1);
    errno = error;
}

// While it lives, SIGTERM (the end of a session, say) and SIGINT (Ctrl+C in
// a terminal) ask the program to close, as the user would close its window.
// The event loop reads the request once the event at hand is handled: a
// click under way finishes its work with the scratch file, removing it, and
// the windows are closed then, message boxes with them.
class TCloseOnSignal
{
public:
    TCloseOnSignal()
    {
        if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
            return; // the signals keep their usual effect
        closeRequests = pipe_[1];
        notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            char requests[64];
            while (::read(pipe_[0], requests, sizeof requests) > 0)
                ;
            QApplication::closeAllWindows();
        });
        struct sigaction action
        {
        };
        action.sa_handler = RequestClose;
        // The interrupted calls go on as if no signal had come.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            ::sigaction(Signals[i], &action, &previous_[i]);
    }
    TCloseOnSignal(const TCloseOnSignal&) = delete;
    TCloseOnSignal& operator=(const TCloseOnSignal&) = delete;
    ~TCloseOnSignal()
    {
        if (notifier_ == nullptr)
            return;
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            ::sigaction(Signals[i], &previous_[i], nullptr);
        closeRequests = -1;
        notifier_.reset();
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }

private:
    static constexpr int Signals[] = {SIGTERM, SIGINT};
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_[std::size(Signals)] = {};
};

// Qt's application lives from Initialize to the end of Run. It must go while
// main is still running: Qt's own statics, some of them made only as
// needed, are gone once main has returned. A process that ends without
// finishing Run (after an error) leaves it to the operating system.
QApplication* toolkit = nullptr;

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

// Qt's own texts, such as those of the edits' context menu, and the class
// library's messages, in the user's language: the first of the languages the
// user reads (LANGUAGE, else the locale) that a catalogue is there for. The
// form's captions are the program's and stay as they are.
void InstallTranslations(QObject* Owner)
{
    const struct
    {
        const char* Catalogue;
        QString Directory;
    } catalogues[] = {
        {"qtbase", QLibraryInfo::path(QLibraryInfo::TranslationsPath)},
        {"classlib", QStringLiteral(":/translations")},
    };
    for (const auto& [catalogue, directory] : catalogues)
    {
        auto* translator = new QTranslator(Owner);
        if (translator->load(QLocale(), QLatin1StringView(catalogue), QStringLiteral("_"), directory))
            QCoreApplication::installTranslator(translator);
    }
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
    toolkitName = Settings.Name;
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
        std::fprintf(stderr, "%s: %s\n", toolkitName.c_str(), E.Message().c_str());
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

namespace {

// Gives the memory that the heap holds free back to the system when there is
// much of it, as after a click with long values. glibc keeps what a program
// frees for its next allocations, and would keep the copies of such a click
// resident for good; after a click of everyday size it keeps them, so that
// the next click finds its memory at hand.
void ReturnFreeMemory()
{
    constexpr std::size_t MuchFreeMemory = std::size_t{16} << 20;
    if (mallinfo2().fordblks >= MuchFreeMemory)
        malloc_trim(0);
}

} // namespace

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
    ReturnFreeMemory();
}
