/*
 * Runs a SELECT given as text and lays its rows out as a landscape list. runDynamic leads:
 * isReadingStatement checks the text, the query runs on the connection passed in, columnsOf
 * derives the widths from the result, and dynamicLayout builds the page unless the result is empty
 * or too wide. openReportConnection prepares a read-only connection, so the engine applies limits
 * of its own beside the text check. QRYTABELAS and QRYCAMPOS list the tables and fields of a
 * database.
 */
#include "reports/dynamicreport.h"

#include "core/dates.h"
#include "platform/report/listing.h"
#include "platform/report/output.h"
#include "platform/report/report.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

namespace qv::reports {

namespace {

bool isUsers(const QString& name)
{
    return name.compare(QStringLiteral("usuarios"), Qt::CaseInsensitive) == 0;
}

// PostgreSQL functions that run a query or read a file given as text: a
// table name inside their argument would pass unseen.
bool runsText(const QString& name)
{
    // Anchored at both ends, so the whole word has to match: dblink_exec does, my_dblink does not.
    static const QRegularExpression re(QStringLiteral("^(.*_to_xml.*|ts_stat|dblink.*|pg_read_.*|pg_ls_.*|pg_stat_file|lo_.*)$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

// Reads the statement as the engine tokenizes it, far enough to see where it
// ends and which names it uses.
class StatementReader {
public:
    StatementReader(const QString& text, db::Engine engine)
        : t_(text)
        , pg_(engine == db::Engine::PostgreSQL)
    {
    }

    // Walks the text once, each branch consuming a token or a single character. The order of the
    // branches matters: comments are tested before ended, so "SELECT 1; -- x" passes while "SELECT
    // 1; SELECT 2" fails at the second S. The contents of string literals are skipped and not
    // compared with any name.
    bool acceptable()
    {
        bool ended = false;
        while (i_ < t_.size()) {
            const QChar c = t_[i_];
            if (c == u'-' && at(1) == u'-') {
                skipTo(QStringLiteral("\n"));
            } else if (c == u'/' && at(1) == u'*') {
                i_ += 2;
                skipTo(QStringLiteral("*/"));
            } else if (ended) {
                if (!c.isSpace())
                    return false; // a second statement
                ++i_;
            } else if (c == u';') {
                ended = true;
                ++i_;
            } else if (c == u'\'') {
                // On SQLite a backslash is an ordinary character in a string, so only doubled
                // quotes count there.
                literal(pg_ && escapedString());
            } else if (c == u'"' || (!pg_ && (c == u'[' || c == u'`'))) {
                // The prefix was already consumed as ordinary text, hence the look back from the
                // quote.
                if (pg_ && i_ >= 2 && t_.mid(i_ - 2, 2).compare(QStringLiteral("U&"), Qt::CaseInsensitive) == 0)
                    return false; // a name spelt in escapes cannot be read here
                // Only the square bracket closes with a different character; the other quotes
                // close themselves.
                const QChar close = c == u'[' ? u']' : c;
                if (isUsers(quoted(close)))
                    return false;
            } else if (pg_ && c == u'$' && dollarQuote()) {
                // skipped by dollarQuote
            } else if (c.isLetter() || c == u'_') {
                // The word is taken whole, so a name such as usuarios_x is a different one and
                // passes.
                const QString word = name();
                if (isUsers(word) || (pg_ && runsText(word)))
                    return false;
            } else {
                ++i_;
            }
        }
        return true;
    }

private:
    // Past the end it gives a null QChar, which equals none of the characters compared with it, so
    // callers need no range check.
    QChar at(int ahead) const { return i_ + ahead < t_.size() ? t_[i_ + ahead] : QChar(); }
    void skipTo(const QString& end)
    {
        // Stops behind the end mark. Without one it goes to the end of the text, which also ends
        // the loop in acceptable().
        const qsizetype found = t_.indexOf(end, i_);
        i_ = found < 0 ? t_.size() : found + end.size();
    }
    // E'...' on PostgreSQL takes backslash escapes.
    bool escapedString() const
    {
        // The E must stand alone: at the start of the text or after something other than a letter,
        // digit or underscore. The last letter of a longer word does not count.
        return i_ >= 1 && (t_[i_ - 1] == u'E' || t_[i_ - 1] == u'e')
            && (i_ < 2 || !(t_[i_ - 2].isLetterOrNumber() || t_[i_ - 2] == u'_'));
    }
    // Starts on the opening quote and stops behind the closing one. In 'it''s' the doubled quote
    // is stepped over as a pair, so the string ends at the last quote.
    void literal(bool backslashes)
    {
        ++i_;
        while (i_ < t_.size()) {
            const QChar c = t_[i_];
            if (backslashes && c == u'\\') {
                // A backslash as the last character puts i_ beyond the end; the loops test with
                // less-than and simply stop.
                i_ += 2;
            } else if (c == u'\'') {
                if (at(1) == u'\'') {
                    i_ += 2;
                } else {
                    ++i_;
                    return;
                }
            } else {
                ++i_;
            }
        }
    }
    // Gives the name without its quotes, a doubled closing quote reduced to one: "a""b" gives a"b.
    // In square brackets the first closing bracket ends the name.
    QString quoted(QChar close)
    {
        QString out;
        ++i_;
        while (i_ < t_.size()) {
            if (t_[i_] == close) {
                if (close != u']' && at(1) == close) {
                    out += close;
                    i_ += 2;
                    continue;
                }
                ++i_;
                break;
            }
            out += t_[i_++];
        }
        return out;
    }
    // $tag$ ... $tag$; false when the $ opens no such quote (a parameter $1).
    bool dollarQuote()
    {
        // j looks ahead and i_ moves only once a full tag is found, so after false the caller
        // steps over the $ alone. $$ counts as a quote with an empty tag; a tag starting with a
        // digit does not.
        qsizetype j = i_ + 1;
        while (j < t_.size() && (t_[j].isLetterOrNumber() || t_[j] == u'_'))
            ++j;
        if (j >= t_.size() || t_[j] != u'$' || (j > i_ + 1 && t_[i_ + 1].isDigit()))
            return false;
        const QString tag = t_.mid(i_, j - i_ + 1);
        i_ = j + 1;
        skipTo(tag);
        return true;
    }
    QString name()
    {
        const qsizetype start = i_;
        while (i_ < t_.size() && (t_[i_].isLetterOrNumber() || t_[i_] == u'_' || t_[i_] == u'$'))
            ++i_;
        return t_.mid(start, i_ - start);
    }

    // Held by reference, so the caller's text has to outlive the reader.
    const QString& t_;
    bool pg_;
    qsizetype i_ = 0;
};

// What the SQLite connection of the report may do: read, and not the users.
int readOnlyAuthorizer(void*, int action, const char* a, const char*, const char*, const char*)
{
    // SQLite asks this while it compiles a statement, and a denial makes the compilation fail. For
    // SQLITE_READ, a is the table name. An action not listed here is refused.
    switch (action) {
    case SQLITE_READ:
        return a && isUsers(QString::fromUtf8(a)) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

// Widths are in characters; dynamicLayout converts them to page units.
constexpr int kDateWidth = 10;

// A date as the workstation shows one: the day, and the time when it is not midnight.
QString dateText(const QVariant& value)
{
    const QDateTime t = db::dateTimeFromDatabase(value);
    // A value that cannot be read as a date is shown as it came.
    if (!t.isValid())
        return value.toString();
    return t.time() == QTime(0, 0) ? formatDate(t.date()) : formatDateTime(t);
}
constexpr int kNumberWidth = 15;

// The declared length of a text column ("nvarchar(35)" gives 35); 0 when none.
int declaredLength(const QString& type)
{
    // Needs a single number between the brackets, so "decimal(10,2)" gives 0.
    static const QRegularExpression re(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const auto m = re.match(type);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Takes the first eight columns at most; further ones do not appear in the report. A date counts
// before a text length, and whatever has neither gets 15: nvarchar(35) gives 35, a count 15.
QList<DynamicColumn> columnsOf(db::Query& q)
{
    const QSqlRecord& r = q.record();
    const QVariant stmt = q.sqlQuery().result()->handle();
    // The type name is compared before the cast, because the handle's type depends on the driver.
    // With another driver the pointer is null and decl stays empty.
    sqlite3_stmt* sqlite
        = qstrcmp(stmt.typeName(), "sqlite3_stmt*") == 0 ? *static_cast<sqlite3_stmt* const*>(stmt.data()) : nullptr;
    QList<DynamicColumn> out;
    for (int i = 0; i < r.count() && i < 8; ++i) {
        const QSqlField f = r.field(i);
        DynamicColumn c { f.name(), 0 };
        // An expression has no declared type; SQLite returns null for it, which becomes an empty
        // string.
        const QString decl = sqlite ? QString::fromUtf8(sqlite3_column_decltype(sqlite, i)) : QString();
        const int typeId = f.metaType().id();
        // SQLite gives its declared type only: the schema's date-times are TIMESTAMP there.
        if (typeId == QMetaType::QDate || typeId == QMetaType::QDateTime
            || decl.contains(QStringLiteral("date"), Qt::CaseInsensitive)
            || decl.contains(QStringLiteral("timestamp"), Qt::CaseInsensitive)) {
            c.pIntLargura = kDateWidth;
            c.date = true;
        } else if (typeId == QMetaType::QString && (f.length() > 0 || declaredLength(decl) > 0))
            c.pIntLargura = f.length() > 0 ? f.length() : declaredLength(decl);
        else if (typeId == QMetaType::QString && decl.isEmpty() && !sqlite)
            c.pIntLargura = kNumberWidth; // a text of no declared length
        else
            c.pIntLargura = kNumberWidth;
        out << c;
    }
    return out;
}

} // namespace

bool isReadingStatement(const QString& text, db::Engine engine)
{
    // Any letter case will do, but SELECT must be the very first text: a leading space, a comment
    // or WITH is refused.
    if (text.left(6).toUpper() != QLatin1String("SELECT"))
        return false;
    return StatementReader(text, engine).acceptable();
}

std::unique_ptr<db::Connection> openReportConnection(const db::DataLink& link)
{
    auto c = db::Connection::open(link, QStringLiteral("dynamic"));
    if (c->engine() == db::Engine::PostgreSQL) {
        // Besides the read-only transaction each statement runs in; a fresh
        // session of the connection is read-only too.
        c->setUpEverySession([](db::Connection& s) { s.exec(QStringLiteral("SET default_transaction_read_only TO on")); });
        return c;
    }
    // The file opened again, read-only, and only reads authorised on it.
    QSqlDatabase db = c->database();
    // Connect options take effect only at open(), so the connection is closed before they are set.
    db.close();
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000;QSQLITE_OPEN_READONLY"));
    if (!db.open())
        throw db::DbError(QStringLiteral("não foi possível abrir ") + link.describe() + QStringLiteral(" só para leitura"));
    // Fetched after the reopening, since close() ends the earlier handle. The type is checked
    // before the cast below.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw db::DbError(QStringLiteral("conexão só para leitura sem SQLite"));
    sqlite3* h = *static_cast<sqlite3* const*>(handle.data());
    // Functions and authorizer belong to one SQLite handle, so both are set on the reopened one.
    db::addTextFunctions(h);
    sqlite3_set_authorizer(h, readOnlyAuthorizer, nullptr);
    return c;
}

QList<QPair<QString, QString>> QRYCAMPOS(db::Connection& c, const QString& table)
{
    db::Query q(c,
        c.engine() == db::Engine::SQLite
            ? QStringLiteral("SELECT name, type FROM pragma_table_info(:T)")
            : QStringLiteral(
                "SELECT column_name, data_type FROM information_schema.columns "
                "WHERE table_schema = current_schema() AND lower(table_name) = lower(:T) ORDER BY ordinal_position"));
    q.bind(QStringLiteral(":T"), table);
    q.exec();
    QList<QPair<QString, QString>> out;
    while (q.next())
        out.append({ q.value(0).toString(), q.value(1).toString() });
    return out;
}

std::unique_ptr<report::Report> dynamicLayout(const QList<DynamicColumn>& columns)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Relatório Dinâmico"));
    r->landscape();
    report::listingPage(*r, QString());
    // Positions in units of the original layout: the widest result allowed
    // (eight columns of 138 characters with their margins) spans the page.
    const double unit = r->width() / (5.0 + 5.0 * (kDynamicMaxWidth + 2 * 8));
    report::Band& heads = r->columnHeader(8);
    report::Band& detail = r->detail(4.5);
    heads.line(0, 0.3, r->width(), 0.3);
    heads.line(0, 7.5, r->width(), 7.5);
    double left = 5;
    for (const DynamicColumn& c : columns) {
        // Two characters of margin per column: a width of 35 gives 37, or 185 units, so a first
        // column starting at 5 puts the next at 190.
        int w = c.pIntLargura + 2;
        // A long heading widens its column: 20 characters over a width of 15 give 22 instead of
        // 17. The total checked in runDynamic does not include this, so qMin below caps the width
        // at the right edge.
        if (c.name.size() > w)
            w = int(c.name.size()) + 2;
        const double x = left * unit;
        const double width = qMin(5.0 * w * unit, r->width() - x);
        heads.label(x, 1.5, width, 5, c.name).size(8);
        // The lambda runs later, while the rows are laid out, so it keeps its own copy of the
        // name.
        if (c.date)
            detail.expr(x, 0, width, 4.5, [name = c.name](const report::Context& row) { return dateText(row.value(name)); })
                .size(8);
        else
            detail.field(x, 0, width, 4.5, c.name).size(8);
        left += 5.0 * w;
    }
    return r;
}

// Compares exactly, letter case included. 0 stands both for the first column and for a name not
// found.
int PosCampo(const QList<DynamicColumn>& columns, const QString& name)
{
    for (int i = 0; i < columns.size() && i < 8; ++i)
        if (columns[i].name == name)
            return i;
    return 0;
}

DynamicRun runDynamic(db::Connection& reading, const QString& statement)
{
    DynamicRun run;
    // A refused statement never reaches the database; run goes back with the outcome it starts
    // with.
    if (!isReadingStatement(statement, reading.engine()))
        return run;
    const bool pg = reading.engine() == db::Engine::PostgreSQL;
    try {
        if (pg)
            reading.exec(QStringLiteral("BEGIN READ ONLY"));
        db::Query q(reading, statement);
        q.setStreaming(true);
        const bool any = q.first();
        // Read before the outcome is decided, so the columns are also filled in for an empty or
        // too wide result.
        run.columns = columnsOf(q);
        int total = 0;
        // Plain widths without the margins; a total of exactly kDynamicMaxWidth still fits.
        for (const DynamicColumn& c : run.columns)
            total += c.pIntLargura;
        if (!any) {
            run.outcome = DynamicRun::Outcome::Empty;
        } else if (total > kDynamicMaxWidth) {
            run.outcome = DynamicRun::Outcome::TooWide;
        } else {
            const auto layout = dynamicLayout(run.columns);
            report::QueryRows rows(q);
            run.document = layout->layout(rows);
            run.outcome = DynamicRun::Outcome::Report;
        }
    } catch (const db::DbError& e) {
        run.outcome = DynamicRun::Outcome::Invalid;
        run.error = e.message();
    }
    // Reached after success and failure alike, so the transaction does not stay open on the
    // connection. It was read only, so a rollback loses nothing, and an error here leaves the
    // outcome as it is.
    if (pg) {
        try {
            reading.exec(QStringLiteral("ROLLBACK"));
        } catch (const db::DbError&) {
        }
    }
    return run;
}

QStringList QRYTABELAS(db::Connection& c)
{
    QStringList out;
    for (const QString& t : c.dialect().tables(c)) {
        // Compared in lower case but returned as the database spells it. The temp prefix leaves
        // out scratch tables such as TempFrequencia, and likewise any other table whose name
        // starts that way.
        const QString l = t.toLower();
        if (l == QLatin1String("usuarios") || l == QLatin1String("sacvar") || l == QLatin1String("sacvar2")
            || l.startsWith(QLatin1String("temp")) || l.startsWith(QLatin1String("sequencial")))
            continue;
        out << t;
    }
    return out;
}

} // namespace qv::reports
