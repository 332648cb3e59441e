/*
 * Tests numbering, saving and deleting of payable and receivable entries against a real database.
 * Most cases build an entry in memory, pass it to finance::saveEntry with payables() or
 * receivables() choosing the side, and read Apagar, Areceber and Formarecebe back with plain SQL.
 * saveEntry fills in the number and the id of the entry it is given, so later changes and deletes
 * in a test need the same object or a copy of it. The result code, the message on screen and the
 * rows left behind are checked together, because a refused save must leave the tables as they
 * were.
 */
#include "finance/entries.h"

#include "../members/refusewrites.h"
#include "financefixture.h"
#include "platform/db/transaction.h"

#include <QSqlRecord>
#include <atomic>
#include <thread>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace entries_dbtest {
namespace {

using finance::Entry;

class EntriesTest : public FinanceTest {
protected:
    // Inserts the row directly and not through saveEntry, so a test can plant any number, even one
    // such as "ABC".
    void addEntry(const QString& table, const QString& lancamento)
    {
        db::insertRow(db(), table, { { QStringLiteral("LANCAMENTO"), lancamento }, { QStringLiteral("VALOR"), 1.0 } });
    }
    // Builds an entry with no number and no id, which saveEntry takes as new. The receivable tests
    // use it too. The parsed value is dereferenced unchecked, so valor must be a text Money can
    // parse, with a decimal comma as in "80,5".
    Entry payable(const QString& valor = QStringLiteral("150")) const
    {
        Entry e;
        e.data = QDate(2025, 6, 10);
        e.tipo = QStringLiteral("07");
        e.historico = QStringLiteral("LUZ REFERENTE AO MÊS DE JUNHO");
        e.valor = *Money::parse(valor);
        return e;
    }
    // Compares amounts as Money, so that no check depends on how the database returns a number.
    Money money(const QString& sql) { return Money::fromVariant(value(sql)); }
};

// The next number is one more than that of the row entered last. After 99999, or after a number
// that is not numeric, counting starts again at 00001, and numbers in use are skipped.
TEST_F(EntriesTest, NumbersFollowTheLastRowByIdAndStepPastNumbersInUse)
{
    struct Case {
        const char* name;
        QStringList before; // in the order of entry
        const char* next;
    };
    // With 00050 entered before 00041 the last row is 00041, so 00042 follows although 00050 is
    // higher. With 00001 and 99999 the count returns to 00001, finds it taken and gives 00002.
    const Case cases[] = {
        { "empty table", {}, "00001" },
        { "the last by entry, not the highest", { "00050", "00041" }, "00042" },
        { "after 99999 from the start", { "99999" }, "00001" },
        { "after 99999, past a number in use", { "00001", "99999" }, "00002" },
        { "an odd number", { "ABC" }, "00001" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& table : { QStringLiteral("Apagar"), QStringLiteral("Areceber") }) {
            // The next number depends on the rows present, so each case must start from an empty
            // table.
            db().exec(QStringLiteral("DELETE FROM %1").arg(table));
            for (const QString& n : c.before)
                addEntry(table, n);
            db::Transaction tx(db());
            EXPECT_EQ(finance::allocateEntryNumber(db(), table), QString::fromLatin1(c.next)) << table.toStdString();
        }
    }
    // numberAfter gets no connection, so it just steps the text on and cannot know which numbers
    // are in use.
    EXPECT_EQ(finance::numberAfter(QStringLiteral("00041")), QStringLiteral("00042"));
}

// Two desks saving at the same moment never share a number.
TEST_F(EntriesTest, TwoDesksSavingAtOnceGetTwoNumbers)
{
    addType(QStringLiteral("TipoApagar"), QStringLiteral("07"), QStringLiteral("LUZ"));
    // With 00041 as the last row, the two desks must get 00042 and 00043.
    addEntry(QStringLiteral("Apagar"), QStringLiteral("00041"));
    const db::DataLink link = this->link();
    // Both threads work on this one counter through racingDesk, hence the atomic.
    std::atomic<int> ready { 0 };
    auto desk = [&](int n, QString* number) {
        GlobalsOverride state;
        globals().USUARIO_ATUAL = "07";
        auto c = racingDesk(link, n, ready);
        Entry e = payable();
        // The number is handed out only after a commit. A refused or failed save leaves the text
        // empty, and the comparison below then fails.
        if (finance::saveEntry(*c, finance::payables(), e) == db::PostingResult::Committed)
            *number = e.lancamento;
    };
    QString one, two;
    std::thread a(desk, 1, &one);
    std::thread b(desk, 2, &two);
    // Both threads must have ended before one and two are read, and before the locals they hold by
    // reference go away.
    a.join();
    b.join();
    QStringList numbers { one, two };
    // Either desk may win, so the numbers are sorted before they are compared.
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList { QStringLiteral("00042"), QStringLiteral("00043") }));
    EXPECT_EQ(count(QStringLiteral("Apagar")), 3);
}

// One save with paid set writes both the settled entry and its Formarecebe row. The entry's own
// date, 10 June, becomes the paid date and all three dates of the payment row.
TEST_F(EntriesTest, APayableSavedAsPaidIsSettledOnItsDueDateWithOnePaymentRow)
{
    Entry e = payable();
    e.paid = true;
    ASSERT_EQ(finance::saveEntry(db(), finance::payables(), e), db::PostingResult::Committed);
    EXPECT_EQ(e.lancamento, QStringLiteral("00001"));
    EXPECT_EQ(db::dateFromDatabase(value(QStringLiteral("SELECT DATA_PAGO FROM Apagar"))), QDate(2025, 6, 10));
    EXPECT_EQ(money(QStringLiteral("SELECT VALOR_PAGO FROM Apagar")), Money::fromReais(150));
    // The first 07 is the user and the last is the type from payable().
    EXPECT_EQ(rows(QStringLiteral("SELECT LANCAMENTO, USUARIO, FILIAL, TIPO FROM Apagar")),
        QStringList { QStringLiteral("00001|07|01|07") });
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERADOR, OPERACAO, TIPO_RECEBIMENTO, LANCAMENTO, USUARIO, HORA FROM Formarecebe")),
        QStringList { QStringLiteral("RE|APAGAR|D|00001|07|10:00:00") });
    EXPECT_EQ(money(QStringLiteral("SELECT VALOR FROM Formarecebe")), Money::fromReais(150));
    for (const char* column : { "DATA_PAGTO", "DATA_VENCIMENTO", "DATA_TROCA" })
        EXPECT_EQ(db::dateFromDatabase(value(QStringLiteral("SELECT %1 FROM Formarecebe").arg(QLatin1String(column)))),
            QDate(2025, 6, 10))
            << column;
    EXPECT_TRUE(value(QStringLiteral("SELECT NumeroSequencial FROM Formarecebe")).isNull());
    EXPECT_TRUE(value(QStringLiteral("SELECT MATRICULA FROM Formarecebe")).isNull());

    // Settled: neither changed nor deleted.
    messages().clear();
    // The copy keeps the id but says unpaid, so the refusal has to come from the stored row and
    // not from the flag passed in.
    Entry again = e;
    again.historico = QStringLiteral("OUTRA");
    again.paid = false;
    EXPECT_EQ(finance::saveEntry(db(), finance::payables(), again), db::PostingResult::Refused);
    EXPECT_EQ(messages().shown().last().text, QStringLiteral("Dado não pode ser alterado !"));
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Lançamento com Baixa Realizada"));
    EXPECT_EQ(finance::deleteEntry(db(), finance::payables(), e.id), db::PostingResult::Refused);
    EXPECT_EQ(messages().shown().last().text, QStringLiteral("Dado não pode ser excluído !"));
    EXPECT_EQ(count(QStringLiteral("Apagar")), 1);
    EXPECT_EQ(count(QStringLiteral("Formarecebe")), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT HISTORICO FROM Apagar")).toString(), QStringLiteral("LUZ REFERENTE AO MÊS DE JUNHO"));
}

TEST_F(EntriesTest, AReceivableSavedAsReceivedOrOpen)
{
    Entry e = payable(QStringLiteral("80,5"));
    e.paid = true;
    ASSERT_EQ(finance::saveEntry(db(), finance::receivables(), e), db::PostingResult::Committed);
    Entry open = payable(QStringLiteral("20"));
    ASSERT_EQ(finance::saveEntry(db(), finance::receivables(), open), db::PostingResult::Committed);
    // The open entry follows 00001 in the same table, so it gets 00002.
    EXPECT_EQ(open.lancamento, QStringLiteral("00002"));
    // A single row is expected: the open entry must not write a payment.
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERACAO, TIPO_RECEBIMENTO, LANCAMENTO FROM Formarecebe")),
        QStringList { QStringLiteral("ARECEBER|D|00001") });
    EXPECT_EQ(money(QStringLiteral("SELECT VALOR_RECEBIDO FROM Areceber WHERE LANCAMENTO = '00001'")),
        *Money::parse(QStringLiteral("80,5")));
    EXPECT_TRUE(value(QStringLiteral("SELECT DATA_RECEBIDO FROM Areceber WHERE LANCAMENTO = '00002'")).isNull());
    EXPECT_TRUE(money(QStringLiteral("SELECT VALOR_RECEBIDO FROM Areceber WHERE LANCAMENTO = '00002'")).isZero());

    // An open entry changes, and goes.
    open.historico = QStringLiteral("ESTORNO DIVERSOS");
    // The first save gave open its id, so this one changes the row numbered 00002 and adds none.
    // The count of 1 after the delete confirms it.
    ASSERT_EQ(finance::saveEntry(db(), finance::receivables(), open), db::PostingResult::Committed);
    EXPECT_EQ(value(QStringLiteral("SELECT HISTORICO FROM Areceber WHERE LANCAMENTO = '00002'")).toString(),
        QStringLiteral("ESTORNO DIVERSOS"));
    EXPECT_EQ(finance::deleteEntry(db(), finance::receivables(), open.id), db::PostingResult::Committed);
    EXPECT_EQ(count(QStringLiteral("Areceber")), 1);
}

// An entry another desk settled after this one read it is not paid twice.
TEST_F(EntriesTest, AnEntrySettledMeanwhileIsNotPaidAgain)
{
    Entry e = payable();
    ASSERT_EQ(finance::saveEntry(db(), finance::payables(), e), db::PostingResult::Committed);
    // A second connection plays the other desk. Its update leaves e untouched, so e still
    // describes an open entry.
    auto other = openConnection();
    other->exec(QStringLiteral("UPDATE Apagar SET VALOR_PAGO = 150, DATA_PAGO = :D"),
        { { QStringLiteral(":D"), QDateTime(QDate(2025, 6, 12), QTime()) } });
    messages().clear();
    e.paid = true;
    EXPECT_EQ(finance::saveEntry(db(), finance::payables(), e), db::PostingResult::Refused);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Dado não pode ser alterado !") });
    // The other desk's plain UPDATE wrote no payment row, so a row here could only come from the
    // refused save.
    EXPECT_EQ(count(QStringLiteral("Formarecebe")), 0);
    // One deleted meanwhile is told as gone.
    other->exec(QStringLiteral("DELETE FROM Apagar"));
    EXPECT_EQ(finance::deleteEntry(db(), finance::payables(), e.id), db::PostingResult::Refused);
    EXPECT_EQ(messages().shown().last().text, QStringLiteral("Registro já alocado"));
}

// A write refused at any step keeps neither row and names the table.
TEST_F(EntriesTest, AFailureAtEachStepKeepsNothing)
{
    // Saved open beforehand, so that the cases with isNew false have a row to update.
    Entry before = payable(QStringLiteral("10"));
    ASSERT_EQ(finance::saveEntry(db(), finance::payables(), before), db::PostingResult::Committed);
    struct Case {
        const char* table;
        const char* write;
        bool isNew;
    };
    // Saving a paid entry writes to two tables, and each write is refused once for a new entry and
    // once for an existing one. The payment is an INSERT in both, while the entry itself is an
    // INSERT or an UPDATE.
    const Case cases[] = {
        { "Formarecebe", "INSERT", true },
        { "Apagar", "INSERT", true },
        { "Formarecebe", "INSERT", false },
        { "Apagar", "UPDATE", false },
    };
    const QStringList tables { QStringLiteral("Apagar"), QStringLiteral("Formarecebe") };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.write);
        const QStringList was = tableRows(db(), tables);
        {
            LoggedErrors errors;
            RefuseWrites refuse(db(), QString::fromLatin1(c.table), QString::fromLatin1(c.write));
            messages().clear();
            // A copy is taken each time, so before stays unpaid and keeps its id for the next
            // case.
            Entry e = c.isNew ? payable() : before;
            e.paid = true;
            // A write the database rejects gives Failed, whereas Refused stands for a rule such as
            // an entry already settled.
            EXPECT_EQ(finance::saveEntry(db(), finance::payables(), e), db::PostingResult::Failed);
            EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Gravando na tabela !") });
            EXPECT_EQ(messages().shown().last().detail, QString::fromLatin1(c.table));
        }
        schemaChanged();
        EXPECT_EQ(tableRows(db(), tables), was);
    }
}

// A stored "7" is found as "07" because both are the number 7, while "X1" is still found by its
// text. Each side looks in its own chart, so the payable 7 is unknown to receivables.
TEST_F(EntriesTest, ChartCodesCompareAsNumbers)
{
    addType(QStringLiteral("TipoApagar"), QStringLiteral("7"), QStringLiteral("LUZ"));
    addType(QStringLiteral("TipoApagar"), QStringLiteral("X1"), QStringLiteral("ODD"));
    EXPECT_TRUE(finance::chartHasCode(db(), finance::payableChart(), QStringLiteral("07")));
    EXPECT_TRUE(finance::chartHasCode(db(), finance::payableChart(), QStringLiteral("X1")));
    EXPECT_FALSE(finance::chartHasCode(db(), finance::payableChart(), QStringLiteral("08")));
    EXPECT_FALSE(finance::chartHasCode(db(), finance::receivableChart(), QStringLiteral("07")));
}

} // namespace
} // namespace entries_dbtest
} // namespace qv::test
