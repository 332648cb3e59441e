/*
 * Checks how a member's month is judged from a charge in RECEB and its card instalments in
 * FORMARECEBE. SetUp writes one charge for June 2026; a test adds an instalment, or none, and asks
 * Situacao_Mes_GalaxPay and GalaxPay about it. The two answer in opposite senses: the first is
 * true when nothing is overdue, the second when something is. The present moment is handed to the
 * first as kNow, so its result does not hang on the day of the run.
 */
#include "memberstatus/monthstatus.h"
#include "platform/db/rows.h"
#include "support/dbfixture.h"

// Its own namespace: the folder's test files are compiled together.
namespace gateway_dbtest {

using namespace qv;
using namespace qv::memberstatus;

namespace {

class GatewayMonths : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Member, PDR, NumeroSequencial and IdGalax are repeated in instalment(); keep them equal
        // in both places, or the instalment no longer belongs to this charge.
        db::insertRow(db(), QStringLiteral("RECEB"),
            { { "MATRICULA", "0000000007" }, { "MES", "06" }, { "ANO", "2026" }, { "PDR", 1 }, { "NumeroSequencial", 10 },
                { "IdGalax", "G1" } });
    }
    void instalment(const QDateTime& captured, bool settled)
    {
        db::insertRow(db(), QStringLiteral("FORMARECEBE"),
            { { "MATRICULA", "0000000007" }, { "PDR", 1 }, { "NumeroSequencial", 10 }, { "IdGalax", "G1" },
                { "NumParcelasGalax", 1 }, { "DataCapturaGalax", captured }, { "BaixaCartao", settled ? 1 : 0 } });
    }
    bool situation(const QDateTime& now, const QString& mes = QStringLiteral("06"))
    {
        return Situacao_Mes_GalaxPay(db(), QStringLiteral("0000000007"), QStringLiteral("2026"), mes, QStringLiteral("G1"), now);
    }
};

const QDateTime kNow(QDate(2026, 6, 15), QTime(10, 0));

TEST_F(GatewayMonths, AnInstalmentCapturedAndNotSettledIsOverdue)
{
    instalment(QDateTime(QDate(2026, 6, 10), QTime(8, 0)), false);
    EXPECT_FALSE(situation(kNow));
    EXPECT_TRUE(situation(kNow, QStringLiteral("07"))) << "no instalment of July";
    EXPECT_TRUE(GalaxPay(db(), QStringLiteral("0000000007"), QStringLiteral("2026"), QStringLiteral("06")));
    // Tells the two kinds of false apart: it stays empty when the month has no charge, and is
    // filled when there is one that is not overdue.
    std::optional<GatewayCharge> charge;
    EXPECT_FALSE(GalaxPay(db(), QStringLiteral("0000000007"), QStringLiteral("2026"), QStringLiteral("05"), &charge));
    EXPECT_FALSE(charge) << "May was not charged at the gateway";
}

TEST_F(GatewayMonths, AnInstalmentCapturedLaterTodayOrSettledIsPaid)
{
    // Captured at 20:00 while kNow is 10:00 the same day: the time counts, not just the date.
    instalment(QDateTime(QDate(2026, 6, 15), QTime(20, 0)), false);
    EXPECT_TRUE(situation(kNow));
    // Moves the capture before kNow, so that settlement alone can make the month paid. No WHERE is
    // needed for the one instalment this test wrote.
    db().exec(QStringLiteral("UPDATE FORMARECEBE SET DataCapturaGalax = :D, BaixaCartao = 1"),
        { { QStringLiteral(":D"), QDateTime(QDate(2026, 6, 10), QTime(8, 0)) } });
    EXPECT_TRUE(situation(kNow));
    std::optional<GatewayCharge> charge;
    EXPECT_FALSE(GalaxPay(db(), QStringLiteral("0000000007"), QStringLiteral("2026"), QStringLiteral("06"), &charge));
    ASSERT_TRUE(charge);
    EXPECT_EQ(charge->IdGalax, QStringLiteral("G1"));
    EXPECT_EQ(charge->receb.NumeroSequencial, 10);
}

TEST_F(GatewayMonths, AMemberWithoutGatewayChargesIsPaid)
{
    // Member 8 has no row in either table and passes an empty charge id.
    EXPECT_TRUE(
        Situacao_Mes_GalaxPay(db(), QStringLiteral("0000000008"), QStringLiteral("2026"), QStringLiteral("06"), QString(), kNow));
}

} // namespace

} // namespace gateway_dbtest
