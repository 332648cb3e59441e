/*
 * Checks the daily call lists against a test database. The tests set the delays in the single
 * ProdutividadeRec row, insert members or visitors dated on, before or after the day a delay
 * points to, and read back whom Gera_Dados leaves pending and how many it counts as done. delays()
 * has to come before generate(), because a list without a delay does not run. Two of the defaulter
 * tests also check that the EntradaSaida rows stay as they were, since building the lists must not
 * change them. The last test fills a DayLists by hand and checks the printed document alone.
 */
#include "../cashregister/cashfixture.h"
#include "telefixture.h"

#include "../reports/documenttexts.h"
#include "followup/dayproductivity.h"

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace dayproductivity_dbtest {

namespace {

class DayProductivity : public TeleTest {
protected:
    // Deleting first keeps ProdutividadeRec at one row, so a second call replaces the delays.
    // Columns left out of v stay null, and a null delay leaves its list off.
    void delays(const db::Values& v)
    {
        db().exec(QStringLiteral("DELETE FROM ProdutividadeRec"));
        insert("ProdutividadeRec", v);
    }
    // Gera_Dados reads its staff filter from the same struct it fills, so code and receptionists
    // are set before the call. It returns a value only on failure; that is recorded with its
    // detail, but the test goes on with whatever the lists hold.
    DayLists generate(const QString& code = kEverybody, bool receptionists = false, const QDate& base = kToday)
    {
        DayLists l;
        l.code = code;
        l.receptionists = receptionists;
        const auto failed = Gera_Dados(db(), l, base);
        EXPECT_FALSE(failed) << (failed ? failed->detail.toStdString() : std::string());
        return l;
    }
    // Keeps the order and the repeats of the pending rows, so a comparison also catches a member
    // listed twice.
    static QStringList numbers(const DayLists& l, DayList list)
    {
        QStringList out;
        for (const PendingRow& r : l.pending[list])
            out << r.matricula;
        return out;
    }
    // The values in more are appended and do not replace the due day or the fee, so they should
    // name other columns, such as PLANOS.
    void defaulter(const QString& number, int dueDay, const char* fee = "001", const db::Values& more = {})
    {
        member(number, QStringLiteral("DEV ") + number.right(2),
            db::Values {
                { QStringLiteral("DIA_VENCIMENTO"), dueDay }, { QStringLiteral("MODALIDADE"), QString::fromLatin1(fee) } }
                + more);
        // An open period: no FINAL, begun on 2 January 2023 and reaching to 209912, so the due
        // dates used in these tests fall inside it.
        insert("EntradaSaida",
            { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("INICIAL"), QDate(2023, 1, 2) },
                { QStringLiteral("BOLSISTA"), QStringLiteral("N") }, { QStringLiteral("ANOMESI"), QStringLiteral("202301") },
                { QStringLiteral("ANOMESF"), QStringLiteral("209912") } });
    }
};

TEST_F(DayProductivity, FreshDatabaseRunsNoListAndPrintsNothing)
{
    const DayLists l = generate();
    // The run flags matter here: an empty pending list alone could not tell a list that was off
    // from one that found nobody.
    for (int i = 0; i < kDayLists; ++i) {
        EXPECT_FALSE(l.run[i]) << i;
        EXPECT_EQ(l.pendingCount(DayList(i)), 0) << i;
    }
    EXPECT_FALSE(l.anyPending());
    std::array<bool, kDayLists> all;
    // With every list ticked, it is the lack of pending rows that yields no document.
    all.fill(true);
    EXPECT_FALSE(dayListsDocument(l, all));
}

TEST_F(DayProductivity, AbsentDueOnTheDayOfTheLatestAccessUntilCalled)
{
    // Delay 5 looks at one single day, today minus 5. Members 2 and 3 stand a day to either side
    // of it and must both stay out, so the delay does not mean "that day or earlier".
    delays({ { QStringLiteral("Ausentes"), 5 } });
    const QDate due = kToday.addDays(-5);
    member(n(1), QStringLiteral("ANA"));
    // The access carries a time, 18:30, and must still match the due day by its date.
    access(n(1), due, QStringLiteral("L"), QTime(18, 30));
    member(n(2), QStringLiteral("BIA"));
    access(n(2), due.addDays(-1));
    member(n(3), QStringLiteral("CAIO"));
    access(n(3), due.addDays(1));
    member(n(4), QStringLiteral("DANI")); // came again afterwards
    access(n(4), due);
    access(n(4), due.addDays(2));
    member(n(5), QStringLiteral("EDU")); // reached for good long ago
    access(n(5), due);
    logRow("TeleAusentes", n(5), kContactMade, QDate(2024, 1, 5));
    // A scholarship holder stays out although his access fits the day.
    member(n(6), QStringLiteral("FABI"), { { QStringLiteral("BOLSISTA"), 1 } });
    access(n(6), due);

    DayLists l = generate();
    EXPECT_TRUE(l.run[Absent]);
    EXPECT_FALSE(l.run[Dropouts]);
    EXPECT_EQ(numbers(l, Absent), QStringList({ n(1) }));
    EXPECT_EQ(l.done[Absent], 0);

    // Called today, whatever the outcome: done, no longer pending.
    logRow("TeleAusentes", n(1), QStringLiteral("Deixei recado"), kToday);
    // A register opened for tomorrow does not move the day.
    insert("Caixa", { { QStringLiteral("DATAABERTURA"), kToday.addDays(1) } });
    // A message left is no contact made, yet logging it today moves the member from pending to
    // done. If tomorrow's register moved the day, the due day would become today minus 4, which is
    // member 3's, and he would turn up as pending.
    l = generate();
    EXPECT_EQ(l.pendingCount(Absent), 0);
    EXPECT_EQ(l.done[Absent], 1);
}

TEST_F(DayProductivity, ListsOfNewReturningDropoutsAndVisitorsWithTheStaffFilter)
{
    // The three delays of 1 look at yesterday, the visitors' delay at three days ago.
    delays({ { QStringLiteral("Evasao"), 1 }, { QStringLiteral("Novos"), 1 }, { QStringLiteral("Retornos"), 1 },
        { QStringLiteral("Visitantes"), 3 } });
    const QDate yesterday = kToday.addDays(-1);
    // Inclusion and registration on the same day make her new. USUARIO and RECEPCIONISTA hold
    // different codes so that the two staff filters below can be told apart.
    member(n(1), QStringLiteral("NOVA"),
        { { QStringLiteral("DATA_INCLUSAO"), yesterday },
            { QStringLiteral("DATA_CADASTRADO"), QDateTime(yesterday, QTime(9, 0)) },
            { QStringLiteral("USUARIO"), QStringLiteral("07") }, { QStringLiteral("RECEPCIONISTA"), QStringLiteral("03") } });
    // Registered yesterday but first included in 2022: the gap between the two dates puts him
    // among the returning and not the new.
    member(n(2), QStringLiteral("VOLTOU"),
        { { QStringLiteral("DATA_INCLUSAO"), QDate(2022, 2, 1) }, { QStringLiteral("DATA_CADASTRADO"), yesterday },
            { QStringLiteral("USUARIO"), QStringLiteral("01") } });
    insert("ALUNOS",
        { { QStringLiteral("MATRICULA"), n(3) }, { QStringLiteral("NOME"), QStringLiteral("SAIU") },
            { QStringLiteral("SAIDA"), yesterday }, { QStringLiteral("USUARIO"), QStringLiteral("07") } });
    const QDate visit = kToday.addDays(-3);
    // Each visitor is registered on the due day, so the call decides: never called (10) and a
    // message left yesterday (12) stay pending, while a call made today (13) is done.
    const auto visitor = [&](int i, const QVariant& called, const QVariant& status) {
        insert("Visitantes",
            { { QStringLiteral("MATRICULA"), n(i) }, { QStringLiteral("NOME"), QStringLiteral("VIS") },
                { QStringLiteral("DATA_CADASTRADO"), QDateTime(visit, QTime(17, 0)) }, { QStringLiteral("DATA_TELE"), called },
                { QStringLiteral("STATUS"), status }, { QStringLiteral("USUARIO"), QStringLiteral("07") } });
    };
    visitor(10, QVariant(QMetaType(QMetaType::QDateTime)), QVariant(QMetaType(QMetaType::QString)));
    visitor(11, QDateTime(yesterday, QTime(0, 0)), QVariant(QMetaType(QMetaType::QString))); // called, no outcome: not pending
    visitor(12, QDateTime(yesterday, QTime(0, 0)), QStringLiteral("Deixei recado"));
    visitor(13, QDateTime(kToday, QTime(0, 0)), QStringLiteral("Deixei recado"));

    DayLists l = generate();
    EXPECT_EQ(numbers(l, New), QStringList({ n(1) }));
    EXPECT_EQ(numbers(l, Returning), QStringList({ n(2) }));
    EXPECT_EQ(numbers(l, Dropouts), QStringList({ n(3) }));
    EXPECT_EQ(numbers(l, Visitors), QStringList({ n(10), n(12) }));
    // Counts visitor 13 alone; the calls of yesterday are not part of today's work.
    EXPECT_EQ(l.done[Visitors], 1);

    l = generate(QStringLiteral("07"));
    EXPECT_EQ(numbers(l, New), QStringList({ n(1) }));
    // Member 2 carries USUARIO 01, so filtering by 07 empties this list.
    EXPECT_EQ(numbers(l, Returning), QStringList());
    EXPECT_EQ(numbers(l, Dropouts), QStringList({ n(3) }));
    EXPECT_EQ(numbers(l, Visitors), QStringList({ n(10), n(12) }));
    // Per receptionist the receptionist column counts.
    l = generate(QStringLiteral("03"), true);
    EXPECT_EQ(numbers(l, New), QStringList({ n(1) }));
    // The visitors were stored without a receptionist, so none of them matches 03.
    EXPECT_EQ(numbers(l, Visitors), QStringList());
}

TEST_F(DayProductivity, DefaultersOfTheDueMonthWriteNoPeriodAndLeaveFreeAccessOut)
{
    insert("Mensalidades",
        { { QStringLiteral("CODIGO"), QStringLiteral("001") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MENSAL") },
            { QStringLiteral("ACESSOLIVRE"), 0 } });
    insert("Mensalidades",
        { { QStringLiteral("CODIGO"), QStringLiteral("003") }, { QStringLiteral("DESCRICAO"), QStringLiteral("LIVRE") },
            { QStringLiteral("ACESSOLIVRE"), 1 } });
    delays({ { QStringLiteral("Inadimplentes"), 2 } });
    const QDate due = kToday.addDays(-2);
    // Each of the four differs in one point: 1 owes, 2 has the free-access fee, 3 is due a day
    // later, and 4 has paid the due month, May 2024.
    defaulter(n(1), due.day());
    defaulter(n(2), due.day(), "003");
    defaulter(n(3), due.day() + 1);
    defaulter(n(4), due.day());
    insert("RECEB",
        { { QStringLiteral("MATRICULA"), n(4) }, { QStringLiteral("MES"), QStringLiteral("05") },
            { QStringLiteral("ANO"), QStringLiteral("2024") } });

    const QStringList periods = test::tableRows(db(), { QStringLiteral("EntradaSaida") });
    DayLists l = generate();
    // The one Inadimplentes delay switches on both lists. The plan list then stays empty because
    // none of these members has a plan.
    EXPECT_TRUE(l.run[DefaultersFee] && l.run[DefaultersPlan]);
    EXPECT_EQ(numbers(l, DefaultersFee), QStringList({ n(1) }));
    EXPECT_EQ(numbers(l, DefaultersPlan), QStringList());
    EXPECT_EQ(test::tableRows(db(), { QStringLiteral("EntradaSaida") }), periods);

    logRow("TeleInadimplentes", n(1), QStringLiteral("Número não atualizado"), kToday);
    l = generate();
    EXPECT_EQ(l.pendingCount(DefaultersFee), 0);
    EXPECT_EQ(l.done[DefaultersFee], 1);
}

TEST_F(DayProductivity, DefaultersLockedOnTheDueDateAreNotPending)
{
    insert("Mensalidades",
        { { QStringLiteral("CODIGO"), QStringLiteral("001") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MENSAL") },
            { QStringLiteral("ACESSOLIVRE"), 0 } });
    insert("Planos",
        { { QStringLiteral("CODIGO"), QStringLiteral("010") }, { QStringLiteral("DESCRICAO"), QStringLiteral("TRIMESTRAL") } });
    // Base 10/03/2024, delay 5: due on 05/03/2024, nothing paid for March.
    delays({ { QStringLiteral("Inadimplentes"), 5 } });
    // The lock is judged on the due date, 5 March. The second case covers it and clears the
    // member, although that lock ended before the base date of the 10th. The third covers the end
    // of the month but not the 5th, so the member stays pending.
    const struct {
        QDate from, to; // no lock when invalid
        bool pending;
    } cases[] = {
        { QDate(), QDate(), true },
        { QDate(2024, 3, 1), QDate(2024, 3, 7), false },
        { QDate(2024, 3, 20), QDate(2024, 3, 31), true },
    };
    QStringList pending;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        // With a fee and a plan each member qualifies for both lists, so one set of expected
        // numbers serves both checks.
        defaulter(n(i + 1), 5, "001", { { QStringLiteral("PLANOS"), QStringLiteral("010") } });
        if (c.from.isValid())
            insert("HistoricoTrancamento",
                { { QStringLiteral("MATRICULA"), n(i + 1) }, { QStringLiteral("TRANCAMENTO"), c.from },
                    { QStringLiteral("PRAZO"), c.to } });
        if (c.pending)
            pending << n(i + 1);
    }
    const DayLists l = generate(kEverybody, false, QDate(2024, 3, 10));
    EXPECT_EQ(numbers(l, DefaultersFee), pending);
    EXPECT_EQ(numbers(l, DefaultersPlan), pending);
}

TEST_F(DayProductivity, TheDelaysAsStoredAndAsTheListsTakeThem)
{
    delays({ { QStringLiteral("Ausentes"), 5 }, { QStringLiteral("Evasao"), 0 }, { QStringLiteral("Novos"), -1 },
        { QStringLiteral("Visitantes"), 3 } });
    const StoredDelays stored = readStoredDelays(db());
    const StoredDelays expected { 5, 0, -1, std::nullopt, 3, std::nullopt };
    EXPECT_EQ(stored, expected);
    // Null becomes 0 here, while -1 is handed on unchanged. Only the stored form tells a column
    // never set from one set to 0.
    EXPECT_EQ(readDelays(db()), (Delays { 5, 0, -1, 0, 3, 0 }));
    // No row at all: every list off.
    db().exec(QStringLiteral("DELETE FROM ProdutividadeRec"));
    EXPECT_EQ(readStoredDelays(db()), StoredDelays());
    EXPECT_EQ(readDelays(db()), Delays {});
}

// The lists write no membership period: a desk whose writes there are
// refused still gets them.
TEST_F(DayProductivity, DefaultersListedWhateverThePeriodsRefuse)
{
    insert("Mensalidades",
        { { QStringLiteral("CODIGO"), QStringLiteral("001") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MENSAL") },
            { QStringLiteral("ACESSOLIVRE"), 0 } });
    delays({ { QStringLiteral("Inadimplentes"), 2 } });
    defaulter(n(1), kToday.addDays(-2).day());
    // Started before the run, so that a refused write that was caught and merely logged would
    // still show.
    test::LoggedErrors logged;
    test::DbTest::schemaChanged();
    test::RefusedWrites refused(db(), QStringLiteral("EntradaSaida"), QStringLiteral("UPDATE"));
    DayLists l;
    EXPECT_FALSE(Gera_Dados(db(), l, kToday));
    EXPECT_EQ(numbers(l, DefaultersFee), QStringList({ n(1) }));
    EXPECT_TRUE(logged.lines().isEmpty());
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT MIN(ANOMESF) FROM EntradaSaida")).toString(), "209912");
}

TEST_F(DayProductivity, TheReportHasTheTickedListsWithPendingRowsPagedThrough)
{
    DayLists l;
    l.receptionists = true;
    // Sixty rows need more than one page, which gives the page numbering something to carry over
    // into the visitors' part.
    for (int i = 0; i < 60; ++i)
        l.pending[Absent].append(
            { n(i + 1), QStringLiteral("AUSENTE %1").arg(i + 1), QStringLiteral("01"), QStringLiteral("05") });
    l.pending[Visitors].append({ n(100), QStringLiteral("VISITANTE"), QStringLiteral("01"), QStringLiteral("06") });
    l.pending[DefaultersPlan].append({ n(200), QStringLiteral("DEVEDOR"), QStringLiteral("01"), QStringLiteral("07") });
    std::array<bool, kDayLists> ticked;
    ticked.fill(true);
    // The plan list has a pending row but no tick, while lists such as New are ticked but empty.
    // Neither kind may appear in the summaries: a list needs both a tick and a row to be printed.
    ticked[DefaultersFee] = ticked[DefaultersPlan] = false;
    const auto d = dayListsDocument(l, ticked);
    ASSERT_TRUE(d);
    test::keepPdf(*d, QStringLiteral("day-productivity.pdf"));
    EXPECT_EQ(d->title(), "Relatório Descriminado");
    const QStringList summaries = test::bandTexts(*d, QStringLiteral("summary"));
    EXPECT_EQ(summaries, QStringList({ "Total de Alunos Ausentes", "60", "Total de Visitantes", "1" }));
    const QStringList heads = test::bandTexts(*d, QStringLiteral("columnHeader"));
    EXPECT_TRUE(heads.contains(QStringLiteral("Recepcionista")));
    EXPECT_TRUE(test::bandTexts(*d, QStringLiteral("detail")).contains(QStringLiteral("06")));
    // Pages numbered through the parts.
    EXPECT_GE(d->pages().size(), 3);
    // The last footer must show the page count of the whole document; numbering begun again for
    // the visitors would stop short of it.
    EXPECT_TRUE(test::bandTexts(*d, QStringLiteral("pageFooter")).contains(QStringLiteral("Página: %1").arg(d->pages().size())));
    ticked.fill(false);
    EXPECT_FALSE(dayListsDocument(l, ticked));
}

} // namespace

} // namespace dayproductivity_dbtest

} // namespace qv::test
