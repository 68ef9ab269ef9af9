#include "CloseOnSignal_p.h"

#include <QApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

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

} // namespace

TCloseOnSignal::TCloseOnSignal()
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

TCloseOnSignal::~TCloseOnSignal()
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
