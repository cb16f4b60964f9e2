/*
 * Runs the claim-or-hand-over protocol on the session bus. claim exports the adaptor's interface
 * at the path derived from the id, then asks for the name without queueing or replacement. A
 * process that loses withdraws the object and becomes the secondary. The secondary then calls the
 * primary's interface through call, passing the launcher's platform data. In the primary, the
 * adaptor turns those calls into this class's signals.
 */
#include "SingleInstance.h"

#include "ApplicationAdaptor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace {
const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
const QString startupIdKey = QStringLiteral("desktop-startup-id");
const QString activationTokenKey = QStringLiteral("activation-token");
// Long enough for a primary that is still building its services to answer.
constexpr int handOverTimeoutMs = 30000;
}

SingleInstance::SingleInstance(QDBusConnection bus, QString applicationId, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_applicationId(std::move(applicationId))
{
    // The adaptor is a child of this object and is exported along with it through ExportAdaptors
    // in claim.
    new ApplicationAdaptor(*this);
}

SingleInstance::~SingleInstance()
{
    if (m_registered)
        m_bus.unregisterObject(objectPath());
}

QString SingleInstance::objectPath() const
{
    // Object path elements allow no dots or hyphens, so "org.example-app.Foo" becomes
    // "/org/example_app/Foo".
    return u'/' + QString(m_applicationId).replace(u'.', u'/').replace(u'-', u'_');
}

SingleInstance::Role SingleInstance::claim()
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return Role::noBus;
    // The object is registered only once, so a repeated claim does not try to take a path this
    // process already holds.
    if (!m_registered)
        m_registered = m_bus.registerObject(objectPath(), this, QDBusConnection::ExportAdaptors);
    const auto reply =
        m_bus.interface()->registerService(m_applicationId, QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Role::primary;
    // A secondary must not keep serving the interface, so the object is withdrawn, and a later
    // claim registers it afresh.
    m_bus.unregisterObject(objectPath());
    m_registered = false;
    return Role::secondary;
}

void SingleInstance::adoptActivationToken(const QVariantMap &platformData)
{
    // An empty or missing token leaves the environment as it is.
    const QByteArray token = platformData.value(activationTokenKey).toString().toUtf8();
    if (!token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token);
}

QByteArray SingleInstance::startupId(const QVariantMap &platformData)
{
    return platformData.value(startupIdKey).toString().toUtf8();
}

// What the launcher told this start, passed on so the running instance may take the focus and
// end the launcher's feedback.
QVariantMap SingleInstance::platformData() const
{
    QVariantMap data;
    if (!m_startupId.isEmpty())
        data.insert(startupIdKey, QString::fromUtf8(m_startupId));
    if (const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert(activationTokenKey, QString::fromUtf8(token));
    return data;
}

bool SingleInstance::handOver(const QStringList &links)
{
    // With no links this is a plain Activate; the launcher's data goes along either way.
    if (links.isEmpty())
        return call(QStringLiteral("Activate"), {platformData()});
    return call(QStringLiteral("Open"), {links, platformData()});
}

bool SingleInstance::handOverAction(const QString &name)
{
    // The action parameter is always an empty list, since the adaptor ignores it.
    return call(QStringLiteral("ActivateAction"), {name, QVariant::fromValue(QVariantList()), platformData()});
}

bool SingleInstance::call(const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_applicationId, objectPath(), applicationInterface, method);
    message.setArguments(arguments);
    // BlockWithGui keeps this thread's events flowing, so a primary in the same process (a test) answers.
    const QDBusMessage reply = m_bus.call(message, QDBus::BlockWithGui, handOverTimeoutMs);
    // An error reply, such as an unknown action, and a timeout both give false.
    return reply.type() == QDBusMessage::ReplyMessage;
}
