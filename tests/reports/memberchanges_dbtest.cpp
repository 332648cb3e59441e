/*
 * Checks three reports on members' histories: changes of fee or plan, locks, and moves from one
 * chosen fee or plan to another. The fixture supplies three members; a test adds history rows,
 * builds a document from a choice of period and filters, and reads its bands as flat lists in
 * print order. Slices such as mid(7, 6) therefore depend on how many texts a line prints. A choice
 * that matches nothing gives an empty optional. Choice objects are altered and used again, so
 * later checks keep the earlier settings.
 */
#include "reports/memberchanges.h"

#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/render.h"
#include "reports/documenttexts.h"
#include "support/dbfixture.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace memberchanges_dbtest {

using namespace qv;
using namespace qv::reports;

namespace {

// March is the period of every choice below; rows dated in February are there to be left out.
const QDate kFirst(2024, 3, 1);
const QDate kLast(2024, 3, 31);

class MemberChanges : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        // CARLA has the lowest number but the last name, so an order by number can be told from
        // one by name.
        for (const auto& [m, n] :
            { std::pair { "0000000003", "CARLA" }, std::pair { "0000000009", "ANA" }, std::pair { "0000000123", "BRUNO" } })
            db::insertRow(db(), QStringLiteral("Alunos"),
                { { QStringLiteral("MATRICULA"), QString::fromLatin1(m) }, { QStringLiteral("NOME"), QString::fromLatin1(n) } });
    }
    // The item names are decoded as UTF-8 because of their accents; Latin-1 would turn each
    // accented letter into two characters. The row is stored even for a matricula that Alunos does
    // not hold, which one test makes use of.
    void change(const char* matricula, const QDate& day, const char* from, double fromValue, const char* to, double toValue)
    {
        db::insertRow(db(), QStringLiteral("Mudanca"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(matricula) },
                { QStringLiteral("DATA"), QDateTime(day, QTime(10, 0)) },
                { QStringLiteral("MODALIDADE_ANT"), QString::fromUtf8(from) }, { QStringLiteral("VALOR_ANT"), fromValue },
                { QStringLiteral("MODALIDADE_ATU"), QString::fromUtf8(to) }, { QStringLiteral("VALOR_ATU"), toValue },
                { QStringLiteral("USUARIO"), QStringLiteral("99") } });
    }
    // The deadline is 30 days after the start, so 5 March gives 4 April. An invalid release date
    // is stored as null and stands for a lock still running; the releasing user and receptionist
    // are written either way.
    void lock(const char* matricula, const QDate& begun, const QDate& released)
    {
        db::insertRow(db(), QStringLiteral("HistoricoTrancamento"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(matricula) },
                { QStringLiteral("TRANCAMENTO"), QDateTime(begun, QTime(0, 0)) },
                { QStringLiteral("PRAZO"), QDateTime(begun.addDays(30), QTime(0, 0)) }, { QStringLiteral("DIAS"), 30 },
                { QStringLiteral("LIBERADO"), released.isValid() ? QVariant(QDateTime(released, QTime(0, 0))) : QVariant() },
                { QStringLiteral("USUARIO_TRANCADO"), QStringLiteral("U1") },
                { QStringLiteral("RECEPCIONISTA_TRANCADO"), QStringLiteral("R1") },
                { QStringLiteral("USUARIO_LIBERADO"), QStringLiteral("U2") },
                { QStringLiteral("RECEPCIONISTA_LIBERADO"), QStringLiteral("R2") },
                { QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), 0.0 } });
    }
    GlobalsOverride state;
    ClockOverride clock { QDate(2024, 4, 2) };
};

TEST_F(MemberChanges, ChangesPerDateWithTheDifferenceAndPerMember)
{
    // BRUNO's row goes in before ANA's for the same date, so the expected order, 0000000009 first,
    // cannot come from the order of insertion.
    change("0000000123", QDate(2024, 3, 5), "MUSCULAÇÃO", 120.0, "NATAÇÃO", 99.90);
    change("0000000009", QDate(2024, 3, 5), "NATAÇÃO", 99.90, "MUSCULAÇÃO", 120.0);
    change("0000000009", QDate(2024, 3, 20), "MUSCULAÇÃO", 120.0, "TRIMESTRAL", 300.0);
    change("0000000077", QDate(2024, 3, 6), "MUSCULAÇÃO", 120.0, "NATAÇÃO", 99.90); // gone from Alunos
    change("0000000003", QDate(2024, 2, 28), "MUSCULAÇÃO", 120.0, "NATAÇÃO", 99.90); // before the period

    // The range covers all the numbers used here, so 0000000077 can be missing only because it has
    // no row in Alunos.
    ChangeChoice c { kFirst, kLast, QStringLiteral("0000000000"), QStringLiteral("9999999999") };
    const auto d = changesDocument(db(), c, "01/03/2024", "31/03/2024");
    ASSERT_TRUE(d);
    test::keepPdf(*d, QStringLiteral("changes-date.pdf"));
    EXPECT_EQ(d->title(), "Relatório de Mudança de Mensalidade/Plano");
    const QStringList detail = test::bandTexts(*d, QStringLiteral("detail"));
    // A line has nine texts, and the tenth opens the next line. The difference is new minus old:
    // 120.00 - 99.90 = 20.10 for ANA, and the reverse change gives BRUNO -20.10.
    EXPECT_EQ(detail.mid(0, 10),
        QStringList({ "0000000009", "ANA", "99", "NATAÇÃO", "R$ 99,90", "MUSCULAÇÃO", "R$ 120,00", "Diferença :", "R$ 20,10",
            "0000000123" }));
    EXPECT_TRUE(detail.contains(QStringLiteral("-R$ 20,10")));
    EXPECT_FALSE(detail.contains(QStringLiteral("0000000077")));
    // Changes are counted, not people: ANA appears on both dates, so two members make 2 + 1 = 3.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupFooter")),
        QStringList({ "Total de Aluno(s) na Data :", "2", "Total de Aluno(s) na Data :", "1" }));
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("summary")), QStringList({ "Total de Aluno(s) no Período :", "3" }));

    // By name inside the date: BRUNO after ANA either way, per member by name.
    c.perMember = true;
    c.byName = true;
    const auto m = changesDocument(db(), c, "01/03/2024", "31/03/2024");
    test::keepPdf(*m, QStringLiteral("changes-member.pdf"));
    // The groups are now members instead of dates, so ANA's changes of 5 and 20 March share one
    // header and a footer of 2.
    EXPECT_EQ(test::bandTexts(*m, QStringLiteral("groupHeader")), QStringList({ "0000000009  ANA", "0000000123  BRUNO" }));
    EXPECT_EQ(test::bandTexts(*m, QStringLiteral("groupFooter")),
        QStringList({ "Total de Mudança  :", "2", "Total de Mudança  :", "1" }));

    // A range without changes.
    c.firstMember = c.lastMember = QStringLiteral("0000000003");
    // CARLA's one change is from 28 February, outside the period.
    EXPECT_FALSE(changesDocument(db(), c, "", ""));
}

TEST_F(MemberChanges, LocksBegunInThePeriodOneGroupPerMember)
{
    // The release falls in March, but the start decides, so this lock stays out.
    lock("0000000009", QDate(2024, 2, 20), QDate(2024, 3, 10)); // begun before the period
    lock("0000000009", QDate(2024, 3, 5), QDate()); // still running
    lock("0000000003", QDate(2024, 3, 7), QDate(2024, 3, 9));
    lock("0000000009", QDate(2024, 3, 25), QDate(2024, 3, 28));
    // Identical rows are listed once: ANA has three rows in the period but a footer of 2, for 5
    // and 25 March.
    lock("0000000009", QDate(2024, 3, 25), QDate(2024, 3, 28)); // the same row again

    LockChoice c { kFirst, kLast, QStringLiteral("0000000001"), QStringLiteral("0000000099") };
    const auto d = locksDocument(db(), c, "01/03/2024", "31/03/2024");
    ASSERT_TRUE(d);
    test::keepPdf(*d, QStringLiteral("locks.pdf"));
    // The order is by number; by name ANA would come first.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupHeader")), QStringList({ "0000000003  CARLA", "0000000009  ANA" }));
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupFooter")),
        QStringList({ "Total de Aluno(s) na Data :", "1", "Total de Aluno(s) na Data :", "2" }));
    const QStringList detail = test::bandTexts(*d, QStringLiteral("detail"));
    EXPECT_EQ(detail.mid(0, 7), QStringList({ "07/03/2024", "06/04/2024", "30", "0", "09/03/2024", "U1", "U2" }));
    // The running lock: no release date, no releaser.
    EXPECT_EQ(detail.mid(7, 6), QStringList({ "05/03/2024", "04/04/2024", "30", "0", "", "U1" }));
    EXPECT_FALSE(detail.contains(QStringLiteral("20/02/2024")));
    EXPECT_TRUE(test::bandTexts(*d, QStringLiteral("columnHeader")).contains(QStringLiteral("Usuário")));

    // The rows stay the same; the staff columns switch from users to receptionists, so R2 appears
    // and U1 goes.
    c.receptionists = true;
    const auto r = locksDocument(db(), c, "", "");
    EXPECT_TRUE(test::bandTexts(*r, QStringLiteral("columnHeader")).contains(QStringLiteral("Recepcionista")));
    EXPECT_TRUE(test::bandTexts(*r, QStringLiteral("detail")).contains(QStringLiteral("R2")));
    EXPECT_FALSE(test::bandTexts(*r, QStringLiteral("detail")).contains(QStringLiteral("U1")));
}

TEST_F(MemberChanges, MigrationBetweenTwoListedItems)
{
    for (const char* f : { "NATAÇÃO", "MUSCULAÇÃO" })
        db::insertRow(db(), QStringLiteral("Mensalidades"),
            { { QStringLiteral("CODIGO"), QString::fromUtf8(f).left(3) },
                { QStringLiteral("DESCRICAO"), QString::fromUtf8(f) } });
    db::insertRow(db(), QStringLiteral("Planos"),
        { { QStringLiteral("CODIGO"), QStringLiteral("T3") }, { QStringLiteral("DESCRICAO"), QStringLiteral("TRIMESTRAL") } });
    // NATAÇÃO was inserted first but is expected second, so the fees are sorted under their
    // heading, and the plans follow under theirs. The headings are entries of the same list,
    // leading spaces included.
    EXPECT_EQ(migrationItems(db()), QStringList({ "       Mensal", "MUSCULAÇÃO", "NATAÇÃO", "     Plano", "TRIMESTRAL" }));

    change("0000000009", QDate(2024, 3, 5), "MUSCULAÇÃO", 120.0, "TRIMESTRAL", 300.0);
    change("0000000009", QDate(2024, 3, 20), "MUSCULAÇÃO", 120.0, "TRIMESTRAL", 300.0);
    // Ends in the same plan but starts from another fee. Both ends must match, so this change
    // stays out.
    change("0000000003", QDate(2024, 3, 20), "NATAÇÃO", 99.9, "TRIMESTRAL", 300.0);
    MigrationChoice c { kFirst, kLast, QStringLiteral("MUSCULAÇÃO"), QStringLiteral("TRIMESTRAL") };
    const auto d = migrationDocument(db(), c, "01/03/2024", "31/03/2024");
    ASSERT_TRUE(d);
    test::keepPdf(*d, QStringLiteral("migration.pdf"));
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("detail")), QStringList({ "0000000009", "ANA", "0000000009", "ANA" }));
    // ANA made the same move twice, and each move is a line; the total counts lines, not different
    // members.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("summary")), QStringList({ "Total de Aluno(s) : ", "2" }));
    const QStringList head = test::bandTexts(*d, QStringLiteral("pageHeader"));
    EXPECT_TRUE(head.contains(QStringLiteral("De :")) && head.contains(QStringLiteral("MUSCULAÇÃO")));
    // A heading stands in the list of items but is no fee that a change could start from, so
    // choosing it gives no document.
    c.from = kFeesHeading;
    EXPECT_FALSE(migrationDocument(db(), c, "", ""));
}

} // namespace

} // namespace memberchanges_dbtest
