/*
 * Checks the booking of members into collective classes: places left, the limits by day and by
 * week, the member's situation, two desks booking at once, the booking window and its report. Rows
 * are written straight into the tables, then ClassBooking or a window does its work, and the
 * result is judged by the returned Booking value, the messages shown and the rows in
 * FrequenciaAula. Class data may lie in the main database or in a separate portal database, so
 * many helpers take the connection to use. Answers to questions are queued before the call that
 * asks them.
 */
#include "askeddesks.h"
#include "classes/booking.h"
#include "classes/bookingsreportwindow.h"
#include "classes/bookingwindow.h"
#include "classes/classdata.h"
#include "classtext.h"
#include "core/globals.h"
#include "core/paths.h"
#include "members/memberlistgrid.h"
#include "members/portal.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <optional>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace booking_dbtest {

namespace {

// Its week runs from Sunday 10 to Saturday 16 March. Moving this day means moving the paid month
// in addMember, the weekly dates and the report's dates as well.
const QDate kDay(2024, 3, 13); // a Wednesday

// Each test starts with class 01 of ten places, the member ANA without a group, and the group G1
// on three days of the week.
class ClassBookings : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // This number has to equal the Cliente value of the seeded classes and bookings; rows with
        // another value, such as 456, count as another academy's.
        globals().NUMERO_CLIENTE = 123;
        globals().USUARIO_ATUAL = s("07");
        globals().FILIAL_ATUAL = s("01");
        addClass(db(), "01", "JUMP", 10, 123);
        addMember("0000000001", "ANA");
        // G1 has three days set, and those three are the weekly allowance of a member whose
        // TURMA_A names it.
        db::insertRow(db(), s("Turma"),
            { { s("CODIGO"), s("G1") }, { s("DESCRICAO"), s("TRES DIAS") }, { s("MAXIMO"), 30 }, { s("SEG"), 1 }, { s("QUA"), 1 },
                { s("SEX"), 1 } });
    }
    // Takes the connection so that the same class can be put into the portal database too.
    // Activity "03" has to match the rows addMember writes to AlunosAtividades, and the text
    // "03-GINASTICA" the setting for one class a day.
    static void addClass(db::Connection& c, const char* code, const char* name, int places, double cliente)
    {
        db::insertRow(c, s("AulasColetivas"),
            { { s("Codigo"), s(code) }, { s("Descricao"), s(name) }, { s("Cliente"), cliente }, { s("Maximo_Alunos"), places },
                { s("Funcionario"), s("ANA PROF") }, { s("Atividade"), s("03-GINASTICA") }, { s("Codigo_Atividade"), s("03") },
                { s("Filial"), s("01") }, { s("HORA_INICIAL"), QDateTime(QDate(1899, 12, 30), QTime(7, 0)) },
                { s("HORA_FINAL"), QDateTime(QDate(1899, 12, 30), QTime(8, 0)) } });
    }
    // An active member of the activity "03", paid for the booking month.
    void addMember(const char* matricula, const char* nome, db::Values extra = {})
    {
        db::Values row { { s("MATRICULA"), s(matricula) }, { s("NOME"), s(nome) } };
        row.append(extra);
        db::insertRow(db(), s("AlunosAtivos"), row);
        db::insertRow(db(), s("AlunosAtividades"), { { s("MATRICULA"), s(matricula) }, { s("ATIVIDADE"), s("03") } });
        // With March paid, a booking in that month raises no warning about fees, and the tests can
        // expect the question as the sole message.
        pay(matricula, 3);
    }
    void pay(const char* matricula, int month)
    {
        // The month is stored as two digits, so 3 becomes "03". The year is fixed, which means
        // only months of 2024 can be paid here.
        db::insertRow(db(), s("RECEB"),
            { { s("MATRICULA"), s(matricula) }, { s("MES"), QStringLiteral("%1").arg(month, 2, 10, QChar(u'0')) },
                { s("ANO"), s("2024") } });
    }
    // Writes the row past all checks of ClassBooking, so a test can overfill a class. The name is
    // JUMP whatever the code, so a booking of class 02 also carries JUMP.
    static void addBooking(db::Connection& c, const char* code, const QDate& day, const QString& matricula, double cliente = 123,
        const char* aluno = "X")
    {
        db::insertRow(c, s("FrequenciaAula"),
            { { s("Codigo_Aula"), s(code) }, { s("Data"), day }, { s("Matricula"), matricula }, { s("Aluno"), s(aluno) },
                { s("Cliente"), cliente }, { s("Descricao_Aula"), s("JUMP") }, { s("Funcionario"), s("ANA PROF") },
                { s("Usuario"), s("07") }, { s("Atividade"), s("03-GINASTICA") } });
    }
    // Counts the member's rows over all days, classes and academies in that database; tests that
    // need one day alone use a query of their own.
    static int bookings(db::Connection& c, const char* matricula)
    {
        return c.scalar(s("SELECT COUNT(*) FROM FrequenciaAula WHERE Matricula = :M"), { { s(":M"), s(matricula) } }).toInt();
    }
    // Reads the list anew on each call, so the places left include bookings added just before. It
    // uses EXPECT because a GoogleTest ASSERT cannot be used in a function that returns a value.
    classes::CollectiveClass theClass(db::Connection& c, const QDate& day = kDay)
    {
        const auto list = classes::Vagas(c, day);
        EXPECT_FALSE(list.isEmpty());
        return list.value(0);
    }
    classes::Booking book(const char* matricula, classes::BookingSettings settings = {}, const QDate& day = kDay)
    {
        // Here the main connection serves for the members and for the class data. "04" is handed
        // over as receptionist, but with default settings the saved row leaves that column empty.
        classes::ClassBooking booking(db(), db(), settings);
        return booking.book(s(matricula), theClass(db(), day), day, s("04"));
    }
    // The check for an empty list lets a test compare against a missing message instead of calling
    // last() on nothing.
    static QString lastDetail() { return messages().shown().isEmpty() ? QString() : messages().shown().last().detail; }
    static QString lastText() { return messages().shown().isEmpty() ? QString() : messages().shown().last().text; }

    GlobalsOverride state_;
};

// Ten bookings fill the ten places, and two more make twelve, for which the list still shows 0 and
// not -2. The refusal comes without an answer queued, before the booking question.
TEST_F(ClassBookings, PlacesLeftNeverGoBelowZeroAndAFullClassIsRefused)
{
    for (int i = 0; i < 10; ++i)
        addBooking(db(), "01", kDay, QStringLiteral("90%1").arg(i, 8, 10, QChar(u'0')));
    addBooking(db(), "01", kDay.addDays(1), s("0000000099")); // another day
    addBooking(db(), "01", kDay, s("0000000098"), 456); // another academy
    EXPECT_TRUE(classes::classEntry(theClass(db()), true).endsWith(s(" Vagas : 0")));
    EXPECT_EQ(
        classes::classEntry(theClass(db()), true), s("01 - JUMP                           Horário: 07:00 à 08:00 Vagas : 0"));
    EXPECT_EQ(book("0000000001"), classes::Booking::Stopped);
    EXPECT_EQ(lastText(), s("Aula Coletiva sem vaga !"));
    EXPECT_EQ(bookings(db(), "0000000001"), 0);
    addBooking(db(), "01", kDay, s("0000000097"));
    addBooking(db(), "01", kDay, s("0000000096"));
    EXPECT_EQ(theClass(db()).left, 0);
    // On the next day just the one booking counts: 10 - 1 = 9.
    EXPECT_EQ(theClass(db(), kDay.addDays(1)).left, 9);
}

// Two desks book the last place of a class, each past its places check
// before either writes: one booking, the other desk told the class is full;
// in the main database and in the portal's.
TEST_F(ClassBookings, TheLastPlaceBookedFromTwoDesksAtOnce)
{
    addMember("0000000002", "BIA");
    // The main database goes first and the portal second; messages are cleared for each pass so
    // that the single refusal is counted anew.
    for (const bool onPortal : { false, true }) {
        SCOPED_TRACE(onPortal ? "portal" : "main");
        messages().clear();
        std::optional<qv::test::SideDatabase> portal;
        if (onPortal) {
            portal.emplace(engine(), saDir(), s("Mirrowick"), members::portalSchema());
            addClass(portal->db(), "01", "JUMP", 10, 123);
        }
        db::Connection& classData = onPortal ? portal->db() : db();
        addBooking(classData, "01", kDay, s("0000000090"));
        // Two places with one already taken leave exactly one for both desks to compete for.
        classData.exec(s("UPDATE AulasColetivas SET Maximo_Alunos = 2"));
        classes::Booking done[2];
        qv::test::twoDesksAsked(onPortal ? portal->link() : link(), s("Agendar Aluno(a) ?"), [&](int desk, db::Connection& c) {
            std::unique_ptr<db::Connection> main;
            // On the portal pass c leads to the portal, while the members are in the main
            // database. Each desk therefore opens a main connection of its own, under its own
            // name.
            if (onPortal)
                main = db::Connection::open(link(), QStringLiteral("main%1").arg(desk));
            classes::ClassBooking booking(main ? *main : c, c, {});
            const classes::CollectiveClass jump = classes::Vagas(c, kDay).value(0);
            // Both desks read one free place before they meet at the question. The place has to be
            // checked again when the booking is written, or both would get in.
            EXPECT_EQ(jump.left, 1);
            // Desks are numbered from 1, and each writes only its own slot of the array.
            done[desk - 1] = booking.book(desk == 1 ? s("0000000001") : s("0000000002"), jump, kDay, QString());
        });
        // Which desk wins is left open, so the results are counted and not compared by position.
        EXPECT_EQ(std::count(std::begin(done), std::end(done), classes::Booking::Booked), 1);
        EXPECT_EQ(std::count(std::begin(done), std::end(done), classes::Booking::Stopped), 1);
        EXPECT_EQ(messages().count(s("Aula Coletiva sem vaga !")), 1);
        // The booking seeded above and the winner's make 2, the class's maximum.
        EXPECT_EQ(classes::bookingsOf(classData, s("01"), kDay), 2);
        // The portal's bookings stay out of the main database.
        EXPECT_EQ(bookings(db(), "0000000001") + bookings(db(), "0000000002"), 1);
    }
}

// Two desks book the same member at once, each past every check before
// either writes: into the same class; into two classes of the activity
// booked once a day; into two classes when one day is left of the week's
// allowance. One booking, the other desk told why.
TEST_F(ClassBookings, TheSameMemberBookedFromTwoDesksAtOnce)
{
    addMember("0000000002", "BIA", { { s("TURMA_A"), s("G1") } });
    addClass(db(), "02", "STEP", 10, 123);
    classes::BookingSettings oneADay;
    oneADay.oneClassADay = true;
    oneADay.oneClassActivity = s("03-GINASTICA");
    // BIA has two bookings in the week and G1 allows three. One more fits, and the second desk's
    // booking would be the fourth.
    classes::BookingSettings weekly;
    weekly.weeklyLimit = true;
    // secondClass is what desk 2 books while desk 1 takes class 01; refusal is the message the
    // losing desk has to show.
    const struct {
        const char* what;
        classes::BookingSettings settings;
        const char* secondClass;
        const char* refusal;
    } cases[] = {
        { "the same class", {}, "01", "Aluno já agendado na Aula" },
        { "one class a day", oneADay, "02", "Agendamento de Aula" },
        { "the week's allowance", weekly, "02", "Agendamento de Aula" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(s("DELETE FROM FrequenciaAula"));
        messages().clear();
        // Two of the three days of G1 taken this week.
        addBooking(db(), "02", QDate(2024, 3, 11), s("0000000002"));
        addBooking(db(), "02", QDate(2024, 3, 12), s("0000000002"));
        classes::Booking done[2];
        qv::test::twoDesksAsked(link(), s("Agendar Aluno(a) ?"), [&](int desk, db::Connection& conn) {
            classes::ClassBooking booking(conn, conn, c.settings);
            const auto list = classes::Vagas(conn, kDay);
            const QString code = desk == 1 ? s("01") : s(c.secondClass);
            // Looked up by code, so the test does not depend on the order of the list.
            const auto chosen = std::find_if(list.begin(), list.end(), [&](const auto& k) { return k.code == code; });
            ASSERT_NE(chosen, list.end());
            done[desk - 1] = booking.book(s("0000000002"), *chosen, kDay, QString());
        });
        EXPECT_EQ(std::count(std::begin(done), std::end(done), classes::Booking::Booked), 1);
        // In the case of the same class too the loser gets Stopped and not Removed: its Yes was
        // meant for the booking question and must not delete the other desk's row.
        EXPECT_EQ(std::count(std::begin(done), std::end(done), classes::Booking::Stopped), 1);
        EXPECT_EQ(messages().count(s(c.refusal)), 1);
        // Limited to the day, since the two bookings seeded for 11 and 12 March belong to the same
        // member and would make it 3.
        EXPECT_EQ(db().scalar(s("SELECT COUNT(*) FROM FrequenciaAula WHERE Matricula = '0000000002' AND Data = :D"),
                          { { s(":D"), kDay } })
                      .toInt(),
            1);
    }
}

TEST_F(ClassBookings, TheWeekOfTheMembersGroupsLimitsTheBookings)
{
    addMember("0000000002", "BIA", { { s("TURMA_A"), s("G1") } });
    addClass(db(), "02", "STEP", 10, 123);
    classes::BookingSettings limited;
    limited.weeklyLimit = true;
    // inWeek is how many entries of days are booked beforehand, taken from the front of the array.
    struct Case {
        int inWeek;
        bool booked;
    };
    // Sunday 10/03 to Saturday 16/03; the Saturday before does not count.
    const QDate days[] = { QDate(2024, 3, 10), QDate(2024, 3, 11), QDate(2024, 3, 16), QDate(2024, 3, 12) };
    for (const Case c : { Case { 2, true }, Case { 3, false }, Case { 4, false } }) {
        db().exec(s("DELETE FROM FrequenciaAula"));
        // Together with two bookings in the week this makes three. If Saturday the 9th counted,
        // the first case would be refused.
        addBooking(db(), "02", QDate(2024, 3, 9), s("0000000002"));
        for (int i = 0; i < c.inWeek; ++i)
            addBooking(db(), "02", days[i], s("0000000002"));
        messages().clear();
        // An answer is queued only where the question is expected; a refusal comes before it.
        if (c.booked)
            messages().answer(IDYES);
        EXPECT_EQ(book("0000000002", limited), c.booked ? classes::Booking::Booked : classes::Booking::Stopped) << c.inWeek;
        if (!c.booked) {
            EXPECT_EQ(lastText(), s("Agendamento de Aula")) << c.inWeek;
            EXPECT_TRUE(
                lastDetail().startsWith(s("\n\rFim do Limite de Dias!\n\rPeríodo da semana -> 10/03/2024 até 16/03/2024")))
                << lastDetail().toStdString();
            // The class name comes from the booking rows, not from the class table: addBooking
            // writes JUMP, although class 02 is called STEP.
            EXPECT_TRUE(lastDetail().contains(s("\n\r02  JUMP\n\r  10/03  11/03  "))) << lastDetail().toStdString();
        }
    }
    // Without groups (ANA) the week is never counted.
    db().exec(s("DELETE FROM FrequenciaAula"));
    // Four bookings would exceed G1's allowance of three, but ANA belongs to no group. None of
    // them falls on kDay, so no other rule stands in the way.
    for (const QDate& d : days)
        addBooking(db(), "02", d, s("0000000001"));
    messages().answer(IDYES);
    EXPECT_EQ(book("0000000001", limited), classes::Booking::Booked);
}

// Each case is one member seen on 15 March. The situation comes from the due day and paid months,
// or from the REPASSE, BOLSISTA, DATA_TRANCAMENTO and Gympass columns.
TEST_F(ClassBookings, TheMembersSituationOnTheBookingDay)
{
    const QDate day(2024, 3, 15);
    struct Case {
        const char* matricula;
        db::Values row;
        // Month of 2024 that gets a payment row; 0 means no payment at all.
        int paidMonth;
        int situation;
    };
    // With due day 10, March is already owed on the 15th, so February paid gives 2. With due day
    // 20 the same payment still gives 1. REPASSE counts from its own day on: the 15th gives 4, the
    // 16th still 1. In the last two rows DATA_TRANCAMENTO wins over REPASSE and gives 3, and
    // Gympass wins over DATA_TRANCAMENTO and gives 1.
    const Case cases[] = {
        { "0000000010", { { s("DIA_VENCIMENTO"), 10 } }, 2, 2 },
        { "0000000011", { { s("DIA_VENCIMENTO"), 20 } }, 2, 1 },
        { "0000000012", { { s("DIA_VENCIMENTO"), 20 } }, 1, 2 }, // the month before not paid either
        { "0000000013", { { s("DIA_VENCIMENTO"), 10 } }, 4, 1 }, // the next month paid
        { "0000000014", { { s("REPASSE"), day } }, 0, 4 },
        { "0000000015", { { s("REPASSE"), day.addDays(1) } }, 0, 1 },
        { "0000000016", { { s("BOLSISTA"), 1 }, { s("VALIDADE_BOLSA"), QDate(2024, 3, 14) } }, 0, 5 },
        { "0000000017", { { s("BOLSISTA"), 1 } }, 0, 1 },
        { "0000000018", { { s("DATA_TRANCAMENTO"), QDate(2024, 1, 1) }, { s("REPASSE"), day.addDays(9) } }, 0, 3 },
        { "0000000019", { { s("Gympass"), 1 }, { s("DATA_TRANCAMENTO"), QDate(2024, 1, 1) } }, 0, 1 },
    };
    for (const Case& c : cases) {
        db::Values row { { s("MATRICULA"), s(c.matricula) }, { s("NOME"), s("X") } };
        row.append(c.row);
        // Inserted directly because addMember also pays March, which would spoil the cases that
        // depend on an unpaid month.
        db::insertRow(db(), s("AlunosAtivos"), row);
        if (c.paidMonth)
            pay(c.matricula, c.paidMonth);
        EXPECT_EQ(classes::SITUACAO_ALUNO(db(), s(c.matricula), day), c.situation) << c.matricula;
    }
}

// Due day 10 with only February paid is situation 2 on 15 March. The member is warned about and
// can still be booked, whereas a missing activity row stops the booking.
TEST_F(ClassBookings, AWarningDoesNotStopTheBookingAndGympassNeedsNoActivity)
{
    const QDate day(2024, 3, 15);
    db::insertRow(
        db(), s("AlunosAtivos"), { { s("MATRICULA"), s("0000000010") }, { s("NOME"), s("DEVE") }, { s("DIA_VENCIMENTO"), 10 } });
    db::insertRow(db(), s("AlunosAtividades"), { { s("MATRICULA"), s("0000000010") }, { s("ATIVIDADE"), s("03") } });
    pay("0000000010", 2);
    messages().answer(IDYES);
    EXPECT_EQ(book("0000000010", {}, day), classes::Booking::Booked);
    // First the warning, then the booking question with the member's name as its detail.
    ASSERT_EQ(messages().shown().size(), 2);
    EXPECT_EQ(messages().shown()[0].text, s("Agendamento de Aula"));
    EXPECT_EQ(messages().shown()[0].detail, s("Aluno Inadimplente!"));
    EXPECT_EQ(messages().shown()[1].detail, s("DEVE"));
    {
        db::Query q(db(), s("SELECT * FROM FrequenciaAula WHERE Matricula = '0000000010'"));
        ASSERT_TRUE(q.first());
        EXPECT_EQ(q.date(s("Data")), day);
        EXPECT_EQ(q.text(s("Aluno")), s("DEVE"));
        EXPECT_EQ(q.text(s("Codigo_Aula")), s("01"));
        EXPECT_EQ(q.integer(s("Maximo_Alunos")), 10);
        EXPECT_EQ(q.text(s("Usuario")), s("07"));
        EXPECT_TRUE(q.text(s("Recepcionista")).isEmpty()); // not per receptionist
        EXPECT_EQ(q.real(s("Cliente")), 123);
    }

    // No activity row: refused, unless a Gympass member.
    db::insertRow(db(), s("AlunosAtivos"), { { s("MATRICULA"), s("0000000020") }, { s("NOME"), s("SEM") } });
    // March is paid, so fees play no part and the missing activity row is what stops this booking.
    pay("0000000020", 3);
    messages().clear();
    EXPECT_EQ(book("0000000020", {}, day), classes::Booking::Stopped);
    EXPECT_EQ(lastText(), s("Aluno não pertence a essa Atividade"));
    db::insertRow(db(), s("AlunosAtivos"), { { s("MATRICULA"), s("0000000021") }, { s("NOME"), s("GYM") }, { s("Gympass"), 1 } });
    messages().clear();
    messages().answer(IDYES);
    // This member has neither an activity row nor a payment, and Gympass alone lets the booking
    // through without a warning.
    EXPECT_EQ(book("0000000021", {}, day), classes::Booking::Booked);
    EXPECT_EQ(messages().shown().size(), 1); // the question only
}

// For a member already in the class, book() offers to remove the booking: No returns Kept and
// leaves the row, Yes returns Removed and deletes it.
TEST_F(ClassBookings, ABookedMemberIsOfferedTheRemovalAndOneClassADay)
{
    addBooking(db(), "01", kDay, s("0000000001"));
    messages().answer(IDNO);
    EXPECT_EQ(book("0000000001"), classes::Booking::Kept);
    EXPECT_EQ(lastText(), s("Aluno já agendado na Aula"));
    // Named on a line of his own: a Yes removes this member and no other.
    EXPECT_EQ(lastDetail(), s("Deseja Excluir agendamento ?\n\r0000000001 - ANA"));
    EXPECT_EQ(bookings(db(), "0000000001"), 1);
    messages().answer(IDYES);
    EXPECT_EQ(book("0000000001"), classes::Booking::Removed);
    EXPECT_EQ(bookings(db(), "0000000001"), 0);

    // Booked that day in another class of the activity that allows one a day.
    addClass(db(), "02", "STEP", 10, 123);
    addBooking(db(), "02", kDay, s("0000000001"));
    classes::BookingSettings oneADay;
    oneADay.oneClassADay = true;
    // Has to equal the Atividade text of the class rows, "03-GINASTICA", for the rule of one class
    // a day to apply to them.
    oneADay.oneClassActivity = s("03-GINASTICA");
    messages().clear();
    // The class asked for is 01 and the booking that day is in 02, so the refusal comes from the
    // shared activity and not from a double booking.
    EXPECT_EQ(book("0000000001", oneADay), classes::Booking::Stopped);
    EXPECT_EQ(lastDetail(), s("Aluno já agendado nesta data em outra aula!"));
    // Another day is free.
    messages().answer(IDYES);
    EXPECT_EQ(book("0000000001", oneADay, kDay.addDays(1)), classes::Booking::Booked);
}

// ANA is registered in the main database alone. The booking takes her from there and writes its
// row to the portal, which also holds a class and a booking of academy 456 that must not show up.
TEST_F(ClassBookings, PortalBookingsAndTheReportOfOneAcademy)
{
    qv::test::SideDatabase portal(engine(), saDir(), s("Mirrowick"), members::portalSchema());
    addClass(portal.db(), "01", "JUMP", 10, 123);
    addClass(portal.db(), "02", "STEP", 10, 123);
    addClass(portal.db(), "01", "ALHEIA", 10, 456);
    addBooking(portal.db(), "01", kDay, s("0000000005"), 456, "DE OUTRA");
    addBooking(portal.db(), "02", kDay, s("0000000006"), 123, "CAIO");
    addBooking(portal.db(), "02", kDay.addDays(1), s("0000000006"), 123, "CAIO");
    classes::ClassBooking booking(db(), portal.db(), {});
    messages().answer(IDYES);
    EXPECT_EQ(
        booking.book(s("0000000001"), classes::Vagas(portal.db(), kDay).value(0), kDay, QString()), classes::Booking::Booked);
    EXPECT_EQ(bookings(portal.db(), "0000000001"), 1);
    EXPECT_EQ(bookings(db(), "0000000001"), 0);

    // "99" asks for all classes. With the last argument false the rows are grouped by member and
    // class, so CAIO's two days become one row with a frequency of 2.
    db::Query q = classes::CONSULTAFREQUENCIA(portal.db(), s("99"), kDay, kDay.addDays(1), false);
    QStringList rows;
    while (q.next())
        rows << q.text(s("CODIGO_AULA")) + u' ' + q.text(s("ALUNO")) + u' ' + QString::number(q.integer(s("Frequencia")));
    EXPECT_EQ(rows, (QStringList { s("01 ANA 1"), s("02 CAIO 2") }));

    const auto layout = classes::TFRMIMPFREQUENCIAAULAS(false, s("13/03/2024"), s("14/03/2024"));
    db::Query all = classes::CONSULTAFREQUENCIA(portal.db(), s("99"), kDay, kDay.addDays(1), true);
    const auto document = reportwindow::layoutRows(*layout, all, true);
    ASSERT_TRUE(document);
    const QStringList texts = document->texts();
    // One total for each class that has bookings, 01 and 02.
    EXPECT_EQ(texts.count(s("Total de Aluno(s) por Aula Coletiva: ")), 2);
    EXPECT_TRUE(texts.contains(s("Usuário")));
    EXPECT_FALSE(texts.contains(s("DE OUTRA")));
    // The PDF is written only when the QV_SCREENS variable names a folder, and its result is
    // ignored, so it cannot decide the test.
    const QByteArray folder = qgetenv("QV_SCREENS");
    if (!folder.isEmpty())
        (void)report::writePdf(*document, QDir(QString::fromLocal8Bit(folder)).filePath(s("bookings.pdf")));
}

// The start is kDay, so the 12th is refused and nothing printed. The 13th, equal to the start, is
// accepted.
TEST_F(ClassBookings, TheReportRefusesAnEndBeforeTheStart)
{
    report::OutputOverride output;
    classes::TFRMRELATORIOFREQUENCIAAULASCOLETIVAS w(db(), classes::Vagas(db(), kDay), kDay, true);
    auto* box = w.findChild<QComboBox*>(s("CBAULAS"));
    // The entry for all classes and the one seeded class; the first is chosen from the start.
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), s("99 - TODAS"));
    EXPECT_EQ(box->currentIndex(), 0);
    w.findChild<QLineEdit*>(s("EDTDATAFINAL"))->setText(s("12/03/2024"));
    w.VIDEO_IMPRESSORA(s("V"));
    EXPECT_EQ(lastDetail(), s("Data final Menor que Data inicial"));
    EXPECT_TRUE(output->jobs.empty());
    // An empty period prints its empty report, with the receptionist column.
    w.findChild<QLineEdit*>(s("EDTDATAFINAL"))->setText(s("13/03/2024"));
    w.VIDEO_IMPRESSORA(s("V"));
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_TRUE(output->last().texts().contains(s("Relatório de Agenda de Aula(s) Coletiva(s)")));
}

TEST_F(ClassBookings, TheReportListsEveryClassUnlessOneIsChosen)
{
    addClass(db(), "02", "STEP", 10, 123);
    addBooking(db(), "01", kDay, s("0000000001"), 123, "ANA");
    addBooking(db(), "02", kDay, s("0000000002"), 123, "CAIO");
    const QString total = s("Total de Aluno(s) por Aula Coletiva: ");
    // Each group's total as the footer prints it, in the report's order.
    const auto totals = [&total](const report::Document& d) {
        const QStringList texts = d.texts();
        QStringList counts;
        // The footer prints its label and then the count, so the text after each label is taken.
        // Stopping one short of the end keeps that read inside the list, also when the document
        // has no texts.
        for (qsizetype i = 0; i + 1 < texts.size(); ++i)
            if (texts[i] == total)
                counts << texts[i + 1];
        return counts;
    };
    // Shared by all windows of this test, so each case compares the job count with the one before
    // its own print.
    report::OutputOverride output;
    const struct {
        int chosen; // the list's entry, -1 untouched
        QStringList members, totals;
    } cases[] = {
        { -1, { s("ANA"), s("CAIO") }, { s("1"), s("1") } },
        { 2, { s("CAIO") }, { s("1") } },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.chosen);
        classes::TFRMRELATORIOFREQUENCIAAULASCOLETIVAS w(db(), classes::Vagas(db(), kDay), kDay, false);
        auto* box = w.findChild<QComboBox*>(s("CBAULAS"));
        ASSERT_EQ(box->count(), 3);
        EXPECT_EQ(box->currentText(), s("99 - TODAS"));
        if (k.chosen >= 0)
            box->setCurrentIndex(k.chosen);
        const size_t before = output->jobs.size();
        w.VIDEO_IMPRESSORA(s("V"));
        ASSERT_EQ(output->jobs.size(), before + 1);
        const report::Document& d = output->last();
        EXPECT_EQ(d.title(), s("Relatório Frequência de Aula(s) Coletiva(s)"));
        EXPECT_TRUE(d.texts().contains(s("Relatório de Agenda de Aula(s) Coletiva(s)")));
        EXPECT_EQ(totals(d), k.totals);
        // Tests both directions: a listed member has to appear and one who is not listed has to be
        // absent.
        for (const char* name : { "ANA", "CAIO" })
            EXPECT_EQ(d.texts().contains(s(name)), k.members.contains(s(name))) << name;
    }

    // No class registered: only "99 - TODAS", nothing chosen, an empty report.
    db().exec(s("DELETE FROM AulasColetivas"));
    classes::TFRMRELATORIOFREQUENCIAAULASCOLETIVAS w(db(), classes::Vagas(db(), kDay), kDay, false);
    auto* box = w.findChild<QComboBox*>(s("CBAULAS"));
    EXPECT_EQ(box->count(), 1);
    EXPECT_EQ(box->itemText(0), s("99 - TODAS"));
    EXPECT_EQ(box->currentIndex(), -1);
    w.VIDEO_IMPRESSORA(s("V"));
    // The bookings are still in FrequenciaAula, only the classes were deleted. With no entry
    // chosen the report lists none of them.
    EXPECT_TRUE(totals(output->last()).isEmpty());
    EXPECT_FALSE(output->last().texts().contains(s("ANA")));
    const QByteArray folder = qgetenv("QV_SCREENS");
    if (!folder.isEmpty())
        (void)report::writePdf(
            output->jobs.front().document, QDir(QString::fromLocal8Bit(folder)).filePath(s("bookings-all.pdf")));
}

// With control by receptionist switched on, the window starts with its fields disabled and the
// focus on the receptionist. A known code opens them, and the bookings then carry that code.
TEST_F(ClassBookings, TheDeskStaysLockedUntilAReceptionistIsTyped)
{
    db().exec(s("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Sim'"));
    db::insertRow(db(), s("Operadores"), { { s("CODIGO"), s("05") }, { s("NOME"), s("RECEPCAO") } });
    addMember("0000000123", "BRUNO");
    // The opening date of this row is the day the window starts on, and the earliest day it will
    // book.
    db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), kDay }, { s("PDR"), 1 } });
    classes::TFRMFREQUENCIAAULAS w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    // The checks on focus and typed keys below need the window to be active first.
    qv::test::activate(w);
    EXPECT_EQ(w.bookingDay(), kDay);
    EXPECT_EQ(qv::test::focused(), s("EDTRECEPCIONISTA"));
    for (const char* locked : { "CBAULAS", "GBPESQUISA", "DBGALUNOS", "BBNCONSULTA", "SBAULASCOLETIVAS" })
        EXPECT_FALSE(w.findChild<QWidget*>(s(locked))->isEnabled()) << locked;
    qv::test::enter(s("9"));
    EXPECT_EQ(lastText(), s("Código não cadastrado !"));
    qv::test::enter(s("5"));
    // The typed "5" is found as "05"; in the same way "123" further down finds the member
    // 0000000123.
    EXPECT_EQ(w.receptionist().code, s("05"));
    EXPECT_TRUE(w.findChild<QWidget*>(s("DBGALUNOS"))->isEnabled());
    EXPECT_EQ(qv::test::focused(), s("CBAULAS"));
    qv::test::tabTo("EDTMATRICULA");
    messages().clear();
    messages().answer(IDYES);
    qv::test::enter(s("123"));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, s("Agendar Aluno(a) ?"));
    EXPECT_EQ(db().scalar(s("SELECT Recepcionista FROM FrequenciaAula WHERE Matricula = '0000000123'")).toString(), s("05"));
    // The class list is read again after the booking: 10 - 1 = 9 places.
    EXPECT_TRUE(w.findChild<QComboBox*>(s("CBAULAS"))->currentText().endsWith(s(" Vagas : 9")));
    const QByteArray folder = qgetenv("QV_SCREENS");
    if (!folder.isEmpty()) {
        qv::test::settle();
        w.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(s("booking.png")));
    }

    // A day before the cash date is refused and the cash date put back.
    messages().clear();
    // The refused day leaves the booking day as it was, while the day after the cash date is
    // taken.
    w.calendarPicked(kDay.addDays(-1), false);
    EXPECT_EQ(lastDetail(), s("Data de Agendamento MENOR que Data do Caixa"));
    EXPECT_EQ(w.bookingDay(), kDay);
    w.calendarPicked(kDay.addDays(1), false);
    EXPECT_EQ(w.bookingDay(), kDay.addDays(1));
}

// A number typed on the member grid goes to the search, and stands the grid
// on its member; the next member's number typed while a booking is written
// waits for the search ready again.
TEST_F(ClassBookings, TheGridsKeysGoToTheSearchAndWaitWhileItBooks)
{
    addMember("0000000123", "BRUNO");
    addMember("0000000002", "CAIO");
    db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), kDay }, { s("PDR"), 1 } });
    classes::TFRMFREQUENCIAAULAS w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    qv::test::activate(w);
    auto* grid = w.findChild<members::MemberListGrid*>(s("DBGALUNOS"));
    auto* search = w.findChild<QLineEdit*>(s("EDTMATRICULA"));
    ASSERT_TRUE(grid && search);
    qv::test::tabTo("DBGALUNOS");
    // The key is pressed on the grid, but both the focus and the digit end up in the search.
    qv::test::keys(s("2"));
    EXPECT_EQ(qv::test::focused(), s("EDTMATRICULA"));
    EXPECT_EQ(search->text(), s("2"));
    messages().clear();
    messages().answer(IDYES);
    // Typed at once after the number's Enter: kept while it books, given to the search once clear.
    qv::test::typedAhead(w, s("123"), 20);
    qv::test::typeInto(search, s("\r"));
    qv::test::settle();
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, s("Agendar Aluno(a) ?"));
    // The booking went to 0000000002, the number in the search when Return was pressed; the digits
    // typed later did not mix with it.
    EXPECT_EQ(bookings(db(), "0000000002"), 1);
    // The waiting number stands in the search alone and is not booked, because no Return followed
    // it. That is also why just one question was shown.
    EXPECT_EQ(search->text(), s("123"));
}

} // namespace

} // namespace booking_dbtest

} // namespace qv::test
