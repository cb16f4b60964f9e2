#pragma once

#include "CommandRunner.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One xfconf channel through the xfconf-query tool. Errors are the tool's own words.
class XfconfChannel
{
public:
    // One property as it is or should be; an absent value means the property does not exist.
    struct Setting
    {
        QString property;
        QString type;  // xfconf-query's name for it ("int", "string"), used when creating it
        std::optional<QString> value;

        bool operator==(const Setting &) const = default;
    };
    using Settings = QList<Setting>;

    XfconfChannel(std::shared_ptr<CommandRunner> runner, QString channel);

    // Every property below `root`; empty when the channel holds none.
    std::optional<QString> list(const QString &root, QStringList *properties) const;
    std::optional<QString> read(const QString &property, QString *value) const;
    // The current values of these properties (types as given); `existing` is a listing of the
    // channel, so a missing property is told apart without parsing the tool's messages.
    std::optional<QString> readSettings(const Settings &properties, const QStringList &existing,
                                        Settings *current) const;
    // Writes `next` in order over `previous` (the same properties, as they are now). When one write
    // fails, the ones already made are put back, so the channel holds `previous` again.
    std::optional<QString> change(const Settings &previous, const Settings &next);

private:
    std::optional<QString> query(const QStringList &arguments, QByteArray *output = nullptr) const;
    // Makes the property hold `to`, given that it holds `from` now.
    std::optional<QString> write(const Setting &from, const Setting &to);

    std::shared_ptr<CommandRunner> m_runner;
    QString m_channel;
};
