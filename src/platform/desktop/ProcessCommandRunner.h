#pragma once

#include "CommandRunner.h"

#include <QProcessEnvironment>

#include <chrono>

// Runs programs through QProcess in the calling thread.
class ProcessCommandRunner : public CommandRunner
{
public:
    explicit ProcessCommandRunner(std::chrono::milliseconds timeout = std::chrono::minutes(2));

    CommandOutput run(const QString &program, const QStringList &arguments) override;

    // The session's environment for a desktop program, with a UTF-8 character locale: the
    // session's own where it is one the system has, else C.UTF-8. Desktop tools convert file
    // names through the locale and refuse or mangle non-ASCII ones under "C".
    static QProcessEnvironment childEnvironment(QProcessEnvironment session);

private:
    std::chrono::milliseconds m_timeout;
};
