#include "CloseOnSignal_p.h"

#include <QApplication>
#include <QInputEvent>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The write end of the pipe that a signal asking the program to close writes
// to; -1 while no such request is awaited.
int closeRequests = -1;

// Set once a signal has asked the program to close, until the request is no
// longer awaited.
volatile std::sig_atomic_t closeAsked = 0;

// Takes the signal as a request to close. Only what is safe in a signal
// handler: the flag, one byte into the pipe, errno kept for the code it
// interrupted.
void RequestClose(int /*Signal*/)
{
    const int error = errno;
    closeAsked = 1;
    const char request = 0;
    [[maybe_unused]] const ssize_t written = ::write(closeRequests, &request, 1);
    errno = error;
}

// True for the events by which a user acts: keys, the mouse, the wheel,
// touches, input methods, drops and shortcuts.
bool IsUsersInput(QEvent* Event)
{
    switch (Event->type())
    {
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::Shortcut: return true;
    default: return dynamic_cast<QInputEvent*>(Event) != nullptr;
    }
}

// Drops every input of the user's once a close has been asked for: what was
// queued behind the click under way, however long, is not handled, so that
// the program closes once that click is done.
class TInputAfterClose : public QObject
{
protected:
    bool eventFilter(QObject* /*Watched*/, QEvent* Event) override { return closeAsked != 0 && IsUsersInput(Event); }
};

} // namespace

TCloseOnSignal::TCloseOnSignal()
{
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals keep their usual effect
    closeAsked = 0;
    closeRequests = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        char requests[64];
        while (::read(pipe_[0], requests, sizeof requests) > 0)
            ;
        QApplication::closeAllWindows();
    });
    inputAfterClose_ = std::make_unique<TInputAfterClose>();
    QCoreApplication::instance()->installEventFilter(inputAfterClose_.get());
    struct sigaction action
    {
    };
    action.sa_handler = RequestClose;
    // The interrupted calls go on as if no signal had come.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(Signals); ++i)
    {
        // A program started with nohup is to outlive its terminal.
        ::sigaction(Signals[i], nullptr, &previous_[i]);
        caught_[i] = Signals[i] != SIGHUP || previous_[i].sa_handler != SIG_IGN;
        if (caught_[i])
            ::sigaction(Signals[i], &action, nullptr);
    }
}

TCloseOnSignal::~TCloseOnSignal()
{
    if (notifier_ == nullptr)
        return;
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        if (caught_[i])
            ::sigaction(Signals[i], &previous_[i], nullptr);
    closeRequests = -1;
    closeAsked = 0;
    inputAfterClose_.reset();
    notifier_.reset();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}
