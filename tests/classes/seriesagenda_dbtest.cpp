/*
 * Checks how a member is booked for an hour with an evaluator, from the grid of free hours to the
 * slip. Agenda and Agendado live in the trainer's side database, while the ledger, the receipt
 * sequence and the cash register are in the main one. Confirming writes the booking, then the
 * ledger row, then prints; a failure stops the later steps, but a booking already written stays.
 * The first tests call the functions directly, and SeriesAgendaWindows adds the rows needed to go
 * through the window and its calendar.
 */
#include "cashregister/cashfixture.h"
#include "cashregister/receiptnumbers.h"
#include "classes/seriesagenda.h"
#include "classes/seriesagendawindow.h"
#include "classtext.h"
#include "core/clock.h"
#include "core/globals.h"
#include "core/paths.h"
#include "platform/db/rows.h"
#include "platform/db/statementobserver.h"
#include "receipts/daygrid.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/twodesks.h"
#include "support/widgets.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <mutex>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace seriesagenda_dbtest {

namespace {

// A fixed day keeps weekday columns and pending dates the same on every run: 20 March is the
// Wednesday served by AVALIADOR_QUARTA, and 17 March the Sunday on which no hour can be chosen.
const QDate kBusinessDay(2024, 3, 18); // a Monday

class SeriesAgenda : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        trainer_ = std::make_unique<test::SideDatabase>(engine(), dir_.path(), s("Calderin"), classes::trainerSchema());
        globals().USUARIO_ATUAL = s("07");
        // This 1 and the 1 given to ensureSequencialTable belong together: receipt numbers are
        // then drawn from the table Sequencial1, which the rollover test refills.
        globals().NUMERO_PDR = 1;
        globals().CONTROLE_TIPO_IMPRESSORA = 0;
        cashregister::ensureSequencialTable(db(), 1);
    }
    db::Connection& trainer() { return trainer_->db(); }
    // Writes straight to Agendado, past confirmBooking, so no ledger row, slip or check for a
    // taken hour comes with it. Without a valid done date DATA_FEITA is left out and the booking
    // counts as not done.
    void book(const char* matricula, const QDate& day, const char* hora, const QDate& done = {})
    {
        db::Values v { { s("MATRICULA"), s(matricula) }, { s("TREINO"), s("A") }, { s("DATA"), day }, { s("HORA"), s(hora) } };
        if (done.isValid())
            v.append({ s("DATA_FEITA"), done });
        db::insertRow(trainer(), s("Agendado"), v);
    }
    classes::NewBooking booking(const QDate& day, const char* hora)
    {
        classes::NewBooking b;
        b.matricula = s("0000000001");
        b.memberName = s("JOSÉ");
        b.data = day;
        b.hora = s(hora);
        b.evaluator = s("0000000009");
        b.evaluatorName = s("PEDRO");
        return b;
    }
    // Returns the receipt number, or nothing when a step failed. The print callback only collects
    // "number name" in slips_, so a test can see whether a slip would have come out. The ledger
    // row gets kBusinessDay as its date and "05" as its operator.
    std::optional<QString> confirm(const classes::NewBooking& b)
    {
        return classes::confirmBooking(trainer(), db(), b, kBusinessDay, s("05"),
            [this](const printing::AppointmentTicket& t) { slips_ << t.sequence + u' ' + t.memberName; });
    }
    int ledgerRows() { return db().scalar(s("SELECT COUNT(*) FROM LancamentoDiario")).toInt(); }

    // Declared before trainer_ and so destroyed after it: the side database was given this
    // directory's path.
    QTemporaryDir dir_;
    std::unique_ptr<test::SideDatabase> trainer_;
    QStringList slips_;
    GlobalsOverride state_;
};

TEST_F(SeriesAgenda, MondayOffersOnlyTheFreeHourWithAnEvaluator)
{
    // The hours go in out of order, and 08:00 must still come out as row 1. Of the three rows,
    // 08:00 is free, 09:00 has an evaluator of blanks only, which counts as none, and 10:00 is
    // booked. That booking is already done and still occupies its hour, so the list of free rows
    // is just 1.
    db::insertRow(trainer(), s("Agenda"), { { s("HORA"), s("10:00") }, { s("AVALIADOR_SEGUNDA"), s("ANA") } });
    db::insertRow(trainer(), s("Agenda"), { { s("HORA"), s("08:00") }, { s("AVALIADOR_SEGUNDA"), s("JOAO") } });
    db::insertRow(trainer(), s("Agenda"), { { s("HORA"), s("09:00") }, { s("AVALIADOR_SEGUNDA"), s("  ") } });
    book("0000000002", kBusinessDay, "10:00", kBusinessDay);
    const auto timetable = classes::trainerTimetable(trainer());
    const receipts::DayGrid monday
        = receipts::VERIFICA_DIA(kBusinessDay, timetable, classes::trainerBookingsOn(trainer(), kBusinessDay));
    QList<int> free;
    for (int row = 1; row <= monday.rows(); ++row)
        if (receipts::chooseHour(monday, 1, row, 0).choose)
            free << row;
    EXPECT_EQ(free, QList<int>({ 1 }));
    EXPECT_EQ(monday.cell(0, 1), s("08:00"));
    // No bookings are passed for the Sunday, so what rules out its hours is the day itself and not
    // a booking.
    const receipts::DayGrid sunday = receipts::VERIFICA_DIA(kBusinessDay.addDays(-1), timetable, {});
    EXPECT_EQ(sunday.weekday, s("Domingo"));
    for (int row = 1; row <= sunday.rows(); ++row)
        EXPECT_FALSE(receipts::chooseHour(sunday, 1, row, 0).choose);
}

TEST_F(SeriesAgenda, PendingIsTheEarliestNotDoneFromTheBusinessDay)
{
    // Measured from 18 March, the rows are 16 March (past), 22 March, 20 March and 19 March
    // (done). The nearest open one is 20 March at 09:00; it is entered after 22 March, so taking
    // the first open row in order of entry would give the wrong answer.
    book("0000000001", kBusinessDay.addDays(-2), "08:00");
    book("0000000001", kBusinessDay.addDays(4), "08:00");
    book("0000000001", kBusinessDay.addDays(2), "09:00");
    book("0000000001", kBusinessDay.addDays(1), "09:00", kBusinessDay);
    const auto pending = classes::pendingBooking(trainer(), s("0000000001"), kBusinessDay);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->data, kBusinessDay.addDays(2));
    EXPECT_EQ(pending->hora, s("09:00"));
    EXPECT_FALSE(classes::pendingBooking(trainer(), s("0000000002"), kBusinessDay));
}

TEST_F(SeriesAgenda, ConfirmBooksWritesTheZeroLedgerRowAndPrintsTheSlip)
{
    // The failure tests below set this too, so that an empty slip list there is owed to the
    // failure and not to this setting.
    db().exec(s("UPDATE Sacvar2 SET IMP_AGE_TREINO = 'Sim'"));
    const auto number = confirm(booking(QDate(2024, 3, 20), "08:00"));
    ASSERT_TRUE(number);
    // The 07 near the end is USUARIO_ATUAL from SetUp; the operator 05 appears only in the ledger
    // row.
    EXPECT_EQ(test::tableRows(trainer(), { s("Agendado") }),
        QStringList({ s("Agendado 1|0000000001|A|2024-03-20|08:00|0000000009|07|") }));
    {
        // The braces end the query before the second confirm writes to the same table.
        db::Query q(
            db(), s("SELECT OPERACAO, VALOR, NumeroSequencial, OPERADOR, USUARIO, MATRICULA, DATA_PAGTO FROM LancamentoDiario"));
        ASSERT_TRUE(q.first());
        EXPECT_EQ(q.text(s("OPERACAO")), s("MONTAGEM SERIE"));
        EXPECT_EQ(q.value(s("VALOR")).toDouble(), 0.0);
        EXPECT_EQ(q.text(s("OPERADOR")), s("05"));
        EXPECT_EQ(q.text(s("USUARIO")), s("07"));
        // The ledger carries the business day, 18 March, and not the booked day, 20 March.
        EXPECT_EQ(q.date(s("DATA_PAGTO")), kBusinessDay);
        // Compared as numbers, because the receipt number is text padded with zeros, such as
        // 000001.
        EXPECT_EQ(q.value(s("NumeroSequencial")).toInt(), number->toInt());
    }
    // The booking was made for JOSÉ; the accent is gone by the time the ticket reaches the
    // printing callback.
    EXPECT_EQ(slips_, QStringList({ *number + s(" JOSE") }));

    // A fiscal printer prints no slip.
    globals().CONTROLE_TIPO_IMPRESSORA = 1;
    slips_.clear();
    ASSERT_TRUE(confirm(booking(QDate(2024, 3, 21), "08:00")));
    EXPECT_TRUE(slips_.isEmpty());
}

TEST_F(SeriesAgenda, ReceiptNumberRollsOverAfterOneMillion)
{
    // The stored value is the last number used. 999999 is followed by 1000000, which takes seven
    // digits, and 1000000 starts again at 000001, padded to six.
    struct Case {
        int stored;
        const char* next;
    };
    for (const Case c : { Case { 999999, "1000000" }, Case { 1000000, "000001" } }) {
        db().exec(s("DELETE FROM Sequencial1"));
        // Both cases book the same day and hour, so a booking left by the first would make the
        // second be refused as taken.
        trainer().exec(s("DELETE FROM Agendado"));
        db::insertRow(db(), s("Sequencial1"), { { s("NumeroSequencial"), c.stored } });
        const auto number = confirm(booking(QDate(2024, 3, 20), "08:00"));
        ASSERT_TRUE(number);
        EXPECT_EQ(*number, s(c.next));
    }
}

TEST_F(SeriesAgenda, AFailedMoveKeepsTheOldBookingAndWritesNothingElse)
{
    db().exec(s("UPDATE Sacvar2 SET IMP_AGE_TREINO = 'Sim'"));
    book("0000000001", QDate(2024, 3, 20), "08:00");
    auto b = booking(QDate(2024, 3, 22), "09:00");
    // With replaces set, confirming is a move: the new row goes in and the old one goes out
    // together.
    b.replaces = classes::pendingBooking(trainer(), b.matricula, kBusinessDay);
    ASSERT_TRUE(b.replaces);
    const QStringList before = test::tableRows(trainer(), { s("Agendado") });
    qv::test::LoggedErrors logged;
    test::DbTest::schemaChanged();
    {
        // Inserts into Agendado are refused only while this object lives. After the braces the
        // same request b is confirmed again and goes through, so the failed try left nothing
        // behind that blocks a retry.
        test::RefusedWrites refused(trainer(), s("Agendado"), s("INSERT"));
        EXPECT_FALSE(confirm(b));
    }
    // Comparing whole rows catches both ways to go wrong: the old booking deleted without a new
    // one, or a new one left beside it.
    EXPECT_EQ(test::tableRows(trainer(), { s("Agendado") }), before);
    EXPECT_EQ(ledgerRows(), 0);
    EXPECT_TRUE(slips_.isEmpty());
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().first().text, s("Gravando na tabela !"));
    EXPECT_EQ(messages().shown().first().detail, s("Agendado"));

    // Moved for good: the old day is gone, the new one stands.
    ASSERT_TRUE(confirm(b));
    EXPECT_EQ(classes::pendingBooking(trainer(), b.matricula, kBusinessDay)->data, QDate(2024, 3, 22));
    EXPECT_EQ(trainer().scalar(s("SELECT COUNT(*) FROM Agendado")).toInt(), 1);
}

TEST_F(SeriesAgenda, AFailedLedgerRowKeepsTheBookingAndPrintsNothing)
{
    db().exec(s("UPDATE Sacvar2 SET IMP_AGE_TREINO = 'Sim'"));
    qv::test::LoggedErrors logged;
    test::DbTest::schemaChanged();
    {
        // The ledger is in the other database and is written after the booking, so its failure
        // does not take the booking back. An empty result from confirmBooking therefore doesn't
        // mean that Agendado is unchanged.
        test::RefusedWrites refused(db(), s("LancamentoDiario"), s("INSERT"));
        EXPECT_FALSE(confirm(booking(QDate(2024, 3, 20), "08:00")));
    }
    EXPECT_EQ(trainer().scalar(s("SELECT COUNT(*) FROM Agendado")).toInt(), 1);
    EXPECT_EQ(ledgerRows(), 0);
    EXPECT_TRUE(slips_.isEmpty());
    EXPECT_EQ(messages().shown().last().detail, s("LancamentoDiario"));
}

TEST_F(SeriesAgenda, OneHourBookedOnTwoDesksAtOnceIsBookedOnce)
{
    const QDate wednesday(2024, 3, 20);
    db::insertRow(trainer(), s("Agenda"), { { s("HORA"), s("08:00") }, { s("AVALIADOR_QUARTA"), s("PEDRO") } });
    std::mutex m;
    QStringList booked;
    test::twoDesks(trainer_->link(), [&](int desk, db::Connection& c, const std::function<void()>& meet) {
        // Each desk opens its own connection to the main database, under a name of its own, and
        // does not share db() with the other.
        auto main = db::Connection::open(link(), s("main%1").arg(desk));
        // Both calendars show the hour free.
        const receipts::DayGrid day
            = receipts::VERIFICA_DIA(wednesday, classes::trainerTimetable(c), classes::trainerBookingsOn(c, wednesday));
        EXPECT_TRUE(receipts::chooseHour(day, 1, 1, 0).choose);
        auto b = booking(wednesday, "08:00");
        b.matricula = s("000000000%1").arg(desk);
        // Both desks have read the grid by now and found 08:00 free. Meeting here makes them
        // confirm at about the same time, so the refusal has to come from the confirmation itself
        // and not from the grid.
        meet();
        if (classes::confirmBooking(c, *main, b, kBusinessDay, s("05"), [](const printing::AppointmentTicket&) {})) {
            // One desk should win, but if both did, they could append at the same moment; the lock
            // keeps the list whole so that the size check can report it.
            std::lock_guard lock(m);
            booked << b.matricula;
        }
    });
    ASSERT_EQ(booked.size(), 1);
    EXPECT_EQ(
        test::queryRows(trainer(), s("SELECT MATRICULA, HORA FROM Agendado")), QStringList({ booked.first() + s("|08:00") }));
    // The desk that lost must not leave a ledger row for a booking it didn't get.
    EXPECT_EQ(ledgerRows(), 1);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().first().text, s("Registro já alocado"));
    EXPECT_EQ(messages().shown().first().detail, s("Agendado"));
}

TEST_F(SeriesAgenda, DeletingAPendingBooking)
{
    book("0000000001", QDate(2024, 3, 20), "08:00");
    // A done booking of the same member, which the deletion has to leave alone: it is the one row
    // still counted at the end.
    book("0000000001", QDate(2024, 3, 13), "08:00", QDate(2024, 3, 13));
    const auto pending = classes::pendingBooking(trainer(), s("0000000001"), kBusinessDay);
    ASSERT_TRUE(pending);
    EXPECT_TRUE(classes::deleteBooking(trainer(), *pending));
    EXPECT_FALSE(classes::pendingBooking(trainer(), s("0000000001"), kBusinessDay));
    EXPECT_EQ(trainer().scalar(s("SELECT COUNT(*) FROM Agendado")).toInt(), 1);
}

TEST_F(SeriesAgenda, WithoutTheTrainerDatabaseTheWindowCloses)
{
    qv::test::LoggedErrors logged;
    // This fixture writes no Calderin.udl, so the window finds no link to the trainer database
    // even though trainer_ itself exists.
    classes::TFRMAGENDARTREINOS w(db());
    EXPECT_FALSE(w.ABRE_TABELAS());
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_TRUE(messages().shown().first().text.startsWith(s("Calderin não está Ativo ou")));
    EXPECT_TRUE(messages().shown().first().text.contains(s("(Problema na Rede ou não está Ativa) !")));
}

// The desk's tables for the windows: a member, an evaluator, 08:00 and 09:00 on Wednesdays.
class SeriesAgendaWindows : public SeriesAgenda {
protected:
    void SetUp() override
    {
        SeriesAgenda::SetUp();
        // The window opens the trainer database by itself through this link file, so the file must
        // be there before ABRE_TABELAS is called.
        ASSERT_TRUE(trainer_->link().write(saPath(s("Calderin.udl"))));
        db::insertRow(trainer(), s("Secvar"), { { s("AlunosAtivos"), s("Sim") } });
        db::insertRow(trainer(), s("Agenda"), { { s("HORA"), s("08:00") }, { s("AVALIADOR_QUARTA"), s("PEDRO") } });
        db::insertRow(trainer(), s("Agenda"), { { s("HORA"), s("09:00") }, { s("AVALIADOR_QUARTA"), s("PEDRO") } });
        db::insertRow(db(), s("AlunosAtivos"), { { s("MATRICULA"), s("0000000001") }, { s("NOME"), s("JOSÉ") } });
        db::insertRow(db(), s("ALUNOS"), { { s("MATRICULA"), s("0000000001") }, { s("NOME"), s("JOSÉ") } });
        db::insertRow(db(), s("Funcionarios"),
            { { s("MATRICULA"), s("0000000009") }, { s("NOME"), s("PEDRO") }, { s("CARGO"), s("PROFESSOR") } });
        // The open register gives the windows their business date and operator. That is why ledger
        // rows booked through them carry 03, and not the 05 that confirm() passes.
        db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), kBusinessDay }, { s("OPERADOR"), s("03") }, { s("PDR"), 1 } });
    }
    ClockOverride clock_ { QDateTime(kBusinessDay, QTime(9, 30)) };
};

TEST_F(SeriesAgendaWindows, BookingThroughTheWindowsAndNoToBothQuestions)
{
    classes::TFRMAGENDARTREINOS w(db());
    ASSERT_TRUE(w.ABRE_TABELAS()) << messages().texts().join(u'|').toStdString();
    // Set inside the dialog callback. Without it, a calendar that never opened would skip the
    // checks in there unnoticed.
    bool booked = false;
    test::onModal([&] { w.DBGAVALIACOESDblClick(s("0000000001")); },
        [&](QDialog& d) {
            auto& cal = static_cast<classes::TFRMCALENDARIOAGENDAR&>(d);
            EXPECT_EQ(d.findChild<QComboBox*>(s("CBFUNCIONARIOS"))->currentText(), s("PEDRO - 0000000009"));
            cal.MonthCalendar1Click(QDate(2024, 3, 20));
            // The first argument is the row, counted from 1 by hour: 1 is 08:00 and 2 is 09:00.
            // The day has to be picked before, since it decides which hours are listed.
            cal.SGAGENDAClick(2, 1);
            EXPECT_EQ(cal.MHORA_AVALIACAO(), s("09:00"));
            test::screenshot(d, "80-calendario.png");
            cal.BBNCONFIRMAClick();
            booked = true;
        });
    ASSERT_TRUE(booked);
    EXPECT_EQ(test::tableRows(trainer(), { s("Agendado") }),
        QStringList({ s("Agendado 1|0000000001|A|2024-03-20|09:00|0000000009|07|") }));
    EXPECT_EQ(db().scalar(s("SELECT OPERADOR FROM LancamentoDiario")).toString(), s("03"));

    // No to moving, no to deleting: nothing changes and no calendar opens.
    messages().clear();
    // The answers are queued before the double click because both questions are asked while that
    // call is still running.
    messages().answer(IDNO);
    messages().answer(IDNO);
    w.DBGAVALIACOESDblClick(s("0000000001"));
    ASSERT_EQ(messages().shown().size(), 2);
    EXPECT_TRUE(messages().shown().last().text.endsWith(s("Deseja excluir Data da Montagem de Serie ?")));
    EXPECT_EQ(trainer().scalar(s("SELECT COUNT(*) FROM Agendado")).toInt(), 1);
    EXPECT_EQ(ledgerRows(), 1);
}

TEST_F(SeriesAgendaWindows, AnHourTakenMeanwhileLeavesTheCalendarOpenForAnother)
{
    classes::TFRMAGENDARTREINOS w(db());
    ASSERT_TRUE(w.ABRE_TABELAS()) << messages().texts().join(u'|').toStdString();
    bool booked = false;
    test::onModal([&] { w.DBGAVALIACOESDblClick(s("0000000001")); },
        [&](QDialog& d) {
            auto& cal = static_cast<classes::TFRMCALENDARIOAGENDAR&>(d);
            cal.MonthCalendar1Click(QDate(2024, 3, 20));
            cal.SGAGENDAClick(2, 1);
            // Another desk books 09:00 while this one looks.
            book("0000000002", QDate(2024, 3, 20), "09:00");
            cal.BBNCONFIRMAClick();
            EXPECT_EQ(messages().texts(), QStringList({ s("Registro já alocado") }));
            EXPECT_EQ(ledgerRows(), 0);
            // After a refusal the calendar stays up, whereas a booking that succeeds closes it;
            // the last line of this callback relies on that.
            EXPECT_TRUE(d.isVisible());
            // Another hour shows the other desk's booking and can be booked.
            cal.SGAGENDAClick(1, 1);
            // The grid was read before the other desk's booking, so seeing that booking now proves
            // that the day was read again.
            EXPECT_EQ(cal.grid().cells.at(1), s(" MT 0000000002"));
            cal.BBNCONFIRMAClick();
            booked = !d.isVisible();
        });
    EXPECT_TRUE(booked);
    EXPECT_EQ(test::queryRows(trainer(), s("SELECT MATRICULA, HORA FROM Agendado ORDER BY HORA")),
        QStringList({ s("0000000001|08:00"), s("0000000002|09:00") }));
    EXPECT_EQ(ledgerRows(), 1);
}

TEST_F(SeriesAgendaWindows, TheBusinessDateAndTheCashOperatorAreOfOneRegister)
{
    // Another workstation opens a register right after the window read the newest one.
    const QDate later(2024, 3, 19);
    bool readRegister = false, opened = false;
    // Works in two steps. The statement that reads the newest register sets readRegister, and the
    // next statement of any kind triggers the insert of a second register. It thus lands between
    // that read and whatever the window asks next.
    db::setStatementObserver(db(), [&](const QString& sql, const db::Params&) {
        if (opened)
            return;
        if (readRegister) {
            // Set before the insert, which runs on the same connection and would otherwise bring
            // the observer back in here without end.
            opened = true;
            db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), later }, { s("OPERADOR"), s("04") }, { s("PDR"), 2 } });
            return;
        }
        readRegister = sql.contains(s("FROM Caixa ORDER BY ID DESC"));
    });
    classes::TFRMAGENDARTREINOS w(db());
    const bool ready = w.ABRE_TABELAS();
    // Taken off before any ASSERT can leave the test, because the observer holds references to
    // locals of this function. The result is kept in ready for the same reason.
    db::setStatementObserver(db(), {});
    ASSERT_TRUE(ready) << messages().texts().join(u'|').toStdString();
    ASSERT_TRUE(opened);
    test::onModal([&] { w.DBGAVALIACOESDblClick(s("0000000001")); },
        [&](QDialog& d) {
            auto& cal = static_cast<classes::TFRMCALENDARIOAGENDAR&>(d);
            cal.MonthCalendar1Click(QDate(2024, 3, 20));
            cal.SGAGENDAClick(2, 1);
            cal.BBNCONFIRMAClick();
        });
    // The ledger row dated and stamped from the register the window read.
    EXPECT_EQ(test::queryRows(db(), s("SELECT DATA_PAGTO, OPERADOR FROM LancamentoDiario")), QStringList { s("2024-03-18|03") });
    EXPECT_EQ(globals().OPERADOR_ATUAL.str(), s("03"));
}

} // namespace

} // namespace seriesagenda_dbtest

} // namespace qv::test
