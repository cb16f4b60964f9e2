#pragma once

#include <QCoreApplication>
#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

// A task started at construction, its result or failure kept for whoever waits for it. Not
// movable: the running task writes into it.
template <typename T>
class StartedTask
{
public:
    explicit StartedTask(QCoro::Task<T> &&task) { run(std::move(task)); }
    StartedTask(const StartedTask &) = delete;
    StartedTask &operator=(const StartedTask &) = delete;

    bool done() const { return m_done; }

    // The result, or the failure rethrown; only once done.
    T take()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_result);
    }

private:
    QCoro::Task<> run(QCoro::Task<T> task)
    {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                m_result = co_await std::move(task);
        } catch (...) {
            m_failure = std::current_exception();
        }
        m_done = true;
    }

    std::exception_ptr m_failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> m_result;
    bool m_done = false;
};

// Runs `task` to its end on a nested event loop and gives its result or rethrows its failure
// (QCoro 0.8's waitFor never returns when the task throws).
template <typename T>
T await(QCoro::Task<T> &&task)
{
    StartedTask<T> started(std::move(task));
    while (!started.done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return started.take();
}

// The failure `task` threw, if it was an E.
template <typename E, typename T>
std::optional<E> failureOf(QCoro::Task<T> &&task)
{
    try {
        await(std::move(task));
    } catch (const E &error) {
        return error;
    }
    return std::nullopt;
}
