#include "MemoryReturn_p.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <malloc.h>

#include <chrono>
#include <climits>
#include <cstddef>

namespace {

using TClock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds IdleTime(1000);

// The last handler or input event, which the idle second counts from.
TClock::time_point lastActivity;

// Gives the memory that the heap holds free back to the system now, when
// there is much of it, as after a click with long values; after a click of
// everyday size there is too little to matter.
void ReturnFreeMemory()
{
    constexpr std::size_t MuchFreeMemory = std::size_t{16} << 20;
    if (mallinfo2().fordblks >= MuchFreeMemory)
        malloc_trim(0);
}

// Fires once the program has been idle for IdleTime, or sooner when activity
// since it was started pushed that time back, and then starts itself again
// for what is left. One timer event per pause, none while the program rests:
// a keystroke only notes its time.
void OnIdleTimer(QTimer* Timer)
{
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - lastActivity);
    if (idle < IdleTime)
        Timer->start(IdleTime - idle);
    else
        ReturnFreeMemory();
}

QTimer* IdleTimer()
{
    static QPointer<QTimer> timer;
    if (timer.isNull() && QCoreApplication::instance() != nullptr)
    {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [idle = timer.data()] { OnIdleTimer(idle); });
    }
    return timer;
}

} // namespace

void KeepFreedMemoryForReuse()
{
    // glibc would map each block above a threshold of 128 KiB (raised, as
    // blocks are freed, up to 32 MiB) afresh, and give the top of the heap
    // back as soon as 128 KiB of it (up to 64 MiB) are free. glibc takes
    // thresholds this high only when they are set. At a threshold of 1 GiB a
    // 100 MiB click peaked at 15 bytes a character, at 64 MiB at 10.7.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
}

void ReturnFreeMemoryWhenIdle()
{
    lastActivity = TClock::now();
    QTimer* timer = IdleTimer();
    if (timer != nullptr && !timer->isActive())
        timer->start(IdleTime);
}
