#include "../cashregister/cashfixture.h"
#include "telefixture.h"

#include "memberstatus/defaulters.h"
#include "platform/db/statementobserver.h"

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
        const auto c = defaulterCandidates(db(), first, last, basis, code);
        EXPECT_TRUE(c);
        QStringList out;
        if (c)
            for (const auto& r : kept(*c))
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
    QStringList stamps()
    {
        QStringList out;
        db::Query q(db(), QStringLiteral("SELECT DISTINCT ANOMESF FROM EntradaSaida WHERE FINAL IS NULL"));
        q.exec();
        while (q.next())
            out << q.text(QStringLiteral("ANOMESF"));
        return out;
    }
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
    EXPECT_EQ(list(QDate(2024, 3, 1), QDate(2024, 3, 10)), QStringList({ n(1), n(2), n(10) }));
    EXPECT_EQ(stamps(), QStringList({ QStringLiteral("202403") }));
    // The stamp takes the first date's month, the payment the final date's.
    EXPECT_EQ(list(QDate(2023, 3, 1), QDate(2024, 3, 10)), QStringList({ n(1), n(2), n(10) }));
    EXPECT_EQ(stamps(), QStringList({ QStringLiteral("202303") }));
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
    ASSERT_TRUE(memberstatus::RELATORIO_INADIMPLENTES(db(), march, [&](db::Query& q) {
        q.exec();
        while (q.next())
            got << q.text(QStringLiteral("MATRICULA"));
    }));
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
    ASSERT_TRUE(c);
    EXPECT_EQ(rules, 1);
    QStringList got;
    for (const auto& r : kept(*c))
        got << r.value(QStringLiteral("MATRICULA")).toString() + u'|' + r.value(QStringLiteral("NOME")).toString() + u'|'
                + r.value(QStringLiteral("CODIGO")).toString();
    got.sort();
    EXPECT_EQ(got, QStringList({ n(1) + QStringLiteral("|DEV 01|001"), n(2) + QStringLiteral("|DEV 02|001") }));
}

TEST_F(DefaulterList, AFailedStampKeepsNothingAndIsTold)
{
    defaulter(n(1), 3);
    test::LoggedErrors logged;
    test::DbTest::schemaChanged();
    {
        test::RefusedWrites refused(db(), QStringLiteral("EntradaSaida"), QStringLiteral("UPDATE"));
        EXPECT_FALSE(
            defaulterCandidates(db(), QDate(2024, 3, 1), QDate(2024, 3, 10), DefaulterBasis::Fee, QStringLiteral("XXX")));
    }
    EXPECT_EQ(stamps(), QStringList({ QStringLiteral("209912") }));
    EXPECT_EQ(messages().texts(), QStringList({ QStringLiteral("Gravando na tabela !") }));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("EntradaSaida"));
    EXPECT_EQ(db().transactionDepth(), 0);
}

} // namespace

} // namespace defaulters_dbtest

} // namespace qv::test
