/*
 * Checks how backup files are named and what is then decided from the name alone: whether a backup
 * may be restored and whether it is old enough to delete. The moment and the current day are
 * passed in as arguments, so the results do not depend on when the tests run. The last test covers
 * drive letters, which stand for folders below the SA folder; it and the deletion test work in
 * temporary folders.
 */
#include "shell/backupfiles.h"
#include "support/safolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

// Its own namespace: the folder's test files are compiled together.
namespace backupfiles_test {

using namespace qv::shell;

namespace {

// Each part is padded with zeros, so 14:05:09 becomes 140509 and the name always has 8 + 14 + 4 =
// 26 characters. A purge backup adds a hyphen and the year, which makes 31.
TEST(BackupFiles, NameCarriesTheMomentOfTheBackup)
{
    EXPECT_EQ(backupFileName(QDateTime(QDate(2020, 9, 23), QTime(14, 5, 9))), QStringLiteral("Quorvale20200923140509.bak"));
    EXPECT_EQ(purgeBackupFileName(QDateTime(QDate(2020, 3, 2), QTime(10, 0, 0)), 2018),
        QStringLiteral("Quorvale20200302100000-2018.bak"));
}

// The last 26 characters of a purge name begin with "ale2020", not "Quorvale", which is how the
// longer name drops out. Case counts in both the prefix and the extension.
TEST(BackupFiles, OnlyAnOrdinaryBackupIsRestored)
{
    const struct {
        const char* path;
        bool restorable;
    } cases[] = {
        { "/home/ana/SA/Backup/Quorvale20200923140509.bak", true },
        { "Quorvale20200923140509.bak", true },
        { "/media/E/xQuorvale20200923140509.bak", true }, // only the last 26 characters count
        { "/media/E/Quorvale20200923140509-2018.bak", false }, // a purge backup
        { "/media/E/copia.bak", false },
        { "/media/E/Quorvale20200923140509.BAK", false },
        { "/media/E/quorvale20200923140509.bak", false },
        { "/media/E/Quorvale2020092314050.bak", false }, // 25 characters
        { "uorvale20200923140509.bak", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(restorableBackupName(QString::fromLatin1(c.path)), c.restorable) << c.path;
}

// The limit itself is still kept: on 30 September, the 16th is 14 days back and stays, the 15th is
// 15 days back and goes.
TEST(BackupFiles, OrdinaryBackupsAreKeptFourteenDays)
{
    const QDate today(2020, 9, 30);
    const struct {
        const char* name;
        bool expired;
    } cases[] = {
        { "Quorvale20200915080000.bak", true }, // 15 days
        { "Quorvale20200910235959.bak", true }, // 20 days
        { "Quorvale20200916080000.bak", false }, // 14 days
        { "Quorvale20200930080000.bak", false }, // today
        { "Quorvale20180101080000-2018.bak", false }, // a purge backup, whatever its age
        { "Quorvale2020091508000.bak", false }, // 25 characters
        { "QuorvaleABCDEFGH080000.bak", false }, // no date in it
    };
    for (const auto& c : cases)
        EXPECT_EQ(backupExpired(QString::fromLatin1(c.name), today), c.expired) << c.name;
}

TEST(BackupFiles, OnlyExpiredBackupsOfTheFolderAreDeleted)
{
    QTemporaryDir dir;
    // One expired backup, one exactly at the limit, one old purge backup, and a foreign file whose
    // name also has 26 characters, so length alone must not condemn it.
    const QStringList names { "Quorvale20200915080000.bak", "Quorvale20200916080000.bak", "Quorvale20100101080000-2009.bak",
        "Other20200101080000000.bak" };
    for (const QString& n : names) {
        QFile f(dir.filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The result lists the deleted files by bare name, without the folder.
    EXPECT_EQ(deleteExpiredBackups(dir.path(), QDate(2020, 9, 30)), QStringList { "Quorvale20200915080000.bak" });
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST(BackupFiles, DriveLettersAreFoldersOfTheSaFolder)
{
    QTemporaryDir sa;
    // Declared after the temporary folder, so it is destroyed first, while the folder still
    // exists.
    const qv::test::SaPointedAt pointed(sa.path());
    EXPECT_TRUE(DriveOk(u'C'));
    EXPECT_TRUE(DriveOk(u'c'));
    // C needs no folder, but E counts as a drive only once Unidades/E exists. Either case of the
    // letter leads to the upper-case folder.
    EXPECT_FALSE(DriveOk(u'E'));
    ASSERT_TRUE(QDir(sa.path()).mkpath(QStringLiteral("Unidades/E")));
    EXPECT_TRUE(DriveOk(u'e'));
    EXPECT_EQ(QDir(driveFolder(u'e')), QDir(sa.filePath(QStringLiteral("Unidades/E"))));
    // Something that is no letter is a caller's error and throws, unlike a drive that is merely
    // absent.
    EXPECT_THROW(DriveOk(u'1'), std::invalid_argument);
    EXPECT_THROW(DriveOk(QChar()), std::invalid_argument);
}

} // namespace

} // namespace backupfiles_test
