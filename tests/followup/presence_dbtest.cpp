// Absent members and the month's presence, day by day.
#include "core/clock.h"
#include "followup/presence.h"
#include "followup/telecall.h"
#include "listfixture.h"
#include "platform/db/rows.h"
#include "platform/report/rows.h"
#include "support/dbfixture.h"

namespace qv {
// Its own namespace: the folder's test files are compiled together.
namespace presence_dbtest {
namespace {

using followup::AbsentChoice;
using followup::AbsentOrder;
using followup::PresenceBy;
using followup::PresenceChoice;

// The fixture seeds members who each differ in something the lists look at, so a changed
// expectation points at one rule. The two list helpers run a query and flatten its rows to short
// strings, which lets a test compare a whole list at once, order included.
class PresenceTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        struct Member {
            const char* number;
            const char* name;
            bool locked;
            bool scholarship;
            bool left;
            const char* plan; // nullptr: NULL
            const char* fee;
        };
        // CARLA is locked, DAVI holds a scholarship, ELISA has left, FABIO has a plan, GABI's plan
        // is NULL rather than empty and HUGO has another fee. Several expected lists rest on these
        // differences, so changing one member shifts more than one test.
        const Member members[] = {
            { "0000000001", "ANA", false, false, false, "", "001" },
            { "0000000002", "BRUNO", false, false, false, "", "001" },
            { "0000000003", "CARLA", true, false, false, "", "001" },
            { "0000000004", "DAVI", false, true, false, "", "001" },
            { "0000000005", "ELISA", false, false, true, "", "001" },
            { "0000000006", "FABIO", false, false, false, "010", "001" },
            { "0000000007", "GABI", false, false, false, nullptr, "001" },
            { "0000000008", "HUGO", false, false, false, "", "002" },
        };
        for (const Member& m : members) {
            // A null QVariant is stored as NULL, so a member neither locked nor gone has no date
            // in those columns. BRUNO alone refuses e-mail, which the e-mail choices below depend
            // on.
            const db::Values values = { { "MATRICULA", m.number }, { "NOME", m.name },
                { "DATA_TRANCAMENTO", m.locked ? QVariant(QDate(2024, 5, 1)) : QVariant() },
                { "BOLSISTA", m.scholarship ? 1 : 0 }, { "SAIDA", m.left ? QVariant(QDate(2024, 5, 15)) : QVariant() },
                { "PLANOS", m.plan ? QVariant(QString::fromLatin1(m.plan)) : QVariant() }, { "MODALIDADE", m.fee },
                { "EMAIL", QStringLiteral("%1@mail.com").arg(QString::fromLatin1(m.name).toLower()) },
                { "RECEBER_EMAIL", QString::fromLatin1(m.name) == u"BRUNO" ? "Não" : "Sim" } };
            db::insertRow(db(), QStringLiteral("ALUNOS"), values);
            // The same values go into both tables, so a member reads alike whichever of the two a
            // query uses.
            db::insertRow(db(), QStringLiteral("AlunosAtivos"), values);
            // Everyone paid May but HUGO.
            if (QString::fromLatin1(m.name) != u"HUGO")
                db::insertRow(db(), QStringLiteral("RECEB"), { { "MATRICULA", m.number }, { "MES", "05" }, { "ANO", "2024" } });
        }
        test::catalogue(db());
        // ANA is the one member with activities, and she has two: a list by activity must show her
        // twice and nobody else.
        for (const char* activity : { "03", "04" })
            db::insertRow(db(), QStringLiteral("AlunosAtividades"), { { "MATRICULA", "0000000001" }, { "ATIVIDADE", activity } });
        // ANA: three times on the 5th, and on the 19th; BRUNO on the 10th;
        // FABIO on the 31st; everyone else on the 2nd; ANA again today.
        access("0000000001", QDate(2024, 5, 5), 3);
        access("0000000001", QDate(2024, 5, 19));
        access("0000000002", QDate(2024, 5, 10));
        access("0000000006", QDate(2024, 5, 31));
        for (const char* m : { "0000000003", "0000000004", "0000000005", "0000000007", "0000000008" })
            access(m, QDate(2024, 5, 2));
    }
    // Visits start at 08:00 and step by the hour, so three of them fall at 08:00, 09:00 and 10:00
    // under one DATA. QTime takes hours up to 23, which limits `times` to 16.
    void access(const char* member, const QDate& day, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            db::insertRow(db(), QStringLiteral("Acesso"),
                { { "MATRICULA", member }, { "DATA", day }, { "HORA", QDateTime(day, QTime(8 + i, 0)) } });
    }
    QStringList absent(const AbsentChoice& c)
    {
        // The days are counted against the choice's own `today`, not the clock: last seen on 19
        // May with `today` on the 20th gives "ANA 1".
        db::Query q = followup::ALUNOS_AUSENTES(db().dialect(), c).query(db());
        q.exec();
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1 %2")
                       .arg(q.text(QStringLiteral("NOME")))
                       .arg(followup::daysAbsent(q.date(QStringLiteral("DATA")), c.today));
        return out;
    }
    // Each folded line: name (and code), then the days marked.
    QStringList lines(const PresenceChoice& c)
    {
        db::Query q = followup::PRESENCA_ALUNOS(db().dialect(), c).query(db());
        report::QueryRows days(q);
        // The flag is true under the same condition that reads CODIGO below, so a member with two
        // codes gets two lines, and one line when no detail is asked for.
        followup::PresenceLines folded(days, c.by != PresenceBy::None);
        QStringList out;
        report::Row r;
        while (folded.next(r)) {
            QString line = r.text(QStringLiteral("NOME"));
            if (c.by != PresenceBy::None)
                line += u'/' + r.text(QStringLiteral("CODIGO"));
            // All 31 columns are read whatever the month, so a mark on a day the month lacks would
            // show up in the line.
            for (int day = 1; day <= 31; ++day)
                if (r.text(followup::PresenceLines::dayColumn(day)) == u"P")
                    line += QStringLiteral(" %1").arg(day);
            out << line;
        }
        return out;
    }
};

TEST_F(PresenceTest, AbsentMembersAtLeastSoManyDays)
{
    AbsentChoice c;
    // FABIO's one access, on the 31st, lies after this date, and he is not expected among the
    // absent. Neither are CARLA, DAVI and ELISA, although their last visit was on the 2nd, as
    // GABI's was.
    c.today = QDate(2024, 5, 20);
    c.payersOnly = false;
    // Last seen yesterday: one day; today: not absent.
    EXPECT_EQ(absent(c), QStringList({ "ANA 1", "BRUNO 10", "GABI 18", "HUGO 18" }));
    // A visit today brings ANA to zero days and takes her off the list, while BRUNO drops from 10
    // days to 1.
    access("0000000001", QDate(2024, 5, 20));
    access("0000000002", QDate(2024, 5, 19));
    EXPECT_EQ(absent(c), QStringList({ "BRUNO 1", "GABI 18", "HUGO 18" }));
    // At ten days BRUNO's single day no longer counts. GABI and HUGO tie at 18 and are expected in
    // name order even when the days run downwards.
    c.days = 10;
    c.order = AbsentOrder::DaysDescending;
    EXPECT_EQ(absent(c), QStringList({ "GABI 18", "HUGO 18" }));
    c.days = 1;
    c.order = AbsentOrder::DaysAscending;
    EXPECT_EQ(absent(c), QStringList({ "BRUNO 1", "GABI 18", "HUGO 18" }));
    // "Pagantes": May paid.
    c.payersOnly = true;
    // HUGO goes because he is the member without a RECEB row for May.
    EXPECT_EQ(absent(c), QStringList({ "BRUNO 1", "GABI 18" }));
    // The e-mail run: members who accept e-mail.
    c.email = true;
    EXPECT_EQ(absent(c), QStringList({ "GABI 18" }));

    // Empty text, zero and text that is no number fall back to one day, and a leading zero does no
    // harm.
    EXPECT_EQ(followup::absentDays(QString()), 1);
    EXPECT_EQ(followup::absentDays(QStringLiteral("0")), 1);
    EXPECT_EQ(followup::absentDays(QStringLiteral("x")), 1);
    EXPECT_EQ(followup::absentDays(QStringLiteral("07")), 7);
}

TEST_F(PresenceTest, AbsentMembersReadTheLatestAccessThroughTheIndex)
{
    if (engine() != db::Engine::SQLite)
        GTEST_SKIP() << "SQLite tells its plan";
    // The 300 extra visits run from 1 January to 27 October 2023, so BRUNO's latest stays 10 May
    // 2024. Reading them row by row would far exceed the limit of 50 steps, while the eight
    // members stay well under it.
    for (int i = 0; i < 300; ++i)
        access("0000000002", QDate(2023, 1, 1).addDays(i));
    AbsentChoice c;
    c.today = QDate(2024, 5, 20);
    c.payersOnly = false;
    const int steps = test::sqliteFullScanSteps(db(), [&] { absent(c); });
    // The active members are read whole; the accesses never are.
    EXPECT_LT(steps, 50);
}

TEST_F(PresenceTest, OneLinePerMemberWithTheDaysPresent)
{
    PresenceChoice may;
    may.month = 5;
    may.year = 2024;
    // With this off HUGO is listed without having paid. CARLA appears too: being locked keeps her
    // off the absent list but not off this one.
    may.payersOnly = false;
    // Three accesses on the 5th, one mark; FABIO only on the 31st; ELISA left,
    // DAVI is a scholarship holder.
    EXPECT_EQ(lines(may), QStringList({ "ANA 5 19", "BRUNO 10", "CARLA 2", "FABIO 31", "GABI 2", "HUGO 2" }));
    may.payersOnly = true;
    may.byName = true;
    EXPECT_EQ(lines(may), QStringList({ "ANA 5 19", "BRUNO 10", "CARLA 2", "FABIO 31", "GABI 2" }));
    // The copy keeps `payersOnly` set, and payment is looked up for the month listed. FABIO
    // therefore needs the June payment inserted below; his May one would not bring him in.
    PresenceChoice june = may;
    june.month = 6;
    access("0000000006", QDate(2024, 6, 30));
    db::insertRow(db(), QStringLiteral("RECEB"), { { "MATRICULA", "0000000006" }, { "MES", "06" }, { "ANO", "2024" } });
    EXPECT_EQ(lines(june), QStringList({ "FABIO 30" }));
    PresenceChoice scholarship = may;
    scholarship.payersOnly = false;
    // The flag turns the rule round: DAVI, left out so far, is now the only one listed.
    scholarship.scholarship = true;
    EXPECT_EQ(lines(scholarship), QStringList({ "DAVI 2" }));
    PresenceChoice mail = may;
    // BRUNO drops out for refusing e-mail and HUGO, as before, for not having paid.
    mail.email = true;
    EXPECT_EQ(lines(mail), QStringList({ "ANA 5 19", "CARLA 2", "FABIO 31", "GABI 2" }));
}

TEST_F(PresenceTest, DetailedByActivityFeeOrPlan)
{
    PresenceChoice c;
    c.month = 5;
    c.year = 2024;
    c.payersOnly = false;
    c.by = PresenceBy::Activity;
    // "99" stands for every activity, while fees and plans use "999" for the same purpose. Members
    // without an activity get no line at all here.
    c.code = QStringLiteral("99");
    EXPECT_EQ(lines(c), QStringList({ "ANA/03 5 19", "ANA/04 5 19" }));
    c.code = QStringLiteral("04");
    EXPECT_EQ(lines(c), QStringList({ "ANA/04 5 19" }));
    // Fees of members with an empty plan code: not FABIO (a plan), not GABI (NULL).
    c.by = PresenceBy::Fee;
    c.code = QStringLiteral("999");
    EXPECT_EQ(lines(c), QStringList({ "ANA/001 5 19", "BRUNO/001 10", "CARLA/001 2", "HUGO/002 2" }));
    c.code = QStringLiteral("002");
    EXPECT_EQ(lines(c), QStringList({ "HUGO/002 2" }));
    c.by = PresenceBy::Plan;
    // Only FABIO carries a plan code; an empty plan and GABI's NULL both leave a member out.
    c.code = QStringLiteral("999");
    EXPECT_EQ(lines(c), QStringList({ "FABIO/010 31" }));
}

} // namespace
} // namespace presence_dbtest
} // namespace qv
