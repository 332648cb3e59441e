/*
 * Checks Pagamentos, which pays a member's next month from a gateway charge by copying the latest
 * month paid under the same bill. The fixture seeds receipts with paid(), then runs Pagamentos
 * inside one db::post, so that its writes to RECEB, RecebAtividade and RECEBE commit or vanish
 * together. The tests read the tables back for the copied month, for the year row's columns, and
 * for unchanged rows after a refused insert.
 */
#include "../cashregister/cashfixture.h"

#include "gateway/gatewaymonths.h"
#include "members/paidmonths.h"

// Its own namespace: the folder's test files are compiled together.
namespace gatewaymonths_dbtest {

using namespace qv;
using namespace qv::gateway;
using qv::test::messages;

namespace {

const QString kHolder = QStringLiteral("0000000123");
const QString kBill = QStringLiteral("120201105100000");

// Months paid by a gateway charge; the next one is posted after the last.
class GatewayMonths : public qv::test::DbTest {
protected:
    // The stamp holds what the posting writes beside the copied month. Receptionist 05, operator
    // 01 and user 99 differ on purpose, so a value landing in another one's column shows up in the
    // queries below. The business day comes back as the label 05/01/2021.
    void SetUp() override
    {
        DbTest::SetUp();
        stamp_.businessDay = QDate(2021, 1, 5);
        stamp_.operador = QStringLiteral("01");
        stamp_.usuario = QStringLiteral("99");
        stamp_.filial = QStringLiteral("01");
        stamp_.pdr = 1;
        stamp_.receptionist = QStringLiteral("05");
    }
    // One receipt of that number paid these months, each with two activities.
    void paid(const QStringList& months, int number)
    {
        for (const QString& mm : months) {
            // Months have to come as MM/YYYY: "11/2020" splits into MES 11 and ANO 2020, and a
            // text without the slash would leave no p[1] to read.
            const QStringList p = mm.split(u'/');
            db::insertRow(db(), QStringLiteral("RECEB"),
                { { QStringLiteral("MATRICULA"), kHolder }, { QStringLiteral("MES"), p[0] }, { QStringLiteral("ANO"), p[1] },
                    { QStringLiteral("VALOR"), 99.99 }, { QStringLiteral("DESCONTO"), 1.5 },
                    { QStringLiteral("MODALIDADE"), QStringLiteral("001") },
                    { QStringLiteral("DESCRICAO"), QStringLiteral("MENSAL") },
                    { QStringLiteral("TURMA_A"), QStringLiteral("T1") }, { QStringLiteral("NumeroSequencial"), number },
                    { QStringLiteral("IdGalax"), kBill } });
            for (const char* a : { "01", "02" })
                db::insertRow(db(), QStringLiteral("RecebAtividade"),
                    { { QStringLiteral("MATRICULA"), kHolder }, { QStringLiteral("MES"), p[0] }, { QStringLiteral("ANO"), p[1] },
                        { QStringLiteral("ATIVIDADE"), QString::fromLatin1(a) }, { QStringLiteral("VALOR"), 50.0 },
                        { QStringLiteral("NumeroSequencial"), number }, { QStringLiteral("IdGalax"), kBill } });
        }
    }
    // The new rows carry receipt number 1000000, far from the seeded 7, so the queries can pick
    // out what the posting wrote. Returning true lets db::post commit; a member with no months
    // still ends as Committed.
    db::PostingResult post(const QString& matricula = kHolder)
    {
        return db::post(db(), [&](db::Posting& p) {
            Pagamentos(p, stamp_, matricula, kBill, 1000000);
            return true;
        });
    }
    QStringList query(const QString& sql) { return test::driverRows(db(), sql); }

    SyncStamp stamp_;
};

TEST_F(GatewayMonths, TheMonthAfterTheLastIsCopiedWithTheModelMonthsActivitiesOnce)
{
    // A receipt that paid November and December, under one number.
    paid({ QStringLiteral("11/2020"), QStringLiteral("12/2020") }, 7);
    // The last month paid is 12/2020, so the next one crosses the year: MES 01, ANO 2021. Receipt
    // 7 has four activity rows, two for each of its months, and just December's two may be copied.
    ASSERT_EQ(post(), db::PostingResult::Committed);
    EXPECT_EQ(query(QStringLiteral("SELECT MES, ANO, DESCRICAO, MODALIDADE, TURMA_A, NumeroSequencial, RECEPCIONISTA, OPERADOR, "
                                   "PDR, IdGalax FROM RECEB WHERE NumeroSequencial = 1000000")),
        QStringList { QStringLiteral("01|2021|MENSAL|001|T1|1000000|05|01|1|") + kBill });
    EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("SELECT VALOR FROM RECEB WHERE NumeroSequencial = 1000000"))),
        *Money::parse(QStringLiteral("99,99")));
    // Two activities, not one per month the model's receipt paid.
    EXPECT_EQ(query(QStringLiteral(
                  "SELECT ATIVIDADE, MES, ANO FROM RecebAtividade WHERE NumeroSequencial = 1000000 ORDER BY ATIVIDADE")),
        (QStringList { QStringLiteral("01|01|2021"), QStringLiteral("02|01|2021") }));
    // paid() writes no RECEBE row, so the 2021 row read here has to come from the posting itself.
    const std::optional<members::YearRow> year = members::readYearRow(db(), kHolder, 2021);
    ASSERT_TRUE(year.has_value());
    EXPECT_EQ(year->month(1).label, QStringLiteral("05/01/2021"));
    EXPECT_EQ(year->month(1).receipt, 1000000);
    EXPECT_EQ(year->month(1).receptionist, QStringLiteral("05"));
    EXPECT_TRUE(year->filial.isEmpty()); // branch and workstation of the year row are not written
    EXPECT_EQ(year->pdr, 0);
}

TEST_F(GatewayMonths, SeptemberFillsItsOwnColumnsAndAMemberWithoutMonthsGetsNothing)
{
    paid({ QStringLiteral("08/2021") }, 7);
    // Here the year row exists beforehand, so September has to go into it; the count of 1 at the
    // end shows that no second row was added.
    db::insertRow(db(), QStringLiteral("RECEBE"),
        { { QStringLiteral("MATRICULA"), kHolder }, { QStringLiteral("ANO"), QStringLiteral("2021") } });
    ASSERT_EQ(post(), db::PostingResult::Committed);
    // September's paid column is SEP while its companions begin with SET_, so a column name built
    // from one prefix for the whole month would miss one or the others.
    EXPECT_EQ(query(QStringLiteral("SELECT SEP, SET_NumeroSequencial, SET_OPE, SET_RECEPC, SET_USU FROM RECEBE")),
        QStringList { QStringLiteral("05/01/2021|1000000|01|05|99") });
    const QStringList before = query(QStringLiteral("SELECT COUNT(*) FROM RECEB"));
    ASSERT_EQ(post(QStringLiteral("0000000999")), db::PostingResult::Committed);
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM RECEB")), before);
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM RECEBE")), QStringList { QStringLiteral("1") });
}

TEST_F(GatewayMonths, AFaultAtEachWriteKeepsNothing)
{
    paid({ QStringLiteral("12/2020") }, 7);
    qv::test::LoggedErrors log;
    DbTest::schemaChanged();
    for (const char* table : { "RECEB", "RecebAtividade", "RECEBE" }) {
        SCOPED_TRACE(table);
        const QStringList tables { QStringLiteral("RECEB"), QStringLiteral("RecebAtividade"), QStringLiteral("RECEBE") };
        // Taken afresh for each table. As a refused posting leaves nothing behind, December 2020
        // is still the last month on the next turn, and the same January 2021 is attempted three
        // times.
        const QStringList before = qv::test::tableRows(db(), tables);
        messages().clear();
        {
            // The refusal lives in its own block, so it is lifted before the rows are compared and
            // before the next table's turn.
            qv::test::RefusedWrites refused(db(), QString::fromLatin1(table), QStringLiteral("INSERT"));
            EXPECT_NE(post(), db::PostingResult::Committed);
        }
        EXPECT_EQ(qv::test::tableRows(db(), tables), before);
        ASSERT_FALSE(messages().shown().isEmpty());
        EXPECT_EQ(messages().shown().last().text, QStringLiteral("Gravando na tabela !"));
    }
}

} // namespace

} // namespace gatewaymonths_dbtest
