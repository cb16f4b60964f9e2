#pragma once

#include "CartItem.h"
#include "Membership.h"
#include "Pack.h"
#include "Pricing.h"
#include "Wallpaper.h"

#include <QHash>
#include <QList>
#include <QStringList>

// Which button row the pack sheet's action bar shows; a pack is never owned as such.
enum class PackActionBar { purchase, included };

// What the pack sheet derives from the services' published state.
struct PackDetailModel {
    qsizetype count = 0;
    // The pack's members in their stored order; ids missing from the catalog are skipped.
    QList<Wallpaper> members;
    bool includedWithSubscription = false;
    ResolvedPrice price;
    bool inCart = false;

    static PackDetailModel from(const Pack &pack, qint64 defaultPackPriceCents,
                                const QHash<QString, QStringList> &packMembers, const QList<Wallpaper> &catalog,
                                Membership membership, bool inCart);

    PackActionBar actionBar() const;
    QString countText() const;

    static CartItem cartLine(const Pack &pack, const ResolvedPrice &price);
};
