#pragma once

#include "ZarnovaError.h"

#include <QString>

// The web site refused to attach guest purchases: error domain "zn.auth", code the HTTP status
// (-1 when the answer had none).
class ClaimPurchasesError : public ZarnovaError
{
public:
    ClaimPurchasesError(int status, const QString &body)
        : ZarnovaError(Kind::server, QStringLiteral("Couldn't attach previous purchases (HTTP %1). ").arg(status) + body)
        , m_code(status)
    {
    }
    static inline const QString domain = QStringLiteral("zn.auth");
    int code() const { return m_code; }

private:
    int m_code;
};
