/*
 * Stores the launch-at-login choice in settings, then registers or unregisters the app with the
 * login items, putting the stored value back when that call reports no change.
 */
#include "LaunchAtLogin.h"

#include "LoginItems.h"

LaunchAtLogin::LaunchAtLogin(LoginItems &loginItems, std::unique_ptr<QSettings> settings, QObject *parent)
    : QObject(parent), m_loginItems(loginItems), m_settings(std::move(settings))
{
}

bool LaunchAtLogin::isEnabled() const
{
    return m_settings->value(key, false).toBool();
}

void LaunchAtLogin::setEnabled(bool enabled)
{
    m_settings->setValue(key, enabled);
    const bool changed = enabled ? m_loginItems.registerMainApp() : m_loginItems.unregisterMainApp();
    if (!changed)
        m_settings->setValue(key, !enabled);
    emit enabledChanged();
}
