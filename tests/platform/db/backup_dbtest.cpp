#include "platform/db/backup.h"
#include "platform/db/rows.h"
#include "support/dbfixture.h"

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

} // namespace

} // namespace backup_dbtest
