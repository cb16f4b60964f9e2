#include "ApplicationAdaptor.h"

#include "SingleInstance.h"

#include <QDBusError>


ApplicationAdaptor::ApplicationAdaptor(SingleInstance &instance)
    : QDBusAbstractAdaptor(&instance)
    , m_instance(instance)
{
}

void ApplicationAdaptor::Activate(const QVariantMap &)
{
    emit m_instance.activateRequested();
}

void ApplicationAdaptor::Open(const QStringList &uris, const QVariantMap &)
{
    emit m_instance.openRequested(uris);
}

void ApplicationAdaptor::ActivateAction(const QString &actionName, const QVariantList &, const QVariantMap &)
{
    if (!m_instance.hasAction(actionName)) {
        m_instance.sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no action named \"%1\"").arg(actionName));
        return;
    }
    emit m_instance.actionRequested(actionName);
}
