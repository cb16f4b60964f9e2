#pragma once

#include "RequestAuthorizer.h"

#include <QNetworkRequest>

// A sign-in state the test sets by hand: a bearer token, or none for signed out.
class FakeAuthorizer : public RequestAuthorizer
{
public:
    QByteArray token = "test-token";

    bool isSignedIn() const override { return !token.isEmpty(); }
    void attachAuth(QNetworkRequest &request) const override { request.setRawHeader("Authorization", "Bearer " + token); }
};
