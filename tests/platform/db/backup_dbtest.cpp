#include "platform/db/backup.h"
#include "platform/db/rows.h"
#include "platform/files/databasefiles.h"
#include "support/dbfixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

// Its own namespace: the folder's test files are compiled together.
namespace backup_dbtest {

using namespace qv;

namespace {

class Backup : public test::DbTest {
protected:
    QMap<QString, int> rowCounts()
    {
        QMap<QString, int> counts;
        for (const QString& t : db().dialect().tables(db()))
            counts[t.toLower()] = db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt();
        return counts;
    }
    QTemporaryDir dir_;
};

TEST_F(Backup, RestoredCopyHasTheSameTablesAndRows)
{
    for (const char* m : { "0000000001", "0000000002", "0000000003" })
        db::insertRow(db(), QStringLiteral("AlunosAtivos"), { { QStringLiteral("MATRICULA"), QString::fromLatin1(m) } });
    db::insertRow(db(), QStringLiteral("Cartao"),
        { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("DESCRICAO"), QStringLiteral("VISA") } });
    const QMap<QString, int> before = rowCounts();
    const QString file = dir_.filePath(QStringLiteral("Quorvale20240315102030.bak"));

    db::backupDatabase(db(), file);
    EXPECT_TRUE(db::backupIsSound(engine(), file));
    EXPECT_THROW(db::backupDatabase(db(), file), db::DbError) << "an existing file is never overwritten";

    // Work after the backup, then the way back.
    schemaChanged();
    db().exec(QStringLiteral("DELETE FROM AlunosAtivos"));
    db::insertRow(db(), QStringLiteral("Cartao"), { { QStringLiteral("CODIGO"), QStringLiteral("02") } });
    db().exec(QStringLiteral("DROP TABLE Mudanca"));
    db::restoreDatabase(link(), file);

    auto again = openConnection(QStringLiteral("after"));
    QMap<QString, int> after;
    for (const QString& t : again->dialect().tables(*again))
        after[t.toLower()] = again->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt();
    EXPECT_EQ(after, before);
}

TEST_F(Backup, AFileThatIsNoBackupChangesNothing)
{
    const QString file = dir_.filePath(QStringLiteral("Quorvale20240315102030.bak"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
    f.close();
    const QMap<QString, int> before = rowCounts();
    EXPECT_FALSE(db::backupIsSound(engine(), file));
    EXPECT_THROW(db::restoreDatabase(link(), file), db::DbError);
    EXPECT_EQ(rowCounts(), before);
}

// A backup written onto the open database or a companion of it, or a restore
// read from one, however the path is spelt: refused naming the file, the
// database's file as it was.
TEST_F(Backup, NeitherABackupNorARestoreTakesTheOpenDatabasesFiles)
{
    if (engine() != db::Engine::SQLite)
        GTEST_SKIP() << "a server's database has no file here";
    const QString file = link().file;
    const QString spelt = QFileInfo(file).absolutePath() + QStringLiteral("/./") + QFileInfo(file).fileName();
    const auto digest = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    };
    db().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QByteArray before = digest();
    const QMap<QString, int> rows = rowCounts();
    for (const QString& target : { file, spelt, file + QStringLiteral("-wal"), file + QStringLiteral("-journal") }) {
        SCOPED_TRACE(target.toStdString());
        for (const bool restore : { false, true }) {
            try {
                if (restore)
                    db::restoreDatabase(link(), target);
                else
                    db::backupDatabase(db(), target);
                ADD_FAILURE() << (restore ? "restored from " : "backed up onto ") << "the open database's file";
            } catch (const db::DbError& e) {
                EXPECT_TRUE(e.message().startsWith(files::databaseFileText())) << e.message().toStdString();
                EXPECT_TRUE(e.message().endsWith(target)) << e.message().toStdString();
            }
        }
    }
    EXPECT_EQ(digest(), before);
    EXPECT_EQ(rowCounts(), rows);
}

} // namespace

} // namespace backup_dbtest
