#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The user-defaults store ("zn.…" keys) for the few preferences a view writes itself.
class UserDefaults : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString text(const QString &key) const;
    Q_INVOKABLE void setText(const QString &key, const QString &value);
};
