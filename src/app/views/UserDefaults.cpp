#include "UserDefaults.h"

#include "AppConfig.h"

QString UserDefaults::text(const QString &key) const
{
    return AppConfig::userDefaults()->value(key).toString();
}

void UserDefaults::setText(const QString &key, const QString &value)
{
    AppConfig::userDefaults()->setValue(key, value);
}
