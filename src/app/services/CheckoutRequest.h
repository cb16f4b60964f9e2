#pragma once

#include <QMetaType>
#include <QUrl>
#include <QUuid>

// A store page to show in the checkout sheet. Every request gets a fresh id, so the same
// address asked for twice still opens a new sheet.
struct CheckoutRequest
{
    Q_GADGET
    Q_PROPERTY(QUuid id MEMBER id CONSTANT)
    Q_PROPERTY(QUrl url MEMBER url CONSTANT)
    Q_PROPERTY(bool isPurchase MEMBER isPurchase CONSTANT)
public:
    enum class Kind { purchase, billingPortal };

    static CheckoutRequest make(QUrl url, Kind kind);

    QUuid id;
    QUrl url;
    // Item and membership checkouts are purchases; the billing portal is not.
    bool isPurchase = false;

    bool operator==(const CheckoutRequest &) const = default;
};

Q_DECLARE_METATYPE(CheckoutRequest)
