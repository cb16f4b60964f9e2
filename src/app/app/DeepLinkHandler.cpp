/*
 * Dispatches an incoming link by its host: "checkout" drops the pending sheet, posts a library
 * resync request and starts a claim-then-sync task, while "auth" starts a sign-in task whose
 * failure sets lastError. Neither task is awaited; each holds a QPointer to this and checks it
 * after suspending before it touches members.
 */
#include "DeepLinkHandler.h"

#include "AppConfig.h"
#include "AuthService.h"
#include "CheckoutService.h"
#include "Log.h"
#include "NotificationCenter.h"

#include <QPointer>

DeepLinkHandler::DeepLinkHandler(AuthService &auth, CheckoutService &checkout, LibrarySync library,
                                 NotificationCenter &notifications, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_checkout(checkout)
    , m_library(std::move(library))
    , m_notifications(notifications)
{
}

void DeepLinkHandler::handle(const QString &link)
{
    // A link with another scheme, or the scheme without its colon, is ignored without a log line.
    if (!link.startsWith(QLatin1String(AppConfig::DeepLink::scheme) + u':', Qt::CaseSensitive))
        return;
    const QUrl url(link);
    const QString host = url.host();
    // Only the host is logged, never the whole link; "?" marks a link with no host.
    qCInfo(Log::app, "deep link: %s", qUtf8Printable(host.isEmpty() ? QStringLiteral("?") : host));
    if (host == u"checkout") {
        // Closes an open checkout sheet without its success path: the site has said it all.
        m_checkout.setPending(std::nullopt);
        m_notifications.post(znShouldResyncLibrary);
        claimAndSync();
    } else if (host == u"auth") {
        signIn(url);
    }
}

QCoro::Task<> DeepLinkHandler::claimAndSync()
{
    // Both report their own failures; nothing may escape a task nobody awaits.
    QPointer self(this);
    co_await m_auth.claimGuestPurchasesReporting();
    // The handler may be destroyed while the claim runs; m_library is a member, so it must not be
    // called then.
    if (!self)
        co_return;
    try {
        co_await m_library();
    } catch (const std::exception &) {
    }
}

QCoro::Task<> DeepLinkHandler::signIn(QUrl url)
{
    QPointer self(this);
    try {
        co_await m_auth.handleSignInLink(url);
    } catch (const std::exception &error) {
        qCCritical(Log::auth, "sign-in link failed: %s", error.what());
        // The failure is logged even when the handler is gone, but the error is set only on a live
        // one.
        if (self)
            setLastError(signInLinkFailed);
    }
}

void DeepLinkHandler::clearLastError()
{
    setLastError(std::nullopt);
}

void DeepLinkHandler::setLastError(std::optional<QString> message)
{
    if (m_lastError == message)
        return;
    m_lastError = std::move(message);
    emit lastErrorChanged();
}
