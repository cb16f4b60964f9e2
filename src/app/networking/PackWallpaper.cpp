#include "PackWallpaper.h"

std::optional<PackWallpaper> PackWallpaper::fromJson(JsonRecordReader row, QString *error)
{
    PackWallpaper member{
        .packId = row.text("pack_id"),
        .wallpaperId = row.text("wallpaper_id"),
        .position = row.integer("position"),
    };
    return row.result(std::move(member), error);
}
