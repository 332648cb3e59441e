#pragma once
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "support/safolder.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace qv::test {

// The engine this test run uses: QV_TEST_ENGINE=sqlite (default) or
// postgresql, the server given by QV_PG_HOST (a socket folder or host),
// QV_PG_PORT and QV_PG_USER.
db::Engine testEngine();
// 0 when the engine can be used; 77 (skipped) when PostgreSQL was asked for
// but no server was given; 1 when QV_REQUIRE_PG says it must be there.
int checkTestEngine();
void releaseTestDatabases();
// A superuser connection to the PostgreSQL server of the run (its "postgres" database).
std::unique_ptr<db::Connection> postgresAdmin();

// A fresh database with the whole schema and its first rows for every test,
// on the run's engine, reached through a data-link file in a fresh SA folder
// (QUORVALE_SA points at it for the test's duration).
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    db::Connection& db() { return *db_; }
    db::Engine engine() const { return link_.engine; }
    const db::DataLink& link() const { return link_; }
    QString saDir() const { return sa_->path(); }
    // Another connection to the same database, as a second workstation has.
    std::unique_ptr<db::Connection> openConnection(const QString& purpose = QStringLiteral("second"));
    // Say so when a test changed the layout of registered tables, so that the
    // next test starts from a clean schema again.
    static void schemaChanged();

private:
    std::unique_ptr<QTemporaryDir> sa_;
    std::optional<SaPointedAt> saPointed_;
    db::DataLink link_;
    std::unique_ptr<db::Connection> db_;
};

// A database of its own beside the test's, on the run's engine: a file in
// folder, or another database of the same server; with the registry's tables.
// Dropped when it goes.
class SideDatabase {
public:
    SideDatabase(db::Engine engine, const QString& folder, const QString& name,
        const db::SchemaRegistry& registry = db::SchemaRegistry::global());
    ~SideDatabase();
    SideDatabase(const SideDatabase&) = delete;
    SideDatabase& operator=(const SideDatabase&) = delete;
    db::Connection& db() { return *c_; }
    const db::DataLink& link() const { return link_; }

private:
    QString serverDatabase_;
    db::DataLink link_;
    std::unique_ptr<db::Connection> c_;
};

// The steps SQLite's statements took through whole tables or indexes while
// `run` ran on c: what shows a look-up that reads everything.
int sqliteFullScanSteps(db::Connection& c, const std::function<void()>& run);
// The statements SQLite ran on c while `run` ran, in their order.
QStringList sqliteStatements(db::Connection& c, const std::function<void()>& run);

// Every row of the tables, one text each ("table v1|v2|..."), each table's rows
// sorted: what a failed write must leave exactly as it found.
QStringList tableRows(db::Connection& c, const QStringList& tables);

// One engine's value as the other's: dates as yyyy-mm-dd, amounts with two
// decimals or none when whole.
QString cellText(const QVariant& v);
// The rows of a query, each one text of its cells so written, joined by "|".
QStringList queryRows(db::Connection& c, const QString& sql, const db::Params& params = {});
// The same with each cell's text as the engine's driver gives it.
QString driverText(const QVariant& v);
QStringList driverRows(db::Connection& c, const QString& sql);
// Runs the query and gives its rows, each cell written by `cell`, joined by "|".
QStringList everyRow(db::Query& q, QString (*cell)(const QVariant&) = driverText);
// The lines of the engine's plan for a statement; on PostgreSQL with
// sequential scans priced out, so that a small table still shows whether an
// index could serve it.
QStringList queryPlan(db::Connection& c, const QString& sql, const db::Params& params = {});

// Overwrites a page in the middle of a table's rows in an embedded database,
// as a bad disk sector leaves it. The table must fill a few pages.
void damageTable(const QString& file, const QString& table);

// While it lives, the statements the queries of c run, in their order (the
// values bound left out): what a test counts of a window's reads.
class StatementLog {
public:
    explicit StatementLog(db::Connection& c);
    ~StatementLog();
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;
    QStringList statements;
    // Those that name the text.
    QStringList naming(const QString& text) const { return statements.filter(text, Qt::CaseInsensitive); }

private:
    db::Connection& c_;
};

// While it lives, what reaches the exception log is kept here instead of
// failing the test; the file is written as always.
class LoggedErrors {
public:
    LoggedErrors();
    ~LoggedErrors();
    LoggedErrors(const LoggedErrors&) = delete;
    LoggedErrors& operator=(const LoggedErrors&) = delete;
    const QStringList& lines() const { return lines_; }
    void clear() { lines_.clear(); }

private:
    QStringList lines_;
    std::function<void(const QString&)> previous_;
};

} // namespace qv::test
