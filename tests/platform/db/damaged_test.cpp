#include "platform/db/backup.h"
#include "platform/db/connection.h"
#include "platform/db/filecheck.h"
#include "platform/db/transaction.h"
#include "support/dbfixture.h"
#include "support/filelocks.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

// Its own namespace: the folder's test files are compiled together.
namespace damaged_test {

using namespace qv::db;

namespace {

constexpr int kRows = 2000;

// An embedded database of kRows products, and a copy of it with one page of
// the table overwritten, as a bad disk sector leaves it.
class DamagedFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        sound_ = dir_.filePath(QStringLiteral("sound.db"));
        damaged_ = dir_.filePath(QStringLiteral("damaged.db"));
        {
            auto c = Connection::open(DataLink::sqlite(sound_), QStringLiteral("make"), CreateIfMissing::Yes);
            c->exec(QStringLiteral("CREATE TABLE Produtos (CODIGO INTEGER PRIMARY KEY, NOME VARCHAR(200))"));
            Transaction tx(*c);
            for (int i = 1; i <= kRows; ++i)
                c->exec(QStringLiteral("INSERT INTO Produtos (CODIGO, NOME) VALUES (:C, :N)"),
                    { { QStringLiteral(":C"), i }, { QStringLiteral(":N"), QString(150, QChar(u'a' + i % 26)) } });
            tx.commit();
        }
        ASSERT_TRUE(QFile::copy(sound_, damaged_));
        qv::test::damageTable(damaged_, QStringLiteral("Produtos"));
    }

    QTemporaryDir dir_;
    QString sound_;
    QString damaged_;
};

TEST_F(DamagedFile, ReadErrorIsReportedNotTakenForTheEndOfTheRows)
{
    for (const QString& file : { sound_, damaged_ }) {
        auto c = Connection::open(DataLink::sqlite(file), QStringLiteral("desk"));
        Query q(*c, QStringLiteral("SELECT CODIGO, NOME FROM Produtos ORDER BY CODIGO"));
        int rows = 0;
        QString error;
        try {
            q.exec();
            while (q.next())
                ++rows;
        } catch (const DbError& e) {
            error = e.message();
        }
        if (file == sound_) {
            EXPECT_EQ(rows, kRows);
            EXPECT_EQ(error, QString());
        } else {
            EXPECT_LT(rows, kRows);
            EXPECT_TRUE(error.contains(QStringLiteral("malformed"))) << "the driver's own words: " << error.toStdString();
        }
    }
}

TEST_F(DamagedFile, QuickCheckNamesTheDamage)
{
    EXPECT_EQ(Connection::open(DataLink::sqlite(sound_), QStringLiteral("check"))->quickCheck(), QString());
    const QString problems = Connection::open(DataLink::sqlite(damaged_), QStringLiteral("check"))->quickCheck();
    EXPECT_FALSE(problems.isEmpty());
    EXPECT_NE(problems, QStringLiteral("ok"));
}

// The whole-file check, on a read-only connection of its own: it names the
// damage of a damaged file, finds nothing in a sound one, and stopped before
// it reads it finds nothing and says so.
TEST_F(DamagedFile, TheWholeFileCheckNamesTheDamage)
{
    const struct {
        const char* what;
        QString file;
        bool stopped;
        bool finds;
    } cases[] = { { "sound", sound_, false, false }, { "damaged", damaged_, false, true }, { "stopped", damaged_, true, false } };
    for (const auto& c : cases) {
        WholeFileCheck check(c.file);
        if (c.stopped)
            check.stop();
        QString notRun;
        const QString found = check.run(&notRun);
        EXPECT_EQ(found.isEmpty(), !c.finds) << c.what << ": " << found.toStdString();
        EXPECT_EQ(notRun.isEmpty(), !c.stopped) << c.what << ": " << notRun.toStdString();
    }
    EXPECT_EQ(headerProblem(sound_), QString());
    EXPECT_EQ(headerProblem(damaged_), QString()) << "the damage lies in a table, not in the header";
}

// The header is read as SQLite reads it; a file SQLite cannot begin to read
// is named, an empty one is a new database. And the read leaves the locks
// the program's connections hold on the file as they were: a file closed
// by any other means gives them all away, and another desk then takes the
// database's log for its own.
TEST_F(DamagedFile, TheHeaderIsReadWithoutGivingUpTheLocksOfTheConnections)
{
    const auto written = [this](const char* name, const QByteArray& bytes) {
        const QString file = dir_.filePath(QString::fromLatin1(name));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    };
    QFile read(sound_);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    QByteArray header = read.read(100);
    read.close();
    QByteArray pageOf300 = header;
    pageOf300[16] = 1;
    pageOf300[17] = char(44);
    const struct {
        const char* what;
        QString file;
        QString problem;
    } cases[] = {
        { "sound", sound_, QString() },
        { "empty: a new database", written("nova.db", QByteArray()), QString() },
        { "cut short", written("curto.db", header.left(40)), QStringLiteral("cabeçalho do arquivo inválido") },
        { "another kind of file", written("texto.db", QByteArray(4096, 'x')), QStringLiteral("cabeçalho do arquivo inválido") },
        { "a page of 300 bytes", written("pagina.db", pageOf300 + QByteArray(4096, '\0')),
            QStringLiteral("cabeçalho do arquivo inválido: página de 300 bytes") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(headerProblem(c.file), c.problem) << c.what;

    auto c = Connection::open(DataLink::sqlite(sound_), QStringLiteral("desk"));
    ASSERT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM Produtos")).toInt(), kRows);
    const int held = qv::test::locksHeldOn(sound_, ::getpid());
    ASSERT_GT(held, 0) << "the desk's connection holds no lock on its file";
    EXPECT_EQ(headerProblem(sound_), QString());
    EXPECT_EQ(qv::test::locksHeldOn(sound_, ::getpid()), held) << "reading the header gave the connection's locks away";
}

// A backup reads every page of the file: when its copy is damaged, so is the
// database, and from then on nothing is written to it (no transaction begins,
// no statement writes), while it can still be read.
TEST_F(DamagedFile, ABackupThatFindsDamageRefusesEveryWrite)
{
    struct Forget {
        ~Forget() { forgetDamage(); }
    } forget;
    qv::test::LoggedErrors logged;
    auto sound = Connection::open(DataLink::sqlite(sound_), QStringLiteral("desk"));
    backupDatabase(*sound, dir_.filePath(QStringLiteral("sound.bak")));
    EXPECT_EQ(damageOf(sound_), QString());

    auto damaged = Connection::open(DataLink::sqlite(damaged_), QStringLiteral("desk"));
    EXPECT_THROW(backupDatabase(*damaged, dir_.filePath(QStringLiteral("damaged.bak"))), DbError);
    EXPECT_TRUE(damageOf(damaged_).contains(damaged_)) << damageOf(damaged_).toStdString();
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].contains(QStringLiteral("danificado"))) << logged.lines()[0].toStdString();
    EXPECT_THROW(Transaction tx(*damaged), DbError);
    EXPECT_THROW(damaged->exec(QStringLiteral("UPDATE Produtos SET NOME = 'x' WHERE CODIGO = 1")), DbError);
    EXPECT_EQ(damaged->scalar(QStringLiteral("SELECT NOME FROM Produtos WHERE CODIGO = 1")).toString(), QString(150, u'b'));
    // Another file is written to as before.
    Transaction tx(*sound);
    EXPECT_EQ(sound->exec(QStringLiteral("UPDATE Produtos SET NOME = 'x' WHERE CODIGO = 1")), 1);
    tx.commit();
}

} // namespace

} // namespace damaged_test
