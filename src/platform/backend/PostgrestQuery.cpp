/*
 * Builds a data API read step by step and serializes it for the URL. The chaining setters only
 * record pieces. encodedQuery puts select first, then the filters in the order they were added,
 * then one comma-joined order and the limit, form-encoding each name and value. verb and
 * preferHeader read the same recorded state, so a head-only count query is a HEAD with Prefer
 * count=… that still sends its select list.
 */
#include "PostgrestQuery.h"

namespace {

const char *countName(CountMethod method)
{
    // The switch names every enumerator; the trailing return is reached only for a value outside
    // them.
    switch (method) {
    case CountMethod::exact: return "exact";
    case CountMethod::planned: return "planned";
    case CountMethod::estimated: return "estimated";
    }
    return "exact";
}

// Characters that end or split a value in "in.(…)" unless it is quoted.
bool needsQuotes(const QString &value)
{
    // An empty value is quoted too, so that it reads as the empty text and not as nothing.
    if (value.isEmpty() || value.front().isSpace() || value.back().isSpace())
        return true;
    // Any of these characters forces quoting, as in a,b or v1.2; a plain word such as cat passes
    // as it is.
    for (const QChar c : value) {
        if (QStringView(u",.:*()\"\\").contains(c))
            return true;
    }
    return false;
}

}

PostgrestQuery::PostgrestQuery(QString table)
    : m_table(std::move(table))
{
}

PostgrestQuery &PostgrestQuery::select(const QString &columns, RowsWanted rows, std::optional<CountMethod> count)
{
    m_columns = columns;
    m_rows = rows;
    m_count = count;
    return *this;
}

PostgrestQuery &PostgrestQuery::eq(const QString &column, bool value)
{
    // Booleans become the grammar's literals: eq("is_published", true) adds is_published=eq.true.
    m_filters.append({column, value ? QStringLiteral("eq.true") : QStringLiteral("eq.false")});
    return *this;
}

PostgrestQuery &PostgrestQuery::in(const QString &column, const QStringList &values)
{
    QStringList quoted;
    quoted.reserve(values.size());
    for (const QString &value : values)
        quoted.append(quotedListValue(value));
    // Values a,b and x become in.("a,b",x); an inner space alone, as in a b, needs no quotes.
    m_filters.append({column, QStringLiteral("in.(") + quoted.join(u',') + u')'});
    return *this;
}

PostgrestQuery &PostgrestQuery::order(const QString &column, SortDirection direction, NullsPlacement nulls)
{
    const QString way = direction == SortDirection::ascending ? QStringLiteral(".asc") : QStringLiteral(".desc");
    const QString place = nulls == NullsPlacement::first ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast");
    // order("created_at", descending, last) adds created_at.desc.nullslast; each later call sorts
    // after the earlier ones.
    m_orders.append(column + way + place);
    return *this;
}

PostgrestQuery &PostgrestQuery::limit(qint64 count)
{
    m_limit = count;
    return *this;
}

QByteArray PostgrestQuery::verb() const
{
    return m_rows == RowsWanted::headOnly ? QByteArrayLiteral("HEAD") : QByteArrayLiteral("GET");
}

QByteArray PostgrestQuery::preferHeader() const
{
    return m_count ? QByteArray("count=") + countName(*m_count) : QByteArray();
}

QByteArray PostgrestQuery::encodedQuery() const
{
    // select always comes first, even when it is left at its default *.
    QList<std::pair<QString, QString>> parameters{{QStringLiteral("select"), m_columns}};
    parameters += m_filters;
    // Several orderings travel comma-joined in one parameter.
    if (!m_orders.isEmpty())
        parameters.append({QStringLiteral("order"), m_orders.join(u',')});
    if (m_limit)
        parameters.append({QStringLiteral("limit"), QString::number(*m_limit)});

    QByteArrayList pairs;
    pairs.reserve(parameters.size());
    for (const auto &[name, value] : parameters)
        pairs.append(formEncoded(name) + '=' + formEncoded(value));
    return pairs.join('&');
}

QString PostgrestQuery::quotedListValue(const QString &value)
{
    if (!needsQuotes(value))
        return value;
    QString escaped = value;
    // Backslashes are doubled before quotes are escaped, so the backslashes the quote escapes add
    // are not doubled again: a"b becomes "a\"b".
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

QByteArray PostgrestQuery::formEncoded(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // Three output bytes per input byte is the worst case, so out never has to grow.
    out.reserve(utf8.size() * 3);
    // Only ASCII letters, digits and * - . _ stay literal, a space becomes + and every other byte,
    // including each byte of a multi-byte UTF-8 character, becomes %XX: "id,name" gives id%2Cname
    // and é gives %C3%A9.
    for (const char byte : utf8) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-'
            || c == '.' || c == '_') {
            out.append(char(c));
        } else if (c == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(hex[c >> 4]);
            out.append(hex[c & 0xF]);
        }
    }
    return out;
}
