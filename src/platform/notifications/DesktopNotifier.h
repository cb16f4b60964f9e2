#pragma once

#include "Notifier.h"

#include <QDBusConnection>
#include <QString>

// Notifications through the desktop's notification server (org.freedesktop.Notifications) on a
// session bus, tagged with the application's name, icon and desktop entry. Without a server
// running the call fails quietly: the desktop has declined notifications.
class DesktopNotifier : public Notifier
{
public:
    struct Identity {
        QString appName;
        QString icon;          // an icon-theme name
        QString desktopEntry;  // the desktop entry's name without ".desktop"
    };

    DesktopNotifier(QDBusConnection bus, Identity identity);

    // Does not wait for the server's answer.
    void post(const QString &title, const QString &body) override;

private:
    QDBusConnection m_bus;
    Identity m_identity;
};
