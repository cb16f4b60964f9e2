#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The account menu's and the sign-in sheet's texts, decided by the view-logic types.
class AccountPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Empty when the avatar shows the person symbol instead.
    Q_INVOKABLE QString initials(const QString &email) const;
    Q_INVOKABLE QString sanitizedCode(const QString &typed) const;
    Q_INVOKABLE bool canVerify(const QString &code) const;
    Q_INVOKABLE int codeLength() const;
    // A page of the web site: its base URL with `page` appended as a path component.
    Q_INVOKABLE QUrl sitePage(const QString &page) const;
};
