#include "core/exceptionlog.h"
#include "support/dbfixture.h"
#include "support/filelocks.h"
#include "support/otheracademy.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// Its own namespace: the folder's test files are compiled together.
namespace exceptionlog_dbtest {

using namespace qv;

namespace {

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ExceptionLog : public test::DbTest {
protected:
    // One error logged: what reached the standard error.
    QString logOne(const QString& message)
    {
        test::LoggedErrors watched;
        testing::internal::CaptureStderr();
        exceptionlog::append(message);
        return QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
    }
    QString log() const { return exceptionlog::path(); }
    QString own(const char* suffix = "") const { return link().file + QLatin1String(suffix); }
};

// The log's name a link to a database's file, the desk's own (its file, its
// log or their shared memory) or another academy's, a second name of one, a
// pipe, a folder, a file that is no text: the line is lost, told on the
// standard error, and written nowhere; the desk keeps every lock it holds
// and both databases stay whole.
TEST_F(ExceptionLog, ALineIsAppendedOnlyToALogOfItsOwn)
{
    test::OtherAcademy b;
    ASSERT_TRUE(b.ok());
    const bool embedded = engine() == db::Engine::SQLite;
    if (embedded)
        db().exec(QStringLiteral("SELECT COUNT(*) FROM Sacvar"));
    enum class Made { Link, SecondName, Pipe, Folder, Bytes };
    const struct {
        const char* what;
        Made made;
        QString target; // of a link or a second name
        QByteArray bytes; // of a file of its own
        bool ownDatabase;
    } cases[] = {
        { "a link to the desk's database", Made::Link, own(), {}, true },
        { "a link to its log", Made::Link, own("-wal"), {}, true },
        { "a link to their shared memory", Made::Link, own("-shm"), {}, true },
        { "a second name of the desk's database", Made::SecondName, own(), {}, true },
        { "a link to another academy's database", Made::Link, b.files()[0], {}, false },
        { "a link to another academy's log", Made::Link, b.files()[1], {}, false },
        { "a second name of another academy's database", Made::SecondName, b.files()[0], {}, false },
        { "a second name of another academy's journal", Made::SecondName, b.files()[4], {}, false },
        { "a pipe", Made::Pipe, {}, {}, false },
        { "a folder", Made::Folder, {}, {}, false },
        { "a file that is no text", Made::Bytes, {},
            QByteArray("\x7f"
                       "ELF\0\0\0",
                7),
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.ownDatabase && !embedded)
            continue;
        QFile::remove(log());
        QDir(log()).removeRecursively();
        switch (c.made) {
        case Made::Link:
            ASSERT_TRUE(QFile::link(c.target, log()));
            break;
        case Made::SecondName:
            ASSERT_EQ(::link(QFile::encodeName(c.target).constData(), QFile::encodeName(log()).constData()), 0);
            break;
        case Made::Pipe:
            ASSERT_EQ(::mkfifo(QFile::encodeName(log()).constData(), 0600), 0);
            break;
        case Made::Folder:
            ASSERT_TRUE(QDir().mkpath(log()));
            break;
        case Made::Bytes: {
            QFile f(log());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
            break;
        }
        }
        const int locks = embedded ? test::locksHeldOn(own("-shm"), ::getpid(), test::kShmHeldByte) : 0;
        ASSERT_TRUE(!embedded || locks > 0) << "the desk holds no lock to keep";
        const QList<QByteArray> theirs = b.snapshot();
        const QByteArray ours = embedded ? bytesOf(own()) : QByteArray();
        const QString said = logOne(QStringLiteral("erro de teste"));
        EXPECT_TRUE(said.contains(QStringLiteral(":erro de teste [") + log())) << said.toStdString();
        EXPECT_EQ(b.snapshot(), theirs);
        if (embedded) {
            EXPECT_EQ(bytesOf(own()), ours);
            // Another connection of the desk may take the byte meanwhile: what counts is that none was given up.
            EXPECT_GE(test::locksHeldOn(own("-shm"), ::getpid(), test::kShmHeldByte), locks) << "a lock of the desk given up";
        }
        if (c.made == Made::Bytes) {
            EXPECT_EQ(bytesOf(log()), c.bytes);
        }
        QFile::remove(log());
        QDir(log()).removeRecursively();
    }
    EXPECT_TRUE(b.stillWorks());
    if (embedded) {
        EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    }
    // A log of its own takes every line, one after the other.
    EXPECT_TRUE(logOne(QStringLiteral("primeiro")).isEmpty());
    EXPECT_TRUE(logOne(QStringLiteral("segundo")).isEmpty());
    const QList<QByteArray> lines = bytesOf(log()).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(":primeiro\r"));
    EXPECT_TRUE(lines[1].endsWith(":segundo\r"));
}

// The log on a drive with no room left: the line is lost, told on the
// standard error with the drive's words, and what the log held stays.
TEST_F(ExceptionLog, ALogOnAFullDriveLosesTheLineAndSaysWhy)
{
    const test::FullFolder full(QFileInfo(exceptionlog::path()).fileName(), "01/01/2024 08:00:00:antes\r\n");
    if (!full.ready())
        GTEST_SKIP() << "the full drive is not tried: " << full.why().toStdString();
    const test::SaPointedAt pointed(full.path());
    const QByteArray before = bytesOf(log());
    const QString said = logOne(QString(8192, u'x'));
    EXPECT_TRUE(said.contains(QStringLiteral("Unidade de Gravação cheia !!!"))) << said.left(200).toStdString();
    EXPECT_EQ(bytesOf(log()), before);
}

} // namespace

} // namespace exceptionlog_dbtest
