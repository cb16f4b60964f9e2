/*
 * Test doubles for the desktop code's command and session bus interfaces. RecordingRunner and
 * RecordingBus keep every command or call in public lists for the test to inspect. Each answers
 * through an optional `reply` function, or with a default when none is set. FakeXfconf is a
 * function object meant to serve as RecordingRunner's `reply`, keeping properties in a map.
 */
#pragma once

#include "CommandRunner.h"
#include "SessionBus.h"

#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QMap>

#include <functional>

// Records every command; answers through `reply` (success with no output by default).
class RecordingRunner : public CommandRunner
{
public:
    QList<QStringList> commands;  // program first, then its arguments
    // When unset, `run` reports success with no output.
    std::function<CommandOutput(const QStringList &command)> reply;

    CommandOutput run(const QString &program, const QStringList &arguments) override
    {
        const QStringList command = QStringList{program} + arguments;
        commands.append(command);
        if (reply)
            return reply(command);
        return {true, {}, 0, {}, {}};
    }
};

// A successful run with the given standard output.
inline CommandOutput succeeded(const QByteArray &standardOutput = {})
{
    return {true, {}, 0, standardOutput, {}};
}

// A run with the given exit status and standard error.
inline CommandOutput exited(int status, const QByteArray &standardError)
{
    return {true, {}, status, {}, standardError};
}

// Records every call; file descriptors are recorded as the file they are open on.
class RecordingBus : public SessionBus
{
public:
    QList<BusCall> calls;
    // One path per descriptor argument, in call order, so tests can see which file was passed.
    QStringList descriptorFiles;
    std::function<BusReply(const BusCall &)> reply;
    // `hasService` answers true only for names listed here.
    QStringList services;

    BusReply call(const BusCall &call) override { return record(call); }
    BusReply callPortalRequest(const BusCall &call) override { return record(call); }
    bool hasService(const QString &name) override { return services.contains(name); }

private:
    BusReply record(const BusCall &call)
    {
        calls.append(call);
        for (const QVariant &argument : call.arguments) {
            if (argument.canConvert<QDBusUnixFileDescriptor>()) {
                const int fd = argument.value<QDBusUnixFileDescriptor>().fileDescriptor();
                // On Linux, the symlink /proc/self/fd/<fd> points at the file the descriptor is
                // open on.
                descriptorFiles.append(QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd)));
            }
        }
        if (reply)
            return reply(call);
        // Without a `reply`, every call gets a default-constructed reply.
        return {};
    }
};

// xfconf-query over properties held in memory, for RecordingRunner::reply: lists, reads, creates,
// sets and removes like the real tool. A command that `fails` matches exits 1 and changes nothing.
struct FakeXfconf
{
    QMap<QString, QString> properties;
    std::function<bool(const QStringList &command)> fails;

    CommandOutput operator()(const QStringList &command)
    {
        // The injected failure is checked first, so a failing command never changes `properties`.
        if (fails && fails(command))
            return exited(1, "injected failure\n");
        const QString property = command.value(command.indexOf(QStringLiteral("-p")) + 1);
        if (command.contains(QStringLiteral("-l"))) {
            QByteArray listing;
            for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
                // Lists the keys below the property. With -p /backdrop, this includes
                // /backdrop/screen0/monitor0/workspace0/last-image. When nothing matches, it
                // prints the channel's "contains no properties" message instead.
                if (it.key().startsWith(property + QLatin1Char('/')))
                    listing += it.key().toUtf8() + '\n';
            }
            return succeeded(listing.isEmpty() ? QByteArray("Channel \"xfce4-desktop\" contains no properties.\n") : listing);
        }
        const QByteArray missing = "Property \"" + property.toUtf8() + "\" does not exist on channel \"xfce4-desktop\".\n";
        if (command.contains(QStringLiteral("-r"))) {
            // Removing succeeds even when the property does not exist.
            properties.remove(property);
            return succeeded();
        }
        const qsizetype set = command.indexOf(QStringLiteral("-s"));
        // Without -s, the command is a read: the value plus a newline, or exit 1 with the "does
        // not exist" message.
        if (set < 0)
            return properties.contains(property) ? succeeded(properties.value(property).toUtf8() + '\n') : exited(1, missing);
        // Setting a property that does not exist needs -n. Otherwise the value after -s is stored,
        // replacing any old value.
        if (!properties.contains(property) && !command.contains(QStringLiteral("-n")))
            return exited(1, missing);
        properties.insert(property, command.value(set + 1));
        return succeeded();
    }
};
