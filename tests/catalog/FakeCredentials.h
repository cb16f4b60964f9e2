#pragma once

#include "AccessCredentials.h"

#include <QStringList>

// Credentials a test sets by hand; it records which tokens were reported as expired.
class FakeCredentials final : public AccessCredentials
{
public:
    std::optional<QString> current;
    std::optional<QString> afterRefresh;
    QStringList rejected;

    QCoro::Task<std::optional<QString>> currentAccessToken() override
    {
        // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
        std::optional<QString> token = current;
        co_return token;
    }
    QCoro::Task<std::optional<QString>> refreshedAccessToken(const QString &rejectedToken) override
    {
        rejected.append(rejectedToken);
        current = afterRefresh;
        std::optional<QString> token = afterRefresh;
        co_return token;
    }
};
