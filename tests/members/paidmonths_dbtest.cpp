/*
 * Checks the code that keeps a member's paid months in the database. One RECEBE row holds a
 * member's year, with six columns for each month: monthColumns names them, ensureYearRow creates
 * the row, writeMonth fills one month and readYearRow brings the year back. ensureYearRow has to
 * come before writeMonth, which throws when the year has no row. monthPaid answers from RECEB rows
 * instead, and ALUNOSONLINE reads an active member together with his year.
 */
#include "members/monthsituation.h"
#include "members/paidmonths.h"
#include "platform/db/rows.h"
#include "support/dbfixture.h"

// Its own namespace: the folder's test files are compiled together.
namespace paidmonths_dbtest {

using namespace qv;
using namespace qv::members;

namespace {

TEST(MonthColumnMap, EachMonthNamesItsSixColumns)
{
    // The two lists differ at September only: the label column is SEP, while the other five
    // columns are built on SET, as in VALOR_SET and SET_OPE.
    const char* const labels[] = { "JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SEP", "OUT", "NOV", "DEZ" };
    const char* const others[] = { "JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ" };
    for (int m = 1; m <= 12; ++m) {
        const MonthColumns& c = monthColumns(m);
        const QString o = QString::fromLatin1(others[m - 1]);
        EXPECT_EQ(c.month, m);
        EXPECT_EQ(c.label, QString::fromLatin1(labels[m - 1]));
        EXPECT_EQ(c.value, QStringLiteral("VALOR_") + o);
        EXPECT_EQ(c.receipt, o + QStringLiteral("_NumeroSequencial"));
        EXPECT_EQ(QStringList({ c.receptionist, c.operatorCode, c.user }),
            QStringList({ o + QStringLiteral("_RECEPC"), o + QStringLiteral("_OPE"), o + QStringLiteral("_USU") }));
    }
    // Months run from 1 to 12, and a number just outside either end throws instead of naming a
    // column.
    EXPECT_THROW(monthColumns(0), std::out_of_range);
    EXPECT_THROW(monthColumns(13), std::out_of_range);
    // Two digits, as the RECEB rows below hold the month in MES.
    EXPECT_EQ(monthText(9), QStringLiteral("09"));
    EXPECT_EQ(yearText(2024), QStringLiteral("2024"));
}

// Sets the label alone, which is enough for tests that only ask whether the JAN column was filled.
PaidMonth paidOn(const char* label)
{
    PaidMonth p;
    p.label = QString::fromLatin1(label);
    return p;
}

class PaidMonths : public test::DbTest {
protected:
    // The full ten digits as stored. A row under plain 12 serves below as another member's.
    const QString member = QStringLiteral("0000000012");
    void insert(const char* table, const db::Values& values) { db::insertRow(db(), QString::fromLatin1(table), values); }
};

TEST_F(PaidMonths, SeptemberGoesThroughSepAndValorSet)
{
    // True means the row was created. The second call finds it and returns false, and its 02
    // doesn't replace the filial, which is still 01 when read back.
    EXPECT_TRUE(ensureYearRow(db(), member, 2024, QStringLiteral("01")));
    EXPECT_FALSE(ensureYearRow(db(), member, 2024, QStringLiteral("02")));
    const PaidMonth paid { QStringLiteral("05/09/2024"), Money::fromCents(8550), 123, QStringLiteral("03"), QStringLiteral("02"),
        QStringLiteral("01") };
    writeMonth(db(), member, 2024, 9, paid);

    // The column names are written out here, so a wrong name used alike by writeMonth and
    // readYearRow can't go unnoticed.
    db::Query raw(db(),
        QStringLiteral("SELECT SEP, VALOR_SET, SET_NumeroSequencial, SET_RECEPC, SET_OPE, SET_USU, AGO, OUT "
                       "FROM RECEBE WHERE MATRICULA = :M"));
    raw.bind(QStringLiteral(":M"), member);
    ASSERT_TRUE(raw.first());
    EXPECT_EQ(raw.text(QStringLiteral("SEP")), QStringLiteral("05/09/2024"));
    EXPECT_EQ(raw.money(QStringLiteral("VALOR_SET")), Money::fromCents(8550));
    EXPECT_EQ(raw.integer(QStringLiteral("SET_NumeroSequencial")), 123);
    // Receptionist 03, operator 02 and user 01 were chosen to differ: two swapped columns would
    // change the joined 030201.
    EXPECT_EQ(raw.text(QStringLiteral("SET_RECEPC")) + raw.text(QStringLiteral("SET_OPE")) + raw.text(QStringLiteral("SET_USU")),
        QStringLiteral("030201"));
    // The neighbouring months stay NULL, since a write touches its own month's columns only.
    EXPECT_TRUE(raw.isNull(QStringLiteral("AGO")));
    EXPECT_TRUE(raw.isNull(QStringLiteral("OUT")));

    const auto row = readYearRow(db(), member, 2024);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->filial, QStringLiteral("01"));
    const PaidMonth& sep = row->month(9);
    EXPECT_TRUE(sep.isPaid());
    EXPECT_EQ(sep.label, paid.label);
    EXPECT_EQ(sep.value, paid.value);
    EXPECT_EQ(sep.receipt, 123);
    EXPECT_EQ(QStringList({ sep.receptionist, sep.operatorCode, sep.user }), QStringList({ "03", "02", "01" }));
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(row->month(m).isPaid(), m == 9) << m;

    // A reversed month: empty paid date and 0 is unpaid again.
    writeMonth(db(), member, 2024, 9, PaidMonth {});
    // The year's row itself remains after the reversal; only its September is emptied.
    EXPECT_FALSE(readYearRow(db(), member, 2024)->month(9).isPaid());
}

// The member's row of that year only, found by his number as stored.
TEST_F(PaidMonths, RowsOfOtherMembersAndYearsAreLeftAlone)
{
    // Two near misses for 0000000012 in 2024: the right year under another number, and the right
    // number in another year. writeMonth must throw rather than fill one of them or create a row
    // by itself.
    insert("RECEBE", { { "MATRICULA", "12" }, { "ANO", "2024" } });
    insert("RECEBE", { { "MATRICULA", member }, { "ANO", "2023" } });
    EXPECT_FALSE(readYearRow(db(), member, 2024).has_value());
    EXPECT_THROW(writeMonth(db(), member, 2024, 1, paidOn("02/01/2024")), db::DbError);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM RECEBE WHERE JAN IS NOT NULL")).toInt(), 0);

    EXPECT_TRUE(ensureYearRow(db(), member, 2024, QStringLiteral("01")));
    writeMonth(db(), member, 2024, 1, paidOn("02/01/2024"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM RECEBE WHERE JAN IS NOT NULL")).toInt(), 1);
    EXPECT_FALSE(readYearRow(db(), member, 2023)->month(1).isPaid());
    // Two rows inserted by hand and one from ensureYearRow: the write added none.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM RECEBE")).toInt(), 3);
}

// A month counts as paid by a RECEB row of the member, month and year.
TEST_F(PaidMonths, PaidTestOnTheMonthLedger)
{
    insert("RECEB", { { "MATRICULA", member }, { "MES", "09" }, { "ANO", "2024" }, { "DATA", QDate(2024, 9, 5) } });
    insert("RECEB", { { "MATRICULA", "12" }, { "MES", "10" }, { "ANO", "2024" } });
    insert("RECEB", { { "MATRICULA", member }, { "MES", "11" }, { "ANO", "2023" } });
    // October 2024 has a row only under 12, so it isn't paid. November 2024 and September 2023
    // cross the month of one real row with the year of the other, which a match on month or year
    // alone would take for paid.
    const struct {
        int month, year;
        bool paid;
    } cases[] = { { 9, 2024, true }, { 10, 2024, false }, { 11, 2024, false }, { 11, 2023, true }, { 9, 2023, false } };
    for (const auto& c : cases)
        EXPECT_EQ(monthPaid(db(), member, c.month, c.year), c.paid) << c.month << "/" << c.year;
}

TEST_F(PaidMonths, MonthSituationQueryReadsTheActiveMemberAndHisYear)
{
    // The two dates differ so that swapped fields would show. No scholarship end is inserted, and
    // it must come back as an invalid date.
    insert("AlunosAtivos",
        { { "MATRICULA", member }, { "NOME", "ANA" }, { "DATA_CADASTRADO", QDate(2024, 3, 15) },
            { "DATA_INCLUSAO", QDate(2020, 1, 2) }, { "BOLSISTA", true } });
    insert("AlunosInativos", { { "MATRICULA", "0000000013" }, { "NOME", "BRUNO" } });
    insert("RECEBE", { { "MATRICULA", member }, { "ANO", "2024" }, { "MAR", "15/03/2024" }, { "VALOR_MAR", 85.5 } });
    // The inactive member has a row for the year too, so only his absence from the active members
    // can keep him out of the result.
    insert("RECEBE", { { "MATRICULA", "0000000013" }, { "ANO", "2024" } });

    const auto found = ALUNOSONLINE(db(), member, 2024);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->nome, QStringLiteral("ANA"));
    EXPECT_EQ(found->dataCadastrado, QDate(2024, 3, 15));
    EXPECT_EQ(found->dataInclusao, QDate(2020, 1, 2));
    EXPECT_FALSE(found->validadeBolsa.isValid());
    EXPECT_TRUE(found->bolsista);
    EXPECT_EQ(found->row.month(3).value, Money::fromCents(8550));

    EXPECT_FALSE(ALUNOSONLINE(db(), member, 2023).has_value()) << "no row for the year";
    EXPECT_FALSE(ALUNOSONLINE(db(), QStringLiteral("0000000013"), 2024).has_value()) << "an inactive member";
}

} // namespace

} // namespace paidmonths_dbtest
