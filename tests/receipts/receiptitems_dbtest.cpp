/*
 * Tests the payment options of the receipts window against database rows: enrolment, evaluations,
 * the lock of a month, locker rent and other items. A test usually writes its settings and rows
 * first, then opens the window with member 123 typed and ticks an option box; results are read
 * from the receipt in progress, labels, grids and recorded messages. An evaluation box can open a
 * modal calendar while setChecked() is still running, so the calendar's script has to be queued
 * before the tick. Lockers and other items pass through scratch lists in the database, and their
 * own confirm buttons carry the marked rows to the receipt. The expected dates rest on a business
 * date of 10/03/2020, a Tuesday.
 */
#include "receipts/evaluationcalendar.h"
#include "receiptsfixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QTableWidget>
#include <QTimer>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace receiptitems_dbtest {

namespace {

// Adds the prices and the discount settings the tests below count on, and helpers that drive the
// grids and the modal calendar. The amounts expected in the tests (50, 40, 60) come from SetUp, so
// a price changed there changes them too.
class ReceiptItems : public ReceiptsWindow {
protected:
    void SetUp() override
    {
        ReceiptsWindow::SetUp();
        set("Sacvar", "VALORMATRICULA", 50.0);
        set("Sacvar", "VALORMEDICA", 40.0);
        set("Sacvar", "VALORFUNCIONAL", 60.0);
        set("Sacvar", "VALORFISICA", 35.0);
        set("Sacvar", "DESCONTOACRESCIMO", QStringLiteral("Sim"));
        // An UPDATE reaches only rows already there: user 99 has to exist by now, otherwise this
        // changes nothing and reports no error.
        db().exec(QStringLiteral("UPDATE Usuarios SET R_RECEBE_DESC_MATRICULA = 'Sim' WHERE CODIGO = '99'"));
    }

    // The member 123 on the receipt.
    std::unique_ptr<TFRMRECEBIMENTOS> served()
    {
        auto w = open();
        qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
        // Drops whatever opening the window and typing the number reported, so that a test can
        // count messages from zero and read its own at index 0.
        messages().clear();
        return w;
    }

    // What to do on the calendar the next tick opens; it is closed by
    // "Retorna" (or, if that is refused, by force) so that no test waits.
    static void onCalendar(const std::function<void(EvaluationCalendar&)>& work, bool* ran)
    {
        // The zero timer fires only once an event loop runs, which here is the calendar's own,
        // entered by the later tick. The script is copied into the lambda, but ran is a bare
        // pointer: the caller's flag must still exist when the timer fires.
        QTimer::singleShot(0, [work, ran] {
            auto* d = qobject_cast<EvaluationCalendar*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda, not the test. The flag then stays false,
            // and the caller's ASSERT_TRUE(ran) is what ends the test.
            ASSERT_NE(d, nullptr);
            *ran = true;
            // A fatal check inside the script returns to this point, so the calendar is still
            // closed below and the tick that opened it can return.
            work(*d);
            if (d->isVisible())
                d->done(QDialog::Rejected);
        });
    }

    static QTableWidget* grid(QWidget& w, const char* name) { return child<QTableWidget>(w, QString::fromLatin1(name)); }
    static QString cell(QTableWidget* g, int row, int column)
    {
        // A cell without an item reads as empty text, so a check for QString() does not tell a
        // missing item from a blank one.
        return g->item(row, column) ? g->item(row, column)->text() : QString();
    }
    // A value typed into a cell of a list, as the cashier types it.
    static void typeCell(QTableWidget* g, int row, int column, const QString& text)
    {
        // The cell is made current before its text changes, as it would be when edited by hand. It
        // must already hold an item, since item() gives null for a cell without one.
        g->setCurrentCell(row, column);
        g->item(row, column)->setText(text);
        qv::test::settle();
    }
    static int rowOf(QTableWidget* g, int column, const QString& text)
    {
        for (int r = 0; r < g->rowCount(); ++r)
            if (cell(g, r, column) == text)
                return r;
        return -1;
    }
    static void doubleClickRow(TFRMRECEBIMENTOS& w, QTableWidget* g, int row, bool lockers)
    {
        // The handlers take no row, so the current cell is what tells them which line was
        // double-clicked. The lockers flag has to match the grid passed in, or the other list's
        // handler runs.
        g->setCurrentCell(row, 1);
        lockers ? w.DBGARMARIODblClick() : w.DBGTEMPOUTROSDblClick();
    }
};

// Unticking must take off what the box added after its discount, not the list price: 50,00 less
// 15% is 42,50, and taking off 50,00 instead would leave -7,50 on the total.
TEST_F(ReceiptItems, TheEnrolmentTickedAndUntickedAfterADiscountLeavesTheTotalAsItWas)
{
    auto w = served();
    box(*w, "CBMATRICULA")->setChecked(true);
    EXPECT_EQ(w->receipt().VALOR_TOTAL_RECEBER, reais("50"));
    EXPECT_TRUE(button(*w, "BBNCONFIRMA")->isEnabled());
    ASSERT_TRUE(button(*w, "PNLDESCMATRICULA")->isVisible());
    button(*w, "PNLDESCMATRICULA")->click();
    // The 15 is read as a percentage: 15% of 50,00 is 7,50, which leaves 42,50. Read as an amount
    // it would leave 35,00.
    typeAmount(*w, "EDTEXTRA", QStringLiteral("15"));
    EXPECT_EQ(w->receipt().VALOR_TOTAL_RECEBER, reais("42,50"));
    EXPECT_EQ(labelText(*w, "PNLVALMAT"), QStringLiteral("42,50  "));
    box(*w, "CBMATRICULA")->setChecked(false);
    EXPECT_EQ(w->receipt().VALOR_TOTAL_RECEBER, Money());
    // The count of ticked options has to fall back together with the total; with nothing ticked
    // there is nothing to confirm.
    EXPECT_EQ(w->receipt().OPCOES_MARCADAS, 0);
    EXPECT_FALSE(button(*w, "BBNCONFIRMA")->isEnabled());
    EXPECT_FALSE(button(*w, "PNLDESCMATRICULA")->isVisible());
}

// Covers both answers to the question asked when the member already has an evaluation booked for
// 12/03, two days after the business date. The setting is stored with trailing blanks on purpose:
// the receipt is expected to hold "Médica" without them.
TEST_F(ReceiptItems, AFutureBookingIsMovedForNothingOrLeftAlone)
{
    set("Sacvar", "QUAL_AVALIACAO", QStringLiteral("Médica   "));
    insert(QStringLiteral("AgendadoMedica"),
        { { "MATRICULA", "0000000123" }, { "DATA", QDate(2020, 3, 12) }, { "HORA", "09:00" }, { "VALOR", 40.0 } });
    auto w = served();

    // Yes: the calendar (date only: no medical timetable) books it again at 0,00.
    messages().answer(IDYES);
    bool ran = false;
    // The answer and the calendar script are both queued before the tick below, because question
    // and calendar come up while setChecked() is still running.
    onCalendar(
        [](EvaluationCalendar& d) {
            EXPECT_EQ(d.objectName(), QStringLiteral("TFRMCALENDARIO_AVALIA_MEDICA"));
            EXPECT_FALSE(d.agendaMode());
            d.MonthCalendar1Click(QDate(2020, 3, 13));
            d.BBNFECHAClick();
            EXPECT_FALSE(d.isVisible());
        },
        &ran);
    box(*w, "CBMEDICA")->setChecked(true);
    ASSERT_TRUE(ran);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().at(0).text, QStringLiteral("Data : 12/03/2020        Hora : 09:00"));
    EXPECT_EQ(messages().shown().at(0).detail, QStringLiteral("Deseja alterar DATA ou HORA da Avaliação ?"));
    // A reference to the window's own receipt, not a snapshot: the total is 0,00 here and is read
    // through the same r as 50,00 at the end of the test.
    const ReceiptInProgress& r = w->receipt();
    // Moving a booking costs nothing, although VALORMEDICA is 40.
    EXPECT_EQ(r.VALOR_MEDICA, Money());
    EXPECT_EQ(labelText(*w, "PNLVALMED"), QStringLiteral("0,00  "));
    EXPECT_EQ(r.TAG_MEDICA, 21);
    EXPECT_EQ(r.DATA_AVALIACAO_MEDICA, QStringLiteral("13/03/2020"));
    // The old booking's member and date (12/03) are kept beside the new date (13/03), so the
    // receipt still tells which booking is being moved.
    EXPECT_EQ(r.MATRICULA_AGENDADO_MEDICA, QStringLiteral("0000000123"));
    EXPECT_EQ(r.DATA_AGENDADO_MEDICA, QDate(2020, 3, 12));
    EXPECT_EQ(r.AGENDA_MEDICA, QStringLiteral("Médica"));

    // No: the box stays unticked and what else is ticked can be confirmed.
    box(*w, "CBMATRICULA")->setChecked(true);
    box(*w, "CBMEDICA")->setChecked(false);
    // Enrolment and evaluation made two ticked options; taking the evaluation off leaves one.
    EXPECT_EQ(r.OPCOES_MARCADAS, 1);
    messages().clear();
    messages().answer(IDNO);
    // No calendar script is queued here: after a "No" the calendar must not open, and if it did
    // nothing would close it.
    box(*w, "CBMEDICA")->setChecked(true);
    EXPECT_EQ(messages().shown().size(), 1);
    // The window takes the tick back itself, and the count, the total and the confirm button must
    // stay as the enrolment alone left them.
    EXPECT_FALSE(box(*w, "CBMEDICA")->isChecked());
    EXPECT_EQ(r.OPCOES_MARCADAS, 1);
    EXPECT_TRUE(button(*w, "BBNCONFIRMA")->isEnabled());
    EXPECT_EQ(r.VALOR_TOTAL_RECEBER, reais("50"));
    EXPECT_EQ(r.TAG_MEDICA, 0);
}

// Four Tuesday hours cover the cases: 08:00 and 10:00 are booked, 09:00 is free, and 11:00 has
// only blanks for an evaluator. Only 09:00 can be chosen, and unlike a moved booking it is charged
// in full.
TEST_F(ReceiptItems, TheTimetableCalendarDemandsAFreeHourOfAComingDay)
{
    set("Sacvar", "QUAL_AVALIACAO", QStringLiteral("Funcional"));
    // 10/03/2020 is a Tuesday.
    insert(QStringLiteral("AgendaFuncional"), { { "HORA", "08:00" }, { "AVALIADOR_TERCA", "ANA" } });
    insert(QStringLiteral("AgendaFuncional"), { { "HORA", "09:00" }, { "AVALIADOR_TERCA", "BIA" } });
    insert(QStringLiteral("AgendaFuncional"), { { "HORA", "10:00" }, { "AVALIADOR_TERCA", "CAIO" } });
    insert(QStringLiteral("AgendaFuncional"), { { "HORA", "11:00" }, { "AVALIADOR_TERCA", "  " } });
    insert(QStringLiteral("AgendadoFuncional"),
        { { "MATRICULA", "0000000777" }, { "DATA", QDate(2020, 3, 10) }, { "HORA", "08:00" } });
    // A booking stored with its time of day is still one of that day.
    insert(QStringLiteral("AgendadoFuncional"),
        { { "MATRICULA", "0000000888" }, { "DATA", QDateTime(QDate(2020, 3, 10), QTime(10, 0)) }, { "HORA", "10:00" } });
    // Same hour but the next day: 09:00 on the 10th must stay free, which shows that bookings are
    // matched by date as well as by hour.
    insert(QStringLiteral("AgendadoFuncional"),
        { { "MATRICULA", "0000000999" }, { "DATA", QDate(2020, 3, 11) }, { "HORA", "09:00" } });
    // Of these four only ANA and ZECA may be offered: RITA's post is the reception and BETO has a
    // dismissal date. ZECA is inserted first yet expected second, so the list cannot simply follow
    // the order of insertion.
    insert(QStringLiteral("Funcionarios"), { { "MATRICULA", "0000000002" }, { "NOME", "ZECA" }, { "CARGO", "PROFESSOR" } });
    insert(QStringLiteral("Funcionarios"), { { "MATRICULA", "0000000001" }, { "NOME", "ANA" }, { "CARGO", "PROF. AVALIADOR" } });
    insert(QStringLiteral("Funcionarios"), { { "MATRICULA", "0000000003" }, { "NOME", "RITA" }, { "CARGO", "RECEPCAO" } });
    insert(QStringLiteral("Funcionarios"),
        { { "MATRICULA", "0000000004" }, { "NOME", "BETO" }, { "CARGO", "PROFESSOR" }, { "DATA_DEMISSAO", QDate(2019, 1, 1) } });
    auto w = served();
    EXPECT_FALSE(box(*w, "CBREAVALIACAO")->isEnabled()); // never evaluated: only the first evaluation

    bool ran = false;
    onCalendar(
        [&](EvaluationCalendar& d) {
            EXPECT_EQ(d.objectName(), QStringLiteral("TFRMCALENDARIO_AVALIA"));
            EXPECT_TRUE(d.agendaMode());
            auto* evaluators = d.findChild<QComboBox*>(QStringLiteral("CBFUNCIONARIOS"));
            // Stops the script before the entries are read if the count is wrong; onCalendar then
            // closes the calendar.
            ASSERT_EQ(evaluators->count(), 2);
            EXPECT_EQ(evaluators->itemText(0), QStringLiteral("ANA - 0000000001"));
            EXPECT_EQ(evaluators->itemText(1), QStringLiteral("ZECA - 0000000002"));
            auto* g = d.findChild<QTableWidget*>(QStringLiteral("SGAGENDA"));
            // Row 0 holds the weekday, so the hours start at row 1: row 2 is 09:00 and row 4 is
            // 11:00.
            EXPECT_EQ(cell(g, 0, 1), QStringLiteral("Terça"));
            EXPECT_EQ(cell(g, 1, 1), QStringLiteral(" MT 0000000777"));
            EXPECT_EQ(cell(g, 2, 1), QStringLiteral("BIA"));
            EXPECT_EQ(cell(g, 3, 1), QStringLiteral(" MT 0000000888"));
            EXPECT_EQ(cell(g, 4, 1), QString());
            screenshot(d, "33-calendar.png");
            // A booked hour, an hour without evaluator: nothing chosen.
            d.SGAGENDAClick(1, 1);
            d.SGAGENDAClick(4, 1);
            // With no hour chosen, the button must report an error instead of booking. In the
            // calendar without a timetable the same button accepts the date alone.
            d.BBNFECHAClick();
            EXPECT_TRUE(messages().sawText(QStringLiteral("Dado INCORRETO !")));
            EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Aluno não foi agendado!"));
            // A past day goes back to the business date.
            d.MonthCalendar1Click(QDate(2020, 3, 9));
            EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Data de agendamento MENOR do que data ATUAL !"));
            // The refused 09/03 must not stay selected, otherwise the hour clicked next would be
            // booked for a past day.
            EXPECT_EQ(d.findChild<QCalendarWidget*>(QStringLiteral("MonthCalendar1"))->selectedDate(), QDate(2020, 3, 10));
            d.SGAGENDAClick(2, 1);
            EXPECT_EQ(cell(g, 2, 1), QStringLiteral("A G E N D A D O"));
            d.BBNFECHAClick();
            EXPECT_FALSE(d.isVisible());
        },
        &ran);
    // Returns only after the calendar has closed, so the whole script above has run by the next
    // line.
    box(*w, "CBFUNCIONAL")->setChecked(true);
    ASSERT_TRUE(ran);
    const ReceiptInProgress& r = w->receipt();
    EXPECT_EQ(r.HORA_FUNCIONAL, QStringLiteral("09:00"));
    // The evaluator comes from the list, which still stands on its first entry, ANA - 0000000001,
    // and not from BIA, whose name was in the clicked cell.
    EXPECT_EQ(r.AVALIADOR_FUNCIONAL, QStringLiteral("0000000001"));
    EXPECT_EQ(r.DATA_AVALIACAO_FUNCIONAL, QStringLiteral("10/03/2020"));
    EXPECT_EQ(r.TAG_FUNCIONAL, 41);
    EXPECT_EQ(r.VALOR_FUNCIONAL, reais("60"));
    EXPECT_EQ(r.VALOR_TOTAL_RECEBER, reais("60"));
    EXPECT_EQ(r.AGENDA_FUNCIONAL, QStringLiteral("Funcional"));

    // Unticked: nothing of it stays.
    box(*w, "CBFUNCIONAL")->setChecked(false);
    EXPECT_EQ(r.VALOR_TOTAL_RECEBER, Money());
    EXPECT_TRUE(r.DATA_AVALIACAO_FUNCIONAL.isEmpty());
    EXPECT_TRUE(r.AVALIADOR_FUNCIONAL.isEmpty());
    EXPECT_EQ(r.TAG_FUNCIONAL, 0);
}

// All evaluations are switched on but no timetable rows exist, so there are no hours to choose
// from. Closing the calendar untouched books the business date, without an evaluator and at the
// full 40,00.
TEST_F(ReceiptItems, AnEmptyTimetableBooksTheDateAlone)
{
    set("Sacvar", "QUAL_AVALIACAO", QStringLiteral("Todas"));
    auto w = served();
    bool ran = false;
    onCalendar(
        [](EvaluationCalendar& d) {
            EXPECT_FALSE(d.agendaMode());
            screenshot(d, "33-calendar-date-only.png");
            d.BBNFECHAClick();
            EXPECT_FALSE(d.isVisible());
        },
        &ran);
    box(*w, "CBMEDICA")->setChecked(true);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(w->receipt().DATA_AVALIACAO_MEDICA, QStringLiteral("10/03/2020"));
    EXPECT_TRUE(w->receipt().AVALIADOR_MEDICA.isEmpty());
    EXPECT_EQ(w->receipt().VALOR_TOTAL_RECEBER, reais("40"));
}

// A locked month costs 15% of its fee: 18,00 of 120,00, with the other 102,00 entered as a
// discount. The refusals must leave the total and the lock's tag untouched.
TEST_F(ReceiptItems, ALockChargesItsFeeForTheOneMonthTicked)
{
    db().exec(QStringLiteral("UPDATE Mensalidades SET VALOR = 120"));
    set("Sacvar", "TIPOTRANCAMENTO", QStringLiteral("Sim"));
    set("Sacvar", "PERCENTUALTRANCAMENTO", 15);
    set("Sacvar2", "PRAZOTRANCAMENTO", 30);
    // The last two cases sit on either side of the 30-day limit. 10/02/2020 plus 30 days is
    // 11/03/2020 (February has 29 days that year), one day after the business date, so it is
    // refused; 09/02 plus 30 days is 10/03, the business date itself, and is charged.
    struct Case {
        QDate released;
        int months;
        const char* detail; // nullptr: charged
    } cases[] = {
        { QDate(), 0, "Nenhum mês Marcado" },
        { QDate(), 2, "Trancamento somente 1 mês" },
        { QDate(2020, 2, 10), 1, "Trancamento só poderá ser realizado após a data 11/03/2020" },
        { QDate(2020, 2, 9), 1, nullptr },
    };
    for (const Case& c : cases) {
        set("AlunosAtivos", "LIBERADO_TRANCAMENTO", c.released.isValid() ? QVariant(c.released) : QVariant());
        // A new window for each case, opened after the release date is written, so no ticks or
        // amounts carry over from the case before.
        auto w = served();
        box(*w, "CBMENSAL")->setChecked(true);
        if (c.months >= 1)
            tickMonth(*w, "CBMARATUA");
        if (c.months >= 2)
            tickMonth(*w, "CBABRATUA");
        const ReceiptInProgress& r = w->receipt();
        if (c.months == 1) {
            ASSERT_EQ(r.VALOR_MENSALIDADE, reais("120"));
        }
        // The total is compared with its value before the click, so the check holds whatever else
        // the total includes: a refusal changes nothing, a lock takes off exactly 102,00.
        const Money before = r.VALOR_TOTAL_RECEBER;
        messages().clear();
        button(*w, "PNLTRANCAMENTO")->click();
        if (c.detail) {
            ASSERT_EQ(messages().shown().size(), 1) << c.detail;
            EXPECT_EQ(messages().shown().at(0).detail, QString::fromUtf8(c.detail));
            EXPECT_EQ(r.VALOR_TOTAL_RECEBER, before);
            EXPECT_EQ(r.TAG_TRANCAMENTO, 0);
            continue;
        }
        EXPECT_TRUE(messages().shown().isEmpty());
        EXPECT_EQ(r.VALOR_MENSALIDADE, reais("18"));
        EXPECT_EQ(r.DESCONTO_MENSALIDADE, reais("102"));
        EXPECT_EQ(r.VALOR_TOTAL_RECEBER, before - reais("102"));
        EXPECT_EQ(r.TAG_TRANCAMENTO, 1);
        EXPECT_EQ(labelText(*w, "PNLVALMEN"), QStringLiteral("18,00  "));
        EXPECT_TRUE(child(*w, QStringLiteral("GBRECEBIMENTOS"))->isVisible());
    }
}

// Follows one locker from the list of months owed to the receipt and back. In the grid, column 4
// takes the discount and column 5 the surcharge, both as percentages, and column 6 shows what is
// left to pay.
TEST_F(ReceiptItems, LockerMonthsFromTheRentLessThosePaidWithDiscountAndSurcharge)
{
    set("AlunosAtivos", "ARMARIO", QStringLiteral("007"));
    set("Sacvar2", "VALORARMARIO", 50.0);
    // The rent starts on 05/12/2019, so December, January and February are overdue by the business
    // date.
    insert(QStringLiteral("Armario"), { { "ARMARIO", "007" }, { "MATRICULA", "0000000123" }, { "DATA", QDate(2019, 12, 5) } });
    insert(QStringLiteral("RecebArmario"),
        { { "ARMARIO", "007" }, { "MATRICULA", "0000000123" }, { "MES", "01" }, { "ANO", "2020" }, { "VALOR_PAGO", 50.0 } });
    // Another member's payment of the same locker does not count.
    insert(QStringLiteral("RecebArmario"),
        { { "ARMARIO", "007" }, { "MATRICULA", "0000000555" }, { "MES", "02" }, { "ANO", "2020" } });
    auto w = served();
    ASSERT_TRUE(box(*w, "CBARMARIO")->isEnabled());
    box(*w, "CBARMARIO")->setChecked(true);
    QTableWidget* g = grid(*w, "DBGARMARIO");
    ASSERT_TRUE(g->isVisible());
    // Three overdue months, the current one and 24 ahead, less January paid.
    ASSERT_EQ(g->rowCount(), 3 + 1 + 24 - 1);
    EXPECT_EQ(cell(g, 0, 1) + cell(g, 0, 2), QStringLiteral("122019"));
    // January is paid, so February follows December directly. The payment for 02/2020 belongs to
    // another member and must not remove this row.
    EXPECT_EQ(cell(g, 1, 1) + cell(g, 1, 2), QStringLiteral("022020"));
    EXPECT_EQ(cell(g, g->rowCount() - 1, 1) + cell(g, g->rowCount() - 1, 2), QStringLiteral("032022"));

    doubleClickRow(*w, g, 0, true);
    doubleClickRow(*w, g, 1, true);
    EXPECT_EQ(labelText(*w, "LBLTOTALARMARIO"), QStringLiteral("R$100,00  "));
    typeCell(g, 0, 4, QStringLiteral("10"));
    // The surcharge works on the discounted amount, not on the rent: 50,00 less 10% is 45,00, and
    // 10% on top of that gives 49,50.
    EXPECT_EQ(cell(g, 0, 6), QStringLiteral("45,00"));
    typeCell(g, 0, 5, QStringLiteral("10"));
    EXPECT_EQ(cell(g, 0, 6), QStringLiteral("49,50"));
    // Enter again on the surcharge raises it once more; the amounts add up.
    g->setCurrentCell(0, 5);
    w->DBGARMARIOKeyDown();
    // Another 10%, now of 49,50, adds 4,95 and makes 54,45. The stored surcharge is then 4,50 +
    // 4,95 = 9,45, and 50,00 - 5,00 + 9,45 gives the same 54,45.
    EXPECT_EQ(cell(g, 0, 6), QStringLiteral("54,45"));
    // Reads the scratch table again at each call, so the checks see what was stored and not just
    // what the grid shows.
    const auto rowOf0 = [&] { return ScratchList(db(), ScratchList::Kind::Lockers).rows().at(0); };
    EXPECT_EQ(rowOf0().valor - rowOf0().valorDesconto + rowOf0().valorAcrescimo, rowOf0().valorPago);
    screenshot(*w, "33-lockers.png");

    // A refused discount takes the month back to its rent, surcharge and all.
    messages().clear();
    typeCell(g, 0, 4, QStringLiteral("101"));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().at(0).detail, QStringLiteral("Valor de desconto no RECEBIMENTOS maior que a receber !"));
    EXPECT_EQ(cell(g, 0, 6), QStringLiteral("50,00"));
    EXPECT_EQ(rowOf0().valorAcrescimo, Money());
    EXPECT_EQ(rowOf0().acrescimo, 0.0);

    button(*w, "BBNCONFIRMAARMARIO")->click();
    EXPECT_FALSE(g->isVisible());
    // Two months are marked and the refused discount put the first back to 50,00, so 50,00 + 50,00
    // reaches the receipt.
    EXPECT_EQ(w->receipt().VALOR_TOTAL_RECEBER, reais("100"));
    EXPECT_EQ(labelText(*w, "PNLARMARIO"), QStringLiteral("100,00  "));
    EXPECT_TRUE(button(*w, "BBNCONFIRMA")->isEnabled());
    screenshot(*w, "33-receipt.png");
    box(*w, "CBARMARIO")->setChecked(false);
    EXPECT_EQ(w->receipt().VALOR_TOTAL_RECEBER, Money());
    // Unticking has to clear the scratch list's count too, not just the total on the receipt.
    EXPECT_EQ(ScratchList(db(), ScratchList::Kind::Lockers).totals().count, 0);
}

// Items received earlier the same day are dropped only on confirming. The four marked items come
// to 82,50; 002, worth 20,00, was received today and leaves 62,50.
TEST_F(ReceiptItems, OtherItemsAddUpAndOneReceivedTodayIsUnmarked)
{
    const char* items[][3] = { { "001", "ITEM UM", "10" }, { "002", "ITEM DOIS", "20" }, { "003", "ITEM TRES", "30" },
        { "004", "ITEM QUATRO", "25" } };
    for (const auto& i : items)
        insert(QStringLiteral("Outros"),
            { { "CODIGO", i[0] }, { "DESCRICAO", i[1] }, { "VALOR", QString::fromLatin1(i[2]).toDouble() },
                { "Parc_Meses", 1 } });
    // Received today at two in the afternoon; yesterday's does not count.
    insert(QStringLiteral("OutrosReceb"),
        { { "MATRICULA", "0000000123" }, { "DATA", QDateTime(QDate(2020, 3, 10), QTime(14, 0)) }, { "OUTRO", "002" } });
    // Item 003 was received the day before, so it must stay marked and raise no message.
    insert(QStringLiteral("OutrosReceb"), { { "MATRICULA", "0000000123" }, { "DATA", QDate(2020, 3, 9) }, { "OUTRO", "003" } });
    auto w = served();
    box(*w, "CBOUTROS")->setChecked(true);
    QTableWidget* g = grid(*w, "DBGTEMPOUTROS");
    ASSERT_EQ(g->rowCount(), 4);
    for (int row : { 0, 1, 2 })
        doubleClickRow(*w, g, row, false);
    EXPECT_EQ(labelText(*w, "LBLTOTALOUTROS"), QStringLiteral("3"));
    EXPECT_EQ(labelText(*w, "LBLVALORTOTAL"), QStringLiteral("R$60,00"));

    // A percentage above 100 is refused; one of 10 takes 2,50 off 25,00 (marked).
    messages().clear();
    typeCell(g, 0, 4, QStringLiteral("150"));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().at(0).detail, QStringLiteral("Valor de desconto no RECEBIMENTOS maior que a receber !"));
    EXPECT_EQ(cell(g, 0, 5), QStringLiteral("10,00"));
    // The row is marked before its discount is typed, so the new amount must show up in the total:
    // 10 + 20 + 30 + 22,50 = 82,50.
    doubleClickRow(*w, g, 3, false);
    typeCell(g, 3, 4, QStringLiteral("10"));
    EXPECT_EQ(cell(g, 3, 5), QStringLiteral("22,50"));
    EXPECT_EQ(labelText(*w, "LBLVALORTOTAL"), QStringLiteral("R$82,50"));
    screenshot(*w, "33-other-items.png");

    messages().clear();
    button(*w, "BBNCONFIRMAOUTROS")->click();
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().at(0).text, QStringLiteral("Já recebida nesta data !"));
    EXPECT_EQ(messages().shown().at(0).detail, QStringLiteral("ITEM DOIS"));
    EXPECT_EQ(w->receipt().TOTAL_OUTROS, reais("62,50"));
    EXPECT_EQ(w->receipt().VALOR_TOTAL_RECEBER, reais("62,50"));
    EXPECT_EQ(labelText(*w, "PNLVALOUT"), QStringLiteral("62,50  "));
    // The item received today is unmarked in the scratch list as well, which leaves three of the
    // four.
    EXPECT_EQ(ScratchList(db(), ScratchList::Kind::OtherItems).totals().count, 3);

    // Unticked, the items leave the receipt.
    box(*w, "CBOUTROS")->setChecked(false);
    EXPECT_EQ(w->receipt().VALOR_TOTAL_RECEBER, Money());
    EXPECT_FALSE(button(*w, "BBNCONFIRMA")->isEnabled());
}

// The limit is 21 marked items; the list holds 22, so that the last one can be refused.
TEST_F(ReceiptItems, NoMoreOtherItemsThanTheReceiptPrints)
{
    for (int i = 1; i <= 22; ++i)
        insert(QStringLiteral("Outros"),
            { { "CODIGO", QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')) }, { "DESCRICAO", "ITEM" }, { "VALOR", 1.0 } });
    auto w = served();
    box(*w, "CBOUTROS")->setChecked(true);
    QTableWidget* g = grid(*w, "DBGTEMPOUTROS");
    for (int row = 0; row < 21; ++row)
        doubleClickRow(*w, g, row, false);
    EXPECT_TRUE(messages().shown().isEmpty());
    doubleClickRow(*w, g, 21, false);
    ASSERT_EQ(messages().shown().size(), 1);
    // Trimmed because an unmarked row may hold a blank instead of nothing.
    EXPECT_EQ(cell(g, 21, 0).trimmed(), QString());
    EXPECT_EQ(labelText(*w, "LBLTOTALOUTROS"), QStringLiteral("21"));
    // Unmarking one makes room again.
    doubleClickRow(*w, g, 0, false);
    // Unmarking row 0 left 20 items marked, so row 21 now becomes the 21st and is accepted.
    doubleClickRow(*w, g, 21, false);
    EXPECT_EQ(cell(g, 21, 0), QStringLiteral("X"));
}

// A mark that cannot be stored must end the work in the window, with a message that names the
// table.
TEST_F(ReceiptItems, AScratchRowThatCannotBeWrittenClosesTheWindow)
{
    insert(QStringLiteral("Outros"), { { "CODIGO", "001" }, { "DESCRICAO", "ITEM" }, { "VALOR", 10.0 } });
    auto w = served();
    box(*w, "CBOUTROS")->setChecked(true);
    // Dropped only after the tick has loaded the list: the grid still shows the row, and it is the
    // write of the mark that fails.
    db().exec(QStringLiteral("DROP TABLE %1").arg(TFRMRECEBIMENTOS::otherItemsTable()));
    doubleClickRow(*w, grid(*w, "DBGTEMPOUTROS"), 0, false);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().at(0).text, QStringLiteral("Gravando na tabela !"));
    EXPECT_EQ(messages().shown().at(0).detail, QStringLiteral("TempOutrosReceb"));
    // Closing only hides the window; w still owns it, so it can be asked here.
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ReceiptItems, TheAgendaPanelShowsADayOfEachTimetable)
{
    set("Sacvar", "QUAL_AVALIACAO", QStringLiteral("Nenhuma"));
    auto w = open();
    button(*w, "BBNAGENDA")->click();
    // This test uses open(), which does not clear the messages as served() does, so it looks for
    // the text instead of counting.
    EXPECT_TRUE(messages().sawText(QStringLiteral("Nenhuma Avaliação Selecionada !")));
    EXPECT_FALSE(child(*w, QStringLiteral("PNLAGENDA"))->isVisible());

    set("Sacvar", "QUAL_AVALIACAO", QStringLiteral("Todas"));
    insert(QStringLiteral("AgendaNutricionista"), { { "HORA", "07:00" }, { "AVALIADOR_QUARTA", "LIA" } });
    insert(QStringLiteral("AgendadoNutricionista"),
        { { "MATRICULA", "0000000123" }, { "DATA", QDate(2020, 3, 11) }, { "HORA", "07:00" } });
    // Opened again because the setting has changed since. The new window is built before the
    // assignment destroys the old one.
    w = open();
    button(*w, "BBNAGENDA")->click();
    ASSERT_TRUE(child(*w, QStringLiteral("PNLAGENDA"))->isVisible());
    // The member number is locked while the panel is open and has to be released when it closes.
    EXPECT_FALSE(child(*w, QStringLiteral("EDTMATRICULA"))->isEnabled());
    w->RGAGENDAAVALIACAOClick(2);
    EXPECT_EQ(w->agendaGrid().weekday, QStringLiteral("Terça"));
    // The one hour has an evaluator only in the Wednesday column, so on Tuesday its cell is empty.
    // Unlike the calendar's grid, cells has no weekday row in front.
    EXPECT_EQ(w->agendaGrid().cells, QStringList { QString() });
    w->agendaDayClick(QDate(2020, 3, 11));
    // 11/03 is a Wednesday: the booking takes the place of LIA, who would be shown if the hour
    // were free.
    EXPECT_EQ(w->agendaGrid().cells, QStringList { QStringLiteral(" MT 0000000123") });
    screenshot(*w, "33-agenda.png");
    button(*w, "BBNRETONAAGENDA")->click();
    EXPECT_FALSE(child(*w, QStringLiteral("PNLAGENDA"))->isVisible());
    EXPECT_TRUE(child(*w, QStringLiteral("EDTMATRICULA"))->isEnabled());
}

} // namespace

} // namespace receiptitems_dbtest

} // namespace qv::test
