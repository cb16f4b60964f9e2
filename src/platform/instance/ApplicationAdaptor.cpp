#include "ApplicationAdaptor.h"

#include "SingleInstance.h"

#include <QUrl>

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
    QList<QUrl> urls;
    for (const QString &uri : uris)
        urls << QUrl(uri);
    emit m_instance.openRequested(urls);
}

void ApplicationAdaptor::ActivateAction(const QString &, const QVariantList &, const QVariantMap &)
{
    emit m_instance.activateRequested();
}
