/*
 * Reads and writes the automatic-check switch and the last check date in the QSettings store this
 * class owns.
 */
#include "UpdateSettings.h"

namespace {
const QString automaticKey = QStringLiteral("zn.automaticallyChecksForUpdates");
const QString lastCheckKey = QStringLiteral("zn.lastUpdateCheckDate");
}

bool UpdateSettings::automaticallyChecks() const
{
    // An unset key reads as true, so automatic checking stays on until it is turned off.
    return m_store->value(automaticKey, true).toBool();
}

void UpdateSettings::setAutomaticallyChecks(bool on)
{
    m_store->setValue(automaticKey, on);
}

QDateTime UpdateSettings::lastCheckDate() const
{
    // An unset key gives an empty QVariant, which converts to an invalid QDateTime.
    return m_store->value(lastCheckKey).toDateTime();
}

void UpdateSettings::setLastCheckDate(const QDateTime &date)
{
    m_store->setValue(lastCheckKey, date);
}
