/*
 * Phrases the gap between two times with the largest whole unit from a fixed table, using a name
 * such as "yesterday" when that unit counts exactly one.
 */
#include "RelativeTime.h"

#include "CountedNoun.h"

#include <array>
#include <cstdlib>

namespace {

struct Unit {
    qint64 seconds;
    const char *noun;
    // The single unit's name ("yesterday"/"tomorrow"), or none where a count is said.
    const char *lastName;
    const char *nextName;
};

// Largest first; a month and a year are their usual average lengths.
constexpr std::array<Unit, 6> units{{
    {365 * 86400, "year", "last year", "next year"},
    {30 * 86400, "month", "last month", "next month"},
    {7 * 86400, "week", "last week", "next week"},
    {86400, "day", "yesterday", "tomorrow"},
    {3600, "hour", nullptr, nullptr},
    {60, "minute", nullptr, nullptr},
}};

}

QString namedRelativeTime(const QDateTime &date, const QDateTime &now)
{
    // secsTo gives now minus date, so a past date yields a positive delta; only a delta of 0 reads
    // "now".
    const qint64 delta = date.secsTo(now);
    const bool past = delta >= 0;
    const qint64 magnitude = std::llabs(delta);
    if (magnitude < 1)
        return QStringLiteral("now");
    QString amount;
    for (const Unit &unit : units) {
        // Integer division: 13 days (1,123,200 s) gives 0 months and 1 week, so "last week", while
        // 14 days gives 2 weeks.
        const qint64 count = magnitude / unit.seconds;
        if (count < 1)
            continue;
        if (count == 1 && unit.lastName)
            return QString::fromLatin1(past ? unit.lastName : unit.nextName);
        amount = countedNoun(count, QString::fromLatin1(unit.noun));
        break;
    }
    // Nothing matched only below one minute, so 45 s falls back to a count of seconds.
    if (amount.isEmpty())
        amount = countedNoun(magnitude, QStringLiteral("second"));
    return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}
