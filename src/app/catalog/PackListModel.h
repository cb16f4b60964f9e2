#pragma once

#include "CardListModel.h"
#include "Pack.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

// The published packs in catalog order, as cards.
class PackListModel : public CardListModel
{
    Q_OBJECT

public:
    // Whether a pack is members-only is asked at the moment a card is read, so a new month
    // shows without a reload.
    explicit PackListModel(std::function<bool(const Pack &)> isSubscriberOnly, QObject *parent = nullptr);

    void setPacks(QList<Pack> packs);
    void setDefaultPriceCents(qint64 cents);
    // Pack id → its wallpaper ids; a pack without an entry shows no member count.
    void setMembers(QHash<QString, QStringList> members);
    // The pack's wallpaper ids in pack order.
    QStringList membersOf(const QString &packId) const { return m_members.value(packId); }

signals:
    void membersChanged();

protected:
    qsizetype size() const override { return m_packs.size(); }
    QString idAt(qsizetype row) const override { return m_packs.at(row).id; }
    ItemCardModel cardAt(qsizetype row) const override;
    QJsonObject recordAt(qsizetype row) const override { return m_packs.at(row).toJson(); }

private:
    const std::function<bool(const Pack &)> m_isSubscriberOnly;
    QList<Pack> m_packs;
    qint64 m_defaultPriceCents;
    QHash<QString, QStringList> m_members;
};
