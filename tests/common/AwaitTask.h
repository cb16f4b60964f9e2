#pragma once

#include <QCoreApplication>
#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

// Runs `task` to its end on a nested event loop and gives its result or rethrows its failure
// (QCoro 0.8's waitFor never returns when the task throws).
template <typename T>
T await(QCoro::Task<T> &&task)
{
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    };
    run();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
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
