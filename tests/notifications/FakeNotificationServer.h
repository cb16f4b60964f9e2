/*
 * Stands in for the desktop notification service on a D-Bus connection. It appends the arguments
 * of every Notify call to a public list and answers with the list's new length as the notification
 * id. A test registers it on a connection first, then reads shown once the call has arrived.
 */
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A notification server that only records what it was asked to show.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString appName;
        uint replacesId;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout;
    };
    QList<Shown> shown;

    bool registerOn(QDBusConnection bus)
    {
        // The object path is registered before the service name, and && skips claiming the name if
        // the object could not be registered.
        return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportAllSlots)
            && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        shown.append({appName, replacesId, icon, summary, body, actions, hints, timeout});
        // Ids start at 1 and count up, so the third call returns 3. replacesId is only recorded,
        // so a replacing call still adds a row.
        return uint(shown.size());
    }
};
