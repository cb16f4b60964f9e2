#pragma once

#include <QList>
#include <QString>

#include <compare>
#include <optional>

// A release as users and the feed name it: a dotted version ("1.4.2") and a build number.
struct ReleaseVersion
{
    QString version;
    int build = 1;

    // The version's numeric components; none when it is empty or holds anything but digits
    // separated by single dots.
    static std::optional<QList<int>> components(const QString &version);

    // "1.4.2 (37)".
    QString displayText() const;
};

// Orders by version (component by component, missing components read as 0, so 1.2 == 1.2.0),
// then by build. Versions that do not parse order before every version that does.
std::strong_ordering compareReleases(const ReleaseVersion &a, const ReleaseVersion &b);
