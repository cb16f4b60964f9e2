/*
 * Runs a coroutine task to completion from synchronous test code and rethrows whatever it threw.
 * Each overload wraps the task in a lambda coroutine that catches any exception into a local
 * exception_ptr and finishes normally, so waitFor always returns; the exception is rethrown after
 * that.
 */
#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

// QCoro::waitFor for tasks that may throw: waitFor alone never returns when the task throws.
template <typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    auto guarded = [&]() -> QCoro::Task<std::optional<T>> {
        try {
            co_return co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
            co_return std::nullopt;
        }
    };
    // The optional is empty only when failure is set, so the dereference below is reached only
    // after the task returned a value.
    std::optional<T> result = QCoro::waitFor(guarded());
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

inline void awaitTask(QCoro::Task<> task)
{
    std::exception_ptr failure;
    auto guarded = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
    };
    QCoro::waitFor(guarded());
    if (failure)
        std::rethrow_exception(failure);
}
