#include "JsonRows.h"

#include <simdjson.h>

#include <algorithm>
#include <optional>

namespace dom = simdjson::dom;

namespace {

// QJsonDocument refuses a number that underflows to zero (2e-324); simdjson reads it as 0. Any
// zero that is not an integer therefore leaves the whole body to QJsonDocument.
bool readsAlike(dom::element value)
{
    switch (value.type()) {
    case dom::element_type::DOUBLE:
        return double(value) != 0;
    case dom::element_type::ARRAY:
        return std::ranges::all_of(dom::array(value), readsAlike);
    case dom::element_type::OBJECT:
        for (const dom::key_value_pair field : dom::object(value)) {
            if (!readsAlike(field.value))
                return false;
        }
        return true;
    default:
        return true;
    }
}

// Qt drops a byte order mark that opens a text, but not always (not after an escape, nor an
// escaped one), so such texts and keys are left to QJsonDocument.
bool opensWithByteOrderMark(std::string_view text)
{
    return text.starts_with("\xEF\xBB\xBF");
}

JsonRow::Field fieldOf(std::string_view key, dom::element value)
{
    JsonRow::Field field{.key = key};
    switch (value.type()) {
    case dom::element_type::STRING:
        field.kind = JsonRow::Kind::text;
        field.text = std::string_view(value);
        break;
    case dom::element_type::INT64:
        field.kind = JsonRow::Kind::integer;
        field.integer = int64_t(value);
        break;
    // simdjson only uses this type above INT64_MAX.
    case dom::element_type::UINT64:
        field.kind = JsonRow::Kind::largeInteger;
        break;
    case dom::element_type::DOUBLE:
        field.kind = JsonRow::Kind::real;
        field.real = double(value);
        break;
    case dom::element_type::BOOL:
        field.kind = JsonRow::Kind::boolean;
        field.flag = bool(value);
        break;
    case dom::element_type::ARRAY:
    case dom::element_type::OBJECT:
        field.kind = JsonRow::Kind::container;
        break;
    case dom::element_type::NULL_VALUE:
        break;
    }
    return field;
}

}

const JsonRow::Field *JsonRow::find(std::string_view key) const
{
    for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
        if (field->key == key)
            return &*field;
    }
    return nullptr;
}

// The parser's buffers grow to the largest body read; reused, they need not be faulted in again
// for every reload. A JsonRows made while another is alive on the thread gets its own.
namespace {
thread_local dom::parser sharedParser;
thread_local bool sharedParserInUse = false;
}

struct JsonRows::State {
    State()
        : parser(sharedParserInUse ? owned.emplace() : sharedParser), sharing(!sharedParserInUse)
    {
        sharedParserInUse = true;
    }
    ~State()
    {
        if (sharing)
            sharedParserInUse = false;
    }

    std::optional<dom::parser> owned;
    dom::parser &parser;
    const bool sharing;
    dom::array array;
    dom::array::iterator next;
    Verdict verdict = Verdict::unsure;
};

JsonRows::JsonRows(const QByteArray &body)
    : d(std::make_unique<State>())
{
    // The parser copies the body into a buffer with the padding it reads ahead into.
    dom::element root;
    if (d->parser.parse(body.constData(), size_t(body.size())).get(root) != simdjson::SUCCESS)
        return;
    if (root.get_array().get(d->array) != simdjson::SUCCESS) {
        d->verdict = Verdict::notArray;
        return;
    }
    d->next = d->array.begin();
    d->verdict = Verdict::array;
}

JsonRows::~JsonRows() = default;

JsonRows::Verdict JsonRows::verdict() const
{
    return d->verdict;
}

qsizetype JsonRows::size() const
{
    return d->verdict == Verdict::array ? qsizetype(d->array.size()) : 0;
}

bool JsonRows::next(JsonRow &row)
{
    if (d->verdict != Verdict::array || d->next == d->array.end())
        return false;
    const dom::element element = *d->next;
    ++d->next;

    row.fields.clear();
    dom::object object;
    row.isObject = element.get_object().get(object) == simdjson::SUCCESS;
    bool alike = row.isObject || readsAlike(element);
    if (row.isObject) {
        for (const dom::key_value_pair field : object) {
            const JsonRow::Field &added = row.fields.emplace_back(fieldOf(field.key, field.value));
            if (opensWithByteOrderMark(added.key) || opensWithByteOrderMark(added.text)
                || ((added.kind == JsonRow::Kind::real || added.kind == JsonRow::Kind::container)
                    && !readsAlike(field.value)))
                alike = false;
        }
    }
    if (!alike) {
        d->verdict = Verdict::unsure;
        return false;
    }
    return true;
}
