/*
 * Works out from the text of SQL statements which table a wait is for, and shows the wait as a
 * progress run that can be cancelled. The text functions split a batch at ";\n" and keep no state;
 * the box counts itself per thread while it lives, and its owner reports the time waited through
 * repeated steps.
 */
#include "platform/db/lockwait.h"
#include "platform/db/connection_p.h"

#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <algorithm>

namespace qv::db {
namespace {
thread_local int g_open = 0;
} // namespace

QString waitedFor(const QString& table)
{
    return table.isEmpty() ? QStringLiteral("o banco de dados") : QStringLiteral("a tabela ") + table;
}

QString tableWaitedFor(const QString& what)
{
    // Must stay the same words that waitedFor() puts in front, or a table's wait would read as one
    // for the database.
    const QString prefix = QStringLiteral("a tabela ");
    return what.startsWith(prefix) ? what.mid(prefix.size()) : QString();
}

QString statementsFrom(const QString& sql, std::size_t at)
{
    const QStringList all = sql.split(QStringLiteral(";\n"));
    // An index past the end is held to the last statement: of two statements, 1 and 5 both give
    // the second.
    return all.mid(std::min(qsizetype(at), all.size() - 1)).join(QStringLiteral(";\n"));
}

QString tableWritten(const QString& statements)
{
    // The lookbehind skips the UPDATE of a row lock; "FOR UPDATE NOWAIT" would otherwise name
    // NOWAIT as the table.
    static const QRegularExpression written(
        QStringLiteral("\\b(?:INSERT\\s+INTO|(?<!FOR\\s)UPDATE|DELETE\\s+FROM|LOCK\\s+TABLE)\\s+([A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    // No semicolon may stand between, so that FROM and FOR UPDATE belong to one statement.
    static const QRegularExpression locked(
        QStringLiteral("\\bFROM\\s+([A-Za-z_][A-Za-z0-9_]*)[^;]*\\bFOR\\s+UPDATE\\b"), QRegularExpression::CaseInsensitiveOption);
    // Within a WITH the write comes after its SELECT: the write is the table.
    if (const QRegularExpressionMatch m = written.match(statements); m.hasMatch())
        return m.captured(1);
    if (const QRegularExpressionMatch m = locked.match(statements); m.hasMatch())
        return m.captured(1);
    return QString();
}

QString onlyTableWritten(const QString& sql, std::size_t from)
{
    const QStringList all = sql.split(QStringLiteral(";\n"));
    QString only;
    for (qsizetype i = qsizetype(from); i < all.size(); ++i) {
        const QString table = tableWritten(all.at(i));
        // A posting's key goes with every COMMIT: no person's table.
        if (table.isEmpty() || touchesPostingKeys(table))
            continue;
        // Case is ignored, so "Caixa" then "CAIXA" is still one table, while a second name leaves
        // the answer empty.
        if (!only.isEmpty() && only.compare(table, Qt::CaseInsensitive) != 0)
            return QString();
        only = table;
    }
    return only;
}

bool LockWaitBox::possible()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

LockWaitBox::LockWaitBox(const QString& what, int limitMs)
    : what_(what)
    , limitMs_(limitMs)
    // A run's owner takes Cancelled and unwinds the whole run; a wait of its
    // own ends as a write that did not happen.
    , owned_(progress::Run::current() != nullptr)
{
    // Counted even where no run is shown, so anyOpen() holds on other threads too. By now owned_
    // is set, before run_ exists, so it tells of an outer run only.
    ++g_open;
    if (possible())
        run_.emplace(QStringLiteral("Aguardando %1, em uso em outra estação").arg(what), QStringLiteral("s"));
}

LockWaitBox::~LockWaitBox()
{
    --g_open;
}

bool LockWaitBox::anyOpen()
{
    return g_open > 0;
}

void LockWaitBox::step(qint64 waitedMs, bool now)
{
    if (!run_)
        return;
    try {
        // Whole seconds, to match the run's unit: 2500 ms of 8000 is told as 2 of 8.
        if (now)
            run_->stepBeforeLongWork(waitedMs / 1000, limitMs_ / 1000);
        else
            run_->step(waitedMs / 1000, limitMs_ / 1000);
    } catch (const progress::Cancelled&) {
        if (owned_)
            throw;
        throw LockWaitCancelled(what_);
    }
}

} // namespace qv::db
