#pragma once

#include "ZarnovaError.h"

// What a fake collaborator throws when a test makes it fail: one of our errors, as the real
// ones are, with the text the test chose.
class TestFailure : public ZarnovaError
{
public:
    explicit TestFailure(const QString &description) : ZarnovaError(Kind::server, description) {}
};
