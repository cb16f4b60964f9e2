/*
 * Gives records typed reads that track faults, over either a Qt JSON object or a JsonRow from the
 * simdjson path. lookUp turns both sources into one Field shape, field adds the missing-key rule,
 * the read functions check the type, and fail keeps the first fault. Reads carry on after a fault
 * and hand back empty or zero values, so a fromJson can fill every member and let result decide.
 */
#include "JsonRecord.h"

#include "JsonRows.h"

namespace {

using Field = JsonRecordReader::Field;

Field fieldOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return {.kind = Field::Kind::text, .text = value.toString()};
    case QJsonValue::Double:
        // A number that is not whole, such as 1.5, still counts as a number but leaves whole
        // empty, so integer reads fail on it.
        return {.kind = Field::Kind::number, .whole = wholeNumber(value)};
    case QJsonValue::Bool:
        return {.kind = Field::Kind::boolean, .flag = value.toBool()};
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        // Null and absent both give the default Field, whose kind is missing.
        return {};
    case QJsonValue::Array:
    case QJsonValue::Object:
        break;
    }
    return {.kind = Field::Kind::other};
}

Field fieldOf(const JsonRow::Field &value)
{
    switch (value.kind) {
    case JsonRow::Kind::text:
        return {.kind = Field::Kind::text,
                .text = QString::fromUtf8(value.text.data(), qsizetype(value.text.size()))};
    case JsonRow::Kind::integer:
        return {.kind = Field::Kind::number, .whole = value.integer};
    // QJsonDocument reads integers beyond qint64 as doubles, never whole numbers.
    case JsonRow::Kind::largeInteger:
        // No whole value, so integer reads fail here just as on QJsonDocument's double.
        return {.kind = Field::Kind::number};
    case JsonRow::Kind::real:
        // Goes through wholeNumber so 3.0 reads as 3 and 2.5 fails, the same as on the Qt path.
        return {.kind = Field::Kind::number, .whole = wholeNumber(QJsonValue(value.real))};
    case JsonRow::Kind::boolean:
        return {.kind = Field::Kind::boolean, .flag = value.flag};
    case JsonRow::Kind::null:
        return {};
    case JsonRow::Kind::container:
        break;
    }
    return {.kind = Field::Kind::other};
}

}

JsonRecordReader::JsonRecordReader(const QJsonValue &value)
    : m_object(value.toObject())
{
    // toObject gave an empty object, so later reads find nothing, but this fault is set first and
    // stays the reported one.
    if (!value.isObject())
        m_fault = QStringLiteral("not a JSON object");
}

JsonRecordReader::JsonRecordReader(const QJsonObject &object)
    : m_object(object)
{
}

JsonRecordReader::JsonRecordReader(QJsonValueConstRef value)
    : JsonRecordReader(QJsonValue(value))
{
}

JsonRecordReader::JsonRecordReader(const JsonRow &row)
    : m_row(&row)
{
    if (!row.isObject)
        m_fault = QStringLiteral("not a JSON object");
}

JsonRecordReader::Field JsonRecordReader::lookUp(const char *key) const
{
    if (!m_row)
        return fieldOf(m_object.value(QLatin1StringView(key)));
    const JsonRow::Field *value = m_row->find(key);
    return value ? fieldOf(*value) : Field();
}

std::optional<JsonRecordReader::Field> JsonRecordReader::field(const char *key, Presence presence)
{
    Field value = lookUp(key);
    if (value.kind == Field::Kind::missing) {
        // An optional key that is absent or null is no fault.
        if (presence == Presence::required)
            fail(key, QStringLiteral("is missing"));
        return std::nullopt;
    }
    return value;
}

void JsonRecordReader::fail(const char *key, const QString &problem)
{
    // Only the first fault counts: a missing "id" followed by a mistyped "title" reports key "id"
    // is missing.
    if (m_fault.isEmpty())
        m_fault = QStringLiteral("key \"%1\" %2").arg(QLatin1StringView(key), problem);
}

std::optional<QString> JsonRecordReader::readText(const char *key, Presence presence)
{
    std::optional<Field> value = field(key, presence);
    if (!value)
        return std::nullopt;
    // A wrong type fails even an optional key.
    if (value->kind != Field::Kind::text) {
        fail(key, QStringLiteral("is not text"));
        return std::nullopt;
    }
    return std::move(value->text);
}

std::optional<qint64> JsonRecordReader::readInteger(const char *key, Presence presence)
{
    const std::optional<Field> value = field(key, presence);
    if (!value)
        return std::nullopt;
    // Text, booleans and fractions all leave whole empty and land here; that empty value is
    // returned as is.
    if (!value->whole)
        fail(key, QStringLiteral("is not a whole number"));
    return value->whole;
}

QString JsonRecordReader::text(const char *key)
{
    return readText(key, Presence::required).value_or(QString());
}

std::optional<QString> JsonRecordReader::optionalText(const char *key)
{
    return readText(key, Presence::optional);
}

qint64 JsonRecordReader::integer(const char *key)
{
    return readInteger(key, Presence::required).value_or(0);
}

std::optional<qint64> JsonRecordReader::optionalInteger(const char *key)
{
    return readInteger(key, Presence::optional);
}

std::optional<qint64> JsonRecordReader::readAmount(const char *key, Presence presence)
{
    const std::optional<qint64> cents = readInteger(key, presence);
    // Nothing is sold below nothing: a negative price would show, total and charge as a credit.
    if (cents && *cents < 0)
        fail(key, QStringLiteral("is a negative amount"));
    // The negative value is still returned; the fault already makes result drop the record.
    return cents;
}

qint64 JsonRecordReader::amount(const char *key)
{
    return readAmount(key, Presence::required).value_or(0);
}

std::optional<qint64> JsonRecordReader::optionalAmount(const char *key)
{
    return readAmount(key, Presence::optional);
}

bool JsonRecordReader::boolean(const char *key)
{
    const std::optional<Field> value = field(key, Presence::required);
    if (value && value->kind != Field::Kind::boolean)
        fail(key, QStringLiteral("is not a boolean"));
    // Missing or non-boolean reads as false.
    return value && value->flag;
}

std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger falls back to its argument for fractions and out-of-range values.
    const qint64 first = value.toInteger(1);
    // For 7.0 both calls give 7; for 1.5 or 1e30 they give the fallbacks 1 and 2, which differ.
    if (first != value.toInteger(2))
        return std::nullopt;
    return first;
}
