#pragma once
#include "platform/db/datalink.h"

#include <QStringList>
#include <QTemporaryDir>

namespace qv::test {

// A PostgreSQL server of the test's own, in a temporary folder and on a
// socket there, for tests that stop, start or stall the server; the server
// the other tests share is never touched. Made with the installed server
// programs (initdb, pg_ctl); usable() is false when there are none.
class ThrowawayServer {
public:
    ThrowawayServer();
    ~ThrowawayServer();
    ThrowawayServer(const ThrowawayServer&) = delete;
    ThrowawayServer& operator=(const ThrowawayServer&) = delete;

    bool usable() const { return initialised_; }
    QString error() const { return error_; }
    // Starts it with these settings ("name=value") besides the usual ones.
    bool start(const QStringList& settings = {});
    // pg_ctl's stop modes: "fast" ends the sessions, "immediate" the server at once.
    bool stop(const QString& mode = QStringLiteral("fast"));
    db::DataLink link(const QString& database = QStringLiteral("postgres")) const;
    bool createDatabase(const QString& name);
    // The server processes of the sessions with this application name on that database.
    QList<qint64> sessions(const QString& database, const QString& application);

private:
    bool run(const QString& program, const QStringList& args);

    QTemporaryDir dir_;
    QString bin_;
    bool asRoot_ = false;
    bool initialised_ = false;
    QString error_;
};

} // namespace qv::test
