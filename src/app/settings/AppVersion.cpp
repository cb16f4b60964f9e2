#include "AppVersion.h"

#include <QCoreApplication>
#include <QVariant>

namespace AppVersion {

QString versionString(const std::optional<QString> &version, const std::optional<QString> &build)
{
    return QStringLiteral("%1 (%2)").arg(version.value_or(QStringLiteral("1.0")), build.value_or(QStringLiteral("?")));
}

QString current()
{
    const auto present = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    const QCoreApplication *app = QCoreApplication::instance();
    const QString build = app ? app->property("buildNumber").toString() : QString();
    return versionString(present(QCoreApplication::applicationVersion()), present(build));
}

}
