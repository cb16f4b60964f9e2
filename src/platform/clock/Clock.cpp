#include "Clock.h"

#include <QCoroTimer>
#include <QTimer>

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

QCoro::Task<> SystemClock::sleep(std::chrono::milliseconds delay)
{
    QTimer timer;
    timer.setSingleShot(true);
    // Precise: the default coarse timer may fire up to 5% early, which the callers' boundaries
    // (a 0.5 s retry, an 80 ms batch window) would notice.
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(delay);
    co_await timer;
}

SystemClock &SystemClock::shared()
{
    static SystemClock clock;
    return clock;
}
