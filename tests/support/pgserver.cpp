/*
 * Runs a private PostgreSQL server for a test: the constructor finds the programs and creates the
 * data folder, start() brings the server up, and only then can link(), createDatabase() and
 * sessions() be of use. Every outside program goes through run(), and a failure there or in a
 * query leaves its words in error_.
 */
#include "support/pgserver.h"

#include "platform/db/connection.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

namespace qv::test {
namespace {

QString serverPrograms()
{
    // Debian keeps each major version's programs apart; the newest is taken.
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compares numbers as numbers: as plain text "9.6" would sort after "16" and be taken as the
    // newest. A version folder without pg_ctl is passed over.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), numeric);
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        if (QFileInfo::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    const QString inPath = QStandardPaths::findExecutable(QStringLiteral("pg_ctl"));
    return inPath.isEmpty() ? QString() : QFileInfo(inPath).absolutePath();
}

} // namespace

// The folder name is kept short because the server's socket lives in it, and a Unix socket path
// may be only about a hundred bytes long.
ThrowawayServer::ThrowawayServer()
    : dir_(QDir::tempPath() + QStringLiteral("/qv-pgt-XXXXXX"))
{
    bin_ = serverPrograms();
    if (bin_.isEmpty() || !dir_.isValid()) {
        error_ = QStringLiteral("no PostgreSQL server programs");
        return;
    }
    // The server refuses to run as root: it then runs as the postgres user.
    asRoot_ = geteuid() == 0;
    // The temporary folder belongs to root and is closed to others, so the postgres user could not
    // create the data in it without this.
    if (asRoot_ && !run(QStringLiteral("chown"), { QStringLiteral("postgres"), dir_.path() }))
        return;
    // With "trust" no password is asked, which is why link() sets none.
    initialised_ = run(bin_ + QStringLiteral("/initdb"),
        { QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-U"), QStringLiteral("postgres"),
            QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
            QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync") });
}

// Runs before dir_ is destroyed, so the server is stopped before its folder is deleted. If it was
// not running, pg_ctl fails and the result is ignored.
ThrowawayServer::~ThrowawayServer()
{
    if (initialised_)
        stop(QStringLiteral("immediate"));
}

bool ThrowawayServer::run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Only programs from the server's own folder change user; chown has to stay root.
    const bool asPostgres = asRoot_ && program.startsWith(bin_);
    if (asPostgres)
        p.start(QStringLiteral("runuser"),
            QStringList { QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program } + args);
    else
        p.start(program, args);
    // Fails on a program that does not start, takes over a minute, crashes or returns a code other
    // than 0. Output and errors are merged, so error_ holds both.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

bool ThrowawayServer::start(const QStringList& settings)
{
    if (!initialised_)
        return false;
    // No TCP address is opened, so the fixed port only names the socket file and cannot clash with
    // another server. A shell reads this string, so a setting with spaces needs quotes of its own.
    QString options
        = QStringLiteral("-k %1 -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off")
              .arg(dir_.path());
    // Added last because the later of two equal settings wins: "fsync=on" from a test overrides
    // the default above.
    for (const QString& s : settings)
        options += QStringLiteral(" -c ") + s;
    return run(bin_ + QStringLiteral("/pg_ctl"),
        { QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-l"),
            dir_.filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("-o"), options,
            QStringLiteral("start") });
}

bool ThrowawayServer::stop(const QString& mode)
{
    return run(bin_ + QStringLiteral("/pg_ctl"),
        { QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-m"), mode, QStringLiteral("-w"),
            QStringLiteral("stop") });
}

// A host that starts with a slash is taken as the folder of the socket.
db::DataLink ThrowawayServer::link(const QString& database) const
{
    db::DataLink l;
    l.engine = db::Engine::PostgreSQL;
    l.host = dir_.path();
    l.port = 5432;
    l.user = QStringLiteral("postgres");
    l.database = database;
    return l;
}

// The name goes into the statement unquoted, so it must be a plain identifier, and PostgreSQL
// turns its capitals into small letters.
bool ThrowawayServer::createDatabase(const QString& name)
{
    try {
        auto admin = db::Connection::open(link(), QStringLiteral("admin"));
        admin->exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
        return true;
    } catch (const db::DbError& e) {
        error_ = e.message();
        return false;
    }
}

// An empty list can mean no such session or a failed query; the latter leaves its message in
// error_.
QList<qint64> ThrowawayServer::sessions(const QString& database, const QString& application)
{
    QList<qint64> pids;
    try {
        auto admin = db::Connection::open(link(), QStringLiteral("admin"));
        db::Query q(*admin, QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = :D AND application_name = :A"));
        q.bind(QStringLiteral(":D"), database).bind(QStringLiteral(":A"), application).exec();
        while (q.next())
            pids << q.value(0).toLongLong();
    } catch (const db::DbError& e) {
        error_ = e.message();
    }
    return pids;
}

} // namespace qv::test
