/*
 * Holds what the command-line tools share: finding the database from the arguments, opening it,
 * showing progress on stderr and inserting rows in bulk. databaseChoice() turns the arguments into
 * a choice that openDatabase() then opens. A RowWriter prepares its INSERT once and collects rows
 * until a statement is full; what is left over is written only by flush(), so the caller has to
 * call it when the rows end.
 */
#include "toolsupport.h"

#include <QFileInfo>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace qv::tools {

QString optionValue(const QStringList& args, const QString& option, const QString& fallback)
{
    // The first occurrence of the option counts, and the argument after it is taken whatever it
    // looks like; an option at the very end has no value and gives the fallback.
    const qsizetype i = args.indexOf(option);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

std::optional<DatabaseChoice> databaseChoice(const QStringList& args, bool mayCreate, QString* error)
{
    const QString link = optionValue(args, QStringLiteral("--link"));
    const QString file = optionValue(args, QStringLiteral("--sqlite"));
    // The two are equal when both are given or both are missing, so one test refuses either case.
    if (link.isEmpty() == file.isEmpty()) {
        *error = QStringLiteral("give either --link FILE.udl or --sqlite FILE.db");
        return std::nullopt;
    }
    DatabaseChoice choice;
    if (!link.isEmpty()) {
        const std::optional<db::DataLink> read = db::DataLink::read(link, error);
        if (!read)
            return std::nullopt;
        choice.link = *read;
        return choice;
    }
    if (!mayCreate && !QFileInfo::exists(file)) {
        *error = file + QStringLiteral(": no such database file");
        return std::nullopt;
    }
    choice.link = db::DataLink::sqlite(QFileInfo(file).absoluteFilePath());
    choice.createFile = mayCreate;
    return choice;
}

std::unique_ptr<db::Connection> openDatabase(const DatabaseChoice& choice)
{
    return db::Connection::open(
        choice.link, QStringLiteral("main"), choice.createFile ? db::CreateIfMissing::Yes : db::CreateIfMissing::No);
}

// A total of 0 is raised to 1, as step() divides by it.
Progress::Progress(QString stage, qint64 total)
    : stage_(std::move(stage))
    , total_(qMax<qint64>(total, 1))
    , tty_(isatty(2))
{
    clock_.start();
}

void Progress::step(qint64 done)
{
    const int tenth = int(done * 10 / total_);
    const qint64 now = clock_.elapsed();
    if (tty_) {
        if (now - lastShownMs_ < 200 && done < total_)
            return;
        lastShownMs_ = now;
        std::fprintf(
            stderr, "\r%-22s %3d%%  %lld/%lld  %.1fs", qPrintable(stage_), int(done * 100 / total_), done, total_, now / 1000.0);
        std::fflush(stderr);
        return;
    }
    // Without a terminal a line is written only when the tenth changes: 37 of 120 is tenth 3,
    // printed as 30%, and the next line waits until 48 are done.
    if (tenth == lastTenth_)
        return;
    lastTenth_ = tenth;
    std::fprintf(stderr, "%-22s %3d%%  %lld/%lld  %.1fs\n", qPrintable(stage_), tenth * 10, done, total_, now / 1000.0);
}

void Progress::finish()
{
    const double s = clock_.elapsed() / 1000.0;
    if (tty_)
        std::fprintf(stderr, "\r%-22s 100%%  %lld/%lld  %.1fs\n", qPrintable(stage_), total_, total_, s);
    else if (lastTenth_ < 10)
        std::fprintf(stderr, "%-22s 100%%  %lld/%lld  %.1fs\n", qPrintable(stage_), total_, total_, s);
}

namespace {
// Parameters :p<column> for one row, :p<row>_<column> for several.
QString insertStatement(db::Connection& c, const QString& table, const QStringList& columns, int rows, QStringList* params)
{
    // Two rows of two columns give (:p0_0,:p0_1),(:p1_0,:p1_1), and params gets the names in the
    // same order, on which write() relies.
    QStringList names, tuples;
    for (const QString& column : columns)
        names << c.dialect().ident(column);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int i = 0; i < columns.size(); ++i)
            row << (rows == 1 ? QStringLiteral(":p%1").arg(i) : QStringLiteral(":p%1_%2").arg(r).arg(i));
        *params += row;
        tuples << u'(' + row.join(u',') + u')';
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table, names.join(u','), tuples.join(u','));
}
} // namespace

RowWriter::RowWriter(db::Connection& c, const QString& table, const QStringList& columns, int rowsPerStatement)
    : c_(c)
    , table_(table)
    , columns_(columns)
    , perStatement_(std::max(1, rowsPerStatement))
    , q_(c, insertStatement(c, table, columns, perStatement_, &params_))
{
}

void RowWriter::add(const QVariantList& values)
{
    Q_ASSERT(values.size() == columns_.size());
    if (perStatement_ == 1) {
        for (int i = 0; i < params_.size(); ++i)
            q_.bind(params_.at(i), values.at(i));
        q_.exec();
        ++count_;
        return;
    }
    gathered_.append(values);
    if (gathered_.size() == perStatement_)
        write(q_, params_);
}

void RowWriter::flush()
{
    if (gathered_.isEmpty())
        return;
    if (c_.engine() == db::Engine::SQLite) {
        // Row by row through one statement prepared once: SQLite looks each
        // named value up among all the statement's names, and preparing a new
        // statement of a hundred rows for each rest took half the generator's
        // time. An embedded database has no round trips to save.
        if (!single_) {
            single_.emplace(c_, insertStatement(c_, table_, columns_, 1, &singleParams_));
        }
        // write() sends and clears whatever gathered_ holds, so the rows are moved out first and
        // put back one at a time.
        const QList<QVariantList> rows = std::exchange(gathered_, {});
        for (const QVariantList& row : rows) {
            gathered_ = QList<QVariantList> { row };
            write(*single_, singleParams_);
        }
        return;
    }
    QStringList params;
    // This statement has just as many tuples as there are rows left: 37 gathered out of 100 make
    // one of 37.
    db::Query rest(c_, insertStatement(c_, table_, columns_, int(gathered_.size()), &params));
    write(rest, params);
}

// params: the statement's names, row after row.
void RowWriter::write(db::Query& q, const QStringList& params)
{
    // The names lie flat, so row 2, column 1 of a table three columns wide binds name 2 * 3 + 1 =
    // 7, counting from 0.
    const int width = int(columns_.size());
    for (int r = 0; r < gathered_.size(); ++r)
        for (int i = 0; i < width; ++i)
            q.bind(params.at(r * width + i), gathered_.at(r).at(i));
    q.exec();
    count_ += gathered_.size();
    gathered_.clear();
}

} // namespace qv::tools
