/*
 * Builds the update-check label: the background sentence unless the updater is configured and has
 * a valid last check.
 */
#include "UpdateCheckLabel.h"

#include "RelativeTime.h"

QString updateCheckLabel(bool updaterConfigured, const QDateTime &lastCheck, const QDateTime &now)
{
    if (!updaterConfigured || !lastCheck.isValid())
        return QStringLiteral("Updates are checked in the background");
    return QStringLiteral("Last checked ") + namedRelativeTime(lastCheck, now);
}
