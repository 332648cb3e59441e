/*
 * Sets up live SQLite databases and checks that a write under test refuses to touch them. One
 * connection stays open in WAL mode and another stays inside an uncommitted rollback-journal
 * transaction, so the side files exist next to both databases. Each file is then offered by its
 * path, through a symbolic link and through a hard link, and its bytes are compared before and
 * after. At the end both connections must still take a row and pass SQLite's own check.
 */
#include "support/otheracademy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

namespace qv::test {

namespace {

bool run(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    // The marker keeps a file that cannot be opened distinct from an empty one when snapshots are
    // compared.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

} // namespace

OtherAcademy::OtherAcademy()
{
    const QDir top(dir_.path());
    if (!top.mkpath(QStringLiteral("B/log")) || !top.mkpath(QStringLiteral("B/rollback")))
        return;
    const QByteArray log = QFile::encodeName(top.filePath(QStringLiteral("B/log/Quorvale.db")));
    const QByteArray rollback = QFile::encodeName(top.filePath(QStringLiteral("B/rollback/Quorvale.db")));
    // The rollback journal's header is written at once only without syncing.
    ok_ = sqlite3_open(log.constData(), &log_) == SQLITE_OK && run(log_, "PRAGMA journal_mode=WAL")
        && run(log_, "CREATE TABLE Caixa (ID INTEGER PRIMARY KEY, VALOR INTEGER)")
        && run(log_, "INSERT INTO Caixa (VALOR) VALUES (1), (2), (3)")
        && sqlite3_open(rollback.constData(), &rollback_) == SQLITE_OK && run(rollback_, "PRAGMA journal_mode=DELETE")
        && run(rollback_, "PRAGMA synchronous=OFF")
        && run(rollback_, "CREATE TABLE Caixa (ID INTEGER PRIMARY KEY, VALOR INTEGER)")
        && run(rollback_, "INSERT INTO Caixa (VALOR) VALUES (1)") && run(rollback_, "BEGIN IMMEDIATE")
        && run(rollback_, "INSERT INTO Caixa (VALOR) VALUES (2)");
    // The -wal and -shm files last while the log connection is open, the -journal while the last
    // insert is uncommitted. If one is missing or empty there is nothing to protect, and ok_ turns
    // false.
    for (const QString& f : files())
        ok_ = ok_ && QFileInfo(f).size() > 0;
}

OtherAcademy::~OtherAcademy()
{
    if (rollback_) {
        run(rollback_, "ROLLBACK");
        sqlite3_close(rollback_);
    }
    if (log_)
        sqlite3_close(log_);
}

QStringList OtherAcademy::files() const
{
    const QDir top(dir_.path());
    return { top.filePath(QStringLiteral("B/log/Quorvale.db")), top.filePath(QStringLiteral("B/log/Quorvale.db-wal")),
        top.filePath(QStringLiteral("B/log/Quorvale.db-shm")), top.filePath(QStringLiteral("B/rollback/Quorvale.db")),
        top.filePath(QStringLiteral("B/rollback/Quorvale.db-journal")) };
}

QString OtherAcademy::Target::what() const
{
    static const char* const spelt[] = { "by path", "by symbolic link", "by hard link" };
    // For example "log/Quorvale.db-wal by hard link"; the order of spelt must follow that of
    // Spelling.
    return QFileInfo(file).dir().dirName() + u'/' + QFileInfo(file).fileName() + u' ' + QLatin1String(spelt[int(how)]);
}

QList<OtherAcademy::Target> OtherAcademy::targets() const
{
    QList<Target> all;
    // Five files in three spellings give 15 targets.
    for (const QString& f : files())
        for (Spelling how : { Spelling::Path, Spelling::SymbolicLink, Spelling::HardLink })
            all.push_back({ f, how });
    return all;
}

QString OtherAcademy::spell(const Target& target, const QString& at)
{
    if (target.how == Spelling::Path)
        return target.file;
    // symlink and link both fail on a name that exists, so the link left by the previous target
    // goes first. A hard link also needs both names on one file system; a failure gives a null
    // string.
    QFile::remove(at);
    const QByteArray from = QFile::encodeName(target.file), to = QFile::encodeName(at);
    const bool made = target.how == Spelling::SymbolicLink ? ::symlink(from.constData(), to.constData()) == 0
                                                           : ::link(from.constData(), to.constData()) == 0;
    return made ? at : QString();
}

QList<QByteArray> OtherAcademy::snapshot() const
{
    QList<QByteArray> all;
    for (const QString& f : files())
        all.push_back(bytesOf(f));
    return all;
}

bool OtherAcademy::stillWorks()
{
    const QString n = QString::number(++made_);
    const QByteArray insert = "INSERT INTO Caixa (VALOR) VALUES (" + n.toLatin1() + ")";
    sqlite3_stmt* check = nullptr;
    // The second insert joins the transaction open since the constructor, so it is never
    // committed.
    bool whole = run(log_, insert.constData()) && run(rollback_, insert.constData());
    for (sqlite3* db : { log_, rollback_ }) {
        whole = whole && sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK
            && sqlite3_step(check) == SQLITE_ROW
            && QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        // After an earlier failure check is still null, which sqlite3_finalize accepts. A
        // statement left unfinalized would make the later sqlite3_close fail.
        sqlite3_finalize(check);
        check = nullptr;
    }
    return whole;
}

void expectEachRefused(const QString& at, const std::function<bool(const QString& given)>& write, bool byPath)
{
    OtherAcademy b;
    ASSERT_TRUE(b.ok());
    for (const OtherAcademy::Target& t : b.targets()) {
        // Without byPath the 10 link targets remain.
        if (t.how == OtherAcademy::Spelling::Path && !byPath)
            continue;
        const QString given = OtherAcademy::spell(t, at);
        ASSERT_FALSE(given.isEmpty()) << t.what().toStdString();
        const QList<QByteArray> before = b.snapshot();
        EXPECT_FALSE(write(given)) << t.what().toStdString();
        EXPECT_EQ(b.snapshot(), before) << t.what().toStdString() << ": written over";
    }
    // This removes just the link's name, not the file behind it. The inserts of stillWorks change
    // the files, so it runs after the last snapshot.
    QFile::remove(at);
    EXPECT_TRUE(b.stillWorks());
}

} // namespace qv::test
