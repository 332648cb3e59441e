/*
 * Checks the account balances kept at month starts in SaldoContaMes against the plain sum of all
 * movements, which serves as the yardstick throughout. The fixture gives two accounts movements in
 * three finished months; keepAll then stores the balances at the starts that follow. The tests
 * show that kept balances never change a figure, that writing a movement drops those it makes
 * stale, that a failed posting drops none, and that closing a month stores the next start.
 */
#include "finance/keptbalances.h"
#include "finance/monthclosing.h"
#include "finance/statement.h"

#include "core/dates.h"
#include "financefixture.h"
#include "platform/db/posting.h"

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace keptbalances_dbtest {
namespace {

// An account with a movement of each kind in March, April and May 2025; the
// clock stands in June, so March to May are over.
class KeptBalancesTest : public FinanceTest {
protected:
    // Most movements belong to a; b appears only as the other end of the transfers, so both ends
    // of a transfer are tested.
    const QString a = QStringLiteral("11111-1"), b = QStringLiteral("22222-2");
    void SetUp() override
    {
        FinanceTest::SetUp();
        db::insertRow(db(), QStringLiteral("Conta"), { { QStringLiteral("CONTACORRENTE"), a } });
        db::insertRow(db(), QStringLiteral("Conta"), { { QStringLiteral("CONTACORRENTE"), b } });
        // Ties card "01" to account a. Card receipts carry no account of their own, so this row is
        // the only link from them to a balance.
        db::insertRow(db(), QStringLiteral("Cartao"),
            { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("CONTA_CORRENTE"), a } });
        // The month is also passed as the amount's offset, so no two months carry the same
        // figures: the deposit is 503 in March, 504 in April and 505 in May.
        for (int month = 3; month <= 5; ++month)
            movements(QDate(2025, month, 10), month);
    }
    // Writes one row for each source a balance is summed from. In March the amounts are 503, 103,
    // 33, 23, 13 and 73, all different, so a source left out or counted twice shows up in the
    // total.
    void movements(const QDate& day, double n)
    {
        db::insertRow(db(), QStringLiteral("Deposito"),
            { { QStringLiteral("DATA"), day }, { QStringLiteral("NCONTA"), a }, { QStringLiteral("VALOR_D"), 500 + n },
                { QStringLiteral("VALOR_C"), 0.0 } });
        db::insertRow(db(), QStringLiteral("Apagar"),
            { { QStringLiteral("VALOR_PAGO"), 100 + n }, { QStringLiteral("DATA_PAGO"), day }, { QStringLiteral("NCONTA"), a } });
        db::insertRow(db(), QStringLiteral("TransfCC"),
            { { QStringLiteral("Data"), day }, { QStringLiteral("Conta_Origem"), b }, { QStringLiteral("Conta_Destino"), a },
                { QStringLiteral("Valor"), 30 + n } });
        db::insertRow(db(), QStringLiteral("TransfCC"),
            { { QStringLiteral("Data"), day }, { QStringLiteral("Conta_Origem"), a }, { QStringLiteral("Conta_Destino"), b },
                { QStringLiteral("Valor"), 20 + n } });
        // This receipt names its account directly and has BAIXACHEQUE set to "X"; one of the cases
        // further down clears that mark and expects the balances after it to be dropped.
        db::insertRow(db(), QStringLiteral("Formarecebe"),
            { { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("C") }, { QStringLiteral("VALOR"), 10 + n },
                { QStringLiteral("DATA_VENCIMENTO"), day }, { QStringLiteral("BAIXACHEQUE"), QStringLiteral("X") },
                { QStringLiteral("CONTA_CORRENTE"), a } });
        db::insertRow(db(), QStringLiteral("Formarecebe"),
            { { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("A") }, { QStringLiteral("VALOR"), 70 + n },
                { QStringLiteral("DATA_VENCIMENTO"), day }, { QStringLiteral("CARTAO"), QStringLiteral("01") } });
    }
    QStringList kept()
    {
        return rows(QStringLiteral("SELECT CONTACORRENTE, INICIO FROM SaldoContaMes ORDER BY CONTACORRENTE, INICIO"));
    }
    // Keeps both accounts' balances at the starts of April, May and June.
    void keepAll()
    {
        // Three starts for two accounts make the six rows checked below. That ASSERT leaves only
        // this function when it fails; the calling test carries on.
        for (int month = 4; month <= 6; ++month)
            finance::keepMonthBalances(db(), QDate(2025, month, 1));
        ASSERT_EQ(kept().size(), 6);
    }
    // Counts rows of both accounts together, so one kept start adds two.
    int keptFrom(const QDate& day)
    {
        return count(QStringLiteral("SaldoContaMes"), QStringLiteral("INICIO >= '%1'").arg(day.toString(Qt::ISODate)));
    }
};

// Any day's opening balance is the same figure with balances kept or not, as
// they are written or read.
TEST_F(KeptBalancesTest, TheOpeningIsTheFullSumWithOrWithoutKeptBalances)
{
    // Picked around the edges: before any movement, on the day of one, the day after one, the
    // first and last day of a month, today, and a month still to come.
    const QList<QDate> days { QDate(2025, 3, 1), QDate(2025, 3, 10), QDate(2025, 4, 1), QDate(2025, 4, 11), QDate(2025, 5, 31),
        QDate(2025, 6, 1), QDate(2025, 6, 15), QDate(2025, 8, 3) };
    for (const QString& account : { a, b }) {
        for (const QDate& day : days) {
            const Money full = finance::accountBalanceFromMovements(db(), account, day);
            // The statement may store a month's start while it works out its opening. The check
            // after it asks for the same day again, so the figure is compared both before and
            // after something was kept.
            EXPECT_EQ(finance::RELATORIO_CONTA_CORRENTE(db(), account, day, day.addDays(3)).opening, full)
                << qPrintable(account) << " " << qPrintable(day.toString());
            EXPECT_EQ(finance::accountBalanceBefore(db(), account, day), full) << "read again from what was kept";
        }
        // The day given to the full sum is itself left out, so 16 June is passed to take in
        // everything up to the clock's 15 June.
        EXPECT_EQ(
            finance::accountBalance(db(), account), finance::accountBalanceFromMovements(db(), account, QDate(2025, 6, 16)));
    }
    // The first statement of a month that is over kept its start; June is not over.
    EXPECT_EQ(kept().size(), 8) << kept().join(u';').toStdString();
    // A statement from 3 August was asked for above, yet no start after June was stored.
    EXPECT_EQ(keptFrom(QDate(2025, 7, 1)), 0);
}

// Every table a balance is read from drops the balances kept after the date
// of the row it writes, inserted, changed or deleted, and keeps the others.
TEST_F(KeptBalancesTest, AWriteDatedInAKeptMonthDropsTheBalancesFromThatMonthOn)
{
    // An invalid keptUntil means that no kept start survives the write.
    struct Case {
        const char* what;
        const char* sql;
        QDate keptUntil; // the last start left
    };
    // A start sums only what came before it, so a write dated in a month spoils the later starts
    // but not that month's own. A deposit on 20 April leaves 1 April and drops 1 May and 1 June;
    // one in March drops all three. For a row moved from May to March the earlier date decides. A
    // card given another account shifts its receipts since March, so nothing is left. A receipt of
    // 15 June comes after every kept start and drops none.
    const Case cases[] = {
        { "deposit of April", "INSERT INTO Deposito (DATA, NCONTA, VALOR_D) VALUES ('2025-04-20', '11111-1', 5)",
            QDate(2025, 4, 1) },
        { "payable paid in March", "UPDATE Apagar SET VALOR_PAGO = 1 WHERE DATA_PAGO < '2025-03-31'", QDate() },
        { "transfer of May deleted", "DELETE FROM TransfCC WHERE Data >= '2025-05-01'", QDate(2025, 5, 1) },
        { "card payment moved from May to March",
            "UPDATE Formarecebe SET DATA_VENCIMENTO = '2025-03-02' WHERE CARTAO = '01' AND DATA_VENCIMENTO >= '2025-05-01'",
            QDate() },
        { "cheque returned in April",
            "UPDATE Formarecebe SET BAIXACHEQUE = '' WHERE BAIXACHEQUE = 'X' AND DATA_VENCIMENTO < '2025-05-01' AND "
            "DATA_VENCIMENTO >= '2025-04-01'",
            QDate(2025, 4, 1) },
        { "card paid into another account", "UPDATE Cartao SET CONTA_CORRENTE = '22222-2'", QDate() },
        { "a receipt of today", "INSERT INTO Formarecebe (VALOR, DATA_VENCIMENTO, CARTAO) VALUES (9, '2025-06-15', '01')",
            QDate(2025, 6, 1) },
    };
    for (const Case& c : cases) {
        // Earlier cases leave their changed movements in the tables, so the balances are cleared
        // and kept anew from the movements as they now stand.
        db().exec(QStringLiteral("DELETE FROM SaldoContaMes"));
        keepAll();
        // Plain SQL with no call into the finance code after it: the drop has to come with the
        // write itself.
        db().exec(QString::fromLatin1(c.sql));
        const QStringList left = kept();
        // Two accounts times the starts left: April gives 2, May 4, June 6. Both accounts lose
        // their rows even when the write touches only one, as the deposit into a does.
        const int expected = c.keptUntil.isValid() ? 2 * (c.keptUntil.month() - 3) : 0;
        EXPECT_EQ(left.size(), expected) << c.what << ": " << left.join(u';').toStdString();
        // The right number of rows is not enough. A stale balance left behind, or a wrong one
        // rebuilt, would show here as a difference from the full sum.
        for (const QString& account : { a, b })
            for (const QDate& day : { QDate(2025, 4, 1), QDate(2025, 5, 1), QDate(2025, 6, 1), QDate(2025, 6, 10) })
                EXPECT_EQ(
                    finance::accountBalanceBefore(db(), account, day), finance::accountBalanceFromMovements(db(), account, day))
                    << c.what << " " << qPrintable(day.toString());
    }
}

// A posting that writes a movement dated in a kept month and then fails
// leaves the kept balances as they were.
TEST_F(KeptBalancesTest, AFailedPostingLeavesTheKeptBalances)
{
    keepAll();
    const QStringList before = kept();
    const Money april = finance::accountBalanceBefore(db(), a, QDate(2025, 5, 1));
    LoggedErrors errors;
    const db::PostingResult r = db::post(db(), [&](db::Posting& p) {
        // On its own this deposit would drop the starts of May and June, as the first case of the
        // previous test shows.
        p.step(QStringLiteral("Deposito"), [&] {
            db().exec(QStringLiteral("INSERT INTO Deposito (DATA, NCONTA, VALOR_D) VALUES ('2025-04-20', '11111-1', 5)"));
        });
        // Fails on a column that does not exist, after the deposit has gone in, so the posting has
        // something to undo.
        p.step(QStringLiteral("Apagar"), [&] { db().exec(QStringLiteral("INSERT INTO Apagar (NO_SUCH_COLUMN) VALUES (1)")); });
        return true;
    });
    EXPECT_EQ(r, db::PostingResult::Failed);
    // Equal lists mean the dropped rows came back along with the undone deposit: the drop belongs
    // to the same transaction as the write that caused it.
    EXPECT_EQ(kept(), before);
    EXPECT_EQ(finance::accountBalanceBefore(db(), a, QDate(2025, 5, 1)), april);
    messages().clear();
}

// Closing May keeps every account's balances at the start of June.
TEST_F(KeptBalancesTest, TheMonthClosingKeepsTheNextMonthsStart)
{
    finance::MonthFigures may = finance::RELATORIO_MENSAL(db(), 2025, 5);
    // The month's row is written first and closed afterwards with the same figures. Writing alone
    // must keep nothing, which the check between the two calls confirms.
    ASSERT_EQ(finance::writeMonthRow(db(), QStringLiteral("202505"), may), db::PostingResult::Committed);
    EXPECT_TRUE(kept().isEmpty()) << "computed, not closed";
    ASSERT_EQ(finance::closeMonthRow(db(), QStringLiteral("202505"), may), db::PostingResult::Committed);
    // The date's text is read from the table because its form depends on the driver. This check
    // therefore proves one row per account with a shared start, not which day it is.
    EXPECT_EQ(kept(),
        (QStringList { a + QStringLiteral("|") + rows(QStringLiteral("SELECT INICIO FROM SaldoContaMes")).first(),
            b + QStringLiteral("|") + rows(QStringLiteral("SELECT INICIO FROM SaldoContaMes")).first() }));
    // Two rows from 1 June on and none from 2 June on pin the start to exactly 1 June.
    EXPECT_EQ(keptFrom(QDate(2025, 6, 1)), 2);
    EXPECT_EQ(keptFrom(QDate(2025, 6, 2)), 0);
    for (const QString& account : { a, b })
        EXPECT_EQ(finance::accountBalanceBefore(db(), account, QDate(2025, 6, 1)),
            finance::accountBalanceFromMovements(db(), account, QDate(2025, 6, 1)));
}

} // namespace
} // namespace keptbalances_dbtest
} // namespace qv::test
