#pragma once

#include <QString>

#include <optional>

// The running build's version as the About tab shows it.
namespace AppVersion {

// "<version> (<build>)": "1.0" stands in for a missing version, "?" for a missing build number.
QString versionString(const std::optional<QString> &version, const std::optional<QString> &build);

// This process's "buildNumber" application property, set at start-up from the build; missing when
// empty.
std::optional<QString> buildNumber();

// versionString for this process: the application's version and its build number, each missing
// when empty.
QString current();

}
