#include "SingleInstance.h"

#include "ApplicationAdaptor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace {
const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
// Long enough for a primary that is still building its services to answer.
constexpr int handOverTimeoutMs = 30000;
}

SingleInstance::SingleInstance(QDBusConnection bus, QString applicationId, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_applicationId(std::move(applicationId))
{
    new ApplicationAdaptor(*this);
}

SingleInstance::~SingleInstance()
{
    if (m_registered)
        m_bus.unregisterObject(objectPath());
}

QString SingleInstance::objectPath() const
{
    return u'/' + QString(m_applicationId).replace(u'.', u'/').replace(u'-', u'_');
}

SingleInstance::Role SingleInstance::claim()
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return Role::noBus;
    if (!m_registered)
        m_registered = m_bus.registerObject(objectPath(), this, QDBusConnection::ExportAdaptors);
    const auto reply =
        m_bus.interface()->registerService(m_applicationId, QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Role::primary;
    m_bus.unregisterObject(objectPath());
    m_registered = false;
    return Role::secondary;
}

bool SingleInstance::handOver(const QStringList &links)
{
    QVariantMap platformData;
    if (const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID"); !startupId.isEmpty())
        platformData.insert(QStringLiteral("desktop-startup-id"), QString::fromUtf8(startupId));
    if (const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        platformData.insert(QStringLiteral("activation-token"), QString::fromUtf8(token));

    QDBusMessage message;
    if (links.isEmpty()) {
        message = QDBusMessage::createMethodCall(m_applicationId, objectPath(), applicationInterface,
                                                 QStringLiteral("Activate"));
        message << platformData;
    } else {
        message = QDBusMessage::createMethodCall(m_applicationId, objectPath(), applicationInterface,
                                                 QStringLiteral("Open"));
        message << links << platformData;
    }
    // BlockWithGui keeps this thread's events flowing, so a primary in the same process (a test) answers.
    const QDBusMessage reply = m_bus.call(message, QDBus::BlockWithGui, handOverTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}
