/*
 * Sends each post as a fire-and-forget Notify call to the notification service on the stored bus,
 * and drops it silently when the bus is not connected.
 */
#include "DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
constexpr int serverDefaultTimeout = -1;
}

DesktopNotifier::DesktopNotifier(QDBusConnection bus, Identity identity)
    : m_bus(std::move(bus))
    , m_identity(std::move(identity))
{
}

void DesktopNotifier::post(const QString &title, const QString &body)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage notify = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    // Notify's arguments, in order: app name, 0 so no earlier notification is replaced, icon,
    // summary, body, no actions, hints naming the desktop entry, and -1 to leave the expiry to the
    // server.
    notify << m_identity.appName << uint(0) << m_identity.icon << title << body << QStringList()
           << QVariantMap{{QStringLiteral("desktop-entry"), m_identity.desktopEntry}} << serverDefaultTimeout;
    m_bus.asyncCall(notify);
}
