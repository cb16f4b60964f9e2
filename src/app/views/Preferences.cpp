/*
 * Reads and writes string preferences for a key through AppConfig's preferences store.
 */
#include "Preferences.h"

#include "AppConfig.h"

QString Preferences::text(const QString &key) const
{
    return AppConfig::preferences()->value(key).toString();
}

void Preferences::setText(const QString &key, const QString &value)
{
    AppConfig::preferences()->setValue(key, value);
}
