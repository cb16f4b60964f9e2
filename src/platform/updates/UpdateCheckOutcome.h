#pragma once

#include "ReleaseVersion.h"
#include "UpdateFeed.h"

#include <QString>

#include <variant>

// The installed release is the newest the feed offers.
struct UpToDate
{
    ReleaseVersion installed;
};

// The feed offers a newer release than the installed one.
struct UpdateAvailable
{
    UpdateFeed feed;
};

// No answer can be trusted: why, and a sentence to show the user.
struct UpdateRefused
{
    enum class Reason { notConfigured, busy, network, badFeed, badSignature };
    Reason reason = Reason::network;
    QString message;
};

using UpdateCheckOutcome = std::variant<UpToDate, UpdateAvailable, UpdateRefused>;
