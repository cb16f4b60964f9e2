/*
 * Keeps session values in a public hash that the fuzz targets fill and inspect directly. None of
 * these coroutines awaits anything, so each finishes before returning.
 */
#pragma once

#include "SessionStorage.h"

#include <QHash>

// Session storage in memory, answering at once.
class MemorySessionStorage final : public SessionStorage
{
public:
    QCoro::Task<std::optional<QByteArray>> read(QString key) override
    {
        const auto found = values.constFind(key);
        co_return found == values.cend() ? std::nullopt : std::optional(*found);
    }
    QCoro::Task<> write(QString key, QByteArray value) override
    {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        // Reports true even when the key was absent.
        values.remove(key);
        co_return true;
    }
    QString description() const override { return QStringLiteral("memory"); }

    QHash<QString, QByteArray> values;
};
