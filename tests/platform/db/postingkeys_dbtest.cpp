#include "platform/db/posting.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "support/dbfixture.h"
#include "support/progressbox.h"

// Its own namespace: the folder's test files are compiled together.
namespace postingkeys_dbtest {

using namespace qv::db;

namespace {

// The key every posting on a server writes with its commit.
class PostingKeys : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (engine() != Engine::PostgreSQL)
            GTEST_SKIP() << "SQLite's commit always answers: its postings write no key";
    }
    int keys() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ChavesPostagem")).toInt(); }
    static PostingEnd event(Connection& c, const char* code)
    {
        return postUntold(c, [&](Posting& p) {
            p.insert(QStringLiteral("Eventos"), { { QStringLiteral("CODIGO"), QString::fromLatin1(code) } });
            return true;
        });
    }
    // Keys as connections that ended leave them, written that many days ago.
    void leftBehind(const QList<QPair<int, int>>& keysAndDays)
    {
        for (const auto& [key, days] : keysAndDays)
            db().exec(
                QStringLiteral("INSERT INTO ChavesPostagem (CHAVE, MOMENTO) VALUES (%1, LOCALTIMESTAMP - INTERVAL '%2 days')")
                    .arg(key)
                    .arg(days));
    }
};

} // namespace

// Each posting deletes its connection's last key as it writes its own: the
// table holds a key a connection. A key a connection left when it ended
// goes once it is a month old, whoever posts next; a younger one stays, as
// the key of a posting still to be looked up would.
TEST_F(PostingKeys, TheTableKeepsAKeyAConnection)
{
    for (const char* code : { "91", "92", "93" })
        ASSERT_EQ(event(db(), code).result, PostingResult::Committed);
    EXPECT_EQ(keys(), 1);
    auto other = openConnection(QStringLiteral("deskB"));
    ASSERT_EQ(event(*other, "94").result, PostingResult::Committed);
    EXPECT_EQ(keys(), 2);
    leftBehind({ { 1, 31 }, { 2, 29 } });
    ASSERT_EQ(event(*other, "95").result, PostingResult::Committed);
    EXPECT_EQ(qv::test::queryRows(db(), QStringLiteral("SELECT CHAVE FROM ChavesPostagem WHERE CHAVE IN (1, 2)")),
        QStringList { QStringLiteral("2") });
    EXPECT_EQ(keys(), 3);
    // A posting that reaches the server with nothing sends nothing: no key either.
    EXPECT_EQ(postUntold(db(), [](Posting&) { return true; }).result, PostingResult::Committed);
    EXPECT_EQ(keys(), 3);
}

// Desk B is deleting an old key, its posting not yet committed, when desk A
// posts: A skips that row, with no wait and no box.
TEST_F(PostingKeys, AnOldKeyAnotherDeskIsDeletingHoldsNobody)
{
    leftBehind({ { 1, 31 } });
    auto other = openConnection(QStringLiteral("deskB"));
    Transaction holding(*other);
    other->exec(QStringLiteral("DELETE FROM ChavesPostagem WHERE CHAVE = 1"));
    qv::test::ProgressBoxWatch box([](const QString&) { return true; });
    EXPECT_EQ(event(db(), "91").result, PostingResult::Committed);
    EXPECT_TRUE(box.seen.isEmpty()) << box.seen.join(u'\n').toStdString();
    holding.commit();
    EXPECT_EQ(keys(), 1);
}

// A database without the table (a sibling product's) keeps its postings as
// before, with no key: on a connection that finds it missing at its start,
// and on one that drops it.
TEST_F(PostingKeys, ADatabaseWithoutTheTableKeepsItsPostings)
{
    schemaChanged();
    db().exec(QStringLiteral("DROP TABLE ChavesPostagem"));
    EXPECT_EQ(event(db(), "91").result, PostingResult::Committed);
    auto other = openConnection(QStringLiteral("deskB"));
    EXPECT_EQ(event(*other, "92").result, PostingResult::Committed);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Eventos WHERE CODIGO IN ('91', '92')")).toInt(), 2);
    // Made again, the next posting finds it.
    for (const QString& sql : SchemaRegistry::global().find(QStringLiteral("ChavesPostagem"))->createStatements(db().dialect()))
        db().exec(sql);
    EXPECT_EQ(event(db(), "93").result, PostingResult::Committed);
    EXPECT_EQ(keys(), 1);
}

} // namespace postingkeys_dbtest
