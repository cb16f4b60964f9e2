#pragma once

#include "JsonRows.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>

#include <optional>

// An array decoded element by element: elements that fail to decode are skipped and counted
// instead of failing the whole array.
template <typename T>
struct LossyArray {
    QList<T> elements;
    qint64 failures = 0;

    // Fails only when `json` is not an array.
    static std::optional<LossyArray> fromJson(const QJsonValue &json)
    {
        if (!json.isArray())
            return std::nullopt;
        const QJsonArray array = json.toArray();
        LossyArray result;
        result.elements.reserve(array.size());
        for (const QJsonValue &element : array)
            result.take(T::fromJson(element));
        return result;
    }

    void take(std::optional<T> decoded)
    {
        if (decoded)
            elements.append(std::move(*decoded));
        else
            ++failures;
    }

    bool operator==(const LossyArray &) const = default;
};

// Never fails: invalid JSON, or JSON that is not an array, gives no elements and no failures.
template <typename T>
LossyArray<T> decodeLossyArray(const QByteArray &data)
{
    // simdjson reads large catalog bodies several times faster; what it cannot vouch for is left
    // to QJsonDocument, whose reading is the reference.
    JsonRows rows(data);
    if (rows.verdict() == JsonRows::Verdict::notArray)
        return {};
    if (rows.verdict() == JsonRows::Verdict::array) {
        LossyArray<T> result;
        result.elements.reserve(rows.size());
        JsonRow row;
        while (rows.next(row))
            result.take(T::fromJson(row));
        if (rows.verdict() == JsonRows::Verdict::array)
            return result;
    }

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    return LossyArray<T>::fromJson(document.array()).value_or(LossyArray<T>{});
}
