/*
 * Takes a member's suspension through its stages: setting the start date, emptying it, and lifting
 * it again. Payments go into the test database, while the member is a row held in memory, passed
 * together with a SuspensionEdit that carries the state of the change. The functions alter both,
 * so the tests check the row and the edit side by side, along with the messages shown. The
 * recorded messages outlast a table row, which is why the loops over several cases clear them
 * first.
 */
#include "core/globals.h"
#include "members/memberlookups.h"
#include "members/suspension.h"
#include "platform/db/rows.h"
#include "support/dbfixture.h"
#include "support/messages.h"

// Its own namespace: the folder's test files are compiled together.
namespace suspension_dbtest {

using namespace qv;
using namespace qv::members;
using qv::test::messages;

namespace {

// Links the payments to the member row: both must carry the same number or the paid months aren't
// found.
const QString kMember = QStringLiteral("0000000012");

class Suspension : public test::DbTest {
protected:
    // Records one month as paid. The month is stored as text with a leading zero, so 2 becomes
    // "02".
    void paid(int month, int year)
    {
        db::insertRow(db(), QStringLiteral("RECEB"),
            { { QStringLiteral("MATRICULA"), kMember },
                { QStringLiteral("MES"), QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')) },
                { QStringLiteral("ANO"), QString::number(year) } });
    }
    // Holds just the number and the due day; each test adds the suspension columns it needs. The
    // row isn't stored in a table here.
    static MemberRow member(int dueDay = 10)
    {
        return { { QStringLiteral("MATRICULA"), kMember }, { QStringLiteral("DIA_VENCIMENTO"), dueDay } };
    }
    // Puts the messages on one line as text|detail, with # between them. No message gives an empty
    // string, so comparing with "" also proves that nothing was shown.
    static QString shown()
    {
        QStringList out;
        for (const MessageRequest& m : messages().shown())
            out << m.text + u'|' + m.detail;
        return out.join(u'#');
    }
    // Reads a date column through the database conversion. The tests expect an invalid QDate for
    // an emptied column, so one comparison covers both a date and none.
    static QDate date(const MemberRow& m, const char* column)
    {
        return db::dateFromDatabase(m.value(QString::fromLatin1(column)));
    }
};

// Leaving the start date: every refusal leaves the row and the edit state as
// they were; a start keeps the paid period and counts the days up to its end.
TEST_F(Suspension, StartingASuspension)
{
    // March is the last month paid. With due day 10 the paid period runs from 10/03 one month on,
    // to 10/04/2024, which is 21 days after a start on 20/03.
    paid(2, 2024);
    paid(3, 2024);
    const QDate cash(2024, 3, 15);
    const struct {
        const char* name;
        QDate start;
        int dueDay;
        QVariant repasse;
        // The call below asks for 30 days since the last lifting. From 01/03 that gives 31/03,
        // later than the start on 20/03, so it is refused; from 14/02 it gives 15/03 and passes.
        QVariant lifted; // LIBERADO_TRANCAMENTO
        bool paidMonths;
        SuspensionStart outcome;
        const char* message;
        // End of the kept period. A due day of 31 falls back to 30/04 when April lacks it, and a
        // repasse date takes the place of the computed end. A start on 20/04, after the end on
        // 10/04, moves the end to the start itself.
        QDate kept;
        // Days from the start to the kept end: 20/03 to 30/04 is 41, to 01/05 is 42. It doesn't go
        // below zero for a period already over.
        int credit;
    } cases[] = {
        { "the period runs to a month after the last due date", { 2024, 3, 20 }, 10, {}, {}, true, SuspensionStart::Started, "",
            { 2024, 4, 10 }, 21 },
        { "before the cash date", { 2024, 3, 14 }, 10, {}, {}, true, SuspensionStart::Refused,
            "Dado INCORRETO !|Data de Trancamento menor da Data do caixa", {}, 0 },
        { "too soon after the last one", { 2024, 3, 20 }, 10, {}, QDate(2024, 3, 1), true, SuspensionStart::Refused,
            "Dado INCORRETO !|Trancamento só poderá ser realizado após a data 31/03/2024", {}, 0 },
        { "long enough after the last one", { 2024, 3, 20 }, 10, {}, QDate(2024, 2, 14), true, SuspensionStart::Started, "",
            { 2024, 4, 10 }, 21 },
        { "a due day the month lacks", { 2024, 3, 20 }, 31, {}, {}, true, SuspensionStart::Started, "", { 2024, 4, 30 }, 41 },
        { "the repasse date ends the period", { 2024, 3, 20 }, 10, QDate(2024, 5, 1), {}, true, SuspensionStart::Started, "",
            { 2024, 5, 1 }, 42 },
        { "a period already over keeps nothing", { 2024, 4, 20 }, 10, {}, {}, true, SuspensionStart::Started, "", { 2024, 4, 20 },
            0 },
        { "nothing paid and no repasse", { 2024, 3, 20 }, 10, {}, {}, false, SuspensionStart::Refused,
            "Nenhum resultado encontrado !|Nenhum pagamento superior ao Trancamento", {}, 0 },
        { "nothing paid but a repasse date", { 2024, 3, 20 }, 10, QDate(2024, 4, 2), {}, false, SuspensionStart::Started, "",
            { 2024, 4, 2 }, 13 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages().clear();
        // Payments are shared by the whole loop, so a row without any removes them here and they
        // are put back at the end of the round.
        if (!c.paidMonths)
            db().exec(QStringLiteral("DELETE FROM RECEB"));
        MemberRow m = member(c.dueDay);
        m.insert(QStringLiteral("DATA_TRANCAMENTO"), c.start);
        m.insert(QStringLiteral("REPASSE"), c.repasse);
        m.insert(QStringLiteral("LIBERADO_TRANCAMENTO"), c.lifted);
        m.insert(QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), 60);
        // Taken after the start and the other columns are set, so the comparison on a refusal
        // covers the user's own entry too: it stays in the row.
        const MemberRow before = m;
        SuspensionEdit s;
        EXPECT_EQ(leaveSuspensionStart(db(), m, s, cash, 30), c.outcome);
        EXPECT_EQ(shown(), QString::fromUtf8(c.message));
        if (c.outcome == SuspensionStart::Refused) {
            EXPECT_EQ(m, before);
            EXPECT_FALSE(s.PRAZO.isValid());
        } else {
            EXPECT_EQ(s.start, c.start);
            EXPECT_EQ(s.PRAZO, c.kept);
            EXPECT_EQ(date(m, "PRAZO_TRANCAMENTO"), c.kept);
            EXPECT_EQ(s.DIAS_CREDITO, c.credit);
            EXPECT_EQ(m.value(QStringLiteral("DIAS_TRANCAMENTO")).toInt(), c.credit);
            EXPECT_EQ(s.DIAS_PRAZO, 60);
            // The repasse date is used up, or emptied as none was stored.
            EXPECT_TRUE(m.value(QStringLiteral("REPASSE")).isNull());
            // Remembers that a repasse date went into the kept period, because the row's column is
            // empty afterwards in either case.
            EXPECT_EQ(s.REPASSE_USADO, c.repasse.isValid());
        }
        if (!c.paidMonths) {
            paid(2, 2024);
            paid(3, 2024);
        }
    }
}

// A due day the last paid month does not have (31 April) has no due date.
TEST_F(Suspension, ADueDayTheMonthLacksIsRefused)
{
    // The due date of the last paid month itself is needed here, and 31/04 doesn't exist. This
    // differs from the table above, where 31/03 exists and just its following month is shortened
    // to 30/04. The start equals the cash date and the wait is 0, so neither of those rules can be
    // the one that refuses.
    paid(4, 2024);
    MemberRow m = member(31);
    m.insert(QStringLiteral("DATA_TRANCAMENTO"), QDate(2024, 4, 20));
    SuspensionEdit s;
    EXPECT_EQ(leaveSuspensionStart(db(), m, s, QDate(2024, 4, 20), 0), SuspensionStart::Refused);
    EXPECT_EQ(shown(), QStringLiteral("Dado INCORRETO !|Dia de vencimento incompatível com o mês - 31/04/2024"));
    EXPECT_TRUE(m.value(QStringLiteral("PRAZO_TRANCAMENTO")).isNull());
}

// Taking the start date away leaves no suspension, not even a kept period
// from when the change began, and keeps a repasse date the member had.
TEST_F(Suspension, AnEmptyStartLeavesNoSuspension)
{
    // The row holds the repasse date 02/05 in both rounds. What decides whether it stays is
    // REPASSE_ANTERIOR in the edit: without it the column is emptied.
    for (const bool hadRepasse : { false, true }) {
        SCOPED_TRACE(hadRepasse);
        MemberRow m = member();
        m.insert(QStringLiteral("PRAZO_TRANCAMENTO"), QDate(2024, 4, 10));
        m.insert(QStringLiteral("DIAS_TRANCAMENTO"), 21);
        m.insert(QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), 60);
        m.insert(QStringLiteral("REPASSE"), QDate(2024, 5, 2));
        SuspensionEdit s;
        // The edit still knows the earlier start while the row has no DATA_TRANCAMENTO, which is
        // how an emptied field reaches the call.
        s.start = s.TRANCAMENTO_ANTERIOR = QDate(2024, 3, 20);
        s.PRAZO = QDate(2024, 4, 10);
        if (hadRepasse)
            s.REPASSE_ANTERIOR = QDate(2024, 5, 2);
        EXPECT_EQ(leaveSuspensionStart(db(), m, s, QDate(2024, 3, 25), 0), SuspensionStart::Cleared);
        EXPECT_TRUE(messages().shown().isEmpty());
        EXPECT_FALSE(s.start.isValid());
        EXPECT_FALSE(s.PRAZO.isValid());
        EXPECT_TRUE(m.value(QStringLiteral("PRAZO_TRANCAMENTO")).isNull());
        EXPECT_EQ(m.value(QStringLiteral("DIAS_TRANCAMENTO")).toInt(), 0);
        EXPECT_EQ(m.value(QStringLiteral("DIAS_PRAZO_TRANCAMENTO")).toInt(), 0);
        EXPECT_EQ(date(m, "REPASSE"), hadRepasse ? QDate(2024, 5, 2) : QDate());
    }
}

// Lifting: the credit becomes a repasse date from the cash day, within the
// term; past it the credit is lost with "Fim de prazo!". The member counts as
// paid until the repasse date.
TEST_F(Suspension, LiftingASuspension)
{
    const QDate start(2024, 3, 20);
    const struct {
        const char* name;
        QDate cash;
        int credit;
        // Days after the start in which the credit can still be used. From 20/03 a term of 60 ends
        // on 19/05, which still counts; on 20/05 the credit is lost. A null term sets no limit,
        // even ten months later.
        QVariant term;
        // Cash day plus credit: 01/05 and 21 days give 22/05. With no credit it stays invalid, and
        // no message is expected.
        QDate repasse;
        const char* message;
    } cases[] = {
        { "within the term", { 2024, 5, 1 }, 21, 60, { 2024, 5, 22 }, "" },
        { "on the last day of the term", { 2024, 5, 19 }, 21, 60, { 2024, 6, 9 }, "" },
        { "after the term", { 2024, 5, 20 }, 21, 60, {}, "Fim de prazo!|Créditos de Destrancamento \n\r19/05/2024" },
        { "no term", { 2025, 1, 10 }, 21, {}, { 2025, 1, 31 }, "" },
        { "no credit", { 2024, 5, 1 }, 0, 60, {}, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages().clear();
        MemberRow m = member();
        m.insert(QStringLiteral("DATA_TRANCAMENTO"), start);
        m.insert(QStringLiteral("PRAZO_TRANCAMENTO"), start.addDays(c.credit));
        m.insert(QStringLiteral("DIAS_TRANCAMENTO"), c.credit);
        m.insert(QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), c.term);
        SuspensionEdit s;
        s.start = s.TRANCAMENTO_ANTERIOR = start;
        s.PRAZO = start.addDays(c.credit);
        // Returns true even when the credit is lost: the suspension is lifted all the same, and
        // the message tells of the loss.
        ASSERT_TRUE(liftSuspension(m, s, c.cash));
        EXPECT_EQ(shown(), QString::fromUtf8(c.message));
        EXPECT_EQ(date(m, "REPASSE"), c.repasse);
        // Keeps the start of the lifted suspension, not the day it was lifted.
        EXPECT_EQ(s.TRANCAMENTO_LIBERADO, start);
        EXPECT_FALSE(s.start.isValid());
        EXPECT_FALSE(s.PRAZO.isValid());
        EXPECT_TRUE(m.value(QStringLiteral("DATA_TRANCAMENTO")).isNull());
        EXPECT_TRUE(m.value(QStringLiteral("PRAZO_TRANCAMENTO")).isNull());
        // No payment is stored in this test, so the repasse date alone makes the member paid up:
        // on that day still, the day after no longer.
        if (c.repasse.isValid()) {
            EXPECT_EQ(memberSituation(db(), m, c.repasse), MemberSituation::Adimplente);
            EXPECT_EQ(memberSituation(db(), m, c.repasse.addDays(1)), MemberSituation::Inadimplente);
        }
    }
    // Nothing to lift without a start date.
    messages().clear();
    MemberRow m = member();
    SuspensionEdit s;
    EXPECT_FALSE(liftSuspension(m, s, QDate(2024, 5, 1)));
    EXPECT_EQ(shown(), QStringLiteral("Dado INCORRETO !|Data de Trancamento"));
    EXPECT_FALSE(s.TRANCAMENTO_LIBERADO.isValid());
}

// Adds the wait to the date of the last lifting: 01/03 and 30 days give 31/03. An invalid result
// means that no waiting applies, which is so for a wait of 0, for no date, and for 30/12/1899,
// which counts as no date.
TEST_F(Suspension, ANewSuspensionWaitsAfterTheLastLifted)
{
    EXPECT_EQ(suspensionAllowedFrom(QDate(2024, 3, 1), 30), QDate(2024, 3, 31));
    EXPECT_FALSE(suspensionAllowedFrom(QDate(2024, 3, 1), 0).isValid());
    EXPECT_FALSE(suspensionAllowedFrom(QDate(1899, 12, 30), 30).isValid());
    EXPECT_FALSE(suspensionAllowedFrom(QDate(), 30).isValid());
}

} // namespace

} // namespace suspension_dbtest
