/*
 * Gives code under test a clock that it controls. sleep() parks the awaiting coroutine in a list
 * with its deadline, and only advance() resumes parked coroutines, one at a time, moving now() to
 * each deadline in turn.
 */
#pragma once

#include "Clock.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <algorithm>
#include <coroutine>
#include <vector>

// A clock that stands still until the test moves it: sleepers wake, in deadline order, only
// inside advance(), with now() set to each one's deadline.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 12), QTime(12, 0), QTimeZone::utc()))
        : m_now(std::move(start))
    {
    }

    QDateTime now() const override { return m_now; }

    // The deadline is measured from now() at the time of the call.
    QCoro::Task<> sleep(std::chrono::milliseconds delay) override
    {
        // Named, not a temporary: GCC 12 destroys temporaries of a co_await expression twice.
        Sleep sleeping{this, m_now.addMSecs(delay.count())};
        co_await sleeping;
    }

    void advance(std::chrono::milliseconds step)
    {
        const QDateTime target = m_now.addMSecs(step.count());
        for (;;) {
            // Ties on deadline are broken by sequence, so sleepers sharing a deadline resume in
            // the order they started sleeping.
            auto due = std::min_element(m_sleepers.begin(), m_sleepers.end(), [](const auto &a, const auto &b) {
                return std::tie(a.deadline, a.sequence) < std::tie(b.deadline, b.sequence);
            });
            // A deadline equal to the target still fires, so advance(0) wakes a zero-delay sleep.
            if (due == m_sleepers.end() || due->deadline > target)
                break;
            // The entry is copied and erased before resume, because the resumed coroutine may push
            // a new sleep and invalidate `due`. A new sleep that falls due before the target fires
            // within the same call.
            Sleeper sleeper = *due;
            m_sleepers.erase(due);
            m_now = sleeper.deadline;
            sleeper.handle.resume();
            // Lets work that the resumed coroutine posted run before the next deadline is chosen.
            QCoreApplication::processEvents();
        }
        m_now = target;
    }

    void setNow(QDateTime now) { m_now = std::move(now); }
    int pendingSleeps() const { return int(m_sleepers.size()); }

private:
    struct Sleeper {
        QDateTime deadline;
        quint64 sequence;
        std::coroutine_handle<> handle;
    };
    struct Sleep {
        FakeClock *clock;
        QDateTime deadline;
        // Always suspends, even for a zero delay, so nothing wakes outside advance().
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            clock->m_sleepers.push_back({deadline, clock->m_sequence++, handle});
        }
        void await_resume() const {}
    };

    QDateTime m_now;
    quint64 m_sequence = 0;
    std::vector<Sleeper> m_sleepers;
};
