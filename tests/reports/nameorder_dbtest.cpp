/*
 * Runs five reports over the same five members and compares the order in which their names are
 * printed. SetUp gives each member a registration and three kinds of receipt, numbered in an order
 * that is not alphabetical. Each case wraps one report behind the same call, and namesIn reduces
 * the document to its member names for comparison with kByName. A report that leaves a member out,
 * or prints one twice, fails as well as one that sorts wrongly.
 */
#include "reports/cashmovement.h"
#include "reports/cashreceived.h"
#include "reports/forecast.h"
#include "reports/payers.h"
#include "reports/productivity.h"

#include "platform/db/rows.h"
#include "reports/documenttexts.h"
#include "support/dbfixture.h"

#include <functional>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace nameorder_dbtest {

using namespace qv;
using namespace qv::reports;

namespace {

// The day of all receipts. Two of the cases ask for just this day, the cash movement for the whole
// of March.
const QDate kDay(2024, 3, 4);
// In the order they are registered; by name they are CÉSAR, CONCEIÇÃO, ÍTALO, IVO, ZÉLIA.
const QStringList kNames { QStringLiteral("ZÉLIA"), QStringLiteral("ÍTALO"), QStringLiteral("IVO"), QStringLiteral("CONCEIÇÃO"),
    QStringLiteral("CÉSAR") };
// Sorting by character code would give CONCEIÇÃO, CÉSAR, IVO, ZÉLIA, ÍTALO, because É and Í come
// after the plain capitals. Without accents, CESAR precedes CONCEICAO and ITALO precedes IVO.
const QStringList kByName { QStringLiteral("CÉSAR"), QStringLiteral("CONCEIÇÃO"), QStringLiteral("ÍTALO"), QStringLiteral("IVO"),
    QStringLiteral("ZÉLIA") };

// Five members with one of everything the reports list: an enrolment, cash
// paid, a month of a fee, a fee falling due.
class NameOrder : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The fee comes first because the members and their monthly receipts below refer to its
        // code 001.
        db::insertRow(db(), QStringLiteral("MENSALIDADES"),
            { { QStringLiteral("CODIGO"), QStringLiteral("001") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MUSCULAÇÃO") },
                { QStringLiteral("VALOR"), 100.0 }, { QStringLiteral("ACESSOLIVRE"), 0 } });
        for (int i = 0; i < kNames.size(); ++i) {
            // Pads to ten digits in base ten: i = 0 gives 0000000001 and i = 4 gives 0000000005.
            // ZÉLIA therefore has the lowest number, and a report sorted by number would put her
            // first instead of last.
            const QString m = QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0'));
            // Columns common to the three receipt tables, joined to each row with +. The
            // sequential number is the same in all three rows of a member and differs between
            // members.
            const db::Values stamp { { QStringLiteral("OPERADOR"), QStringLiteral("01") },
                { QStringLiteral("USUARIO"), QStringLiteral("99") }, { QStringLiteral("PDR"), 1 },
                { QStringLiteral("NumeroSequencial"), i + 1 } };
            // The due day 10 lies between the days 1 and 28 that the forecast case passes.
            db::insertRow(db(), QStringLiteral("ALUNOS"),
                { { QStringLiteral("MATRICULA"), m }, { QStringLiteral("NOME"), kNames[i] }, { QStringLiteral("BOLSISTA"), 0 },
                    { QStringLiteral("DIA_VENCIMENTO"), 10 }, { QStringLiteral("MODALIDADE"), QStringLiteral("001") } });
            db::insertRow(db(), QStringLiteral("MATRICULA"),
                db::Values { { QStringLiteral("MATRICULA"), m }, { QStringLiteral("DATA_PAGTO"), kDay },
                    { QStringLiteral("VALOR_MATRICULA"), 50.0 }, { QStringLiteral("COMISSAO_MATRICULA"), 5.0 } }
                    + stamp);
            db::insertRow(db(), QStringLiteral("FORMARECEBE"),
                db::Values { { QStringLiteral("MATRICULA"), m }, { QStringLiteral("DATA_PAGTO"), kDay },
                    { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("D") }, { QStringLiteral("VALOR"), 50.0 },
                    { QStringLiteral("OPERACAO"), QStringLiteral("RECEBIMENTO") } }
                    + stamp);
            // Month 03 of 2024 is the month and year that the payers case asks for.
            db::insertRow(db(), QStringLiteral("RECEB"),
                db::Values { { QStringLiteral("MATRICULA"), m }, { QStringLiteral("MES"), QStringLiteral("03") },
                    { QStringLiteral("ANO"), QStringLiteral("2024") }, { QStringLiteral("DATA"), kDay },
                    { QStringLiteral("VALOR"), 100.0 }, { QStringLiteral("MODALIDADE"), QStringLiteral("001") },
                    { QStringLiteral("DESCRICAO"), QStringLiteral("MUSCULAÇÃO") } }
                    + stamp);
        }
    }
    // The names a document printed, in the order printed.
    static QStringList namesIn(const std::optional<report::Document>& d)
    {
        QStringList out;
        // A report with nothing to print returns no document. The empty list then fails the
        // comparison, and an empty optional is never read.
        if (!d)
            return out;
        // Texts are kept only when the whole text equals one of the names, so numbers and amounts
        // drop out. Repeats are kept, which lets a member printed twice show up as a difference.
        for (const QString& t : test::bandTexts(*d, QStringLiteral("detail")))
            if (kNames.contains(t))
                out << t;
        return out;
    }
};

// Every report that lists members by name puts them in the order of their
// names without accents, on both engines: an accented first letter sorts
// with its plain letter.
TEST_F(NameOrder, ReportsByNameIgnoreAccents)
{
    struct Case {
        const char* report;
        // The report functions take different arguments; wrapped like this they share one loop,
        // and none runs before the loop calls it.
        std::function<std::optional<report::Document>()> run;
    };
    const QString first = QStringLiteral("01/03/2024");
    const QString last = QStringLiteral("31/03/2024");
    // The lambdas hold first and last by reference, so these must stay in scope until the loop is
    // done.
    const Case cases[] = {
        { "cash movement",
            [&] {
                MovementChoice c;
                c.kind = MovementKind::Matricula;
                c.first = QDate(2024, 3, 1);
                c.last = QDate(2024, 3, 31);
                // Together with the upper end of all nines this covers every ten-digit number, so
                // the range drops none of the five members.
                c.firstNumber = QStringLiteral("0000000000");
                c.lastNumber = QStringLiteral("9999999999");
                c.order = MovementOrder::Nome;
                return movementDocument(db(), c, first, last);
            } },
        { "cash received", [&] { return cashReceivedDocument(db(), kDay, kDay, CashOrder::Nome, first, last); } },
        { "payers",
            [&] {
                PayersChoice c;
                c.kind = PayersKind::Fees;
                c.month = 3;
                c.year = 2024;
                c.byName = true;
                return payersDocument(db(), c);
            } },
        { "forecast", [&] { return forecastDocument(db(), 1, 28, true, QStringLiteral("01"), QStringLiteral("28")); } },
        { "receipt productivity",
            [&] {
                ReceiptProductivityChoice c;
                c.first = kDay;
                c.last = kDay;
                c.kinds = { 0 };
                c.staff = kAllStaff;
                // The order is a plain number here, and 2 has to give name order for the
                // comparison below to hold.
                c.order = 2;
                return receiptProductivityDocument(db(), c, first, last);
            } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesIn(c.run()), kByName) << c.report;
}

} // namespace

} // namespace nameorder_dbtest
