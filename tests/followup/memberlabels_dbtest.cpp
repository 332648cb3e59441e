// Members chosen for mailing labels: one builder of criterion and filters,
// the sheets, and the postal-code picks.
#include "memberlabelsfixture.h"
#include "platform/report/labels.h"
#include "platform/report/rows.h"
#include "support/stalls.h"
#include "support/widgets.h"

namespace qv {
// Its own namespace: the folder's test files are compiled together.
namespace memberlabels_dbtest {
namespace {

using followup::MemberLabelChoice;
using followup::MemberLabelKind;

// The members come from the base fixture: 1 to 8 are ANA, BRUNO, CARLA, DAVI, ELISA, FABIO, GABI
// and HUGO. names() runs a choice's query and gives the names in its order.
class MemberLabelsTest : public test::MemberLabelsFixture {
protected:
    // Builds a choice with the filters as the hub numbers them. situacao is 0 for active, 1 for
    // inactive and 2 for both; sexo is 0 for men, 1 for women and 2 for both; ordenado is 0 by
    // number and 1 by name. The defaults leave nobody out.
    static MemberLabelChoice choice(MemberLabelKind kind, int situacao = 2, int sexo = 2, int ordenado = 0)
    {
        MemberLabelChoice c;
        c.kind = kind;
        c.filters.situacao = situacao;
        c.filters.sexo = sexo;
        c.filters.ordenado = ordenado;
        // Here first and last are member numbers and need real bounds, so they span the eight
        // members. Other kinds read the same fields as fee, plan or activity codes or as a text,
        // and their tests fill them in.
        if (kind == MemberLabelKind::Numbers) {
            c.first = QStringLiteral("0000000001");
            c.last = QStringLiteral("0000000008");
        }
        return c;
    }
};

TEST_F(MemberLabelsTest, CriteriaAndFiltersInOneTable)
{
    struct Case {
        const char* what;
        MemberLabelChoice choice;
        QStringList expected;
    };
    // Inactive members by number are narrowed by exit date, and both ends count: BRUNO left on
    // 01/03.
    MemberLabelChoice march = choice(MemberLabelKind::Numbers, 1);
    march.exitFrom = QDate(2024, 3, 1);
    march.exitTo = QDate(2024, 3, 31);
    MemberLabelChoice range = choice(MemberLabelKind::Numbers, 2, 2, 1);
    range.first = QStringLiteral("0000000003");
    range.last = QStringLiteral("0000000005");
    // The day is 99 until set, which stands for any due day; the table below also uses the kind
    // without setting it.
    MemberLabelChoice day5 = choice(MemberLabelKind::DueDay);
    day5.day = 5;
    MemberLabelChoice panfleto = choice(MemberLabelKind::Publicity);
    panfleto.first = QStringLiteral("PANFLETO");
    MemberLabelChoice blank = choice(MemberLabelKind::Publicity, 0);
    // Two spaces count as blank, and a blank text drops the publicity condition. The active filter
    // then decides alone.
    blank.first = QStringLiteral("  ");
    MemberLabelChoice vip = choice(MemberLabelKind::Observation);
    vip.first = QStringLiteral("VIP");
    MemberLabelChoice fees = choice(MemberLabelKind::FeeOrPlan);
    fees.first = QStringLiteral("001");
    fees.last = QStringLiteral("002");
    // With plans set, the two codes are read as plans instead of fees. Equal codes make a range of
    // one.
    MemberLabelChoice plans = choice(MemberLabelKind::FeeOrPlan, 2, 2, 1);
    plans.plans = true;
    plans.first = plans.last = QStringLiteral("010");
    // Activity 03 gives one label per enrolment, not per member: FABIO is enrolled twice and comes
    // twice.
    MemberLabelChoice activity = choice(MemberLabelKind::Activity, 2, 2, 1);
    activity.first = QStringLiteral("03");
    MemberLabelChoice activityInactive = activity;
    activityInactive.filters.situacao = 1;
    // A range of a single day. Nobody in activity 03 left on it, but BRUNO of activity 04 did, so
    // the two cases together show that activity and exit date both have to match.
    activityInactive.exitFrom = activityInactive.exitTo = QDate(2024, 3, 1);
    MemberLabelChoice activityOfBruno = activityInactive;
    activityOfBruno.first = QStringLiteral("04");
    // The names are alphabetical in the order of the numbers, so the same list is right by number
    // and by name.
    const QStringList all = { "ANA", "BRUNO", "CARLA", "DAVI", "ELISA", "FABIO", "GABI", "HUGO" };
    const Case cases[] = {
        { "exits in March, both ends included", march, { "BRUNO", "CARLA" } },
        { "active: no exit date", choice(MemberLabelKind::Numbers, 0), { "ANA", "FABIO", "GABI", "HUGO" } },
        { "women, by name", choice(MemberLabelKind::Numbers, 2, 1, 1), { "ANA", "CARLA", "ELISA", "GABI" } },
        { "men, by number", choice(MemberLabelKind::Numbers, 2, 0, 0), { "BRUNO", "DAVI", "FABIO", "HUGO" } },
        { "a number range by name", range, { "CARLA", "DAVI", "ELISA" } },
        { "due day 99, all, all: every member", choice(MemberLabelKind::DueDay), all },
        { "due day 5", day5, { "ANA", "CARLA" } },
        { "inactive of the due-day window: any exit", choice(MemberLabelKind::DueDay, 1), { "BRUNO", "CARLA", "DAVI", "ELISA" } },
        { "publicity by equality", panfleto, { "ANA" } },
        { "blank publicity: all active", blank, { "ANA", "FABIO", "GABI", "HUGO" } },
        { "observation by equality", vip, { "GABI" } },
        { "fees 001 to 002", fees, { "ANA", "BRUNO" } },
        { "plan 010", plans, { "ANA", "FABIO" } },
        { "enrolled twice, twice", activity, { "ANA", "FABIO", "FABIO" } },
        { "activity of inactive members in the range", activityInactive, {} },
        { "activity of a member who left on the range's day", activityOfBruno, { "BRUNO" } },
    };
    for (const Case& c : cases) {
        // Names the case in a failure message; the loop goes on to the remaining cases after a
        // failure.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names(c.choice), c.expected);
    }
}

// By name, every criterion orders the names without their accents, on
// both engines: CÉSAR, CONCEIÇÃO, ÍTALO, IVO, ZÉLIA.
TEST_F(MemberLabelsTest, ByNameAccentsAside)
{
    // Given to members 1 to 5 in this order, so that sorting by number cannot pass for sorting by
    // name. Compared with their accents, CÉSAR would come after CONCEIÇÃO and ÍTALO after ZÉLIA;
    // without them, CESAR comes before CONCEICAO and ITALO before IVO.
    const QStringList renamed { "ZÉLIA", "ÍTALO", "IVO", "CONCEIÇÃO", "CÉSAR" };
    // The five rows also get the same father's birthday, postal code and due day, so that each
    // criterion below finds them. The father takes the member's new name because the parents'
    // labels print the parent's.
    for (int i = 0; i < renamed.size(); ++i)
        db().exec(
            QStringLiteral("UPDATE ALUNOS SET NOME = :N, PAI = :N, PAI_NASCIMENTO = :D, CEP = '20040-002', DIA_VENCIMENTO = 5 "
                           "WHERE MATRICULA = :M"),
            { { QStringLiteral(":N"), renamed[i] }, { QStringLiteral(":D"), QDate(1960, 5, 10) },
                { QStringLiteral(":M"), QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0')) } });
    followup::PostalCodePicks picks(db());
    ASSERT_TRUE(picks.ready());
    // The street's code has no dash while the members' codes have one; the pick is kept with the
    // dash and so matches 20040-002.
    picks.add(
        { QStringLiteral("RUA"), QStringLiteral("PRIMEIRO DE MARCO"), QStringLiteral("20040002"), QStringLiteral("CENTRO") });
    MemberLabelChoice day5 = choice(MemberLabelKind::DueDay, 2, 2, 1);
    day5.day = 5;
    MemberLabelChoice parents = choice(MemberLabelKind::Birthday, 2, 2, 1);
    parents.month = 5;
    parents.day = 10;
    // For birthdays this is the activity code, and 99 stands for any activity.
    parents.first = QStringLiteral("99");
    parents.parents = true;
    MemberLabelChoice postal = choice(MemberLabelKind::PostalCode, 2, 2, 1);
    postal.picks = picks.table();
    const std::pair<const char*, MemberLabelChoice> cases[] = {
        { "numbers", choice(MemberLabelKind::Numbers, 2, 2, 1) },
        { "due day", day5 },
        { "parents' birthdays (a union)", parents },
        { "postal codes (distinct)", postal },
    };
    const QStringList expected { "CÉSAR", "CONCEIÇÃO", "ÍTALO", "IVO", "ZÉLIA" };
    for (const auto& [what, c] : cases) {
        QStringList got;
        // The queries also return people who were not renamed, such as members 6 to 8. Dropping
        // them keeps the order of the rest.
        for (const QString& n : names(c))
            if (renamed.contains(n))
                got << n;
        EXPECT_EQ(got, expected) << what;
    }
}

TEST_F(MemberLabelsTest, BirthdaysOfMembersOrOfTheirParents)
{
    MemberLabelChoice may = choice(MemberLabelKind::Birthday, 2, 2, 1);
    may.month = 5;
    may.first = QStringLiteral("99");
    // Day 99: the whole month.
    EXPECT_EQ(names(may), QStringList({ "ANA", "BRUNO" }));
    may.day = 10;
    // Of the two May birthdays, only ANA's is on the 10th.
    EXPECT_EQ(names(may), QStringList({ "ANA" }));

    MemberLabelChoice parents = may;
    parents.parents = true;
    // Two labels at the member's address, one per parent born on 10/05.
    db::Query q = followup::memberLabelQuery(db().dialect(), parents).query(db());
    q.exec();
    QStringList got;
    while (q.next()) {
        // Only the name is the parent's; number and address remain the member's.
        got << q.text(QStringLiteral("NOME"));
        EXPECT_EQ(q.text(QStringLiteral("MATRICULA")), QStringLiteral("0000000001"));
        EXPECT_EQ(q.text(QStringLiteral("ENDERECO")), QStringLiteral("RUA UM, 1"));
    }
    EXPECT_EQ(got, QStringList({ "MARIA", "PEDRO" }));
    // The sex is the member's.
    parents.filters.sexo = 0;
    // ANA is a woman, so asking for men gives nothing, although one of the two labels would be her
    // father's.
    EXPECT_TRUE(names(parents).isEmpty());
    parents.filters.sexo = 1;
    parents.filters.situacao = 0;
    parents.filters.ordenado = 0;
    // Just the count is compared: both labels have the same member number, so ordering by number
    // does not settle which comes first.
    EXPECT_EQ(names(parents).size(), 2);

    MemberLabelChoice enrolled = may;
    // The copy still has day 10 from above; 99 opens it to the whole month again.
    enrolled.day = 99;
    enrolled.first = QStringLiteral("03");
    // FABIO is in activity 03 too, but has no birthday in May.
    EXPECT_EQ(names(enrolled), QStringList({ "ANA" }));
    enrolled.first = QStringLiteral("04");
    EXPECT_EQ(names(enrolled), QStringList({ "BRUNO" }));
    enrolled.filters.situacao = 0;
    // BRUNO has an exit date, so the active filter removes the one match.
    EXPECT_TRUE(names(enrolled).isEmpty());
}

// The picks go with a session the server ends (or the heartbeat's
// reconnection makes again): the session made again has them, numbered as
// before, and the next pick takes the next number.
TEST_F(MemberLabelsTest, PostalCodePicksStayOnASessionMadeAgain)
{
    followup::PostalCodePicks picks(db());
    ASSERT_TRUE(picks.ready());
    const followup::Street centro { QStringLiteral("RUA"), QStringLiteral("PRIMEIRO DE MARCO"), QStringLiteral("20040002"),
        QStringLiteral("CENTRO") };
    const followup::Street recreio { QStringLiteral("AV"), QStringLiteral("DAS AMERICAS"), QStringLiteral("22790000"),
        QStringLiteral("RECREIO") };
    picks.add(centro);
    picks.add(recreio);
    picks.add(centro);
    // Column 0 is the pick's number, and that is what remove() takes. Removing the middle of three
    // leaves a gap in the numbers, which would be lost if the picks were simply counted anew.
    picks.remove(picks.rows()[1][0].toLongLong());
    const auto before = picks.rows();
    ASSERT_EQ(before.size(), 2);
    // A second connection, from which the session of the first is ended.
    auto watching = openConnection(QStringLiteral("watching"));
    ASSERT_TRUE(test::endSession(db(), *watching));
    // The first use after the session is gone: rows() has to bring the picks back by itself. Whole
    // rows are compared, numbers included.
    EXPECT_EQ(picks.rows(), before);
    picks.add(recreio);
    ASSERT_EQ(picks.rows().size(), 3);
    // The new pick comes last, and column 3 holds its code in the members' form, with the dash.
    EXPECT_EQ(picks.rows()[2][3].toString(), QStringLiteral("22790-000"));
    MemberLabelChoice c;
    c.kind = MemberLabelKind::PostalCode;
    c.picks = picks.table();
    // ANA and BRUNO come from the centre's code, CARLA and FABIO from the other. The query sees
    // the restored picks as well as the new one.
    EXPECT_EQ(names(c), QStringList({ "ANA", "BRUNO", "CARLA", "FABIO" }));
}

TEST_F(MemberLabelsTest, PostalCodePicksGiveOneLabelPerMemberAndStayWithTheirConnection)
{
    // Stands for another desk: its picks must not mix with those made on db().
    auto second = openConnection();
    followup::PostalCodePicks mine(db());
    followup::PostalCodePicks theirs(*second);
    ASSERT_TRUE(mine.ready());
    ASSERT_TRUE(theirs.ready());
    const followup::Street centro { QStringLiteral("RUA"), QStringLiteral("PRIMEIRO DE MARCO"), QStringLiteral("20040002"),
        QStringLiteral("CENTRO") };
    const followup::Street recreio { QStringLiteral("AV"), QStringLiteral("DAS AMERICAS"), QStringLiteral("22790000"),
        QStringLiteral("RECREIO") };
    mine.add(centro);
    // Picking a street twice makes two rows in the list, yet each member still gets one label, as
    // the names below show.
    mine.add(centro);
    theirs.add(recreio);
    ASSERT_EQ(mine.rows().size(), 2);
    EXPECT_EQ(mine.rows()[0][3].toString(), QStringLiteral("20040-002"));

    MemberLabelChoice c;
    c.kind = MemberLabelKind::PostalCode;
    c.picks = mine.table();
    EXPECT_EQ(names(c), QStringList({ "ANA", "BRUNO" }));
    c.filters.situacao = 1;
    c.exitFrom = QDate(2024, 3, 1);
    c.exitTo = QDate(2024, 3, 1);
    // The usual filters still apply on top of the picks: BRUNO left on that day, ANA is active.
    EXPECT_EQ(names(c), QStringList({ "BRUNO" }));

    // The other desk's list: DAVI's code has no dash and never matches.
    MemberLabelChoice other;
    other.kind = MemberLabelKind::PostalCode;
    other.picks = theirs.table();
    // Run on the second connection, since the picks belong to the connection that made them.
    db::Query q = followup::memberLabelQuery(second->dialect(), other).query(*second);
    q.exec();
    EXPECT_EQ(names(q), QStringList({ "CARLA", "FABIO" }));

    mine.remove(mine.rows()[0][0].toLongLong());
    // Removes one of the two equal picks by its number; the other stays.
    EXPECT_EQ(mine.rows().size(), 1);
    mine.clear();
    EXPECT_TRUE(mine.rows().isEmpty());
    c.filters.situacao = 2;
    // An empty list selects nobody, where a blank publicity text selects everybody the filters
    // allow.
    EXPECT_TRUE(names(c).isEmpty());
    // Clearing one desk's picks leaves the other's as they were.
    EXPECT_EQ(theirs.rows().size(), 1);
}

TEST_F(MemberLabelsTest, StreetSearches)
{
    // Gives the stored postal codes of the streets found, in the query's order.
    const auto streets = [this](followup::StreetSearch by, const QString& text) {
        db::Query q = followup::streetQuery(db().dialect(), by, text).query(db());
        q.exec();
        QStringList out;
        while (q.next())
            out << q.text(QStringLiteral("CEP_LOG"));
        return out;
    };
    using followup::StreetSearch;
    EXPECT_EQ(streets(StreetSearch::PostalCode, QStringLiteral("20040002")), QStringList({ "20040002" }));
    // As the members' codes are written: not as stored.
    EXPECT_TRUE(streets(StreetSearch::PostalCode, QStringLiteral("20040-002")).isEmpty());
    // The code has to match in full; its first digits find nothing.
    EXPECT_TRUE(streets(StreetSearch::PostalCode, QStringLiteral("2004")).isEmpty());
    EXPECT_EQ(streets(StreetSearch::District, QStringLiteral("RECREIO")), QStringList({ "22790000" }));
    EXPECT_EQ(streets(StreetSearch::Street, QStringLiteral("ouvidor")), QStringList({ "20040030" }));
    // An empty street text sets no limit and finds the three streets.
    EXPECT_EQ(streets(StreetSearch::Street, QString()), QStringList({ "20040002", "20040030", "22790000" }));
}

TEST_F(MemberLabelsTest, SheetsOfTheCriteria)
{
    struct Case {
        MemberLabelKind kind;
        const char* title;
    };
    const Case cases[]
        = { { MemberLabelKind::Numbers, "Etiqueta por Aluno" }, { MemberLabelKind::FeeOrPlan, "Etiqueta por Mensal/Plano" },
              { MemberLabelKind::Birthday, "Etiqueta por Aniversariante" }, { MemberLabelKind::PostalCode, "Etiqueta por CEP" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The sheet is built just to read its title; no rows are laid out.
        EXPECT_EQ(followup::memberLabelSheet(c.kind, false, 0)->name(), QString::fromUtf8(c.title));
    }
    MemberLabelChoice all;
    // Equal bounds choose ANA alone, so each text looked for below stands on one label.
    all.first = QStringLiteral("0000000001");
    all.last = QStringLiteral("0000000001");
    // The member-number sheet moves the name right for the number.
    const auto nameLeft = [&](bool withNumber) {
        // A query of its own for each call, because laying out the sheet reads the rows to their
        // end.
        db::Query q = followup::memberLabelQuery(db().dialect(), all).query(db());
        q.exec();
        report::QueryRows rows(q);
        const report::Document d = followup::memberLabelSheet(MemberLabelKind::Numbers, withNumber, 0)->layout(rows);
        test::savePdf(d, withNumber ? "member-number-labels-with-number.pdf" : "member-number-labels.pdf");
        // If a text is not found its position stays 0, and the distance returned then misses the
        // expected value.
        double name = 0, address = 0;
        for (const report::Item& i : d.page(0).items) {
            if (i.text == u"ANA")
                name = i.rect.left();
            if (i.text == u"RUA UM, 1")
                address = i.rect.left();
        }
        EXPECT_EQ(d.texts().contains(QStringLiteral("0000000001")), withNumber);
        EXPECT_TRUE(d.texts().contains(QStringLiteral("RIO DE JANEIRO")));
        // A distance instead of a position, so where the label itself starts on the page does not
        // matter.
        return name - address;
    };
    // With the number the name starts 41.0 right of the address, without it 10.9, so the number
    // takes 30.1.
    EXPECT_NEAR(nameLeft(true), 55.2 - 14.2, 0.01);
    EXPECT_NEAR(nameLeft(false), 25.1 - 14.2, 0.01);

    // The defaulter sheets: the standard label without the number.
    const std::unique_ptr<report::Report> defaulters = followup::TFRMIMPETIQPORPLAN(followup::DefaulterLabels::ByFeeOrPlan, 0);
    EXPECT_EQ(defaulters->name(), QStringLiteral("Etiqueta de Inadimplentes por Mensal/Plano"));
    EXPECT_EQ(followup::TFRMIMPETIQPORPLAN(followup::DefaulterLabels::ByActivity, 0)->name(),
        QStringLiteral("Etiqueta Inadimplentes por Atividade"));
    db::Query q = followup::memberLabelQuery(db().dialect(), all).query(db());
    q.exec();
    report::QueryRows rows(q);
    const QStringList texts = defaulters->layout(rows).texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("ANA")));
    // The query does deliver the member number; it is the sheet that leaves it out.
    EXPECT_FALSE(texts.contains(QStringLiteral("0000000001")));
}

} // namespace
} // namespace memberlabels_dbtest
} // namespace qv
