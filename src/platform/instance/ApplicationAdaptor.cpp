/*
 * Forwards the org.freedesktop.Application calls to SingleInstance's signals. Each call first
 * adopts the caller's activation token, so a window raised in answer may come forward.
 */
#include "ApplicationAdaptor.h"

#include "SingleInstance.h"

#include <QDBusError>


// The instance becomes the adaptor's parent, so it owns and deletes it.
ApplicationAdaptor::ApplicationAdaptor(SingleInstance &instance)
    : QDBusAbstractAdaptor(&instance)
    , m_instance(instance)
{
}

void ApplicationAdaptor::Activate(const QVariantMap &platformData)
{
    SingleInstance::adoptActivationToken(platformData);
    emit m_instance.activateRequested(SingleInstance::startupId(platformData));
}

void ApplicationAdaptor::Open(const QStringList &uris, const QVariantMap &platformData)
{
    SingleInstance::adoptActivationToken(platformData);
    emit m_instance.openRequested(uris, SingleInstance::startupId(platformData));
}

void ApplicationAdaptor::ActivateAction(const QString &actionName, const QVariantList &, const QVariantMap &platformData)
{
    if (!m_instance.hasAction(actionName)) {
        // The error goes out through the instance's QDBusContext as the reply to the call being
        // served. The caller's handOverAction therefore sees false.
        m_instance.sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no action named \"%1\"").arg(actionName));
        return;
    }
    SingleInstance::adoptActivationToken(platformData);
    emit m_instance.actionRequested(actionName, SingleInstance::startupId(platformData));
}
