#pragma once
#include "platform/db/dialect.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace qv::db {

class Connection;
class Transaction;
class KeptInSession;

enum class ColumnType { Text, LongText, Money, Float, SmallInt, Int, BigInt, Bit, Image, Date, DateTime, Identity };

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    int width = 0; // characters of a Text column
    bool unicode = true; // nvarchar rather than varchar: kept for the rights data and reports
    bool notNull = false;
};

// An index key made of a column by an expression that each engine writes its
// own way, such as Dialect::nameKey.
using KeyExpression = QString (Dialect::*)(const QString& column) const;

struct IndexDef {
    QString name;
    QStringList columns;
    bool unique = false;
    KeyExpression firstKey = nullptr; // when set, the first column is indexed through it
    QString where; // not empty: a partial index of the rows of this condition
};

// Figures kept from a table's rows (a month's balance, a month's counts) and
// dropped by every write of such a row, in the writer's own transaction: a
// database trigger, so that no writer, purge or tool can leave one stale.
// `action` is run for the row as it was and as it is (its columns as
// %1.COLUMN), after every insert, update and delete of `table`.
struct RowHook {
    QString name; // the trigger's name
    QString table; // the table whose rows are watched
    QString target; // the table the action writes
    QString action; // one statement
};

// A table as its owning subsystem declares it. Column types can be written as
// the data models give them: "nvarchar(35)", "varchar(3)", "text", "money",
// "float", "smallint", "int", "bit", "image", "datetime", "date", "identity".
class TableDef {
public:
    TableDef() = default;
    explicit TableDef(const QString& name)
        : name_(name)
    {
    }

    TableDef& col(const QString& name, const QString& declaredType, bool notNull = false);
    TableDef& col(const Column& column);
    TableDef& primaryKey(const QStringList& columns);
    TableDef& index(const QString& name, const QStringList& columns, bool unique = false);
    TableDef& index(const IndexDef& index);
    // Rows every new database starts with, written right after the table is created.
    TableDef& seed(std::function<void(Connection&)> writer);
    // A column the program keeps equal to plainKey of another one: every
    // insertRow and updateRows that writes the source writes the key too, and
    // the start-up adds and fills it in an older database. Searches and lists
    // by name go through it, so that no index needs a function of ours.
    TableDef& plainKey(const QString& keyColumn, const QString& sourceColumn, int width);
    // An index an older database may have that this layout no longer has;
    // the start-up drops it.
    TableDef& dropIndex(const QString& name);

    const QString& name() const { return name_; }
    const QList<Column>& columns() const { return columns_; }
    const Column* column(const QString& name) const; // case-insensitive; null when absent
    const QStringList& primaryKeyColumns() const { return primaryKey_; }
    const QList<IndexDef>& indexes() const { return indexes_; }
    const std::function<void(Connection&)>& seeder() const { return seed_; }
    struct PlainKey {
        QString key, source;
    };
    const QList<PlainKey>& plainKeys() const { return plainKeys_; }
    // The stored key column of a source column; empty when it has none.
    QString plainKeyOf(const QString& sourceColumn) const;
    const QStringList& droppedIndexes() const { return droppedIndexes_; }

    // CREATE TABLE (and CREATE INDEX) statements for the engine; a scratch
    // table is created connection-local.
    QStringList createStatements(const Dialect& dialect, bool scratch = false) const;
    // CREATE INDEX for one of its indexes; with ifMissing, one that may already be there.
    QString indexStatement(const Dialect& dialect, const IndexDef& index, bool ifMissing = false) const;

private:
    QString name_;
    QList<Column> columns_;
    QStringList primaryKey_;
    QList<IndexDef> indexes_;
    std::function<void(Connection&)> seed_;
    QList<PlainKey> plainKeys_;
    QStringList droppedIndexes_;
};

// A column as a data model lists it, with the value a new database's first
// row gets (null: the column starts NULL). Values are texts, converted by type.
struct ColumnSpec {
    const char* name;
    const char* type;
    const char* first;
};

// A table of the given columns, each declared as written in the data model.
template <std::size_t N> TableDef tableFromSpecs(const QString& name, const ColumnSpec (&specs)[N])
{
    TableDef t(name);
    for (const ColumnSpec& s : specs)
        t.col(QString::fromUtf8(s.name), QString::fromUtf8(s.type));
    return t;
}
// The same for columns put together in code (tables that share a layout).
inline TableDef tableFromSpecs(const QString& name, const QList<ColumnSpec>& specs)
{
    TableDef t(name);
    for (const ColumnSpec& s : specs)
        t.col(QString::fromUtf8(s.name), QString::fromUtf8(s.type));
    return t;
}
// Inserts the row of first values of the given columns.
void insertFirstRow(Connection& c, const QString& table, const ColumnSpec* specs, std::size_t count);
template <std::size_t N> void insertFirstRow(Connection& c, const QString& table, const ColumnSpec (&specs)[N])
{
    insertFirstRow(c, table, specs, N);
}

// Parses a declared type; throws std::invalid_argument on an unknown one.
Column parseColumn(const QString& name, const QString& declaredType);
QString sqlType(const Column& column, const Dialect& dialect);

// The stored key column of a registered table's source column (see
// TableDef::plainKey); empty when it has none.
QString plainKeyColumn(const QString& table, const QString& sourceColumn);

// Every table known to this build. Each subsystem adds the tables it owns
// from its registration function; the program and the test fixtures call all
// of them before the database is opened.
class SchemaRegistry {
public:
    static SchemaRegistry& global();
    void add(const TableDef& table); // replaces a table of the same name
    const TableDef* find(const QString& table) const; // case-insensitive
    const QList<TableDef>& tables() const { return tables_; }
    void remove(const QString& table);
    void addHook(const RowHook& hook); // replaces a hook of the same name
    const QList<RowHook>& hooks() const { return hooks_; }

private:
    QList<TableDef> tables_;
    QList<RowHook> hooks_;
};

// The statements that install a hook on the engine (each one runs on its own).
QStringList hookStatements(const Dialect& dialect, const RowHook& hook);

// Creates, in one transaction, every registered table the database lacks,
// with its indexes and its first rows, the registered indexes that a table
// already there lacks, and the row hooks it lacks. Returns the names of the tables created.
// One workstation at a time: another one starting at the same moment waits,
// then finds the tables there. An index the existing rows cannot take (a
// unique one over repeated values) is left out and named, with the cause, in
// *indexesLeftOut, so that the start-up goes on and the cause is known.
QStringList ensureSchema(
    Connection& c, const SchemaRegistry& registry = SchemaRegistry::global(), QStringList* indexesLeftOut = nullptr);

// True when ensureSchema would find nothing to do: every registered table,
// stored key column, index and row hook is there, and no index it drops. Throws DbError.
bool schemaComplete(Connection& c, const SchemaRegistry& registry = SchemaRegistry::global());

// The schema as the registry declares it for the engine: every table's
// statements, stored key columns and dropped indexes, and every row hook, in
// order. Any change to a declaration changes the text.
QString declarationText(const Dialect& dialect, const SchemaRegistry& registry = SchemaRegistry::global());

// The version of the schema a database was last made whole at, kept in one
// row of VersaoEsquema beside what its catalogue held then (its tables,
// columns, indexes and triggers, summed up). A database at the given version
// whose catalogue nobody has changed since needs no look at its tables:
// schemaAtVersion tells so in one statement, and false for anything else (no
// row yet, another version, a table, column, index or trigger made or dropped
// since, by hand or by another program). Outside a transaction on
// PostgreSQL: a database without the table fails that statement.
bool schemaAtVersion(Connection& c, const QString& version);
// Writes the row, once the schema is whole at the version (under the caller's
// SchemaLock). Throws DbError.
void stampSchema(Connection& c, const QString& version);

// Keeps every other workstation from creating or upgrading the schema while
// it lives: the start-up holds one around the upgrade steps and ensureSchema,
// so that two desks starting together do not run the same step twice.
// PostgreSQL: an advisory lock of the session, waited for as long as it
// takes. SQLite: the database's write lock, by a transaction that the work
// inside joins (its own transactions become savepoints) and that is
// committed when the lock is released; another desk waits for it as for any
// write. Throws DbError when the lock cannot be had.
class SchemaLock {
public:
    explicit SchemaLock(Connection& c);
    ~SchemaLock();
    SchemaLock(const SchemaLock&) = delete;
    SchemaLock& operator=(const SchemaLock&) = delete;

private:
    Connection& c_;
    std::unique_ptr<Transaction> tx_;
    // PostgreSQL: a fresh session takes the lock again before its next statement.
    std::unique_ptr<KeptInSession> kept_;
};

// Creates a connection-local scratch table (dropping an earlier one of the
// same name on this connection) and drops it; outside a transaction each in
// one exchange. Throws DbError.
void createScratchTable(Connection& c, const TableDef& table);
// The same for a table whose columns are written out ("(A integer, B varchar(10))").
void createScratchTable(Connection& c, const QString& name, const QString& columns);
void dropScratchTable(Connection& c, const QString& name);

} // namespace qv::db
