/*
 * Wraps xfconf-query for one channel. Every run passes -c with the channel name, and a failed run
 * yields the tool's error text. Reads go through list, read and readSettings. Writes go through
 * change, which gives changeAllOrNothing one step that writes next over previous and one that
 * writes previous back over next. write chooses the tool's arguments from the before and after
 * state: remove, create with a type, or set.
 */
#include "XfconfChannel.h"

#include "DesktopBackend.h"

namespace {
const QString xfconfQuery = QStringLiteral("xfconf-query");
}

XfconfChannel::XfconfChannel(std::shared_ptr<CommandRunner> runner, QString channel)
    : m_runner(std::move(runner))
    , m_channel(std::move(channel))
{
}

std::optional<QString> XfconfChannel::query(const QStringList &arguments, QByteArray *output) const
{
    const CommandOutput result = m_runner->run(xfconfQuery, QStringList{QStringLiteral("-c"), m_channel} + arguments);
    if (auto error = result.failure(xfconfQuery))
        return error;
    if (output)
        *output = result.standardOutput;
    return std::nullopt;
}

std::optional<QString> XfconfChannel::list(const QString &root, QStringList *properties) const
{
    QByteArray output;
    if (auto error = query({QStringLiteral("-p"), root, QStringLiteral("-l")}, &output))
        return error;
    // Cleared first, so a caller's earlier contents never mix with this listing.
    properties->clear();
    // An empty channel answers with a sentence instead of property names.
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith('/'))
            properties->append(QString::fromUtf8(line));
    }
    return std::nullopt;
}

std::optional<QString> XfconfChannel::read(const QString &property, QString *value) const
{
    QByteArray output;
    if (auto error = query({QStringLiteral("-p"), property}, &output))
        return error;
    // The value as stored, spaces included; the tool ends it with one line break.
    if (output.endsWith('\n'))
        output.chop(1);
    *value = QString::fromUtf8(output);
    return std::nullopt;
}

std::optional<QString> XfconfChannel::readSettings(const Settings &properties, const QStringList &existing,
                                                   Settings *current) const
{
    current->clear();
    for (const Setting &setting : properties) {
        // A property missing from the listing is recorded as absent without asking the tool; the
        // type always comes from the request.
        Setting now{setting.property, setting.type, std::nullopt};
        if (existing.contains(setting.property)) {
            QString value;
            if (auto error = read(setting.property, &value))
                return error;
            now.value = value;
        }
        current->append(now);
    }
    return std::nullopt;
}

std::optional<QString> XfconfChannel::write(const Setting &from, const Setting &to)
{
    // When the target is absent, there is nothing to do if the property is already gone; otherwise
    // -r removes it.
    if (!to.value) {
        if (!from.value)
            return std::nullopt;
        return query({QStringLiteral("-p"), to.property, QStringLiteral("-r")});
    }
    QStringList arguments{QStringLiteral("-p"), to.property};
    // A property that does not exist yet needs -n and its type to be created; an existing one is
    // only set.
    if (!from.value)
        arguments += {QStringLiteral("-n"), QStringLiteral("-t"), to.type};
    arguments += {QStringLiteral("-s"), *to.value};
    return query(arguments);
}

std::optional<QString> XfconfChannel::change(const Settings &previous, const Settings &next)
{
    // Undoing step i swaps from and to. For example, a step that created a property is undone by
    // removing it.
    Q_ASSERT(previous.size() == next.size());
    return changeAllOrNothing(
        next.size(), [&](qsizetype i) { return write(previous[i], next[i]); },
        [&](qsizetype i) -> std::optional<QString> {
            // The undo error names the property that was left changed.
            if (auto failure = write(next[i], previous[i]))
                return QStringLiteral("could not put back %1: %2").arg(previous[i].property, *failure);
            return std::nullopt;
        });
}
