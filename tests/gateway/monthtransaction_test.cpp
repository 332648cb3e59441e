/*
 * Checks which of a card bill's transactions at the gateway belong to the receipt rows being taken
 * back, and when the bill may go back whole. Each test is a table of cases run by one loop after
 * it: billInfo() turns a short list of transactions into a parsed answer of the service, while
 * row(), capturedOn() and recorded() build the rows and records held here. For the rows given,
 * paidTransactions() ends in a list of transactions, in candidates for a person to pick from, or
 * in a refusal text. A new case is a new table entry; the loops need no change.
 */
#include "gateway/monthtransaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using namespace qv;
using gateway::BillRow;

// Amounts are written as plain doubles in the cases; the rounding is named here so that all of
// them become Money by the same rule.
Money reais(double v)
{
    return Money::fromDouble(v, Rounding::HalfAwayFromZero);
}

// A bill's transactions as getPaymentBillInfo gives them: "t<instalment>"
// of instalment n charged on the 10th of month n of 2026 at 50.00, unless a
// case adds others.
struct Tx {
    // Goes out as the transaction's internalId, the name by which the cases list what was chosen.
    const char* id;
    // Two transactions may share an instalment, as a denied attempt and its captured retry do; the
    // id then tells them apart.
    int instalment;
    // Used only while payday is empty: month 3 gives the payday 2026-03-10, the day row() gives a
    // card row of month 3.
    int month;
    // Kept as the text the service would send, so that parsing the amount is part of what the
    // cases check.
    const char* value = "50.00"; // "": none written
    // Decides whether the charge counts as money taken: the cases use captured, notSend, denied
    // and chargeback.
    const char* status = "captured";
    // A full timestamp such as 2026-12-01T02:30:00Z is a moment in UTC, which in a zone three
    // hours behind is still 30/11; a bare 2026-12-01 has no time to convert. The cases use both
    // forms at a month's edge.
    const char* payday = ""; // as the service writes it, when not the 10th of the month
};

// The answer is built as JSON text and parsed again, so the code under test reads keys, number
// texts and dates through the same parser as a real answer. A billValue is for cases whose
// transactions carry no value of their own.
net::galaxpay::Answer billInfo(const QList<Tx>& txs, const char* billValue = "")
{
    // The rows keep the order of txs. The candidates are compared as ordered lists, so the order
    // written in a case matters.
    QJsonArray rows;
    for (const Tx& t : txs) {
        // The instalment goes out as text, not as a JSON number: instalment 3 is written "3".
        QJsonObject row { { QStringLiteral("internalId"), QString::fromLatin1(t.id) },
            { QStringLiteral("installmentNumber"), QString::number(t.instalment) },
            { QStringLiteral("payday"),
                *t.payday ? QString::fromLatin1(t.payday) : QDate(2026, t.month, 10).toString(QStringLiteral("yyyy-MM-dd")) },
            { QStringLiteral("status"), QString::fromLatin1(t.status) } };
        // An empty value leaves the key out altogether, which is not the same as sending an empty
        // text or a zero.
        if (*t.value)
            row.insert(QStringLiteral("value"), QString::fromLatin1(t.value));
        // Appending copies the object into the array, so a key inserted into row after this point
        // would not reach the answer.
        rows.append(row);
    }
    // The bill takes a copy of rows here, which is why the loop has to be finished first.
    QJsonObject bill { { QStringLiteral("transactions"), rows } };
    if (*billValue)
        bill.insert(QStringLiteral("value"), QString::fromLatin1(billValue));
    // The transactions sit inside paymentBill, next to a type of "True"; both belong to the shape
    // the parser is given in these tests.
    const QJsonObject root { { QStringLiteral("type"), QStringLiteral("True") }, { QStringLiteral("paymentBill"), bill } };
    // The parsed result is dereferenced directly, so the object built above must stay one that
    // parse() accepts.
    return *net::galaxpay::Answer::parse(QJsonDocument(root).toJson());
}

// A card row: its id, the instalment it names (0: none), its month of 2026
// and value; captured on that month's payday.
BillRow row(qint64 id, int instalment, int month, double value = 50)
{
    // The 10th is also the default payday in billInfo(), so row(9, 3, 3) and the transaction {
    // "t3", 3, 3 } agree in instalment, day and value. A case changes one of these to see what the
    // others still decide.
    return { id, instalment, QDate(2026, month, 10), reais(value) };
}

// A card row captured on that day.
BillRow capturedOn(qint64 id, int instalment, const QDate& day)
{
    // For cases about days: the value stays at 50.00, the default of Tx, so that only the day and
    // the instalment can tell the transactions apart.
    return { id, instalment, day, reais(50) };
}

// The instalment a row names decides when no other row names it: row(9, 2, 3) gets t2 although it
// was captured on March's day, even with t2 at 60.00. When the number is shared or is 0, days and
// values decide, and charges that belong to the other rows drop out. If more than one charge is
// still possible, nothing is chosen and the possible ones are named, since a wrong choice would
// give back another month's money.
TEST(PaidTransactions, EachRowItsOwnMonthKnownForSure)
{
    // Paydays 10/01, 10/02 and 10/03 of 2026, each captured at 50.00. Most of the table starts
    // from this list and adds a transaction where it needs a rival.
    const QList<Tx> three { { "t1", 1, 1 }, { "t2", 2, 2 }, { "t3", 3, 3 } };
    // Entries use designated initialisers, which must follow the order of these fields; a field
    // left out keeps its default.
    const struct {
        // Shown by SCOPED_TRACE when an expectation fails, so it should tell the case apart from
        // its neighbours.
        const char* what;
        // paid are the rows being reversed, others the remaining rows of the bill, which use up
        // charges. With row 9 captured on 10/03 and naming none, others 1 and 3 account for t1 and
        // t3, and t2 is left for it. A row may stand in both lists, as when it is taken back but
        // still read with the bill; it must not compete with itself.
        QList<BillRow> paid, others;
        // Only charges that took money can be the row's. With t3 captured and t8 denied in the
        // same month the answer is t3, and a t3 already in chargeback is still found.
        QList<Tx> txs;
        // With several rows in paid the ids come in the order of the rows: row 8 of 10/02 and row
        // 9 of 10/03 give t2, then t3.
        QStringList chosen; // none: refused, naming the candidates
        // Read for transactions that carry no value: with "50.00" here, t1 and t3 without values
        // still match a row of 50.00.
        const char* billValue = "";
        // Either the charges that fit equally well, or each one that took money when none fits. A
        // row captured on 02/11 fits t10 of 30/10 and also t11 of 30/11 while no row here accounts
        // for t11; with another row captured on 30/11, t10 alone is left. A row of 60.00 against
        // three charges of 50.00 fits none, so t1, t2 and t3 are all named.
        QStringList candidates = {};
    } cases[] = {
        { .what = "its own instalment, named by it alone",
            .paid = { row(9, 3, 3) },
            .others = { row(1, 1, 1), row(2, 2, 2) },
            .txs = three,
            .chosen = { "t3" } },
        { .what = "its instalment named by other rows too: found by its days",
            .paid = { row(9, 1, 3) },
            .others = { row(1, 1, 1), row(2, 1, 2) },
            .txs = three,
            .chosen = { "t3" } },
        // Its instalment named by it alone is its own, whatever its days,
        // even beside a charge with no row here (March's, not posted yet).
        { .what = "its instalment's transaction of another month, March's with no row here",
            .paid = { row(9, 2, 3) },
            .others = { row(1, 1, 1) },
            .txs = three,
            .chosen = { "t2" } },
        { .what = "its instalment's transaction of another month, every charge a row's",
            .paid = { row(9, 2, 3) },
            .others = { row(1, 1, 1), row(3, 3, 3) },
            .txs = three,
            .chosen = { "t2" } },
        { .what = "its own instalment captured two weeks after its payday",
            .paid = { capturedOn(9, 3, QDate(2026, 4, 3)) },
            .others = { row(1, 1, 1), row(2, 2, 2) },
            .txs = { { "t1", 1, 1 }, { "t2", 2, 2 }, { "t3", 3, 3, "50.00", "captured", "2026-03-20" } },
            .chosen = { "t3" } },
        // Its own instalment at another value (a price change) beside another
        // month's charge with no row here: its own, the value told.
        { .what = "its own instalment at another value, another charge with no row here",
            .paid = { row(9, 2, 3) },
            .others = { row(1, 1, 1) },
            .txs = { { "t1", 1, 1 }, { "t2", 2, 2, "60.00" }, { "t3", 3, 3 } },
            .chosen = { "t2" } },
        { .what = "its own instalment at another value, every charge a row's",
            .paid = { row(9, 2, 3) },
            .others = { row(1, 1, 1), row(3, 3, 3) },
            .txs = { { "t1", 1, 1 }, { "t2", 2, 2, "60.00" }, { "t3", 3, 3 } },
            .chosen = { "t2" } },
        { .what = "a capture reported the day after its payday, at the month's edge",
            .paid = { capturedOn(9, 1, QDate(2026, 12, 1)) },
            .others = { capturedOn(1, 1, QDate(2026, 10, 31)) },
            .txs = { { "t1", 1, 10, "50.00", "captured", "2026-10-31" }, { "t2", 2, 11, "50.00", "captured", "2026-11-30" } },
            .chosen = { "t2" } },
        { .what = "paydays in UTC: the academy's own days",
            .paid = { capturedOn(9, 0, QDate(2026, 11, 30)) },
            .others = { capturedOn(1, 0, QDate(2026, 10, 31)) },
            .txs = { { "t1", 1, 10, "50.00", "captured", "2026-11-01T02:30:00Z" },
                { "t2", 2, 11, "50.00", "captured", "2026-12-01T02:30:00Z" } },
            .chosen = { "t2" } },
        { .what = "a payday written bare, in the service's day: a day's grace",
            .paid = { capturedOn(9, 0, QDate(2026, 11, 30)) },
            .others = { capturedOn(1, 0, QDate(2026, 10, 31)) },
            .txs = { { "t1", 1, 10, "50.00", "captured", "2026-11-01" }, { "t2", 2, 11, "50.00", "captured", "2026-12-01" } },
            .chosen = { "t2" } },
        { .what = "a refused attempt and its captured retry",
            .paid = { row(9, 0, 3) },
            .others = { row(1, 1, 1), row(2, 2, 2) },
            .txs = three + QList<Tx> { { "t8", 8, 3, "50.00", "denied" } },
            .chosen = { "t3" } },
        { .what = "its own instalment refused, then captured again",
            .paid = { row(9, 3, 3) },
            .others = { row(1, 1, 1) },
            .txs = QList<Tx> { { "t1", 1, 1 }, { "t8", 3, 3, "50.00", "denied" }, { "t3", 3, 3 } },
            .chosen = { "t3" } },
        // Given back already it is still the row's: the take-back keeps the
        // reversal only if it gave it back itself, now or on an earlier try.
        { .what = "its month given back already: its transaction still",
            .paid = { row(9, 0, 3) },
            .others = { row(1, 1, 1) },
            .txs = QList<Tx> { { "t1", 1, 1 }, { "t8", 8, 3, "50.00", "denied" }, { "t3", 3, 3, "50.00", "chargeback" } },
            .chosen = { "t3" } },
        { .what = "captured before the next charge's payday: never that one",
            .paid = { capturedOn(9, 0, QDate(2026, 11, 2)) },
            .others = { capturedOn(1, 0, QDate(2026, 9, 30)), capturedOn(2, 0, QDate(2026, 11, 30)) },
            .txs = { { "t9", 1, 9, "50.00", "captured", "2026-09-30" }, { "t10", 2, 10, "50.00", "captured", "2026-10-30" },
                { "t11", 3, 11, "50.00", "captured", "2026-11-30" } },
            .chosen = { "t10" } },
        // The next charge not posted here yet: a retry may be captured after its row's day.
        { .what = "the next charge with no row here yet",
            .paid = { capturedOn(9, 0, QDate(2026, 11, 2)) },
            .others = { capturedOn(1, 0, QDate(2026, 9, 30)) },
            .txs = { { "t9", 1, 9, "50.00", "captured", "2026-09-30" }, { "t10", 2, 10, "50.00", "captured", "2026-10-30" },
                { "t11", 3, 11, "50.00", "captured", "2026-11-30" } },
            .candidates = { "t10", "t11" } },
        { .what = "captured ten days after its payday, into the next month",
            .paid = { capturedOn(9, 1, QDate(2026, 3, 2)) },
            .others = { row(1, 1, 1) },
            .txs = { { "t1", 1, 1 }, { "t2", 2, 2, "50.00", "captured", "2026-02-20" } },
            .chosen = { "t2" } },
        { .what = "a charge a few days before its month's beside its month's",
            .paid = { row(9, 0, 3) },
            .others = { row(1, 1, 1), row(2, 2, 2) },
            .txs = three + QList<Tx> { { "t8", 8, 3, "50.00", "captured", "2026-02-27" } },
            .candidates = { "t3", "t8" } },
        { .what = "its month's missing: the one paid before it",
            .paid = { capturedOn(9, 0, QDate(2026, 5, 4)) },
            .txs = { { "t4", 4, 4, "50.00", "captured", "2026-04-04" }, { "t6", 6, 6, "50.00", "notSend", "2026-06-03" } },
            .chosen = { "t4" } },
        { .what = "one days before its month, inside another row's",
            .paid = { capturedOn(9, 0, QDate(2026, 3, 2)) },
            .others = { capturedOn(1, 0, QDate(2026, 2, 26)) },
            .txs = { { "t1", 1, 2, "50.00", "captured", "2026-02-26" }, { "t2", 2, 3, "50.00", "captured", "2026-03-02" } },
            .chosen = { "t2" } },
        { .what = "naming none",
            .paid = { row(9, 0, 2) },
            .others = { row(1, 1, 1), row(3, 3, 3) },
            .txs = three,
            .chosen = { "t2" } },
        { .what = "its month's transaction another row's: the one left before it",
            .paid = { row(9, 0, 3) },
            .others = { row(1, 1, 1), row(3, 3, 3) },
            .txs = three,
            .chosen = { "t2" } },
        { .what = "two transactions of its month",
            .paid = { row(9, 0, 3) },
            .others = { row(1, 1, 1), row(2, 2, 2) },
            .txs = three + QList<Tx> { { "t9", 9, 3 } },
            .candidates = { "t3", "t9" } },
        { .what = "its own instalment among two of its month",
            .paid = { row(9, 3, 3) },
            .others = { row(1, 1, 1), row(2, 2, 2) },
            .txs = three + QList<Tx> { { "t9", 9, 3 } },
            .chosen = { "t3" } },
        { .what = "its own instalment held twice",
            .paid = { row(9, 3, 3) },
            .others = { row(1, 1, 1), row(2, 2, 2) },
            .txs = three + QList<Tx> { { "t9", 3, 3 } },
            .candidates = { "t3", "t9" } },
        { .what = "its own instalment and every charge a row's",
            .paid = { row(9, 3, 3) },
            .others = { row(1, 1, 1), row(2, 2, 2), row(8, 9, 3) },
            .txs = three + QList<Tx> { { "t9", 9, 3 } },
            .chosen = { "t3" } },
        // Nothing the days and values allow: every charge that took money is shown.
        { .what = "its value none of the charges'",
            .paid = { row(9, 0, 3, 60) },
            .txs = three,
            .candidates = { "t1", "t2", "t3" } },
        { .what = "a fraction of a cent more here",
            .paid = { row(9, 3, 3, 50.005) },
            .others = { row(1, 1, 1), row(2, 2, 2) },
            .txs = three,
            .chosen = { "t3" } },
        // The year before purged: its charges may be any row's, but a row
        // naming its instalment alone is that one's.
        { .what = "the rows of the months before purged", .paid = { row(9, 3, 3) }, .txs = three, .chosen = { "t3" } },
        { .what = "the rows of the months before purged, a row naming the first",
            .paid = { row(9, 1, 3) },
            .txs = three,
            .candidates = { "t1", "t2", "t3" } },
        { .what = "its instalment named by another row too: found by its days",
            .paid = { row(9, 3, 3) },
            .others = { row(1, 1, 1), row(2, 3, 2) },
            .txs = three,
            .chosen = { "t3" } },
        { .what = "its instalment named by another row too, a charge with no row here",
            .paid = { row(9, 3, 3) },
            .others = { row(2, 3, 2) },
            .txs = three,
            .candidates = { "t1", "t2", "t3" } },
        { .what = "its month not at the service, the others' rows purged",
            .paid = { row(9, 4, 4) },
            .txs = three,
            .candidates = { "t1", "t2", "t3" } },
        { .what = "the bill's value for transactions without one",
            .paid = { row(9, 0, 3) },
            .others = { row(1, 1, 1) },
            .txs = { { "t1", 1, 1, "" }, { "t3", 3, 3, "" } },
            .chosen = { "t3" },
            .billValue = "50.00" },
        { .what = "two rows, each its own",
            .paid = { row(8, 1, 2), row(9, 1, 3) },
            .others = { row(1, 1, 1) },
            .txs = three,
            .chosen = { "t2", "t3" } },
        { .what = "two rows of one transaction",
            .paid = { row(8, 0, 3), row(9, 0, 3) },
            .txs = three,
            .candidates = { "t1", "t2", "t3" } },
        { .what = "a row taken back still among the bill's rows",
            .paid = { row(9, 3, 3) },
            .others = { row(1, 1, 1), row(2, 2, 2), row(9, 3, 3) },
            .txs = three,
            .chosen = { "t3" } },
        // November captured late, on 14/12, beside December's charge: either
        // row may be either transaction.
        { .what = "a late capture beside the next month's row",
            .paid = { capturedOn(9, 1, QDate(2026, 12, 14)) },
            .others = { row(1, 1, 10), capturedOn(2, 1, QDate(2026, 12, 10)) },
            .txs = { { "t10", 1, 10 }, { "t11", 2, 11 }, { "t12", 3, 12 } },
            .candidates = { "t11", "t12" } },
        { .what = "the next month's row, beside a late capture of the month before",
            .paid = { capturedOn(2, 1, QDate(2026, 12, 10)) },
            .others = { row(1, 1, 10), capturedOn(9, 1, QDate(2026, 12, 14)) },
            .txs = { { "t10", 1, 10 }, { "t11", 2, 11 }, { "t12", 3, 12 } },
            .candidates = { "t11", "t12" } },
        { .what = "a late capture, the next month's charge given back and its row gone",
            .paid = { capturedOn(9, 1, QDate(2026, 12, 14)) },
            .others = { row(1, 1, 10) },
            .txs = { { "t10", 1, 10 }, { "t11", 2, 11 }, { "t12", 3, 12, "50.00", "chargeback" } },
            .candidates = { "t11", "t12" } },
    };
    // By reference, as the entries hold lists; the table itself is const and each case is
    // independent of the one before it.
    for (const auto& c : cases) {
        // Adds the case's name to each failure in this pass; without it a failure would give only
        // the line in the loop.
        SCOPED_TRACE(c.what);
        // Called without a BillKnown, so these answers rest on the rows and the bill alone. The
        // next test adds the records and the journal.
        const gateway::PaidChoice chosen = gateway::paidTransactions(c.paid, c.others, billInfo(c.txs, c.billValue));
        // An empty chosen is read as refused here. The one outcome this cannot express, a known
        // answer of no transactions at all, is therefore checked on its own after the loop.
        if (c.chosen.isEmpty()) {
            // On failure the message shows what was chosen and what was offered, as the bare
            // condition would print only true or false.
            EXPECT_FALSE(chosen.transactions) << chosen.transactions.value_or(QStringList()).join(u',').toStdString()
                                              << " candidates " << chosen.candidates.join(u',').toStdString();
            // QStringList compares element by element, so the order of the candidates is checked
            // as well as their ids.
            EXPECT_EQ(chosen.candidates, c.candidates);
        } else {
            EXPECT_EQ(chosen.transactions.value_or(QStringList { QStringLiteral("(none)") }), c.chosen)
                << " candidates " << chosen.candidates.join(u',').toStdString();
        }
    }
    // Its month not at the service yet, every charge another row's: nothing of it to give back.
    EXPECT_EQ(
        gateway::paidTransactions({ row(9, 4, 4) }, { row(1, 1, 1), row(2, 2, 2), row(3, 3, 3) }, billInfo(three)).transactions,
        QStringList());
}

// A record of what the service's answer said of a row.
net::galaxpay::ChargeRecord recorded(qint64 row, int instalment, const char* transaction = "", double value = 0)
{
    // A record always names its row, the bill "B" and an instalment. The same "B" appears as the
    // bill in the refusal texts expected below.
    net::galaxpay::ChargeRecord r { row, QStringLiteral("B"), instalment };
    // A value of 0 means the record holds none; r.value is then left as ChargeRecord sets it up
    // instead of being written as an amount of zero.
    if (value > 0)
        r.value = reais(value);
    // An empty id makes a record that knows the instalment but not the charge, so the transaction
    // has to be found through the instalment in the bill.
    r.transaction = QString::fromLatin1(transaction);
    return r;
}

// A row written with its record gives back what the record names, whatever
// its value now or its days; the records of other rows, here or gone, and
// what this program gave back for another receipt, are no row's of older
// data; a person's pick stands for the row.
TEST(PaidTransactions, WhatTheRecordsAndTheJournalTell)
{
    // The same three charges as in the first test, so that a case differs from one there only by
    // what is known beforehand.
    const QList<Tx> three { { "t1", 1, 1 }, { "t2", 2, 2 }, { "t3", 3, 3 } };
    // Builds the knowledge from up to three sources, each empty by default: records by row, ids
    // given back for other receipts, and picks by row id. A case names only the source it is
    // about.
    const auto known
        = [](QList<net::galaxpay::ChargeRecord> records, QStringList givenBack = {}, QHash<qint64, QString> picked = {}) {
              gateway::BillKnown k;
              // Keyed by the row's id, so a case may give each row one record; a second for the
              // same row would replace the first. The row need not be among the case's rows: the
              // record of row 77 still marks t2 as taken, which leaves t3 for row 9.
              for (const net::galaxpay::ChargeRecord& r : records)
                  k.records.insert(r.row, r);
              // A transaction listed here is no longer open to a row without a record. With t2 in
              // the list, row 9 of March gets t3; with the list empty, t2 and t3 both remain
              // possible and a person must pick.
              k.givenBackForOthers = givenBack;
              // A pick settles the row even against its days: row 9 captured in March, picked as
              // t2, gives back t2.
              k.picked = picked;
              return k;
          };
    // An entry leads to a choice, to candidates or to a refusal; the loop tells them apart by
    // which of chosen, candidates and refused are filled.
    const struct {
        const char* what;
        QList<BillRow> paid, others;
        // What the service says now, which may differ from the record: a charge can have been
        // denied or belong to another instalment than the one recorded.
        QList<Tx> txs;
        // Checked against txs before it is used. A record naming t1 for instalment 3 is refused,
        // because the bill has t1 under instalment 1.
        gateway::BillKnown known;
        // Empty together with candidates and refused, it stands for a known answer of nothing to
        // give back: instalment 4 is recorded but the bill lists no such charge yet.
        QStringList chosen; // none: not known, naming the candidates
        // Filled when the record names an instalment that the bill holds twice, or when a row
        // without a record fits several charges.
        QStringList candidates = {};
        // One sentence for each chosen charge whose amount differs from the row's, even by a cent:
        // 50,01 against 50,00 is told. The difference does not stop the choice.
        QStringList otherValues = {};
        // Holds only the part that varies; the loop adds the closing sentence that the refusals
        // share.
        const char* refused = ""; // why the row's record does not hold: nothing chosen
    } cases[] = {
        // The price changed: the row kept the value before, the service charged 60,00.
        { .what = "its transaction as recorded, at another value than the row's",
            .paid = { row(9, 3, 3) },
            .txs = { { "t1", 1, 1 }, { "t2", 2, 2 }, { "t3", 3, 3, "60.00" } },
            .known = known({ recorded(9, 3, "t3", 60) }),
            .chosen = { "t3" },
            .otherValues = { "Transação t3, parcela 3: 60,00 no GalaxPay, 50,00 no recebimento." } },
        { .what = "its instalment as recorded, a cent off",
            .paid = { row(9, 3, 3) },
            .txs = { { "t1", 1, 1 }, { "t2", 2, 2 }, { "t3", 3, 3, "50.01" } },
            .known = known({ recorded(9, 3) }),
            .chosen = { "t3" },
            .otherValues = { "Transação t3, parcela 3: 50,01 no GalaxPay, 50,00 no recebimento." } },
        { .what = "its instalment as recorded, a refused attempt and its retry",
            .paid = { row(9, 3, 3) },
            .txs = three + QList<Tx> { { "t8", 3, 3, "50.00", "denied" } },
            .known = known({ recorded(9, 3) }),
            .chosen = { "t3" } },
        { .what = "its instalment not charged yet: nothing of it",
            .paid = { row(9, 4, 4) },
            .txs = three,
            .known = known({ recorded(9, 4) }) },
        { .what = "its instalment held twice: a person picks",
            .paid = { row(9, 3, 3) },
            .txs = three + QList<Tx> { { "t9", 3, 3 } },
            .known = known({ recorded(9, 3) }),
            .candidates = { "t3", "t9" } },
        { .what = "a row of older data beside a gone row's record",
            .paid = { row(9, 0, 3) },
            .others = { row(1, 1, 1) },
            .txs = three,
            .known = known({ recorded(77, 2, "t2") }),
            .chosen = { "t3" } },
        { .what = "a row of older data beside a charge given back for another receipt",
            .paid = { row(9, 0, 3) },
            .others = { row(1, 1, 1) },
            .txs = three,
            .known = known({}, { "t2" }),
            .chosen = { "t3" } },
        { .what = "a row of older data, nothing given back for another receipt",
            .paid = { row(9, 0, 3) },
            .others = { row(1, 1, 1) },
            .txs = three,
            .known = known({}),
            .candidates = { "t2", "t3" } },
        { .what = "a row of older data picked by a person",
            .paid = { row(9, 0, 3) },
            .others = { row(1, 1, 1) },
            .txs = three,
            .known = known({}, {}, { { 9, "t2" } }),
            .chosen = { "t2" } },
        // A record is held to the bill's read and to the journal before any of its money goes back.
        { .what = "its record naming another instalment's charge",
            .paid = { row(9, 3, 3) },
            .txs = three,
            .known = known({ recorded(9, 3, "t1") }),
            .refused
            = "Cobrança registrada da linha 9 (10/03/2026) da fatura B: transação t1 da parcela 1 no GalaxPay, 3 no registro." },
        { .what = "its record naming a refused attempt",
            .paid = { row(9, 3, 3) },
            .txs = three + QList<Tx> { { "t8", 3, 3, "50.00", "denied" } },
            .known = known({ recorded(9, 3, "t8") }),
            .refused = "Cobrança registrada da linha 9 (10/03/2026) da fatura B: transação t8 em situação denied no GalaxPay." },
        { .what = "its record naming a charge given back for another receipt",
            .paid = { row(9, 3, 3) },
            .txs = three,
            .known = known({ recorded(9, 3, "t3") }, { "t3" }),
            .refused
            = "Cobrança registrada da linha 9 (10/03/2026) da fatura B: transação t3 já estornada para outro lançamento." },
        { .what = "its record naming another row's charge too",
            .paid = { row(9, 1, 3) },
            .others = { row(1, 1, 1) },
            .txs = three,
            .known = known({ recorded(9, 1, "t1"), recorded(1, 1, "t1") }),
            .refused
            = "Cobrança registrada da linha 9 (10/03/2026) da fatura B: transação t1 registrada também para a linha 1." },
    };
    // The branches in this loop follow the three outcomes, so an entry that fills refused should
    // leave chosen and candidates empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same call as in the first test with the knowledge as a fourth argument, which takes
        // precedence over what days and values suggest.
        const gateway::PaidChoice chosen = gateway::paidTransactions(c.paid, c.others, billInfo(c.txs), c.known);
        // Checked in each case, so a choice or a list of candidates must also come with no refusal
        // text. An unset refused is "", whose first character is the terminator, and so expects an
        // empty string.
        EXPECT_EQ(chosen.refusal, *c.refused ? QString::fromUtf8(c.refused) + QStringLiteral(" Nada foi estornado.") : QString());
        // Tested first: a refused case has empty chosen and candidates too and would otherwise
        // fall into the last branch.
        if (*c.refused) {
            EXPECT_FALSE(chosen.transactions);
            // A record that does not hold is no question for a person to answer by picking, so
            // nothing is offered.
            EXPECT_TRUE(chosen.candidates.isEmpty());
        } else if (c.chosen.isEmpty() && !c.candidates.isEmpty()) {
            // An entry with nothing chosen and nothing offered does not come here but goes to the
            // last branch, where an empty list is a valid answer.
            EXPECT_FALSE(chosen.transactions);
            EXPECT_EQ(chosen.candidates, c.candidates);
            // The caller must know which row the pick is for. Each undecided case has one row in
            // paid, so its id is the one expected.
            EXPECT_EQ(chosen.undecidedRow, c.paid[0].id);
            // One description for each candidate, so that the two lists can be shown side by side.
            EXPECT_EQ(chosen.detail.size(), c.candidates.size());
        } else {
            // For the instalment not charged yet the expected list is empty, and "(none)" makes
            // sure that only a present, empty list passes, not a missing one.
            EXPECT_EQ(chosen.transactions.value_or(QStringList { QStringLiteral("(none)") }), c.chosen)
                << " candidates " << chosen.candidates.join(u',').toStdString();
            // Also compared when no difference is expected, so a needless notice on equal amounts
            // fails the case.
            EXPECT_EQ(chosen.otherValues, c.otherValues);
        }
    }
}

// Every card row of the bill among those reversed, and every charge at the
// service one of theirs: the whole bill goes back, and what it holds money
// in must be listed.
TEST(PaidTransactions, TheWholeBillWhenAllOfItIsTheRows)
{
    // t3 is not sent yet but still counts as a charge that needs a row: reversing rows 1 to 3
    // covers it, reversing row 2 alone does not.
    const QList<Tx> three { { "t1", 1, 1 }, { "t2", 2, 2 }, { "t3", 3, 3, "50.00", "notSend" } };
    // The two sides are not held to the same rule. A row without a charge is allowed, as with
    // three rows and only t1 listed; a live charge without a row is not.
    const struct {
        const char* what;
        // A row of others that is also in paid, such as row 2 in the first case, is not another
        // row. One with id 0 is, and keeps the bill from going back whole.
        QList<BillRow> paid, others;
        // Days count here as well: with rows captured on 10/01 and 10/02, a t3 of 10/03 lies after
        // both and cannot be theirs, so the bill is not whole.
        QList<Tx> txs;
        // False is the careful answer: reversing the whole bill then would also give back money
        // that the rows do not stand for.
        bool whole;
    } cases[] = {
        { .what = "every row and every charge",
            .paid = { row(1, 1, 1), row(2, 2, 2), row(3, 3, 3) },
            .others = { row(2, 2, 2) },
            .txs = three,
            .whole = true },
        { .what = "a sale whose later charges are not listed yet",
            .paid = { row(1, 1, 1), row(2, 2, 2), row(3, 3, 3) },
            .txs = { { "t1", 1, 1 } },
            .whole = true },
        { .what = "another row of the bill here",
            .paid = { row(1, 1, 1) },
            .others = { row(3, 3, 3) },
            .txs = { { "t1", 1, 1 } },
            .whole = false },
        { .what = "a row gone is another's still",
            .paid = { row(1, 1, 1) },
            .others = { row(0, 3, 3) },
            .txs = { { "t1", 1, 1 } },
            .whole = false },
        { .what = "a charge no row paid (its row purged)", .paid = { row(2, 2, 2) }, .txs = three, .whole = false },
        { .what = "a charge refused or given back needs no row",
            .paid = { row(2, 2, 2) },
            .txs = { { "t1", 1, 1, "50.00", "chargeback" }, { "t2", 2, 2 }, { "t9", 9, 2, "50.00", "denied" } },
            .whole = true },
        { .what = "a plan's rows all naming the first, paid on the 31st or the month's last",
            .paid = { capturedOn(1, 1, QDate(2026, 1, 31)), capturedOn(2, 1, QDate(2026, 2, 28)),
                capturedOn(3, 1, QDate(2026, 3, 31)) },
            .txs = { { "t1", 1, 1, "50.00", "captured", "2026-01-31" }, { "t2", 2, 2, "50.00", "captured", "2026-02-28" },
                { "t3", 3, 3, "50.00", "notSend", "2026-03-31" } },
            .whole = true },
        { .what = "a plan's two months, the first captured after the second's payday",
            .paid = { capturedOn(1, 1, QDate(2026, 2, 15)), capturedOn(2, 1, QDate(2026, 2, 10)) },
            .txs = { { "t1", 1, 1 }, { "t2", 2, 2 } },
            .whole = true },
        { .what = "a charge after every row's capture is none of theirs",
            .paid = { row(1, 1, 1), row(2, 1, 2) },
            .txs = { { "t1", 1, 1 }, { "t2", 2, 2 }, { "t3", 3, 3 } },
            .whole = false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A plain yes or no with no candidates; it is asked from the same rows and the same bill
        // as paidTransactions().
        EXPECT_EQ(gateway::wholeBillPaid(c.paid, c.others, billInfo(c.txs)), c.whole);
    }
    // Live covers charges already captured and those not sent yet. Of the four, t3 was given back
    // and t4 denied, so neither holds money and t1 and t2 remain, in the bill's order.
    EXPECT_EQ(gateway::liveTransactions(billInfo({ { "t1", 1, 1 }, { "t2", 2, 2, "50.00", "notSend" },
                  { "t3", 3, 3, "50.00", "chargeback" }, { "t4", 4, 4, "50.00", "denied" } })),
        (QStringList { QStringLiteral("t1"), QStringLiteral("t2") }));
}

} // namespace
