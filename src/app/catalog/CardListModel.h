#pragma once

#include "CartItem.h"
#include "ItemCardModel.h"
#include "Membership.h"

#include <QAbstractListModel>
#include <QHash>
#include <QJsonObject>
#include <QSet>

#include <functional>
#include <optional>

// A catalog list as the cards show it: one row per record, the card's fields as roles. Changes
// of ownership, membership, the cart or a download reach only the rows they touch, as
// dataChanged with the roles that changed; only a new catalog resets the list.
class CardListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole,
        PathRole,
        TitleRole,
        SubtitleRole,
        PriceRole,
        OnSaleRole,
        OwnedRole,
        LockedRole,
        IncludedWithSubscriptionRole,
        AccessibleNameRole,
        InCartRole,
        // The fraction (0–1) of the original downloaded so far; undefined when none is under way.
        DownloadProgressRole,
        // The record in its JSON form, for the detail sheets.
        ItemRole,
    };
    Q_ENUM(Role)

    explicit CardListModel(PurchaseKind kind, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return rowCount(); }
    // The row of that id, or -1.
    int rowOf(const QString &id) const { return int(m_rowOf.value(id, -1)); }

    void setMembership(Membership membership);
    // Only the lines of this list's kind count.
    void setCart(const QList<CartItem> &lines);

signals:
    void countChanged();

protected:
    virtual qsizetype size() const = 0;
    virtual QString idAt(qsizetype row) const = 0;
    virtual ItemCardModel cardAt(qsizetype row) const = 0;
    virtual QJsonObject recordAt(qsizetype row) const = 0;
    virtual std::optional<double> downloadProgressAt(qsizetype) const { return std::nullopt; }

    Membership membership() const { return m_membership; }
    // Wraps a change of the whole list; rows are found by id afterwards.
    void replaceRows(const std::function<void()> &replace);
    void changeRows(const QSet<QString> &ids, const QList<int> &roles);
    void changeAllRows(const QList<int> &roles);

    // Ids in one set and not the other: the rows a new set touches.
    static QSet<QString> changedIds(const QSet<QString> &before, const QSet<QString> &after);

private:
    const PurchaseKind m_kind;
    Membership m_membership = Membership::none;
    QSet<QString> m_inCart;
    QHash<QString, qsizetype> m_rowOf;
};
