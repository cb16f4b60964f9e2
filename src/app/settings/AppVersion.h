#pragma once

#include <QString>

#include <optional>

// The running build's version as the About tab shows it.
namespace AppVersion {

// "<version> (<build>)": "1.0" stands in for a missing version, "?" for a missing build number.
QString versionString(const std::optional<QString> &version, const std::optional<QString> &build);

// The same for this process: the application's version and its "buildNumber" property, each
// missing when empty.
QString current();

}
