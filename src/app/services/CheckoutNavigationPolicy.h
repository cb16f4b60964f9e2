#pragma once

#include <QObject>
#include <QUrl>

// Which navigations of a checkout page mean "the purchase went through". The store's site
// sends the browser to its confirmation address after a payment; only its path is fixed.
class CheckoutNavigationPolicy : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static inline const QString confirmationPath = QStringLiteral("/purchase/confirmed");

    // True when the path contains the confirmation path (case-sensitive), on any host.
    Q_INVOKABLE bool isPurchaseConfirmation(const QUrl &url) const;
};
