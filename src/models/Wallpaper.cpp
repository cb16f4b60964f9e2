/*
 * Converts a catalog wallpaper to and from its backend row and picks its preview or file path for
 * an orientation. fromJson needs the id, slug, title, all four paths and the published flag;
 * description, price and the four dimensions may be absent, and toJson leaves absent ones out.
 */
#include "Wallpaper.h"

QString Wallpaper::previewPath(Orientation orientation) const
{
    // Any orientation other than landscape gets the portrait path.
    return orientation == Orientation::landscape ? landscapePreviewPath : portraitPreviewPath;
}

QString Wallpaper::filePath(Orientation orientation) const
{
    // As with previewPath, every orientation other than landscape falls to portrait.
    return orientation == Orientation::landscape ? landscapeFilePath : portraitFilePath;
}

std::optional<Wallpaper> Wallpaper::fromJson(JsonRecordReader row, QString *error)
{
    // Dimensions are plain integers, so unlike the price they are not checked against zero; a
    // dimension that is present but not a whole number fails the record, while a null one reads as
    // absent.
    Wallpaper wallpaper{
        .id = row.text("id"),
        .slug = row.text("slug"),
        .title = row.text("title"),
        .description = row.optionalText("description"),
        .priceCents = row.optionalAmount("price_cents"),
        .landscapePreviewPath = row.text("landscape_preview_path"),
        .portraitPreviewPath = row.text("portrait_preview_path"),
        .landscapeFilePath = row.text("landscape_file_path"),
        .portraitFilePath = row.text("portrait_file_path"),
        .landscapeWidth = row.optionalInteger("landscape_width"),
        .landscapeHeight = row.optionalInteger("landscape_height"),
        .portraitWidth = row.optionalInteger("portrait_width"),
        .portraitHeight = row.optionalInteger("portrait_height"),
        .isPublished = row.boolean("is_published"),
    };
    return row.result(std::move(wallpaper), error);
}

QJsonObject Wallpaper::toJson() const
{
    // Writes the same keys fromJson reads.
    QJsonObject json{
        {QStringLiteral("id"), id},
        {QStringLiteral("slug"), slug},
        {QStringLiteral("title"), title},
        {QStringLiteral("landscape_preview_path"), landscapePreviewPath},
        {QStringLiteral("portrait_preview_path"), portraitPreviewPath},
        {QStringLiteral("landscape_file_path"), landscapeFilePath},
        {QStringLiteral("portrait_file_path"), portraitFilePath},
        {QStringLiteral("is_published"), isPublished},
    };
    insertIfPresent(json, "description", description);
    insertIfPresent(json, "price_cents", priceCents);
    insertIfPresent(json, "landscape_width", landscapeWidth);
    insertIfPresent(json, "landscape_height", landscapeHeight);
    insertIfPresent(json, "portrait_width", portraitWidth);
    insertIfPresent(json, "portrait_height", portraitHeight);
    return json;
}
