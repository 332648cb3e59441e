#pragma once
#include "platform/db/connection.h"
#include "platform/report/document.h"

#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

namespace qv::report {
class Report;
}

// "Relatório Dinâmico": a statement typed by a user with the right, shown
// as a columnar report of its first eight columns. The statement only reads:
// it must be one SELECT naming no user table, and it runs on a connection of
// its own that cannot write.

namespace qv::reports {

// True for one statement that begins with "SELECT" (its first six characters,
// case aside) and does not name the table Usuarios; string literals, quoted
// names and comments are read as such, so "SELECT 'a;b'" is one statement and
// "SELECT 'usuarios'" names no table.
bool isReadingStatement(const QString& text, db::Engine engine);

// The connection the statements run on: the main connection's database,
// opened read-only (SQLite) or reading inside read-only transactions
// (PostgreSQL, see DynamicRun).
std::unique_ptr<db::Connection> openReportConnection(const db::DataLink& link);

struct DynamicColumn {
    QString name; // pSrtCampo and pSrtDesc: the field and its caption
    int pIntLargura = 0; // characters: a text's declared length; 10 for a date, 15 for a number
    bool date = false;
};

// The first column captioned name; the first column when none is.
int PosCampo(const QList<DynamicColumn>& columns, const QString& name);

// The most characters the eight columns may take together.
inline constexpr int kDynamicMaxWidth = 138;

// The report of the columns: A4 landscape, "Relatório Dinâmico".
std::unique_ptr<report::Report> dynamicLayout(const QList<DynamicColumn>& columns);

// One run of a statement.
struct DynamicRun {
    enum class Outcome { Invalid, Empty, TooWide, Report };
    Outcome outcome = Outcome::Invalid;
    QList<DynamicColumn> columns;
    std::optional<report::Document> document;
    QString error; // what the database said, for the log
};
// Checks, runs and lays the statement out; on PostgreSQL inside BEGIN READ
// ONLY ... ROLLBACK. Never throws: a database error is Invalid.
DynamicRun runDynamic(db::Connection& reading, const QString& statement);

// The columns of a table (its name compared without case) with their declared types, in order.
QList<QPair<QString, QString>> QRYCAMPOS(db::Connection& c, const QString& table);

// The tables a user may start from: all but the users, the settings, the
// scratch tables and the workstations' receipt numbers.
QStringList QRYTABELAS(db::Connection& c);

} // namespace qv::reports
