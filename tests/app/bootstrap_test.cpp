/*
 * Opens the main database over a temporary SA folder and checks a first start from nothing, a
 * second start on what the first left, and two links that cannot be opened. The fixture points the
 * program at that folder before a test's body runs, so the tests pass openMainDatabase only a
 * place for its error text.
 */
#include "frame/maindatabase.h"
#include "platform/db/datalink.h"
#include "support/dbfixture.h"
#include "support/safolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace bootstrap_test {

namespace {

class SaFolder : public ::testing::Test {
protected:
    QString sa(const char* file) const { return dir.filePath(QStringLiteral("SA/") + QString::fromLatin1(file)); }
    QTemporaryDir dir;
    // Declared after dir because its initializer reads dir's path; members are destroyed in
    // reverse, so it also goes before the folder is removed.
    qv::test::SaPointedAt pointed { dir.filePath(QStringLiteral("SA")) };
};

TEST_F(SaFolder, FirstStartWritesTheLinkAndCreatesTheEmbeddedDatabase)
{
    QString error;
    auto db = qv::frame::openMainDatabase(&error);
    ASSERT_TRUE(db) << error.toStdString();
    EXPECT_TRUE(QFile::exists(sa("Quorvale.udl")));
    EXPECT_TRUE(QFile::exists(sa("Quorvale.db")));
    EXPECT_EQ(db->engine(), qv::db::Engine::SQLite);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT FILIAL FROM Sacvar2")).toString(), QStringLiteral("01"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Sacvar")).toInt(), 1);
    db.reset();

    // The second start finds both and adds nothing.
    auto again = qv::frame::openMainDatabase(&error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->scalar(QStringLiteral("SELECT COUNT(*) FROM Sacvar2")).toInt(), 1);
}

TEST_F(SaFolder, UnusableLinkOrServerIsReported)
{
    // Opening a QFile for writing does not create missing folders.
    QDir().mkpath(dir.filePath(QStringLiteral("SA")));
    QFile f(sa("Quorvale.udl"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Provider=SQLOLEDB.1;Data Source=SERVIDOR\r\n");
    f.close();
    qv::test::LoggedErrors logged;
    QString error;
    EXPECT_FALSE(qv::frame::openMainDatabase(&error));
    // The match is case-sensitive: the file's SQLOLEDB.1 comes back in lower case.
    EXPECT_TRUE(error.contains(QStringLiteral("sqloledb.1"))) << error.toStdString();
    EXPECT_EQ(logged.lines(), QStringList { error });

    qv::db::DataLink pg;
    pg.engine = qv::db::Engine::PostgreSQL;
    // An absolute path as host means a Unix socket folder to libpq; this one does not exist, so no
    // network is involved.
    pg.host = dir.filePath(QStringLiteral("no-server-here"));
    pg.database = QStringLiteral("quorvale");
    pg.user = QStringLiteral("ninguem");
    ASSERT_TRUE(pg.write(sa("Quorvale.udl")));
    error.clear();
    EXPECT_FALSE(qv::frame::openMainDatabase(&error));
    EXPECT_TRUE(error.contains(pg.host)) << error.toStdString();
    // One line per failed open, the first still counted.
    EXPECT_EQ(logged.lines().size(), 2);
}

} // namespace

} // namespace bootstrap_test
