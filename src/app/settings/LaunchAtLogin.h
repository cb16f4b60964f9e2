#pragma once

#include <QObject>
#include <QSettings>
#include <QString>

#include <memory>

class LoginItems;

// The "Launch at login" preference: stored in the user defaults and applied to the login items.
// When the login items refuse the change, the stored value goes back, so a toggle springs back.
// It shows only what is stored; it never asks the login items.
class LaunchAtLogin : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)

public:
    static inline const QString key = QStringLiteral("zn.launchAtLogin");

    LaunchAtLogin(LoginItems &loginItems, std::unique_ptr<QSettings> settings, QObject *parent = nullptr);

    bool isEnabled() const;
    // Always notifies, so a control that already shows `enabled` reads the outcome back.
    void setEnabled(bool enabled);

signals:
    void enabledChanged();

private:
    LoginItems &m_loginItems;
    std::unique_ptr<QSettings> m_settings;
};
