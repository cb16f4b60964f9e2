#pragma once

// Helpers for the tests that run against the desktops' real settings stores on the private
// session bus of run-in-private-session.sh.

#include "CommandRunner.h"
#include "ProcessCommandRunner.h"

#include <QProcess>
#include <QTest>

#include <functional>

namespace PrivateSession {

// Only inside the sandbox: never the settings of whoever runs the test by hand.
inline bool active()
{
    return !qEnvironmentVariableIsEmpty("ZN_PRIVATE_SESSION")
           && qEnvironmentVariable("XDG_CONFIG_HOME").startsWith(qEnvironmentVariable("ZN_PRIVATE_SESSION"));
}

// Runs the real programs, except that a command `fails` picks exits 1 without running.
class FaultyRunner : public CommandRunner
{
public:
    explicit FaultyRunner(std::function<bool(const QStringList &arguments)> fails)
        : m_fails(std::move(fails))
    {
    }
    CommandOutput run(const QString &program, const QStringList &arguments) override
    {
        if (m_fails(arguments))
            return {true, {}, 1, {}, "injected failure\n"};
        return m_real.run(program, arguments);
    }

private:
    std::function<bool(const QStringList &)> m_fails;
    ProcessCommandRunner m_real;
};

// A program's output, through a runner that gives it a UTF-8 locale; fails the test when it fails.
inline QString output(const QString &program, const QStringList &arguments)
{
    const CommandOutput result = ProcessCommandRunner().run(program, arguments);
    if (const auto failure = result.failure(program))
        qWarning("%s %s: %s", qPrintable(program), qPrintable(arguments.join(u' ')), qPrintable(*failure));
    QByteArray text = result.standardOutput;
    if (text.endsWith('\n'))
        text.chop(1);
    return QString::fromUtf8(text);
}

struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// zarnova-wallpaper as a user in this desktop session runs it, on the test display, under the
// C locale that breaks tools reading non-ASCII names.
inline ToolRun runTool(const QString &desktop, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *hint : {"DESKTOP_SESSION", "XDG_SESSION_DESKTOP", "KDE_FULL_SESSION", "SWAYSOCK", "FLATPAK_ID",
                             "WAYLAND_DISPLAY", "LANG", "LC_CTYPE"})
        environment.remove(QLatin1String(hint));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZARNOVA_WALLPAPER), arguments);
    if (!process.waitForFinished(60000))
        return {-1, {}, process.errorString()};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace PrivateSession
