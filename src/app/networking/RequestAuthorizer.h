#pragma once

#include <QCoroTask>
#include <QNetworkRequest>

// Whether a request to the web site must carry a session or may go without one.
enum class SignIn { optional, required };

// What a signed-in request to the web site needs from the sign-in state: whether there is a
// session, and the headers that carry it. AuthService answers both; networking knows only this.
class RequestAuthorizer
{
public:
    virtual ~RequestAuthorizer() = default;

    virtual bool isSignedIn() const = 0;
    // Refreshes an expired access token before a request is built; never fails.
    virtual QCoro::Task<> refreshIfExpired() const { co_return; }
    // Adds the "Authorization" and "Cookie" headers of the current session.
    virtual void attachAuth(QNetworkRequest &request) const = 0;

    // The one way a request to the web site is given the user's credentials: the session
    // refreshed when it expired, then its headers, with cookies ours to set and never a cookie
    // jar's. Throws APIError 401 "not signed in" when `signIn` is required and nobody is.
    QCoro::Task<QNetworkRequest> authorise(QNetworkRequest request, SignIn signIn) const;
};
