/*
 * Tests the marking of members as present in their groups, the month's attendance report and the
 * calendar of a day, first through the functions and then through the windows with mouse and keys.
 * Groups are rows of Turma, members name their groups in the TURMA_ columns, and a mark is a row
 * of FrequenciaTurma. Marking asks before it writes or removes, so a test queues its answer before
 * the call or key that brings the question up. Two tests put a real message box in place of the
 * scripted one for the first question, to check the time at which keys may answer it.
 */
#include "askeddesks.h"
#include "classes/attendancewindow.h"
#include "classes/groupattendance.h"
#include "classtext.h"
#include "core/clock.h"
#include "core/globals.h"
#include "members/memberlistgrid.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "platform/ui/messagebox.h"
#include "support/dbfixture.h"
#include "support/hang.h"
#include "support/messages.h"
#include "support/plans.h"
#include "support/widgets.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyleHints>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace groupattendance_dbtest {

namespace {

// A Tuesday, while G1 meets on Monday, Wednesday and Friday. Marks in G1 on this day are still
// expected to succeed, so marking does not ask whether the group meets that day.
const QDate kCashDay(2024, 3, 12);

class GroupAttendanceTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().USUARIO_ATUAL = s("07");
        addGroup("G1", "TRES DIAS", 20, "0000000100", { "SEG", "QUA", "SEX" });
        // G2 has no teacher, which is enough for a mark in it to be refused even when the member
        // belongs to it.
        addGroup("G2", "SEM PROF", 20, nullptr, { "SAB" });
        db::insertRow(db(), s("Funcionarios"), { { s("MATRICULA"), s("0000000100") }, { s("NOME"), s("PROF ANA") } });
    }
    void addGroup(const char* code, const char* name, int places, const char* teacher, std::initializer_list<const char*> days,
        QTime start = QTime(7, 0))
    {
        // The start is stored as a time on 30 December 1899. Teacher and weekday columns are added
        // only when given, so a group without a teacher has no value written there at all.
        db::Values row { { s("CODIGO"), s(code) }, { s("DESCRICAO"), s(name) }, { s("MAXIMO"), places }, { s("FILIAL"), s("01") },
            { s("HORA_INICIAL"), QDateTime(QDate(1899, 12, 30), start) } };
        if (teacher)
            row.append({ s("CODIGO_PROF"), s(teacher) });
        for (const char* d : days)
            row.append({ s(d), 1 });
        db::insertRow(db(), s("Turma"), row);
    }
    // A member in both member tables, in the groups given from TURMA_A on, or in one column.
    void addMember(const char* matricula, const char* nome, const QString& column, const char* group, bool left = false)
    {
        // The order matters: the row goes to AlunosAtivos first and the leaving date is added
        // after that, so only ALUNOS knows that the member has left.
        db::Values row { { s("MATRICULA"), s(matricula) }, { s("NOME"), s(nome) } };
        if (group)
            row.append({ column, s(group) });
        db::insertRow(db(), s("AlunosAtivos"), row);
        if (left)
            row.append({ s("SAIDA"), QDate(2024, 1, 1) });
        db::insertRow(db(), s("ALUNOS"), row);
    }
    void addPresence(const char* group, const QDate& day, const QString& matricula, const char* teacher = "0000000100")
    {
        // Written straight to the table, past the checks for enrolment and places, so a test can
        // fill a group with numbers that belong to no member. The description is the same whatever
        // the group.
        db::insertRow(db(), s("FrequenciaTurma"),
            { { s("Turma"), s(group) }, { s("Data"), day }, { s("Matricula"), matricula }, { s("Codigo_Professor"), s(teacher) },
                { s("Descricao_Turma"), s("TRES DIAS") }, { s("Usuario"), s("07") } });
    }
    classes::ClassGroup group(const char* code)
    {
        // The group is read back as the program reads it, not built by hand. An unknown code
        // records a failure and gives an empty group, and the test goes on.
        for (const classes::ClassGroup& g : classes::classGroups(db()))
            if (g.code == s(code))
                return g;
        ADD_FAILURE() << code;
        return {};
    }
    classes::Attendance mark(const char* matricula, const char* g, bool perReceptionist = false)
    {
        // Each call starts with a new GroupAttendance, so nothing one mark has learnt carries over
        // to the next. The receptionist "05" is passed every time, and the flag decides whether it
        // is stored.
        classes::GroupAttendance a(db(), perReceptionist, kCashDay);
        return a.mark(s(matricula), group(g), s("05"));
    }
    int present(const char* matricula)
    {
        // Counts the member's marks over all groups and days, so an expected 2 may be one of today
        // and one of yesterday.
        return db().scalar(s("SELECT COUNT(*) FROM FrequenciaTurma WHERE Matricula = :M"), { { s(":M"), s(matricula) } }).toInt();
    }
    static QString lastText() { return messages().shown().isEmpty() ? QString() : messages().shown().last().text; }
    static QString lastDetail() { return messages().shown().isEmpty() ? QString() : messages().shown().last().detail; }

    GlobalsOverride state_;
};

TEST_F(GroupAttendanceTest, EnrolmentTeacherAndTheReceptionistStamp)
{
    // ANA belongs to G1 through TURMA_F and DORA, further down, through TURMA_C, so the search for
    // the enrolment must go past the first column.
    addMember("0000000001", "ANA", s("TURMA_F"), "G1");
    addMember("0000000002", "BIA", s("TURMA_A"), nullptr);
    addMember("0000000003", "CAIO", s("TURMA_A"), "G2");
    messages().answer(IDYES);
    EXPECT_EQ(mark("0000000001", "G1"), classes::Attendance::Marked);
    EXPECT_EQ(messages().shown().last().detail, s("ANA"));
    {
        db::Query q(db(), s("SELECT * FROM FrequenciaTurma"));
        ASSERT_TRUE(q.first());
        // The day written is the one handed to GroupAttendance, not the computer's.
        EXPECT_EQ(q.date(s("Data")), kCashDay);
        EXPECT_EQ(q.text(s("Codigo_Professor")), s("0000000100"));
        EXPECT_EQ(q.integer(s("Maximo_Alunos")), 20);
        EXPECT_EQ(q.text(s("Filial")), s("01"));
        // "05" was handed over here too, but without the flag the column stays empty. DORA's mark,
        // made with the flag, has it.
        EXPECT_TRUE(q.text(s("Recepcionista")).isEmpty());
    }

    // BIA is in no group, and CAIO is in a group without a teacher. Both are stopped with the same
    // kind of message but a different detail, and no answer is queued for either.
    EXPECT_EQ(mark("0000000002", "G1"), classes::Attendance::Stopped);
    EXPECT_EQ(lastText(), s("Aluno não pertence a essa Turma"));
    EXPECT_EQ(lastDetail(), s("Aluno sem Acesso !"));
    EXPECT_EQ(mark("0000000003", "G2"), classes::Attendance::Stopped);
    EXPECT_EQ(lastDetail(), s("Turma sem professor !"));

    addMember("0000000004", "DORA", s("TURMA_C"), "G1");
    messages().answer(IDYES);
    EXPECT_EQ(mark("0000000004", "G1", true), classes::Attendance::Marked);
    EXPECT_EQ(db().scalar(s("SELECT Recepcionista FROM FrequenciaTurma WHERE Matricula = '0000000004'")).toString(), s("05"));
}

TEST_F(GroupAttendanceTest, AFullGroupAndAMemberAlreadyPresent)
{
    addMember("0000000001", "ANA", s("TURMA_A"), "G1");
    // Fills all 20 places with the numbers 9000000000 to 9000000019. The leading 9 lets the DELETE
    // below take just these away.
    for (int i = 0; i < 20; ++i)
        addPresence("G1", kCashDay, QStringLiteral("9%1").arg(i, 9, 10, QChar(u'0')));
    // A mark of the day before takes no place today and must outlive the removal at the end of the
    // test.
    addPresence("G1", kCashDay.addDays(-1), s("0000000001"));
    EXPECT_EQ(mark("0000000001", "G1"), classes::Attendance::Stopped);
    EXPECT_EQ(lastText(), s("Turma sem vaga !"));
    EXPECT_EQ(present("0000000001"), 1);

    db().exec(s("DELETE FROM FrequenciaTurma WHERE Matricula LIKE '9%'"));
    addPresence("G1", kCashDay, s("0000000001"));
    messages().answer(IDNO);
    EXPECT_EQ(mark("0000000001", "G1"), classes::Attendance::Kept);
    EXPECT_EQ(lastText(), s("Aluno já agendado na Turma"));
    EXPECT_EQ(lastDetail(), s("Deseja Excluir agendamento ?\n\r0000000001 - ANA"));
    // Yesterday's mark and today's: after a No both stay, and after the Yes below only yesterday's
    // does.
    EXPECT_EQ(present("0000000001"), 2);
    messages().answer(IDYES);
    EXPECT_EQ(mark("0000000001", "G1"), classes::Attendance::Removed);
    EXPECT_EQ(present("0000000001"), 1); // the other day's stays
}

// Two desks mark the last place of a group's day, each past its places
// check before either writes: one mark, the other desk told it is full.
TEST_F(GroupAttendanceTest, TheLastPlaceOfTheDayMarkedFromTwoDesksAtOnce)
{
    addMember("0000000001", "ANA", s("TURMA_A"), "G1");
    addMember("0000000002", "BIA", s("TURMA_B"), "G1");
    // 19 of the 20 places are taken, so exactly one of the two marks can fit.
    for (int i = 0; i < 19; ++i)
        addPresence("G1", kCashDay, QStringLiteral("9%1").arg(i, 9, 10, QChar(u'0')));
    // Read once, before the desks start, and used by both. Each desk makes its own GroupAttendance
    // on its own connection, as two workstations would.
    const classes::ClassGroup g1 = group("G1");
    classes::Attendance done[2];
    qv::test::twoDesksAsked(link(), s("Agendar Aluno(a) ?"), [&](int desk, db::Connection& c) {
        classes::GroupAttendance a(c, false, kCashDay);
        // Desks are numbered from 1 and the array from 0.
        done[desk - 1] = a.mark(desk == 1 ? s("0000000001") : s("0000000002"), g1, QString());
    });
    // Which desk gets the place is not fixed, so the outcomes are counted and not looked up by
    // desk.
    EXPECT_EQ(std::count(std::begin(done), std::end(done), classes::Attendance::Marked), 1);
    EXPECT_EQ(std::count(std::begin(done), std::end(done), classes::Attendance::Stopped), 1);
    EXPECT_EQ(messages().count(s("Turma sem vaga !")), 1);
    // 20 and not 21: the second desk must find the group full when it comes to write, though its
    // earlier check had passed.
    EXPECT_EQ(classes::presentIn(db(), s("G1"), kCashDay), 20);
}

// Two desks mark the same member in the same group's day, each past its
// check of the member before either writes: one row, the other desk told
// the member is there already.
TEST_F(GroupAttendanceTest, TheSameMemberMarkedFromTwoDesksAtOnce)
{
    addMember("0000000001", "ANA", s("TURMA_A"), "G1");
    // G1 has plenty of room here, so the second desk can only be stopped by the mark that is
    // already there.
    const classes::ClassGroup g1 = group("G1");
    classes::Attendance done[2];
    qv::test::twoDesksAsked(link(), s("Agendar Aluno(a) ?"), [&](int desk, db::Connection& c) {
        classes::GroupAttendance a(c, false, kCashDay);
        done[desk - 1] = a.mark(s("0000000001"), g1, QString());
    });
    EXPECT_EQ(std::count(std::begin(done), std::end(done), classes::Attendance::Marked), 1);
    // The text is that of the usual question about a marked member, but the outcome is Stopped,
    // neither Kept nor Removed: the second desk does not take the first one's mark away.
    EXPECT_EQ(std::count(std::begin(done), std::end(done), classes::Attendance::Stopped), 1);
    EXPECT_EQ(messages().count(s("Aluno já agendado na Turma")), 1);
    EXPECT_EQ(present("0000000001"), 1);
}

TEST_F(GroupAttendanceTest, TheMonthReport)
{
    addGroup("G3", "PILATES", 20, "0000000100", { "TER" });
    addMember("0000000001", "ANA", s("TURMA_A"), "G1");
    addMember("0000000002", "BIA", s("TURMA_A"), "G3");
    // Two days inside February 2024 and one just outside at each end. The 29th exists in that leap
    // year and must count, so ANA's total is 2.
    for (const QDate& d : { QDate(2024, 1, 31), QDate(2024, 2, 1), QDate(2024, 2, 29), QDate(2024, 3, 1) })
        addPresence("G1", d, s("0000000001"));
    addPresence("G3", QDate(2024, 2, 10), s("0000000002"));
    addPresence("G3", QDate(2024, 2, 11), s("0000000002"), "0000000999"); // a teacher not registered
    // BIA has two marks in the month, but the row expected for her counts 1, since the mark with
    // the unregistered teacher is left out.
    db::Query q = classes::attendanceOfMonth(db(), s("9999999"), 2, 2024);
    QStringList rows;
    while (q.next())
        rows << q.text(s("TURMA")) + u' ' + q.text(s("ALUNO")) + u' ' + q.text(s("PROFESSOR")) + u' '
                + QString::number(q.integer(s("Frequencia")));
    EXPECT_EQ(rows, (QStringList { s("G1 ANA PROF ANA 2"), s("G3 BIA PROF ANA 1") }));

    report::OutputOverride output;
    classes::TFRMRELATORIOFREQUENCIATURMAS w(db(), classes::classGroups(db()), kCashDay, false);
    // The month offered at first is that of the date given to the window, 12 March 2024.
    EXPECT_EQ(w.findChild<QLineEdit*>(s("EDTCOMPETENCIA"))->text(), s("03/2024"));
    // There is no month 13: the window tells it and no job reaches the output.
    w.findChild<QLineEdit*>(s("EDTCOMPETENCIA"))->setText(s("13/2024"));
    w.VIDEO_IMPRESSORA(s("V"));
    EXPECT_EQ(lastDetail(), s("Competência - Mês/Ano !"));
    EXPECT_TRUE(output->jobs.empty());
    w.findChild<QLineEdit*>(s("EDTCOMPETENCIA"))->setText(s("02/2024"));
    w.VIDEO_IMPRESSORA(s("V"));
    ASSERT_EQ(output->jobs.size(), 1u);
    const QStringList texts = output->last().texts();
    // One total for each group with marks in the month, G1 and G3. G2 has none and gets none.
    EXPECT_EQ(texts.count(s("Total de Aluno(s) por Turma : ")), 2);
    EXPECT_TRUE(texts.contains(s("Usuário")));
    const QByteArray folder = qgetenv("QV_SCREENS");
    if (!folder.isEmpty())
        (void)report::writePdf(output->last(), QDir(QString::fromLocal8Bit(folder)).filePath(s("attendance.pdf")));
}

TEST_F(GroupAttendanceTest, TheCalendarOfADay)
{
    const QDate saturday(2024, 3, 16);
    // S1 and S0 start at the same time and S1 is added first, yet S0 is listed first: equal times
    // are ordered by code. S9 starts earlier and would lead the list, but it has no members and is
    // left out, as is G2.
    addGroup("S1", "SABADO CHEIO", 10, "0000000100", { "SAB" }, QTime(7, 0));
    addGroup("S0", "SABADO CEDO", 10, "0000000100", { "SAB" }, QTime(7, 0));
    addGroup("S9", "SABADO VAZIO", 10, "0000000100", { "SAB" }, QTime(6, 0));
    // The byte array made here lives until the call returns, so the pointer into it is good for
    // the whole of addMember.
    for (int i = 0; i < 12; ++i)
        addMember(QStringLiteral("1%1").arg(i, 9, 10, QChar(u'0')).toLatin1().constData(), "M", s("TURMA_B"), "S1");
    // Left out because of the leaving date in ALUNOS. Counted, this member would make S1's last
    // line -3 instead of -2.
    addMember("0000000050", "SAIU", s("TURMA_A"), "S1", true);
    addMember("0000000051", "ZECA", s("TURMA_D"), "S0");
    addMember("0000000052", "SEGUNDA", s("TURMA_A"), "G1");
    const QList<classes::CalendarRow> rows = classes::calendarRows(db(), saturday);
    // S0 gives 3 rows, its heading, one member and the total; S1 gives 14, its heading, 12 members
    // and the total.
    ASSERT_EQ(rows.size(), 3 + 14);
    EXPECT_EQ(rows[0].time, s("07:00"));
    EXPECT_EQ(rows[0].text, s("S0 - SABADO CEDO"));
    EXPECT_EQ(rows[1].text, s("0000000051 - ZECA"));
    // 10 places less 1 member. The figure may go below zero: S1 has 12 members for 10 places and
    // ends at -2.
    EXPECT_EQ(rows[2].text, s("Total de vagas na turma : 9"));
    EXPECT_EQ(rows[3].text, s("S1 - SABADO CHEIO"));
    EXPECT_EQ(rows.last().text, s("Total de vagas na turma : -2"));
    EXPECT_EQ(classes::weekdayName(saturday), s("Sábado"));
    EXPECT_EQ(classes::longDate(QDate(2026, 12, 10)), s("10 de dezembro de 2026"));
    EXPECT_EQ(classes::longDate(QDate(2024, 3, 2)), s("2 de março de 2024"));

    // Set before the window is made, so that the window takes this Saturday as today.
    ClockOverride clock(QDateTime(saturday, QTime(9, 0)));
    classes::TFRMAGENDATURMAS w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    auto* grid = w.findChild<QTableWidget*>(s("SGAGENDA"));
    // The grid puts the weekday in a row of its own above the list, so list row 0 is grid row 1.
    // Row 1 is therefore S0's heading, in green, and row 3 its total, in grey.
    EXPECT_EQ(grid->rowCount(), 1 + 17);
    EXPECT_EQ(grid->item(0, 1)->text(), s("Sábado"));
    EXPECT_EQ(grid->item(1, 1)->background().color(), QColor(0, 128, 0));
    EXPECT_EQ(grid->item(3, 1)->background().color(), QColor(192, 192, 192));
    // The day before today is refused, and the grid goes on showing Saturday.
    w.dayClicked(saturday.addDays(-1));
    EXPECT_EQ(lastDetail(), s("\rData de agendamento MENOR do que data ATUAL !"));
    EXPECT_EQ(grid->item(0, 1)->text(), s("Sábado"));
    w.show();
    const QByteArray folder = qgetenv("QV_SCREENS");
    if (!folder.isEmpty()) {
        qv::test::settle();
        w.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(s("calendar.png")));
    }
}

// A large academy's members are many and those who have not left few: the
// calendar finds them through an index, never reading every member.
TEST_F(GroupAttendanceTest, TheCalendarReadsOnlyTheMembersWhoHaveNotLeft)
{
    addMember("0000000052", "SEGUNDA", s("TURMA_A"), "G1");
    // In the same group by two of his columns: listed once.
    addMember("0000000053", "DUAS VEZES", s("TURMA_C"), "G1");
    db().exec(s("UPDATE ALUNOS SET TURMA_F = 'G1' WHERE MATRICULA = '0000000053'"));
    QList<classes::CalendarRow> rows;
    // 11 March 2024 is a Monday, one of G1's days. The statements run while the rows are made are
    // collected for the checks below.
    const QList<RanStatement> ran = statementsOf(db(), [&] { rows = classes::calendarRows(db(), QDate(2024, 3, 11)); });
    QStringList texts;
    for (const classes::CalendarRow& r : rows)
        texts << r.text;
    EXPECT_EQ(texts,
        QStringList(
            { s("G1 - TRES DIAS"), s("0000000052 - SEGUNDA"), s("0000000053 - DUAS VEZES"), s("Total de vagas na turma : 18") }));
    // One statement serves the whole calendar. One for each group or member would make this number
    // grow with the data.
    ASSERT_EQ(ran.size(), 1);
    // The check goes by the table and by the alias A it has in the statement, so a change of that
    // alias has to be made here too.
    EXPECT_FALSE(readsWholeTable(db(), ran[0], s("ALUNOS"), s("A"))) << ran[0].sql.toStdString();
}

TEST_F(GroupAttendanceTest, TheCalendarsTodayIsTheBusinessDate)
{
    // The newest register of any workstation, a day behind the computer's clock.
    const QDate business(2025, 3, 10);
    db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), QDate(2025, 3, 7) }, { s("PDR"), 1 } });
    db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), business }, { s("PDR"), 2 } });
    // The business date is a Monday and the clock says Tuesday, so a window that went by the clock
    // would show "Terça" and the 11th.
    ClockOverride clock(QDateTime(business.addDays(1), QTime(9, 0)));
    classes::TFRMAGENDATURMAS w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    auto* calendar = w.findChild<QCalendarWidget*>(s("MCCALENDARIO"));
    auto* panel = w.findChild<QLabel*>(s("PNLDATA"));
    auto* grid = w.findChild<QTableWidget*>(s("SGAGENDA"));
    EXPECT_EQ(calendar->selectedDate(), business);
    EXPECT_EQ(panel->text(), s("10 de março de 2025"));
    EXPECT_EQ(grid->item(0, 1)->text(), s("Segunda"));

    // The three days stand around the limit: the business date itself is allowed, the day before
    // is not, and the day after is. They run in this order on one window, so the refused click
    // comes while the business date is showing, and that date must still be there afterwards.
    const struct {
        QDate clicked;
        bool refused;
        QDate shown;
        const char* weekday;
    } cases[] = {
        { business, false, business, "Segunda" },
        { business.addDays(-1), true, business, "Segunda" },
        { business.addDays(1), false, business.addDays(1), "Terça" },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.clicked.toString(Qt::ISODate).toStdString());
        messages().clear();
        // The calendar is moved to the clicked day before the window is told, as a real click
        // would do. A refusal therefore has to move it back, which the check of selectedDate
        // shows.
        calendar->setSelectedDate(k.clicked);
        w.dayClicked(k.clicked);
        if (k.refused) {
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_EQ(messages().shown()[0].text, s("Dado INCORRETO !"));
            EXPECT_EQ(messages().shown()[0].detail, s("\rData de agendamento MENOR do que data ATUAL !"));
        } else {
            EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
        }
        EXPECT_EQ(calendar->selectedDate(), k.shown);
        EXPECT_EQ(panel->text(), classes::longDate(k.shown));
        EXPECT_EQ(grid->item(0, 1)->text(), s(k.weekday));
    }
}

TEST_F(GroupAttendanceTest, AttendanceMarkedWithTheKeyboardAlone)
{
    addMember("0000000001", "ANA", s("TURMA_A"), "G1");
    addMember("0000000002", "BIA", s("TURMA_B"), "G1");
    // The window takes its day from the cash register opened here, and cashDate() confirms it
    // below.
    db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), kCashDay }, { s("PDR"), 1 } });
    classes::TFRMFREQUENCIATURMAS w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    qv::test::activate(w);
    EXPECT_EQ(w.cashDate(), kCashDay);
    EXPECT_EQ(qv::test::focused(), s("BBNCONSULTA"));
    EXPECT_FALSE(w.findChild<QWidget*>(s("EDTRECEPCIONISTA"))->isVisible());
    qv::test::tabTo("EDTMATRICULA");
    qv::test::enter(s("2")); // Enter only finds the member
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(present("0000000002"), 0);
    qv::test::tabTo("DBGALUNOS");
    // Queued only now: the search by number asks nothing, and the question comes with the Enter on
    // the grid.
    messages().answer(IDYES);
    qv::test::press(Qt::Key_Return);
    EXPECT_EQ(lastDetail(), s("BIA"));
    EXPECT_EQ(present("0000000002"), 1);
    // After a mark the focus goes back to the number, ready for the next member.
    EXPECT_EQ(qv::test::focused(), s("EDTMATRICULA"));
    const QByteArray folder = qgetenv("QV_SCREENS");
    if (!folder.isEmpty()) {
        qv::test::settle();
        w.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(s("attendance.png")));
    }
}

// On the member grid, reached by Tab, Enter and Space mark the member as the
// double click does: the same checks, the same messages, the same rows.
TEST_F(GroupAttendanceTest, EnterAndSpaceOnTheGridDoWhatTheDoubleClickDoes)
{
    addMember("0000000001", "ANA", s("TURMA_A"), "G1");
    addMember("0000000002", "BIA", s("TURMA_B"), "G2"); // not in the first group
    db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), kCashDay }, { s("PDR"), 1 } });
    enum class How { DoubleClick, Enter, Space };
    QList<QStringList> seen;
    // Every round empties the marks and messages and opens a new window, so the three ways start
    // from the same state and their records can be compared whole.
    for (const How how : { How::DoubleClick, How::Enter, How::Space }) {
        SCOPED_TRACE(int(how));
        db().exec(s("DELETE FROM FrequenciaTurma"));
        messages().clear();
        classes::TFRMFREQUENCIATURMAS w(db());
        ASSERT_TRUE(w.ABRE_TABELAS());
        qv::test::activate(w);
        auto* grid = w.findChild<QTableView*>(s("DBGALUNOS"));
        ASSERT_NE(grid, nullptr);
        // Finds the member by number first, so that the grid's current row is the one that gets
        // the mouse or the key.
        const auto markOn = [&](const char* number) {
            qv::test::tabTo("EDTMATRICULA");
            qv::test::enter(s(number));
            qv::test::tabTo("DBGALUNOS");
            if (how == How::DoubleClick) {
                // visualRect gives the place within the viewport, so the clicks are sent to the
                // viewport and not to the grid. A single click comes before the double one, as
                // from a real mouse.
                const QPoint at = grid->visualRect(grid->currentIndex()).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            } else {
                qv::test::press(how == How::Enter ? Qt::Key_Return : Qt::Key_Space);
            }
        };
        // Member 2 is refused with a message and no question, so the Yes is queued after it and
        // goes to member 1. The third call finds member 1 marked and gets the No.
        markOn("2");
        messages().answer(IDYES);
        markOn("1");
        messages().answer(IDNO);
        markOn("1");
        QStringList said;
        for (const auto& m : messages().shown())
            said << m.text + s(" / ") + m.detail;
        // The counts close the record: "1 0" says that ANA has her one mark, kept by the No, and
        // BIA none.
        said << QStringLiteral("%1 %2").arg(present("0000000001")).arg(present("0000000002"));
        seen << said;
    }
    EXPECT_EQ(seen.value(0),
        QStringList({ s("Aluno não pertence a essa Turma / Aluno sem Acesso !"), s("Agendar Aluno(a) ? / ANA"),
            s("Aluno já agendado na Turma / Deseja Excluir agendamento ?\n\r0000000001 - ANA"), s("1 0") }));
    // The mouse round is the measure: texts, their order and the final counts must be the same for
    // both keys.
    EXPECT_EQ(seen.value(1), seen.value(0));
    EXPECT_EQ(seen.value(2), seen.value(0));
}

// The question of the real box, then the scripted box for the rest.
class FirstBoxOnScreen final : public MessagePresenter {
public:
    // The count is kept for each object, so a test that wants the real box again installs a new
    // presenter. A second question goes to messages(), and an empty list there shows that only one
    // was asked.
    int present(const MessageRequest& r) override
    {
        if (shown_++ == 0)
            return ui::QtMessagePresenter().present(r);
        return messages().present(r);
    }

private:
    int shown_ = 0;
};

// Space on a member already present, then the next number and Enter typed at
// once: the question is up within milliseconds and those keys answer
// nothing, so nothing is deleted; a key pressed once it could be read (Enter,
// its Yes) answers it, and the number then reaches the search, which stands
// the grid on its member. Each key carries the time it was pressed, however
// late a busy machine delivers it.
TEST_F(GroupAttendanceTest, KeysTypedAsTheQuestionComesUpAnswerNothing)
{
    addMember("0000000001", "ANA", s("TURMA_A"), "G1");
    addMember("0000000051", "EVA", s("TURMA_B"), "G1");
    addPresence("G1", kCashDay, s("0000000001"));
    db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), kCashDay }, { s("PDR"), 1 } });
    classes::TFRMFREQUENCIATURMAS w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    qv::test::activate(w);
    auto* grid = w.findChild<members::MemberListGrid*>(s("DBGALUNOS"));
    ASSERT_NE(grid, nullptr);
    qv::test::tabTo("EDTMATRICULA");
    qv::test::enter(s("1"));
    qv::test::tabTo("DBGALUNOS");
    // Installing hands back the presenter in use until now. It is kept so that it can be put back
    // after the question.
    std::unique_ptr<MessagePresenter> scripted = installMessagePresenter(std::make_unique<FirstBoxOnScreen>());
    // Typed at once after the Space: the number waits in the queue as the
    // question comes up, and an Enter reaches the question the moment it is up.
    qv::test::typedAhead(w, s("51"), 30);
    // Stays at -1 if the hands never get as far as reading the count, so that case is not taken
    // for a kept or a removed mark.
    int marksBeforeTheAnswer = -1;
    // Made before the Space is sent, because present() returns only with an answer: the keys must
    // come from code that runs while the box is up.
    qv::test::HandsAtTheBox hands([&](QMessageBox&, QObject* keys) {
        // Stamped one millisecond after the box was shown, too soon for anyone to have read it, so
        // this Enter must answer nothing.
        qv::test::typeAt(keys, s("\r"), qv::test::boxShownAt() + 1);
        // The box's first moment on the screen plus a margin of 150 ms: a key with this time
        // counts as pressed by someone who could read the question.
        const unsigned long read = qv::test::boxOnScreenAt() + ui::boxFirstMomentMs + 150;
        qv::test::waitForKeyTime(read);
        // Read between the two Enters. Had the first one answered, the mark would be gone already
        // and the count would be 0 instead of 1.
        marksBeforeTheAnswer = classes::presentIn(db(), s("G1"), kCashDay, s("0000000001"));
        qv::test::typeAt(keys, s("\r"), read);
    });
    qv::test::typeInto(grid, s(" "));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hands.done(); }, qv::test::kHangMs)) << "no question came";
    qv::test::settle();
    // Put back before the checks, so that nothing after this point meets a real box.
    installMessagePresenter(std::move(scripted));
    EXPECT_EQ(marksBeforeTheAnswer, 1) << "a key typed before the question answered it";
    EXPECT_EQ(classes::presentIn(db(), s("G1"), kCashDay, s("0000000001")), 0) << "its Yes, pressed once read, removes the mark";
    // The typed "51" was not lost while the question was up: it reached the search, and the grid
    // moved from member 1 to member 51.
    EXPECT_EQ(grid->currentNumber(), s("0000000051"));
    EXPECT_TRUE(messages().shown().isEmpty());
}

// Enter on the grid of a member already marked asks whether to remove the
// mark; the receptionist's Enter pressed again 300 to 390 ms after the first
// (a double press), once that question is on the screen, answers nothing of
// it. An Enter pressed later than the double-click interval, once the
// question could be read, answers it: the mark goes, asked once.
TEST_F(GroupAttendanceTest, ADoubleEnterOnTheGridAnswersNotTheQuestionItsFirstPressAsked)
{
    addMember("0000000001", "ANA", s("TURMA_A"), "G1");
    db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), kCashDay }, { s("PDR"), 1 } });
    classes::TFRMFREQUENCIATURMAS w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    qv::test::activate(w);
    // Taken from the platform's settings, so the late Enter below falls outside a double press
    // whatever the interval is.
    const unsigned long interval = static_cast<unsigned long>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    for (const int apart : { 300, 362, 390 }) {
        SCOPED_TRACE(apart);
        // Each round ends with the mark removed, so the next has to add it again or there would be
        // no question to ask.
        addPresence("G1", kCashDay, s("0000000001"));
        qv::test::activate(w);
        qv::test::tabTo("EDTMATRICULA");
        qv::test::enter(s("1"));
        qv::test::tabTo("DBGALUNOS");
        std::unique_ptr<MessagePresenter> scripted = installMessagePresenter(std::make_unique<FirstBoxOnScreen>());
        bool stillUp = false;
        // Declared before the hands, which refer to it, and given its value just before the first
        // Enter is sent. The hands read it only once the question is up, so they see that value.
        unsigned long first = 0;
        qv::test::HandsAtTheBox hands([&](QMessageBox& box, QObject* keys) {
            const unsigned long painted = qv::test::boxOnScreenAt();
            const unsigned long second = first + static_cast<unsigned long>(apart);
            qv::test::waitForKeyTime(second);
            qv::test::typeAt(keys, s("\r"), second);
            // Lets the waiting events run, so that the second Enter has had its chance to close
            // the box before its visibility is read.
            QTest::qWait(0);
            stillUp = box.isVisible();
            // With the box gone there is nothing left to answer. The late Enter is not sent, and
            // the check of stillUp below reports it.
            if (!stillUp)
                return;
            // The later of two limits, plus 50 ms: past the double-click interval since the first
            // Enter, and past the box's first moment since it was painted. If first were 1000, the
            // interval 400, painted 1100 and the first moment 500, the limits would be 1400 and
            // 1600, and late 1650.
            const unsigned long late
                = std::max(first + interval, painted + static_cast<unsigned long>(ui::boxFirstMomentMs)) + 50;
            qv::test::waitForKeyTime(late);
            qv::test::typeAt(keys, s("\r"), late);
        });
        first = qv::test::keyClock();
        qv::test::typeAt(w.windowHandle(), s("\r"), first);
        qv::test::settle();
        installMessagePresenter(std::move(scripted));
        ASSERT_TRUE(hands.done()) << "no question came";
        EXPECT_TRUE(stillUp) << "the double press answered its own question";
        EXPECT_EQ(classes::presentIn(db(), s("G1"), kCashDay, s("0000000001")), 0) << "the Enter pressed once read";
        // Asked once: a second question would be the scripted presenter's.
        EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    }
}

// A member already marked is asked about by number and name, and after
// either answer the next number typed goes to the emptied search: a Yes
// removes the mark of the member named, in that group and day, and no
// other member's. A number typed on the grid goes to the search too.
TEST_F(GroupAttendanceTest, TheMarkedMemberIsNamedAndTheNextNumberGoesToTheSearch)
{
    addGroup("G3", "PILATES", 20, "0000000100", { "TER" });
    addMember("0000000001", "ANA", s("TURMA_A"), "G1");
    addMember("0000000002", "BIA", s("TURMA_B"), "G1");
    addMember("0000000003", "CAIO", s("TURMA_C"), "G1");
    // All three members also belong to G3, through a second column, so a removal that minded only
    // the member and the day could reach the wrong group.
    db().exec(s("UPDATE AlunosAtivos SET TURMA_F = 'G3'"));
    for (const char* m : { "0000000001", "0000000002", "0000000003" })
        addPresence("G1", kCashDay, s(m));
    // This mark and the next differ from the one to be removed in the day alone and in the group
    // alone. A delete that left out either condition would take one of them.
    addPresence("G1", kCashDay.addDays(-1), s("0000000002"));
    addPresence("G3", kCashDay, s("0000000002"));
    db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), kCashDay }, { s("PDR"), 1 } });
    classes::TFRMFREQUENCIATURMAS w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    qv::test::activate(w);
    auto* grid = w.findChild<members::MemberListGrid*>(s("DBGALUNOS"));
    auto* search = w.findChild<QLineEdit*>(s("EDTMATRICULA"));
    ASSERT_TRUE(grid && search);
    // Checks the last question and what the window does after its answer, then clears the messages
    // so that the next call sees only its own. An ASSERT in here leaves just the lambda, not the
    // test.
    const auto askedAbout = [&](const char* member) {
        SCOPED_TRACE(member);
        ASSERT_FALSE(messages().shown().isEmpty());
        EXPECT_EQ(lastText(), s("Aluno já agendado na Turma"));
        EXPECT_EQ(lastDetail(), s("Deseja Excluir agendamento ?\n\r") + s(member));
        EXPECT_EQ(qv::test::focused(), s("EDTMATRICULA"));
        EXPECT_TRUE(search->text().isEmpty());
        messages().clear();
    };
    qv::test::tabTo("EDTMATRICULA");
    qv::test::enter(s("1"));
    qv::test::tabTo("DBGALUNOS");
    messages().answer(IDNO);
    qv::test::press(Qt::Key_Space);
    askedAbout("0000000001 - ANA");

    // Typed after the No, the number finds its member.
    qv::test::enter(s("2"));
    // The search was emptied after the question, so the "2" stands alone in it. Left behind an
    // earlier "1", it would make another number.
    EXPECT_EQ(grid->currentNumber(), s("0000000002"));
    qv::test::tabTo("DBGALUNOS");
    messages().answer(IDYES);
    qv::test::press(Qt::Key_Return);
    askedAbout("0000000002 - BIA");

    // On the grid, the number typed goes to the search as well.
    qv::test::tabTo("DBGALUNOS");
    // With the search emptied, the grid stands on the first member again, not on BIA, whose mark
    // was just removed.
    EXPECT_EQ(grid->currentNumber(), s("0000000001"));
    // Typed without Enter: the key moves the focus to the search, and the grid follows the number
    // already as it is typed.
    qv::test::keys(s("3"));
    EXPECT_EQ(qv::test::focused(), s("EDTMATRICULA"));
    EXPECT_EQ(grid->currentNumber(), s("0000000003"));
    qv::test::press(Qt::Key_Return);
    qv::test::tabTo("DBGALUNOS");
    messages().answer(IDNO);
    qv::test::press(Qt::Key_Return);
    askedAbout("0000000003 - CAIO");

    // BIA's mark of that group and day is gone; hers of the day before and of
    // the other group, and the others' marks, stay.
    EXPECT_EQ(queryRows(db(), s("SELECT Turma, Matricula FROM FrequenciaTurma ORDER BY Turma, Matricula")),
        QStringList({ s("G1|0000000001"), s("G1|0000000002"), s("G1|0000000003"), s("G3|0000000002") }));
    // The list above does not show the day, so its "G1|0000000002" could be either of BIA's marks
    // in G1. These two counts settle that today's went and yesterday's stayed.
    EXPECT_EQ(classes::presentIn(db(), s("G1"), kCashDay, s("0000000002")), 0);
    EXPECT_EQ(classes::presentIn(db(), s("G1"), kCashDay.addDays(-1), s("0000000002")), 1);

    // The question as the desk shows it.
    if (!qgetenv("QV_SCREENS").isEmpty()) {
        // Built directly and only shown, not put through a presenter, so the picture can be taken
        // without an answer.
        const auto box = ui::buildMessageBox(
            composeMessage(s("?"), s("Aluno já agendado na Turma"), s("Deseja Excluir agendamento ?\n\r0000000001 - ANA")));
        box->show();
        qv::test::screenshot(*box, "attendance-question.png");
    }
}

} // namespace

} // namespace groupattendance_dbtest

} // namespace qv::test
