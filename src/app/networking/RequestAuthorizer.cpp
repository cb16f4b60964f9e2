/*
 * Gives a request the caller's credentials: it checks sign-in, awaits the token refresh, then
 * turns off cookie-jar handling and attaches the session headers. The sign-in check runs before
 * the refresh, so an anonymous required request fails without waiting.
 */
#include "RequestAuthorizer.h"

#include "APIError.h"
#include "TransportError.h"

#include <QObject>
#include <QPointer>

QCoro::Task<QNetworkRequest> RequestAuthorizer::authorise(QNetworkRequest request, SignIn signIn) const
{
    if (signIn == SignIn::required && !isSignedIn())
        throw APIError(401, APIError::notSignedIn);
    // An authorizer that is a QObject (AuthService) may be gone once the refresh is over.
    const QPointer<const QObject> alive(dynamic_cast<const QObject *>(this));
    const bool watched = !alive.isNull();
    co_await refreshIfExpired();
    if (watched && !alive)
        throw TransportError(QNetworkReply::OperationCanceledError, QStringLiteral("The request was cancelled."));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    attachAuth(request);
    co_return request;
}
