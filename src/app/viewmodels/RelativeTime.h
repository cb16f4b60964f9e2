#pragma once

#include <QDateTime>
#include <QString>

// How long ago (or until) `date` is from `now`, in words with named days: "now", "5 minutes ago",
// "1 hour ago", "yesterday", "3 days ago", "last week", "in 2 hours", "tomorrow". The largest
// whole unit is used.
QString namedRelativeTime(const QDateTime &date, const QDateTime &now);
