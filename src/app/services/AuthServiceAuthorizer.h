#pragma once

#include "AuthService.h"
#include "RequestAuthorizer.h"

// The library's and the downloads' view of the sign-in state, answered by the auth service.
class AuthServiceAuthorizer : public RequestAuthorizer
{
public:
    explicit AuthServiceAuthorizer(const AuthService &auth) : m_auth(auth) {}
    bool isSignedIn() const override { return m_auth.isSignedIn(); }
    QCoro::Task<> refreshIfExpired() const override { return m_auth.refreshIfExpired(); }
    void attachAuth(QNetworkRequest &request) const override { m_auth.attachAuth(request); }

private:
    const AuthService &m_auth;
};
