#pragma once

#include "ZarnovaError.h"

#include <QString>

// A 2xx answer whose JSON lacks what the call needs (not JSON, a required key missing or of
// the wrong type).
class DecodingError : public ZarnovaError
{
public:
    explicit DecodingError(const QString &problem)
        : ZarnovaError(Kind::unreadableAnswer, QStringLiteral("The server's answer could not be read: ") + problem)
    {
    }
};
