/*
 * Saves, reads and deletes an employee's pay month, then turns saved months into receipts and a
 * pay list, all over a test database. A month is a set of day rows in PagFuncionario and credit or
 * debit rows in PagFuncionarioCD, and the tests compare both tables as plain text. Months without
 * days may be held by a marker row, whose form depends on the kind of employee and on the presence
 * of credit or debit lines. The receipt tests first save months through savePayMonth, so they rest
 * on what the first half checks.
 */
#include "../members/refusewrites.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "staff/paymonth.h"
#include "staff/payreceipt.h"

// Its own namespace: the folder's test files are compiled together.
namespace paymonth_dbtest {

using namespace qv;
using namespace qv::staff;
using qv::test::messages;

namespace {

// The key is text, so the month keeps its leading zero: "07" and not "7".
const PayMonthKey kJuly { QStringLiteral("0000000001"), QStringLiteral("2024"), QStringLiteral("07") };

class PayMonths : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().FILIAL_ATUAL = QStringLiteral("01");
        globals().USUARIO_ATUAL = QStringLiteral("07");
        messages().clear();
    }

    // An employee: "M" monthly or "H" hourly, his salary or rate, the weeks
    // he is paid by and his fixed hours Sunday first ("" none).
    void employee(
        const char* number, const char* name, const char* tipo, double salario, double semana = 0, const QStringList& week = {})
    {
        db::Values row { { "MATRICULA", number }, { "NOME", name }, { "CARGO", "PROFESSOR" }, { "TIPO", tipo },
            { "SALARIO", salario }, { "SEMANA", semana } };
        const QStringList columns { "DOMINGO_HORA", "SEGUNDA_HORA", "TERCA_HORA", "QUARTA_HORA", "QUINTA_HORA", "SEXTA_HORA",
            "SABADO_HORA" };
        // A blank day is left out of the insert, so no time is given for it. A time is stored on
        // the base day 30/12/1899; the list may be shorter than a week.
        for (int d = 0; d < week.size(); ++d)
            if (!week[d].isEmpty())
                row.append({ columns[d], QDateTime(QDate(1899, 12, 30), QTime::fromString(week[d], QStringLiteral("hh:mm"))) });
        db::insertRow(db(), QStringLiteral("Funcionarios"), row);
    }

    // The total is worked out from the day lines, so a month built with no days carries "0:00".
    // readPayMonth answers "00:00" for an empty month, and the expected rows below tell the two
    // texts apart.
    static PayMonth month(QList<DayLine> days, QList<CreditDebitLine> lines = {})
    {
        QStringList hours;
        for (const DayLine& d : days)
            hours << d.horas;
        return { days, lines, totalHours(hours) };
    }

    // Flattens the month into one text per row, "H" rows first and "CD" rows after them, so one
    // comparison covers content, order and count. ORDER BY ID gives the order in which the rows
    // were written.
    QStringList rows(const PayMonthKey& key = kJuly)
    {
        QStringList out;
        db::Query h(db(),
            QStringLiteral("SELECT DIA, HORA_DIA, TOTAL_HORA, SALARIO, USUARIO, FILIAL, DATA FROM PagFuncionario "
                           "WHERE MATRICULA = :M AND ANO = :A AND MES = :S ORDER BY ID"));
        h.bind(QStringLiteral(":M"), key.matricula)
            .bind(QStringLiteral(":A"), key.ano)
            .bind(QStringLiteral(":S"), key.mes)
            .exec();
        while (h.next())
            out << QStringLiteral("H %1|%2|%3|%4|%5|%6|%7")
                       .arg(h.text(QStringLiteral("DIA")),
                           h.dateTime(QStringLiteral("HORA_DIA")).time().toString(QStringLiteral("hh:mm")),
                           h.text(QStringLiteral("TOTAL_HORA")), h.money(QStringLiteral("SALARIO")).toEditText(),
                           h.text(QStringLiteral("USUARIO")), h.text(QStringLiteral("FILIAL")),
                           formatDate(h.date(QStringLiteral("DATA"))));
        db::Query d(db(),
            QStringLiteral("SELECT DATA, DESCRICAO, TIPO, VALOR FROM PagFuncionarioCD "
                           "WHERE MATRICULA = :M AND ANO = :A AND MES = :S ORDER BY ID"));
        d.bind(QStringLiteral(":M"), key.matricula)
            .bind(QStringLiteral(":A"), key.ano)
            .bind(QStringLiteral(":S"), key.mes)
            .exec();
        while (d.next())
            out << QStringLiteral("CD %1|%2|%3|%4")
                       .arg(formatDate(d.date(QStringLiteral("DATA"))), d.text(QStringLiteral("DESCRICAO")),
                           d.text(QStringLiteral("TIPO")), d.money(QStringLiteral("VALOR")).toEditText());
        return out;
    }

    // As a member it is in force before SetUp runs and until the fixture is destroyed. The day
    // lies after the July being saved, so a row stamped 05/08/2024 took its date from the clock
    // and not from the month.
    ClockOverride clock_ { QDate(2024, 8, 5) };
};

DayLine day(const char* dia, const char* entrada, const char* saida, const char* horas)
{
    return { QString::fromLatin1(dia), QString::fromLatin1(entrada), QString::fromLatin1(saida), QString::fromLatin1(horas) };
}

// The description is read as UTF-8 because it may hold accents, as in "BÔNUS"; the other parts are
// plain ASCII.
CreditDebitLine line(const char* data, const char* descricao, const char* tipo, const char* valor)
{
    return { QString::fromLatin1(data), QString::fromUtf8(descricao), QString::fromLatin1(tipo), QString::fromLatin1(valor) };
}

// ---------------------------------------------------------------- the month's save

TEST_F(PayMonths, AMonthIsWrittenWholeAndReadBack)
{
    employee("0000000001", "ANA", "H", 12.5);
    const PayMonth july = month(
        { day("01", "08:00", "16:45", "08:45"), day("02", "08:00", "15:30", "07:30"), day("02", "18:00", "22:50", "04:50") },
        { line("31/07/2024", "VALE", "D", "1.234,50"), line("15/06/2024", "BÔNUS", "C", "1234,5") });
    // 08:45 + 07:30 + 04:50 is 21:05. Day 02 stands twice on purpose: two shifts on one day are
    // two lines.
    EXPECT_EQ(july.total, QStringLiteral("21:05"));
    ASSERT_EQ(savePayMonth(db(), kJuly, july), db::PostingResult::Committed);
    // The month's total and the employee's rate are repeated on each day row, along with the user,
    // the branch and the date of saving.
    EXPECT_EQ(rows(),
        QStringList({ "H 01|08:45|21:05|12,50|07|01|05/08/2024", "H 02|07:30|21:05|12,50|07|01|05/08/2024",
            "H 02|04:50|21:05|12,50|07|01|05/08/2024", "CD 31/07/2024|VALE|D|1234,50", "CD 15/06/2024|BÔNUS|C|1234,50" }));
    // MAX gives the number 1234.5 for both ways of typing it, so the thousands point and the
    // decimal comma did not reach the column as text.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT MAX(VALOR) FROM PagFuncionarioCD")).toDouble(), 1234.5);

    const PayMonth read = readPayMonth(db(), kJuly);
    EXPECT_EQ(read.days, july.days);
    // Days come back exactly as given, but values come back in one form: "1234,5" was saved and
    // "1.234,50" is read.
    EXPECT_EQ(read.lines,
        QList<CreditDebitLine>({ line("31/07/2024", "VALE", "D", "1.234,50"), line("15/06/2024", "BÔNUS", "C", "1.234,50") }));
    EXPECT_EQ(read.total, QStringLiteral("21:05"));

    // Saved again with one line less: the month is replaced, not added to.
    PayMonth shorter = read;
    // Without the 04:50 line the total is 21:05 - 4:50 = 16:15. It is set by hand, since removing
    // a line does not recompute it. Two day rows and one credit remain, hence three rows.
    shorter.days.removeLast();
    shorter.lines.removeFirst();
    shorter.total = QStringLiteral("16:15");
    ASSERT_EQ(savePayMonth(db(), kJuly, shorter), db::PostingResult::Committed);
    EXPECT_EQ(rows().size(), 3);
    EXPECT_EQ(readPayMonth(db(), kJuly).total, QStringLiteral("16:15"));
    // Rows are stamped with the newest cash opening once there is one.
    db::insertRow(
        db(), QStringLiteral("Caixa"), { { QStringLiteral("PDR"), 2 }, { QStringLiteral("DATAABERTURA"), QDate(2024, 7, 31) } });
    // The cash opening of 31/07/2024 now takes the place of the clock's 05/08/2024 as the stamp.
    ASSERT_EQ(savePayMonth(db(), kJuly, shorter), db::PostingResult::Committed);
    EXPECT_TRUE(rows().first().endsWith(QStringLiteral("|31/07/2024")));
    // An empty month reads as no line with "00:00".
    EXPECT_EQ(readPayMonth(db(), { kJuly.matricula, kJuly.ano, QStringLiteral("08") }).total, QStringLiteral("00:00"));
}

TEST_F(PayMonths, MarkerRowsStandForMonthsWithoutDays)
{
    // The two kinds differ in what an empty month leaves behind: the monthly employee is still
    // owed his salary and gets a marker row, while the hourly one is owed nothing and gets none.
    employee("0000000001", "ANA", "M", 2000);
    employee("0000000002", "BIA", "H", 10);
    const PayMonthKey bia { QStringLiteral("0000000002"), kJuly.ano, kJuly.mes };

    // A monthly employee with an empty month: one row, day "32".
    PayMonth empty { {}, {}, QStringLiteral("00:00") };
    ASSERT_EQ(savePayMonth(db(), kJuly, empty), db::PostingResult::Committed);
    // No month has a day 32, so the marker cannot be mistaken for a day worked. Its SALARIO column
    // carries the full 2000,00.
    EXPECT_EQ(rows(), QStringList({ "H 32|00:00|00:00|2000,00|07|01|05/08/2024" }));
    // Saved again with a credit: the "32" line comes back as a day and stays;
    // no credits-only marker is added.
    PayMonth withCredit = readPayMonth(db(), kJuly);
    withCredit.lines << line("10/07/2024", "EXTRA", "C", "150,00");
    ASSERT_EQ(savePayMonth(db(), kJuly, withCredit), db::PostingResult::Committed);
    EXPECT_EQ(rows(), QStringList({ "H 32|00:00|00:00|2000,00|07|01|05/08/2024", "CD 10/07/2024|EXTRA|C|150,00" }));

    // An hourly employee with credit and debit lines only: one row with an empty day.
    ASSERT_EQ(savePayMonth(db(), bia, month({}, { line("10/07/2024", "A", "C", "10"), line("11/07/2024", "B", "D", "5") })),
        db::PostingResult::Committed);
    // The marker has an empty day, and the total is "0:00" because month() added up no lines.
    EXPECT_EQ(
        rows(bia), QStringList({ "H |00:00|0:00|10,00|07|01|05/08/2024", "CD 10/07/2024|A|C|10,00", "CD 11/07/2024|B|D|5,00" }));
    // Read back, the marker is a line with an empty day, dropped by the next save.
    PayMonth again = readPayMonth(db(), bia);
    EXPECT_EQ(again.days, QList<DayLine>({ day("", "00:00", "00:00", "00:00") }));
    ASSERT_EQ(savePayMonth(db(), bia, again), db::PostingResult::Committed);
    // One marker and two lines, as before: the marker that was read back is not written beside a
    // new one, so repeated saves do not pile up markers.
    EXPECT_EQ(rows(bia).size(), 3);
    // An hourly employee's empty month leaves no row at all.
    ASSERT_EQ(savePayMonth(db(), bia, empty), db::PostingResult::Committed);
    EXPECT_TRUE(rows(bia).isEmpty());
}

TEST_F(PayMonths, DeletingAMonthTakesBothTables)
{
    employee("0000000001", "ANA", "H", 10);
    ASSERT_EQ(savePayMonth(db(), kJuly, month({ day("01", "08:00", "09:00", "01:00") }, { line("01/07/2024", "A", "C", "1") })),
        db::PostingResult::Committed);
    // June belongs to the same employee and year, so its survival proves that the delete also
    // matches the month.
    const PayMonthKey june { kJuly.matricula, kJuly.ano, QStringLiteral("06") };
    ASSERT_EQ(savePayMonth(db(), june, month({ day("03", "08:00", "09:00", "01:00") })), db::PostingResult::Committed);
    ASSERT_EQ(deletePayMonth(db(), kJuly), db::PostingResult::Committed);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(rows(june).size(), 1) << "another month stays";
    // A month without rows is deleted without complaint.
    EXPECT_EQ(deletePayMonth(db(), kJuly), db::PostingResult::Committed);
    EXPECT_TRUE(messages().shown().isEmpty());
}

// A write refused at any step keeps the month's old rows, and names the table.
TEST_F(PayMonths, AFaultAtAnyWriteStepKeepsTheOldMonth)
{
    // An hourly employee, because it is for him that lines without days produce the row with an
    // empty DIA, which one of the cases refuses.
    employee("0000000001", "ANA", "H", 10);
    ASSERT_EQ(savePayMonth(db(), kJuly, month({ day("01", "08:00", "09:00", "01:00") }, { line("01/07/2024", "A", "C", "1") })),
        db::PostingResult::Committed);
    const PayMonth withDays = month({ day("02", "08:00", "10:00", "02:00") }, { line("02/07/2024", "B", "D", "2") });
    const PayMonth linesOnly = month({}, { line("02/07/2024", "B", "D", "2") });

    struct Case {
        const char* table;
        const char* write;
        const char* when; // only these rows refused
        bool deleting;
        bool onlyLines;
        const char* detail;
    };
    const Case cases[] = {
        { "PagFuncionario", "DELETE", "", false, false, "PagFuncionario" },
        { "PagFuncionarioCD", "DELETE", "", false, false, "PagFuncionarioCD" },
        { "PagFuncionario", "INSERT", "", false, false, "PagFuncionario" },
        { "PagFuncionarioCD", "INSERT", "", false, false, "PagFuncionarioCD" },
        // The credits-only marker is written with the lines.
        { "PagFuncionario", "INSERT", "NEW.DIA = ''", false, true, "PagFuncionarioCD" },
        { "PagFuncionario", "DELETE", "", true, false, "PagFuncionario" },
        { "PagFuncionarioCD", "DELETE", "", true, false, "PagFuncionarioCD" },
    };
    test::LoggedErrors logged;
    const QStringList before = rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.write + " " + c.when);
        messages().clear();
        schemaChanged();
        db::PostingResult r;
        {
            // The refusal lives just as long as this block, so the comparisons and the next case
            // work on tables that accept writes again. The result is declared outside to outlive
            // it.
            RefuseWrites refuse(db(), QString::fromLatin1(c.table), QString::fromLatin1(c.write), QString::fromLatin1(c.when));
            r = c.deleting ? deletePayMonth(db(), kJuly) : savePayMonth(db(), kJuly, c.onlyLines ? linesOnly : withDays);
        }
        EXPECT_EQ(r, db::PostingResult::Failed);
        // The transaction must be closed as well as undone. Refusing an insert is the telling
        // case: the old rows must still be there although the save replaces them.
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_EQ(rows(), before);
        // One fault gives one message, whose detail names the step that failed.
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown().back().text, QStringLiteral("Gravando na tabela !"));
        EXPECT_EQ(messages().shown().back().detail, QString::fromLatin1(c.detail));
    }
    // A line whose date does not read cannot be written: the month stays as it was.
    messages().clear();
    // The date is an empty mask, which does not parse. The fault thus comes from the data and not
    // from the database, and must end in the same way.
    EXPECT_EQ(savePayMonth(db(), kJuly, month({}, { line("  /  /    ", "", "C", "5") })), db::PostingResult::Failed);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(messages().shown().back().detail, QStringLiteral("PagFuncionarioCD"));
}

// ---------------------------------------------------------------- the pay receipt

class PayReceipts : public PayMonths {
protected:
    PayMonthKey key(const char* number) const { return { QString::fromLatin1(number), kJuly.ano, kJuly.mes }; }
    // Empty when the employee has no receipt for the month, which the cases below expect both for
    // credits and debits alone and for a month never saved.
    std::optional<EmployeePay> receipt(const char* number)
    {
        return readEmployeePay(db(), QString::fromLatin1(number), kJuly.ano, kJuly.mes);
    }
    static QString money(const Money& m) { return m.format(QStringLiteral("R$ #,##0.00")); }
};

TEST_F(PayReceipts, PayOfEachKindOfEmployee)
{
    // Sunday first, with no hours: five days of 4:00 and a Saturday of 2:30 make 22:30 a week.
    const QStringList weekdays4h { "", "04:00", "04:00", "04:00", "04:00", "04:00", "02:30" };
    employee("0000000001", "ANA", "M", 2000);
    employee("0000000002", "BIA", "M", 2000);
    employee("0000000003", "CAIO", "H", 10);
    employee("0000000004", "DANI", "H", 10, 5, weekdays4h);
    employee("0000000005", "EVA", "H", 10, 4.5, weekdays4h);
    employee("0000000006", "FABIO", "H", 12.5);
    employee("0000000007", "GIL", "H", 10);
    ASSERT_EQ(savePayMonth(db(), key("0000000001"), month({})), db::PostingResult::Committed);
    ASSERT_EQ(savePayMonth(db(), key("0000000002"),
                  month({}, { line("01/07/2024", "A", "C", "150"), line("02/07/2024", "B", "D", "30") })),
        db::PostingResult::Committed);
    ASSERT_EQ(savePayMonth(
                  db(), key("0000000003"), month({ day("01", "08:00", "16:05", "08:05"), day("02", "08:00", "08:00", "00:00") })),
        db::PostingResult::Committed);
    // These two are paid by their schedule and not by the 4:00 saved here. Five weeks of 22:30 are
    // 112:30, or 1.125,00 at 10,00 an hour; four and a half weeks are 101:15, or 1.012,50.
    for (const char* n : { "0000000004", "0000000005" })
        ASSERT_EQ(savePayMonth(db(), key(n), month({ day("01", "08:00", "12:00", "04:00") })), db::PostingResult::Committed);
    PayMonth fabio = month({ day("01", "08:00", "12:00", "04:00") },
        { line("03/07/2024", "X", "C", "100"), line("04/07/2024", "Y", "D", "50"), line("05/07/2024", "Z", " ", "0,01") });
    // Overrides the 4:00 of the single day, to show that pay follows the stored total: 168.5 x
    // 12.5 = 2106.25. The lines then add 100, take 50 and add 0,01 for the blank type, giving
    // 2.156,26.
    fabio.total = QStringLiteral("168:30");
    ASSERT_EQ(savePayMonth(db(), key("0000000006"), fabio), db::PostingResult::Committed);
    ASSERT_EQ(savePayMonth(db(), key("0000000007"),
                  month({}, { line("01/07/2024", "A", "C", "100"), line("02/07/2024", "B", "D", "40") })),
        db::PostingResult::Committed);

    // An empty pay text marks an employee without a receipt; the list's net is checked for him all
    // the same.
    struct Case {
        const char* number;
        const char* pay;
        const char* net;
        const char* listNet;
    };
    const Case cases[] = {
        { "0000000001", "R$ 2.000,00", "R$ 2.000,00", "R$ 2.000,00" },
        { "0000000002", "R$ 2.000,00", "R$ 2.120,00", "R$ 2.120,00" },
        { "0000000003", "R$ 80,83", "R$ 80,83", "R$ 80,83" },
        { "0000000004", "R$ 1.125,00", "R$ 1.125,00", "R$ 1.125,00" },
        { "0000000005", "R$ 1.012,50", "R$ 1.012,50", "R$ 1.012,50" },
        // A blank type counts as a credit.
        { "0000000006", "R$ 2.106,25", "R$ 2.156,26", "R$ 2.156,26" },
        // Credits and debits only: no receipt, the list pays them.
        { "0000000007", "", "", "R$ 60,00" },
    };
    const QList<EmployeePay> list = readMonthPay(db(), kJuly.ano, kJuly.mes);
    // Asserted, since the loop indexes the list by case. Entries must come in the order of the
    // employee numbers.
    ASSERT_EQ(list.size(), 7);
    for (int i = 0; i < 7; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.number);
        const auto e = receipt(c.number);
        if (!*c.pay) {
            EXPECT_FALSE(e);
        } else {
            ASSERT_TRUE(e);
            EXPECT_EQ(money(hoursPayOf(*e, false)), QString::fromUtf8(c.pay));
            EXPECT_EQ(money(netPayOf(*e, false)), QString::fromUtf8(c.net));
        }
        EXPECT_EQ(list[i].matricula, QString::fromLatin1(c.number));
        // The list passes true where the receipt passes false. The last case depends on it: 100 -
        // 40 = 60 is paid in the list though there is no receipt.
        EXPECT_EQ(money(netPayOf(list[i], true)), QString::fromUtf8(c.listNet));
    }
    EXPECT_FALSE(receipt("0000000099")) << "a month never saved";

    // The list: one line per employee, each with his own credits, and the total.
    const report::Document doc = payListDocument(list, kJuly.ano, kJuly.mes);
    const QStringList texts = doc.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Relatório de Recibo de Funcionários")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Referente : 07/2024")));
    EXPECT_TRUE(texts.contains(QStringLiteral("R$ 2.000,00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("R$ 60,00")));
    // The sum of the nets in the cases: 2000 + 2120 + 80,83 + 1125 + 1012,50 + 2156,26 + 60 =
    // 8554,59.
    EXPECT_TRUE(texts.contains(QStringLiteral("R$ 8.554,59")));
}

TEST_F(PayReceipts, TheReceiptIsMadeOfItsPages)
{
    employee("0000000001", "ANA", "M", 2000);
    employee("0000000002", "BIA", "M", 2000);
    employee("0000000003", "CAIO", "H", 10);
    employee("0000000004", "DANI", "H", 10, 5, { "", "04:00", "04:00", "04:00", "04:00", "04:00", "02:30" });
    ASSERT_EQ(savePayMonth(db(), key("0000000001"), month({})), db::PostingResult::Committed);
    ASSERT_EQ(savePayMonth(db(), key("0000000002"),
                  month({}, { line("01/07/2024", "A", "C", "150"), line("02/07/2024", "B", "D", "30") })),
        db::PostingResult::Committed);
    ASSERT_EQ(savePayMonth(db(), key("0000000003"),
                  month({ day("01", "08:00", "16:05", "08:05") }, { line("01/07/2024", "A", "C", "1") })),
        db::PostingResult::Committed);
    ASSERT_EQ(
        savePayMonth(db(), key("0000000004"), month({ day("01", "08:00", "12:00", "04:00") })), db::PostingResult::Committed);

    struct Case {
        const char* number;
        QStringList titles; // what marks each page, in order
    };
    // The first and the last page are common to the four receipts, and what was saved decides the
    // pages between. The "32" marker brings no page of hours, while the credits-only marker does.
    // A schedule puts the weekdays in place of the hours worked, and without credit or debit lines
    // their page is left out.
    const Case cases[] = {
        { "0000000001", { "Cargo :", "Líquido a Receber :" } }, // the "32" marker
        { "0000000002", { "Cargo :", "Horas Trabalhadas", "Créditos / Débitos", "Líquido a Receber :" } }, // credits-only marker
        { "0000000003", { "Cargo :", "Horas Trabalhadas", "Créditos / Débitos", "Líquido a Receber :" } },
        { "0000000004", { "Cargo :", "Dias da Semana", "Líquido a Receber :" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const auto e = receipt(c.number);
        ASSERT_TRUE(e);
        const report::Document doc = receiptDocument(*e);
        // Asserted before the loop because the titles are indexed by page number, so a surplus
        // page would read past their end.
        ASSERT_EQ(doc.pageCount(), c.titles.size());
        for (int p = 0; p < doc.pageCount(); ++p) {
            EXPECT_TRUE(doc.texts(p).contains(c.titles[p])) << doc.texts(p).join(u'|').toStdString();
            EXPECT_TRUE(doc.texts(p).contains(QStringLiteral("Recibo")));
            EXPECT_TRUE(doc.texts(p).contains(QStringLiteral("Página: %1").arg(p + 1)));
        }
    }
    // The credits-only marker shows as a line with an empty day and "00:00" times.
    const report::Document bia = receiptDocument(*receipt("0000000002"));
    // Entry, exit and hours of the one marker line make three.
    EXPECT_EQ(bia.texts(1).count(QStringLiteral("00:00")), 3);
    // 150 - 30 = 120 on the page of credits and debits, and 2000 + 120 = 2120 on the last page.
    // The date there is the fixture's clock day.
    EXPECT_TRUE(bia.texts(2).contains(QStringLiteral("R$ 120,00")));
    EXPECT_TRUE(bia.texts(3).contains(QStringLiteral("R$ 2.120,00")));
    EXPECT_TRUE(bia.texts(3).contains(QStringLiteral("05 / Agosto / 2024")));
    const report::Document dani = receiptDocument(*receipt("0000000004"));
    ASSERT_EQ(dani.find(QStringLiteral("QRLBLRESULTADO")).size(), 1u);
    // 22:30 a week over five weeks. The label has to be the only one of its name, or front() might
    // be another.
    EXPECT_EQ(dani.find(QStringLiteral("QRLBLRESULTADO")).front()->text, QStringLiteral("112:30"));
    EXPECT_TRUE(dani.texts(0).contains(QStringLiteral("R$ 10,00")));
    EXPECT_TRUE(dani.texts(2).contains(QStringLiteral("Valor pelas Horas Trabalhadas :")));
}

} // namespace

} // namespace paymonth_dbtest
