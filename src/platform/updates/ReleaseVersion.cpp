/*
 * Parses dotted version strings into integer components, and orders releases by those components
 * and then by build number.
 */
#include "ReleaseVersion.h"

#include <QStringList>

#include <algorithm>

std::optional<QList<int>> ReleaseVersion::components(const QString &version)
{
    if (version.isEmpty())
        return std::nullopt;
    QList<int> numbers;
    for (const QString &part : version.split(u'.')) {
        bool ok = false;
        // Digits only: toInt would accept a sign or surrounding spaces.
        const bool digits = !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
        const int number = digits ? part.toInt(&ok) : 0;
        // ok also stays false when the digits overflow an int, so one huge component makes the
        // whole version unparseable.
        if (!ok)
            return std::nullopt;
        numbers << number;
    }
    return numbers;
}

QString ReleaseVersion::displayText() const
{
    return QStringLiteral("%1 (%2)").arg(version).arg(build);
}

std::strong_ordering compareReleases(const ReleaseVersion &a, const ReleaseVersion &b)
{
    const auto left = ReleaseVersion::components(a.version);
    const auto right = ReleaseVersion::components(b.version);
    if (!left || !right) {
        // false orders before true, so when exactly one side is unparseable it sorts first; when
        // both are unparseable only the builds decide.
        if (bool(left) != bool(right))
            return bool(left) <=> bool(right);
        return a.build <=> b.build;
    }
    // The shorter version is padded with zeros: 1.2 against 1.2.0 ties and falls through to the
    // build, and 1.10 beats 1.9 because 10 > 9.
    for (qsizetype i = 0; i < std::max(left->size(), right->size()); ++i) {
        const int l = i < left->size() ? left->at(i) : 0;
        const int r = i < right->size() ? right->at(i) : 0;
        if (l != r)
            return l <=> r;
    }
    return a.build <=> b.build;
}
