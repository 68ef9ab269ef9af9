// Linked into a program whose start-up is timed, and nothing else of it
// changed: as Qt comes up, it starts watching for the first paint of
// a window. Once that round of paints, the children's too, is done, the
// program writes when that was on its standard output, in nanoseconds of the
// system's steady clock, which a parent process reads on the same clock, and
// its event loop ends.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

// The moment start-up ends. Not inlined, so that callgrind can dump its counts
// as it is entered (--dump-before=StartupPainted).
extern "C" __attribute__((noinline)) void StartupPainted()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("painted %lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
    std::fflush(stdout);
    QCoreApplication::quit();
}

namespace {

class QuitAfterFirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint && Watched->isWidgetType() && static_cast<QWidget*>(Watched)->isWindow())
        {
            QCoreApplication::instance()->removeEventFilter(this);
            // The timer fires once the event loop is back, with this round of paints done.
            QTimer::singleShot(0, QCoreApplication::instance(), StartupPainted);
        }
        return false;
    }
};

void WatchForTheFirstPaint()
{
    QCoreApplication::instance()->installEventFilter(new QuitAfterFirstPaint(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchForTheFirstPaint)
