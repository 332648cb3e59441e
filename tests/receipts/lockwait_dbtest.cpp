#include "platform/db/timelimits.h"
#include "postingfixture.h"
#include "support/progressbox.h"

#include <optional>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace lockwait_dbtest {

namespace {

// Another desk holds what a receipt must write: the receipt waits in the
// box that names it, and its Cancela keeps nothing.
class ReceiptLockWait : public ReceiptPostingTest {
protected:
    void SetUp() override
    {
        ReceiptPostingTest::SetUp();
        // A limit far beyond what a loaded machine takes to show the box.
        db::setTimeLimits(db(), { 60000, 30000 });
        r().VALOR_MATRICULA = reais("80");
        cash(reais("80"));
    }
    void TearDown() override
    {
        db::setTimeLimits(db(), db::defaultTimeLimits());
        ReceiptPostingTest::TearDown();
    }
};

TEST_F(ReceiptLockWait, AnotherDesksLockShowsTheBoxNamingItAndCancelaKeepsNothing)
{
    if (engine() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite's desks wait for each other at the transaction's start, whose box the database tests show";
    struct Case {
        const char* held; // what desk B holds
        const char* table; // what the box names
    };
    const Case cases[] = {
        { "LOCK TABLE Formarecebe IN SHARE ROW EXCLUSIVE MODE", "Formarecebe" },
        { "LOCK TABLE Caixa IN SHARE ROW EXCLUSIVE MODE", "Caixa" },
        { "LOCK TABLE Sequencial1 IN SHARE ROW EXCLUSIVE MODE", "Sequencial1" },
        { "SELECT * FROM Caixa WHERE PDR = 1 FOR UPDATE", "Caixa" },
    };
    std::unique_ptr<db::Connection> other = openConnection(QStringLiteral("deskB"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        const QStringList before = snapshot();
        const QString numberBefore = globals().NUMERO_CUPOM_ATUAL;
        messages().clear();
        std::optional<db::Transaction> holding;
        holding.emplace(*other);
        other->exec(QString::fromLatin1(c.held));
        ProgressBoxWatch box([&](const QString&) { return true; });
        progress::setShowDelayMs(1000); // as at a desk
        // Refused: its Cancela ended the wait, not the lock limit.
        EXPECT_EQ(post(), db::PostingResult::Refused);
        ASSERT_FALSE(box.seen.isEmpty()) << "no box while the receipt waited for another desk";
        const QString waiting
            = QStringLiteral("Aguardando a tabela %1, em uso em outra estação").arg(QString::fromLatin1(c.table));
        EXPECT_TRUE(box.seen.first().startsWith(waiting + QStringLiteral(" | ") + waiting)) << box.seen.first().toStdString();
        // Told, though the cashier chose to stop: the money may be in the drawer.
        EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(65) });
        EXPECT_EQ(db().transactionDepth(), 0);
        holding->commit();
        holding.reset();
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(globals().NUMERO_CUPOM_ATUAL, numberBefore);
    }
    // The desk takes the receipt once the other lets go.
    ASSERT_EQ(post(), db::PostingResult::Committed);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Matricula")).toInt(), 1);
}

} // namespace
} // namespace lockwait_dbtest
} // namespace qv::test
