#pragma once

#include <QCoroTask>

class QNetworkRequest;

// What a signed-in request to the web site needs from the sign-in state: whether there is a
// session, and the headers that carry it. AuthService answers both.
class RequestAuthorizer
{
public:
    virtual ~RequestAuthorizer() = default;

    virtual bool isSignedIn() const = 0;
    // Refreshes an expired access token before a request is built; never fails.
    virtual QCoro::Task<> refreshIfExpired() const { co_return; }
    // Adds the "Authorization" and "Cookie" headers of the current session.
    virtual void attachAuth(QNetworkRequest &request) const = 0;
};
