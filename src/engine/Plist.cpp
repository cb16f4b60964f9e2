/*
 * Wraps libplist's C API in Qt types: parsing and serialising trees, typed lookups, conversion of
 * strings, data and dates, and ownership transfer into dictionaries and arrays. Buffers that
 * libplist allocates are copied into Qt values and then freed here. holdsOnlyWritableText must
 * pass before a tree's keys are read, because libplist aborts on a key with a NUL byte. It checks
 * keys through the tree's XML form and string values node by node.
 */
#include "Plist.h"

#include <QStringDecoder>

#include <cstdlib>
#include <limits>

namespace Plist {
namespace {

// Property-list dates count from 2001-01-01 00:00:00 UTC.
constexpr qint64 referenceDateUnixSeconds = 978307200;

}

PlistPtr fromData(const QByteArray &bytes)
{
    // Empty input, and any size that does not fit libplist's 32-bit length, returns an empty
    // handle without parsing.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return {};
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    return PlistPtr(root);
}

QByteArray toBinary(plist_t node)
{
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    // When the conversion fails, bytes stays null; the length is then ignored and the result is
    // empty.
    QByteArray result(bytes, bytes ? qsizetype(length) : 0);
    plist_to_bin_free(bytes);
    return result;
}

bool isDictionary(plist_t node)
{
    return node && plist_get_node_type(node) == PLIST_DICT;
}

bool isArray(plist_t node)
{
    return node && plist_get_node_type(node) == PLIST_ARRAY;
}

plist_t item(plist_t dictionary, const char *key, plist_type type)
{
    if (!isDictionary(dictionary))
        return nullptr;
    plist_t value = plist_dict_get_item(dictionary, key);
    // A key that is present with a different type is treated as missing.
    return value && plist_get_node_type(value) == type ? value : nullptr;
}

std::optional<QString> stringValue(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    // By pointer and length: libplist's copying getter aborts on a string holding a NUL byte.
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    return QString::fromUtf8(text, text ? qsizetype(length) : 0);
}

namespace {

bool isUtf8WithoutNul(QByteArrayView text)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(text); // sets hasError()
    return !decoder.hasError() && !text.contains('\0');
}

// Strings by pointer and length; keys are never read here (see below).
bool stringsAreWritable(plist_t node)
{
    if (isDictionary(node)) {
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        bool valid = true;
        // Stops at the first value that fails, or when the iterator yields no further value.
        for (plist_t value = nullptr; valid;) {
            plist_dict_next_item(node, iter, nullptr, &value);
            if (!value)
                break;
            valid = stringsAreWritable(value);
        }
        free(iter);
        return valid;
    }
    if (isArray(node)) {
        for (uint32_t i = 0, count = plist_array_get_size(node); i < count; ++i) {
            if (!stringsAreWritable(plist_array_get_item(node, i)))
                return false;
        }
        return true;
    }
    if (node && plist_get_node_type(node) == PLIST_STRING) {
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        return isUtf8WithoutNul(QByteArrayView(text, text ? qsizetype(length) : 0));
    }
    // Any other node type, and a null node, holds no text and passes.
    return true;
}

}

bool holdsOnlyWritableText(plist_t node)
{
    // libplist aborts when a key holding a NUL byte is read, so keys are checked in the tree's
    // XML form, where they appear as they are.
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    // A failed XML conversion leaves xml null, and the tree then counts as not writable.
    const bool keysWritable = xml && isUtf8WithoutNul(QByteArrayView(xml, qsizetype(length)));
    plist_to_xml_free(xml);
    return keysWritable && stringsAreWritable(node);
}

std::optional<QByteArray> dataValue(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_DATA)
        return std::nullopt;
    char *bytes = nullptr;
    uint64_t length = 0;
    plist_get_data_val(node, &bytes, &length);
    QByteArray result(bytes, bytes ? qsizetype(length) : 0);
    // libplist's copy is released once its bytes are in the QByteArray.
    free(bytes);
    return result;
}

PlistPtr newString(const QString &value)
{
    return PlistPtr(plist_new_string(value.toUtf8().constData()));
}

PlistPtr newData(const QByteArray &value)
{
    return PlistPtr(plist_new_data(value.constData(), uint64_t(value.size())));
}

PlistPtr newDate(const QDateTime &value)
{
    const qint64 msecs = value.toMSecsSinceEpoch() - referenceDateUnixSeconds * 1000;
    // Rounds toward negative infinity so the remainder is never negative: -1500 ms gives seconds
    // -2 and a remainder of 500.
    const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
    const qint64 remainder = msecs - seconds * 1000;
    return PlistPtr(plist_new_date(int32_t(seconds), int32_t(remainder * 1000)));
}

std::optional<QDateTime> dateValue(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_DATE)
        return std::nullopt;
    int32_t seconds = 0;
    int32_t micros = 0;
    plist_get_date_val(node, &seconds, &micros);
    // libplist keeps dates as doubles and truncates the fraction it hands out: round to the millisecond.
    return QDateTime::fromMSecsSinceEpoch((referenceDateUnixSeconds + seconds) * 1000 + (micros + 500) / 1000,
                                          Qt::UTC);
}

void setItem(plist_t dictionary, const char *key, PlistPtr value)
{
    // release() hands ownership to libplist, which leaves the handle empty afterwards.
    plist_dict_set_item(dictionary, key, value.release());
}

void append(plist_t array, PlistPtr value)
{
    // Ownership passes to the array, just as it does in setItem.
    plist_array_append_item(array, value.release());
}

}
