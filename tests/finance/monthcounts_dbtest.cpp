/*
 * Checks the month's counts of locks, new and returning members and evasions, and its investment
 * total, against rows written straight into the tables. A test puts rows that count next to near
 * misses, such as a neighbouring month or a number without a member, then calls the finance
 * functions with the first and last day of June 2025. The expected numbers are worked out by hand
 * from those rows, so a row added to a test means doing its sum again.
 */
#include "finance/monthcounts.h"

#include "financefixture.h"

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace monthcounts_dbtest {
namespace {

class MonthCountsTest : public FinanceTest {
protected:
    // With saida left out the column gets a null, which marks a member who has not left.
    void member(const char* number, const QVariant& inclusao, const QVariant& cadastrado, const QVariant& saida = {})
    {
        db::insertRow(db(), QStringLiteral("ALUNOS"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(number) },
                { QStringLiteral("NOME"), QStringLiteral("Aluno %1").arg(QString::fromLatin1(number)) },
                { QStringLiteral("DATA_INCLUSAO"), inclusao }, { QStringLiteral("DATA_CADASTRADO"), cadastrado },
                { QStringLiteral("SAIDA"), saida } });
    }
    // A null anomesf is stored as a null, not as an empty text; together with a null final it
    // makes an open period.
    void period(const char* number, const char* bolsista, const QVariant& final, const char* anomesf)
    {
        db::insertRow(db(), QStringLiteral("ENTRADASAIDA"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(number) }, { QStringLiteral("INICIAL"), QDate(2024, 1, 1) },
                { QStringLiteral("FINAL"), final }, { QStringLiteral("BOLSISTA"), QString::fromLatin1(bolsista) },
                { QStringLiteral("ANOMESF"), anomesf ? QVariant(QString::fromLatin1(anomesf)) : QVariant() } });
    }
    const QDate first { 2025, 6, 1 }, last { 2025, 6, 30 };
};

TEST_F(MonthCountsTest, LocksCountEachMemberOnceAndStopAtTheLastMidnight)
{
    const auto lock = [&](const char* number, const QDateTime& when) {
        db::insertRow(db(), QStringLiteral("HISTORICOTRANCAMENTO"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(number) }, { QStringLiteral("TRANCAMENTO"), when } });
    };
    lock("0000000001", QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
    lock("0000000001", QDateTime(QDate(2025, 6, 20), QTime(0, 0))); // same member again
    lock("0000000002", QDateTime(QDate(2025, 6, 30), QTime(0, 0)));
    lock("0000000003", QDateTime(QDate(2025, 6, 30), QTime(14, 0))); // after the last midnight
    lock("0000000004", QDateTime(QDate(2025, 5, 31), QTime(0, 0)));
    // Members 1 and 2 count. Member 1 has two locks but is one member, and the lock of member 2
    // falls exactly on midnight of the last day, which is still inside. The lock at 14:00 that day
    // is past the bound, and the one of 31 May is before it.
    EXPECT_EQ(finance::TOTAL_TRANCAMENTO(db(), first, last), 2);
    EXPECT_EQ(finance::TOTAL_TRANCAMENTO(db(), QDate(2025, 7, 1), QDate(2025, 7, 31)), 0);
}

TEST_F(MonthCountsTest, NewAndReturningMembers)
{
    member("0000000001", QDate(2025, 6, 3), QDate(2025, 6, 3)); // new
    member("0000000002", QDate(2025, 6, 4), QDate(2025, 6, 4), QDate(2025, 6, 10)); // new, already left
    member("0000000003", QDate(2023, 2, 1), QDate(2025, 6, 12)); // returned
    member("0000000004", QDate(2025, 6, 12), QDate(2025, 6, 12)); // new, same day
    member("0000000005", QDate(2023, 2, 1), QDate(2025, 7, 1)); // returns in July
    // Members 1 and 4 count. Member 2 also joined in June but has a SAIDA, and members 3 and 5
    // were first included in 2023.
    EXPECT_EQ(finance::TOTAL_ALUNOS_NOVOS(db(), first, last), 2);
    // Member 3 alone: included in 2023 and registered again within June. Member 5 has the same old
    // inclusion but a July registration.
    EXPECT_EQ(finance::TOTAL_RETORNOS_ALUNOS(db(), first, last), 1);
}

TEST_F(MonthCountsTest, EvasionIsAClosedPeriodOfTheMonthWithoutAnOpenOne)
{
    // Number 9 gets no row here, which is what keeps its period below out of the count.
    for (const char* number : { "0000000001", "0000000002", "0000000003", "0000000004", "0000000005" })
        member(number, QDate(2024, 1, 1), QDate(2024, 1, 1));
    period("0000000001", "N", QDate(2025, 6, 10), "202506"); // left
    period("0000000001", "N", QDate(2025, 6, 20), "202506"); // twice, counted once
    period("0000000002", "N", QDate(2025, 6, 10), "202506");
    period("0000000002", "N", QVariant(), nullptr); // came back: open period
    period("0000000003", "S", QDate(2025, 6, 10), "202506"); // scholarship
    period("0000000004", "N", QDate(2025, 5, 10), "202505"); // another month
    period("0000000005", "N", QDate(2025, 6, 10), "202506");
    period("0000000005", "S", QVariant(), nullptr); // open scholarship only: still evaded
    period("0000000009", "N", QDate(2025, 6, 10), "202506"); // not a member
    EXPECT_EQ(finance::TOTAL_EVASAO_ALUNOS(db(), first, last), 2);
}

TEST_F(MonthCountsTest, InvestmentSumsOnlyInvestmentTypesPaidInThePeriod)
{
    db::insertRow(db(), QStringLiteral("TipoApagar"),
        { { QStringLiteral("TIPO"), QStringLiteral("01") }, { QStringLiteral("DESCRICAO"), QStringLiteral("Obra") },
            { QStringLiteral("Investimento"), true } });
    db::insertRow(db(), QStringLiteral("TipoApagar"),
        { { QStringLiteral("TIPO"), QStringLiteral("02") }, { QStringLiteral("DESCRICAO"), QStringLiteral("Luz") },
            { QStringLiteral("Investimento"), false } });
    EXPECT_EQ(finance::TOTAL_INVESTIMENTO(db(), first, last), Money());
    // VALOR is 10 above VALOR_PAGO in each row, so summing the wrong column would give 520.25 and
    // not the 500.25 expected below.
    const auto payable = [&](const char* tipo, const QVariant& paid, double value) {
        db::insertRow(db(), QStringLiteral("Apagar"),
            { { QStringLiteral("TIPO"), QString::fromLatin1(tipo) }, { QStringLiteral("DATA_PAGO"), paid },
                { QStringLiteral("VALOR"), value + 10 }, { QStringLiteral("VALOR_PAGO"), value } });
    };
    payable("01", QDate(2025, 6, 14), 500.0);
    payable("01", QDate(2025, 6, 30), 0.25);
    payable("01", QDate(2025, 7, 1), 70.0);
    payable("01", QVariant(), 0.0);
    payable("02", QDate(2025, 6, 14), 200.0);
    // Raw money counts ten-thousandths: 500.00 + 0.25 = 500.25, and times 10000 that is 5002500.
    // The payment of 30 June is inside the period, the one of 1 July outside.
    EXPECT_EQ(finance::TOTAL_INVESTIMENTO(db(), first, last), Money::fromRaw(5002500));
}

} // namespace
} // namespace monthcounts_dbtest
} // namespace qv::test
