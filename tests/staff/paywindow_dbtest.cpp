/*
 * Drives the staff pay window and the pay receipt window through their own widgets, then checks
 * grids, messages, focus and database rows. The fixture holds the database, a fixed clock and one
 * pay window; a test inserts its staff and settings first, opens the window, chooses a month and
 * enters lines. Entry helpers type into named edits and press Enter, so validation and focus moves
 * run as they do for a user. Messages pile up in a shared record, so a test clears it before the
 * step whose messages it wants to check. The last two tests build their own receipt window, save
 * the month directly and read the captured output jobs instead of the fixture's window.
 */
#include "../members/refusewrites.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/progressbox.h"
#include "support/widgets.h"

#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "staff/paymonth.h"
#include "staff/payreceiptwindow.h"
#include "staff/paywindow.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace paywindow_dbtest {

using namespace qv;
using namespace qv::staff;
using qv::test::messages;

namespace {

// Shared ground for the tests of both windows. Only the pay window lives in the fixture; the
// receipt tests use its database, clock and employee() but create their window locally.
class PayWindow : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().FILIAL_ATUAL = QStringLiteral("01");
        globals().USUARIO_ATUAL = QStringLiteral("07");
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO LEVE");
        // The record is shared and outlives a single test, so whatever an earlier test left in it
        // is dropped here.
        messages().clear();
    }
    void TearDown() override
    {
        // The window was built on db(), so it has to go before the base class takes the database
        // down.
        window_.reset();
        DbTest::TearDown();
    }

    // Adds one employee. `week` runs from Sunday, and an empty or absent day leaves its column out
    // of the insert. For example { "", "08:00", "", "04:30" } sets only SEGUNDA_HORA and
    // QUARTA_HORA. The list must not exceed seven entries, because its index picks the column
    // name.
    void employee(
        const char* number, const char* name, const char* tipo, double salario, const QStringList& week = {}, double semana = 0)
    {
        db::Values row { { "MATRICULA", number }, { "NOME", name }, { "CARGO", "PROFESSOR" }, { "TIPO", tipo },
            { "SALARIO", salario }, { "SEMANA", semana } };
        const QStringList columns { "DOMINGO_HORA", "SEGUNDA_HORA", "TERCA_HORA", "QUARTA_HORA", "QUINTA_HORA", "SEXTA_HORA",
            "SABADO_HORA" };
        for (int d = 0; d < week.size(); ++d)
            if (!week[d].isEmpty())
                row.append({ columns[d], QDateTime(QDate(1899, 12, 30), QTime::fromString(week[d], QStringLiteral("hh:mm"))) });
        db::insertRow(db(), QStringLiteral("Funcionarios"), row);
    }

    // Call it after the rows and settings the window should show are in place. The window stays in
    // window_, where the other helpers look up their widgets, so none of them may run before this.
    TFRMREPAGFUNCIONARIO& open()
    {
        window_ = std::make_unique<TFRMREPAGFUNCIONARIO>(db());
        test::activate(*window_);
        return *window_;
    }

    // Replaces what the edit holds, then Enter.
    void put(const char* edit, const QString& text)
    {
        auto* e = window_->findChild<QLineEdit*>(QString::fromLatin1(edit));
        // A failed ASSERT leaves only this helper, not the test that called it; a wrong edit name
        // is reported here and the test runs on.
        ASSERT_NE(e, nullptr) << edit;
        e->clear();
        test::type(*window_, edit, text);
    }
    // Enter on the exit time is what completes the line, so EDTSAIDA has to come last. The values
    // go in as typed, which lets a test pass loose forms or wrong ones.
    void dayLine(const char* day, const char* entry, const char* exit)
    {
        put("EDTDIA", QString::fromLatin1(day));
        put("EDTENTRADA", QString::fromLatin1(entry));
        put("EDTSAIDA", QString::fromLatin1(exit));
    }
    // Works like dayLine() for the other tab: Enter on the value adds the line, so the date, text
    // and type must be in their edits by then.
    void creditDebit(const char* date, const char* text, const char* type, const char* value)
    {
        put("EDTDATA", QString::fromLatin1(date));
        put("EDTDESCRICAO", QString::fromLatin1(text));
        put("EDTCD", QString::fromLatin1(type));
        put("EDTVALOR", QString::fromLatin1(value));
    }
    // Update (or delete) mode on the employee of that list row, month opened.
    void openMonth(int row, const char* month, const char* year = "2024", bool update = true)
    {
        window_->setCurrentRow(row);
        // The mode is chosen after the row, so that it applies to the employee just selected.
        test::click(*window_, update ? "SBINCLUIR" : "SBEXCLUIR");
        put("EDTMES", QString::fromLatin1(month));
        // Enter on the year is the step that opens the month, so the month must already be filled
        // in.
        put("EDTANO", QString::fromLatin1(year));
    }
    // Turns a table into one string per row with the cells joined by a bar, so a whole grid can be
    // compared at once. Each cell must have an item, even a blank one, since item() returns null
    // for a cell never set and the result is used unchecked.
    QStringList grid(const char* name)
    {
        auto* g = window_->findChild<QTableWidget*>(QString::fromLatin1(name));
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->columnCount(); ++c)
                cells << g->item(r, c)->text();
            out << cells.join(u'|');
        }
        return out;
    }
    QString total() { return window_->findChild<QLabel*>(QStringLiteral("LBLTHORA"))->text(); }
    bool enabled(const char* name) { return window_->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled(); }
    int rows(const char* table)
    {
        // The table name is pasted into the SQL because a name cannot be a bound parameter. It
        // counts the rows of all employees and months, so the expected numbers hold only for what
        // the test itself saved.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))).toInt();
    }
    // Saves a picture only when QV_SCREENS names a folder; in an ordinary run it does nothing.
    void shot(QWidget& w, const char* name)
    {
        const QByteArray dir = qgetenv("QV_SCREENS");
        if (!dir.isEmpty())
            w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("42-%1.png").arg(QLatin1String(name))));
    }

    // Fixes today at 5 August 2024. The receipt window's suggested month 08 and the acceptance of
    // 29/02 as a holiday depend on it. Being declared before window_, it is also destroyed after
    // it.
    ClockOverride clock_ { QDate(2024, 8, 5) };
    std::unique_ptr<TFRMREPAGFUNCIONARIO> window_;
};

TEST_F(PayWindow, HoursAreEnteredTotalledAndSavedWithTheMonth)
{
    employee("0000000001", "ANA LIMA", "H", 12.5);
    open();
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Pagamento de Funcionários"));
    EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("LBLTIPO"))->text(), QStringLiteral("HORISTA"));
    shot(*window_, "browse");
    openMonth(0, "7");
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("ATUALIZAÇÃO DE PAGAMENTOS DE FUNCIONÁRIOS"));
    EXPECT_EQ(window_->findChild<QLineEdit*>(QStringLiteral("EDTMES"))->text(), QStringLiteral("07"));
    EXPECT_EQ(window_->findChild<QTabWidget*>(QStringLiteral("TNPAGFUNCIONARIO"))->currentIndex(), 0);
    EXPECT_EQ(total(), QStringLiteral("00:00"));
    EXPECT_TRUE(enabled("BBNHORAS"));

    dayLine("1", "08:00", "16:45");
    // The fixed hours button is open only while the day grid is empty; the first line closes it.
    EXPECT_FALSE(enabled("BBNHORAS"));
    // Loose times are completed on entry: 8.00 becomes 08:00 and 15:3 becomes 15:30, not 15:03.
    // The same day may have several lines, as day 02 has here.
    dayLine("02", "8.00", "15:3");
    dayLine("02", "18:00", "22:50");
    EXPECT_EQ(grid("SGDIA"), QStringList({ "01|08:00|16:45|08:45", "02|08:00|15:30|07:30", "02|18:00|22:50|04:50" }));
    // 08:45 + 07:30 + 04:50 gives 21:05, with the minutes carried into the hours.
    EXPECT_EQ(total(), QStringLiteral("21:05"));
    EXPECT_EQ(test::focused(), QStringLiteral("EDTDIA"));
    shot(*window_, "hours");

    // Refusals: an exit before the entry, a day the month does not have, a time that is none.
    messages().clear();
    dayLine("03", "13:00", "09:00");
    put("EDTDIA", QStringLiteral("32"));
    put("EDTENTRADA", QStringLiteral("25:00"));
    // One message for each refusal, in the order typed. The details tell them apart, because the
    // text is the same for all three.
    EXPECT_EQ(messages().texts(), QStringList({ "Dado INCORRETO !", "Dado INCORRETO !", "Dado INCORRETO !" }));
    QStringList details;
    for (const MessageRequest& m : messages().shown())
        details << m.detail;
    EXPECT_EQ(details, QStringList({ "Hora Saída", "Dia", "Hora" }));
    EXPECT_EQ(grid("SGDIA").size(), 3);

    // A line picked for change is replaced; a line deleted on Yes goes.
    window_->pickDay(1);
    EXPECT_EQ(window_->findChild<QLineEdit*>(QStringLiteral("EDTENTRADA"))->text(), QStringLiteral("08:00"));
    put("EDTDIA", QStringLiteral("02"));
    put("EDTENTRADA", QStringLiteral("09:00"));
    put("EDTSAIDA", QStringLiteral("15:30"));
    EXPECT_EQ(grid("SGDIA").at(1), QStringLiteral("02|09:00|15:30|06:30"));
    // The reply is set before the call because deleteDay() asks its question while it runs. No
    // keeps all three lines.
    messages().answer(IDNO);
    window_->deleteDay(2);
    EXPECT_EQ(grid("SGDIA").size(), 3);
    messages().answer(IDYES);
    window_->deleteDay(2);
    EXPECT_EQ(grid("SGDIA").size(), 2);
    // What is left is 08:45 and the changed 06:30, together 15:15.
    EXPECT_EQ(total(), QStringLiteral("15:15"));

    test::click(*window_, "BBNCONFIRMA");
    EXPECT_EQ(window_->mode(), TFRMREPAGFUNCIONARIO::Mode::Browse);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Pagamento de Funcionários"));
    EXPECT_EQ(rows("PagFuncionario"), 2);
    // The month's total is stored with the day rows. MAX only proves that the highest stored value
    // is the right one, not that both rows hold it.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAX(TOTAL_HORA) FROM PagFuncionario")).toString(), QStringLiteral("15:15"));

    // Opened again, the month comes back as it was saved.
    openMonth(0, "07");
    EXPECT_EQ(grid("SGDIA"), QStringList({ "01|08:00|16:45|08:45", "02|09:00|15:30|06:30" }));
    EXPECT_EQ(total(), QStringLiteral("15:15"));
    EXPECT_FALSE(enabled("BBNHORAS"));
    test::click(*window_, "BBNCANCELA");
    EXPECT_EQ(grid("SGDIA").size(), 0);
}

TEST_F(PayWindow, MonthAndYearAreChecked)
{
    employee("0000000001", "ANA LIMA", "H", 12.5);
    open();
    // openMonth() is not used here, because it would go on to the year whatever became of the
    // month.
    test::click(*window_, "SBINCLUIR");
    struct Case {
        const char* month;
        const char* detail;
    };
    for (const Case& c : { Case { "", "Mês" }, Case { "0", "Entre 1 a 12 meses" }, Case { "13", "Entre 1 a 12 meses" } }) {
        messages().clear();
        put("EDTMES", QString::fromLatin1(c.month));
        ASSERT_FALSE(messages().shown().isEmpty()) << c.month;
        // The details contain accented letters, so they are read as UTF-8, unlike the plain ASCII
        // texts that go through fromLatin1. Only the first message is compared, so a case may
        // raise more than one.
        EXPECT_EQ(messages().shown().first().detail, QString::fromUtf8(c.detail)) << c.month;
        EXPECT_FALSE(enabled("BBNCONFIRMA"));
    }
    put("EDTMES", QStringLiteral("6"));
    messages().clear();
    put("EDTANO", QString());
    EXPECT_EQ(messages().shown().back().detail, QStringLiteral("Ano"));
    put("EDTANO", QStringLiteral("20"));
    // A short year is filled with zeros to four digits and is not moved into a century: 20 means
    // the year 0020. The day checks below run in that year.
    EXPECT_EQ(window_->findChild<QLineEdit*>(QStringLiteral("EDTANO"))->text(), QStringLiteral("0020"));
    EXPECT_TRUE(enabled("BBNCONFIRMA"));
    // June has no 31st.
    messages().clear();
    put("EDTDIA", QStringLiteral("31"));
    EXPECT_EQ(messages().shown().back().detail, QStringLiteral("Dia"));
    // Nor when the day is left without Enter: the line is refused at the exit.
    messages().clear();
    // setText() sends no Enter, so the check made on entering the day is skipped and the wrong
    // value stays in the edit until the line is completed.
    window_->findChild<QLineEdit*>(QStringLiteral("EDTDIA"))->setText(QStringLiteral("31"));
    put("EDTENTRADA", QStringLiteral("08:00"));
    put("EDTSAIDA", QStringLiteral("09:00"));
    EXPECT_EQ(messages().shown().back().detail, QStringLiteral("Dia"));
    EXPECT_TRUE(grid("SGDIA").isEmpty());
}

// A line of the credits and debits needs a real date on Enter: without one
// the month's save would fail later and lose every unsaved line.
TEST_F(PayWindow, CreditAndDebitLinesNeedADateAndAValue)
{
    employee("0000000001", "BIA", "M", 2000);
    open();
    // An employee of type M lands on the credits tab with the focus on the date, whereas type H
    // starts on the hours tab.
    openMonth(0, "07");
    EXPECT_EQ(window_->findChild<QTabWidget*>(QStringLiteral("TNPAGFUNCIONARIO"))->currentIndex(), 1) << "monthly staff";
    EXPECT_EQ(test::focused(), QStringLiteral("EDTDATA"));
    EXPECT_FALSE(enabled("BBNHORAS"));

    creditDebit("10/07/2024", "BONUS", "c", "1234,5");
    // The type is raised to a capital, and the value gets its thousands point and two decimals:
    // 1234,5 is shown as 1.234,50.
    EXPECT_EQ(grid("SGCD"), QStringList({ "10/07/2024|BONUS|C|1.234,50" }));
    messages().clear();
    // No date typed: the line is refused and nothing else changes.
    put("EDTDESCRICAO", QStringLiteral("VALE"));
    put("EDTCD", QStringLiteral("D"));
    put("EDTVALOR", QStringLiteral("50"));
    // Exactly one message for three entries: the missing date is noticed only when Enter on the
    // value tries to complete the line.
    EXPECT_EQ(messages().texts(), QStringList({ "Dado INCORRETO !" }));
    EXPECT_EQ(messages().shown().back().detail, QStringLiteral("Data"));
    EXPECT_EQ(grid("SGCD").size(), 1);
    EXPECT_EQ(test::focused(), QStringLiteral("EDTDATA"));
    // Zero is no value; an empty type is refused.
    messages().clear();
    creditDebit("11/07/2024", "X", "D", "0,00");
    put("EDTCD", QString());
    QStringList details;
    for (const MessageRequest& m : messages().shown())
        details << m.detail;
    EXPECT_EQ(details, QStringList({ "Valor não pode ZERO (0)", "Valor" }));
    // A value left without Enter is entered by Confirma.
    put("EDTDATA", QStringLiteral("11/07/2024"));
    put("EDTDESCRICAO", QStringLiteral("VALE"));
    put("EDTCD", QStringLiteral("D"));
    window_->findChild<QLineEdit*>(QStringLiteral("EDTVALOR"))->setText(QStringLiteral("30"));
    shot(*window_, "credits");
    test::click(*window_, "BBNCONFIRMA");
    EXPECT_EQ(window_->mode(), TFRMREPAGFUNCIONARIO::Mode::Browse);
    // The BONUS line and the VALE line that was still in the edits are both stored. The database
    // keeps VALOR as a number, so 1.234,50 reads back as 1234.5.
    EXPECT_EQ(rows("PagFuncionarioCD"), 2);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT MAX(VALOR) FROM PagFuncionarioCD")).toDouble(), 1234.5);
    EXPECT_EQ(rows("PagFuncionario"), 1) << "the credits-only marker";

    // Confirma with a pending value but no date keeps the window and its lines.
    openMonth(0, "07");
    window_->findChild<QLineEdit*>(QStringLiteral("EDTVALOR"))->setText(QStringLiteral("5"));
    messages().clear();
    test::click(*window_, "BBNCONFIRMA");
    EXPECT_EQ(messages().shown().back().detail, QStringLiteral("Data"));
    // The pending value is entered before anything is saved, so its refusal stops Confirma as a
    // whole. The window stays in update mode with the two lines loaded from the database.
    EXPECT_EQ(window_->mode(), TFRMREPAGFUNCIONARIO::Mode::Update);
    EXPECT_EQ(grid("SGCD").size(), 2);
}

TEST_F(PayWindow, AMonthlyEmployeesEmptyMonthKeepsOneMarkerRow)
{
    employee("0000000001", "BIA", "M", 2000);
    open();
    openMonth(0, "07");
    messages().clear();
    // The signal is emitted directly to stand for a click on the hours tab. It runs the window's
    // handler without making the tab bar itself change tabs.
    emit window_->findChild<QTabWidget*>(QStringLiteral("TNPAGFUNCIONARIO"))->tabBarClicked(0);
    EXPECT_EQ(messages().shown().back().detail, QStringLiteral("Funcionário Mensalista"));
    test::click(*window_, "BBNCONFIRMA");
    // The marker row uses day 32, which no month has, so it cannot be mistaken for a worked day.
    // It records that the month was saved although it has no lines.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DIA FROM PagFuncionario")).toString(), QStringLiteral("32"));
    EXPECT_EQ(rows("PagFuncionario"), 1);
}

TEST_F(PayWindow, AFailedSaveKeepsTheOldMonthAndClosesTheWindow)
{
    employee("0000000001", "ANA LIMA", "H", 12.5);
    open();
    openMonth(0, "07");
    dayLine("01", "08:00", "09:00");
    test::click(*window_, "BBNCONFIRMA");
    ASSERT_EQ(rows("PagFuncionario"), 1);

    test::LoggedErrors logged;
    schemaChanged();
    openMonth(0, "07");
    dayLine("02", "08:00", "10:00");
    {
        // The inner block limits the refusal to this one Confirma. Inserts into PagFuncionario
        // fail while the object lives, and the checks after the block run with it gone.
        RefuseWrites refuse(db(), QStringLiteral("PagFuncionario"), QStringLiteral("INSERT"));
        messages().clear();
        test::click(*window_, "BBNCONFIRMA");
    }
    EXPECT_EQ(messages().texts(), QStringList({ "Gravando na tabela !" }));
    EXPECT_EQ(messages().shown().back().detail, QStringLiteral("PagFuncionario"));
    EXPECT_FALSE(window_->isVisible());
    // Day 01 from the first save is still there and day 02 is not, so a failing insert leaves the
    // earlier month whole rather than half replaced.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DIA FROM PagFuncionario")).toString(), QStringLiteral("01"));
    EXPECT_EQ(rows("PagFuncionario"), 1);
}

TEST_F(PayWindow, DeleteModeRemovesTheMonth)
{
    employee("0000000001", "ANA LIMA", "H", 12.5);
    open();
    openMonth(0, "07");
    dayLine("01", "08:00", "09:00");
    creditDebit("01/07/2024", "A", "C", "10");
    test::click(*window_, "BBNCONFIRMA");
    ASSERT_EQ(rows("PagFuncionarioCD"), 1);
    // False chooses the delete button. The month still has to be opened by number and year before
    // Confirma can remove it.
    openMonth(0, "07", "2024", false);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("EXCLUSÃO DE PAGAMENTOS DE FUNCIONÁRIOS"));
    EXPECT_FALSE(window_->findChild<QTabWidget*>(QStringLiteral("TNPAGFUNCIONARIO"))->isVisible());
    test::click(*window_, "BBNCONFIRMA");
    EXPECT_EQ(rows("PagFuncionario"), 0);
    EXPECT_EQ(rows("PagFuncionarioCD"), 0);
    // Nothing has cleared the record since SetUp, so this covers the entry, the save and the
    // removal: none of them showed a message or asked a question.
    EXPECT_TRUE(messages().shown().isEmpty());
}

TEST_F(PayWindow, FixedHoursFollowTheScheduleAndTheHolidays)
{
    // Eight hours on Mondays and four and a half on Wednesdays. July 2024 begins on a Monday and
    // has five of each, so the full month gives ten lines.
    employee("0000000001", "ANA LIMA", "H", 10, { "", "08:00", "", "04:30" });
    employee("0000000002", "CAIO", "H", 10);
    db().exec(QStringLiteral("UPDATE Sacvar SET FERIADOS = '15/07'"));
    open();
    openMonth(0, "07");
    // Yes leaves the holidays out. The 15th is a Monday, so nine lines remain and the total is
    // 62:30 less 08:00, which is 54:30.
    messages().answer(IDYES);
    test::click(*window_, "BBNHORAS");
    EXPECT_EQ(messages().texts(), QStringList({ "Deseja calcular feriados ?" }));
    EXPECT_EQ(grid("SGDIA").size(), 9);
    EXPECT_FALSE(grid("SGDIA").join(u' ').contains(QStringLiteral("15|")));
    EXPECT_EQ(total(), QStringLiteral("54:30"));
    EXPECT_FALSE(enabled("BBNHORAS"));
    test::click(*window_, "BBNCANCELA");

    openMonth(0, "07");
    messages().clear();
    messages().answer(IDNO);
    test::click(*window_, "BBNHORAS");
    // A fixed line carries only its length; entry and exit stay blank, hence the three bars in a
    // row.
    EXPECT_EQ(grid("SGDIA").first(), QStringLiteral("01|||08:00"));
    EXPECT_EQ(grid("SGDIA").size(), 10);
    // With No the 15th counts as well: 5 x 08:00 is 40:00 and 5 x 04:30 is 22:30, together 62:30.
    EXPECT_EQ(total(), QStringLiteral("62:30"));
    test::click(*window_, "BBNCONFIRMA");
    EXPECT_EQ(rows("PagFuncionario"), 10);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAX(TOTAL_HORA) FROM PagFuncionario")).toString(), QStringLiteral("62:30"));

    // No fixed hours at all.
    openMonth(1, "07");
    messages().clear();
    test::click(*window_, "BBNHORAS");
    EXPECT_EQ(messages().shown().back().detail, QStringLiteral("Nenhum dia marcado com HORAS FIXAS"));
    EXPECT_TRUE(grid("SGDIA").isEmpty());
    // No line was added, so the grid is still empty and the button stays open.
    EXPECT_TRUE(enabled("BBNHORAS"));
}

TEST_F(PayWindow, TheHolidayListIsKeptInTheSettings)
{
    employee("0000000001", "ANA LIMA", "H", 10);
    // The list is one text of five-character slots, one slot per edit. The middle slot here is
    // blank apart from its slash, which is why 25/12 turns up in Edit3.
    db().exec(QStringLiteral("UPDATE Sacvar SET FERIADOS = '01/01  /  25/12'"));
    open();
    EXPECT_EQ(window_->findChild<QLineEdit*>(QStringLiteral("Edit3"))->text(), QStringLiteral("25/12"));
    test::click(*window_, "SBFERIADOS");
    EXPECT_FALSE(enabled("SBINCLUIR"));
    EXPECT_EQ(test::focused(), QStringLiteral("Edit1"));
    put("Edit1", QStringLiteral("1/5"));
    EXPECT_EQ(window_->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("01/05"));
    EXPECT_EQ(test::focused(), QStringLiteral("Edit2"));
    shot(*window_, "holidays");
    messages().clear();
    put("Edit2", QStringLiteral("29/02")); // 2024 is a leap year
    put("Edit4", QStringLiteral("31/04"));
    put("Edit5", QString());
    // The two refusals are for 31/04, a day April does not have, and for the empty Edit5.
    EXPECT_EQ(messages().texts(), QStringList({ "Dado INCORRETO !", "Dado INCORRETO !" }));
    test::click(*window_, "BBNFERIADOS");
    EXPECT_TRUE(enabled("SBINCLUIR"));
    // The accepted dates are written end to end with no separator: 01/05, 29/02 and the untouched
    // 25/12. The refused 31/04 is not stored.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FERIADOS FROM Sacvar")).toString(), QStringLiteral("01/0529/0225/12"));
}

TEST_F(PayWindow, SearchByNameAndNumber)
{
    employee("0000000001", "ZECA", "H", 10);
    employee("0000000002", "ANA", "M", 10);
    open();
    test::click(*window_, "SBPROCURA");
    EXPECT_FALSE(enabled("SBINCLUIR"));
    // The search starts by name and accepts its beginning, so ZE finds ZECA.
    test::type(*window_, "EDTMATRICULA", QStringLiteral("ZE"));
    EXPECT_EQ(window_->currentNumber(), QStringLiteral("0000000001"));
    EXPECT_TRUE(enabled("SBINCLUIR"));
    EXPECT_EQ(window_->findChild<QLineEdit*>(QStringLiteral("DBEDTNOME"))->text(), QStringLiteral("ZECA"));
    test::click(*window_, "SBPROCURA");
    // A click on this panel switches the search from the name to the number.
    test::click(*window_, "PNLMATRICULA");
    messages().clear();
    test::type(*window_, "EDTMATRICULA", QStringLiteral("7"));
    EXPECT_EQ(messages().texts(), QStringList({ "Matrícula não Cadastrada" }));
    // The number that was not found stays in the edit, and test::type() is used here without the
    // clearing that put() does. The 2 typed next is matched with 0000000002.
    window_->findChild<QLineEdit*>(QStringLiteral("EDTMATRICULA"))->clear();
    test::type(*window_, "EDTMATRICULA", QStringLiteral("2"));
    EXPECT_EQ(window_->currentNumber(), QStringLiteral("0000000002"));
    EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("LBLTIPO"))->text(), QStringLiteral("MENSAL"));
}

// ---------------------------------------------------------------- the pay receipt window

TEST_F(PayWindow, TheReceiptWindowPreviewsPrintsOrRefuses)
{
    employee("0000000001", "ANA LIMA", "H", 12.5);
    employee("0000000002", "BIA", "M", 2000);
    // The saved total of 168:30 is deliberately far from the single line's 08:45, so the amounts
    // below show which of the two the receipt pays by.
    PayMonth july { { { QStringLiteral("01"), QStringLiteral("08:00"), QStringLiteral("16:45"), QStringLiteral("08:45") } },
        { { QStringLiteral("05/07/2024"), QStringLiteral("VALE TRANSPORTE"), QStringLiteral("D"), QStringLiteral("50,00") },
            { QStringLiteral("06/07/2024"), QStringLiteral("HORA EXTRA"), QStringLiteral("C"), QStringLiteral("100,00") } },
        QStringLiteral("168:30") };
    ASSERT_EQ(savePayMonth(db(), { QStringLiteral("0000000001"), QStringLiteral("2024"), QStringLiteral("07") }, july),
        db::PostingResult::Committed);
    // A month without lines still counts as saved, so the monthly employee can appear in the list.
    ASSERT_EQ(savePayMonth(db(), { QStringLiteral("0000000002"), QStringLiteral("2024"), QStringLiteral("07") },
                  PayMonth { {}, {}, QStringLiteral("00:00") }),
        db::PostingResult::Committed);

    // Catches the preview and print jobs for inspection. It has to exist before the first button
    // that produces output.
    report::OutputOverride output;
    TFRMRECIBOFUNCIONARIO w(db());
    w.show();
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EDTMES"))->text(), QStringLiteral("08"));
    shot(w, "receipt-window");
    test::type(w, "EDTCODIGO", QStringLiteral("1"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LBLDESCRICAO"))->text(), QStringLiteral("ANA LIMA"));
    // August has no month saved.
    messages().clear();
    test::click(w, "BBNVIDEO");
    EXPECT_EQ(messages().texts(), QStringList({ "Nenhum resultado encontrado !" }));
    EXPECT_EQ(messages().shown().back().detail, QStringLiteral("Falta finalizar pagamento do Funcionário"));
    EXPECT_TRUE(output->jobs.empty());

    // The month is set without Enter and without its leading zero; the button must still find the
    // month saved as 07.
    w.findChild<QLineEdit*>(QStringLiteral("EDTMES"))->setText(QStringLiteral("7"));
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_TRUE(output->jobs.back().previewed);
    const report::Document& receipt = output->last();
    EXPECT_EQ(receipt.pageCount(), 4);
    // 168:30 is 168.5 hours, and at 12,50 that makes 2.106,25. Adding the credit of 100,00 and
    // taking off the debit of 50,00 gives 2.156,25.
    EXPECT_TRUE(receipt.texts(3).contains(QStringLiteral("R$ 2.156,25")));
    EXPECT_TRUE(receipt.texts(3).contains(QStringLiteral("R$ 2.106,25")));
    EXPECT_TRUE(w.findChild<QLineEdit*>(QStringLiteral("EDTCODIGO"))->text().isEmpty());
    const QByteArray dir = qgetenv("QV_SCREENS");
    if (!dir.isEmpty()) {
        ASSERT_TRUE(report::writePdf(receipt, QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("42-receipt.pdf"))));
    }

    // With this box ticked the run covers all employees, so the number edit is closed. The box is
    // cleared again after a successful run.
    w.findChild<QCheckBox*>(QStringLiteral("CBTODOS"))->setChecked(true);
    EXPECT_FALSE(w.findChild<QLineEdit*>(QStringLiteral("EDTCODIGO"))->isEnabled());
    test::click(w, "BBNIMPRIME");
    ASSERT_EQ(output->jobs.size(), 2u);
    EXPECT_FALSE(output->jobs.back().previewed);
    const QStringList list = output->last().texts();
    EXPECT_TRUE(list.contains(QStringLiteral("Relatório de Recibo de Funcionários")));
    // 2.156,25 for the hourly employee plus the monthly salary of 2.000,00.
    EXPECT_TRUE(list.contains(QStringLiteral("R$ 4.156,25")));
    EXPECT_FALSE(w.findChild<QCheckBox*>(QStringLiteral("CBTODOS"))->isChecked());
    if (!dir.isEmpty()) {
        ASSERT_TRUE(report::writePdf(output->last(), QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("42-list.pdf"))));
    }

    bool returned = false;
    w.onReturn = [&returned] { returned = true; };
    test::click(w, "BBNRETORNA");
    EXPECT_TRUE(returned);
}

// The receipt is laid out under the progress box: Cancela keeps what was
// typed and shows nothing; the next run shows it and clears the number.
TEST_F(PayWindow, TheReceiptIsLaidOutUnderTheProgressBoxAndStopsAtCancela)
{
    employee("0000000001", "BIA", "M", 2000);
    ASSERT_EQ(savePayMonth(db(), { QStringLiteral("0000000001"), QStringLiteral("2024"), QStringLiteral("07") },
                  PayMonth { {}, {}, QStringLiteral("00:00") }),
        db::PostingResult::Committed);
    report::OutputOverride output;
    TFRMRECIBOFUNCIONARIO w(db());
    w.show();
    test::type(w, "EDTCODIGO", QStringLiteral("1"));
    w.findChild<QLineEdit*>(QStringLiteral("EDTMES"))->setText(QStringLiteral("7"));
    messages().clear();
    {
        // The callback's true answers the progress box with Cancela. The block ends the watch, so
        // the second run further down is left to finish.
        test::ProgressBoxWatch box([](const QString&) { return true; });
        test::click(w, "BBNVIDEO");
        ASSERT_FALSE(box.seen.isEmpty());
        EXPECT_TRUE(box.seen.front().startsWith(w.windowTitle() + QStringLiteral(" | "))) << box.seen.front().toStdString();
    }
    EXPECT_TRUE(output->jobs.empty());
    EXPECT_TRUE(messages().shown().isEmpty());
    // A cancelled run leaves the number in place, already filled out to ten digits, and opens the
    // edit and both buttons again so the user can simply retry.
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EDTCODIGO"))->text(), QStringLiteral("0000000001"));
    EXPECT_TRUE(w.findChild<QLineEdit*>(QStringLiteral("EDTCODIGO"))->isEnabled());
    for (const char* button : { "BBNVIDEO", "BBNIMPRIME" })
        EXPECT_TRUE(w.findChild<QToolButton*>(QString::fromLatin1(button))->isEnabled()) << button;
    // The progress state must be ended by the cancel too, not only by a completed run.
    EXPECT_FALSE(progress::underWay());
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_TRUE(w.findChild<QLineEdit*>(QStringLiteral("EDTCODIGO"))->text().isEmpty());
}

} // namespace

} // namespace paywindow_dbtest
