#include "gateway/monthtransaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using namespace qv;
using gateway::BillRow;

Money reais(double v)
{
    return Money::fromDouble(v, Rounding::HalfAwayFromZero);
}

// A bill's transactions as getPaymentBillInfo gives them: "t<instalment>"
// of instalment n charged on the 10th of month n of 2026 at 50.00, unless a
// case adds others.
struct Tx {
    const char* id;
    int instalment;
    int month;
    const char* value = "50.00"; // "": none written
};

net::galaxpay::Answer billInfo(const QList<Tx>& txs, const char* billValue = "")
{
    QJsonArray rows;
    for (const Tx& t : txs) {
        QJsonObject row { { QStringLiteral("internalId"), QString::fromLatin1(t.id) },
            { QStringLiteral("installmentNumber"), QString::number(t.instalment) },
            { QStringLiteral("payday"), QDate(2026, t.month, 10).toString(QStringLiteral("yyyy-MM-dd")) },
            { QStringLiteral("status"), QStringLiteral("captured") } };
        if (*t.value)
            row.insert(QStringLiteral("value"), QString::fromLatin1(t.value));
        rows.append(row);
    }
    QJsonObject bill { { QStringLiteral("transactions"), rows } };
    if (*billValue)
        bill.insert(QStringLiteral("value"), QString::fromLatin1(billValue));
    const QJsonObject root { { QStringLiteral("type"), QStringLiteral("True") }, { QStringLiteral("paymentBill"), bill } };
    return *net::galaxpay::Answer::parse(QJsonDocument(root).toJson());
}

// A card row: its id, the instalment it names (0: none), its month of 2026 and value.
BillRow row(qint64 id, int instalment, int month, double value = 50)
{
    return { id, instalment, QDate(2026, month, 10).addDays(-5), reais(value) };
}

TEST(PaidTransactions, EachRowItsOwnMonthKnownForSure)
{
    const QList<Tx> three { { "t1", 1, 1 }, { "t2", 2, 2 }, { "t3", 3, 3 } };
    const struct {
        const char* what;
        QList<BillRow> paid, others;
        QList<Tx> txs;
        QStringList chosen; // none: refused
        const char* billValue = "";
    } cases[] = {
        { "its own instalment, named by it alone", { row(9, 3, 3) }, { row(1, 1, 1), row(2, 2, 2) }, three, { "t3" } },
        { "its instalment named by other rows too: found by its month", { row(9, 1, 3) }, { row(1, 1, 1), row(2, 1, 2) }, three,
            { "t3" } },
        { "its instalment's transaction of another month: found by its month", { row(9, 2, 3) }, { row(1, 1, 1) }, three,
            { "t3" } },
        { "naming none", { row(9, 0, 2) }, { row(1, 1, 1), row(3, 3, 3) }, three, { "t2" } },
        { "its month's transaction another row's", { row(9, 0, 3) }, { row(1, 1, 1), row(3, 3, 3) }, three, {} },
        { "two transactions of its month", { row(9, 0, 3) }, { row(1, 1, 1) }, three + QList<Tx> { { "t9", 9, 3 } }, {} },
        { "its own instalment too among two of its month", { row(9, 3, 3) }, { row(1, 1, 1) },
            three + QList<Tx> { { "t9", 9, 3 } }, { "t3" } },
        { "another value", { row(9, 0, 3, 60) }, {}, three, {} },
        { "a fraction of a cent more here", { row(9, 3, 3, 50.005) }, {}, three, { "t3" } },
        { "its month not at the service", { row(9, 4, 4) }, {}, three, {} },
        { "the bill's value for transactions without one", { row(9, 0, 3) }, {}, { { "t1", 1, 1, "" }, { "t3", 3, 3, "" } },
            { "t3" }, "50.00" },
        { "two rows, each its own", { row(8, 1, 2), row(9, 1, 3) }, { row(1, 1, 1) }, three, { "t2", "t3" } },
        { "two rows of one transaction", { row(8, 0, 3), row(9, 0, 3) }, {}, three, {} },
        { "a row taken back still among the bill's rows", { row(9, 3, 3) }, { row(1, 1, 1), row(9, 3, 3) }, three, { "t3" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QStringList> chosen = gateway::paidTransactions(c.paid, c.others, billInfo(c.txs, c.billValue));
        if (c.chosen.isEmpty())
            EXPECT_FALSE(chosen) << chosen.value_or(QStringList()).join(u',').toStdString();
        else
            EXPECT_EQ(chosen.value_or(QStringList { QStringLiteral("(none)") }), c.chosen);
    }
}

} // namespace
