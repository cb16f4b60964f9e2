#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the cart and membership screens show, in the shape QML binds to.
class CartPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `items` are the cart's lines as maps. {rows: [{id, kind, title, kindText, onSale, priceText,
    //  previewPath, removeAccessibleName, line}], wallpaperNudge, packNudge ({text, progress} or
    //  null), subtotalText, discountText ("" below one cent), totalText, checkoutTitle ("" for the
    //  spinner), showsSpinner}
    Q_INVOKABLE QVariantMap cart(const QVariantList &items, bool signedIn, bool isWorking) const;

    // `working` is the plan whose request runs ("monthly", "yearly") or "". {showsMemberCard,
    //  memberPlanLine, cards: [{plan, title, badge, priceText, period, priceAccessibilityText,
    //  perks, chooseTitle, enabled, showsProgress}]}
    // An empty `settings` map gives the fallback prices; an empty `subscription` is no membership.
    Q_INVOKABLE QVariantMap membership(const QVariantMap &settings, const QVariantMap &subscription,
                                       const QString &working) const;
};
