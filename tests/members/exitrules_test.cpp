/*
 * Checks the rules that decide whether a member is inactivated, loses his class places or is left
 * alone. Small helpers build rules and member facts from plain defaults, and a table of cases runs
 * them through decideExit(), with two callbacks answering which months were paid and whether he
 * came in since a date. No database is needed, as the callbacks answer from the case itself. The
 * remaining tests take the parts separately: the count of days late, the arithmetic of months and
 * the sentence that describes the rule.
 */
#include "members/inactivation.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace exitrules_test {

using namespace qv::members;

namespace {

// An empty text gives an invalid QDate, which the cases use for a date that isn't there, as in
// suspended("").
QDate d(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd/MM/yyyy"));
}

// What a case changes of a plain member of the months rule: nothing
// protected, due day 5, registered long ago.
struct Case {
    const char* name;
    ExitRules rules;
    ExitFacts member;
    // The day on which the rules are applied, as dd/MM/yyyy.
    const char* D;
    std::vector<const char*> paid; // "MM/yyyy"
    const char* lastAccess; // "" for none
    ExitDecision expected;
};

// Rules by unpaid months. With n = 2 and D in May 2024, the months May, April and March must all
// be unpaid and the member registered before March. classDays is the number of days late that
// costs him his class places; 0 leaves that part off.
ExitRules months(int n, int classDays = 0)
{
    ExitRules r;
    r.SAIDAALUNO = n;
    r.SAIDAALUNODIAS = classDays;
    return r;
}
// Rules by days late. SAIDAALUNO is 2 here as well, so the cases also show that the days rule
// takes precedence: with April paid the months rule would keep a member whom 15 days late
// inactivates. With -1 days he isn't inactivated at all, and the months rule doesn't step in.
ExitRules days(int n, int classDays = 0)
{
    ExitRules r;
    r.INATIVA_POR_DIA = n;
    r.SAIDAALUNO = 2;
    r.SAIDAALUNODIAS = classDays;
    return r;
}
// Works on its own copy and sets the one field named by the member pointer, so a case can change a
// single rule inside the table.
ExitRules with(ExitRules r, int ExitRules::*field, int value)
{
    r.*field = value;
    return r;
}

// The default registration of 2020 is old enough never to protect him in these cases.
ExitFacts member(const char* registered = "15/01/2020")
{
    ExitFacts f;
    f.DIA_VENCIMENTO = 5;
    f.DATA_CADASTRADO = d(registered);
    return f;
}
// With a grace of 2 months, a scholarship until 31/01 protects up to and including 31/03. With no
// grace set it protects without end, even when it ran out in 2020.
ExitFacts scholar(const char* until)
{
    ExitFacts f = member();
    f.BOLSISTA = true;
    f.VALIDADE_BOLSA = d(until);
    return f;
}
// Only the term varies. A term of 10/03 with a grace of 1 month protects through 10/04 and no
// longer on 11/04; with a grace set but no term there is no protection.
ExitFacts suspended(const char* term)
{
    ExitFacts f = member();
    f.DATA_TRANCAMENTO = d("01/02/2024");
    f.PRAZO_TRANCAMENTO = d(term);
    return f;
}
ExitFacts dueOn(int day)
{
    ExitFacts f = member();
    f.DIA_VENCIMENTO = day;
    return f;
}
// The date itself still protects: with D on 10/05, a repasse until 10/05 keeps him and one until
// 09/05 doesn't. It covers inactivation only, not his class places.
ExitFacts repasse(const char* until)
{
    ExitFacts f = member();
    f.REPASSE = d(until);
    return f;
}
// For these members the visits decide and not the fees: a paid May doesn't save one who stayed
// away, and an unpaid one isn't touched while the rule is off.
ExitFacts gympass()
{
    ExitFacts f = member();
    f.Gympass = true;
    return f;
}
ExitFacts gone()
{
    ExitFacts f = member();
    f.SAIDA = d("01/04/2024");
    return f;
}

const ExitDecision keep {};
// The months rule ends in DefaultInactivate; the days rule and the rule on visits end in
// Inactivate.
const ExitDecision byDefault { false, ExitChain::DefaultInactivate };
const ExitDecision inactivate { false, ExitChain::Inactivate };
const ExitDecision classes { true, ExitChain::None };
// Seen under the days rule only. Under the months rule an inactivated member is expected as
// byDefault, without the separate loss of classes.
const ExitDecision classesAndOut { true, ExitChain::Inactivate };

} // namespace

// The exit rules over one member, as both passes apply them.
TEST(ExitRules, DecideOneMember)
{
    // Two months back from 10/05 is 10/03: a visit on that day keeps the member, one on 09/03
    // doesn't.
    const ExitRules gym2 = with(months(1), &ExitRules::Inativa_Gympass, 2);
    // Limits are inclusive: with due day 5 and a rule of 10 days, 15/05 is 10 days late and
    // inactivates, while 12/05 is 7 and doesn't. An unpaid April inactivates already on 01/05,
    // before May's due day. Due day 31 counts as 28 in March, so 30/03 is 2 days late and 29/03
    // only 1.
    const Case cases[] = {
        // Months rule, N = 2, D in May: May, April and March unpaid.
        { "registered two months before the oldest unpaid", months(2), member("20/01/2024"), "10/05/2024", {}, "", byDefault },
        { "registered the month before the oldest unpaid", months(2), member("28/02/2024"), "10/05/2024", {}, "", byDefault },
        { "registered in the oldest unpaid month", months(2), member("01/03/2024"), "10/05/2024", {}, "", keep },
        { "April paid", months(2), member(), "10/05/2024", { "04/2024" }, "", keep },
        { "March paid", months(2), member(), "10/05/2024", { "03/2024" }, "", keep },
        { "the current month paid", months(2, 1), member(), "28/05/2024", { "05/2024" }, "", keep },
        { "across the year", months(2), member("15/10/2023"), "10/01/2024", {}, "", byDefault },
        { "across the year, too new", months(2), member("01/11/2023"), "10/01/2024", {}, "", keep },
        { "repasse on D", months(2), repasse("10/05/2024"), "10/05/2024", {}, "", keep },
        { "repasse ended", months(2), repasse("09/05/2024"), "10/05/2024", {}, "", byDefault },
        // Class places under the months rule: an inactivated member loses
        // them with his exit, once.
        { "months rule, late, inactivated", months(2, 5), member(), "10/05/2024", {}, "", byDefault },
        { "months rule, late, kept", months(2, 5), member(), "10/05/2024", { "04/2024" }, "", classes },
        { "months rule, not late enough", months(2, 6), member(), "10/05/2024", { "04/2024" }, "", keep },
        { "repasse keeps him, not his classes", months(2, 5), repasse("31/05/2024"), "10/05/2024", {}, "", classes },
        // Days rule, 10 days, due day 5.
        { "15 days late", days(10), member(), "20/05/2024", { "04/2024" }, "", inactivate },
        { "10 days late", days(10), member(), "15/05/2024", { "04/2024" }, "", inactivate },
        { "7 days late", days(10), member(), "12/05/2024", { "04/2024" }, "", keep },
        { "April unpaid, due day ahead", days(10), member(), "01/05/2024", {}, "", inactivate },
        { "class places at 5 days", days(10, 5), member(), "10/05/2024", { "04/2024" }, "", classes },
        { "class places and out at 10", days(10, 5), member(), "15/05/2024", { "04/2024" }, "", classesAndOut },
        { "April unpaid: classes and out", days(10, 5), member(), "01/05/2024", {}, "", classesAndOut },
        { "months rule of 0 months: classes only", months(0, 5), member(), "01/05/2024", {}, "", classes },
        { "days rule below 0: classes only", days(-1, 5), member(), "01/05/2024", {}, "", classes },
        // Due day 31 in March counts as 28 (February before it).
        { "due 31, 2 days into March's count", days(2), dueOn(31), "30/03/2024", { "02/2024" }, "", inactivate },
        { "due 31, 1 day into March's count", days(2), dueOn(31), "29/03/2024", { "02/2024" }, "", keep },
        { "due 0 counts as 1", days(2), dueOn(0), "03/05/2024", { "04/2024" }, "", inactivate },
        // Protection.
        { "scholarship within its grace", with(months(1), &ExitRules::PRAZO_ALUNO_BOLSISTA, 2), scholar("31/01/2024"),
            "31/03/2024", {}, "", keep },
        { "scholarship past its grace", with(months(1), &ExitRules::PRAZO_ALUNO_BOLSISTA, 2), scholar("31/01/2024"), "01/04/2024",
            {}, "", byDefault },
        { "scholarship without a grace", months(1), scholar("31/01/2020"), "01/04/2024", {}, "", keep },
        { "suspension without a grace", months(1), suspended("10/03/2024"), "10/05/2025", {}, "", keep },
        { "suspension within its grace", with(months(1), &ExitRules::PRAZO_ALUNO_TRANCADO, 1), suspended("10/03/2024"),
            "10/04/2024", {}, "", keep },
        { "suspension past its grace", with(months(1), &ExitRules::PRAZO_ALUNO_TRANCADO, 1), suspended("10/03/2024"),
            "11/04/2024", {}, "", byDefault },
        { "suspension with no term", with(months(1), &ExitRules::PRAZO_ALUNO_TRANCADO, 1), suspended(""), "11/04/2024", {}, "",
            byDefault },
        { "an exit date already", days(1, 1), gone(), "20/05/2024", {}, "", keep },
        // Partner network, 2 months without access.
        { "came in on D minus 2 months", gym2, gympass(), "10/05/2024", {}, "10/03/2024", keep },
        { "last came the day before", gym2, gympass(), "10/05/2024", { "05/2024" }, "09/03/2024", inactivate },
        { "never came", gym2, gympass(), "10/05/2024", { "05/2024" }, "", inactivate },
        { "rule off: never touched", months(1, 1), gympass(), "10/05/2024", {}, "", keep },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds the key in the form the cases use, the month padded to two digits: month 4 of
        // 2024 becomes "04/2024".
        const auto paid = [&](const YearMonth& m) {
            const QString key = QStringLiteral("%1/%2").arg(m.month, 2, 10, QLatin1Char('0')).arg(m.year);
            return std::any_of(c.paid.begin(), c.paid.end(), [&](const char* p) { return key == QLatin1String(p); });
        };
        // The first character is tested before the date is parsed, so an empty text means he never
        // came. A visit on `since` itself counts.
        const auto cameIn = [&](const QDate& since) { return *c.lastAccess && d(c.lastAccess) >= since; };
        const ExitDecision got = decideExit(c.rules, c.member, d(c.D), paid, cameIn);
        EXPECT_EQ(got.loseClasses, c.expected.loseClasses);
        // Compared as int so that a failure prints readable numbers.
        EXPECT_EQ(int(got.chain), int(c.expected.chain));
    }
}

TEST(ExitRules, DaysLate)
{
    // The result is D's day less the due day, negative before it. The due day is first cut to the
    // length of the month before D's, and February counts as 28 even in a leap year: due 31 on
    // 20/03 gives 20 - 28 = -8. In February itself it is cut to 28 as well, so due 30 on 15/02
    // gives -13. A due day of 0 counts as 1.
    const struct {
        int due;
        const char* D;
        int late;
    } cases[] = {
        { 31, "20/03/2024", -8 }, // 28: February is the month before
        { 31, "20/05/2024", -10 }, // 30: April is the month before
        { 31, "31/07/2024", 1 }, // June before: 30
        { 31, "31/08/2024", 0 }, // July before: 31 stays
        { 29, "29/02/2024", 1 }, // 28 even in a leap year
        { 30, "15/02/2024", -13 },
        { 0, "03/05/2024", 2 },
        { 45, "31/01/2024", 0 }, // no such day: the month's last
        { 10, "09/06/2024", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(daysLate(c.due, d(c.D)), c.late) << c.due << ' ' << c.D;
}

TEST(ExitRules, MonthsCrossTheYear)
{
    EXPECT_EQ(YearMonth({ 2024, 1 }).minus(1), (YearMonth { 2023, 12 }));
    // More than a year back: 12 months lead to March 2023 and 3 more to December 2022, with the
    // month staying within 1 to 12.
    EXPECT_EQ(YearMonth({ 2024, 3 }).minus(15), (YearMonth { 2022, 12 }));
}

TEST(ExitRules, TheRuleInWords)
{
    // A porDia above 0 is worded in days and hides the months. The part about the class place is
    // left out when turma is 0, and under the days rule also when it isn't reached before the
    // exit: 10 against 10 drops it, 5 against 10 keeps it.
    const struct {
        int porDia, meses, turma;
        const char* text;
    } cases[] = {
        { 0, 3, 10,
            "O Aluno que estiver inadimplente no período de 3 mês(es) será inativado ou ficando 10 dia(s) perderá a vaga "
            "na turma inscrita." },
        { 10, 3, 10, "O Aluno que estiver inadimplente no período de 10 dia(s) será inativado." },
        { 10, 3, 5,
            "O Aluno que estiver inadimplente no período de 10 dia(s) será inativado ou ficando 5 dia(s) perderá a vaga "
            "na turma inscrita." },
        { 0, 2, 0, "O Aluno que estiver inadimplente no período de 2 mês(es) será inativado." },
    };
    for (const auto& c : cases) {
        ExitRules r;
        r.INATIVA_POR_DIA = c.porDia;
        r.SAIDAALUNO = c.meses;
        r.SAIDAALUNODIAS = c.turma;
        EXPECT_EQ(r.text(), QString::fromUtf8(c.text));
    }
}

} // namespace exitrules_test
