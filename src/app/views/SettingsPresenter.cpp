/*
 * Forwards the settings window's texts to shared helpers: initials from an email, the version
 * label, and an update-check label judged against the current local time.
 */
#include "SettingsPresenter.h"

#include "AppVersion.h"
#include "Initials.h"
#include "UpdateCheckLabel.h"

#include <QDateTime>

QString SettingsPresenter::initials(const QString &email) const
{
    return settingsInitials(email);
}

QString SettingsPresenter::versionText() const
{
    return QStringLiteral("Version ") + AppVersion::current();
}

QString SettingsPresenter::updateCheckLabel(bool updaterConfigured, const QVariant &lastCheck) const
{
    return ::updateCheckLabel(updaterConfigured, lastCheck.toDateTime(), QDateTime::currentDateTime());
}
