/*
 * Reads and writes an owned reference as kind and id, and hashes both so it can key Qt and
 * standard hash containers.
 */
#include "OwnedRef.h"

std::optional<OwnedRef> OwnedRef::fromJson(JsonRecordReader row, QString *error)
{
    OwnedRef ref{.kind = row.rawEnum<PurchaseKind>("kind"), .id = row.text("id")};
    return row.result(std::move(ref), error);
}

QJsonObject OwnedRef::toJson() const
{
    return {{QStringLiteral("kind"), toRaw(kind)}, {QStringLiteral("id"), id}};
}

size_t qHash(const OwnedRef &ref, size_t seed) noexcept
{
    return qHashMulti(seed, ref.kind, ref.id);
}
