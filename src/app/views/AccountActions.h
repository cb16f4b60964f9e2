#pragma once

#include "SignInForm.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The account operations the screens start: each takes the AuthService the screen holds and runs
// as a main-thread task that outlives the menu, sheet or alert that started it.
class AccountActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A fresh sign-in form over `auth`, owned by the caller's JavaScript; null without an auth service.
    Q_INVOKABLE SignInForm *newSignInForm(QObject *auth) const;
    Q_INVOKABLE void signOut(QObject *auth) const;
    // "Try Again" of the purchases alert.
    Q_INVOKABLE void retryClaim(QObject *auth) const;
    // Opens the billing portal; a failure shows through the checkout's `lastError` and is not
    // passed on.
    Q_INVOKABLE void manageSubscription(QObject *checkout) const;
};
