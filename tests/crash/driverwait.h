#pragma once
// How the crash tests wait on their drivers. A driver's start (the program,
// every schema, its connection) takes about a second alone and many times
// that under the sanitizers on a loaded machine: each wait is bounded far
// above what it takes there, and a driver that ends is told at once.
#include "platform/db/connection.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>

namespace qv::crash {

// A driver started until it tells "ready".
constexpr int kDriverStartMs = 90'000;
// A driver's whole stream of a few hundred postings, some seconds alone.
constexpr int kDriverRunMs = 240'000;
// What a ready driver does in a moment: its request reaching the service, its
// end once killed, its server session going after it.
constexpr int kDriverStepMs = 60'000;

// Starts the driver and waits until it has written "ready"; what it wrote by
// then is in out. False when it did not start, ended first, or was not ready
// within the limit (it is then left running: the caller kills it).
inline bool startDriver(QProcess& p, const QString& program, const QStringList& args, QByteArray& out)
{
    const QDeadlineTimer deadline(kDriverStartMs);
    p.start(program, args);
    if (!p.waitForStarted(int(deadline.remainingTime())))
        return false;
    for (;;) {
        out += p.readAllStandardOutput();
        if (out.contains("ready\n"))
            return true;
        if (p.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        p.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
    }
}

// What a driver that is not ready was doing, for the failure.
inline std::string notReady(QProcess& p, const QByteArray& out)
{
    const QString state = p.state() == QProcess::NotRunning ? QStringLiteral("ended (exit code %1)").arg(p.exitCode())
                                                            : QStringLiteral("not ready after %1 s").arg(kDriverStartMs / 1000);
    return (state + QStringLiteral("; wrote: ") + QString::fromUtf8(out) + QStringLiteral("; errors: ")
        + QString::fromUtf8(p.readAllStandardError()))
        .toStdString();
}

// Until the killed driver's server session is gone, so that the database is
// read as the next desk finds it; at once on SQLite.
inline void waitForOtherSessionsToEnd(db::Connection& c)
{
    if (c.engine() != db::Engine::PostgreSQL)
        return;
    const QDeadlineTimer deadline(kDriverStepMs);
    while (c.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                   "AND pid <> pg_backend_pid() AND application_name <> 'quorvale_testreset'"))
                .toInt()
            > 0
        && !deadline.hasExpired())
        QThread::msleep(5);
}

} // namespace qv::crash
