/*
 * Runs the member queries by value, by age and by birthday against five seeded members, and checks
 * the SQL, the rows and the laid out reports. A builder takes the options and a criterion and
 * gives back a query to run, or a BadCriterion whose detail tells what was wrong. Ages take a
 * detour: a scratch table has to be created on the connection, then refilled for a range, and the
 * listing reads from it. Ages are counted on the clock's day, held at 15/01/2021, so the birth
 * dates in SetUp() are chosen around that day.
 */
#include "memberstatus/valuequeries.h"

#include "core/clock.h"
#include "core/globals.h"
#include "memberstatus/windowtest.h"
#include "platform/db/rows.h"
#include "platform/report/rows.h"
#include "platform/ui/querywindow.h"
#include "reports/documenttexts.h"
#include "support/dbfixture.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace valuequeries_dbtest {

using namespace qv;
using namespace qv::memberstatus;

namespace {

// A dozen members with notes, discounts, messages, addresses and birth dates,
// on 15/01/2021.
class ValueQueries : public test::DbTest {
protected:
    // The five overlap on purpose: three share one address, two share a discount, two a message
    // and two a note, so a criterion finds more than one member and repeats can be seen.
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        // Turns 18 on the clock's very day, the lower edge of the age checks.
        member("0000000001", "ANA",
            { { "MENSAGEM", "FELIZ ANO" }, { "OBSERVACAO", "VIP" }, { "DESCONTO", 10 }, { "EMAIL", "casa@x.com" },
                { "RECEBER_EMAIL", "Sim" }, { "DATA_NASCIMENTO", QDate(2003, 1, 15) } });
        // Turns 19 on the same day, so he falls just outside a range of 18 to 18.
        member("0000000002", "BRUNO",
            { { "MENSAGEM", "" }, { "DESCONTO", 10 }, { "EMAIL", "casa@x.com" }, { "RECEBER_EMAIL", "Sim" },
                { "DATA_NASCIMENTO", QDate(2002, 1, 15) } });
        // The only one with a leaving date, hence the only inactive member. Her discount of 0 is a
        // value, not a blank, and she is still 18 because her birthday is tomorrow.
        member("0000000003", "CARLA",
            { { "MENSAGEM", "FELIZ ANO" }, { "DESCONTO", 0 }, { "SAIDA", QDate(2020, 5, 1) },
                { "DATA_NASCIMENTO", QDate(2002, 1, 16) }, { "EMAIL", "carla@x.com" }, { "RECEBER_EMAIL", "Sim" } });
        // Ten years old, with no message and no address.
        member("0000000004", "DIEGO", { { "OBSERVACAO", "VIP" }, { "DESCONTO", 5 }, { "DATA_NASCIMENTO", QDate(2010, 6, 1) } });
        // Has neither discount nor message, so she turns up in those lists only when blanks are
        // asked for.
        member("0000000005", "ELIS",
            { { "DATA_NASCIMENTO", QDate(2002, 6, 30) }, { "EMAIL", "casa@x.com" }, { "RECEBER_EMAIL", "Sim" } });
    }
    void member(const char* n, const char* name, const QList<QPair<const char*, QVariant>>& more)
    {
        test::addMember(db(), n, name, more);
    }
    // Runs the query and keeps the last digit of each number, which is enough to tell the five
    // members apart. The result is sorted, so it tells who is listed and not in which order.
    QStringList numbers(const db::BuiltQuery& q)
    {
        db::Query r = q.query(db());
        r.exec();
        QStringList out;
        while (r.next())
            out << r.text(QStringLiteral("MATRICULA")).right(1);
        // Blank values sort first on one engine and last on the other.
        out.sort();
        return out;
    }
    // Unwraps a query that is expected to be accepted. If it was refused, the test is marked as
    // failed and goes on with an empty query, where std::get would throw.
    db::BuiltQuery built(MemberValue v, const MemberQueryOptions& o, const QString& criterion, bool blank, bool email = false)
    {
        auto r = valueQuery(v, o, criterion, blank, email);
        EXPECT_TRUE(std::holds_alternative<db::BuiltQuery>(r));
        return std::holds_alternative<db::BuiltQuery>(r) ? std::get<db::BuiltQuery>(r) : db::BuiltQuery {};
    }
    // Lays the report out in full before returning, so the query and the row source, both local,
    // may go out of scope afterwards.
    report::Document document(const report::Report& r, const db::BuiltQuery& q)
    {
        db::Query rows = q.query(db());
        report::QueryRows source(rows);
        return r.layout(source);
    }

    // Set when the fixture is constructed, so the date already holds while SetUp() adds the
    // members.
    ClockOverride clock_ { QDateTime(QDate(2021, 1, 15), QTime(10, 0)) };
};

// Each condition stands in brackets, so the blank values never let an
// inactive member past the situation.
TEST_F(ValueQueries, TextCriteriaWithBlanksSexAndSituation)
{
    MemberQueryOptions o;
    o.order = MemberQueryOptions::ByMatricula;
    o.situation = MemberQueryOptions::Ativos;
    const db::BuiltQuery q = built(MemberValue::Message, o, QStringLiteral("FELIZ ANO"), true);
    EXPECT_TRUE(
        q.sql.contains(QStringLiteral(" WHERE (MENSAGEM = :MINICIAL OR MENSAGEM IS NULL OR MENSAGEM = '') AND (SAIDA IS NULL)")))
        << q.sql.toStdString();
    // ANA has the message and 2, 4 and 5 have none. CARLA has it too but has left, so the
    // situation keeps her out.
    EXPECT_EQ(numbers(q), (QStringList { "1", "2", "4", "5" }));

    // Without a criterion, members who have any value are listed: for the discount 1 to 4, and 5
    // joins when blanks are wanted. CARLA is the one inactive member, so sex 0 finds her and sex 1
    // nobody.
    const struct {
        MemberValue value;
        QString criterion;
        bool blank;
        int sex, situation;
        QStringList listed;
    } cases[] = {
        { MemberValue::Message, "", false, 2, MemberQueryOptions::Todos, { "1", "3" } },
        { MemberValue::Message, "", true, 1, MemberQueryOptions::Inativos, {} },
        { MemberValue::Message, "", true, 0, MemberQueryOptions::Inativos, { "3" } },
        { MemberValue::Note, "VIP", false, 2, MemberQueryOptions::Todos, { "1", "4" } },
        { MemberValue::Discount, "10", false, 2, MemberQueryOptions::Todos, { "1", "2" } },
        { MemberValue::Discount, "", false, 2, MemberQueryOptions::Todos, { "1", "2", "3", "4" } },
        { MemberValue::Discount, "", true, 2, MemberQueryOptions::Todos, { "1", "2", "3", "4", "5" } },
        { MemberValue::Email, "casa@x.com", false, 2, MemberQueryOptions::Ativos, { "1", "2", "5" } },
        { MemberValue::Email, "", false, 2, MemberQueryOptions::Todos, { "1", "2", "3", "5" } },
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, since all of them run through the same line.
        SCOPED_TRACE(c.criterion.toStdString() + " " + std::to_string(int(c.value)));
        // Fresh options for each case, so the active-only choice made above does not leak in.
        MemberQueryOptions opt;
        opt.order = MemberQueryOptions::ByMatricula;
        opt.sex = c.sex;
        opt.situation = c.situation;
        EXPECT_EQ(numbers(built(c.value, opt, c.criterion, c.blank)), c.listed);
    }
    // A word is no discount. The answer is an error that names the field, and no query is built.
    const auto bad = valueQuery(MemberValue::Discount, o, QStringLiteral("dez"), false);
    // Checked first, because std::get throws on the wrong alternative.
    ASSERT_TRUE(std::holds_alternative<BadCriterion>(bad));
    EXPECT_EQ(std::get<BadCriterion>(bad).detail, QStringLiteral("Desconto(s)"));
    // A discount typed with a comma is a number on any machine.
    EXPECT_EQ(numbers(built(MemberValue::Discount, o, QStringLiteral("10,0"), false)), (QStringList { "1", "2" }));
}

// Two members share the discount of 10, so one group header stands over both and the summary
// counts 2.
TEST_F(ValueQueries, DiscountListingIsGroupedUnderItsValue)
{
    MemberQueryOptions o;
    o.order = MemberQueryOptions::ByMatricula;
    // The layout is a temporary that lives until the end of this statement, long enough because
    // document() returns a finished document.
    const report::Document d = document(
        *valueLayout(MemberValue::Discount, QStringLiteral("10")), built(MemberValue::Discount, o, QStringLiteral("10"), false));
    test::keepPdf(d, QStringLiteral("discounts.pdf"));
    const QStringList header = test::bandTexts(d, QStringLiteral("pageHeader"));
    EXPECT_TRUE(header.contains(QStringLiteral("Consulta por Desconto(s)"))) << header.join(u'|').toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("Desconto : 10")));
    EXPECT_EQ(test::bandTexts(d, QStringLiteral("groupHeader")), QStringList { QStringLiteral("10") });
    EXPECT_EQ(test::bandTexts(d, QStringLiteral("summary")),
        (QStringList { QStringLiteral("Total de Aluno(s) Geral : "), QStringLiteral("2") }));
}

// The plain e-mail list of the e-mail window keeps repeats; the ordered one
// of the other windows takes accepted addresses once.
TEST_F(ValueQueries, EmailListsPlainAndOrdered)
{
    MemberQueryOptions o;
    o.order = MemberQueryOptions::ByMatricula;
    // The last argument of built() is left at false, which gives the ordinary listing with one row
    // for each member.
    db::Query plain = built(MemberValue::Email, o, QString(), false).query(db());
    plain.exec();
    QStringList all;
    while (plain.next())
        all << plain.text(QStringLiteral("EMAIL"));
    // ANA, BRUNO and ELIS each bring the shared address.
    EXPECT_EQ(all.count(QStringLiteral("casa@x.com")), 3);
    // The last argument turns the same criterion into an address query. ANA and DIEGO both have
    // the note, but only ANA accepts e-mail, so she alone remains.
    const db::BuiltQuery mail = built(MemberValue::Note, o, QStringLiteral("VIP"), false, true);
    EXPECT_TRUE(mail.sql.contains(QStringLiteral("RECEBER_EMAIL = 'Sim'")));
    EXPECT_TRUE(mail.sql.contains(QStringLiteral("ORDER BY EMAIL")));
    EXPECT_EQ(numbers(mail), QStringList { "1" });
}

// Goes from the checks on the typed range to the scratch table, the report, and a second
// connection beside the first.
TEST_F(ValueQueries, AgesOnTheClocksDay)
{
    // An empty age, a word, and a range that runs backwards; the last has a detail of its own.
    const struct {
        QString first, last, detail;
    } refused[] = { { "", "18", "Idade" }, { "18", "x", "Idade" }, { "19", "18", "Idade Inicial maior que Final" } };
    for (const auto& r : refused) {
        const auto range = ageRange(r.first, r.last);
        ASSERT_TRUE(std::holds_alternative<BadCriterion>(range));
        EXPECT_EQ(std::get<BadCriterion>(range).detail, r.detail);
    }
    MemberQueryOptions o;
    o.order = MemberQueryOptions::ByMatricula;
    // The table has to exist on this connection before the first refill.
    db::createScratchTable(db(), ageScratchTable());
    // 18 to 18: ANA turned 18 today; BRUNO turned 19 today and is not listed.
    refillAges(db(), o, std::get<AgeRange>(ageRange(QStringLiteral("18"), QStringLiteral("18"))));
    // CARLA turns 19 only tomorrow and ELIS in June, so both still count as 18 beside ANA.
    EXPECT_EQ(test::queryRows(db(), QStringLiteral("SELECT MATRICULA, IDADE FROM TempIdadeAlunos ORDER BY MATRICULA")),
        (QStringList { "0000000001|18", "0000000003|18", "0000000005|18" }));
    // Refilling replaces the rows of the range before: five stand there afterwards, not the
    // earlier three plus five.
    refillAges(db(), o, { 0, 100 });
    // Age is put ahead of the chosen order, so the rows go by age and, within an age, by number.
    EXPECT_EQ(test::queryRows(
                  db(), QStringLiteral("SELECT IDADE, MATRICULA FROM TempIdadeAlunos") + memberOrder(o, QString(), { "IDADE" })),
        (QStringList { "10|0000000004", "18|0000000001", "18|0000000003", "18|0000000005", "19|0000000002" }));
    const report::Document d = document(*ageLayout({ 0, 100 }, false), ageListing(o));
    test::keepPdf(d, QStringLiteral("ages.pdf"));
    // One header and one footer for each age that occurs, and the summary counts all five.
    EXPECT_EQ(test::bandTexts(d, QStringLiteral("groupHeader")), (QStringList { "10", "18", "19" }));
    EXPECT_EQ(test::bandTexts(d, QStringLiteral("groupFooter")).count(QStringLiteral("Total de Aluno(s) ")), 3);
    EXPECT_EQ(test::bandTexts(d, QStringLiteral("summary")),
        (QStringList { QStringLiteral("Total Geral de Aluno(s) "), QStringLiteral("5") }));

    // A second window, as of another desk in the same second, has its own rows.
    const std::unique_ptr<db::Connection> other = openConnection();
    db::createScratchTable(*other, ageScratchTable());
    refillAges(*other, o, { 19, 19 });
    // Both connections use the same table name, yet this one sees only its own single row for age
    // 19.
    EXPECT_EQ(test::queryRows(*other, QStringLiteral("SELECT MATRICULA FROM TempIdadeAlunos")), QStringList { "0000000002" });
    // The refill on the other connection has left these five rows alone.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TempIdadeAlunos")).toInt(), 5);
    // Each connection drops the table it created.
    db::dropScratchTable(*other, QStringLiteral("TempIdadeAlunos"));
    db::dropScratchTable(db(), QStringLiteral("TempIdadeAlunos"));
}

// The age report's pages are headed "Consulta Alunos por Idade", every one;
// the print job keeps the report's title.
TEST_F(ValueQueries, TheAgeReportsPagesCarryTheirOwnHeader)
{
    MemberQueryOptions o;
    o.order = MemberQueryOptions::ByMatricula;
    db::createScratchTable(db(), ageScratchTable());
    // Rows go straight into the scratch table, without members behind them: ages 18, 19 and 20 in
    // turn, thirty of each, to run past one page.
    for (int i = 0; i < 90; ++i)
        db::insertRow(db(), QStringLiteral("TempIdadeAlunos"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')) },
                { QStringLiteral("NOME"), QStringLiteral("ALUNO %1").arg(i) }, { QStringLiteral("IDADE"), 18 + i % 3 } });
    const report::Document d = document(*ageLayout({ 18, 20 }, false), ageListing(o));
    test::keepPdf(d, QStringLiteral("ages-pages.pdf"));
    EXPECT_EQ(d.title(), QStringLiteral("Relatório  de Alunos por Idade"));
    // With a single page the loop below would say nothing about the pages that follow.
    ASSERT_GT(d.pageCount(), 1);
    for (int page = 0; page < d.pageCount(); ++page) {
        const QStringList texts = d.texts(page);
        EXPECT_TRUE(texts.contains(QStringLiteral("Consulta Alunos por Idade")))
            << page << ": " << texts.mid(0, 6).join(u'|').toStdString();
        // The document's title must not be printed as well; it differs from the page heading.
        EXPECT_FALSE(texts.contains(QStringLiteral("Relatório  de Alunos por Idade"))) << page;
    }
    db::dropScratchTable(db(), QStringLiteral("TempIdadeAlunos"));
}

// The list compares an address with the last one added, so an address in the
// range after an equal one out of it is still listed once.
TEST_F(ValueQueries, AgeEmailListComparesWithTheLastAddressAdded)
{
    MemberQueryOptions o;
    o.order = MemberQueryOptions::ByMatricula;
    // casa@x.com: ANA 18, BRUNO 19, ELIS 18, in that order.
    EXPECT_EQ(ageAddresses(db(), o, { 18, 18 }), (QStringList { "carla@x.com", "casa@x.com" }));
    // BRUNO is the only one of 19, and the address he shares with two others is listed for him.
    EXPECT_EQ(ageAddresses(db(), o, { 19, 19 }), QStringList { "casa@x.com" });
    EXPECT_TRUE(ageAddresses(db(), o, { 50, 60 }).isEmpty());
}

// February's birthdays by day; the parents' of the 15th as two lines; the
// day range checked against the month of the year.
TEST_F(ValueQueries, BirthdaysOfAMonthAndOfTheParents)
{
    // The members from SetUp() are born in January and June, so February holds only these three.
    // Their numbers run against their days (10, 20, 15), which makes an order by day visible.
    member("0000000011", "FEV DEZ", { { "DATA_NASCIMENTO", QDate(2000, 2, 10) }, { "SEXO", "F" } });
    member("0000000012", "FEV VINTE", { { "DATA_NASCIMENTO", QDate(1999, 2, 20) } });
    // His own birthday is in February and both parents' are on 15 March, so he serves the two
    // kinds of list.
    member("0000000013", "FEV QUINZE",
        { { "DATA_NASCIMENTO", QDate(2001, 2, 15) }, { "PAI", "PAI QUINZE" }, { "MAE", "MAE QUINZE" },
            { "PAI_NASCIMENTO", QDate(1970, 3, 15) }, { "MAE_NASCIMENTO", QDate(1972, 3, 15) }, { "PAI_EMAIL", "pai@x.com" },
            { "MAE_EMAIL", "mae@x.com" }, { "RECEBER_EMAIL", "Sim" } });
    MemberQueryOptions o;
    o.order = MemberQueryOptions::ByMatricula;
    // Keeps the order the query gives, unlike numbers(), because the order by day is part of what
    // is checked.
    const auto rows = [this](const db::BuiltQuery& q) {
        db::Query r = q.query(db());
        r.exec();
        QStringList out;
        while (r.next())
            out << QStringLiteral("%1 %2").arg(r.integer(QStringLiteral("DIA"))).arg(r.text(QStringLiteral("NOME")));
        return out;
    };
    BirthdayChoice b;
    b.month = QStringLiteral("02");
    // Given a month alone, the whole of it is listed.
    EXPECT_EQ(rows(birthdayQuery(db().dialect(), o, b, false)), (QStringList { "10 FEV DEZ", "15 FEV QUINZE", "20 FEV VINTE" }));
    b.listing = true;
    b.firstDay = QStringLiteral("11");
    b.lastDay = QStringLiteral("20");
    // The range takes in its last day, so the 20th is there, while the 10th falls before the 11th.
    EXPECT_EQ(rows(birthdayQuery(db().dialect(), o, b, false)), (QStringList { "15 FEV QUINZE", "20 FEV VINTE" }));

    BirthdayChoice parents;
    parents.month = QStringLiteral("03");
    parents.day = QStringLiteral("15");
    parents.parents = true;
    // One member gives two lines, the father first, each with the parent's name and day.
    EXPECT_EQ(rows(birthdayQuery(db().dialect(), o, parents, false)), (QStringList { "15 PAI QUINZE", "15 MAE QUINZE" }));
    MemberQueryOptions women = o;
    // The sex asked for is the member's and not the parent's: the mother's line goes as well,
    // because her child is not among the women.
    women.sex = 1;
    EXPECT_TRUE(rows(birthdayQuery(db().dialect(), women, parents, false)).isEmpty());
    db::Query mail = birthdayQuery(db().dialect(), o, parents, true).query(db());
    mail.exec();
    // The addresses come out in alphabetical order, mother before father, the other way round from
    // the listing.
    EXPECT_EQ(ui::orderedAddresses(mail), (QStringList { "mae@x.com", "pai@x.com" }));

    // Days are held against the real length of the month: April has no 31st, and February 2021 has
    // no 29th.
    const struct {
        const char *month, *first, *last, *detail;
    } refused[] = { { "04", "01", "31", "Dia final" }, { "02", "29", "29", "Dia inicial" }, { "02", "x", "10", "Dia inicial" },
        { "02", "20", "10", "DIA final menor que DIA inicial" } };
    for (const auto& r : refused) {
        BirthdayChoice c;
        c.month = QString::fromLatin1(r.month);
        c.listing = true;
        c.firstDay = QString::fromLatin1(r.first);
        c.lastDay = QString::fromLatin1(r.last);
        const std::optional<BadCriterion> bad = checkBirthdayRange(c, 2021);
        // Asserted, because the detail is read from the optional right after.
        ASSERT_TRUE(bad.has_value()) << r.first;
        EXPECT_EQ(bad->detail, QString::fromLatin1(r.detail));
    }
    BirthdayChoice good;
    good.month = QStringLiteral("02");
    good.firstDay = QStringLiteral("5");
    good.lastDay = QStringLiteral("29");
    // 2024 is a leap year, so the 29th that 2021 refuses is accepted here.
    EXPECT_FALSE(checkBirthdayRange(good, 2024).has_value());
    // The check also writes back to the choice it is given: the day typed as 5 now has two digits.
    EXPECT_EQ(good.firstDay, QStringLiteral("05"));
}

// Days are shown as digits with Sunday as 1, so Monday, Wednesday and Friday give 246. Of the two
// stored date-times only hours and minutes appear.
TEST_F(ValueQueries, ClassDaysAndTimes)
{
    db::insertRow(db(), QStringLiteral("Turma"),
        { { QStringLiteral("CODIGO"), QStringLiteral("0000001") }, { QStringLiteral("DESCRICAO"), QStringLiteral("NATACAO") },
            { QStringLiteral("SEG"), 1 }, { QStringLiteral("QUA"), 1 }, { QStringLiteral("SEX"), 1 },
            { QStringLiteral("TER"), 0 }, { QStringLiteral("HORA_INICIAL"), QDateTime(QDate(1899, 12, 30), QTime(7, 0)) },
            { QStringLiteral("HORA_FINAL"), QDateTime(QDate(1899, 12, 30), QTime(8, 0)) } });
    EXPECT_EQ(classDays(db(), QStringLiteral("0000001")), QStringLiteral("246 07:00 a 08:00"));
    // A code without a class gives an empty text, not an error.
    EXPECT_TRUE(classDays(db(), QStringLiteral("9999999")).isEmpty());
}

} // namespace

} // namespace valuequeries_dbtest
