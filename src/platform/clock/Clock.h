#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <chrono>

// Time as the services see it: the wall clock and waits on this thread's event loop. Services
// receive one so that tests move time by hand instead of waiting.
class Clock
{
public:
    virtual ~Clock() = default;

    // The current instant (UTC).
    virtual QDateTime now() const = 0;
    // Resumes the awaiting coroutine on this thread once `delay` has passed.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds delay) = 0;
};

// The machine's clock and a monotonic timer.
class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    QCoro::Task<> sleep(std::chrono::milliseconds delay) override;

    // The process-wide instance the composition root hands out.
    static SystemClock &shared();
};
