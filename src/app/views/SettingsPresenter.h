#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The settings window's texts, decided by the settings types.
class SettingsPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString initials(const QString &email) const;
    // "Version 1.2.0 (45)".
    Q_INVOKABLE QString versionText() const;
    // `lastCheck` is a date, or nothing when updates were never checked.
    Q_INVOKABLE QString updateCheckLabel(bool updaterConfigured, const QVariant &lastCheck) const;
};
