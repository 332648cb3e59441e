#pragma once
#include "platform/db/datalink.h"

#include <QString>

namespace qv::db {

class Connection;

enum class DatePart { Year, Month, Day, Hour, Minute, Second, Weekday };

// What differs between SQLite and PostgreSQL, given as SQL fragments or as
// small queries. Everything else is written once in portable SQL.
class Dialect {
public:
    explicit Dialect(Engine engine)
        : engine_(engine)
    {
    }
    Engine engine() const { return engine_; }

    // An integer part of a date or date-time expression. Weekday counts
    // 1 (Sunday) to 7 (Saturday).
    QString datePart(DatePart part, const QString& expr) const;
    // The date of a date-time expression, comparable with bound dates.
    QString dateOf(const QString& expr) const;
    // "expr >= :from AND expr < :to" where :to is bound to the day after the
    // last day (see bindDayRange); works on date and date-time columns alike.
    QString dayRange(const QString& expr, const QString& fromParam, const QString& toParam) const;
    // Case-insensitive (accents included) LIKE.
    QString likeCi(const QString& expr, const QString& pattern) const;
    // A name as searches compare it and lists put it in order: upper case
    // without accents, so that "ÁLVARO" comes beside "ALVARO" and not after
    // "ZÉLIA". Compared code point by code point on both engines; an index
    // over it serves nameBegins and nameOrder.
    QString nameKey(const QString& expr) const;
    // Searches by name ignore case and accents: "agu" finds "ÁGUA MINERAL",
    // "joao" finds "JOÃO". The condition that the column matches the pattern
    // bound to param, which namePattern makes of what was typed.
    QString nameMatches(const QString& column, const QString& param) const;
    // The names that begin with the text bound to param, taken as typed
    // (wildcards are letters), case and accents aside; a range of the key,
    // so that an index over it finds them at once.
    QString nameBegins(const QString& column, const QString& param) const;
    QString nameOrder(const QString& column) const { return nameKey(column); }
    // The same key as SQL of the engine's own functions only, without the
    // order (for filling a stored key column, see plainKey).
    QString plainText(const QString& expr) const;
    // A text expression compared code point by code point on both engines,
    // as a stored key column is ordered and indexed.
    QString codeOrder(const QString& expr) const;
    // The rows whose stored key column begins with the key bound to param
    // (plainKey of what was typed): a range of the column's index.
    QString keyBegins(const QString& keyColumn, const QString& param) const;
    // Appended to a SELECT in place of TOP n.
    QString limit(int n) const;
    // Appended to a SELECT inside a write transaction to hold the rows it
    // reads until the commit; SQLite's write transaction holds them already.
    QString forUpdate() const;
    // A condition that few rows meet, such as a debt. SQLite, which keeps no
    // statistics here, would otherwise read the whole table in the order's
    // index rather than sort the few rows its condition's index finds.
    QString rare(const QString& condition) const;
    // A column or table name, quoted when it is a reserved word.
    QString ident(const QString& name) const;
    // The column type of an identity key.
    QString identityColumn() const;
    // The identity the connection's last insert into table gave its column,
    // for a statement run or held right after that insert.
    QString lastIdentity(const QString& table, const QString& column) const;

    // Connection-local scratch tables: CREATE TEMP TABLE, never seen by another
    // workstation, gone when the connection closes.
    QString createScratchPrefix() const { return QStringLiteral("CREATE TEMP TABLE "); }
    QString dropScratch(const QString& name) const;

    bool tableExists(Connection& c, const QString& table) const;
    bool scratchTableExists(Connection& c, const QString& table) const;
    bool columnExists(Connection& c, const QString& table, const QString& column) const;
    // The table's column names in lower case; none when there is no such table.
    QStringList columnNames(Connection& c, const QString& table) const;
    QStringList tables(Connection& c) const;
    // Bytes the database takes on disk.
    qint64 databaseSize(Connection& c) const;

private:
    Engine engine_;
};

// The pattern of the names that begin with what was typed, or that hold it
// anywhere; what is typed is matched as it stands, wildcards included.
QString namePattern(const QString& typed, bool anywhere = false);
// The accent-free upper-case key of a name, as nameKey makes it in SQL: what
// a stored key column holds, and what is bound to compare with it.
QString plainKey(const QString& text);

} // namespace qv::db
