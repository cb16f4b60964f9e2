#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// One membership of a wallpaper in a pack, with its place in the pack's order.
struct PackWallpaper {
    QString packId;
    QString wallpaperId;
    qint64 position = 0;

    static std::optional<PackWallpaper> fromJson(const QJsonValue &json, QString *error = nullptr);

    bool operator==(const PackWallpaper &) const = default;
};
