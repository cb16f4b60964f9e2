/*
 * Builds the About text "<version> (<build>)" from the application version and its "buildNumber"
 * property, treating empty text as missing; for example, version "2.3" with no build number gives
 * "2.3 (?)".
 */
#include "AppVersion.h"

#include <QCoreApplication>
#include <QVariant>

namespace AppVersion {

QString versionString(const std::optional<QString> &version, const std::optional<QString> &build)
{
    return QStringLiteral("%1 (%2)").arg(version.value_or(QStringLiteral("1.0")), build.value_or(QStringLiteral("?")));
}

namespace {
std::optional<QString> present(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}
}

std::optional<QString> buildNumber()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Before a QCoreApplication exists, the build number is missing and shows as "?".
    return present(app ? app->property("buildNumber").toString() : QString());
}

QString current()
{
    return versionString(present(QCoreApplication::applicationVersion()), buildNumber());
}

}
