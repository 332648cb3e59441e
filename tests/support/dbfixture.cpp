#include "support/dbfixture.h"

#include <QRegularExpression>
#include <cmath>

#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "shell/application.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlRecord>
#include <sqlite3.h>
#include <QFile>

namespace qv::test {
namespace {

struct State {
    std::unique_ptr<QTemporaryDir> templateDir;
    QString sqliteTemplate;
    QString pgDatabase;
    bool pgSchemaDirty = false;
};

State& state()
{
    static State s;
    return s;
}

db::DataLink pgLink(const QString& database)
{
    db::DataLink l;
    l.engine = db::Engine::PostgreSQL;
    l.host = qEnvironmentVariable("QV_PG_HOST");
    l.port = qEnvironmentVariableIntValue("QV_PG_PORT");
    if (l.port == 0)
        l.port = 5432;
    l.user = qEnvironmentVariable("QV_PG_USER", QStringLiteral("postgres"));
    l.database = database;
    return l;
}

QString sqliteTemplate()
{
    State& s = state();
    if (s.sqliteTemplate.isEmpty()) {
        s.templateDir = std::make_unique<QTemporaryDir>();
        const QString file = s.templateDir->filePath(QStringLiteral("template.db"));
        {
            auto c = db::Connection::open(db::DataLink::sqlite(file), QStringLiteral("template"), db::CreateIfMissing::Yes);
            db::ensureSchema(*c);
            c->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        s.sqliteTemplate = file;
    }
    return s.sqliteTemplate;
}

void recreatePgSchema(db::Connection& c)
{
    db::Transaction tx(c);
    for (const QString& t : c.dialect().tables(c))
        c.exec(QStringLiteral("DROP TABLE %1 CASCADE").arg(t));
    tx.commit();
    db::ensureSchema(c);
}

// Empties every table and writes the first rows again: far quicker than a
// new database per test.
void resetPgDatabase(db::Connection& c)
{
    State& s = state();
    if (s.pgSchemaDirty) {
        recreatePgSchema(c);
        s.pgSchemaDirty = false;
        return;
    }
    const auto& registry = db::SchemaRegistry::global();
    db::Transaction tx(c);
    for (const QString& t : c.dialect().tables(c)) {
        const db::TableDef* def = registry.find(t);
        if (!def) {
            c.exec(QStringLiteral("DROP TABLE %1 CASCADE").arg(t));
            continue;
        }
        c.exec(QStringLiteral("DELETE FROM %1").arg(t));
        for (const db::Column& col : def->columns())
            if (col.type == db::ColumnType::Identity)
                c.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 RESTART WITH 1").arg(t, col.name));
    }
    const QStringList created = db::ensureSchema(c);
    for (const db::TableDef& t : registry.tables())
        if (t.seeder() && !created.contains(t.name()))
            t.seeder()(c);
    tx.commit();
}

QString pgDatabase()
{
    State& s = state();
    if (s.pgDatabase.isEmpty()) {
        const QString name = QStringLiteral("qvt_%1").arg(QCoreApplication::applicationPid());
        {
            auto admin = db::Connection::open(pgLink(QStringLiteral("postgres")), QStringLiteral("admin"));
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
            admin->exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
        }
        s.pgDatabase = name;
        auto c = db::Connection::open(pgLink(name), QStringLiteral("setup"));
        db::ensureSchema(*c);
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

void releaseTestDatabases()
{
    State& s = state();
    if (!s.pgDatabase.isEmpty()) {
        try {
            auto admin = db::Connection::open(pgLink(QStringLiteral("postgres")), QStringLiteral("admin"));
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(s.pgDatabase));
        } catch (const db::DbError&) {
        }
        s.pgDatabase.clear();
    }
    s.templateDir.reset();
}

std::unique_ptr<db::Connection> postgresAdmin() { return db::Connection::open(pgLink(QStringLiteral("postgres")), QStringLiteral("admin")); }

void DbTest::schemaChanged() { state().pgSchemaDirty = true; }

void DbTest::SetUp()
{
    sa_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(sa_->isValid());
    previousSa_ = qgetenv("QUORVALE_SA");
    qputenv("QUORVALE_SA", sa_->path().toLocal8Bit());

    if (testEngine() == db::Engine::SQLite) {
        const QString file = sa_->filePath(QStringLiteral("Quorvale.db"));
        ASSERT_TRUE(QFile::copy(sqliteTemplate(), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        link_ = db::DataLink::sqlite(QStringLiteral("Quorvale.db"));
        ASSERT_TRUE(link_.write(sa_->filePath(QStringLiteral("Quorvale.udl"))));
        link_.file = file;
        db_ = db::Connection::open(link_);
    } else {
        link_ = pgLink(pgDatabase());
        ASSERT_TRUE(link_.write(sa_->filePath(QStringLiteral("Quorvale.udl"))));
        db_ = db::Connection::open(link_);
        resetPgDatabase(*db_);
    }
}

void DbTest::TearDown()
{
    db_.reset();
    if (previousSa_.isNull())
        qunsetenv("QUORVALE_SA");
    else
        qputenv("QUORVALE_SA", previousSa_);
    sa_.reset();
}

std::unique_ptr<db::Connection> DbTest::openConnection(const QString& purpose) { return db::Connection::open(link_, purpose); }

namespace {

// `each` with every statement SQLite finished on c while `run` ran.
void eachSqliteStatement(db::Connection& c, const std::function<void()>& run, const std::function<void(sqlite3_stmt*)>& each)
{
    const auto profile = [](unsigned, void* context, void* statement, void*) {
        (*static_cast<const std::function<void(sqlite3_stmt*)>*>(context))(static_cast<sqlite3_stmt*>(statement));
        return 0;
    };
    sqlite3* h = *static_cast<sqlite3* const*>(c.database().driver()->handle().data());
    sqlite3_trace_v2(h, SQLITE_TRACE_PROFILE, profile, const_cast<std::function<void(sqlite3_stmt*)>*>(&each));
    run();
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
}

} // namespace

QStringList tableRows(db::Connection& c, const QStringList& tables)
{
    QStringList out;
    for (const QString& table : tables) {
        db::Query q(c, QStringLiteral("SELECT * FROM ") + table);
        q.exec();
        QStringList rows;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            rows << table + u' ' + cols.join(u'|');
        }
        rows.sort();
        out += rows;
    }
    return out;
}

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

QStringList queryRows(db::Connection& c, const QString& sql, const db::Params& params)
{
    db::Query q(c, sql);
    q.bind(params);
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << cellText(q.value(i));
        out << cells.join(u'|');
    }
    return out;
}

int sqliteFullScanSteps(db::Connection& c, const std::function<void()>& run)
{
    int scanned = 0;
    eachSqliteStatement(c, run, [&](sqlite3_stmt* s) { scanned += sqlite3_stmt_status(s, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0); });
    return scanned;
}

QStringList sqliteStatements(db::Connection& c, const std::function<void()>& run)
{
    QStringList texts;
    eachSqliteStatement(c, run, [&](sqlite3_stmt* s) { texts << QString::fromUtf8(sqlite3_sql(s)); });
    return texts;
}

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
    ASSERT_TRUE(f.seek((pages[pages.size() / 2] - 1) * pageSize));
    f.write(QByteArray(int(pageSize), '\xA5'));
}

SideDatabase::SideDatabase(db::Engine engine, const QString& folder, const QString& name, const db::SchemaRegistry& registry)
    : link_(db::DataLink::sqlite(folder + u'/' + name + QStringLiteral(".db")))
{
    if (engine == db::Engine::PostgreSQL) {
        serverDatabase_ = QStringLiteral("qvt_%1_%2").arg(name.toLower()).arg(QCoreApplication::applicationPid());
        auto admin = postgresAdmin();
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(serverDatabase_));
        admin->exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(serverDatabase_));
        link_ = admin->dataLink();
        link_.database = serverDatabase_;
    }
    c_ = db::Connection::open(link_, name, db::CreateIfMissing::Yes);
    db::ensureSchema(*c_, registry);
}

SideDatabase::~SideDatabase()
{
    c_.reset();
    if (!serverDatabase_.isEmpty())
        postgresAdmin()->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(serverDatabase_));
}

LoggedErrors::LoggedErrors()
    : previous_(shell::exceptionlog::setObserver([this](const QString& line) { lines_ << line; }))
{
}

LoggedErrors::~LoggedErrors() { shell::exceptionlog::setObserver(std::move(previous_)); }

} // namespace qv::test
