#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Whether a query asks for the rows or only for the headers (with the count, when one is asked).
enum class RowsWanted { body, headOnly };
// How the server counts the matching rows when a count is asked for.
enum class CountMethod { exact, planned, estimated };
enum class SortDirection { ascending, descending };
enum class NullsPlacement { first, last };

// One read of a data API table: the column list, filters, order and limit, written in the
// server's query grammar and form-encoded for the URL.
class PostgrestQuery
{
public:
    explicit PostgrestQuery(QString table);

    PostgrestQuery &select(const QString &columns, RowsWanted rows = RowsWanted::body,
                           std::optional<CountMethod> count = std::nullopt);
    PostgrestQuery &eq(const QString &column, bool value);
    PostgrestQuery &in(const QString &column, const QStringList &values);
    PostgrestQuery &order(const QString &column, SortDirection direction, NullsPlacement nulls);
    PostgrestQuery &limit(qint64 count);

    QString table() const { return m_table; }
    // "GET", or "HEAD" for a head-only query.
    QByteArray verb() const;
    // The Prefer header's value, empty when no count is asked for.
    QByteArray preferHeader() const;
    // The URL query, form-encoded: "select=id%2Cname&is_published=eq.true&limit=1".
    QByteArray encodedQuery() const;

    // A value inside "in.(…)", quoted when the grammar would otherwise read it differently.
    static QString quotedListValue(const QString &value);
    // application/x-www-form-urlencoded, as browsers and the official clients write it.
    static QByteArray formEncoded(const QString &text);

private:
    QString m_table;
    QString m_columns = QStringLiteral("*");
    RowsWanted m_rows = RowsWanted::body;
    std::optional<CountMethod> m_count;
    QList<std::pair<QString, QString>> m_filters;
    QStringList m_orders;
    std::optional<qint64> m_limit;
};
