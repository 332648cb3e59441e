/*
 * Settles and cancels payables and receivables against a test database, first by direct calls to
 * the finance functions, then through the split dialog and the settlement windows. A settlement
 * writes in two places, the entry's row in Apagar or Areceber and payment rows in Formarecebe, so
 * the tests read both back and expect both untouched after a failure. The split dialog is tested
 * apart from the database writes: it fills a ReceivableSplit that the tests inspect. The window
 * tests drive focus and keys, so the order of their key presses is part of what they check.
 * Expected texts rest on fixture state: the Conta rows, the test clock and the recorded messages.
 */
#include "finance/settlements.h"
#include "platform/db/timelimits.h"

#include "../members/refusewrites.h"
#include "cashregister/paymentsplit.h"
#include "cashregister/splitdialogs.h"
#include "finance/entries.h"
#include "finance/entrywindows.h"
#include "finance/receivablesplitdialog.h"
#include "finance/settlementwindows.h"
#include "financefixture.h"
#include "platform/ui/pagedrows.h"
#include "platform/ui/querywindow.h"
#include "platform/ui/registerwindow.h"
#include "support/progressbox.h"
#include "support/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <optional>
#include <thread>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace settlements_dbtest {
namespace {

using cashregister::ListedCheque;

// Adds two bank accounts and helpers that make entries in a known state. The window tests derive
// from it too, so a change to these accounts reaches the combo box tests as well as the direct
// calls.
class SettlementsTest : public FinanceTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because the inserts below already use db().
        FinanceTest::SetUp();
        // TIPO_CONTA 1 is what lets this account pass as a current account. Its bank 001 and
        // agency 1234 are copied to the paid entry, so the tests below expect these very values.
        db::insertRow(db(), QStringLiteral("Conta"),
            { { QStringLiteral("CONTACORRENTE"), QStringLiteral("12345-6") },
                { QStringLiteral("NUMEROBANCO"), QStringLiteral("001") }, { QStringLiteral("AGENCIA"), QStringLiteral("1234") },
                { QStringLiteral("TIPO_CONTA"), 1 } });
        // TIPO_CONTA 0: the account is listed in the settlement window but refused there with
        // "Conta não é C/C".
        db::insertRow(db(), QStringLiteral("Conta"),
            { { QStringLiteral("CONTACORRENTE"), QStringLiteral("999-9") },
                { QStringLiteral("NUMEROBANCO"), QStringLiteral("237") }, { QStringLiteral("AGENCIA"), QStringLiteral("55") },
                { QStringLiteral("TIPO_CONTA"), 0 } });
    }
    // The side decides the table that gets the entry. Numbers in LANCAMENTO follow the order of
    // saving, so a test that adds three payables finds the last one as 00003. The text in valor
    // must parse as money, since the result is dereferenced unchecked.
    QVariant addEntry(const finance::EntrySide& side, const QString& valor, const QDate& due = QDate(2025, 6, 10))
    {
        finance::Entry e;
        e.data = due;
        e.tipo = QStringLiteral("01");
        e.historico = QStringLiteral("ALUGUEL");
        e.valor = *Money::parse(valor);
        // The id is read from e after this call, so the save has to come before the return. EXPECT
        // lets the helper go on after a failure, because ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_EQ(finance::saveEntry(db(), side, e), db::PostingResult::Committed);
        return e.id;
    }
    Money money(const QString& sql) { return Money::fromVariant(value(sql)); }
    // A settlement or cancel of each side of the entries, each taking that
    // side's table, run with lock waits of its own while another desk is
    // connected; the entries' tables are handed on too.
    struct SideCase {
        // Shown in the trace of a failing case.
        const char* what;
        // Serves both as the table the other desk locks and as the name the messages must give.
        const char* table;
        // Refers to local variables of forEachSide, so it may be called only while that function
        // runs. A body may call it again after a run that kept nothing.
        std::function<db::PostingResult()> run;
    };
    // Prepares an entry for each of four operations, opens a second connection and calls the body
    // once per operation. The entries are made and settled before the short time limits apply, so
    // that only the operation under test runs with them.
    void forEachSide(int statementMs, int lockMs,
        const std::function<void(const SideCase&, db::Connection& other, const QStringList& tables)>& body)
    {
        // Two entries stay open for the settle cases and two are settled beforehand for the cancel
        // cases. Each case has an entry of its own, so one that commits does not change what the
        // next one finds.
        const QVariant open = addEntry(finance::payables(), QStringLiteral("200"));
        const QVariant paid = paidPayable(QStringLiteral("50"));
        const QVariant toReceive = addEntry(finance::receivables(), QStringLiteral("80"));
        // 80 to receive, 80 of it in cash and no cheques.
        const finance::ReceivableSettlement cash { toReceive, QDate(2025, 6, 15), Money::fromReais(80), Money::fromReais(80),
            {} };
        const QVariant received = addEntry(finance::receivables(), QStringLiteral("150"));
        ASSERT_EQ(
            finance::settleReceivable(db(), { received, QDate(2025, 6, 15), Money::fromReais(150), Money::fromReais(150), {} }),
            db::PostingResult::Committed);
        const SideCase cases[] = {
            { "cancel a payable", "Apagar", [&] { return finance::cancelPayable(db(), paid); } },
            { "settle a payable", "Apagar",
                [&] {
                    return finance::settlePayable(
                        db(), { open, QStringLiteral("15/06/2025"), QString(), QString(), QStringLiteral("200") });
                } },
            { "cancel a receivable", "Areceber", [&] { return finance::cancelReceivable(db(), received); } },
            { "receive", "Areceber", [&] { return finance::settleReceivable(db(), cash); } },
        };
        // A connection of its own to the same database: its locks stand in the way of db() as
        // another desk's would.
        const std::unique_ptr<db::Connection> other = db::Connection::open(link(), QStringLiteral("other desk"));
        // Read before they are changed, so that the guard below can put them back on each way out,
        // including the early return in the loop.
        const db::TimeLimits limits = db::timeLimits(db());
        db::setTimeLimits(db(), { statementMs, lockMs });
        const auto restore = qScopeGuard([&] { db::setTimeLimits(db(), limits); });
        const QStringList tables { QStringLiteral("Apagar"), QStringLiteral("Areceber"), QStringLiteral("Formarecebe") };
        for (const SideCase& c : cases) {
            SCOPED_TRACE(c.what);
            body(c, *other, tables);
            // A failed ASSERT inside the body leaves only the body. Without this check the loop
            // would go on with the next case after a fatal failure.
            if (HasFatalFailure())
                return;
        }
    }
    // A payable of that value paid in cash on 15/06/2025.
    QVariant paidPayable(const QString& valor)
    {
        // The same text is the entry's value and the amount paid. The empty account and cheque
        // make it a cash payment.
        const QVariant id = addEntry(finance::payables(), valor);
        EXPECT_EQ(finance::settlePayable(db(), { id, QStringLiteral("15/06/2025"), QString(), QString(), valor }),
            db::PostingResult::Committed);
        return id;
    }
};

TEST_F(SettlementsTest, APayablePaidFromAnAccountAndCancelled)
{
    // Two entries ahead of the tested one give it the number 00003, so that an update or delete
    // that hit the wrong entry would show.
    addEntry(finance::payables(), QStringLiteral("10"));
    addEntry(finance::payables(), QStringLiteral("20"));
    const QVariant id = addEntry(finance::payables(), QStringLiteral("200"));
    // Pays 180 for an entry of 200: the amount paid may differ from the value, and it is the
    // amount paid that both tables must hold.
    const finance::PayableSettlement s { id, QStringLiteral("15/06/2025"), QStringLiteral("12345-6"), QStringLiteral("000123"),
        QStringLiteral("180,00") };
    EXPECT_FALSE(finance::checkPayableSettlement(db(), s));
    ASSERT_EQ(finance::settlePayable(db(), s), db::PostingResult::Committed);
    // The settlement carries only the account number. Bank 001 and agency 1234 come from that
    // account's row in Conta.
    EXPECT_EQ(rows(QStringLiteral("SELECT LANCAMENTO, NCONTA, BANCO, AGENCIA, NCHEQUE, USUARIO, FILIAL FROM Apagar WHERE ID = %1")
                       .arg(id.toInt())),
        QStringList { QStringLiteral("00003|12345-6|001|1234|000123|07|01") });
    EXPECT_EQ(money(QStringLiteral("SELECT VALOR_PAGO FROM Apagar WHERE LANCAMENTO = '00003'")), Money::fromReais(180));
    EXPECT_EQ(db::dateFromDatabase(value(QStringLiteral("SELECT DATA_PAGO FROM Apagar WHERE LANCAMENTO = '00003'"))),
        QDate(2025, 6, 15));
    // The payment row repeats the entry's number together with the operation, the pair by which a
    // cancel finds it again. It is of type D although a cheque number was given.
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERACAO, TIPO_RECEBIMENTO, LANCAMENTO, OPERADOR FROM Formarecebe")),
        QStringList { QStringLiteral("APAGAR|D|00003|RE") });
    EXPECT_EQ(money(QStringLiteral("SELECT VALOR FROM Formarecebe")), Money::fromReais(180));
    // Settled: not again.
    messages().clear();
    // The entry is already paid, so the same settlement is now Refused, not Failed: a rule stopped
    // it, not the database.
    EXPECT_EQ(finance::settlePayable(db(), s), db::PostingResult::Refused);
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Lançamento com Baixa Realizada"));

    // Another entry's row of another operation stays.
    db::insertRow(db(), QStringLiteral("Formarecebe"),
        { { QStringLiteral("LANCAMENTO"), QStringLiteral("00003") },
            { QStringLiteral("OPERACAO"), QStringLiteral("ARECEBER") } });
    // The row inserted above has the same number 00003 but the operation ARECEBER. A cancel that
    // deleted by number alone would take it too.
    ASSERT_EQ(finance::cancelPayable(db(), id), db::PostingResult::Committed);
    // Four emptied columns joined by bars read as three bars.
    EXPECT_EQ(rows(QStringLiteral("SELECT NCONTA, BANCO, AGENCIA, NCHEQUE FROM Apagar WHERE LANCAMENTO = '00003'")),
        QStringList { QStringLiteral("|||") });
    EXPECT_TRUE(money(QStringLiteral("SELECT VALOR_PAGO FROM Apagar WHERE LANCAMENTO = '00003'")).isZero());
    EXPECT_TRUE(value(QStringLiteral("SELECT DATA_PAGO FROM Apagar WHERE LANCAMENTO = '00003'")).isNull());
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERACAO FROM Formarecebe")), QStringList { QStringLiteral("ARECEBER") });
    messages().clear();
    // The first cancel removed the payment, so there is nothing left to undo and the second is
    // refused.
    EXPECT_EQ(finance::cancelPayable(db(), id), db::PostingResult::Refused);
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Lançamento sem Baixa Realizada"));
}

TEST_F(SettlementsTest, PayableChecksInTheirOrder)
{
    // One entry serves the whole table: checking writes nothing, so it is still open for the
    // settlement at the end.
    const QVariant id = addEntry(finance::payables(), QStringLiteral("200"));
    struct Case {
        const char* date;
        const char* account;
        const char* cheque;
        const char* paid;
        const char* detail; // "" passes
    };
    // Each row but the last has a single wrong field. An account needs a cheque number and a
    // cheque number needs an account, while both empty means cash. An amount of 0 is refused like
    // an empty one, and 31/02/2025 has the right form but is no date.
    const Case cases[] = {
        { "31/02/2025", "12345-6", "1", "10", "Data de Pagamento" },
        { "15/06/2025", "77777-7", "1", "10", "Nº de Conta" },
        { "15/06/2025", "12345-6", "", "10", "Nº de Cheque" },
        { "15/06/2025", "", "000123", "10", "Nº Conta" },
        { "15/06/2025", "", "", "0", "Valor Pago" },
        { "15/06/2025", "", "", "", "Valor Pago" },
        { "15/06/2025", "", "", "10", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        const auto r = finance::checkPayableSettlement(db(),
            { id, QString::fromLatin1(c.date), QString::fromLatin1(c.account), QString::fromLatin1(c.cheque),
                QString::fromLatin1(c.paid) });
        // No refusal becomes an empty text, which matches the "" of the passing row. The expected
        // texts hold letters such as º, which take two bytes in UTF-8, so reading them as Latin-1
        // would give other characters.
        EXPECT_EQ(r ? r->detail : QString(), QString::fromUtf8(c.detail));
    }
    // Paid in cash: no account columns.
    ASSERT_EQ(finance::settlePayable(db(), { id, QStringLiteral("15/06/2025"), QString(), QString(), QStringLiteral("200") }),
        db::PostingResult::Committed);
    EXPECT_EQ(rows(QStringLiteral("SELECT NCONTA, NCHEQUE FROM Apagar")), QStringList { QStringLiteral("|") });
}

// Makes one write at a time fail within a settlement or a cancel and compares the three tables
// before and after. The message must name the table whose write failed.
TEST_F(SettlementsTest, AFailureAtEachStepKeepsNothing)
{
    // The cases share these entries, which works only because each failed run leaves them as they
    // were. Were the first settlement kept, the second case would be Refused instead of Failed.
    const QVariant open = addEntry(finance::payables(), QStringLiteral("200"));
    const QVariant paid = paidPayable(QStringLiteral("50"));
    const QVariant received = addEntry(finance::receivables(), QStringLiteral("150"));
    struct Case {
        const char* what;
        const char* table;
        const char* write;
        const char* detail;
        std::function<db::PostingResult()> run;
    };
    const finance::PayableSettlement s { open, QStringLiteral("15/06/2025"), QString(), QString(), QStringLiteral("200") };
    // 150 received as 100 in cash and a cheque of 50, so that two payment rows are due and the
    // second can fail after the first.
    const finance::ReceivableSettlement r { received, QDate(2025, 6, 15), Money::fromReais(150), Money::fromReais(100),
        { { QDate(2025, 7, 10), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("101"), Money::fromReais(50) } } };
    // The entry's row and the payment rows are covered separately for settling and cancelling a
    // payable. A failure on Formarecebe shows that the change to the entry is taken back with it.
    const Case cases[] = {
        { "settle, entry", "Apagar", "UPDATE", "Apagar", [&] { return finance::settlePayable(db(), s); } },
        { "settle, payment row", "Formarecebe", "INSERT", "Formarecebe", [&] { return finance::settlePayable(db(), s); } },
        { "cancel, entry", "Apagar", "UPDATE", "Apagar", [&] { return finance::cancelPayable(db(), paid); } },
        { "cancel, payment rows", "Formarecebe", "DELETE", "Formarecebe", [&] { return finance::cancelPayable(db(), paid); } },
        { "receive, entry", "Areceber", "UPDATE", "Areceber", [&] { return finance::settleReceivable(db(), r); } },
        { "receive, cheque row", "Formarecebe", "INSERT", "Formarecebe", [&] { return finance::settleReceivable(db(), r); } },
    };
    const QStringList tables { QStringLiteral("Apagar"), QStringLiteral("Areceber"), QStringLiteral("Formarecebe") };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, before the refusal is in place.
        const QStringList was = tableRows(db(), tables);
        {
            LoggedErrors errors;
            // For the receivable's insert only rows of type C are refused. The cash row of 100 is
            // then accepted and the cheque of 50 fails, so the test shows that a row already
            // inserted disappears again. The other cases refuse the write without a condition.
            RefuseWrites refuse(db(), QString::fromLatin1(c.table), QString::fromLatin1(c.write),
                QString::fromLatin1(c.write) == QLatin1String("INSERT")
                        && QLatin1String(c.what).startsWith(QLatin1String("receive"))
                    ? QStringLiteral("NEW.TIPO_RECEBIMENTO = 'C'")
                    : QString());
            messages().clear();
            EXPECT_EQ(c.run(), db::PostingResult::Failed);
            EXPECT_EQ(messages().shown().last().detail, QString::fromLatin1(c.detail));
        }
        // Comes after the block, when the refusal has gone out of scope, and before the tables are
        // read again for the comparison.
        schemaChanged();
        EXPECT_EQ(tableRows(db(), tables), was);
    }
}

TEST_F(SettlementsTest, AReceivableReceivedInCashAndChequesAndCancelled)
{
    const QVariant id = addEntry(finance::receivables(), QStringLiteral("150"));
    // 100 in cash and a cheque of 50 make up the 150. The second cheque has no value and must
    // leave no row behind.
    const finance::ReceivableSettlement r { id, QDate(2025, 6, 15), Money::fromReais(150), Money::fromReais(100),
        { { QDate(2025, 7, 10), QStringLiteral("001"), QStringLiteral("1234"), QStringLiteral("101"), Money::fromReais(50) },
            { QDate(2025, 8, 9), QStringLiteral("001"), QStringLiteral("1234"), QStringLiteral("102"), Money() } } };
    ASSERT_EQ(finance::settleReceivable(db(), r), db::PostingResult::Committed);
    // Two rows for three parts: the cash row with no cheque fields, then the cheque one second
    // later. The cheque of zero is skipped.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT TIPO_RECEBIMENTO, BANCO, AGENCIA, NCHEQUE, HORA, LANCAMENTO FROM Formarecebe ORDER BY ID")),
        (QStringList { QStringLiteral("D||||10:00:00|00001"), QStringLiteral("C|001|1234|101|10:00:01|00001") }));
    // A cheque's due date, 10/07, goes to both DATA_VENCIMENTO and DATA_TROCA, while DATA_PAGTO
    // keeps the day of the receipt, 15/06.
    EXPECT_EQ(db::dateFromDatabase(value(QStringLiteral("SELECT DATA_VENCIMENTO FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'C'"))),
        QDate(2025, 7, 10));
    EXPECT_EQ(db::dateFromDatabase(value(QStringLiteral("SELECT DATA_TROCA FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'C'"))),
        QDate(2025, 7, 10));
    EXPECT_EQ(db::dateFromDatabase(value(QStringLiteral("SELECT DATA_PAGTO FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'C'"))),
        QDate(2025, 6, 15));
    EXPECT_EQ(money(QStringLiteral("SELECT SUM(VALOR) FROM Formarecebe")), Money::fromReais(150));
    EXPECT_EQ(money(QStringLiteral("SELECT VALOR_RECEBIDO FROM Areceber")), Money::fromReais(150));
    // One cancel takes away the cash row and the cheque row together and clears the entry's
    // receipt date.
    ASSERT_EQ(finance::cancelReceivable(db(), id), db::PostingResult::Committed);
    EXPECT_EQ(count(QStringLiteral("Formarecebe")), 0);
    EXPECT_TRUE(value(QStringLiteral("SELECT DATA_RECEBIDO FROM Areceber")).isNull());
}

// Two desks settling the same entry: one settles, the other is refused.
TEST_F(SettlementsTest, TwoDesksSettleAnEntryOnce)
{
    const QVariant id = addEntry(finance::payables(), QStringLiteral("200"));
    // Copied to a local before the threads start, so that they need not call the fixture.
    const db::DataLink link = this->link();
    std::atomic<int> ready { 0 };
    // Raised from both threads, hence atomic.
    std::atomic<int> committed { 0 };
    auto desk = [&](int n) {
        GlobalsOverride state;
        globals().USUARIO_ATUAL = "07";
        // Each thread makes the connection it uses, so the two settlements really meet in the
        // database and not on one shared connection.
        auto c = racingDesk(link, n, ready);
        if (finance::settlePayable(*c, { id, QStringLiteral("15/06/2025"), QString(), QString(), QStringLiteral("200") })
            == db::PostingResult::Committed)
            ++committed;
    };
    std::thread a(desk, 1);
    std::thread b(desk, 2);
    // Both threads refer to locals of this test, so they must end before these are read or go out
    // of scope.
    a.join();
    b.join();
    // One commit and one payment row. Two rows would mean that the entry was paid twice, even if
    // its own columns looked right.
    EXPECT_EQ(committed, 1);
    EXPECT_EQ(count(QStringLiteral("Formarecebe")), 1);
}

// A settlement or its cancel that waits in vain for another desk holding
// the entries tells the entries' table, as a failed write of it does, and
// keeps nothing.
TEST_F(SettlementsTest, WaitingInVainForAnotherDeskNamesTheEntriesTable)
{
    // The lock wait of 300 ms makes each attempt give up quickly. The statement limit stays as it
    // was, so it is the wait for the lock that is cut short.
    forEachSide(db::timeLimits(db()).statementMs, 300, [&](const SideCase& c, db::Connection& other, const QStringList& tables) {
        // Read before the other desk takes its lock, and compared only after its transaction has
        // gone out of scope.
        const QStringList was = tableRows(db(), tables);
        {
            // The other desk in the middle of its own settlement of that side.
            db::Transaction held(other);
            db::lockTable(other, QString::fromLatin1(c.table));
            LoggedErrors errors;
            messages().clear();
            // A wait that runs out counts as Failed. In the next test a wait ended by the user
            // counts as Refused.
            EXPECT_EQ(c.run(), db::PostingResult::Failed);
            // Exactly one message, not one per attempted step. It is an ASSERT because the next
            // lines read the last message and need one to exist.
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_EQ(messages().shown().last().text, MENSAGENS(65));
            EXPECT_EQ(messages().shown().last().detail, QString::fromLatin1(c.table));
        }
        EXPECT_EQ(tableRows(db(), tables), was);
    });
}

// Past about a second of waiting for another desk holding the entries, the
// box names their table: Cancela ends the settlement with nothing kept,
// told so, and once the other desk lets go a waiting one goes through.
TEST_F(SettlementsTest, AWaitForAnotherDeskShowsTheBoxAndCancelaKeepsNothing)
{
    // A lock wait of 4 seconds outlasts the second or so before the box appears, leaving time to
    // press Cancela or to release the lock.
    forEachSide(10000, 4000, [&](const SideCase& c, db::Connection& other, const QStringList& tables) {
        const QString table = QString::fromLatin1(c.table);
        const QString waiting = QStringLiteral("Aguardando a tabela %1, em uso em outra estação").arg(table);
        const QStringList was = tableRows(db(), tables);
        {
            db::Transaction held(other, table);
            db::lockTable(other, table);
            messages().clear();
            // Returning true from the watch presses Cancela, returning false goes on waiting.
            ProgressBoxWatch box([](const QString&) { return true; });
            EXPECT_EQ(c.run(), db::PostingResult::Refused);
            EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(65) });
            // ASSERT because the first text is read next, and an empty list has none.
            ASSERT_FALSE(box.seen.isEmpty()) << "no box while waiting for another desk";
            EXPECT_TRUE(box.seen.first().startsWith(waiting + QStringLiteral(" | ") + waiting)) << box.seen.first().toStdString();
        }
        EXPECT_EQ(tableRows(db(), tables), was);
        // Held in an optional so that the callback can end the transaction while c.run() is still
        // waiting in this same thread.
        std::optional<db::Transaction> held;
        held.emplace(other, table);
        db::lockTable(other, table);
        int steps = 0;
        ProgressBoxWatch box([&](const QString&) {
            // The lock is let go at the third call, in the middle of the wait. The count must then
            // stay at 3, since the operation goes through without asking again.
            if (++steps == 3)
                held.reset();
            return false;
        });
        EXPECT_EQ(c.run(), db::PostingResult::Committed);
        EXPECT_EQ(steps, 3);
        // The same operation that was given up above now changes the tables, so the cancelled
        // attempt did not spoil its entry.
        EXPECT_NE(tableRows(db(), tables), was);
    });
}

// The cash row, then the cheques a second apart, all on the receipt's day:
// near midnight they start earlier rather than pass into the next day.
TEST_F(SettlementsTest, ChequeTimesKeepTheOrderOfEntryOnOneDay)
{
    // Three rows need three different seconds. At 23:59:59 the last cheque takes that second and
    // the others count back, so the cash row gets 23:59:57. Counting forward would give the
    // cheques times just after midnight on the same date, and they would sort before the cash.
    const struct {
        QTime now;
        const char* times;
    } cases[]
        = { { QTime(10, 0), "D 10:00:00|C 10:00:01|C 10:00:02" }, { QTime(23, 59, 59), "D 23:59:57|C 23:59:58|C 23:59:59" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.times);
        // Clears the rows of the previous case, since the queries below read the whole table.
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        db().exec(QStringLiteral("DELETE FROM Areceber"));
        // The times come from the test clock, so it is set before the settlement.
        clock_.set(QDateTime(QDate(2025, 6, 15), c.now));
        const QVariant id = addEntry(finance::receivables(), QStringLiteral("150"));
        const finance::ReceivableSettlement r { id, QDate(2025, 6, 15), Money::fromReais(150), Money::fromReais(100),
            { { QDate(2025, 7, 10), QStringLiteral("001"), QStringLiteral("1234"), QStringLiteral("101"), Money::fromReais(25) },
                { QDate(2025, 8, 9), QStringLiteral("001"), QStringLiteral("1234"), QStringLiteral("102"),
                    Money::fromReais(25) } } };
        ASSERT_EQ(finance::settleReceivable(db(), r), db::PostingResult::Committed);
        // Sorted by the time, the rows come as they were entered.
        EXPECT_EQ(rows(QStringLiteral("SELECT TIPO_RECEBIMENTO || ' ' || HORA FROM Formarecebe ORDER BY HORA, ID")).join(u'|'),
            QString::fromLatin1(c.times));
        // Sorted by time alone, without ID to settle ties: the cash row must come first by its
        // time.
        EXPECT_EQ(rows(QStringLiteral("SELECT TIPO_RECEBIMENTO FROM Formarecebe ORDER BY HORA")).join(QString()),
            QStringLiteral("DCC"));
    }
}

// The limit is the newest cash opening plus ten days, that day included. With openings on 20/05
// and 01/06 it is 11/06, so the payable due on 11/06 is listed and the one due on 12/06 is not.
TEST_F(SettlementsTest, TheReminderListsWhatIsDueWithinTenDaysOfTheNewestOpening)
{
    auto reminder = [&] {
        QStringList out;
        // Without a cash opening there is no limit, and the list stays empty instead of showing
        // every open entry.
        const std::optional<QDate> limit = finance::reminderLimit(db());
        if (!limit)
            return out;
        db::Query q(db(), finance::reminderSql());
        q.bind(QStringLiteral(":JDATA"), QDateTime(*limit, QTime(0, 0)));
        q.exec();
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    // Entered out of date order: 00001 is due on 11/06/2025 and 00002 on 01/01/2024. The reminder
    // must therefore sort by due date, not by number.
    addEntry(finance::payables(), QStringLiteral("10"), QDate(2025, 6, 11));
    addEntry(finance::payables(), QStringLiteral("10"), QDate(2024, 1, 1));
    addEntry(finance::payables(), QStringLiteral("10"), QDate(2025, 6, 12));
    // Due within the limit but already paid, so it must not be listed.
    const QVariant paid = addEntry(finance::payables(), QStringLiteral("10"), QDate(2025, 6, 1));
    ASSERT_EQ(finance::settlePayable(db(), { paid, QStringLiteral("01/06/2025"), QString(), QString(), QStringLiteral("10") }),
        db::PostingResult::Committed);
    EXPECT_TRUE(reminder().isEmpty()); // no cash opening yet
    db::insertRow(
        db(), QStringLiteral("Caixa"), { { QStringLiteral("DATAABERTURA"), QDate(2025, 5, 20) }, { QStringLiteral("PDR"), 1 } });
    // The later of the two openings has to count. From 20/05 the limit would be 30/05 and only
    // 00002 would appear.
    db::insertRow(
        db(), QStringLiteral("Caixa"), { { QStringLiteral("DATAABERTURA"), QDate(2025, 6, 1) }, { QStringLiteral("PDR"), 2 } });
    EXPECT_EQ(reminder(), (QStringList { QStringLiteral("00002"), QStringLiteral("00001") }));
    // The window finds its own limit and must show the same two entries, the oldest first.
    finance::TFRMREVISOR w(db());
    EXPECT_EQ(w.grid()->model()->rowCount(), 2);
    EXPECT_EQ(w.grid()->model()->index(0, 0).data().toString(), QStringLiteral("01/01/2024"));
}

// ---------------------------------------------------------------- the split dialog

class ReceivableSplitTest : public FinanceTest {
protected:
    // The dialog works on this object by reference. As a member of the fixture it outlives the
    // dialogs the tests hold in locals, and it can be inspected after they have closed.
    finance::ReceivableSplit split;
    // The dialog over a split of that total, what the member hands over typed in.
    std::unique_ptr<finance::TFRMVALORARECEBER> shown(int total, const char* received)
    {
        // Starts the split on the new total before the dialog is built over it.
        split.start(Money::fromReais(total));
        auto d = std::make_unique<finance::TFRMVALORARECEBER>(split, nullptr);
        d->show();
        type(*d, "EDTVRECEBIDO", QString::fromLatin1(received));
        return d;
    }
    // Gives null for a name that does not exist, and the callers use the result unchecked.
    static QLineEdit* edit(QWidget& d, const char* name) { return d.findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // A click toggles the box, so calling this twice would close the panel again.
    static void tick(QWidget& d, const char* box) { d.findChild<QCheckBox*>(QString::fromLatin1(box))->click(); }
    // Overwrites whatever the dialog proposed and confirms the cheque. The cheque panel must have
    // been opened by its box first. If the cheque completes the total, the dialog closes.
    static void cheque(QWidget& d, const char* due, const char* bank, const char* number, const char* value)
    {
        edit(d, "EDTVENCIMENTO")->setText(QString::fromLatin1(due));
        edit(d, "EDTBANCO")->setText(QString::fromLatin1(bank));
        edit(d, "EDTAGENCIA")->setText(QStringLiteral("1234"));
        edit(d, "EDTNCHEQUE")->setText(QString::fromLatin1(number));
        edit(d, "EDTVCHEQUE")->setText(QString::fromLatin1(value));
        click(d, "BBNCONFIRMACHEQUE");
    }
};

TEST_F(ReceivableSplitTest, CashThenAChequeClosesTheDialog)
{
    // 200 handed over for 150 gives 50 in change. The split itself is still over the 150.
    const auto dialog = shown(150, "200");
    auto& d = *dialog;
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("LBLTROCO"))->text(), QStringLiteral("50,00"));
    tick(d, "CBDINHEIRO");
    edit(d, "EDTVDINHEIRO")->setText(QStringLiteral("100"));
    click(d, "BBNCONFIRMADINHEIRO");
    tick(d, "CBCHEQUE");
    // The first cheque is proposed for the clock's day with the amount still open, 150 less 100 in
    // cash.
    EXPECT_EQ(edit(d, "EDTVENCIMENTO")->text(), QStringLiteral("15/06/2025"));
    EXPECT_EQ(edit(d, "EDTVCHEQUE")->text(), QStringLiteral("50,00"));
    cheque(d, "10/07/2025", "001", "101", "50");
    // No further button is pressed: the cheque that brings the parts to the total accepts the
    // dialog.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(split.complete());
    EXPECT_EQ(split.part(cashregister::Means::Cash), Money::fromReais(100));
    EXPECT_EQ(split.cheques().size(), 1);
    EXPECT_EQ(split.total(), Money::fromReais(150));
}

TEST_F(ReceivableSplitTest, ChequesAreProposedAMonthApartWithTheNextNumber)
{
    const auto dialog = shown(150, "150");
    auto& d = *dialog;
    tick(d, "CBCHEQUE");
    cheque(d, "10/07/2025", "001", "101", "50");
    // A month here is 30 days: 10/07 gives 09/08, and 09/08 gives 08/09. A calendar month would
    // have given 10/08.
    EXPECT_EQ(edit(d, "EDTVENCIMENTO")->text(), QStringLiteral("09/08/2025"));
    EXPECT_EQ(edit(d, "EDTNCHEQUE")->text(), QStringLiteral("102"));
    EXPECT_EQ(edit(d, "EDTVCHEQUE")->text(), QStringLiteral("100,00"));
    // Takes 50 of the proposed 100, so that an amount stays open and the dialog goes on.
    edit(d, "EDTVCHEQUE")->setText(QStringLiteral("50"));
    click(d, "BBNCONFIRMACHEQUE");
    EXPECT_EQ(edit(d, "EDTVENCIMENTO")->text(), QStringLiteral("08/09/2025"));
    EXPECT_EQ(edit(d, "EDTNCHEQUE")->text(), QStringLiteral("103"));
    // A cheque of 0 is listed.
    edit(d, "EDTVCHEQUE")->setText(QStringLiteral("0"));
    click(d, "BBNCONFIRMACHEQUE");
    EXPECT_EQ(split.cheques().size(), 3);
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("LBLNUMCHEQUE"))->text(), QStringLiteral("3"));
    EXPECT_EQ(edit(d, "EDTNCHEQUE")->text(), QStringLiteral("104"));
    // The value is not typed this time. The fourth cheque takes the proposed rest, and 50 + 50 + 0
    // + 50 reaches the 150 that closes the dialog.
    click(d, "BBNCONFIRMACHEQUE");
    EXPECT_EQ(split.cheques().size(), 4);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// The next cheque's number is this one plus one, written plainly, as the
// receipts' dialog proposes it.
TEST_F(ReceivableSplitTest, TheNextChequeNumberIsOneMore)
{
    // Leading zeros are dropped, so 000123 leads to 124 and not 000124. After ten nines nothing is
    // proposed and the field is left empty.
    const struct {
        const char* number;
        const char* next;
    } cases[] = { { "000123", "124" }, { "101", "102" }, { "0999", "1000" }, { "9999999999", "" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // A cheque of 100 out of 300 keeps the dialog open, otherwise there would be no next
        // cheque to propose.
        const auto dialog = shown(300, "300");
        auto& d = *dialog;
        tick(d, "CBCHEQUE");
        cheque(d, "10/07/2025", "001", c.number, "100");
        EXPECT_EQ(edit(d, "EDTNCHEQUE")->text(), QString::fromLatin1(c.next));
        EXPECT_EQ(cashregister::nextChequeNumber(QString::fromLatin1(c.number)), QString::fromLatin1(c.next));
    }
}

// Each edit of the cheque and cash panels shows the longest text it takes whole.
TEST_F(ReceivableSplitTest, ThePanelsShowTheirTextsWhole)
{
    // Measures the room in each edit against the width of its longest text. The rows run in order:
    // those of the cheque panel come first and end with EDTAGENCIA, where the panel is closed
    // before the cash panel opens.
    const auto dialog = shown(150, "150");
    auto& d = *dialog;
    const struct {
        const char* box;
        const char* edit;
        const char* text;
    } cases[] = { { "CBCHEQUE", "EDTVENCIMENTO", "15/12/2026" }, { "CBCHEQUE", "EDTNCHEQUE", "9999999999" },
        { "CBCHEQUE", "EDTVCHEQUE", "9.999.999,99" }, { "CBCHEQUE", "EDTAGENCIA", "99999" },
        { "CBDINHEIRO", "EDTVDINHEIRO", "9.999.999,99" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        QCheckBox* box = d.findChild<QCheckBox*>(QString::fromLatin1(c.box));
        // Four rows share the cheque box, and a second click would close the panel again.
        if (!box->isChecked())
            box->click();
        settle();
        QLineEdit* e = edit(d, c.edit);
        // A hidden edit may not have its final width yet, so measuring it would prove nothing.
        ASSERT_TRUE(e->isVisible());
        // What the edit has inside its frame and margins.
        const int room = e->width() - 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) - 4;
        EXPECT_GE(room, e->fontMetrics().horizontalAdvance(QString::fromLatin1(c.text)));
        if (QLatin1String(c.box) == QLatin1String("CBCHEQUE") && QLatin1String(c.edit) == QLatin1String("EDTAGENCIA")) {
            screenshot(d, "129-cheque.png");
            click(d, "BBNCANCELACHEQUE");
        }
    }
    screenshot(d, "129-dinheiro.png");
}

TEST_F(ReceivableSplitTest, The31stChequeDropsTheListAndCancelaWritesNothing)
{
    const auto dialog = shown(1000, "1000");
    auto& d = *dialog;
    tick(d, "CBCHEQUE");
    // Thirty cheques of 1 leave 970 of the 1000 open, so the dialog stays and the limit on the
    // number is what the next one meets.
    for (int i = 0; i < 30; ++i)
        cheque(d, "10/07/2025", "001", "101", "1");
    messages().clear();
    // One past the limit empties the whole list, not just the last cheque, and the amount
    // allocated goes back to zero with it.
    cheque(d, "10/07/2025", "001", "101", "1");
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Número MÁXIMO de 30 Cheques!"));
    EXPECT_TRUE(split.cheques().isEmpty());
    EXPECT_TRUE(split.allocated().isZero());
    click(d, "BBNCANCELA");
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(split.complete());
}

TEST_F(ReceivableSplitTest, AReceivedAmountBelowTheTotalIsRefused)
{
    // shown() already enters 100 against a total of 150, so the refusal is there when it returns.
    const auto dialog = shown(150, "100");
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Valor Recebido menor que a Receber!"));
}

// ---------------------------------------------------------------- the windows

class SettlementWindowsTest : public SettlementsTest { };

TEST_F(SettlementWindowsTest, APayableSettledAndCancelledInTheWindow)
{
    addEntry(finance::payables(), QStringLiteral("200"));
    finance::TFRMREBAIXACONTASAPAGAR w(db());
    activate(w);
    // The entry is unpaid, so the cancel is refused at once, and the settlement can be started
    // from the same window afterwards.
    click(w, "SBEXCLUIR");
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Lançamento sem Baixa Realizada"));
    click(w, "SBALTERAR");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("BAIXA DE LANÇAMENTOS A PAGAR"));
    EXPECT_EQ(focused(), QStringLiteral("DBEDTDATA_PAGO"));
    // Only the digits are typed, and the date is still taken as 15/06/2025.
    keys(QStringLiteral("15062025"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("DBCBCONTA"));
    // A non-current account is refused on Enter.
    auto* list = w.findChild<QComboBox*>(QStringLiteral("DBCBCONTA"));
    // Setting the index alone triggers no refusal here. The account is checked when Enter leaves
    // the list.
    list->setCurrentIndex(list->findText(QStringLiteral("999-9")));
    press(Qt::Key_Return);
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Conta não é C/C"));
    list->setCurrentIndex(list->findText(QStringLiteral("12345-6")));
    press(Qt::Key_Return);
    // Bank and agency are filled from the account's row once it is accepted, with nothing typed.
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LBLBANCO"))->text(), QStringLiteral("001"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LBLAGENCIA"))->text(), QStringLiteral("1234"));
    ASSERT_EQ(focused(), QStringLiteral("DBEDTCHEQUE"));
    keys(QStringLiteral("000123"));
    press(Qt::Key_Return);
    keys(QStringLiteral("180,00"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("BBNCONFIRMA"));
    screenshot(w, "85-baixa-apagar.png");
    press(Qt::Key_Return);
    EXPECT_EQ(rows(QStringLiteral("SELECT NCONTA, NCHEQUE FROM Apagar")), QStringList { QStringLiteral("12345-6|000123") });
    // Confirming returns the window to its list, which the title shows.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Baixa de Lançamentos de Contas a Pagar"));

    // The account leaves the register: the cancel still goes through.
    db().exec(QStringLiteral("DELETE FROM Conta WHERE CONTACORRENTE = '12345-6'"));
    click(w, "SBEXCLUIR");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("CANCELA BAIXA DE LANÇAMENTOS A PAGAR"));
    messages().clear();
    click(w, "BBNCONFIRMA");
    // Any message would mean that the cancel looked for the account, which is gone by now.
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'/').toStdString();
    EXPECT_EQ(count(QStringLiteral("Formarecebe")), 0);
}

// The entries window stands on the first payable, the settlement window on
// the last: opening reads one page, and moving through the grid by keys to its
// other end reaches every entry once, in the order of entry.
TEST_F(SettlementWindowsTest, PayablesOpenOnOnePageAndReachTheOtherEndByKeys)
{
    // Two full pages and part of a third, so that reaching the other end takes more than one
    // further read and ends on a short page.
    const int entries = 2 * ui::PagedRows::kPage + 37;
    {
        // One transaction for all rows, in a block of its own so that it is over before the table
        // is read back.
        db::Transaction t(db());
        for (int i = 1; i <= entries; ++i)
            db::insertRow(db(), QStringLiteral("Apagar"),
                { { QStringLiteral("LANCAMENTO"), QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')) },
                    { QStringLiteral("DATA"), QDate(2025, 6, 10) }, { QStringLiteral("HISTORICO"), QStringLiteral("LUZ") },
                    { QStringLiteral("VALOR"), 10 }, { QStringLiteral("VALOR_PAGO"), 0 },
                    { QStringLiteral("TIPO"), QStringLiteral("01") } });
        t.commit();
    }
    // ID follows the order of insertion, and this is the order the grids must keep even when they
    // load from the end.
    const QStringList all = rows(QStringLiteral("SELECT LANCAMENTO FROM Apagar ORDER BY ID"));
    ASSERT_EQ(all.size(), entries);

    struct Case {
        const char* name;
        std::function<QWidget*()> open;
        std::function<QTableView*(QWidget*)> grid;
        bool standsOnLast;
    };
    // The open functions return a plain pointer that the loop below takes into a unique_ptr. Each
    // grid function casts to the type its own open function created.
    const QList<Case> cases {
        { "entries", [this] { return new ui::RegisterWindow(db(), finance::payablesRegister()); },
            [](QWidget* w) { return static_cast<ui::RegisterWindow*>(w)->grid(); }, false },
        { "settlement", [this] { return new finance::TFRMREBAIXACONTASAPAGAR(db()); },
            [](QWidget* w) { return static_cast<finance::SettlementWindow*>(w)->grid(); }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> w(c.open());
        activate(*w);
        QTableView* grid = c.grid(w.get());
        const QAbstractItemModel* m = grid->model();
        // Opening may hold one page at most, also in the settlement window, which starts on the
        // last entry.
        EXPECT_LE(m->rowCount(), ui::PagedRows::kPage);
        ASSERT_TRUE(grid->currentIndex().isValid());
        EXPECT_EQ(m->index(grid->currentIndex().row(), 0).data().toString(), c.standsOnLast ? all.last() : all.first());
        grid->setFocus();
        // Each key press jumps to the end of what is loaded and makes the grid read on. The limit
        // of ten keeps a grid that stops loading from looping for good, and the comparison below
        // then fails.
        for (int i = 0; i < 10 && m->rowCount() < entries; ++i)
            QTest::keyClick(grid, c.standsOnLast ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
        QStringList shown;
        for (int r = 0; r < m->rowCount(); ++r)
            shown << m->index(r, 0).data().toString();
        // Comparing the whole list catches an entry missing or repeated where two pages meet, and
        // pages put in the wrong order.
        EXPECT_EQ(shown, all);
    }
    // The query window behind Consultar reads its grid a page at a time too.
    ui::QueryWindow query(db(), finance::payablesQuery(), nullptr);
    activate(query);
    EXPECT_LT(query.heldRows(), entries);
}

// A payment from an account removed since can be undone; a settlement still
// needs an account of the register.
TEST_F(SettlementWindowsTest, ACancelNeedsNoneOfTheSettlementsFields)
{
    db::insertRow(db(), QStringLiteral("Conta"),
        { { QStringLiteral("CONTACORRENTE"), QStringLiteral("001-5") }, { QStringLiteral("NUMEROBANCO"), QStringLiteral("104") },
            { QStringLiteral("AGENCIA"), QStringLiteral("0001") }, { QStringLiteral("TIPO_CONTA"), 1 } });
    db::insertRow(db(), QStringLiteral("Apagar"),
        { { QStringLiteral("LANCAMENTO"), QStringLiteral("00012") }, { QStringLiteral("DATA"), QDate(2025, 6, 10) },
            { QStringLiteral("HISTORICO"), QStringLiteral("LUZ") }, { QStringLiteral("TIPO"), QStringLiteral("01") },
            { QStringLiteral("VALOR"), 300.0 }, { QStringLiteral("VALOR_PAGO"), 0.0 } });
    finance::TFRMREBAIXACONTASAPAGAR w(db());
    activate(w);
    // Kept for the whole test: the last part depends on the list still offering an account that
    // has left the register.
    auto* list = w.findChild<QComboBox*>(QStringLiteral("DBCBCONTA"));
    click(w, "SBALTERAR");
    keys(QStringLiteral("12062025"));
    press(Qt::Key_Return);
    list->setCurrentIndex(list->findText(QStringLiteral("001-5")));
    press(Qt::Key_Return);
    keys(QStringLiteral("000099"));
    press(Qt::Key_Return);
    keys(QStringLiteral("280,00"));
    press(Qt::Key_Return);
    // The first Enter leaves the amount, this one presses the confirm button.
    press(Qt::Key_Return);
    ASSERT_EQ(rows(QStringLiteral("SELECT NCONTA, BANCO, AGENCIA, NCHEQUE FROM Apagar")),
        QStringList { QStringLiteral("001-5|104|0001|000099") });
    ASSERT_EQ(count(QStringLiteral("Formarecebe"), QStringLiteral("OPERACAO = 'APAGAR' AND LANCAMENTO = '00012'")), 1);

    // Deleted behind the open window's back, between the settlement and its cancel.
    db().exec(QStringLiteral("DELETE FROM Conta WHERE CONTACORRENTE = '001-5'"));
    messages().clear();
    click(w, "SBEXCLUIR");
    screenshot(w, "129-cancela-baixa.png");
    click(w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'/').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT NCONTA, BANCO, AGENCIA, NCHEQUE FROM Apagar")), QStringList { QStringLiteral("|||") });
    EXPECT_TRUE(money(QStringLiteral("SELECT VALOR_PAGO FROM Apagar")).isZero());
    EXPECT_TRUE(value(QStringLiteral("SELECT DATA_PAGO FROM Apagar")).isNull());
    EXPECT_EQ(count(QStringLiteral("Formarecebe")), 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Baixa de Lançamentos de Contas a Pagar"));

    // Settling again from the account the list still shows: refused, nothing written.
    click(w, "SBALTERAR");
    keys(QStringLiteral("13062025"));
    press(Qt::Key_Return);
    list->setCurrentIndex(list->findText(QStringLiteral("001-5")));
    // Set directly, without the Enter that would check the fields one by one, so that it is the
    // confirm button that must find the missing account.
    w.findChild<QLineEdit*>(QStringLiteral("DBEDTCHEQUE"))->setText(QStringLiteral("000100"));
    w.findChild<QLineEdit*>(QStringLiteral("DBEDTVALOR_PAGO"))->setText(QStringLiteral("280,00"));
    click(w, "BBNCONFIRMA");
    // The messages were empty before this attempt, so this single refusal belongs to it.
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Dado INCORRETO !") });
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Nº de Conta"));
    EXPECT_TRUE(money(QStringLiteral("SELECT VALOR_PAGO FROM Apagar")).isZero());
    EXPECT_EQ(count(QStringLiteral("Formarecebe")), 0);
}

// In Baixa and Cancela the hidden grid leaves its room below the fields:
// the buttons stay at the top.
TEST_F(SettlementWindowsTest, TheButtonsStayPutWhenTheGridHides)
{
    addEntry(finance::payables(), QStringLiteral("200"));
    // The receivable is settled beforehand because its window is tested in cancel mode, which
    // refuses an unpaid entry. The payable stays open for the settlement mode.
    const QVariant received = addEntry(finance::receivables(), QStringLiteral("150"));
    ASSERT_EQ(finance::settleReceivable(db(), { received, QDate(2025, 6, 15), Money::fromReais(150), Money::fromReais(150), {} }),
        db::PostingResult::Committed);
    finance::TFRMREBAIXACONTASAPAGAR payable(db());
    finance::TFRMREBAIXACONTASARECEBER receivable(db());
    for (QWidget* w : { static_cast<QWidget*>(&payable), static_cast<QWidget*>(&receivable) }) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->resize(700, 560);
        activate(*w);
        // Mapped to the window, so that positions compare even if a widget sits inside a panel.
        auto top = [w](const char* name) { return w->findChild<QWidget*>(QString::fromLatin1(name))->mapTo(w, QPoint()).y(); };
        const int confirma = top("BBNCONFIRMA"), label = top("LBLNUMERO");
        click(*w, w == &payable ? "SBALTERAR" : "SBEXCLUIR");
        // The layout has to run after the grid hides, or the old positions would be measured.
        settle();
        EXPECT_EQ(top("BBNCONFIRMA"), confirma);
        EXPECT_EQ(top("LBLNUMERO"), label);
        screenshot(*w, w == &payable ? "129-baixa-apagar.png" : "129-cancela-areceber.png");
        click(*w, "BBNCANCELA");
    }
}

// The receptionist's way through the receivable settlement and its split.
TEST_F(SettlementWindowsTest, AReceivableReceivedWithKeysThroughTheSplit)
{
    addEntry(finance::receivables(), QStringLiteral("150"));
    finance::TFRMREBAIXACONTASARECEBER w(db());
    activate(w);
    click(w, "SBALTERAR");
    ASSERT_EQ(focused(), QStringLiteral("DBEDTDATA_RECEBIDO"));
    keys(QStringLiteral("15062025"));
    press(Qt::Key_Return);
    keys(QStringLiteral("150"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("BBNCONFIRMA"));
    bool seen = false;
    // The dialog holds up the key press that opens it until it closes, so its steps are queued
    // beforehand and run while it is open.
    QTimer::singleShot(0, [&] {
        auto* d = w.findChild<QDialog*>(QStringLiteral("TFRMVALORARECEBER"));
        // A failed ASSERT leaves only this function. The flag then stays false, and the check
        // after the key press reports it.
        ASSERT_NE(d, nullptr);
        // A step that fails leaves no dialog waiting.
        const auto close = qScopeGuard([d] {
            if (d->isVisible())
                d->reject();
        });
        // Keys go to the focused widget, so nothing is typed before the dialog is the active
        // window.
        ASSERT_TRUE(QTest::qWaitFor([d] { return QApplication::activeWindow() == d; }));
        seen = true;
        press(Qt::Key_Return); // the received amount as proposed
        ASSERT_EQ(focused(), QStringLiteral("CBDINHEIRO"));
        press(Qt::Key_Space);
        ASSERT_EQ(focused(), QStringLiteral("EDTVDINHEIRO"));
        // The field already holds a proposed amount, and selecting it lets the typed 100 replace
        // it.
        d->findChild<QLineEdit*>(QStringLiteral("EDTVDINHEIRO"))->selectAll();
        keys(QStringLiteral("100"));
        press(Qt::Key_Return);
        tabTo("CBCHEQUE");
        press(Qt::Key_Space);
        ASSERT_EQ(focused(), QStringLiteral("EDTVENCIMENTO"));
        d->findChild<QLineEdit*>(QStringLiteral("EDTVENCIMENTO"))->selectAll();
        keys(QStringLiteral("10072025"));
        press(Qt::Key_Return);
        keys(QStringLiteral("001"));
        press(Qt::Key_Return);
        keys(QStringLiteral("1234"));
        press(Qt::Key_Return);
        keys(QStringLiteral("101"));
        press(Qt::Key_Return);
        screenshot(*d, "85-forma-recebimentos.png");
        // No cheque value was typed: the proposed rest, 150 less 100, stands. That completes the
        // split, so the dialog closes and the settlement is written.
        press(Qt::Key_Return);
    });
    press(Qt::Key_Return);
    EXPECT_TRUE(seen);
    EXPECT_EQ(rows(QStringLiteral("SELECT TIPO_RECEBIMENTO, NCHEQUE FROM Formarecebe ORDER BY ID")),
        (QStringList { QStringLiteral("D|"), QStringLiteral("C|101") }));
    EXPECT_EQ(Money::fromVariant(value(QStringLiteral("SELECT VALOR_RECEBIDO FROM Areceber"))), Money::fromReais(150));
    screenshot(w, "85-baixa-areceber.png");
}

} // namespace
} // namespace settlements_dbtest
} // namespace qv::test
