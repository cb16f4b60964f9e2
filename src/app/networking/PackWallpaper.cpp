/*
 * Reads one pack-membership row; the reader's result decides between the filled record and an
 * error.
 */
#include "PackWallpaper.h"

#include "JsonRecord.h"

std::optional<PackWallpaper> PackWallpaper::fromJson(const QJsonValue &json, QString *error)
{
    JsonRecordReader row(json);
    PackWallpaper member{
        .packId = row.text("pack_id"),
        .wallpaperId = row.text("wallpaper_id"),
        .position = row.integer("position"),
    };
    return row.result(std::move(member), error);
}
