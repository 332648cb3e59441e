#pragma once
#include "platform/db/connection.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

namespace qv::tools {

// The options both tools share: where the database is.
//   --link FILE    a data-link file (SQLite or PostgreSQL)
//   --sqlite FILE  an SQLite file, created when missing (generator only)
// Returns none and says why in *error.
struct DatabaseChoice {
    db::DataLink link;
    bool createFile = false;
};
std::optional<DatabaseChoice> databaseChoice(const QStringList& args, bool mayCreate, QString* error);
// The value after an option, or fallback when it is absent.
QString optionValue(const QStringList& args, const QString& option, const QString& fallback = QString());

std::unique_ptr<db::Connection> openDatabase(const DatabaseChoice& choice);

// Progress on stderr: a rewritten line on a terminal, a line per tenth otherwise.
class Progress {
public:
    Progress(QString stage, qint64 total);
    void step(qint64 done);
    void finish();

private:
    QString stage_;
    qint64 total_;
    int lastTenth_ = -1;
    bool tty_;
    QElapsedTimer clock_;
    qint64 lastShownMs_ = -1000;
};

// Rows appended to one table through one prepared statement. With
// rowsPerStatement above 1 the rows are gathered into one INSERT of that many
// (a server then takes far fewer round trips); flush() writes what is
// gathered, and must come before the transaction's commit.
class RowWriter {
public:
    RowWriter(db::Connection& c, const QString& table, const QStringList& columns, int rowsPerStatement = 1);
    void add(const QVariantList& values); // in the order of the columns
    void flush();
    qint64 count() const { return count_; }

private:
    void write(db::Query& q, const QStringList& params);

    db::Connection& c_;
    QString table_;
    QStringList columns_;
    int perStatement_;
    QStringList params_; // filled before q_ is made of them
    db::Query q_;
    std::optional<db::Query> single_; // SQLite: a row at a time, for what a flush finds gathered
    QStringList singleParams_;
    QList<QVariantList> gathered_;
    qint64 count_ = 0;
};

} // namespace qv::tools
