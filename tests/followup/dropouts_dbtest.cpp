/*
 * Tests, against a test database, the lists of people to be phoned and the saving of those calls.
 * Two fixtures insert rows and read back the numbers chosen by the dropout or visitor condition
 * for 1 May 2024 up to kToday. The saving tests then take a person through openCall, fill in the
 * returned Call and pass it to saveCall. Writes are also refused on purpose, to check that a
 * failed save leaves the rows as they were. A dropout call is kept as a log row, while a visitor
 * call is stamped on the visitor's own row.
 */
#include "../cashregister/cashfixture.h"
#include "telefixture.h"

#include "core/dates.h"
#include "support/plans.h"

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace dropouts_dbtest {

namespace {

// Both inserts in left() share one set of values, so a test starts with the two member tables in
// agreement and can tell whether a save changed both.
class Dropouts : public TeleTest {
protected:
    // A member who left: in the mirror and among the inactive ones.
    void left(const QString& number, const QDateTime& saida)
    {
        const db::Values v { { QStringLiteral("MATRICULA"), number },
            { QStringLiteral("NOME"), QStringLiteral("EX ") + number.right(3) }, { QStringLiteral("SAIDA"), saida },
            { QStringLiteral("TELEFONE"), QStringLiteral("1133334444") } };
        insert("ALUNOS", v);
        insert("AlunosInativos", v);
    }
    QStringList list() { return listed(dropoutCandidates(db().dialect(), QDate(2024, 5, 1), kToday, {})); }
    // Reads the list the way a paged window would: first() finds the starting row and after()
    // reads up to 100 rows from it. The flag must be true for the first row itself to be included,
    // as the expected lists need. With no match first() is empty and so is the result.
    QStringList listed(const Candidates& c)
    {
        members::MemberList l(db(), QStringLiteral("ALUNOS"));
        l.setCondition(c.condition, c.params);
        QStringList out;
        if (const auto first = l.first())
            for (const auto& r : l.after(*first, 100, true))
                out << r.value(QStringLiteral("MATRICULA")).toString();
        return out;
    }
};

// The exit's time of day must not matter at either end: 1 May at 00:00 and kToday at 17:45 are in,
// 30 April at 23:00 and 21 May at 00:00 are out.
TEST_F(Dropouts, ExitsOfThePeriodWholeDaysAndNoContactMade)
{
    left(n(1), QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    left(n(2), QDateTime(kToday, QTime(17, 45)));
    left(n(3), QDateTime(QDate(2024, 4, 30), QTime(23, 0)));
    left(n(4), QDateTime(QDate(2024, 5, 21), QTime(0, 0)));
    left(n(5), QDateTime(QDate(2024, 5, 9), QTime(0, 0)));
    EXPECT_EQ(list(), QStringList({ n(1), n(2), n(5) }));
    // A contact made, whenever it was, keeps the member off.
    logRow("TeleEvasao", n(5), kContactMade, QDate(2023, 1, 10));
    // An outcome other than kContactMade, such as a message left, keeps n(1) on the list.
    logRow("TeleEvasao", n(1), QStringLiteral("Deixei recado"));
    EXPECT_EQ(list(), QStringList({ n(1), n(2) }));
}

// As the window lists them, latest exit first: the pages are read through
// the exit's index, never by a pass over every member.
TEST_F(Dropouts, ThePagesOfTheListLatestFirstReadOnlyThePeriodsExits)
{
    left(n(1), QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    left(n(2), QDateTime(kToday, QTime(17, 45)));
    left(n(3), QDateTime(QDate(2024, 4, 30), QTime(23, 0)));
    left(n(4), QDateTime(QDate(2024, 5, 9), QTime(0, 0)));
    const Candidates c = dropoutCandidates(db().dialect(), QDate(2024, 5, 1), kToday, {});
    members::MemberList l(db(), QStringLiteral("ALUNOS"));
    l.setCondition(c.condition, c.params);
    l.setDateColumn(QStringLiteral("SAIDA"));
    // By exit date the order is 20, 9 and 1 May, so n(2), n(4), n(1); it differs from the order of
    // insertion and of number, which shows that the sort took effect.
    l.setOrder(members::MemberOrder::Date);
    QStringList shown;
    const QList<RanStatement> ran = statementsOf(db(), [&] {
        const auto first = l.first();
        // A failed ASSERT leaves only the lambda, not the test; shown then stays empty and the
        // comparison below fails.
        ASSERT_TRUE(first);
        for (const auto& r : l.after(*first, 100, true))
            shown << r.value(QStringLiteral("MATRICULA")).toString();
    });
    EXPECT_EQ(shown, QStringList({ n(2), n(4), n(1) }));
    // One statement finds the first row and one reads the page. The exact count also keeps the
    // loop below from passing on an empty list.
    ASSERT_EQ(ran.size(), 2);
    for (const RanStatement& s : ran)
        EXPECT_FALSE(readsWholeTable(db(), s, QStringLiteral("ALUNOS"), QStringLiteral("a"))) << s.sql.toStdString();
}

TEST_F(Dropouts, ACallWritesBothMemberTablesAndTheLogTogether)
{
    left(n(7), QDateTime(QDate(2024, 5, 3), QTime(0, 0)));
    Call c = openCall(db(), dropoutLog(), n(7), QString());
    EXPECT_EQ(c.contact.value(QStringLiteral("TELEFONE")).toString(), QStringLiteral("1133334444"));
    c.contact.insert(QStringLiteral("TELEFONE"), QStringLiteral("1155556666"));
    c.answers.insert(QStringLiteral("RETORNO"), QStringLiteral("Não"));
    c.status = QStringLiteral("Deixei recado");
    const QStringList tables { QStringLiteral("ALUNOS"), QStringLiteral("AlunosInativos"), QStringLiteral("TeleEvasao") };
    {
        test::LoggedErrors logged;
        test::DbTest::schemaChanged();
        // Each table is refused in turn. Whichever write fails, all three tables must keep their
        // rows, so the writes that went through before it have to be undone too.
        for (const char* table : { "ALUNOS", "AlunosInativos", "TeleEvasao" }) {
            SCOPED_TRACE(table);
            const QStringList before = test::tableRows(db(), tables);
            messages().clear();
            // A copy for each attempt, so that nothing saveCall does to it can reach the final
            // save of c.
            Call attempt = c;
            {
                // The log gains a row by INSERT while the member tables are changed by UPDATE, so
                // the refused operation depends on the table. The refusal ends with this block,
                // before the rows are compared.
                test::RefusedWrites refused(db(), QString::fromLatin1(table),
                    QString::fromLatin1(QByteArray(table) == "TeleEvasao" ? "INSERT" : "UPDATE"));
                EXPECT_EQ(saveCall(db(), dropoutLog(), attempt), db::PostingResult::Failed);
            }
            EXPECT_EQ(test::tableRows(db(), tables), before);
            EXPECT_EQ(messages().texts(), QStringList({ QStringLiteral("Gravando na tabela !") }));
        }
    }
    messages().clear();
    ASSERT_EQ(saveCall(db(), dropoutLog(), c), db::PostingResult::Committed);
    for (const char* t : { "ALUNOS", "AlunosInativos" })
        EXPECT_EQ(
            value(QStringLiteral("SELECT TELEFONE FROM %1").arg(QString::fromLatin1(t))).toString(), QStringLiteral("1155556666"))
            << t;
    // The upper-case box keeps its choice in capitals.
    EXPECT_EQ(value(QStringLiteral("SELECT RETORNO FROM TeleEvasao")).toString(), QStringLiteral("NÃO"));
}

class VisitorCalls : public TeleTest {
protected:
    // The default status is a null variant that still has the string type. Passing QString() is a
    // separate case, a variant holding a string, and the list test covers both.
    void visitor(
        const QString& number, const QDateTime& registered, const QVariant& status = QVariant(QMetaType(QMetaType::QString)))
    {
        insert("Visitantes",
            { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("NOME"), QStringLiteral("VIS ") + number.right(3) },
                { QStringLiteral("DATA_CADASTRADO"), registered }, { QStringLiteral("STATUS"), status } });
    }
    QStringList list()
    {
        const Candidates c = visitorCandidates(db().dialect(), QDate(2024, 5, 1), kToday);
        members::MemberList l(db(), QStringLiteral("Visitantes"));
        l.setCondition(c.condition, c.params);
        QStringList out;
        if (const auto first = l.first())
            for (const auto& r : l.after(*first, 100, true))
                out << r.value(QStringLiteral("MATRICULA")).toString();
        return out;
    }
    // Joins the six call fields with bars so that one comparison covers the whole stamp; an empty
    // field shows as two bars in a row.
    QString stamp(const QString& number)
    {
        db::Query q(db(), QStringLiteral("SELECT * FROM Visitantes WHERE MATRICULA = :M"));
        q.bind(QStringLiteral(":M"), number);
        q.first();
        return QStringList { formatDate(q.date(QStringLiteral("DATA_TELE"))), q.text(QStringLiteral("USUARIO_TELE")),
            q.text(QStringLiteral("RECEPCIONISTA_TELE")), q.text(QStringLiteral("STATUS")), q.text(QStringLiteral("STATUS1")),
            q.text(QStringLiteral("STATUS2")) }
            .join(u'|');
    }
};

// Only kContactMade takes a visitor off the list: no status, an empty one and a message left all
// stay. n(2) is out by its date alone.
TEST_F(VisitorCalls, RegisteredInThePeriodAndNotReached)
{
    visitor(n(1), QDateTime(kToday, QTime(0, 0)));
    visitor(n(2), QDateTime(QDate(2024, 4, 30), QTime(0, 0)));
    visitor(n(3), QDateTime(QDate(2024, 5, 2), QTime(0, 0)), QStringLiteral("Deixei recado"));
    visitor(n(4), QDateTime(QDate(2024, 5, 2), QTime(0, 0)), kContactMade);
    visitor(n(5), QDateTime(QDate(2024, 5, 2), QTime(0, 0)), QString());
    EXPECT_EQ(list(), QStringList({ n(1), n(3), n(5) }));
}

TEST_F(VisitorCalls, TheCallIsStampedOnTheRowOnlyByConfirma)
{
    visitor(n(1), QDateTime(QDate(2024, 5, 2), QTime(0, 0)));
    db().exec(
        QStringLiteral(
            "UPDATE Visitantes SET DATA_TELE = :D, USUARIO_TELE = '03', RECEPCIONISTA_TELE = '04', STATUS = 'Deixei recado', "
            "STATUS1 = 'Já tentei hoje'"),
        { { QStringLiteral(":D"), QDate(2024, 5, 10) } });
    const QString stored = stamp(n(1));
    // Opening fills in today's date for the new stamp and keeps the row's earlier one, 10 May, in
    // openedDate.
    Call c = openCall(db(), visitorLog(), n(1), QStringLiteral("07"));
    EXPECT_EQ(c.date, QStringLiteral("20/05/2024"));
    EXPECT_EQ(c.openedDate, QDate(2024, 5, 10));
    // Cancela is only dropping the call: nothing was written at its opening.
    EXPECT_EQ(stamp(n(1)), stored);

    c.status = QStringLiteral("Número não atualizado");
    c.answers.insert(QStringLiteral("TELEFONE"), QStringLiteral("11999998888"));
    ASSERT_EQ(saveCall(db(), visitorLog(), c), db::PostingResult::Committed);
    // The row was last stamped on another day, so the outcomes move down one place: the new one
    // goes to STATUS, "Deixei recado" to STATUS1 and "Já tentei hoje" to STATUS2.
    EXPECT_EQ(stamp(n(1)), QStringLiteral("20/05/2024|01|07|Número não atualizado|Deixei recado|Já tentei hoje"));
    // A second call the same day replaces the outcome only.
    Call again = openCall(db(), visitorLog(), n(1), QString());
    again.status = QStringLiteral("Contato não realizado");
    ASSERT_EQ(saveCall(db(), visitorLog(), again), db::PostingResult::Committed);
    // STATUS1 and STATUS2 stay put because the row already carries today's date. The receptionist
    // is written again as well: this call was opened without one, so 07 gives way to an empty
    // field.
    EXPECT_EQ(stamp(n(1)), QStringLiteral("20/05/2024|01||Contato não realizado|Deixei recado|Já tentei hoje"));
    EXPECT_EQ(value(QStringLiteral("SELECT TELEFONE FROM Visitantes")).toString(), QStringLiteral("11999998888"));

    test::LoggedErrors logged;
    test::DbTest::schemaChanged();
    const QStringList before = test::tableRows(db(), { QStringLiteral("Visitantes") });
    // The clock has to move before openCall, since the call takes its date when it is opened.
    ClockOverride later(QDateTime(QDate(2024, 5, 21), QTime(9, 0)));
    Call failing = openCall(db(), visitorLog(), n(1), QString());
    failing.status = kContactMade;
    {
        test::RefusedWrites refused(db(), QStringLiteral("Visitantes"), QStringLiteral("UPDATE"));
        EXPECT_EQ(saveCall(db(), visitorLog(), failing), db::PostingResult::Failed);
    }
    EXPECT_EQ(test::tableRows(db(), { QStringLiteral("Visitantes") }), before);
    messages().clear();
    // The same Call is saved again after its failure, so a failed save must leave it usable. The
    // outcomes move down just once, and the oldest, "Já tentei hoje", drops off the end.
    ASSERT_EQ(saveCall(db(), visitorLog(), failing), db::PostingResult::Committed);
    EXPECT_EQ(stamp(n(1)), QStringLiteral("21/05/2024|01||Contato realizado|Contato não realizado|Deixei recado"));
}

} // namespace

} // namespace dropouts_dbtest

} // namespace qv::test
