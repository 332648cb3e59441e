/*
 * Turns table layouts declared in code into SQL for SQLite or PostgreSQL, and brings a database
 * into line with them. TableDef gathers columns, indexes, key columns and a seeder, and
 * SchemaRegistry holds the tables and the row hooks, which become triggers. ensureSchema creates
 * or upgrades what is lacking, schemaComplete checks it piece by piece, and stampSchema records a
 * version that schemaAtVersion can later compare in one query. A stamp holds only until the
 * catalogue next changes, so it belongs after the last schema change. SchemaLock keeps other
 * sessions out meanwhile, and the last functions make and drop scratch tables.
 */
#include "platform/db/schema.h"

#include "platform/db/connection.h"
#include "platform/db/heldwrites_p.h"
#include "platform/db/rows.h"
#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"

#include <QRegularExpression>
#include <QSet>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qv::db {

// Reads a declared type as one word with an optional argument in brackets, in any letter case.
// "nvarchar(50)" gives Text, width 50, unicode; "nvarchar(max)" gives LongText. The second number
// of "numeric(19,4)" is accepted but not kept, because sqlType writes one fixed precision for
// Money. Anything unmatched throws std::invalid_argument, so a mistyped declaration shows up when
// the table is declared.
Column parseColumn(const QString& name, const QString& declaredType)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\w+)\\s*(?:\\(\\s*(\\w+)\\s*(?:,\\s*\\d+\\s*)?\\))?\\s*$"));
    const auto m = re.match(declaredType);
    if (!m.hasMatch())
        throw std::invalid_argument(("tipo de coluna desconhecido: " + declaredType).toStdString());
    const QString base = m.captured(1).toLower();
    const QString arg = m.captured(2);
    Column c;
    c.name = name;
    if (base == QLatin1String("nvarchar") || base == QLatin1String("varchar") || base == QLatin1String("char")
        || base == QLatin1String("nchar")) {
        c.unicode = base.startsWith(u'n');
        if (arg.compare(QLatin1String("max"), Qt::CaseInsensitive) == 0) {
            c.type = ColumnType::LongText;
        } else {
            c.type = ColumnType::Text;
            // toInt gives 0 for a missing or unreadable length, so a plain "varchar" is refused
            // here along with "varchar(0)".
            c.width = arg.toInt();
            if (c.width <= 0)
                throw std::invalid_argument(("largura inválida: " + declaredType).toStdString());
        }
    } else if (base == QLatin1String("text") || base == QLatin1String("ntext") || base == QLatin1String("memo")) {
        c.type = ColumnType::LongText;
        c.unicode = base != QLatin1String("text");
    } else if (base == QLatin1String("money") || base == QLatin1String("smallmoney") || base == QLatin1String("numeric")
        || base == QLatin1String("decimal")) {
        c.type = ColumnType::Money;
    } else if (base == QLatin1String("float") || base == QLatin1String("real") || base == QLatin1String("double")) {
        c.type = ColumnType::Float;
    } else if (base == QLatin1String("smallint") || base == QLatin1String("tinyint")) {
        c.type = ColumnType::SmallInt;
    } else if (base == QLatin1String("int") || base == QLatin1String("integer")) {
        c.type = ColumnType::Int;
    } else if (base == QLatin1String("bigint")) {
        c.type = ColumnType::BigInt;
    } else if (base == QLatin1String("bit") || base == QLatin1String("boolean")) {
        c.type = ColumnType::Bit;
    } else if (base == QLatin1String("image") || base == QLatin1String("varbinary") || base == QLatin1String("blob")) {
        c.type = ColumnType::Image;
    } else if (base == QLatin1String("date")) {
        c.type = ColumnType::Date;
    } else if (base == QLatin1String("datetime") || base == QLatin1String("smalldatetime")
        || base == QLatin1String("timestamp")) {
        c.type = ColumnType::DateTime;
    } else if (base == QLatin1String("identity")) {
        c.type = ColumnType::Identity;
    } else {
        throw std::invalid_argument(("tipo de coluna desconhecido: " + declaredType).toStdString());
    }
    return c;
}

// Several declared types share one SQL type: Bit is stored as SMALLINT on both engines, and Money
// is always NUMERIC(19,4). Only Float, Image and Identity differ by engine. The text also goes
// into declarationText, so a change here changes that text for the tables concerned.
QString sqlType(const Column& c, const Dialect& d)
{
    const bool pg = d.engine() == Engine::PostgreSQL;
    switch (c.type) {
    case ColumnType::Text:
        return QStringLiteral("VARCHAR(%1)").arg(c.width);
    case ColumnType::LongText:
        return QStringLiteral("TEXT");
    case ColumnType::Money:
        return QStringLiteral("NUMERIC(19,4)");
    case ColumnType::Float:
        return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    case ColumnType::SmallInt:
        return QStringLiteral("SMALLINT");
    case ColumnType::Int:
        return QStringLiteral("INTEGER");
    case ColumnType::BigInt:
        return QStringLiteral("BIGINT");
    case ColumnType::Bit:
        return QStringLiteral("SMALLINT");
    case ColumnType::Image:
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    case ColumnType::Date:
        return QStringLiteral("DATE");
    case ColumnType::DateTime:
        return QStringLiteral("TIMESTAMP");
    case ColumnType::Identity:
        return d.identityColumn();
    }
    return QString();
}

TableDef& TableDef::col(const QString& name, const QString& declaredType, bool notNull)
{
    Column c = parseColumn(name, declaredType);
    c.notNull = notNull;
    return col(c);
}

TableDef& TableDef::col(const Column& column)
{
    columns_.append(column);
    return *this;
}

// Replaces the key set before, whereas the column and index calls add to what is there. The names
// are not checked against the columns.
TableDef& TableDef::primaryKey(const QStringList& columns)
{
    primaryKey_ = columns;
    return *this;
}

TableDef& TableDef::index(const QString& name, const QStringList& columns, bool unique)
{
    return index(IndexDef { name, columns, unique, nullptr });
}

TableDef& TableDef::index(const IndexDef& index)
{
    indexes_.append(index);
    return *this;
}

TableDef& TableDef::seed(std::function<void(Connection&)> writer)
{
    seed_ = std::move(writer);
    return *this;
}

// Declares the key as an ordinary text column as well as recording its source. Table creation,
// fitToColumn and upgradeTable all rely on finding it among the columns. The width must be above
// zero, or parseColumn throws.
TableDef& TableDef::plainKey(const QString& keyColumn, const QString& sourceColumn, int width)
{
    col(keyColumn, QStringLiteral("nvarchar(%1)").arg(width));
    plainKeys_.append({ keyColumn, sourceColumn });
    return *this;
}

TableDef& TableDef::dropIndex(const QString& name)
{
    droppedIndexes_ << name;
    return *this;
}

// An empty string means the source has no stored key.
QString TableDef::plainKeyOf(const QString& sourceColumn) const
{
    for (const PlainKey& k : plainKeys_)
        if (k.source.compare(sourceColumn, Qt::CaseInsensitive) == 0)
            return k.key;
    return QString();
}

QString plainKeyColumn(const QString& table, const QString& sourceColumn)
{
    const TableDef* t = SchemaRegistry::global().find(table);
    return t ? t->plainKeyOf(sourceColumn) : QString();
}

// The pointer leads into columns_, so it must not be kept across a later col() or plainKey() call,
// which may move the list.
const Column* TableDef::column(const QString& name) const
{
    for (const Column& c : columns_)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The table comes first and its indexes after it, so the statements must be run in the order
// given. With scratch set only the opening words change, and the indexes are made just as for a
// lasting table.
QStringList TableDef::createStatements(const Dialect& d, bool scratch) const
{
    QStringList defs;
    for (const Column& c : columns_) {
        QString def = d.ident(c.name) + u' ' + sqlType(c, d);
        // An identity column takes its whole definition from the dialect, so NOT NULL is not added
        // to it even when asked for.
        if (c.notNull && c.type != ColumnType::Identity)
            def += QStringLiteral(" NOT NULL");
        defs << def;
    }
    if (!primaryKey_.isEmpty()) {
        QStringList keys;
        for (const QString& k : primaryKey_)
            keys << d.ident(k);
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    QStringList out;
    out << (scratch ? d.createScratchPrefix() : QStringLiteral("CREATE TABLE ")) + name_ + QStringLiteral(" (")
            + defs.join(QStringLiteral(", ")) + u')';
    for (const IndexDef& ix : indexes_)
        out << indexStatement(d, ix);
    return out;
}

// Also used on its own by ensureSchema, with ifMissing set, to add an index to a table that
// already exists.
QString TableDef::indexStatement(const Dialect& d, const IndexDef& ix, bool ifMissing) const
{
    QStringList cols;
    // firstKey points to a Dialect member function that wraps the first column in an engine's own
    // expression. cols is empty only on the first pass, so the columns after it stay plain.
    for (const QString& k : ix.columns)
        cols << (ix.firstKey && cols.isEmpty() ? (d.*ix.firstKey)(d.ident(k)) : d.ident(k));
    return QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)")
               .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), ifMissing ? QStringLiteral("IF NOT EXISTS ") : QString(),
                   ix.name, name_, cols.join(QStringLiteral(", ")))
        + (ix.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + ix.where);
}

// The registry is built on the first call, so code that registers tables during static
// initialisation can use it whatever the order of the source files.
SchemaRegistry& SchemaRegistry::global()
{
    static SchemaRegistry registry;
    return registry;
}

// A table of the same name, in any letter case, is overwritten where it stands. Its place matters,
// since ensureSchema creates tables and runs seeders in this order. Pointers from find() may not
// outlive an add() or remove().
void SchemaRegistry::add(const TableDef& table)
{
    for (TableDef& t : tables_) {
        if (t.name().compare(table.name(), Qt::CaseInsensitive) == 0) {
            t = table;
            return;
        }
    }
    tables_.append(table);
}

void SchemaRegistry::remove(const QString& table)
{
    tables_.removeIf([&](const TableDef& t) { return t.name().compare(table, Qt::CaseInsensitive) == 0; });
}

// Unlike a table, a hook registered again under its name moves to the end of the list.
void SchemaRegistry::addHook(const RowHook& hook)
{
    hooks_.removeIf([&](const RowHook& h) { return h.name.compare(hook.name, Qt::CaseInsensitive) == 0; });
    hooks_.append(hook);
}

// The action is SQL in which %1 stands for the row: "%1.ID" becomes NEW.ID for the row as written
// and OLD.ID for the row as it was. An update runs the action for both, so a row that moves from
// one parent to another reaches the two of them.
QStringList hookStatements(const Dialect& d, const RowHook& h)
{
    const QString asIs = h.action.arg(QStringLiteral("NEW")), asWas = h.action.arg(QStringLiteral("OLD"));
    // SQLite triggers cannot branch on the event, so there is one for each, with the endings _I,
    // _U and _D that installedHooks looks for.
    if (d.engine() == Engine::SQLite)
        return { QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_I AFTER INSERT ON %2 BEGIN %3; END").arg(h.name, h.table, asIs),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_U AFTER UPDATE ON %2 BEGIN %3; %4; END")
                .arg(h.name, h.table, asIs, asWas),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_D AFTER DELETE ON %2 BEGIN %3; END").arg(h.name, h.table, asWas) };
    // On PostgreSQL one function serves the three events and tells them apart by TG_OP. The
    // function must exist before the trigger that names it, and the old trigger is dropped first
    // so that CREATE TRIGGER does not collide with it. The result of an AFTER row trigger is
    // ignored, hence RETURN NULL.
    return { QStringLiteral("CREATE OR REPLACE FUNCTION %1_F() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                            " IF TG_OP <> 'DELETE' THEN %2; END IF; IF TG_OP <> 'INSERT' THEN %3; END IF; RETURN NULL; END $$")
                 .arg(h.name, asIs, asWas),
        QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(h.name, h.table),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE ON %2 FOR EACH ROW EXECUTE FUNCTION %1_F()")
            .arg(h.name, h.table) };
}

const TableDef* SchemaRegistry::find(const QString& table) const
{
    for (const TableDef& t : tables_)
        if (t.name().compare(table, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

namespace {

// The advisory lock of schema changes on PostgreSQL ("QVSCHEMA").
const QString kSchemaLockKey = QStringLiteral("5860963513509694785");

} // namespace

namespace {

// What an older database lacks of a table's layout beyond new indexes: the
// stored key columns, filled from their sources in one statement, and the
// indexes this layout dropped.
void upgradeTable(Connection& c, const TableDef& t)
{
    const Dialect& d = c.dialect();
    for (const QString& index : t.droppedIndexes())
        c.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(index));
    // A key column already there is taken as filled and skipped, so the UPDATE over the whole
    // table runs only once. ensureSchema calls this before it makes the indexes, since one of them
    // may be on the new column.
    for (const TableDef::PlainKey& k : t.plainKeys()) {
        if (d.columnExists(c, t.name(), k.key))
            continue;
        // The column is found because plainKey() declares it together with the pair.
        const Column* col = t.column(k.key);
        c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(t.name(), d.ident(k.key), sqlType(*col, d)));
        // The server works out the key for the old rows, while rows.cpp works it out with
        // plainKey() for each later write. The two must agree on the text, or old and new rows
        // would not compare alike.
        c.exec(QStringLiteral("UPDATE %1 SET %2 = %3").arg(t.name(), d.ident(k.key), d.plainText(d.ident(k.source))));
    }
}

// The hooks of the registry whose tables it has.
QList<RowHook> usableHooks(const SchemaRegistry& registry)
{
    QList<RowHook> out;
    // A registry holding only some of the tables thus makes no trigger that reaches for a table it
    // does not declare.
    for (const RowHook& h : registry.hooks())
        if (registry.find(h.table) && registry.find(h.target))
            out << h;
    return out;
}

// The names of the hooks the database has, lower case. On SQLite a hook is
// three triggers, and it is there only when all three are.
QSet<QString> installedHooks(Connection& c)
{
    QSet<QString> names;
    // Names are lowered because the callers look them up with toLower(). On PostgreSQL the
    // internal triggers, such as those behind foreign keys, are left out, and each remaining name
    // is a hook by itself.
    Query q(c,
        c.engine() == Engine::SQLite
            ? QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'trigger'")
            : QStringLiteral("SELECT lower(t.tgname) FROM pg_trigger t JOIN pg_class r ON r.oid = t.tgrelid"
                             " WHERE NOT t.tgisinternal AND r.relnamespace = current_schema()::regnamespace"));
    q.exec();
    while (q.next())
        names << q.value(0).toString();
    if (c.engine() != Engine::SQLite)
        return names;
    QSet<QString> hooks;
    // For example saldo_i, saldo_u and saldo_d together give the hook "saldo". With one of them
    // gone the hook counts as missing, and ensureSchema runs its statements again, where IF NOT
    // EXISTS passes over the two still there.
    for (const QString& name : std::as_const(names)) {
        if (!name.endsWith(QLatin1String("_i")))
            continue;
        const QString hook = name.chopped(2);
        if (names.contains(hook + QStringLiteral("_u")) && names.contains(hook + QStringLiteral("_d")))
            hooks << hook;
    }
    return hooks;
}

} // namespace

// Returns the names of the tables it created, not of those it upgraded. Tables, seed rows and
// hooks share one transaction that commits at the very end.
QStringList ensureSchema(Connection& c, const SchemaRegistry& registry, QStringList* indexesLeftOut)
{
    QStringList created;
    Transaction tx(c);
    // SQLite's BEGIN IMMEDIATE already keeps a second desk out until the commit.
    if (c.engine() == Engine::PostgreSQL)
        c.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLockKey));
    QList<const TableDef*> seeded;
    for (const TableDef& t : registry.tables()) {
        if (c.dialect().tableExists(c, t.name())) {
            upgradeTable(c, t);
            // Indexes declared after the table was made.
            for (const IndexDef& ix : t.indexes()) {
                QString why;
                // An index may be refused by rows already there, such as duplicates under a unique
                // one. attempt() keeps that failure from ending the whole upgrade, and the reason
                // goes to indexesLeftOut when the caller passed a list. schemaComplete goes on
                // answering false while the index is absent.
                if (!attempt(
                        c, [&] { c.exec(t.indexStatement(c.dialect(), ix, true)); }, &why)
                    && indexesLeftOut)
                    *indexesLeftOut << ix.name + QStringLiteral(": ") + why;
            }
            continue;
        }
        // A new table has no rows to conflict with, so a failure here is not caught and stops the
        // run.
        for (const QString& sql : t.createStatements(c.dialect()))
            c.exec(sql);
        created << t.name();
        if (t.seeder())
            seeded << &t;
    }
    // Seeders wait until every table exists, so one may write to tables declared after its own.
    // They run before the missing hooks are installed, so those do not fire for the first rows.
    for (const TableDef* t : seeded)
        t->seeder()(c);
    const QSet<QString> hooks = installedHooks(c);
    // A hook is judged by its name alone; its action is not compared with the trigger in the
    // database.
    for (const RowHook& h : usableHooks(registry))
        if (!hooks.contains(h.name.toLower()))
            for (const QString& sql : hookStatements(c.dialect(), h))
                c.exec(sql);
    tx.commit();
    return created;
}

// Only reads, and stops at the first difference. Tables and indexes are fetched once as lower-case
// sets, while key columns and hooks need further queries. Of the columns only the stored keys are
// looked at.
bool schemaComplete(Connection& c, const SchemaRegistry& registry)
{
    QSet<QString> tables, indexes;
    for (const QString& t : c.dialect().tables(c))
        tables << t.toLower();
    Query q(c,
        c.engine() == Engine::SQLite
            ? QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'index'")
            : QStringLiteral("SELECT lower(indexname) FROM pg_indexes WHERE schemaname = current_schema()"));
    q.exec();
    while (q.next())
        indexes << q.value(0).toString();
    for (const TableDef& t : registry.tables()) {
        if (!tables.contains(t.name().toLower()))
            return false;
        for (const IndexDef& ix : t.indexes())
            if (!indexes.contains(ix.name.toLower()))
                return false;
        // An index the layout gave up counts against the database too, since ensureSchema has yet
        // to drop it.
        for (const QString& dropped : t.droppedIndexes())
            if (indexes.contains(dropped.toLower()))
                return false;
        for (const TableDef::PlainKey& k : t.plainKeys())
            if (!c.dialect().columnExists(c, t.name(), k.key))
                return false;
    }
    const QSet<QString> hooks = installedHooks(c);
    for (const RowHook& h : usableHooks(registry))
        if (!hooks.contains(h.name.toLower()))
            return false;
    return true;
}

// Puts the whole declared layout into one text, so that two layouts can be compared without a
// database. The order of registration is part of it. Seeders are not, so a change to first rows
// alone leaves the text as it was.
QString declarationText(const Dialect& d, const SchemaRegistry& registry)
{
    QStringList parts;
    for (const TableDef& t : registry.tables()) {
        parts << t.createStatements(d);
        // The CREATE statements show a key column but not its source, and show nothing of dropped
        // indexes, so both are written out here.
        for (const TableDef::PlainKey& k : t.plainKeys())
            parts << QStringLiteral("key %1.%2 = %3").arg(t.name(), k.key, k.source);
        for (const QString& dropped : t.droppedIndexes())
            parts << QStringLiteral("drop %1").arg(dropped);
    }
    for (const RowHook& h : usableHooks(registry))
        parts << hookStatements(d, h);
    return parts.join(u'\n');
}

namespace {

// What the catalogue holds now, in one value that changes with any table,
// column, index or trigger made or dropped. SQLite counts every change of its
// schema itself (scratch tables live in a schema of their own and count
// nowhere); PostgreSQL's is summed up from the catalogue of the schema.
QString catalogueNow(Engine engine)
{
    if (engine == Engine::SQLite)
        return QStringLiteral("(SELECT schema_version FROM pragma_schema_version)");
    // Each table or index gives a line such as "r:alunos:12", its kind, name and number of live
    // columns, so adding a column turns it into "r:alunos:13". Sorting inside string_agg keeps the
    // digest the same whatever order the server reads the rows in.
    return QStringLiteral(
        "(SELECT md5(string_agg(x, ',' ORDER BY x)) FROM ("
        " SELECT c.relkind::text || ':' || c.relname || ':' || (SELECT count(*) FROM pg_attribute a"
        "  WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped) AS x"
        " FROM pg_class c WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'p', 'i')"
        " UNION ALL SELECT 't:' || t.tgname FROM pg_trigger t JOIN pg_class r ON r.oid = t.tgrelid"
        "  WHERE NOT t.tgisinternal AND r.relnamespace = current_schema()::regnamespace) f)");
}

} // namespace

// True only when the stored version is the one asked for and the catalogue is still as it was when
// stamped. A table changed by hand since then therefore gives false, even with the right version.
bool schemaAtVersion(Connection& c, const QString& version)
{
    bool at = false;
    const auto read = [&] {
        Query q(c, QStringLiteral("SELECT VERSAO, CATALOGO, %1 FROM VersaoEsquema").arg(catalogueNow(c.engine())));
        at = q.first() && q.value(0).toString() == version && q.value(1).toString() == q.value(2).toString();
    };
    try {
        // A statement that fails would end PostgreSQL's transaction.
        if (c.engine() == Engine::PostgreSQL && c.transactionDepth() > 0)
            attempt(c, read);
        else
            read();
    } catch (const DbError&) {
        return false; // no row kept yet: the checks tell
    }
    return at;
}

void stampSchema(Connection& c, const QString& version)
{
    Transaction tx(c);
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS VersaoEsquema (VERSAO VARCHAR(64), CATALOGO VARCHAR(64))"));
    // Read after the table is there: making it changes the catalogue too.
    const QString catalogue = c.scalar(QStringLiteral("SELECT ") + catalogueNow(c.engine())).toString();
    // The table holds a single row, which is why schemaAtVersion can read the first one without a
    // condition.
    c.exec(QStringLiteral("DELETE FROM VersaoEsquema"));
    c.exec(QStringLiteral("INSERT INTO VersaoEsquema (VERSAO, CATALOGO) VALUES (:V, :C)"),
        { { QStringLiteral(":V"), version }, { QStringLiteral(":C"), catalogue } });
    tx.commit();
}

// Holds the lock for the life of the object. PostgreSQL takes a lock of the session, so
// transactions may come and go under it. SQLite holds one transaction open instead, and what is
// done meanwhile belongs to that.
SchemaLock::SchemaLock(Connection& c)
    : c_(c)
{
    // An upgrade may take long, and so may another desk's that this one waits for.
    if (c_.engine() == Engine::PostgreSQL) {
        // The limits are lifted before the lock is asked for, or the wait itself could be cut
        // short. The lambda captures nothing and works on the connection it is given, because
        // KeptInSession holds on to it after the constructor returns.
        const auto take = [](Connection& c) {
            setTimeLimits(c, {});
            c.exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kSchemaLockKey));
        };
        take(c_);
        kept_ = std::make_unique<KeptInSession>(c_, take);
    } else
        tx_ = std::make_unique<Transaction>(c_);
}

SchemaLock::~SchemaLock()
{
    // kept_ holds the lambda that takes the lock, so it is let go before the lock is released.
    kept_.reset();
    // A destructor must not let an exception out, as that would end the program. On SQLite the
    // commit happens here, so the work done under the lock is not final until the object goes.
    try {
        if (tx_)
            tx_->commit();
        else
            c_.exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kSchemaLockKey));
        if (c_.engine() == Engine::PostgreSQL)
            setTimeLimits(c_, defaultTimeLimits());
    } catch (const DbError&) {
        // A lost connection has let go of the lock with the session.
    }
}

// Each spec carries its first value as text, and the declared type decides how it is read: "5" for
// an int is bound as the number 5, and a date is read in ISO form. At least one spec must have a
// first value, since an INSERT needs a column.
void insertFirstRow(Connection& c, const QString& table, const ColumnSpec* specs, std::size_t count)
{
    Values values;
    for (std::size_t i = 0; i < count; ++i) {
        // A column without a first value is left out of the INSERT, so the database gives it its
        // default or NULL.
        if (!specs[i].first)
            continue;
        const QString name = QString::fromUtf8(specs[i].name);
        const QString text = QString::fromUtf8(specs[i].first);
        const Column col = parseColumn(name, QString::fromUtf8(specs[i].type));
        QVariant v;
        switch (col.type) {
        case ColumnType::SmallInt:
        case ColumnType::Int:
        case ColumnType::BigInt:
        case ColumnType::Bit:
            v = text.toLongLong();
            break;
        case ColumnType::Float:
        case ColumnType::Money:
            v = text.toDouble();
            break;
        case ColumnType::Date:
            v = QDate::fromString(text, Qt::ISODate);
            break;
        // Texts go in as they are, and so do date-times, which the database reads for itself.
        default:
            v = text;
            break;
        }
        values.append({ name, v });
    }
    insertRow(c, table, values);
}

namespace {

// The making or dropping of a scratch table. On PostgreSQL, outside a
// transaction, its statements go in one exchange, which the server runs as one
// transaction, and its commit does not wait for the server's disk: the table
// lasts no longer than the session, so a commit lost when the server stops
// loses nothing (waiting for the disk took tens of ms on a busy server).
// Inside a transaction, or with a posting's writes held to go with the next
// exchange, they are statements of it, committed with it.
void scratchStatements(Connection& c, const QStringList& statements)
{
    // SET LOCAL would otherwise reach the caller's whole transaction and loosen its commit as
    // well, so here the statements run one by one without it.
    if (c.engine() != Engine::PostgreSQL || c.transactionDepth() > 0 || HeldWrites::of(c).holding()) {
        for (const QString& sql : statements)
            c.exec(sql);
        return;
    }
    // queries owns the objects and together only points to them. Each sits behind its own
    // unique_ptr, so its address stays the same while the vector grows, and all live until
    // execTogether returns.
    std::vector<std::unique_ptr<Query>> queries;
    QList<Query*> together;
    // The setting goes first because it has to be in force when the exchange commits, and LOCAL
    // ends it with that transaction.
    for (const QString& sql : QStringList { QStringLiteral("SET LOCAL synchronous_commit TO OFF") } + statements) {
        queries.push_back(std::make_unique<Query>(c, sql));
        together << queries.back().get();
    }
    execTogether(together);
}

} // namespace

void createScratchTable(Connection& c, const TableDef& table)
{
    // The drop clears a table of the same name left by earlier work in this session, so the
    // creation starts empty. The true asks createStatements for the scratch form, indexes
    // included.
    scratchStatements(c, QStringList { c.dialect().dropScratch(table.name()) } + table.createStatements(c.dialect(), true));
}

// columns is put after the name unchanged, so it must bring its own brackets, as in "(ID INTEGER,
// NOME TEXT)".
void createScratchTable(Connection& c, const QString& name, const QString& columns)
{
    scratchStatements(c, { c.dialect().dropScratch(name), c.dialect().createScratchPrefix() + name + u' ' + columns });
}

void dropScratchTable(Connection& c, const QString& name)
{
    scratchStatements(c, { c.dialect().dropScratch(name) });
}

} // namespace qv::db
