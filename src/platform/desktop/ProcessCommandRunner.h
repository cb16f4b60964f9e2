#pragma once

#include "CommandRunner.h"

#include <QProcessEnvironment>

#include <chrono>

// Runs programs through QProcess in the calling thread, which it blocks (never the GUI's: desktop
// writes run off it) for at most the time-out; a program still running then is killed.
class ProcessCommandRunner : public CommandRunner
{
public:
    // Desktop tools answer in well under a second; a hung settings service must not keep the user
    // waiting for minutes.
    static constexpr std::chrono::seconds defaultTimeout{10};

    explicit ProcessCommandRunner(std::chrono::milliseconds timeout = defaultTimeout);

    CommandOutput run(const QString &program, const QStringList &arguments) override;

    // The session's environment for a desktop program, with a UTF-8 character locale: the
    // session's own where it is one the system has, else C.UTF-8. Desktop tools convert file
    // names through the locale and refuse or mangle non-ASCII ones under "C".
    static QProcessEnvironment childEnvironment(QProcessEnvironment session);

private:
    std::chrono::milliseconds m_timeout;
};
