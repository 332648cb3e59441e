#include "../cashregister/cashfixture.h"
#include "telefixture.h"

#include "memberstatus/defaulters.h"
#include "memberstatus/formerrule.h"
#include "platform/db/statementobserver.h"
#include "support/stalls.h"

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace defaulters_dbtest {

namespace {

// March 2024; due days 1 to 10.
class DefaulterList : public TeleTest {
protected:
    void SetUp() override
    {
        TeleTest::SetUp();
        insert("Mensalidades",
            { { QStringLiteral("CODIGO"), QStringLiteral("001") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MENSAL") },
                { QStringLiteral("ACESSOLIVRE"), 0 } });
        insert("Mensalidades",
            { { QStringLiteral("CODIGO"), QStringLiteral("003") }, { QStringLiteral("DESCRICAO"), QStringLiteral("LIVRE") },
                { QStringLiteral("ACESSOLIVRE"), 1 } });
        insert("Atividades",
            { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("DESCRICAO"), QStringLiteral("SPINNING") } });
        insert("Atividades",
            { { QStringLiteral("CODIGO"), QStringLiteral("02") }, { QStringLiteral("DESCRICAO"), QStringLiteral("PILATES") } });
    }
    void defaulter(const QString& number, int dueDay, const db::Values& more = {}, const QDate& since = QDate(2023, 1, 2))
    {
        db::Values v { { QStringLiteral("DIA_VENCIMENTO"), dueDay }, { QStringLiteral("MODALIDADE"), QStringLiteral("001") } };
        for (const auto& m : more) {
            v.removeIf([&](const auto& p) { return p.first == m.first; });
            v.append(m);
        }
        member(number, QStringLiteral("DEV ") + number.right(2), v);
        insert("EntradaSaida",
            { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("INICIAL"), since },
                { QStringLiteral("BOLSISTA"), QStringLiteral("N") },
                { QStringLiteral("ANOMESI"), since.toString(QStringLiteral("yyyyMM")) },
                { QStringLiteral("ANOMESF"), QStringLiteral("209912") } });
    }
    QStringList list(const QDate& first, const QDate& last, DefaulterBasis basis = DefaulterBasis::Fee,
        const QString& code = QStringLiteral("XXX"))
    {
        QStringList out;
        for (const auto& r : kept(defaulterCandidates(db(), first, last, basis, code)))
            out << r.value(QStringLiteral("MATRICULA")).toString();
        out.sort();
        return out;
    }
    // The rows the list keeps, in the order the rule gave them.
    QList<members::MemberRow> kept(const Candidates& c)
    {
        db::Query q(db(), QStringLiteral("SELECT * FROM %1 ORDER BY ORDEM").arg(c.keptIn));
        q.exec();
        QList<members::MemberRow> rows;
        while (q.next())
            rows << members::rowOf(q);
        return rows;
    }
    QStringList periods() { return test::tableRows(db(), { QStringLiteral("EntradaSaida") }); }
};

TEST_F(DefaulterList, DueInTheStretchUnpaidAndNotReached)
{
    defaulter(n(1), 1);
    defaulter(n(2), 10);
    defaulter(n(3), 11);
    defaulter(n(4), 5);
    insert("RECEB",
        { { QStringLiteral("MATRICULA"), n(4) }, { QStringLiteral("MES"), QStringLiteral("03") },
            { QStringLiteral("ANO"), QStringLiteral("2024") } });
    defaulter(n(5), 5);
    insert("HistoricoTrancamento",
        { { QStringLiteral("MATRICULA"), n(5) }, { QStringLiteral("TRANCAMENTO"), QDate(2024, 3, 1) },
            { QStringLiteral("PRAZO"), QDate(2024, 3, 31) } });
    defaulter(n(6), 5, { { QStringLiteral("MODALIDADE"), QStringLiteral("003") } });
    defaulter(n(7), 5, { { QStringLiteral("BOLSISTA"), 1 } });
    defaulter(n(8), 5, { { QStringLiteral("REPASSE"), QDate(2024, 1, 5) } });
    defaulter(n(9), 5);
    logRow("TeleInadimplentes", n(9), kContactMade);
    defaulter(n(10), 5);
    logRow("TeleInadimplentes", n(10), QStringLiteral("Deixei recado"));
    const QStringList before = periods();
    EXPECT_EQ(list(QDate(2024, 3, 1), QDate(2024, 3, 10)), QStringList({ n(1), n(2), n(10) }));
    // The open period begun by the first date's month, the payment of the final date's.
    EXPECT_EQ(list(QDate(2023, 3, 1), QDate(2024, 3, 10)), QStringList({ n(1), n(2), n(10) }));
    EXPECT_EQ(periods(), before); // nothing written
}

TEST_F(DefaulterList, LockedOnTheFinalDateNotAtTheMonthsEnd)
{
    // Fee 001, due on the 5th, open since January, nothing paid for March.
    const struct {
        QDate from, to; // no lock when invalid
        bool listed; // for 01/03/2024 to 10/03/2024
        bool reported; // by the month's report of March
    } cases[] = {
        { QDate(), QDate(), true, true },
        { QDate(2024, 3, 1), QDate(2024, 3, 31), false, false },
        { QDate(2024, 3, 1), QDate(2024, 3, 12), false, true },
        { QDate(2024, 3, 15), QDate(2024, 3, 31), true, false },
    };
    QStringList listed, reported;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        defaulter(n(i + 1), 5, {}, QDate(2024, 1, 1));
        if (c.from.isValid())
            insert("HistoricoTrancamento",
                { { QStringLiteral("MATRICULA"), n(i + 1) }, { QStringLiteral("TRANCAMENTO"), c.from },
                    { QStringLiteral("PRAZO"), c.to } });
        if (c.listed)
            listed << n(i + 1);
        if (c.reported)
            reported << n(i + 1);
    }
    EXPECT_EQ(list(QDate(2024, 3, 1), QDate(2024, 3, 10)), listed);
    // The month's defaulter report still judges the lock on the month's last day.
    memberstatus::DefaulterChoice march;
    march.month = 3;
    march.year = 2024;
    QStringList got;
    memberstatus::RELATORIO_INADIMPLENTES(db(), march, [&](db::Query& q) {
        q.exec();
        while (q.next())
            got << q.text(QStringLiteral("MATRICULA"));
    });
    EXPECT_EQ(got, reported);
}

TEST_F(DefaulterList, TheOpenPeriodBegunByTheFirstDatesMonth)
{
    // Across a change of year the first date's month is another than the final date's.
    defaulter(n(1), 5, {}, QDate(2023, 6, 1));
    defaulter(n(2), 5, {}, QDate(2023, 1, 2));
    EXPECT_EQ(list(QDate(2023, 3, 1), QDate(2024, 3, 10)), QStringList({ n(2) }));
    EXPECT_EQ(list(QDate(2024, 3, 1), QDate(2024, 3, 10)), QStringList({ n(1), n(2) }));
}

TEST_F(DefaulterList, OneRowPerActivity)
{
    defaulter(n(1), 3);
    for (const char* a : { "01", "02" })
        insert("AlunosAtividades",
            { { QStringLiteral("MATRICULA"), n(1) }, { QStringLiteral("ATIVIDADE"), QString::fromLatin1(a) } });
    EXPECT_EQ(list(QDate(2024, 3, 1), QDate(2024, 3, 10), DefaulterBasis::Activity, QStringLiteral("XX ")),
        QStringList({ n(1), n(1) }));
    EXPECT_EQ(
        list(QDate(2024, 3, 1), QDate(2024, 3, 10), DefaulterBasis::Activity, QStringLiteral("02 ")), QStringList({ n(1) }));
}

// The list is read back from what the rule kept: the rule runs once, and
// the rows keep every member's name and code.
TEST_F(DefaulterList, TheRuleRunsOnceAtOpening)
{
    defaulter(n(1), 3);
    defaulter(n(2), 4);
    int rules = 0;
    db::setStatementObserver(db(), [&rules](const QString& sql, const db::Params&) {
        if (sql.contains(QStringLiteral("TeleInadimplentes"), Qt::CaseInsensitive))
            ++rules;
    });
    const auto c = defaulterCandidates(db(), QDate(2024, 3, 1), QDate(2024, 3, 10), DefaulterBasis::Fee, QStringLiteral("XXX"));
    db::setStatementObserver(db(), {});
    EXPECT_EQ(rules, 1);
    QStringList got;
    for (const auto& r : kept(c))
        got << r.value(QStringLiteral("MATRICULA")).toString() + u'|' + r.value(QStringLiteral("NOME")).toString() + u'|'
                + r.value(QStringLiteral("CODIGO")).toString();
    got.sort();
    EXPECT_EQ(got, QStringList({ n(1) + QStringLiteral("|DEV 01|001"), n(2) + QStringLiteral("|DEV 02|001") }));
}

// The table the list is kept in is made once per connection, its making
// not waiting for the server's disk (it lasts no longer than the session);
// a second opening empties it and lists afresh.
TEST_F(DefaulterList, ItsTableIsMadeOnceApartFromTheSessionsCommits)
{
    defaulter(n(1), 3);
    QStringList ran;
    db::setStatementObserver(db(), [&ran](const QString& sql, const db::Params&) { ran << sql.simplified(); });
    const auto once = [this] {
        return kept(defaulterCandidates(db(), QDate(2024, 3, 1), QDate(2024, 3, 10), DefaulterBasis::Fee, QStringLiteral("XXX")))
            .size();
    };
    EXPECT_EQ(once(), 1);
    defaulter(n(2), 4);
    EXPECT_EQ(once(), 2);
    db::setStatementObserver(db(), {});
    const auto made = ran.filter(QStringLiteral("CREATE TEMP TABLE qv_tele_inadimplentes"), Qt::CaseInsensitive);
    EXPECT_EQ(made.size(), 1) << ran.join(u'\n').toStdString();
    if (db().engine() == db::Engine::PostgreSQL) {
        const qsizetype at = ran.indexOf(made.first());
        ASSERT_GE(at, 2);
        EXPECT_EQ(ran.at(at - 2), QStringLiteral("SET LOCAL synchronous_commit TO OFF"));
    }
}

// The list kept in the session goes with a session the server ends (or the
// heartbeat's reconnection makes again): while the window holds it, the
// session made again lists the rule's members again, as they stand then.
TEST_F(DefaulterList, TheKeptListIsMadeAgainOnAFreshSession)
{
    defaulter(n(1), 3);
    defaulter(n(2), 4);
    const auto c = defaulterCandidates(db(), QDate(2024, 3, 1), QDate(2024, 3, 10), DefaulterBasis::Fee, QStringLiteral("XXX"));
    ASSERT_EQ(kept(c).size(), 2);
    logRow("TeleInadimplentes", n(2), kContactMade);
    auto watching = openConnection(QStringLiteral("watching"));
    ASSERT_TRUE(test::endSession(db(), *watching));
    QStringList listed;
    for (const auto& r : kept(c))
        listed << r.value(QStringLiteral("MATRICULA")).toString();
    EXPECT_EQ(listed, QStringList { n(1) });
}

// The list writes no membership period: a desk whose writes there are
// refused still lists, and nothing is told.
TEST_F(DefaulterList, ListedWhateverThePeriodsRefuse)
{
    defaulter(n(1), 3);
    const QStringList before = periods();
    test::DbTest::schemaChanged();
    {
        test::RefusedWrites refused(db(), QStringLiteral("EntradaSaida"), QStringLiteral("UPDATE"));
        EXPECT_EQ(list(QDate(2024, 3, 1), QDate(2024, 3, 10)), QStringList({ n(1) }));
    }
    EXPECT_EQ(periods(), before);
    EXPECT_TRUE(messages().texts().isEmpty());
    EXPECT_EQ(db().transactionDepth(), 0);
}

// The list keeps, in the rule's order, what the rule gave when it looked
// each member up after the open periods were stamped with the first date's
// month: by fee, plan and activity, every code or one, across a change of
// year, with the cases where the ways could part.
TEST_F(DefaulterList, KeepsWhatTheLookUpsPerMemberGave)
{
    insert("Planos",
        { { QStringLiteral("CODIGO"), QStringLiteral("010") }, { QStringLiteral("DESCRICAO"), QStringLiteral("ANUAL") } });
    const auto activity = [this](const QString& number, const char* code) {
        insert("AlunosAtividades",
            { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("ATIVIDADE"), QString::fromLatin1(code) } });
    };
    const auto paid = [this](const QVariant& number, const char* month, const char* year) {
        insert("RECEB",
            { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("MES"), QString::fromLatin1(month) },
                { QStringLiteral("ANO"), QString::fromLatin1(year) } });
    };
    const auto period = [this](const QString& number, const QDate& from, const QDate& to, const char* scholar) {
        insert("EntradaSaida",
            { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("INICIAL"), from },
                { QStringLiteral("FINAL"), to.isValid() ? QVariant(to) : QVariant() },
                { QStringLiteral("BOLSISTA"), QString::fromLatin1(scholar) },
                { QStringLiteral("ANOMESI"), from.toString(QStringLiteral("yyyyMM")) },
                { QStringLiteral("ANOMESF"), QStringLiteral("209912") } });
    };
    defaulter(n(1), 5, { { QStringLiteral("PLANOS"), QStringLiteral("010") } });
    activity(n(1), "01");
    activity(n(1), "02");
    defaulter(n(2), 3, { { QStringLiteral("NOME"), QStringLiteral("ANA") } });
    activity(n(2), "02");
    defaulter(n(3), 8);
    paid(n(3), "03", "2024");
    paid(QVariant(), "03", "2024"); // a payment of the month with no member
    defaulter(n(4), 8); // a dependant owes his own month
    insert("AlunosDependentes", { { QStringLiteral("MATRICULA"), n(3) }, { QStringLiteral("DEPENDENTE"), n(4) } });
    activity(n(4), "01");
    defaulter(n(5), 2); // contacted
    logRow("TeleInadimplentes", n(5), kContactMade);
    defaulter(n(6), 2, { { QStringLiteral("PLANOS"), QStringLiteral("010") } }); // called, not reached
    logRow("TeleInadimplentes", n(6), QStringLiteral("Deixei recado"));
    defaulter(n(7), 6); // locked on the final date
    insert("HistoricoTrancamento",
        { { QStringLiteral("MATRICULA"), n(7) }, { QStringLiteral("TRANCAMENTO"), QDate(2024, 3, 1) },
            { QStringLiteral("PRAZO"), QDate(2024, 3, 12) } });
    defaulter(n(8), 6); // the latest period closed
    period(n(8), QDate(2023, 6, 1), QDate(2023, 12, 31), "N");
    defaulter(n(9), 6, {}, QDate(2023, 6, 1)); // an older closed, the latest open
    period(n(9), QDate(2022, 1, 1), QDate(2022, 12, 31), "N");
    defaulter(n(10), 7); // two open, the latest a scholarship
    period(n(10), QDate(2023, 6, 1), QDate(), "S");
    defaulter(n(11), 7, { { QStringLiteral("MODALIDADE"), QStringLiteral("003") } }); // free access
    defaulter(n(12), 9, {}, QDate(2023, 6, 1)); // begun after March 2023, before March 2024
    defaulter(n(13), 4, { { QStringLiteral("BOLSISTA"), 1 } });
    paid(n(2), "03", "2023"); // another year's March
    defaulter(n(14), 31); // nothing ever paid, due on the month's last day
    defaulter(n(15), 1, { { QStringLiteral("SAIDA"), QDate(2023, 11, 30) } }, QDate(2022, 1, 1)); // inactive, closed
    db().exec(QStringLiteral("UPDATE EntradaSaida SET FINAL = '2023-11-30' WHERE MATRICULA = '%1'").arg(n(15)));
    defaulter(n(16), 1, { { QStringLiteral("SAIDA"), QDate(2023, 11, 30) } }); // gone, his period left open
    defaulter(n(17), 29); // two periods begun the same day, one of them closed
    period(n(17), QDate(2023, 1, 2), QDate(2023, 5, 31), "N");
    defaulter(n(18), 29, {}, QDate(2024, 2, 29)); // begun on a leap day
    paid(n(18), "03", "2024");
    insert("AlunosDependentes", { { QStringLiteral("MATRICULA"), n(14) }, { QStringLiteral("DEPENDENTE"), n(18) } });
    paid(n(14), "12", "2022"); // a holder's payment long before
    paid(n(17), "12", "2023");
    paid(n(1), "01", "2024");

    // The months at the edges of a year and a leap day besides March.
    const struct {
        QDate first, last;
    } periods[] = { { QDate(2024, 3, 1), QDate(2024, 3, 10) }, { QDate(2023, 3, 1), QDate(2024, 3, 10) },
        { QDate(2024, 3, 5), QDate(2024, 3, 31) }, { QDate(2023, 12, 1), QDate(2023, 12, 31) },
        { QDate(2023, 1, 1), QDate(2024, 1, 31) }, { QDate(2024, 2, 29), QDate(2024, 2, 29) } };
    const struct {
        DefaulterBasis basis;
        memberstatus::DefaulterKind kind;
        QString code;
    } choices[] = { { DefaulterBasis::Fee, memberstatus::DefaulterKind::Fee, QStringLiteral("XXX") },
        { DefaulterBasis::Fee, memberstatus::DefaulterKind::Fee, QStringLiteral("001") },
        { DefaulterBasis::Plan, memberstatus::DefaulterKind::Plan, QStringLiteral("XXX") },
        { DefaulterBasis::Plan, memberstatus::DefaulterKind::Plan, QStringLiteral("010") },
        { DefaulterBasis::Activity, memberstatus::DefaulterKind::Activity, QStringLiteral("XX ") },
        { DefaulterBasis::Activity, memberstatus::DefaulterKind::Activity, QStringLiteral("02 ") } };
    int compared = 0;
    for (const auto& p : periods)
        for (const auto& choice : choices) {
            const auto c = defaulterCandidates(db(), p.first, p.last, choice.basis, choice.code);
            QStringList now;
            for (const auto& r : kept(c))
                now << r.value(QStringLiteral("MATRICULA")).toString() + u'|' + r.value(QStringLiteral("NOME")).toString() + u'|'
                        + r.value(QStringLiteral("CODIGO")).toString();
            memberstatus::DefaulterChoice former;
            former.kind = choice.kind;
            former.month = p.last.month();
            former.year = p.last.year();
            former.lockDay = p.last;
            former.begunBy = p.first;
            former.days = memberstatus::DueDays::Periodo;
            former.firstDay = p.first.day();
            former.lastDay = p.last.day();
            former.code = choice.code.startsWith(QStringLiteral("XX")) ? QString() : choice.code.trimmed();
            const db::BuiltQuery rule = formerDefaulterRule(db(), former);
            const QStringList then = readStamped(db(), p.first, [&] {
                db::Query q(db(),
                    QStringLiteral("SELECT L.MATRICULA, L.NOME, L.CODIGO FROM (%1) L WHERE %2")
                        .arg(rule.sql, notContacted(defaulterLog().table, QStringLiteral("L.MATRICULA"))));
                q.bind(rule.params);
                return everyRow(q);
            });
            EXPECT_EQ(now, then) << p.first.toString(Qt::ISODate).toStdString() << " " << choice.code.toStdString();
            compared += now.isEmpty() ? 0 : 1;
        }
    EXPECT_EQ(compared, 32);
}

} // namespace

} // namespace defaulters_dbtest

} // namespace qv::test
