#include "platform/db/connection_p.h"
#include "platform/db/filecheck.h"
#include "platform/db/heldwrites_p.h"
#include "platform/db/lockwait.h"
#include "platform/db/transaction.h"
#include "platform/progress/progress.h"

#include <QSqlField>
#include <algorithm>
#include <libpq-fe.h>

namespace qv::db {

Query::Query(Connection& connection, const QString& sql)
    : c_(connection)
    , sql_(sql)
    , q_(connection.database())
    , session_(connection.sessionSerial_)
{
    // No caller walks back, and otherwise SQLite's driver sets aside room for
    // 128 rows of every column at each run. On PostgreSQL forward-only means
    // rows fetched one by one from the server: only a streaming query asks it.
    if (connection.engine() == Engine::SQLite)
        q_.setForwardOnly(true);
}

Query& Query::bind(const QString& name, const QVariant& value)
{
    const QString key = name.startsWith(u':') ? name : u':' + name;
    if (c_.engine() == Engine::PostgreSQL) {
        values_.insert(key, toDatabaseValue(value));
        bound_ = true;
        return *this;
    }
    // Statements are prepared only when they carry parameters.
    if (!prepared_) {
        QString cut;
        if (!watched(
                c_, [this] { return q_.prepare(sql_); }, &cut))
            throw DbError(cut.isEmpty() ? errorText(q_.lastError(), c_.database()) : cut, sql_);
        prepared_ = true;
    }
    q_.bindValue(key, toDatabaseValue(value));
    return *this;
}

Query& Query::bind(const Params& params)
{
    for (const Param& p : params)
        bind(p.name, p.value);
    return *this;
}

Query& Query::setStreaming(bool on)
{
    streaming_ = on;
    if (c_.engine() != Engine::SQLite)
        q_.setForwardOnly(on);
    return *this;
}

namespace {

// A statement that changes the schema: ALTER, CREATE or DROP first.
bool changesSchema(const QString& sql)
{
    const QStringView s = QStringView(sql).trimmed();
    for (const QLatin1StringView word : { QLatin1StringView("ALTER "), QLatin1StringView("CREATE "), QLatin1StringView("DROP ") })
        if (s.startsWith(word, Qt::CaseInsensitive))
            return true;
    return false;
}

// A statement that writes nothing: a plain read, its rows all it does.
bool readsOnly(const QString& sql)
{
    const QString s = sql.trimmed();
    if (!s.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) || !tableWritten(s).isEmpty() || s.contains(u';'))
        return false;
    // Functions that act besides reading.
    for (const QLatin1StringView acts : { QLatin1StringView("pg_advisory"), QLatin1StringView("pg_terminate"),
             QLatin1StringView("pg_cancel"), QLatin1StringView("nextval"), QLatin1StringView("setval") })
        if (s.contains(acts, Qt::CaseInsensitive))
            return false;
    return true;
}

} // namespace

void Query::runOrHold(const QString& step, const QString& stepText, bool mustChange)
{
    HeldWrites& held = HeldWrites::of(c_);
    if (!held.holding()) {
        exec();
        if (mustChange && rowsAffected() == 0)
            throw DbError(QStringLiteral("nenhuma linha alterada"), sql_);
        return;
    }
    if (lostTransaction(c_))
        throw DbError(lostTransactionText(), sql_);
    if (const StatementObserver* observer = observerOf(c_))
        (*observer)(sql_, bound_ ? boundParams(sql_, [this](const QString& name) { return values_.value(name); }) : Params {});
    held.add(bound_ ? withValues(sql_, values_) : sql_, step, stepText, mustChange);
}

namespace {

// The type Qt's PostgreSQL driver gives a column of the server's type.
QMetaType typeOfColumn(Oid oid)
{
    switch (oid) {
    case 16: // bool
        return QMetaType(QMetaType::Bool);
    case 20: // int8
        return QMetaType(QMetaType::LongLong);
    case 21: // int2
    case 23: // int4
    case 24: // regproc
    case 26: // oid
    case 28: // xid
    case 29: // cid
        return QMetaType(QMetaType::Int);
    case 700: // float4
    case 701: // float8
    case 1700: // numeric
        return QMetaType(QMetaType::Double);
    case 1082: // date
        return QMetaType(QMetaType::QDate);
    case 1083: // time
    case 1266: // timetz
        return QMetaType(QMetaType::QTime);
    case 1114: // timestamp
    case 1184: // timestamptz
        return QMetaType(QMetaType::QDateTime);
    case 17: // bytea
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

QSqlRecord recordOf(const PGresult* r)
{
    QSqlRecord record;
    for (int i = 0; i < PQnfields(r); ++i)
        record.append(QSqlField(QString::fromUtf8(PQfname(r, i)), typeOfColumn(PQftype(r, i))));
    return record;
}

// A value as the driver gives it, numerics as their text (the connection's
// high precision), so that a statement's rows read alike either way.
QVariant answerValue(const PGresult* r, int row, int column)
{
    if (row < 0 || row >= PQntuples(r) || column < 0 || column >= PQnfields(r))
        return QVariant();
    const Oid oid = PQftype(r, column);
    const QMetaType type = typeOfColumn(oid);
    if (PQgetisnull(r, row, column))
        return QVariant(type, nullptr);
    const char* value = PQgetvalue(r, row, column);
    const QByteArray raw = QByteArray::fromRawData(value, PQgetlength(r, row, column));
    switch (type.id()) {
    case QMetaType::Bool:
        return QVariant(value[0] == 't');
    case QMetaType::Int:
        return raw.toInt();
    case QMetaType::LongLong:
        // The driver's own: unsigned when not negative.
        return value[0] == '-' ? QVariant(raw.toLongLong()) : QVariant(raw.toULongLong());
    case QMetaType::Double:
        if (oid == 1700)
            return QString::fromLatin1(raw);
        return raw.toDouble();
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QDateTime:
        return QDateTime::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QByteArray: {
        std::size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &length);
        const QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return out;
    }
    default:
        return QString::fromUtf8(raw);
    }
}

} // namespace

QString Query::begin()
{
    if (lostTransaction(c_))
        throw DbError(lostTransactionText(), sql_);
    // Outside a transaction nothing of the statement is at the server yet.
    freshSessionIfNeeded(c_);
    // The old session's query goes with it.
    if (session_ != c_.sessionSerial_ && !prepared_) {
        q_ = QSqlQuery(c_.database());
        q_.setForwardOnly(c_.engine() == Engine::SQLite || streaming_);
        session_ = c_.sessionSerial_;
    }
    if (!c_.columns_.isEmpty() && changesSchema(sql_))
        c_.columns_.clear();
    if (c_.engine() == Engine::PostgreSQL && changesSchema(sql_) && touchesPostingKeys(sql_))
        withSession(c_, [](Session& s) { s.keysTable = -1; });
    if (anyDamage() && c_.configured_ && !c_.writesRefused_)
        c_.refuseWritesWhenDamaged();
    if (const StatementObserver* observer = observerOf(c_))
        (*observer)(sql_,
            prepared_    ? boundParams(sql_, [this](const QString& name) { return q_.boundValue(name); })
                : bound_ ? boundParams(sql_, [this](const QString& name) { return values_.value(name); })
                         : Params {});
    stream_.reset();
    answer_.reset();
    row_ = -1;
    return bound_ ? withValues(sql_, values_) : sql_;
}

void Query::ran(std::shared_ptr<pg_result> answer)
{
    answer_ = std::move(answer);
    record_ = answer_ ? recordOf(answer_.get()) : q_.record();
    names_.clear();
    names_.reserve(record_.count());
    // Columns are asked for in upper case, and PostgreSQL names them in
    // lower case: kept in upper case, a name is found without folding case.
    for (int i = 0; i < record_.count(); ++i) {
        const QString name = record_.fieldName(i);
        const bool ascii = std::all_of(name.cbegin(), name.cend(), [](QChar ch) { return ch.unicode() < 0x80; });
        names_.append(ascii ? name.toUpper() : name);
    }
}

Query& Query::exec()
{
    // After held writes, a statement goes in the same exchange as they do;
    // inside a transaction or a run it goes through libpq too, whose answer
    // is awaited in looks that can show the box of a wait for another desk's
    // lock and let a run's box breathe (a streaming read keeps Qt's driver,
    // which fetches its rows as read, and so does a run's statement while
    // one's rows still come: only the driver takes a statement then).
    const bool throughLibpq = HeldWrites::of(c_).any()
        || (c_.engine() == Engine::PostgreSQL && (c_.transactionDepth() > 0 || (progress::breathing() && c_.streaming_ == 0)));
    // A read the server's end of the session cut short, outside a
    // transaction: nothing of it stays, and it runs once more on a session
    // made again.
    const auto again
        = [this] { return c_.transactionDepth() == 0 && !HeldWrites::of(c_).any() && readsOnly(sql_) && connectionBroken(c_); };
    if (throughLibpq && !streaming_ && !prepared_) {
        try {
            execTogether({ this });
        } catch (const LockWaitCancelled&) {
            throw;
        } catch (const DbError&) {
            if (!again())
                throw;
            execTogether({ this });
        }
        return *this;
    }
    HeldWrites::of(c_).send();
    QString sent = begin();
    QString cut;
    const auto run = [&] {
        return mayBeStopped([&] {
            return watched(
                c_, [&] { return prepared_ ? q_.exec() : q_.exec(sent); }, &cut);
        });
    };
    bool ok = run();
    if (!ok && cut.isEmpty() && !prepared_ && again()) {
        sent = begin();
        ok = run();
    }
    if (!ok)
        throw DbError(cut.isEmpty() ? errorText(q_.lastError(), c_.database()) : cut, sql_,
            cut.isEmpty() ? q_.lastError().nativeErrorCode() : QString());
    // Rows still coming from the server are watched from here to the last.
    if (streaming_ && c_.engine() == Engine::PostgreSQL) {
        ++c_.streaming_;
        stream_ = std::shared_ptr<StreamWatch>(new StreamWatch(c_), [c = &c_](StreamWatch* w) {
            --c->streaming_;
            delete w;
        });
    }
    ran(nullptr);
    return *this;
}

void execTogether(const QList<Query*>& queries)
{
    if (queries.isEmpty())
        return;
    Connection& c = queries.first()->c_;
    const bool together = c.engine() == Engine::PostgreSQL
        && std::none_of(queries.cbegin(), queries.cend(), [](const Query* q) { return q->streaming_ || q->prepared_; });
    if (!together) {
        for (Query* q : queries)
            q->exec();
        return;
    }
    QString sql;
    for (Query* q : queries)
        sql += (sql.isEmpty() ? QString() : QStringLiteral(";\n")) + q->begin();
    const HeldWrites::Answer a = HeldWrites::of(c).sendWith(sql);
    // The statement that failed; one text may hold several, whose answers all count.
    if (!a.error.isEmpty())
        throw DbError(
            a.error, queries.at(std::clamp(qsizetype(a.results.size()) - 1, qsizetype(0), queries.size() - 1))->sql_, a.code);
    // One statement's text may hold several, as Qt's driver takes it: its last answers.
    if (queries.size() == 1) {
        queries.first()->ran(a.results.back());
        return;
    }
    if (a.results.size() != std::size_t(queries.size()))
        throw DbError(QStringLiteral("resposta incompleta do banco de dados"), queries.last()->sql_);
    for (qsizetype i = 0; i < queries.size(); ++i)
        queries[i]->ran(a.results[std::size_t(i)]);
}

bool Query::isActive() const
{
    return answer_ ? true : q_.isActive();
}

bool Query::isOnRow() const
{
    return answer_ ? row_ >= 0 && row_ < PQntuples(answer_.get()) : q_.isValid();
}

int Query::rowsAffected() const
{
    return answer_ ? QByteArray(PQcmdTuples(answer_.get())).toInt() : q_.numRowsAffected();
}

bool Query::next()
{
    if (answer_)
        return ++row_ < PQntuples(answer_.get());
    // Rows of a streaming query are still coming from the server.
    QString cut;
    if (mayBeStopped([&] { return stream_ ? stream_->fetch([this] { return q_.next(); }, &cut) : q_.next(); }))
        return true;
    stream_.reset();
    if (!cut.isEmpty())
        throw DbError(cut, sql_);
    if (q_.lastError().type() != QSqlError::NoError)
        throw DbError(errorText(q_.lastError(), c_.database()), sql_);
    return false;
}

bool Query::first()
{
    exec();
    return next();
}

QVariant Query::value(const QString& column) const
{
    // The record's own search copies every field it passes, at every value
    // read; a name without a table part is matched here the same way.
    if (!column.contains(u'.')) {
        const qsizetype exact = names_.indexOf(column);
        if (exact >= 0)
            return value(int(exact));
        for (int i = 0; i < names_.size(); ++i) {
            const QString& name = names_.at(i);
            if (name.size() == column.size() && name.compare(column, Qt::CaseInsensitive) == 0)
                return value(i);
        }
    }
    const int i = record_.indexOf(column);
    if (i < 0)
        throw DbError(QStringLiteral("coluna inexistente: ") + column, sql_);
    return value(i);
}

QVariant Query::value(int index) const
{
    return answer_ ? answerValue(answer_.get(), row_, index) : q_.value(index);
}

bool Query::isNull(const QString& column) const
{
    return value(column).isNull();
}

namespace {

QString textOf(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("") : v.toString();
}

} // namespace

QString Query::text(const QString& column) const
{
    return textOf(value(column));
}

QString Query::text(int index) const
{
    return textOf(value(index));
}

int Query::integer(const QString& column) const
{
    return value(column).toInt();
}

double Query::real(const QString& column) const
{
    return value(column).toDouble();
}

Money Query::money(const QString& column) const
{
    return Money::fromVariant(value(column));
}

QDate Query::date(const QString& column) const
{
    return dateFromDatabase(value(column));
}

QDateTime Query::dateTime(const QString& column) const
{
    return dateTimeFromDatabase(value(column));
}

QTime Query::time(const QString& column) const
{
    return timeFromDatabase(value(column));
}

QTime Query::time(int index) const
{
    return timeFromDatabase(value(index));
}

QByteArray Query::blob(const QString& column) const
{
    return value(column).toByteArray();
}

QHash<QString, QVariant> Query::row() const
{
    QHash<QString, QVariant> row;
    for (int i = 0; i < record_.count(); ++i)
        row.insert(record_.fieldName(i).toUpper(), value(i));
    return row;
}

} // namespace qv::db
