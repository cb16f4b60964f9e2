/*
 * Declares the wallpaper list behind the catalog's cards. CardListModel reaches the rows through
 * the size, id, card, record and progress hooks, while each setter replaces one piece of state.
 */
#pragma once

#include "CardListModel.h"
#include "Wallpaper.h"

#include <QHash>
#include <QList>
#include <QSet>

// The published wallpapers in catalog order (newest first), as cards.
class WallpaperListModel : public CardListModel
{
    Q_OBJECT

public:
    explicit WallpaperListModel(QObject *parent = nullptr);

    // Returns a reference into the list, good only until setWallpapers replaces it; row must be
    // below size().
    const Wallpaper &wallpaperAt(qsizetype row) const { return m_wallpapers.at(row); }

    void setWallpapers(QList<Wallpaper> wallpapers);
    void setDefaultPriceCents(qint64 cents);
    void setOwned(QSet<QString> ids);
    void setSubscriberOnly(QSet<QString> ids);
    // Wallpaper id → fraction for each download under way.
    void setDownloadProgress(QHash<QString, double> progress);

protected:
    qsizetype size() const override { return m_wallpapers.size(); }
    QString idAt(qsizetype row) const override { return m_wallpapers.at(row).id; }
    ItemCardModel cardAt(qsizetype row) const override;
    QJsonObject recordAt(qsizetype row) const override { return m_wallpapers.at(row).toJson(); }
    std::optional<double> downloadProgressAt(qsizetype row) const override;

private:
    QList<Wallpaper> m_wallpapers;
    qint64 m_defaultPriceCents;
    QSet<QString> m_owned;
    QSet<QString> m_subscriberOnly;
    // Holds an entry only for ids with a download under way.
    QHash<QString, double> m_progress;
};
