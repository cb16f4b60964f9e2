#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <string_view>
#include <vector>

// One element of an array read by JsonRows: an object's fields in document order, as views into
// the parser's buffers that stay valid while its JsonRows lives.
class JsonRow
{
public:
    enum class Kind { null, text, integer, largeInteger, real, boolean, container };

    struct Field {
        std::string_view key;
        Kind kind = Kind::null;
        std::string_view text;
        qint64 integer = 0;
        double real = 0;
        bool flag = false;
    };

    bool isObject = false;
    std::vector<Field> fields;

    // Of duplicate keys the last one counts, as in QJsonObject.
    const Field *find(std::string_view key) const;
};

// A JSON array body parsed in one pass with simdjson and handed out row by row. It only vouches
// for bodies that QJsonDocument reads the same way; the verdict says so.
class JsonRows
{
public:
    enum class Verdict {
        array,
        notArray,
        // Left to QJsonDocument: simdjson refused the body, or it holds something the two read
        // differently.
        unsure,
    };

    explicit JsonRows(const QByteArray &body);
    ~JsonRows();

    Verdict verdict() const;
    qsizetype size() const;
    // Fills `row` with the next element; false at the end, or when that element makes the
    // verdict unsure.
    bool next(JsonRow &row);

private:
    struct State;
    std::unique_ptr<State> d;
};
