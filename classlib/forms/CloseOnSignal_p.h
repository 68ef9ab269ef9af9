// Internal: signals that ask the program to close. Not part of the class library's interface.
#pragma once

#include <csignal>
#include <iterator>
#include <memory>

class QSocketNotifier;

// While it lives, SIGTERM (the end of a session, say) and SIGINT (Ctrl+C in
// a terminal) ask the program to close, as the user would close its window.
// The event loop reads the request once the event at hand is handled: a
// click under way finishes its work with the scratch file, removing it, and
// the windows are closed then, message boxes with them.
class TCloseOnSignal
{
public:
    TCloseOnSignal();
    TCloseOnSignal(const TCloseOnSignal&) = delete;
    TCloseOnSignal& operator=(const TCloseOnSignal&) = delete;
    ~TCloseOnSignal();

private:
    static constexpr int Signals[] = {SIGTERM, SIGINT};
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_[std::size(Signals)] = {};
};
