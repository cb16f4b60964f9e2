/*
 * Holds the packs and each pack's member ids, and builds a pack's card only when it is read; each
 * setter signals just the rows and roles its change touches.
 */
#include "PackListModel.h"

#include "AppSettings.h"

PackListModel::PackListModel(std::function<bool(const Pack &)> isSubscriberOnly, QObject *parent)
    : CardListModel(PurchaseKind::pack, parent)
    , m_isSubscriberOnly(std::move(isSubscriberOnly))
    , m_defaultPriceCents(AppSettings::fallback().defaultPackPriceCents)
{
}

ItemCardModel PackListModel::cardAt(qsizetype row) const
{
    const Pack &pack = m_packs.at(row);
    const auto members = m_members.find(pack.id);
    // A pack missing from the member map gives no count at all, which differs from a pack with an
    // empty list, which gives 0.
    const std::optional<qsizetype> memberCount =
        members == m_members.cend() ? std::nullopt : std::optional<qsizetype>(members->size());
    return ItemCardModel::forPack(pack, m_defaultPriceCents, m_isSubscriberOnly(pack), memberCount, membership());
}

void PackListModel::setPacks(QList<Pack> packs)
{
    replaceRows([&] { m_packs = std::move(packs); });
}

void PackListModel::setDefaultPriceCents(qint64 cents)
{
    if (cents == m_defaultPriceCents)
        return;
    m_defaultPriceCents = cents;
    changeAllRows({PriceRole, OnSaleRole, AccessibleNameRole});
}

void PackListModel::setMembers(QHash<QString, QStringList> members)
{
    QSet<QString> changed;
    for (const Pack &pack : std::as_const(m_packs)) {
        const auto before = m_members.find(pack.id);
        const auto after = members.find(pack.id);
        const bool hadEntry = before != m_members.cend();
        const bool hasEntry = after != members.cend();
        // Only a gained or lost entry, or a new member count, changes the subtitle. A list of the
        // same length with other ids signals no row, though membersChanged still fires for the
        // member views.
        if (hadEntry != hasEntry || (hasEntry && before->size() != after->size()))
            changed.insert(pack.id);
    }
    m_members = std::move(members);
    changeRows(changed, {SubtitleRole, AccessibleNameRole});
    emit membersChanged();
}
