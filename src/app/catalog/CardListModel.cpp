/*
 * Implements the shared row and role logic over a subclass that supplies the size, ids, cards,
 * records and download progress. data answers the roles that need no card first, then builds one
 * ItemCardModel for the rest. replaceRows rebuilds an id-to-row index after each whole-list
 * change. changeRows uses that index to emit dataChanged only for the ids it is given; setCart and
 * setMembership name the roles they touch.
 */
#include "CardListModel.h"

#include "PriceText.h"

#include <QVariantMap>

CardListModel::CardListModel(PurchaseKind kind, QObject *parent)
    : QAbstractListModel(parent)
    , m_kind(kind)
{
}

int CardListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no child rows.
    return parent.isValid() ? 0 : int(size());
}

QVariant CardListModel::data(const QModelIndex &index, int role) const
{
    // Out-of-range or child indexes yield an invalid QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const qsizetype row = index.row();
    // These roles are answered without building a card.
    switch (Role(role)) {
    case IdRole:
        return idAt(row);
    case KindRole:
        return QString::fromLatin1(RawValues<PurchaseKind>::names[int(m_kind)]);
    case InCartRole:
        return m_inCart.contains(idAt(row));
    case DownloadProgressRole: {
        const auto progress = downloadProgressAt(row);
        // An invalid QVariant when no download is running, which views see as undefined.
        return progress ? QVariant(*progress) : QVariant();
    }
    case ItemRole:
        return recordAt(row).toVariantMap();
    default:
        break;
    }
    // One card serves whichever remaining role was asked for.
    const ItemCardModel card = cardAt(row);
    switch (Role(role)) {
    case PathRole:
        return card.path;
    case TitleRole:
        return card.title;
    case SubtitleRole:
        return card.subtitle.value_or(QString());
    case PriceRole:
        // Views get the price as a map with cents, defaultCents and isOnSale keys.
        return QVariantMap{{QStringLiteral("cents"), card.price.cents},
                           {QStringLiteral("defaultCents"), card.price.defaultCents},
                           {QStringLiteral("isOnSale"), card.price.isOnSale}};
    case OnSaleRole:
        return card.price.isOnSale;
    case OwnedRole:
        return card.owned;
    case LockedRole:
        return card.locked;
    case IncludedWithSubscriptionRole:
        return card.includedWithSubscription;
    case AccessibleNameRole:
        return card.accessibilityLabel();
    default:
        return {};
    }
}

QHash<int, QByteArray> CardListModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {KindRole, "kind"},
        {PathRole, "path"},
        {TitleRole, "title"},
        {SubtitleRole, "subtitle"},
        {PriceRole, "price"},
        {OnSaleRole, "onSale"},
        {OwnedRole, "owned"},
        {LockedRole, "locked"},
        {IncludedWithSubscriptionRole, "includedWithSubscription"},
        {AccessibleNameRole, "accessibleName"},
        {InCartRole, "inCart"},
        {DownloadProgressRole, "downloadProgress"},
        {ItemRole, "item"},
    };
}

void CardListModel::setMembership(Membership membership)
{
    if (membership == m_membership)
        return;
    m_membership = membership;
    // Membership can change every card's lock, subscription flag and spoken name, so the whole
    // range is refreshed.
    changeAllRows({LockedRole, IncludedWithSubscriptionRole, AccessibleNameRole});
}

void CardListModel::setCart(const QList<CartItem> &lines)
{
    QSet<QString> inCart;
    for (const CartItem &line : lines) {
        // Lines of another kind are ignored, so a pack in the cart never marks a wallpaper row
        // that has the same id.
        if (line.kind == m_kind)
            inCart.insert(line.id);
    }
    // Only ids added or removed are signalled: a cart going from {a, b} to {b, c} touches a and c
    // only.
    const QSet<QString> changed = changedIds(m_inCart, inCart);
    m_inCart = std::move(inCart);
    changeRows(changed, {InCartRole});
}

void CardListModel::replaceRows(const std::function<void()> &replace)
{
    // The old size is kept so that countChanged fires only when the row count moves, not on every
    // reset.
    const qsizetype before = size();
    beginResetModel();
    replace();
    // Rebuilt before endResetModel, so rowOf and changeRows already use the new order when views
    // are told.
    m_rowOf.clear();
    m_rowOf.reserve(size());
    for (qsizetype row = 0; row < size(); ++row)
        m_rowOf.insert(idAt(row), row);
    endResetModel();
    if (size() != before)
        emit countChanged();
}

void CardListModel::changeRows(const QSet<QString> &ids, const QList<int> &roles)
{
    for (const QString &id : ids) {
        const auto row = m_rowOf.find(id);
        // Ids not in the list, such as a cart line for an item that is not loaded, are skipped.
        if (row == m_rowOf.cend())
            continue;
        const QModelIndex at = index(int(*row));
        emit dataChanged(at, at, roles);
    }
}

void CardListModel::changeAllRows(const QList<int> &roles)
{
    // An empty list has no valid range, since index(-1) would be invalid.
    if (size() > 0)
        emit dataChanged(index(0), index(int(size()) - 1), roles);
}

QSet<QString> CardListModel::changedIds(const QSet<QString> &before, const QSet<QString> &after)
{
    // Symmetric difference: {a, b} before and {b, c} after give {a, c}.
    return (before - after) | (after - before);
}
