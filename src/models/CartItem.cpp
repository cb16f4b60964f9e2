/*
 * Converts a cart line to and from the cart file's camelCase keys; fromJson gives nothing when a
 * field is missing or mistyped, the price is negative or the kind names no known case.
 */
#include "CartItem.h"

std::optional<CartItem> CartItem::fromJson(JsonRecordReader line, QString *error)
{
    CartItem item{
        .kind = line.rawEnum<PurchaseKind>("kind"),
        .id = line.text("id"),
        .slug = line.text("slug"),
        .title = line.text("title"),
        .priceCents = line.amount("priceCents"),
        .onSale = line.boolean("onSale"),
        .previewPath = line.text("previewPath"),
    };
    return line.result(std::move(item), error);
}

QJsonObject CartItem::toJson() const
{
    // Writes every field, under the same keys fromJson reads.
    return {
        {QStringLiteral("kind"), toRaw(kind)},
        {QStringLiteral("id"), id},
        {QStringLiteral("slug"), slug},
        {QStringLiteral("title"), title},
        {QStringLiteral("priceCents"), priceCents},
        {QStringLiteral("onSale"), onSale},
        {QStringLiteral("previewPath"), previewPath},
    };
}
