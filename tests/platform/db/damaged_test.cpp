#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "support/dbfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
                        {{QStringLiteral(":C"), i}, {QStringLiteral(":N"), QString(150, QChar(u'a' + i % 26))}});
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
    for (const QString& file : {sound_, damaged_}) {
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

} // namespace

} // namespace damaged_test
