/*
 * Writes the pieces of SQL that differ between SQLite and PostgreSQL, so that callers can build
 * one statement for either. Most methods only take expressions or parameter names and return text,
 * choosing by engine_; what they are given goes into the SQL as it stands, and values are left to
 * be bound. The last ones run reads on a Connection to ask the database about its tables, columns
 * and size. Name searches have two halves that must agree: plainKey and namePattern prepare the
 * value in C++, while nameKey and plainText fold the column in SQL.
 */
#include "platform/db/dialect.h"
#include "platform/db/timeofday.h"

#include "core/routines.h"

#include "platform/db/connection.h"

#include <QSet>

namespace qv::db {

QString Dialect::datePart(DatePart part, const QString& expr) const
{
    if (engine_ == Engine::SQLite) {
        // Dates are kept as ISO text ("yyyy-MM-dd", a time after it): the
        // year, month and day are cut out of it, several times cheaper than
        // strftime over the hundreds of thousands of rows a report groups.
        const auto cut = [&expr](int from, int length) {
            // From '2024-03-15 10:20:30' the cuts are '2024', '03' and '15', cast to 2024, 3 and
            // 15. NULLIF turns an empty text into NULL, since SQLite would otherwise cast '' to 0.
            return QStringLiteral("CAST(NULLIF(SUBSTR(%1, %2, %3), '') AS INTEGER)").arg(expr).arg(from).arg(length);
        };
        const char* f = "%Y";
        switch (part) {
        case DatePart::Year:
            return cut(1, 4);
        case DatePart::Month:
            return cut(6, 2);
        case DatePart::Day:
            return cut(9, 2);
        case DatePart::Hour:
            f = "%H";
            break;
        case DatePart::Minute:
            f = "%M";
            break;
        case DatePart::Second:
            f = "%S";
            break;
        case DatePart::Weekday:
            // SQLite's %w and PostgreSQL's DOW both count from 0 for Sunday, so adding 1 gives 1
            // for Sunday to 7 for Saturday on either engine. arg() leaves '%w' alone because no
            // digit follows the percent sign.
            return QStringLiteral("(CAST(strftime('%w', %1) AS INTEGER) + 1)").arg(expr);
        }
        return QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)").arg(QLatin1String(f), expr);
    }
    const char* f = "YEAR";
    switch (part) {
    case DatePart::Year:
        f = "YEAR";
        break;
    case DatePart::Month:
        f = "MONTH";
        break;
    case DatePart::Day:
        f = "DAY";
        break;
    case DatePart::Hour:
        f = "HOUR";
        break;
    case DatePart::Minute:
        f = "MINUTE";
        break;
    case DatePart::Second:
        f = "SECOND";
        break;
    case DatePart::Weekday:
        return QStringLiteral("(CAST(EXTRACT(DOW FROM %1) AS INTEGER) + 1)").arg(expr);
    }
    // EXTRACT does not give an integer type; the cast makes the result the same kind as SQLite's.
    return QStringLiteral("CAST(EXTRACT(%1 FROM %2) AS INTEGER)").arg(QLatin1String(f), expr);
}

// SQLite gives ISO text here, and NULL for a text that date() cannot read; PostgreSQL gives a
// value of type DATE.
QString Dialect::dateOf(const QString& expr) const
{
    return engine_ == Engine::SQLite ? QStringLiteral("date(%1)").arg(expr) : QStringLiteral("CAST(%1 AS DATE)").arg(expr);
}

QString timeOfDayOf(const Dialect& dialect, const QString& expr)
{
    return dialect.engine() == Engine::SQLite ? QStringLiteral("time(%1)").arg(expr)
                                              : QStringLiteral("CAST(%1 AS TIME)").arg(expr);
}

// Gives a time as text on both engines: PostgreSQL's is formatted as hours, minutes and seconds,
// without fractions, while SQLite's column is read as it is kept.
QString timeOfDayRead(const Dialect& dialect, const QString& column)
{
    return dialect.engine() == Engine::SQLite ? column : QStringLiteral("to_char(%1, 'HH24:MI:SS')").arg(column);
}

QString Dialect::dayRange(const QString& expr, const QString& fromParam, const QString& toParam) const
{
    // The start counts and the end does not. For the 15th alone, pass 2024-03-15 and 2024-03-16: a
    // row at 23:59 on the 15th is then in, and one at midnight of the 16th is out. The expression
    // is compared bare, with no function around it, so that an index on it can serve.
    return QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(expr, fromParam, toParam);
}

QString Dialect::likeCi(const QString& expr, const QString& pattern) const
{
    // SQLite's own LIKE ignores case for ASCII letters only, so both sides go through QV_UPPER.
    // That function and QV_PLAIN are not part of SQLite: a connection must have them registered
    // before it runs these texts.
    if (engine_ == Engine::SQLite)
        return QStringLiteral("QV_UPPER(%1) LIKE QV_UPPER(%2)").arg(expr, pattern);
    return QStringLiteral("%1 ILIKE %2").arg(expr, pattern);
}

namespace {
// The accented letters made plain letter for letter as RETIRA_ACENTOS makes them.
QString translatedPlain(const QString& column)
{
    // Built once, from U+00C0 to U+00FF. translate() pairs the two strings by position, so a
    // letter enters only when its plain form is a single, different character; one that became two
    // characters would shift every pair after it.
    static const auto letters = [] {
        QString accented, plain;
        for (char16_t c = 0xC0; c <= 0xFF; ++c) {
            const QString a(QChar { c });
            const QString p = RETIRA_ACENTOS(a);
            if (p != a && p.size() == 1) {
                accented += a;
                plain += p;
            }
        }
        return std::pair { accented, plain };
    }();
    return QStringLiteral("translate(%1, '%2', '%3')").arg(column, letters.first, letters.second);
}
} // namespace

// The key by which names are sorted and compared. On PostgreSQL it is plainText with code point
// order added, which the range in nameBegins depends on: a language's collation could place names
// outside it.
QString Dialect::nameKey(const QString& expr) const
{
    if (engine_ == Engine::SQLite)
        return QStringLiteral("QV_PLAIN(%1)").arg(expr);
    return codeOrder(plainText(expr));
}

QString Dialect::plainText(const QString& expr) const
{
    if (engine_ == Engine::SQLite)
        return QStringLiteral("QV_PLAIN(%1)").arg(expr);
    // Accents go first and upper() after, so "é" and "É" end as the same letter.
    return QStringLiteral("upper(%1)").arg(translatedPlain(expr));
}

QString Dialect::codeOrder(const QString& expr) const
{
    // SQLite compares texts byte by byte, which in UTF-8 is code point order.
    if (engine_ == Engine::SQLite)
        return expr;
    return expr + QStringLiteral(" COLLATE \"C\"");
}

// For a column that already holds keys, and a parameter already made one, as by plainKey: neither
// side is folded here. The range runs from the key itself to the key followed by code point
// 1114111 (U+10FFFF), the last there is. With 'SIL', 'SILVA' is inside and 'SIM' is past the end.
// An empty key lets through practically every key that is not NULL.
QString Dialect::keyBegins(const QString& keyColumn, const QString& param) const
{
    const QString key = codeOrder(keyColumn);
    const QString last = engine_ == Engine::SQLite ? QStringLiteral("char(1114111)") : QStringLiteral("chr(1114111)");
    return QStringLiteral("(%1 >= %2 AND %1 < %2 || %3)").arg(key, param, last);
}

// The C++ counterpart of plainText, for values compared with folded columns; a change to one calls
// for the same change to the other.
QString plainKey(const QString& text)
{
    return RETIRA_ACENTOS(text).toUpper();
}

QString Dialect::nameMatches(const QString& column, const QString& param) const
{
    // The pattern is folded like the column, so case and accents do not matter on either side. The
    // escape character is a single backslash in the SQL, the one namePattern puts before
    // wildcards.
    return QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(nameKey(column), nameKey(param));
}

QString Dialect::nameBegins(const QString& column, const QString& param) const
{
    // Every name that begins with the key sorts before the key followed by
    // the last code point there is.
    const QString key = nameKey(column);
    // The parameter is folded here as well, so it can be the text as typed. It must not come from
    // namePattern: no LIKE is involved, and its "%" and backslashes would count as letters.
    const QString from = nameKey(param);
    const QString last = engine_ == Engine::SQLite ? QStringLiteral("char(1114111)") : QStringLiteral("chr(1114111)");
    return QStringLiteral("(%1 >= %2 AND %1 < %2 || %3)").arg(key, from, last);
}

QString namePattern(const QString& typed, bool anywhere)
{
    QString pattern = RETIRA_ACENTOS(typed);
    // The backslash must be the first to be doubled, or those put before "%" and "_" would be
    // doubled in turn. "50%" becomes "50\%", and with anywhere the whole pattern is "%50\%%". An
    // empty text gives "%" or "%%", which match every name that is not NULL.
    for (const QChar wildcard : { u'\\', u'%', u'_' })
        pattern.replace(wildcard, QStringLiteral("\\") + wildcard);
    return (anywhere ? QStringLiteral("%") : QString()) + pattern + u'%';
}

QString Dialect::limit(int n) const
{
    // Begins with a space so that it can be added straight to a statement. n must not be negative:
    // PostgreSQL refuses that, while SQLite takes it as no limit.
    return QStringLiteral(" LIMIT %1").arg(n);
}

QString Dialect::forUpdate() const
{
    // SQLite has no such clause, as it locks the whole database for a write. On PostgreSQL the
    // rows stay locked until the transaction ends, so the clause only protects a later write made
    // in the same transaction.
    return engine_ == Engine::SQLite ? QString() : QStringLiteral(" FOR UPDATE");
}

QString Dialect::rare(const QString& condition) const
{
    // Tells SQLite's planner to expect the condition to hold for about one row in twenty. It can
    // change the plan chosen, never the rows found.
    return engine_ == Engine::SQLite ? QStringLiteral("likelihood(%1, 0.05)").arg(condition) : condition;
}

QString Dialect::ident(const QString& name) const
{
    static const QSet<QString> reserved = { QStringLiteral("ALL"), QStringLiteral("ANALYSE"), QStringLiteral("ANALYZE"),
        QStringLiteral("AND"), QStringLiteral("ANY"), QStringLiteral("ARRAY"), QStringLiteral("AS"), QStringLiteral("ASC"),
        QStringLiteral("BOTH"), QStringLiteral("CASE"), QStringLiteral("CAST"), QStringLiteral("CHECK"),
        QStringLiteral("COLLATE"), QStringLiteral("COLUMN"), QStringLiteral("CONSTRAINT"), QStringLiteral("CREATE"),
        QStringLiteral("CURRENT_DATE"), QStringLiteral("CURRENT_TIME"), QStringLiteral("CURRENT_TIMESTAMP"),
        QStringLiteral("CURRENT_USER"), QStringLiteral("DEFAULT"), QStringLiteral("DEFERRABLE"), QStringLiteral("DESC"),
        QStringLiteral("DISTINCT"), QStringLiteral("DO"), QStringLiteral("ELSE"), QStringLiteral("END"), QStringLiteral("EXCEPT"),
        QStringLiteral("FALSE"), QStringLiteral("FETCH"), QStringLiteral("FOR"), QStringLiteral("FOREIGN"),
        QStringLiteral("FROM"), QStringLiteral("GRANT"), QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("IN"),
        QStringLiteral("INDEX"), QStringLiteral("INITIALLY"), QStringLiteral("INTERSECT"), QStringLiteral("INTO"),
        QStringLiteral("IS"), QStringLiteral("JOIN"), QStringLiteral("KEY"), QStringLiteral("LATERAL"), QStringLiteral("LEADING"),
        QStringLiteral("LIMIT"), QStringLiteral("NOT"), QStringLiteral("NULL"), QStringLiteral("OFFSET"), QStringLiteral("ON"),
        QStringLiteral("ONLY"), QStringLiteral("OR"), QStringLiteral("ORDER"), QStringLiteral("PLACING"),
        QStringLiteral("PRIMARY"), QStringLiteral("REFERENCES"), QStringLiteral("RETURNING"), QStringLiteral("SELECT"),
        QStringLiteral("SESSION_USER"), QStringLiteral("SOME"), QStringLiteral("SYMMETRIC"), QStringLiteral("TABLE"),
        QStringLiteral("THEN"), QStringLiteral("TO"), QStringLiteral("TRAILING"), QStringLiteral("TRUE"), QStringLiteral("UNION"),
        QStringLiteral("UNIQUE"), QStringLiteral("USER"), QStringLiteral("USING"), QStringLiteral("VALUES"),
        QStringLiteral("VARIADIC"), QStringLiteral("WHEN"), QStringLiteral("WHERE"), QStringLiteral("WINDOW"),
        QStringLiteral("WITH") };
    // The words are looked up in upper case, so "order" and "Order" are both caught. "Order"
    // becomes "order" in quotes on PostgreSQL and stays "Order" in quotes on SQLite; a name not in
    // the list goes back unquoted.
    if (!reserved.contains(name.toUpper()))
        return name;
    // PostgreSQL folds unquoted names to lower case; quote them the same way.
    return u'"' + (engine_ == Engine::PostgreSQL ? name.toLower() : name) + u'"';
}

QString Dialect::identityColumn() const
{
    // SQLite needs exactly INTEGER PRIMARY KEY for the column to be its rowid, and AUTOINCREMENT
    // keeps it from giving a deleted row's number again. BY DEFAULT lets a PostgreSQL insert bring
    // its own number, but such an insert does not move the sequence on.
    return engine_ == Engine::SQLite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                                     : QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
}

// To be read on the connection that made the insert, before it inserts again: both functions
// answer for their own session. currval fails if that session has not yet drawn a number from the
// sequence. The column is lowered because pg_get_serial_sequence takes its name literally, while
// it folds the table's name itself.
QString Dialect::lastIdentity(const QString& table, const QString& column) const
{
    // SQLite's is the connection's last insert into any table, a trigger's aside.
    return engine_ == Engine::SQLite ? QStringLiteral("last_insert_rowid()")
                                     : QStringLiteral("currval(pg_get_serial_sequence('%1', '%2'))").arg(table, column.toLower());
}

QString Dialect::dropScratch(const QString& name) const
{
    // Qualified with the temporary schema: a real table of the same name is never touched.
    return engine_ == Engine::SQLite ? QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(name)
                                     : QStringLiteral("DROP TABLE IF EXISTS pg_temp.%1").arg(name);
}

// PostgreSQL's catalogue read directly: its information_schema views took
// tens of milliseconds a look even on an empty database, paid by each new
// connection's first write to a table.
const QString kPgColumns
    = QStringLiteral("SELECT lower(a.attname) FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class r ON r.oid = a.attrelid "
                     "WHERE r.relnamespace = current_schema()::regnamespace AND r.relkind IN ('r', 'p', 'v', 'm', 'f') "
                     "AND lower(r.relname) = lower(:T) AND a.attnum > 0 AND NOT a.attisdropped");

bool Dialect::tableExists(Connection& c, const QString& table) const
{
    // Only ordinary and partitioned tables count, in the current schema; a view does not, though
    // columnExists and columnNames do look into views. The read selects the constant 1, so a valid
    // value means that a row was found.
    const QString sql = engine_ == Engine::SQLite
        ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(:T)")
        : QStringLiteral("SELECT 1 FROM pg_catalog.pg_class WHERE relnamespace = current_schema()::regnamespace "
                         "AND relkind IN ('r', 'p') AND lower(relname) = lower(:T)");
    return c.scalar(sql, { { QStringLiteral(":T"), table } }).isValid();
}

bool Dialect::scratchTableExists(Connection& c, const QString& table) const
{
    // Looks only at this session's temporary tables, so neither a real table of the same name nor
    // another session's scratch table is taken for it.
    const QString sql = engine_ == Engine::SQLite
        ? QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE type = 'table' AND lower(name) = lower(:T)")
        : QStringLiteral("SELECT 1 FROM pg_catalog.pg_class WHERE relnamespace = pg_my_temp_schema() "
                         "AND relkind = 'r' AND relname = lower(:T)");
    return c.scalar(sql, { { QStringLiteral(":T"), table } }).isValid();
}

bool Dialect::columnExists(Connection& c, const QString& table, const QString& column) const
{
    if (engine_ == Engine::SQLite) {
        Query q(c, QStringLiteral("SELECT 1 FROM pragma_table_info(:T) WHERE lower(name) = lower(:C)"));
        q.bind(QStringLiteral(":T"), table).bind(QStringLiteral(":C"), column);
        return q.first();
    }
    // kPgColumns ends inside its WHERE clause, which is why a further AND can follow it here and
    // an ORDER BY in columnNames.
    return c
        .scalar(kPgColumns + QStringLiteral(" AND lower(a.attname) = lower(:C)"),
            { { QStringLiteral(":T"), table }, { QStringLiteral(":C"), column } })
        .isValid();
}

// Names come in lower case and in the table's column order, so compare them with lower-case ones.
// The list is empty when there is no such table.
QStringList Dialect::columnNames(Connection& c, const QString& table) const
{
    Query q(c,
        engine_ == Engine::SQLite ? QStringLiteral("SELECT lower(name) FROM pragma_table_info(:T)")
                                  : kPgColumns + QStringLiteral(" ORDER BY a.attnum"));
    q.bind(QStringLiteral(":T"), table).exec();
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList Dialect::tables(Connection& c) const
{
    // Leaves out SQLite's internal tables, such as the sqlite_sequence that AUTOINCREMENT brings.
    // The names keep the case they are stored in, unlike those of columnNames.
    Query q(c,
        engine_ == Engine::SQLite
            ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")
            : QStringLiteral("SELECT relname FROM pg_catalog.pg_class WHERE relnamespace = current_schema()::regnamespace "
                             "AND relkind IN ('r', 'p') ORDER BY relname"));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

qint64 Dialect::databaseSize(Connection& c) const
{
    // In bytes: 1000 pages of 4096 make 4096000, free pages inside the file included. Both factors
    // are made 64-bit before they are multiplied, so a file beyond 2 GB does not overflow.
    if (engine_ == Engine::SQLite)
        return c.scalar(QStringLiteral("PRAGMA page_count")).toLongLong()
            * c.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    return c.scalar(QStringLiteral("SELECT pg_database_size(current_database())")).toLongLong();
}

} // namespace qv::db
