#pragma once
#include "core/money.h"
#include "platform/db/datalink.h"
#include "platform/db/dberror.h"
#include "platform/db/dialect.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct pg_result;

namespace qv::db {

// One named parameter of a statement (":MINICIAL" or "MINICIAL").
struct Param {
    QString name;
    QVariant value;
    Param(const QString& n, const QVariant& v)
        : name(n)
        , value(v)
    {
    }
    Param(const QString& n, const char* v)
        : name(n)
        , value(QString::fromUtf8(v))
    {
    }
    Param(const QString& n, const QString& v)
        : name(n)
        , value(v)
    {
    }
    Param(const QString& n, const Money& v)
        : name(n)
        , value(v.toVariant())
    {
    }
};
using Params = QList<Param>;

class HeldWrites;
class Query;
struct Prober;
struct LockProbe;
class StreamWatch;

// Whether opening an embedded database whose file is missing creates it. Only
// the program's first start does: a link naming a file that is not there is
// a wrong path (a share not mounted), and a new empty database there would
// split the data.
enum class CreateIfMissing { No, Yes };
// Yes for the program's own embedded database only (DataLink::embeddedDefault).
inline CreateIfMissing createIfMissingFor(const DataLink& link)
{
    return link.embeddedDefault ? CreateIfMissing::Yes : CreateIfMissing::No;
}

// One database connection, opened from a data link. Windows work on the main
// connection; report windows may open their own to the same link.
class Connection {
public:
    // Throws DbError, saying what could not be opened and why.
    static std::unique_ptr<Connection> open(
        const DataLink& link, const QString& purpose = QStringLiteral("main"), CreateIfMissing create = CreateIfMissing::No);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Engine engine() const { return link_.engine; }
    const Dialect& dialect() const { return dialect_; }
    const DataLink& dataLink() const { return link_; }
    QSqlDatabase database() const;
    QString connectionName() const { return name_; }

    // True when the database answers a round trip within deadlineMs. The
    // round trip runs on a thread and a connection of its own, so a server
    // that has stopped answering cannot hold the caller past the deadline; a
    // round trip still out from an earlier call is waited for, not repeated.
    bool ping(int deadlineMs);
    // The problems SQLite's quick check finds in the embedded database, one a
    // line; empty when the file is sound, and always on PostgreSQL. A damaged
    // file must not be written to.
    QString quickCheck();
    // Closes and opens again (the heartbeat's reconnect), with what is kept
    // in its session (KeptInSession); false on failure. It waits for the
    // server as an opening does, up to connectTimeoutMs(): a caller on the
    // interface thread asks serverTakesConnections first, in a box.
    bool reconnect(QString* error = nullptr);
    // Runs setUp now and on every fresh session of this connection, for its
    // whole life (a setting of its own, as a read-only connection's). Throws
    // DbError when it fails now.
    void setUpEverySession(std::function<void(Connection&)> setUp);

    // Runs one statement; returns the number of rows it changed.
    int exec(const QString& sql, const Params& params = {});
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const Params& params = {});

    int transactionDepth() const { return txDepth_; }

    // Whether the table has the column. The database is asked once per table
    // and the answer kept: the schema does not change under a running desk
    // (the upgrade runs before the desk opens). Forgotten when the connection
    // is made again and when it changes a table itself (ALTER, CREATE, DROP).
    // Throws DbError.
    bool hasColumn(const QString& table, const QString& column);

    // PostgreSQL: whether the server session of that process id waits for
    // another desk's lock, asked on a thread and a connection of this one's
    // own, so that a server slow to take a connection holds nobody. Called
    // again while a statement waits: Asking until the answer has come; then
    // Yes or No; Unknown when none came within a short limit or the asking
    // failed. Yes says what it waits for (waitedFor's text: the table the
    // server names, as step, the schema or the statement sql spells it).
    struct LockWait {
        enum class Is { Asking, No, Yes, Unknown } is = Is::Asking;
        QString what;
    };
    LockWait lockWaitedFor(int backendPid, const QString& step, const QString& sql);

    // Stops the statement under way from another thread (a run's "Cancela"
    // while its counts read alongside): it is cancelled at the server, or
    // interrupted on SQLite, and fails. Nothing when none runs. Safe from
    // any thread while the connection stands; never waits for the server.
    void cancelStatement() const;

private:
    Connection(const DataLink& link, const QString& name);
    void configure();
    // Once damage is noted for the embedded file, this session writes nothing more.
    void refuseWritesWhenDamaged();
    friend class Transaction;
    friend class Savepoint;
    DataLink link_;
    QString name_;
    Dialect dialect_;
    int txDepth_ = 0;
    int savepointSerial_ = 0;
    std::shared_ptr<Prober> prober_;
    QHash<QString, QStringList> columns_; // by table in lower case: its columns in lower case
    bool writesRefused_ = false;
    bool configured_ = false; // the session's settings are made
    // A posting's writes held for its next exchange (heldwrites_p.h).
    std::unique_ptr<HeldWrites> held_;
    friend class HeldWrites;
    std::shared_ptr<LockProbe> lockProbe_; // asks what a held-up statement waits for
    // A call that waits on the engine is under way (a Query's, or an
    // exchange of held writes): a run's box may breathe and stop it, and no
    // other statement starts on the connection until it returns (Running).
    int running_ = 0;
    // SQLite: whether the box stopped the call under way (breathe()).
    bool stoppedByBox_ = false;
    int streaming_ = 0; // PostgreSQL: streaming reads whose rows still come
    static int breathe(void* connection);
    friend class Query;
    friend class Running;
    // What is kept in the session, made again on each fresh one, in the order registered.
    std::vector<std::pair<quint64, std::function<void(Connection&)>>> kept_;
    quint64 keptSerial_ = 0;
    quint64 sessionSerial_ = 0; // counts the sessions made again
    bool reopening_ = false; // making the session again: its own statements make none
    // PostgreSQL, outside a statement: the server has ended the session.
    bool foundDead() const;
    void endLeftBackend();
    friend class KeptInSession;
    friend bool freshSessionIfNeeded(Connection& c);
};

// What someone keeps in a connection's session besides the connection's own
// settings and limits (a window's scratch table and its rows, a setting or
// a lock of its own) while this lives: made again by makeAgain on every
// fresh session (a session given up at a cancel the server never took, one
// found dead before a statement, the heartbeat's reconnection) before that
// session's next statement. A makeAgain that throws DbError fails the
// reconnection, and with it the statement that needed it.
class KeptInSession {
public:
    KeptInSession(Connection& c, std::function<void(Connection&)> makeAgain);
    ~KeptInSession();
    KeptInSession(const KeptInSession&) = delete;
    KeptInSession& operator=(const KeptInSession&) = delete;

private:
    Connection& c_;
    quint64 id_;
};

// How long a connection to a server is given to open.
int connectTimeoutMs();
// Whether the server of link takes a connection within connectTimeoutMs(),
// tried on the calling thread with a look at stop every tenth of a second:
// for a wait shown in a box that "Cancela" stops (progress::waitFor). False
// (and why) when it refuses, does not answer in time or stop is set; true
// on SQLite, which has no server.
bool serverTakesConnections(const DataLink& link, const std::atomic<bool>& stop, QString* why = nullptr);

// A reconnection while transactions were open in the code: their session is
// gone and the server has undone their work. Until they have all ended every
// statement is refused, so that the rest of such a posting is never written
// on its own.
bool lostTransaction(const Connection& c);
void setLostTransaction(const Connection& c, bool lost);
QString lostTransactionText();

// A statement with named parameters. Values are converted in one place so
// that both engines store dates, money and texts alike. SQLite prepares the
// statement; PostgreSQL gets it with its values written in as literals, in
// one round trip (a prepared statement there costs a PREPARE, an EXECUTE and
// a DEALLOCATE, each a round trip).
class Query {
public:
    Query(Connection& connection, const QString& sql);

    Query& bind(const QString& name, const QVariant& value);
    Query& bind(const QString& name, const QString& value) { return bind(name, QVariant(value)); }
    Query& bind(const QString& name, const char* value) { return bind(name, QVariant(QString::fromUtf8(value))); }
    Query& bind(const QString& name, const Money& value) { return bind(name, value.toVariant()); }
    Query& bind(const Params& params);
    // For reports that run through many rows: rows are fetched as they are read.
    Query& setStreaming(bool on);
    // Throws DbError.
    Query& exec();
    // False after the last row; throws DbError when a row cannot be read (a
    // damaged file, a lost connection), so that a listing is never cut short
    // without a word.
    bool next();
    // Runs and reads the first row; false when there is none.
    bool first();

    QVariant value(const QString& column) const;
    QVariant value(int index) const;
    bool isNull(const QString& column) const;
    QString text(const QString& column) const; // NULL gives ""
    QString text(int index) const;
    int integer(const QString& column) const; // NULL gives 0
    double real(const QString& column) const; // NULL gives 0
    Money money(const QString& column) const; // NULL gives 0
    QDate date(const QString& column) const; // NULL gives a null date
    QDateTime dateTime(const QString& column) const;
    QTime time(const QString& column) const; // NULL gives a null time
    QTime time(int index) const;
    QByteArray blob(const QString& column) const;
    // The current row by its columns' names in upper case.
    QHash<QString, QVariant> row() const;

    int rowsAffected() const;
    // Run and not yet read past its last row; on a row.
    bool isActive() const;
    bool isOnRow() const;
    const QSqlRecord& record() const { return record_; }
    QSqlQuery& sqlQuery() { return q_; }
    const QString& sql() const { return sql_; }

private:
    // A write run now, or held when its connection holds writes (a posting's:
    // only Posting writes so); step and stepText are what a failure is told
    // as. With mustChange a write that changes no row has failed.
    void runOrHold(const QString& step, const QString& stepText, bool mustChange);
    friend class Posting;
    // What every run does first; the statement as sent, its values in.
    QString begin();
    // The run's columns, from libpq's answer or else from Qt's driver.
    void ran(std::shared_ptr<pg_result> answer);
    // A call of Qt's driver that a run's box may stop (SQLite's steps
    // breathe); throws progress::Cancelled when it did.
    bool mayBeStopped(const std::function<bool()>& call);
    friend void execTogether(const QList<Query*>& queries);

    Connection& c_;
    QString sql_;
    QSqlQuery q_;
    QSqlRecord record_;
    QStringList names_; // record_'s column names, read once per run (ASCII ones in upper case)
    bool prepared_ = false;
    bool bound_ = false; // PostgreSQL: values_ are written into the statement
    QHash<QString, QVariant> values_; // PostgreSQL: by ":NAME", as the database gets them
    bool streaming_ = false;
    std::shared_ptr<StreamWatch> stream_; // while a streaming read's rows come
    // PostgreSQL: the answer of a statement sent with the held writes before
    // it, read here in place of q_, as Qt's driver would give it.
    std::shared_ptr<pg_result> answer_;
    int row_ = -1;
    quint64 session_ = 0; // the connection's session q_ was made on
};

// Statements that need nothing of each other's rows, run together: on
// PostgreSQL sent in one exchange (with any held writes before them), then
// each read from its own query; on SQLite run one after the other. Throws
// DbError naming the statement that failed.
void execTogether(const QList<Query*>& queries);

// A window's opening check of one table (ABRE_TABELAS): at most one row is
// read, so that the check costs the same on a table of any size. Throws
// DbError when the table cannot be read.
void probeTable(Connection& c, const QString& table);
// The same check of several tables in one look at the catalogue, no table
// read: true when every one is there. Throws DbError. A window that finds
// one missing probes each in turn to tell which (ui::tableChecks).
bool tablesFound(Connection& c, const QStringList& tables);

// The SQL functions every SQLite handle of ours has (QV_UPPER, QV_PLAIN):
// Connection gives them to its own; a raw handle on a database file that has
// not yet been upgraded needs them as well, since indexes of its member
// tables were made of QV_PLAIN. No index or stored value of a current
// database needs them: the standard sqlite3 tool checks and reads it.
void addTextFunctions(sqlite3* handle);

// The statements of c that SQLite holds open in the middle of their rows.
// Each keeps the connection's view of the database as it was when it began,
// blind to what other desks commit since, and a write transaction begun under
// it is refused at once when another desk writes. Empty on PostgreSQL.
QStringList openReads(Connection& c);

// Takes from the system, once, memory for what the first lists read: a
// connection's page cache and its rows fill fresh memory page by page, and a
// fresh page cost tens of microseconds here, paid in a window's first opening
// (a hundred milliseconds for the defaulters' list). Done while the splash
// shows; the memory stays with the process for the allocator's next requests
// until the first window closes and giveBackMemory hands it back with what
// the first lists freed.
void reserveFirstListsMemory();

// Hands back to the system what a large read left behind once its rows are
// gone: the connection's cached pages (SQLite) and the allocator's free
// memory, the start's reservation with it, so that closing a large list
// gives its memory back. The main window calls it as each window closes.
void giveBackMemory(Connection& c);

// The statement with each of its named parameters (":NAME" as written in it,
// outside quotes; "::" is a cast) replaced by its value as a PostgreSQL
// literal: NULL, or a quoted text the server reads by the type the place
// asks for, as it reads a parameter of a prepared statement. A parameter not
// given is NULL. Throws DbError for a text the server cannot hold (a NUL).
QString withValues(const QString& sql, const QHash<QString, QVariant>& values);

// Values as the database gets them: dates (and date-times at midnight) as
// yyyy-mm-dd, other date-times to the second as yyyy-mm-dd hh:mm:ss, money as
// a number, flags as 0/1.
QVariant toDatabaseValue(const QVariant& value);
QDate dateFromDatabase(const QVariant& value);
// A stored date's text, "yyyy-MM-dd" with anything after it; invalid when it is no such date.
QDate isoDate(const QString& text);
QDateTime dateTimeFromDatabase(const QVariant& value);
// The time of day alone: the time of dateTimeFromDatabase, without making a
// local date-time, which costs a look-up of the zone at every value.
QTime timeFromDatabase(const QVariant& value);

} // namespace qv::db
