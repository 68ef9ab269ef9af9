// Ends the event loop once Window has been painted for the first time, and
// writes on standard output when that was, in nanoseconds of the system's
// steady clock, which a parent process reads on the same clock.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

class QuitAfterPaint : public QObject
{
public:
    explicit QuitAfterPaint(QWidget* Window) : QObject(Window) { Window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // The timer fires once this round of paints, the children's too, is done.
        if (Event->type() == QEvent::Paint && !painted_)
        {
            painted_ = true;
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::printf("painted %lld\n",
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    bool painted_ = false;
};
