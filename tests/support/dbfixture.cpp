/*
 * Gives each test a database with a known schema and first rows, and helpers that show rows,
 * statements and plans as text. On SQLite a template file is built once per process and copied for
 * each test. On PostgreSQL the process has one database, copied from a template kept on the server
 * and put back in order before each test. DbTest::SetUp drives both paths through the process-wide
 * State, which holds the template path, the reset session and the print of the untouched schema.
 */
#include "support/dbfixture.h"

#include <QRegularExpression>
#include <cmath>

#include "platform/db/schema.h"
#include "platform/db/statementobserver.h"
#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"
#include "shell/application.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSqlDriver>
#include <QSqlRecord>
#include <sqlite3.h>

namespace qv::test {
namespace {

// One per test process, filled on first need: an empty sqliteTemplate or pgDatabase means that one
// has yet to be made.
struct State {
    std::unique_ptr<QTemporaryDir> templateDir;
    QString sqliteTemplate;
    QString pgDatabase;
    // Set by schemaChanged. resetPgDatabase clears it only after the tables are built anew, so a
    // rebuild that throws is tried again.
    bool pgSchemaDirty = false;
    QString pgSchemaPrint;
    // Kept for the whole run: a new session would read the catalogue afresh for every test.
    std::unique_ptr<db::Connection> pgReset;
    // Whether that session holds the reset's look at the tables, planned once.
    bool pgProbePrepared = false;
};

State& state()
{
    static State s;
    return s;
}

const QString kResetSession = QStringLiteral("testreset");
// Every test process must use the same key, or two could build the template at once. PostgreSQL
// keeps advisory locks per database, which works here because postgresAdmin connects each process
// to "postgres".
constexpr qint64 kTemplateLockKey = 7301142250011;

db::DataLink pgLink(const QString& database)
{
    db::DataLink l;
    l.engine = db::Engine::PostgreSQL;
    l.host = qEnvironmentVariable("QV_PG_HOST");
    l.port = qEnvironmentVariableIntValue("QV_PG_PORT");
    // The value is 0 when QV_PG_PORT is unset or not a number.
    if (l.port == 0)
        l.port = 5432;
    l.user = qEnvironmentVariable("QV_PG_USER", QStringLiteral("postgres"));
    l.database = database;
    return l;
}

// A new database of that name on the run's server (one left by an earlier run
// is dropped first), a copy of source.
void createPgDatabase(db::Connection& admin, const QString& name, const QString& source = QStringLiteral("template0"))
{
    // Copying the files is quicker than logging every page of so small a database.
    const QString strategy = admin.scalar(QStringLiteral("SHOW server_version_num")).toInt() >= 150000
        ? QStringLiteral(" STRATEGY FILE_COPY")
        : QString();
    // The name goes in unquoted, so the server folds it to lower case, while pgLink connects by
    // the exact name: callers must pass lower case. CREATE DATABASE also fails while another
    // session is connected to the source.
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    admin.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE %2%3").arg(name, source, strategy));
}

// The path is stored only once the build has succeeded. A build that throws leaves it empty, and
// the next call starts over in a new folder.
QString sqliteTemplate()
{
    State& s = state();
    if (s.sqliteTemplate.isEmpty()) {
        s.templateDir = std::make_unique<QTemporaryDir>();
        const QString file = s.templateDir->filePath(QStringLiteral("template.db"));
        {
            auto c = db::Connection::open(db::DataLink::sqlite(file), QStringLiteral("template"), db::CreateIfMissing::Yes);
            db::ensureSchema(*c);
            // SetUp copies this one file, so everything written must have moved out of the
            // write-ahead log first.
            c->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        s.sqliteTemplate = file;
    }
    return s.sqliteTemplate;
}

// What the tables, their columns, defaults, constraints and indexes are: a
// test that changed any of them leaves another print behind.
QString pgSchemaPrint(db::Connection& c)
{
    // Catalogue fields only: printing definitions as text takes longer than a test.
    return c
        .scalar(QStringLiteral(
            "SELECT md5(string_agg(x, ',' ORDER BY x)) FROM ("
            " SELECT c.relname || '.' || a.attname || ':' || a.atttypid || ':' || a.atttypmod || a.attnotnull::text"
            "  || a.attidentity::text || coalesce(d.adbin::text, '') AS x"
            " FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid"
            " LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
            " WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdropped"
            " UNION ALL SELECT c.relname || ':' || t.relname || i.indkey::text || i.indisunique::text"
            "  || coalesce(i.indexprs::text, '') || coalesce(i.indpred::text, '')"
            " FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_class t ON t.oid = i.indrelid"
            " WHERE c.relnamespace = current_schema()::regnamespace"
            " UNION ALL SELECT conrelid::regclass || conname || contype::text || coalesce(conbin::text, '') FROM pg_constraint"
            "  WHERE connamespace = current_schema()::regnamespace) s"))
        .toString();
}

// CASCADE lets the tables go in whatever order the dialect lists them, foreign keys or not. The
// print is taken again because stored default expressions can carry object ids, which differ in
// the new tables.
void recreatePgSchema(db::Connection& c)
{
    db::Transaction tx(c);
    for (const QString& t : c.dialect().tables(c))
        c.exec(QStringLiteral("DROP TABLE %1 CASCADE").arg(t));
    tx.commit();
    db::ensureSchema(c);
    state().pgSchemaPrint = pgSchemaPrint(c);
}

// Empties the tables a test wrote, sets back the numbering it used and writes
// the first rows again, in a few round trips: far quicker than a new database
// or a schema check per test.
void resetPgDatabase(db::Connection& c)
{
    State& s = state();
    const auto& registry = db::SchemaRegistry::global();
    QStringList known, cleanup;
    for (const QString& t : c.dialect().tables(c)) {
        if (registry.find(t))
            known << t;
        else
            cleanup << QStringLiteral("DROP TABLE %1 CASCADE").arg(t);
    }
    // Tables unknown to the registry go before the print is taken; left in place they would change
    // it and force a full rebuild.
    if (!cleanup.isEmpty())
        c.exec(cleanup.join(u';'));
    // A set flag spares the query for the print. After a rebuild nothing a test wrote is left, so
    // there is nothing to empty.
    if (s.pgSchemaDirty || pgSchemaPrint(c) != s.pgSchemaPrint) {
        recreatePgSchema(c);
        s.pgSchemaDirty = false;
        return;
    }
    // Planning a look at a hundred tables took longer than the look: it is
    // planned once per session (the server plans it again after a schema change).
    if (!s.pgProbePrepared) {
        // The probe returns statements as text, not data: a sequence that has been used gives its
        // ALTER SEQUENCE, and a table T with at least one row gives "DELETE FROM T". Untouched
        // tables and sequences give no row and so cost no write.
        QStringList probes { QStringLiteral(
            "SELECT 'ALTER SEQUENCE ' || quote_ident(sequencename) || ' RESTART WITH 1' FROM pg_sequences "
            "WHERE schemaname = current_schema() AND last_value IS NOT NULL") };
        for (const QString& t : known)
            probes << QStringLiteral("SELECT 'DELETE FROM %1' WHERE EXISTS (SELECT 1 FROM %1)").arg(t);
        c.exec(QStringLiteral("PREPARE qv_reset_probe AS ") + probes.join(QStringLiteral(" UNION ALL ")));
        s.pgProbePrepared = true;
    }
    // Emptying and refilling commit together: if a statement or a seeder throws, the tables keep
    // what they held before.
    db::Transaction tx(c);
    db::Query q(c, QStringLiteral("EXECUTE qv_reset_probe"));
    q.exec();
    QStringList statements;
    while (q.next())
        statements << q.value(0).toString();
    if (!statements.isEmpty())
        c.exec(statements.join(u';'));
    // Each registered table that had rows is empty by now, so a seeder cannot double its first
    // rows, and numbering starts from 1 again.
    for (const db::TableDef& t : registry.tables())
        if (t.seeder())
            t.seeder()(c);
    tx.commit();
}

// The session the resets run on, new: what it had prepared is gone with the old one.
void openResetSession(const db::DataLink& link)
{
    state().pgReset = db::Connection::open(link, kResetSession);
    state().pgProbePrepared = false;
}

// A database with the registry's schema and first rows that the run's test
// databases are copied from: building the schema took longer than copying it.
// One per schema, made once by whichever test process comes first.
QString pgTemplate(db::Connection& admin)
{
    // The name follows from the statements for tables and hooks, so a changed schema gets a
    // template of its own. Seeders are not part of it; resetPgDatabase writes their rows afresh
    // before the first test in any case.
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (const db::TableDef& t : db::SchemaRegistry::global().tables())
        hash.addData(t.createStatements(admin.dialect()).join(u';').toUtf8());
    for (const db::RowHook& h : db::SchemaRegistry::global().hooks())
        hash.addData(db::hookStatements(admin.dialect(), h).join(u';').toUtf8());
    const QString name = QStringLiteral("qvt_tpl_") + QString::fromLatin1(hash.result().toHex().left(16));
    // The wait for the lock can last as long as another process takes to build the template.
    const db::UnlimitedTime wait(admin);
    admin.exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kTemplateLockKey));
    if (admin.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :N"), { { QStringLiteral(":N"), name } })
            .toInt()
        == 0) {
        // Built under another name first: a process killed half-way leaves no template behind.
        const QString building = name + QStringLiteral("_%1").arg(QCoreApplication::applicationPid());
        createPgDatabase(admin, building);
        {
            auto c = db::Connection::open(pgLink(building), QStringLiteral("template"));
            db::ensureSchema(*c);
        }
        // The block above has closed its connection by now, as the server refuses to rename a
        // database that is in use. The rename makes the finished template appear under its final
        // name in one step.
        admin.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
    }
    // The lock belongs to the session, so after an exception it is freed when the admin connection
    // closes.
    admin.exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kTemplateLockKey));
    return name;
}

QString pgDatabase()
{
    State& s = state();
    if (s.pgDatabase.isEmpty()) {
        const QString name = QStringLiteral("qvt_%1").arg(QCoreApplication::applicationPid());
        {
            auto admin = postgresAdmin();
            createPgDatabase(*admin, name, pgTemplate(*admin));
        }
        // Stored as soon as the database exists, so that releaseTestDatabases drops it even if a
        // later step throws.
        s.pgDatabase = name;
        openResetSession(pgLink(name));
        // Taken before a test has touched the copy: this is what resetPgDatabase compares with.
        s.pgSchemaPrint = pgSchemaPrint(*s.pgReset);
    }
    return s.pgDatabase;
}

} // namespace

db::Engine testEngine()
{
    return qEnvironmentVariable("QV_TEST_ENGINE").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0
        ? db::Engine::PostgreSQL
        : db::Engine::SQLite;
}

int checkTestEngine()
{
    if (testEngine() != db::Engine::PostgreSQL || !qEnvironmentVariableIsEmpty("QV_PG_HOST"))
        return 0;
    if (!qEnvironmentVariableIsEmpty("QV_REQUIRE_PG")) {
        std::fprintf(stderr, "PostgreSQL tests asked for, but QV_PG_HOST names no server\n");
        return 1;
    }
    std::fprintf(stderr, "no PostgreSQL server given (QV_PG_HOST): skipped\n");
    return 77;
}

// FORCE ends sessions that are still connected. A database error is swallowed; a database left
// behind is dropped by createPgDatabase when a later process gets the same id.
void releaseTestDatabases()
{
    State& s = state();
    s.pgReset.reset();
    if (!s.pgDatabase.isEmpty()) {
        try {
            postgresAdmin()->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(s.pgDatabase));
        } catch (const db::DbError&) {
        }
        s.pgDatabase.clear();
    }
    s.templateDir.reset();
}

std::unique_ptr<db::Connection> postgresAdmin()
{
    return db::Connection::open(pgLink(QStringLiteral("postgres")), QStringLiteral("admin"));
}

// The print covers columns, defaults, indexes and constraints but not triggers, for one, so a test
// that changes something outside it depends on this call. It has no effect on SQLite, where each
// test has its own copy.
void DbTest::schemaChanged()
{
    state().pgSchemaDirty = true;
}

void DbTest::SetUp()
{
    sa_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(sa_->isValid());
    saPointed_.emplace(sa_->path());

    if (testEngine() == db::Engine::SQLite) {
        const QString file = sa_->filePath(QStringLiteral("Quorvale.db"));
        ASSERT_TRUE(QFile::copy(sqliteTemplate(), file));
        // QFile::copy takes over the permissions of the template, so write access is set
        // explicitly.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        link_ = db::DataLink::sqlite(QStringLiteral("Quorvale.db"));
        ASSERT_TRUE(link_.write(sa_->filePath(QStringLiteral("Quorvale.udl"))));
        // The data-link file keeps the bare name, while the fixture's own connections,
        // openConnection included, use the full path.
        link_.file = file;
        db_ = db::Connection::open(link_);
    } else {
        link_ = pgLink(pgDatabase());
        ASSERT_TRUE(link_.write(sa_->filePath(QStringLiteral("Quorvale.udl"))));
        // A reference to the pointer, not to the connection: openResetSession puts a new
        // connection in it, and the second attempt must run on that one. If that attempt throws
        // too, the test fails.
        auto& reset = state().pgReset;
        try {
            resetPgDatabase(*reset);
        } catch (const db::DbError&) {
            // The last test took the session away (a server fault it played).
            openResetSession(link_);
            resetPgDatabase(*reset);
        }
        db_ = db::Connection::open(link_);
    }
}

// The connection closes before its folder is deleted. GoogleTest also calls this after a failed
// assertion in SetUp, when some members are still empty; resetting those does nothing.
void DbTest::TearDown()
{
    db_.reset();
    saPointed_.reset();
    sa_.reset();
}

std::unique_ptr<db::Connection> DbTest::openConnection(const QString& purpose)
{
    return db::Connection::open(link_, purpose);
}

namespace {

// `each` with every statement SQLite finished on c while `run` ran.
void eachSqliteStatement(db::Connection& c, const std::function<void()>& run, const std::function<void(sqlite3_stmt*)>& each)
{
    // SQLite takes a plain function pointer, so the lambda captures nothing and gets `each`
    // through the context argument.
    const auto profile = [](unsigned, void* context, void* statement, void*) {
        (*static_cast<const std::function<void(sqlite3_stmt*)>*>(context))(static_cast<sqlite3_stmt*>(statement));
        return 0;
    };
    sqlite3* h = *static_cast<sqlite3* const*>(c.database().driver()->handle().data());
    // A connection has a single trace callback, so this replaces one set earlier. `each` is called
    // while `run` is still running and must not outlive the call.
    sqlite3_trace_v2(h, SQLITE_TRACE_PROFILE, profile, const_cast<std::function<void(sqlite3_stmt*)>*>(&each));
    run();
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
}

} // namespace

// The query names no order, so the rows are sorted to make two readings comparable. The tables
// stay in the order given.
QStringList tableRows(db::Connection& c, const QStringList& tables)
{
    QStringList out;
    for (const QString& table : tables) {
        QStringList rows;
        for (const QString& row : driverRows(c, QStringLiteral("SELECT * FROM ") + table))
            rows << table + u' ' + row;
        rows.sort();
        out += rows;
    }
    return out;
}

// Dates are tried before decimals. "2024-03-05T10:20:00" becomes "2024-03-05", "12.00" becomes
// "12", "12.3456" becomes "12.35", and "007" stays as it is because it has no decimal point. A
// null gives an empty text.
QString cellText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    const QString text = v.toString();
    static const QRegularExpression decimal(QStringLiteral("^-?\\d+\\.\\d+$")), date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"));
    if (date.match(text).hasMatch())
        return text.left(10);
    if (v.typeId() == QMetaType::Double || decimal.match(text).hasMatch()) {
        const double d = text.toDouble();
        return d == std::floor(d) ? QString::number(qint64(d)) : QString::number(d, 'f', 2);
    }
    return text;
}

// Runs the query itself, so parameters must be bound beforehand and the caller must not have
// executed it.
QStringList everyRow(db::Query& q, QString (*cell)(const QVariant&))
{
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << cell(q.value(i));
        out << cells.join(u'|');
    }
    return out;
}

QString driverText(const QVariant& v)
{
    return v.toString();
}

QStringList queryRows(db::Connection& c, const QString& sql, const db::Params& params)
{
    db::Query q(c, sql);
    q.bind(params);
    return everyRow(q, cellText);
}

QStringList driverRows(db::Connection& c, const QString& sql)
{
    db::Query q(c, sql);
    return everyRow(q, driverText);
}

// Adds up the counters SQLite keeps in each statement that finishes during `run`; a look-up served
// by an index seek adds nothing.
int sqliteFullScanSteps(db::Connection& c, const std::function<void()>& run)
{
    int scanned = 0;
    eachSqliteStatement(c, run, [&](sqlite3_stmt* s) { scanned += sqlite3_stmt_status(s, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0); });
    return scanned;
}

// sqlite3_sql gives the text as prepared, with placeholders in place of the bound values, in the
// order the statements finished.
QStringList sqliteStatements(db::Connection& c, const std::function<void()>& run)
{
    QStringList texts;
    eachSqliteStatement(c, run, [&](sqlite3_stmt* s) { texts << QString::fromUtf8(sqlite3_sql(s)); });
    return texts;
}

// Picks among leaf pages, which hold the rows themselves, and damages one in the middle so that
// rows before and after it stay intact. A failed ASSERT returns from this function only; the
// calling test goes on.
void damageTable(const QString& file, const QString& table)
{
    qint64 pageSize = 0;
    QList<qint64> pages;
    {
        auto c = db::Connection::open(db::DataLink::sqlite(file), QStringLiteral("damage"));
        // Every page in the file itself, none left in the write-ahead log.
        c->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        pageSize = c->scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        db::Query q(*c, QStringLiteral("SELECT pageno FROM dbstat WHERE name = :T AND pagetype = 'leaf' ORDER BY pageno"));
        q.bind(QStringLiteral(":T"), table).exec();
        while (q.next())
            pages << q.value(0).toLongLong();
    }
    ASSERT_GE(pages.size(), 3) << table.toStdString() << " fills too few pages to damage one in the middle";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1. With leaves 5, 9, 12 and 14 and a page size of 4096, index 2
    // picks page 12, which starts at 11 * 4096 = 45056.
    ASSERT_TRUE(f.seek((pages[pages.size() / 2] - 1) * pageSize));
    f.write(QByteArray(int(pageSize), '\xA5'));
}

SideDatabase::SideDatabase(db::Engine engine, const QString& folder, const QString& name, const db::SchemaRegistry& registry)
    : link_(db::DataLink::sqlite(folder + u'/' + name + QStringLiteral(".db")))
{
    if (engine == db::Engine::PostgreSQL) {
        // Lower case for the reason given at createPgDatabase, and the process id keeps parallel
        // runs apart: "Portal" in process 4711 becomes qvt_portal_4711. On SQLite the name stays
        // empty, which tells the destructor that there is nothing to drop.
        serverDatabase_ = QStringLiteral("qvt_%1_%2").arg(name.toLower()).arg(QCoreApplication::applicationPid());
        auto admin = postgresAdmin();
        createPgDatabase(*admin, serverDatabase_);
        link_ = admin->dataLink();
        link_.database = serverDatabase_;
    }
    c_ = db::Connection::open(link_, name, db::CreateIfMissing::Yes);
    db::ensureSchema(*c_, registry);
}

// The own connection closes before the drop. On SQLite the file stays in the folder, whose owner
// removes it.
SideDatabase::~SideDatabase()
{
    c_.reset();
    if (!serverDatabase_.isEmpty())
        postgresAdmin()->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(serverDatabase_));
}

// lines_ is declared before previous_, so the list exists by the time the observer that writes to
// it is installed. Nested objects must end in reverse order for the right observer to come back.
LoggedErrors::LoggedErrors()
    : previous_(shell::exceptionlog::setObserver([this](const QString& line) { lines_ << line; }))
{
}

LoggedErrors::~LoggedErrors()
{
    shell::exceptionlog::setObserver(std::move(previous_));
}

StatementLog::StatementLog(db::Connection& c)
    : c_(c)
{
    db::setStatementObserver(c, [this](const QString& sql, const db::Params&) { statements << sql; });
}

// Leaves the connection without an observer rather than restoring an earlier one, so logs on one
// connection do not nest. The connection must outlive the log.
StatementLog::~StatementLog()
{
    db::setStatementObserver(c_, nullptr);
}

QStringList queryPlan(db::Connection& c, const QString& sql, const db::Params& params)
{
    const bool sqlite = c.engine() == db::Engine::SQLite;
    // This is a setting of the whole session, so it is switched on again below; otherwise later
    // queries on c would be planned differently too.
    if (!sqlite)
        c.exec(QStringLiteral("SET enable_seqscan = off"));
    db::Query q(c, (sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql);
    q.bind(params);
    q.exec();
    // SQLite gives the readable step in the fourth column, PostgreSQL the whole line in its only
    // one. The statement is planned but not run.
    QStringList lines;
    while (q.next())
        lines << q.value(sqlite ? 3 : 0).toString();
    if (!sqlite)
        c.exec(QStringLiteral("SET enable_seqscan = on"));
    return lines;
}

} // namespace qv::test
