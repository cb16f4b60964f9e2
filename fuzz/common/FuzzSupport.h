#pragma once

#include "AwaitTask.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: one application object for the whole run, logging kept quiet
// (the parsers log what they refuse, millions of times), and a check that stops the run with a
// crash report when an expectation about the parser's output fails.

#define FUZZ_CHECK(condition)                                                                        \
    do {                                                                                             \
        if (!(condition)) {                                                                          \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);      \
            std::abort();                                                                            \
        }                                                                                            \
    } while (false)

inline void startFuzzing(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    QStandardPaths::setTestModeEnabled(true);
    // Addresses from the environment, so building a request does not open the settings file
    // each time (a third of a web API target's time otherwise).
    qputenv("ZN_ENV", "production");
    qputenv("ZN_SITE_URL", "https://site.fuzz.invalid");
    qputenv("ZN_SUPABASE_URL", "https://fuzz.invalid");
    qputenv("ZN_SUPABASE_ANON_KEY", "key");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "fatal: %s\n", qUtf8Printable(message));
            std::abort();
        }
    });
}

inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Runs `task`, which must finish without waiting on the network or a clock (the canned network
// answers at once), then hands back its result or rethrows its failure. Then every posted
// event is delivered, the replies' deferred deletions among them: events left in the queue would
// pile up and make each run slower than the last.
template <typename T>
T settle(QCoro::Task<T> &&task)
{
    StartedTask<T> started(std::move(task));
    QCoreApplication::sendPostedEvents();
    FUZZ_CHECK(started.done());
    return started.take();
}
