/*
 * Tests the day's access list, the access report and the class statistics, from their queries up
 * to the windows and printed pages. Rows are seeded straight into the tables, and unit 7, set in
 * the fixture, decides which entries count as the desk's own. The list and report windows must
 * pass ABRE_TABELAS before they are used. For the report, one AccessChoices value picks the rows
 * through accessReportQuery and also the number of the layout that prints them. Tests of windows
 * that propose dates fix the clock first.
 */
#include "classes/access.h"
#include "classes/accesswindows.h"
#include "classtext.h"
#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace access_dbtest {

namespace {

// The day of the open register and of its entries. The list tests set no clock, so the list has to
// take its day from the register.
const QDate kDay(2024, 3, 15);

class AccessTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Makes this desk unit 7. Entries with unit 7 or with none are its own; those with 12
        // belong to another unit.
        db().exec(s("UPDATE Sacvar SET CLIENTE = 7"));
    }
    // TERMINO 1 marks a register as finished, 0 as still open.
    void openRegister(const QDate& day, bool finished = false)
    {
        db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), day }, { s("PDR"), 1 }, { s("TERMINO"), finished ? 1 : 0 } });
    }
    // The tables hold a time of day as a date and time on 30/12/1899, so 07:30 goes in as
    // 1899-12-30 07:30:00.
    static QDateTime at(int h, int m, int sec = 0) { return QDateTime(QDate(1899, 12, 30), QTime(h, m, sec)); }
    // Takes the connection as an argument, so a test can write an entry as another desk would,
    // over a second one.
    void today(db::Connection& c, const char* matricula, const char* nome, QTime t, const QDate& day = kDay)
    {
        db::insertRow(c, s("AcessoDia"),
            { { s("MATRICULA"), s(matricula) }, { s("NOME"), s(nome) }, { s("DATA"), day },
                { s("HORA"), QDateTime(QDate(1899, 12, 30), t) }, { s("STATUS"), s("L") } });
    }
    // Without a unit the column stays null, which the report treats as this unit's own entry. The
    // other defaults give the common case, an entry with status "L".
    void access(const char* matricula, const QDate& day, QTime t, const char* status = "L", QVariant filial = QVariant())
    {
        db::insertRow(db(), s("Acesso"),
            { { s("MATRICULA"), s(matricula) }, { s("DATA"), day }, { s("HORA"), QDateTime(QDate(1899, 12, 30), t) },
                { s("STATUS"), s(status) }, { s("CODIGO_FILIAL"), filial }, { s("OBS"), s("OBS") } });
    }
    // A null medical date means no evaluation on record, which the report counts as expired.
    void member(const char* matricula, const char* nome, QVariant medica = QVariant(), bool gympass = false)
    {
        db::insertRow(db(), s("ALUNOS"),
            { { s("MATRICULA"), s(matricula) }, { s("NOME"), s(nome) }, { s("DATA_MEDICA"), medica },
                { s("Gympass"), gympass ? 1 : 0 } });
    }
    // Reduces the rows to their numbers, so one comparison checks both who is listed and in what
    // order.
    static QStringList numbers(const QList<classes::AccessRow>& rows)
    {
        QStringList n;
        for (const auto& r : rows)
            n << r.matricula;
        return n;
    }
    // Runs the report's query and gives one text for each row, such as "02/03 0000000001", so a
    // single comparison covers day, member, repeats and order.
    QStringList reportRows(const classes::AccessChoices& c, const QString& column = s("MATRICULA"))
    {
        db::Query q = classes::accessReportQuery(db(), c);
        QStringList out;
        // The column DATA is not in each form of the query: the synthetic Gympass list leaves it
        // out. indexOf() is then -1 and the text is the bare number.
        while (q.next())
            out << (q.record().indexOf(s("DATA")) >= 0 ? q.date(s("DATA")).toString(s("dd/MM")) + u' ' + q.text(column)
                                                       : q.text(column));
        return out;
    }
    // A base that leaves nothing out by date or hour within March; a test then changes the fields
    // it is about. The final hour has no seconds, so the day ends at 23:59.
    classes::AccessChoices march() const
    {
        classes::AccessChoices c;
        c.from = QDate(2024, 3, 1);
        c.to = QDate(2024, 3, 31);
        c.hourFrom = QTime(0, 0);
        c.hourTo = QTime(23, 59);
        c.today = QDate(2024, 3, 31);
        return c;
    }

    GlobalsOverride state_;
};

// ---------------------------------------------------------------- today's list

TEST_F(AccessTest, TheListOpensOnlyWithAnOpenRegister)
{
    // The cases run in order on the same database, so each one finds the registers left by those
    // before it.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        bool opens;
    };
    const Case cases[] = {
        { "no register", [] {}, false },
        { "newest finished",
            [this] {
                // The older register is left open on purpose: it must not count, because the
                // newest one is finished.
                openRegister(kDay.addDays(-1));
                openRegister(kDay, true);
            },
            false },
        { "newest open",
            [this] {
                // The finished register of the previous case has the same date and would otherwise
                // compete with the open one.
                db().exec(s("DELETE FROM Caixa"));
                openRegister(kDay);
            },
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages().clear();
        c.setUp();
        classes::TFRMACESSOONLINE w(db());
        EXPECT_EQ(w.ABRE_TABELAS(), c.opens);
        EXPECT_EQ(messages().sawText(s("Por favor abrir o CAIXA !")), !c.opens);
    }
}

// Follows one window through the search by name, the search by number, a tick that brings a new
// row and the order by hour.
TEST_F(AccessTest, TheDaysListSearchesAndFollowsNewRows)
{
    openRegister(kDay);
    today(db(), "0000000123", "SILVIA", QTime(7, 10));
    today(db(), "0000000124", "SÍLVIO", QTime(9, 0));
    today(db(), "0000000005", "ANA", QTime(8, 0));
    // This row and the next must not show: one has the number 9999999999, the other belongs to the
    // day before. That leaves three of the five.
    today(db(), "9999999999", "CATRACA", QTime(8, 30));
    today(db(), "0000000123", "SILVIA", QTime(6, 0), kDay.addDays(-1));

    db().exec(s("UPDATE Sacvar SET PROCURAMATRICULANOME = 'Não'"));
    classes::TFRMACESSOONLINE w(db());
    ASSERT_TRUE(w.ABRE_TABELAS()); // name mode
    EXPECT_EQ(w.findChild<QLineEdit*>(s("EDTMATRICULA"))->maxLength(), 35);
    // The list starts in order of name, and the accent of SÍLVIO does not move it out of place.
    EXPECT_EQ(numbers(w.rows()), (QStringList { s("0000000005"), s("0000000123"), s("0000000124") }));
    // The grid shows each row as read, its time of day whole minutes, centred.
    const QAbstractItemModel* grid = w.findChild<QTableView*>(s("DBGALUNOS"))->model();
    ASSERT_EQ(grid->rowCount(), 3);
    QStringList shown;
    for (int column = 0; column < 4; ++column)
        shown << grid->index(0, column).data().toString();
    EXPECT_EQ(shown, (QStringList { s("0000000005"), s("ANA"), s("08:00"), s("L") }));
    EXPECT_EQ(grid->headerData(2, Qt::Horizontal).toString(), s("Hora"));
    EXPECT_EQ(grid->index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter | Qt::AlignVCenter));
    // "SIL" finds SÍLVIO as well as SILVIA: accents are set aside in the search.
    test::type(w, "EDTMATRICULA", s("SIL"));
    EXPECT_EQ(numbers(w.rows()), (QStringList { s("0000000123"), s("0000000124") }));

    // Clicking the panel changes to the search by number and drops the name filter, so the three
    // rows are back.
    test::click(w, "PNLMATRICULA");
    EXPECT_EQ(w.rows().size(), 3);
    // On Enter the number is filled to ten digits, "123" to 0000000123, and then has to match
    // whole.
    test::type(w, "EDTMATRICULA", s("123"));
    EXPECT_EQ(w.search(), s("0000000123"));
    EXPECT_EQ(numbers(w.rows()), QStringList { s("0000000123") });
    // Another key empties the search: a reload then finds nobody by number.
    QTest::keyClick(w.findChild<QLineEdit*>(s("EDTMATRICULA")), Qt::Key_4);
    EXPECT_TRUE(w.search().isEmpty());

    // Another desk's row shows at the next tick; nothing reloads while the count stands.
    auto other = openConnection();
    // Empties the search and reloads, so the window holds the whole day before the other desk
    // writes.
    w.findChild<QLineEdit*>(s("EDTMATRICULA"))->clear();
    w.ACESSOONLINE();
    today(*other, "0000000200", "BRUNO", QTime(10, 0));
    // The tick is called directly, so the test does not have to wait for the timer. Three rows
    // were loaded and the other desk added one.
    w.Timer1Timer();
    EXPECT_TRUE(numbers(w.rows()).contains(s("0000000200")));
    EXPECT_EQ(w.rows().size(), 4);

    // By hour the latest entry comes first: BRUNO at 10:00 at the top and SILVIA at 07:10 at the
    // bottom. The search edit is disabled meanwhile.
    QTest::mouseClick(w.findChild<QCheckBox*>(s("CBORDEM_HORA")), Qt::LeftButton);
    ASSERT_TRUE(w.findChild<QCheckBox*>(s("CBORDEM_HORA"))->isChecked());
    EXPECT_EQ(w.rows().first().matricula, s("0000000200"));
    EXPECT_EQ(w.rows().last().matricula, s("0000000123"));
    EXPECT_EQ(w.rows().last().hora, QTime(7, 10));
    EXPECT_FALSE(w.findChild<QLineEdit*>(s("EDTMATRICULA"))->isEnabled());
    test::screenshot(w, "acesso-online.png");

    // The poll counts the day through its index.
    if (engine() == db::Engine::SQLite) {
        // Only SQLite gives its plan in this form. The range runs from the day up to the next one
        // and leaves DATA bare; wrapped in a function, the column could not be looked up through a
        // plain index.
        db::Query q(db(),
            s("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM AcessoDia WHERE ") + db().dialect().dayRange(s("DATA"), s(":A"), s(":B")));
        q.bind(s(":A"), kDay).bind(s(":B"), kDay.addDays(1)).exec();
        QString detail;
        while (q.next())
            detail += q.text(s("detail"));
        EXPECT_TRUE(detail.contains(s("IX_AcessoDia_DATA"))) << detail.toStdString();
    }
}

// ---------------------------------------------------------------- the access report

TEST_F(AccessTest, TheReportWindowProposesTheMonthAndEveryHour)
{
    // Set before the window is built, because the period it proposes runs from the first of the
    // month to today: 01/03 to 15/03.
    ClockOverride clock(QDate(2024, 3, 15));
    classes::TFRMRECONTROLEACESSO w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    EXPECT_EQ(w.findChild<QLineEdit*>(s("EDTDATAINICIAL"))->text(), s("01/03/2024"));
    EXPECT_EQ(w.findChild<QLineEdit*>(s("EDTDATAFINAL"))->text(), s("15/03/2024"));
    EXPECT_EQ(w.findChild<QLineEdit*>(s("EDTHORA_INICIAL"))->text(), s("00:00"));
    EXPECT_EQ(w.findChild<QLineEdit*>(s("EDTHORA_FINAL"))->text(), s("23:59"));
    // "7.3" is 07:30; a final hour before the initial one is refused.
    w.findChild<QLineEdit*>(s("EDTHORA_INICIAL"))->clear();
    test::type(w, "EDTHORA_INICIAL", s("7.3"));
    EXPECT_EQ(w.findChild<QLineEdit*>(s("EDTHORA_INICIAL"))->text(), s("07:30"));
    // Put without Enter, so the check has to be made by the run itself: 07:00 is before the 07:30
    // above, and nothing is printed.
    w.findChild<QLineEdit*>(s("EDTHORA_FINAL"))->setText(s("07:00"));
    report::OutputOverride out;
    w.VIDEO_IMPRESSORA(s("V"));
    EXPECT_EQ(messages().shown().last().detail, s("Hora Final Menor que Hora inicial!"));
    EXPECT_TRUE(out->jobs.empty());

    // Empty codes cover every member.
    member("0000000001", "ANA");
    // The code edits are left alone, so the range must take in both the low number and the higher
    // one.
    member("0000000009", "ZECA");
    access("0000000001", QDate(2024, 3, 2), QTime(8, 0));
    access("0000000009", QDate(2024, 3, 2), QTime(9, 0));
    // The refused hours are still in the edits and would stop this run as well.
    w.findChild<QLineEdit*>(s("EDTHORA_FINAL"))->setText(s("23:59"));
    w.findChild<QLineEdit*>(s("EDTHORA_INICIAL"))->setText(s("00:00"));
    w.VIDEO_IMPRESSORA(s("V"));
    ASSERT_EQ(out->jobs.size(), 1u);
    const QStringList texts = out->last().texts();
    EXPECT_TRUE(texts.contains(s("0000000001")) && texts.contains(s("0000000009")));
    // The range starts over after a run.
    EXPECT_TRUE(w.choices().firstCode.isEmpty());
    test::savePdf(out->last(), "acesso-alunos.pdf");
    test::screenshot(w, "acesso-relatorio.png");
}

// The same few entries are read under different choices, and each expected list follows from the
// unit, status and day given here.
TEST_F(AccessTest, UnitsSituationsAndTheSyntheticLists)
{
    member("0000000001", "BETO");
    member("0000000002", "ANA", QVariant(), true);
    const QDate d2(2024, 3, 2), d3(2024, 3, 3);
    access("0000000001", d2, QTime(8, 0)); // NULL unit: this one
    access("0000000001", d2, QTime(18, 0), "L", 7.0); // this unit
    access("0000000001", d3, QTime(8, 0), "S", 7.0);
    access("0000000002", d2, QTime(7, 0));
    access("0000000002", d3, QTime(7, 0));
    access("0000000003", d2, QTime(7, 30), "L", 12.0); // another unit's member
    access("0000000001", QDate(2024, 4, 1), QTime(8, 0)); // out of the period

    // Five of the seven entries remain: the one of unit 12 and the one in April fall out. They
    // come by day and then by number, and a member who entered twice on a day is listed twice.
    classes::AccessChoices c = march();
    EXPECT_EQ(reportRows(c),
        (QStringList {
            s("02/03 0000000001"), s("02/03 0000000001"), s("02/03 0000000002"), s("03/03 0000000001"), s("03/03 0000000002") }));
    // Turns the choice of unit round: only the entry of unit 12 is listed.
    c.kind = classes::AccessKind::Branch;
    EXPECT_EQ(reportRows(c), QStringList { s("02/03 0000000003") });

    c.kind = classes::AccessKind::Member;
    // Synthetic gives one line for each member and day, so the two entries of member 1 on 02/03
    // become one. Status "L" drops that member's "S" entry on 03/03, and by name ANA (2) comes
    // before BETO (1).
    c.synthetic = true;
    c.status = s("L");
    c.order = classes::AccessOrder::Name; // a distinct list ordered by what it selects, on both engines
    EXPECT_EQ(reportRows(c), (QStringList { s("02/03 0000000002"), s("02/03 0000000001"), s("03/03 0000000002") }));
    // Here the list goes down to one line for each member: ANA entered on two days but appears
    // once, without a date.
    c.gympass = true;
    EXPECT_EQ(reportRows(c), QStringList { s("0000000002") });
    c.order = classes::AccessOrder::Hour;
    EXPECT_EQ(reportRows(c), QStringList { s("0000000002") });

    // The hours are compared by time of day.
    c = march();
    // Only the 07:00 entries of member 2 fall within this hour, on both days. The 07:30 one
    // belongs to unit 12 and stays out.
    c.hourFrom = QTime(7, 0);
    c.hourTo = QTime(7, 59);
    EXPECT_EQ(reportRows(c), (QStringList { s("02/03 0000000002"), s("03/03 0000000002") }));

    report::OutputOverride out;
    for (int layout : { 1, 3, 4 }) {
        // The choices are made to fit the layout wanted: detailed for 1, synthetic for 3, another
        // unit's entries for 4. The assert below keeps the number and the choices in step, since
        // the layout has to suit the columns its query returns.
        classes::AccessChoices l = march();
        l.kind = layout == 4 ? classes::AccessKind::Branch : classes::AccessKind::Member;
        l.synthetic = layout == 3;
        db::Query q = classes::accessReportQuery(db(), l);
        ASSERT_EQ(classes::accessLayoutNumber(l), layout);
        auto r = classes::TFRMREIMPCONTROLEACESSO(layout, l, s("01/03/2024"), s("31/03/2024"), s("00:00"), s("23:59"));
        const auto doc = reportwindow::layoutRows(*r, q, true);
        ASSERT_TRUE(doc);
        const QStringList texts = doc->texts();
        EXPECT_TRUE(texts.contains(s("Total de Aluno(s) no Período : "))) << layout;
        if (layout == 1) {
            EXPECT_TRUE(texts.contains(s("02/03/2024")));
            // The five entries fall on two days, which gives two day totals and a final figure of
            // 5.
            EXPECT_EQ(texts.count(s("Total de Aluno(s) na Data : ")), 2);
            EXPECT_TRUE(texts.contains(s("5")));
        }
        test::savePdf(*doc, QStringLiteral("acesso-layout%1.pdf").arg(layout).toLatin1().constData());
    }
}

// Six months back from 31/08/2024 is 29/02/2024, the last day of that month. ANA, evaluated on
// 28/02, is expired; BIA, on 29/02 itself, is still within the term; CAIO has no evaluation and
// counts as expired.
TEST_F(AccessTest, ExpiredMedicalEvaluationCountsBackTheMonths)
{
    db().exec(s("UPDATE Sacvar SET PRAZOAVALMED = 6"));
    member("0000000001", "ANA", QDate(2024, 2, 28));
    member("0000000002", "BIA", QDate(2024, 2, 29));
    member("0000000003", "CAIO");
    for (const char* m : { "0000000001", "0000000002", "0000000003" })
        access(m, QDate(2024, 8, 5), QTime(8, 0));
    classes::AccessChoices c = march();
    c.from = QDate(2024, 8, 1);
    c.to = QDate(2024, 8, 31);
    // The term is counted back from this date, not from the clock or from the day of the entry.
    c.today = QDate(2024, 8, 31);
    c.expired = classes::ExpiredEvaluation::Medical;
    EXPECT_EQ(reportRows(c), (QStringList { s("05/08 0000000001"), s("05/08 0000000003") }));
    // Visitors come from a table of their own. The choice of expired evaluations is still set, yet
    // it does not hold V1 back.
    c.kind = classes::AccessKind::Visitor;
    db::insertRow(db(), s("AcessoVisitantes"),
        { { s("MATRICULA"), s("V1") }, { s("DATA"), QDate(2024, 8, 6) }, { s("HORA"), at(10, 0, 5) }, { s("NOME"), s("VISITA") },
            { s("USUARIO"), s("07") } });
    EXPECT_EQ(reportRows(c), QStringList { s("06/08 V1") });
}

// ---------------------------------------------------------------- class statistics

class ClassStatistics : public AccessTest {
protected:
    void SetUp() override
    {
        // Must run first: it prepares the database and sets the unit before the rows are added.
        AccessTest::SetUp();
        // T1 meets on Mondays and Wednesdays from 07:30 to 08:30. Its Wednesdays get no entries,
        // and neither does T2.
        db::insertRow(db(), s("Turma"),
            { { s("CODIGO"), s("T1") }, { s("DESCRICAO"), s("SPINNING") }, { s("HORA_INICIAL"), at(7, 30) },
                { s("HORA_FINAL"), at(8, 30) }, { s("SEG"), 1 }, { s("QUA"), 1 } });
        db::insertRow(db(), s("Turma"),
            { { s("CODIGO"), s("T2") }, { s("DESCRICAO"), s("VAZIA") }, { s("HORA_INICIAL"), at(18, 0) },
                { s("HORA_FINAL"), at(19, 0) }, { s("TER"), 1 } });
        paid("0000000001", "02");
        paid("0000000002", "02");
        paid("0000000003", "01"); // another month
        // 5 entries on each of the 4 Mondays of February 2024.
        for (int day : { 5, 12, 19, 26 }) {
            // Entries are counted, not members: three by member 1 and two by member 2 make 5 for
            // each Monday. The hours counted are wider than the class itself, since 07:10 and
            // 08:59 are in while 09:00 is out.
            for (int i = 0; i < 3; ++i)
                access("0000000001", QDate(2024, 2, day), QTime(7, 10 + i));
            access("0000000002", QDate(2024, 2, day), QTime(8, 59));
            access("0000000002", QDate(2024, 2, day), QTime(8, 0));
            access("0000000002", QDate(2024, 2, day), QTime(9, 0)); // after the hour
            access("0000000003", QDate(2024, 2, day), QTime(7, 45)); // not paid for February
        }
        access("0000000001", QDate(2024, 2, 6), QTime(7, 45)); // a Tuesday: no meeting
    }
    // The month is text with two digits, as in "02". An entry counts for the class only if its
    // member has such a row for that month.
    void paid(const char* matricula, const char* month)
    {
        db::insertRow(db(), s("RECEB"),
            { { s("MATRICULA"), s(matricula) }, { s("MES"), s(month) }, { s("ANO"), s("2024") }, { s("TURMA_C"), s("T1") } });
    }
    // Reads a cell by column name. A name that is not among the columns gives the index -1, for
    // which value() returns an invalid QVariant, so it would look like an empty cell.
    static QVariant value(const QVariantList& row, const char* column)
    {
        return row.value(classes::statisticsColumns().indexOf(s(column)));
    }
};

// Four Mondays with 5 entries each make 20, and 20 over 4 days gives an average of 5.
TEST_F(ClassStatistics, EntriesPerMeetingDay)
{
    const auto rows = classes::RELATORIO_TURMAS(db(), QString(), QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_EQ(rows.size(), 1); // T2 has no entries: no line
    const QVariantList& r = rows.first();
    EXPECT_EQ(value(r, "Turma").toString(), s("T1"));
    EXPECT_EQ(value(r, "QTD_ALUNOS_SEG").toInt(), 20);
    EXPECT_EQ(value(r, "QTD_DIAS_SEG").toInt(), 4);
    EXPECT_DOUBLE_EQ(value(r, "MEDIA_SEG").toDouble(), 5.0);
    // Monday is the only meeting day with entries, so the figures of the whole class equal
    // Monday's.
    EXPECT_EQ(value(r, "QTD_ALUNOS_TUR").toInt(), 20);
    EXPECT_EQ(value(r, "QTD_DIAS_TUR").toInt(), 4);
    EXPECT_DOUBLE_EQ(value(r, "MEDIA_TUR").toDouble(), 5.0);
    // T1 does meet on Wednesdays, but without entries the cells stay null and do not become 0.
    for (const char* c : { "QTD_ALUNOS_QUA", "QTD_DIAS_QUA", "MEDIA_QUA", "QTD_ALUNOS_TEC", "QTD_ALUNO_DOM" })
        EXPECT_TRUE(value(r, c).isNull()) << c;
    EXPECT_EQ(classes::statisticsColumns().size(), 28);

    // One class alone, and two desks at once each with their own figures.
    auto other = openConnection();
    const auto mine = classes::RELATORIO_TURMAS(db(), s("T1"), QDate(2024, 2, 1), QDate(2024, 2, 29));
    // The single day 05/02 must give 5 entries and one day, while the other connection keeps its
    // 20 for the month.
    const auto theirs = classes::RELATORIO_TURMAS(*other, s("T1"), QDate(2024, 2, 5), QDate(2024, 2, 5));
    ASSERT_EQ(mine.size(), 1);
    ASSERT_EQ(theirs.size(), 1);
    EXPECT_EQ(value(mine.first(), "QTD_ALUNOS_SEG").toInt(), 20);
    EXPECT_EQ(value(theirs.first(), "QTD_ALUNOS_SEG").toInt(), 5);
    EXPECT_EQ(value(theirs.first(), "QTD_DIAS_SEG").toInt(), 1);
}

TEST_F(ClassStatistics, TheWindowRefusesPeriodsAndPrints)
{
    ClockOverride clock(QDate(2024, 2, 29));
    classes::TFRMREGESTORESTATISTICAFREQUENCIATURMAS w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    // The two classes and one entry more.
    EXPECT_EQ(w.findChild<QComboBox*>(s("CBTURMA"))->count(), 3);
    report::OutputOverride out;
    auto* first = w.findChild<QLineEdit*>(s("EDTDATAINICIAL"));
    auto* last = w.findChild<QLineEdit*>(s("EDTDATAFINAL"));
    struct Case {
        const char* from;
        const char* to;
        const char* detail;
    };
    // The first period runs backwards. The second is in order but crosses from January into
    // February, so only the rule of a single month can refuse it.
    for (const Case& c : { Case { "10/02/2024", "09/02/2024", "Data final Menor que Data inicial" },
             Case { "25/01/2024", "05/02/2024", "Período somente no mesmo mês" } }) {
        first->setText(s(c.from));
        last->setText(s(c.to));
        w.VIDEO_IMPRESSORA(s("V"));
        EXPECT_EQ(messages().shown().last().text, s("Intervalo Inválido !"));
        EXPECT_EQ(messages().shown().last().detail, s(c.detail));
        // A refusal empties the final date. The slashes may remain in the edit, so they are taken
        // out before checking that nothing else is left.
        EXPECT_TRUE(last->text().remove(u'/').trimmed().isEmpty());
    }
    EXPECT_TRUE(out->jobs.empty());
    // Both dates are put again: the last refusal left 25/01 in the first edit and nothing in the
    // second.
    first->setText(s("01/02/2024"));
    last->setText(s("29/02/2024"));
    w.VIDEO_IMPRESSORA(s("V"));
    ASSERT_EQ(out->jobs.size(), 1u);
    const QStringList texts = out->last().texts();
    // These cover the headings and the figures worked out above: the 20 entries and the hours of
    // T1.
    for (const char* t : { "Segunda", "Período", "T1", "20", "07:30", "08:30", "Média" })
        EXPECT_TRUE(texts.contains(s(t))) << t;
    test::savePdf(out->last(), "estatistica-turmas.pdf");
    test::screenshot(w, "estatistica-turmas.png");
}

} // namespace

} // namespace access_dbtest

} // namespace qv::test
