/*
 * Tests the telephone follow-up of absent, new and returning members, from the selection of whom
 * to call to the saving of the call. The selections return a condition with its parameters, which
 * the tests run directly or through the paged member list. A call is opened for one member, filled
 * in, checked and then saved, which updates the member's contact data and writes a row in the log
 * of that list. The logs tie the two halves together, because a contact made in a list's own log
 * takes the member off that list.
 */
#include "../cashregister/cashfixture.h"
#include "telefixture.h"

#include "core/dates.h"

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace telecall_dbtest {

namespace {

// Eight members, of whom 1 and 8 are the ones a ten-day absence should list. The others differ
// from them in the one point that keeps them off.
class AbsentList : public TeleTest {
protected:
    void SetUp() override
    {
        TeleTest::SetUp();
        // The catalogue holds fee 001 alone, so the 009 given to member 8 is a fee it lacks.
        insert("Mensalidades",
            { { QStringLiteral("CODIGO"), QStringLiteral("001") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MENSAL") } });
        const QDate may1(2024, 5, 1);
        member(n(1), QStringLiteral("ANA"), { { QStringLiteral("MODALIDADE"), QStringLiteral("001") } });
        access(n(1), QDate(2024, 5, 9));
        member(n(2), QStringLiteral("BIA"));
        access(n(2), QDate(2024, 5, 10));
        member(n(3), QStringLiteral("CAIO")); // never came in
        // An old access followed by a recent one: the latest of the two counts, so this member is
        // not absent.
        member(n(4), QStringLiteral("DANI"));
        access(n(4), may1);
        access(n(4), QDate(2024, 5, 15));
        // DATA_TRANCAMENTO keeps this member off although the last access is old; BOLSISTA does
        // the same for member 6.
        member(n(5), QStringLiteral("EDU"), { { QStringLiteral("DATA_TRANCAMENTO"), may1 } });
        access(n(5), may1);
        member(n(6), QStringLiteral("FABI"), { { QStringLiteral("BOLSISTA"), 1 } });
        access(n(6), may1);
        member(n(7), QStringLiteral("GIL"));
        access(n(7), may1);
        // Contact made takes member 7 off the list. Member 8 has a log row too, but a message left
        // is not a contact made, so he stays.
        logRow("TeleAusentes", n(7), kContactMade);
        member(n(8), QStringLiteral("HELO"), { { QStringLiteral("MODALIDADE"), QStringLiteral("009") } });
        access(n(8), may1);
        logRow("TeleAusentes", n(8), QStringLiteral("Deixei recado"));
        // A contact made with no number names nobody.
        logRow("TeleAusentes", QVariant(QMetaType(QMetaType::QString)), kContactMade);
        // Member 1 paid the month of kToday and member 8 the month before, which separates them
        // once payers alone are asked for.
        insert("RECEB",
            { { QStringLiteral("MATRICULA"), n(1) }, { QStringLiteral("MES"), QStringLiteral("05") },
                { QStringLiteral("ANO"), QStringLiteral("2024") } });
        insert("RECEB",
            { { QStringLiteral("MATRICULA"), n(8) }, { QStringLiteral("MES"), QStringLiteral("04") },
                { QStringLiteral("ANO"), QStringLiteral("2024") } });
    }
};

TEST_F(AbsentList, LatestAccessBeforeTheCutOffAndNoContactMade)
{
    // Ten days before 20 May is 10 May, and the latest access has to be earlier: 9 May qualifies,
    // 10 May does not. The log row without a number must not empty the list, as a null inside an
    // SQL NOT IN would.
    EXPECT_EQ(listed(absentCandidates(kToday, 10, false, {})), QStringList({ n(1), n(8) }));
    // The cut-off is the start of the day N days back.
    EXPECT_EQ(listed(absentCandidates(kToday, 9, false, {})), QStringList({ n(1), n(2), n(8) }));
    // The cut-off is now the start of 9 May, so the access of member 1 on that same day is no
    // longer before it.
    EXPECT_EQ(listed(absentCandidates(kToday, 11, false, {})), QStringList({ n(8) }));
    // Another contact made takes the member off.
    logRow("TeleAusentes", n(8), kContactMade);
    EXPECT_EQ(listed(absentCandidates(kToday, 10, false, {})), QStringList({ n(1) }));
}

TEST_F(AbsentList, PayersAndFeeOrPlanFilters)
{
    // A payment in the current month is needed; the April payment of member 8 is not enough.
    EXPECT_EQ(listed(absentCandidates(kToday, 10, true, {})), QStringList({ n(1) }));
    // Without a filter member 8 is listed, but any fee filter drops him, even the one naming his
    // own code 009, because the catalogue has no such fee. The set-up gives nobody a plan, so the
    // plan filter returns nothing.
    const struct {
        FeeFilter::Kind kind;
        const char* code;
        QStringList expected;
    } cases[] = {
        { FeeFilter::Fee, "XXX", { n(1) } }, // a fee the catalogue lacks is dropped even then
        { FeeFilter::Fee, "001", { n(1) } },
        { FeeFilter::Fee, "009", {} },
        { FeeFilter::Plan, "XXX", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(listed(absentCandidates(kToday, 10, false, { c.kind, QString::fromLatin1(c.code) })), c.expected);
    }
}

TEST(AbsentDays, AnythingButOneToNinetyNineIsOne)
{
    // Blank, zero and non-numeric entries all fall back to one day. A leading zero is plain
    // padding, so "07" is seven.
    const struct {
        const char* typed;
        int days;
    } cases[] = { { "", 1 }, { "0", 1 }, { "00", 1 }, { "x", 1 }, { " ", 1 }, { "5", 5 }, { "07", 7 }, { "99", 99 } };
    for (const auto& c : cases)
        EXPECT_EQ(absentDays(QString::fromLatin1(c.typed)), c.days) << c.typed;
}

TEST_F(AbsentList, LatestAccessIsTheLastDayAndHour)
{
    // The day decides first and the hour second. Among the rows of 10 May the one at 21:00 wins,
    // and the 23:00 of 30 April must not, as it would if the hour alone were compared.
    access(n(2), QDate(2024, 5, 10), QStringLiteral("S"), QTime(6, 0));
    access(n(2), QDate(2024, 5, 10), QVariant(QMetaType(QMetaType::QString)), QTime(21, 0));
    access(n(2), QDate(2024, 4, 30), QStringLiteral("H"), QTime(23, 0));
    const auto last = lastAccess(db(), n(2));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->date, QDate(2024, 5, 10));
    // The null status belongs to the 21:00 row, which proves which of that day's rows was
    // returned.
    EXPECT_TRUE(last->status.isNull());
    // A member who never came in gives an empty result, not a blank access.
    EXPECT_FALSE(lastAccess(db(), n(3)));
    // A null status has its own text, "Sem Acesso", and shares the colour red with "S".
    const struct {
        QVariant status;
        const char* text;
        const char* colour;
    } shown[] = { { QStringLiteral("L"), "Livre", "green" }, { QStringLiteral("S"), "Sob Consulta", "red" },
        { QStringLiteral("H"), "Fora de Hora", "maroon" }, { QVariant(QMetaType(QMetaType::QString)), "Sem Acesso", "red" } };
    for (const auto& s : shown) {
        EXPECT_EQ(accessShown(s.status).text, QString::fromUtf8(s.text));
        EXPECT_EQ(accessShown(s.status).colour, QString::fromLatin1(s.colour));
    }
}

class NewList : public TeleTest {
protected:
    // The two dates together decide which list a member belongs to, so they are always given as a
    // pair; further columns go in more.
    void joined(const QString& number, const QDateTime& inclusao, const QDateTime& cadastrado, const db::Values& more = {})
    {
        member(number, QStringLiteral("M") + number.right(2),
            db::Values { { QStringLiteral("DATA_INCLUSAO"), inclusao }, { QStringLiteral("DATA_CADASTRADO"), cadastrado } }
                + more);
    }
    // The period is fixed at 1 to 20 May 2024, so the tests vary just the member dates and the
    // choice between new and returning.
    QStringList list(bool returning) { return listed(newCandidates(db().dialect(), returning, QDate(2024, 5, 1), kToday, {})); }
};

TEST_F(NewList, NewAndReturningByTheirTwoDatesBothBoundsIncluded)
{
    const QDateTime may1(QDate(2024, 5, 1), QTime(0, 0));
    // An afternoon time on the last day: the upper bound has to take in the whole day, since a
    // comparison with its midnight would lose this member.
    const QDateTime may20late(kToday, QTime(15, 30));
    joined(n(1), may1, may1);
    joined(n(2), may20late, may20late);
    joined(n(3), QDateTime(QDate(2024, 4, 30), QTime(0, 0)), QDateTime(QDate(2024, 4, 30), QTime(0, 0)));
    // Returning members have two different dates. Member 4 was first included in 2023 and
    // registered again within the period; member 5 has both dates inside it, yet is not new
    // because they differ.
    joined(n(4), QDateTime(QDate(2023, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 5, 10), QTime(0, 0)));
    joined(n(5), QDateTime(QDate(2024, 5, 10), QTime(0, 0)), QDateTime(QDate(2024, 5, 12), QTime(0, 0)));
    // Unlike the absent list, this one keeps members with BOLSISTA set. DATA_TRANCAMENTO still
    // excludes, as member 7 shows.
    joined(n(6), may1, may1, { { QStringLiteral("BOLSISTA"), 1 } });
    joined(n(7), may1, may1, { { QStringLiteral("DATA_TRANCAMENTO"), may1 } });
    EXPECT_EQ(list(false), QStringList({ n(1), n(2), n(6) }));
    EXPECT_EQ(list(true), QStringList({ n(4), n(5) }));
    // Each list has its own log: a contact made on one leaves the other as it was.
    logRow("TeleNovos", n(1), kContactMade);
    // Member 4 is a returning member, so a contact in the log of new members does not touch him.
    logRow("TeleNovos", n(4), kContactMade);
    logRow("TeleRetornos", n(5), QStringLiteral("Deixei recado"));
    EXPECT_EQ(list(false), QStringList({ n(2), n(6) }));
    EXPECT_EQ(list(true), QStringList({ n(4), n(5) }));
    // The message left above did not take member 5 off; the contact made in the log of returning
    // members does.
    logRow("TeleRetornos", n(5), kContactMade);
    EXPECT_EQ(list(true), QStringList({ n(4) }));
}

TEST_F(NewList, TheDateOrderPagesLatestFirst)
{
    for (int i = 1; i <= 9; ++i) {
        // The remainder by 4 spreads nine members over four days: 3 and 7 on 4 May, 2 and 6 on 3
        // May, 1, 5 and 9 on 2 May, 4 and 8 on 1 May.
        const QDateTime day(QDate(2024, 5, 1 + (i % 4)), QTime(0, 0));
        joined(n(i), day, day);
    }
    const Candidates c = newCandidates(db().dialect(), false, QDate(2024, 5, 1), kToday, {});
    members::MemberList list(db());
    list.setCondition(c.condition, c.params);
    list.setDateColumn(QStringLiteral("DATA_INCLUSAO"));
    list.setOrder(members::MemberOrder::Date);
    // Latest day first, the number breaking ties; paged two at a time, both ways.
    const QStringList expected { n(3), n(7), n(2), n(6), n(1), n(5), n(9), n(4), n(8) };
    ASSERT_EQ(list.first(), std::optional<QString>(n(3)));
    QStringList walked { n(3) };
    while (walked.size() < expected.size()) {
        // After the first member the pages are 7 and 2, 6 and 1, 5 and 9, 4 and 8. Some cross from
        // one day to the next, so the position has to be held by day and number together.
        const auto page = list.after(walked.last(), 2);
        // An empty page would leave walked at the same size and the loop would never end, so the
        // test stops here.
        ASSERT_FALSE(page.isEmpty());
        for (const auto& r : page)
            walked << r.value(QStringLiteral("MATRICULA")).toString();
    }
    EXPECT_EQ(walked, expected);
    EXPECT_TRUE(list.after(n(8), 2).isEmpty());
    // Backwards the nearest member comes first: from 6 the three rows are 2, 7 and 3, the reverse
    // of the display order.
    const auto back = list.before(n(6), 3);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0].value(QStringLiteral("MATRICULA")).toString(), n(2));
    EXPECT_EQ(back[2].value(QStringLiteral("MATRICULA")).toString(), n(3));
}

class Calls : public TeleTest {
protected:
    void SetUp() override
    {
        TeleTest::SetUp();
        member(n(123), QStringLiteral("ANA"), { { QStringLiteral("TELEFONE"), QStringLiteral("1133334444") } });
    }
    // Fills in a call as the receptionist would, without saving it. It opens the call anew each
    // time, so a row saved earlier in the test is found again and the next save edits it.
    Call answered(const QString& status, const QString& date = QStringLiteral("20/05/2024"))
    {
        Call c = openCall(db(), absentLog(), n(123), QStringLiteral("07"));
        c.answers.insert(QStringLiteral("RETORNO"), QStringLiteral("Sim"));
        c.answers.insert(QStringLiteral("MOTIVO"), QStringLiteral("VIAGEM"));
        // Differs from the telephone the set-up stored, so a save has a contact change to carry
        // back to the member.
        c.contact.insert(QStringLiteral("TELEFONE"), QStringLiteral("1155556666"));
        c.date = date;
        c.status = status;
        return c;
    }
    // One text per log row, its fields joined by bars. Comparing the whole list also shows a
    // second row, if a save inserted one where it should have edited.
    QStringList logOf(const QString& number)
    {
        QStringList out;
        db::Query q(db(), QStringLiteral("SELECT * FROM TeleAusentes WHERE MATRICULA = :M ORDER BY ID"));
        q.bind(QStringLiteral(":M"), number);
        q.exec();
        while (q.next())
            out << QStringList { formatDate(q.date(QStringLiteral("Data"))), q.text(QStringLiteral("STATUS")),
                q.text(QStringLiteral("STATUS1")), q.text(QStringLiteral("STATUS2")), q.text(QStringLiteral("Usuario")),
                q.text(QStringLiteral("Filial")), q.text(QStringLiteral("RECEPCIONISTA")), q.text(QStringLiteral("MOTIVO")) }
                       .join(u'|');
        return out;
    }
};

TEST_F(Calls, OneRowPerMemberKeepsWhoCalledFirstAndMovesTheHistoryWithTheDate)
{
    Call first = answered(QStringLiteral("Número não atualizado"));
    // No row is stored yet, so the call has no id and the save inserts.
    EXPECT_FALSE(first.id.isValid());
    EXPECT_EQ(first.date, QStringLiteral("20/05/2024"));
    ASSERT_EQ(saveCall(db(), absentLog(), first), db::PostingResult::Committed);
    EXPECT_EQ(logOf(n(123)), QStringList({ QStringLiteral("20/05/2024|Número não atualizado|||01|01|07|VIAGEM") }));
    // The new telephone has to reach both member tables.
    for (const char* t : { "AlunosAtivos", "ALUNOS" })
        EXPECT_EQ(
            value(QStringLiteral("SELECT TELEFONE FROM %1").arg(QString::fromLatin1(t))).toString(), QStringLiteral("1155556666"))
            << t;

    // A later call by another user on another desk edits the same row.
    globals().USUARIO_ATUAL = "02";
    globals().FILIAL_ATUAL = QStringLiteral("02");
    // Same date as the stored row: the status is replaced in place and nothing moves to STATUS1.
    // Usuario and Filial stay 01, although the current user and branch are now 02.
    Call same = answered(QStringLiteral("Deixei recado"));
    EXPECT_EQ(same.openedStatus, QStringLiteral("Número não atualizado"));
    ASSERT_EQ(saveCall(db(), absentLog(), same), db::PostingResult::Committed);
    EXPECT_EQ(logOf(n(123)), QStringList({ QStringLiteral("20/05/2024|Deixei recado|||01|01|07|VIAGEM") }));

    // A different date pushes the stored status down into STATUS1 before the new one is written.
    Call nextDay = answered(QStringLiteral("Já tentei hoje"), QStringLiteral("21/05/2024"));
    ASSERT_EQ(saveCall(db(), absentLog(), nextDay), db::PostingResult::Committed);
    EXPECT_EQ(logOf(n(123)), QStringList({ QStringLiteral("21/05/2024|Já tentei hoje|Deixei recado||01|01|07|VIAGEM") }));

    // The history moves once more: STATUS1 goes to STATUS2 and the status of the 21st takes its
    // place. It is still one row.
    Call later = answered(kContactMade, QStringLiteral("25/05/2024"));
    ASSERT_EQ(saveCall(db(), absentLog(), later), db::PostingResult::Committed);
    EXPECT_EQ(logOf(n(123)),
        QStringList({ QStringLiteral("25/05/2024|Contato realizado|Já tentei hoje|Deixei recado|01|01|07|VIAGEM") }));
    EXPECT_TRUE(messages().shown().isEmpty());
}

TEST_F(Calls, WithoutAReceptionistTheNewRowHasNoCode)
{
    Call c = openCall(db(), absentLog(), n(123), QString());
    c.answers.insert(QStringLiteral("RETORNO"), QStringLiteral("Não"));
    c.status = QStringLiteral("Deixei recado");
    ASSERT_EQ(saveCall(db(), absentLog(), c), db::PostingResult::Committed);
    // A missing receptionist is stored as null, not as an empty text.
    EXPECT_TRUE(value(QStringLiteral("SELECT RECEPCIONISTA FROM TeleAusentes")).isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT RETORNO FROM TeleAusentes")).toString(), QStringLiteral("Não"));
}

TEST_F(Calls, AnswersAreCheckedInOrder)
{
    // The order is RETORNO, then the date, then the status. The "//" row lacks a status as well,
    // yet the date is what gets reported. The accepted dates start at 01/01/1900, one day after
    // the refused 31/12/1899, and an untouched input mask counts as no date.
    const struct {
        const CallLog* log;
        const char* retorno;
        const char* date;
        const char* status;
        const char* detail; // "" for none
    } cases[] = {
        { &absentLog(), "", "20/05/2024", "Deixei recado", "Retorno" },
        { &absentLog(), "Sim", "", "Deixei recado", "Data!" },
        { &absentLog(), "Sim", "  /  /    ", "Deixei recado", "Data!" },
        { &absentLog(), "Sim", "//", "", "Data!" },
        { &absentLog(), "Sim", "31/12/1899", "Deixei recado", "Data!" },
        { &absentLog(), "Sim", "32/05/2024", "Deixei recado", "Data!" },
        { &absentLog(), "Sim", "01/01/1900", "", "Situação" },
        { &absentLog(), "Sim", "01/01/1900", "Deixei recado", "" },
        { &newLog(), "", "20/05/2024", "Deixei recado", "" }, // new members are not asked Retorno
        { &newLog(), "", "", "", "Data!" },
    };
    test::LoggedErrors logged;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.status);
        // Built by hand instead of through openCall, since the check looks at the answers alone.
        Call call;
        call.answers.insert(QStringLiteral("RETORNO"), QString::fromUtf8(c.retorno));
        call.date = QString::fromLatin1(c.date);
        call.status = QString::fromUtf8(c.status);
        const auto refusal = checkCall(*c.log, call);
        // An accepted call gives no refusal, which is compared as an empty detail.
        EXPECT_EQ(refusal ? refusal->detail : QString(), QString::fromUtf8(c.detail));
    }
}

TEST_F(Calls, AFailureAtAnyWriteKeepsNothing)
{
    // The second call edits a row, the first inserts one.
    const QStringList tables { QStringLiteral("AlunosAtivos"), QStringLiteral("ALUNOS"), QStringLiteral("TeleAusentes") };
    // Each case refuses one of the three writes of a save. The cases for a new row come first
    // because they need an empty log; once a row is stored, the log would be updated instead of
    // inserted into.
    const struct {
        const char* table;
        const char* event;
        bool existing;
    } cases[] = {
        { "AlunosAtivos", "UPDATE", false },
        { "ALUNOS", "UPDATE", false },
        { "TeleAusentes", "INSERT", false },
        { "AlunosAtivos", "UPDATE", true },
        { "ALUNOS", "UPDATE", true },
        { "TeleAusentes", "UPDATE", true },
    };
    test::LoggedErrors logged;
    test::DbTest::schemaChanged();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.event + (c.existing ? " existing" : " new"));
        // Runs for the first of the existing cases. Later ones find the row still there, because a
        // failed save leaves it as it was.
        if (c.existing && !value(QStringLiteral("SELECT COUNT(*) FROM TeleAusentes")).toInt()) {
            Call first = answered(QStringLiteral("Deixei recado"));
            ASSERT_EQ(saveCall(db(), absentLog(), first), db::PostingResult::Committed);
        }
        Call call = answered(QStringLiteral("Deixei recado"), QStringLiteral("22/05/2024"));
        // Taken after any preparatory save, so what is compared later is the failed save alone.
        const QStringList before = test::tableRows(db(), tables);
        messages().clear();
        db::PostingResult result;
        {
            // The inner block ends the refusal before the tables are read again and before the
            // next case saves its row.
            test::RefusedWrites refused(db(), QString::fromLatin1(c.table), QString::fromLatin1(c.event));
            result = saveCall(db(), absentLog(), call);
        }
        EXPECT_EQ(result, db::PostingResult::Failed);
        // The failed save must close its own transaction; one left open would swallow the cases
        // that follow.
        EXPECT_EQ(db().transactionDepth(), 0);
        // The writes made before the refused one have to be undone as well: when TeleAusentes
        // refuses, both member tables must still be unchanged.
        EXPECT_EQ(test::tableRows(db(), tables), before);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Gravando na tabela !"));
        EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Banco de Dados"));
    }
}

TEST_F(Calls, TheCopyRowMayBeMissingTheListRowMayNot)
{
    // A dropout and a defaulter are read from ALUNOS, an absent member from
    // AlunosAtivos; the other table holds the copy.
    const struct {
        const CallLog* log;
        const char* copy; // the member has no row here from the start
        const char* deleted; // the row another desk deletes once the panel is open
        bool saved;
    } cases[] = {
        { &dropoutLog(), "AlunosInativos", "", true },
        { &defaulterLog(), "AlunosAtivos", "", true },
        { &absentLog(), "ALUNOS", "", true },
        { &dropoutLog(), "AlunosInativos", "ALUNOS", false },
        { &defaulterLog(), "", "ALUNOS", false },
        { &absentLog(), "", "AlunosAtivos", false },
    };
    const QStringList tables { QStringLiteral("ALUNOS"), QStringLiteral("AlunosAtivos"), QStringLiteral("AlunosInativos"),
        QStringLiteral("TeleEvasao"), QStringLiteral("TeleInadimplentes"), QStringLiteral("TeleAusentes") };
    test::LoggedErrors logged;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log->table.toStdString() + " " + c.copy + " " + c.deleted);
        // The cases share tables and logs, so each starts from empty ones. Otherwise a contact
        // saved earlier would spoil the count of one below.
        for (const QString& t : tables)
            db().exec(QStringLiteral("DELETE FROM ") + t);
        // Writes the member to all three tables except the one named in copy; an empty name leaves
        // none out.
        for (const char* t : { "ALUNOS", "AlunosAtivos", "AlunosInativos" })
            if (qstrcmp(t, c.copy) != 0)
                insert(t,
                    { { QStringLiteral("MATRICULA"), n(123) }, { QStringLiteral("NOME"), QStringLiteral("ANA") },
                        { QStringLiteral("BOLSISTA"), 0 } });
        // Opened while the list row still exists. The deletion that follows stands for another
        // desk acting between opening and saving.
        Call call = openCall(db(), *c.log, n(123), QStringLiteral("07"));
        call.answers.insert(QStringLiteral("RETORNO"), QStringLiteral("Sim"));
        call.contact.insert(QStringLiteral("TELEFONE_CELULAR"), QStringLiteral("021987654321"));
        call.status = kContactMade;
        if (*c.deleted)
            db().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(c.deleted));
        // Read after the deletion, so the missing row is part of the state a failed save has to
        // leave alone.
        const QStringList before = test::tableRows(db(), tables);
        messages().clear();
        const db::PostingResult result = saveCall(db(), *c.log, call);
        EXPECT_EQ(db().transactionDepth(), 0);
        if (c.saved) {
            EXPECT_EQ(result, db::PostingResult::Committed);
            EXPECT_TRUE(messages().shown().isEmpty());
            EXPECT_EQ(
                value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE STATUS = '%2'").arg(c.log->table, kContactMade)).toInt(), 1);
            EXPECT_EQ(value(QStringLiteral("SELECT TELEFONE_CELULAR FROM %1").arg(c.log->listTable)).toString(),
                QStringLiteral("021987654321"));
            // The save must not create the missing copy; the table stays empty.
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(c.log->mirrorTable)).toInt(), 0);
        } else {
            // With the list row gone there is no member to update, so the whole save fails and no
            // log row is kept.
            EXPECT_EQ(result, db::PostingResult::Failed);
            EXPECT_EQ(test::tableRows(db(), tables), before);
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Gravando na tabela !"));
            EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Banco de Dados"));
        }
    }
}

} // namespace

} // namespace telecall_dbtest

} // namespace qv::test
