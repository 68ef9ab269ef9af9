// Internal: signals that ask the program to close. Not part of the class library's interface.
#pragma once

#include <csignal>
#include <iterator>
#include <memory>

class QObject;
class QSocketNotifier;

// While it lives, SIGTERM (the end of a session, say), SIGINT (Ctrl+C in a
// terminal) and SIGHUP (the terminal closed) ask the program to close, as
// the user would close its window. A SIGHUP ignored at start (nohup) stays
// ignored. A click under way finishes its work with the scratch file,
// removing it; the user's input queued behind it (clicks, keys) is dropped
// from then on, and the event loop closes the windows, message boxes with
// them, once the event at hand is handled.
class TCloseOnSignal
{
public:
    TCloseOnSignal();
    TCloseOnSignal(const TCloseOnSignal&) = delete;
    TCloseOnSignal& operator=(const TCloseOnSignal&) = delete;
    ~TCloseOnSignal();

private:
    static constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QObject> inputAfterClose_;
    struct sigaction previous_[std::size(Signals)] = {};
    bool caught_[std::size(Signals)] = {};
};
