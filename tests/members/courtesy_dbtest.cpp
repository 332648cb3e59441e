/*
 * These tests cover courtesy months, which are posted as paid with no money. A courtesy lives in
 * two tables, a RECEB row for the payment and a month inside the member's RECEBE row of that year,
 * and both must change together. The first tests call CORTESIA directly, with "I" to post and "E"
 * to cancel, and compare the tables before and after, also with a write refused at each step. The
 * later ones work the window, where a double click on a month panel asks a question and then posts
 * or cancels.
 */
#include "core/clock.h"
#include "core/globals.h"
#include "members/courtesy.h"
#include "members/courtesywindow.h"
#include "members/membersearchpanel.h"
#include "members/paidmonths.h"
#include "platform/db/rows.h"
#include "refusewrites.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QLabel>
#include <QLineEdit>

// Its own namespace: the folder's test files are compiled together.
namespace courtesy_dbtest {

using namespace qv;
using namespace qv::members;
using qv::test::messages;

namespace {

const QString kMember = QStringLiteral("0000000012");

// Fixture with one member, present in AlunosAtivos and ALUNOS, and two cash openings. The payment
// tables are left without rows, so a test decides itself whether the year already has one.
class Courtesy : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        LoginGlobals& g = globals();
        g.USUARIO_ATUAL = QStringLiteral("07");
        g.FILIAL_ATUAL = QStringLiteral("01");
        // Differs from the 1 that cashOpenedOn() stores, so a test can tell that PDR comes from
        // the login and not from the cash register.
        g.NUMERO_PDR = 3;
        const db::Values member = { { "MATRICULA", kMember }, { "NOME", "ANA" }, { "DIA_VENCIMENTO", 10 },
            { "DATA_CADASTRADO", QDate(2023, 1, 5) }, { "DATA_INCLUSAO", QDate(2023, 1, 5) } };
        db::insertRow(db(), QStringLiteral("AlunosAtivos"), member);
        db::insertRow(db(), QStringLiteral("ALUNOS"), member);
        // Two openings on different days, so that taking the newest, the 28th, differs from taking
        // the first.
        cashOpenedOn(QDate(2024, 2, 27));
        cashOpenedOn(QDate(2024, 2, 28));
    }
    void TearDown() override
    {
        // The window was built on db() and is destroyed before the fixture goes.
        window_.reset();
        DbTest::TearDown();
    }
    void cashOpenedOn(const QDate& d) { db::insertRow(db(), QStringLiteral("Caixa"), { { "DATAABERTURA", d }, { "PDR", 1 } }); }
    // Every row of both payment tables, as text, to tell that nothing changed.
    QStringList snapshot() { return test::tableRows(db(), { QStringLiteral("RECEB"), QStringLiteral("RECEBE") }); }
    // Writes a payment of R$ 95,50 into both tables, as 9550 cents and as 95.5. The year row is
    // made first, since the month is written into it.
    void paidWithMoney(int month)
    {
        ensureYearRow(db(), kMember, 2024, QStringLiteral("01"));
        writeMonth(
            db(), kMember, 2024, month, PaidMonth { QStringLiteral("05/01/2024"), Money::fromCents(9550), 41, "03", "02", "01" });
        db::insertRow(db(), QStringLiteral("RECEB"),
            { { "MATRICULA", kMember }, { "MES", monthText(month) }, { "ANO", "2024" }, { "VALOR", 95.5 } });
    }
    TFRMCORTESIA& open()
    {
        window_ = std::make_unique<TFRMCORTESIA>(db());
        window_->show();
        test::settle();
        return *window_;
    }

    std::unique_ptr<TFRMCORTESIA> window_;
};

// The first courtesy of a year makes the member's row of that year, dated by
// the newest cash opening, not by today.
TEST_F(Courtesy, FirstOfTheYearCreatesTheRowAndCancelEmptiesTheMonth)
{
    // Today is 2 March while the newest cash opening is 28 February, so a posting dated by the
    // clock would show.
    const ClockOverride clock(QDate(2024, 3, 2));
    ASSERT_EQ(
        CORTESIA(db(), kMember, QStringLiteral("03"), QStringLiteral("2024"), QStringLiteral("I")), CourtesyResult::Committed);

    {
        // The block closes the query before the next posting writes to the same table.
        db::Query r(db(), QStringLiteral("SELECT * FROM RECEB"));
        ASSERT_TRUE(r.first());
        EXPECT_EQ(r.date(QStringLiteral("DATA")), QDate(2024, 2, 28));
        const QStringList texts
            = { "MATRICULA", "MES", "ANO", "USUARIO", "OPERADOR", "RECEPCIONISTA", "FILIAL", "MODALIDADE", "DESCRICAO" };
        QStringList got;
        for (const QString& c : texts)
            got << r.text(c);
        EXPECT_EQ(got, QStringList({ kMember, "03", "2024", "07", "RE", "RE", "01", "00", "CORTESIA" }));
        // 3 is the number from the login globals; the cash rows hold 1.
        EXPECT_EQ(r.integer(QStringLiteral("PDR")), 3);
        EXPECT_EQ(r.integer(QStringLiteral("NumeroSequencial")), 0);
        EXPECT_EQ(r.money(QStringLiteral("VALOR")), Money());
        EXPECT_TRUE(r.isNull(QStringLiteral("PLANO")));
    }

    const auto row = readYearRow(db(), kMember, 2024);
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(row->filial.isEmpty()) << "only the member, the year and the month";
    const PaidMonth& mar = row->month(3);
    // The month's label is the posting date as text, the same day as DATA in RECEB.
    EXPECT_EQ(mar.label, QStringLiteral("28/02/2024"));
    // A courtesy is worth zero and still counts as paid, so a value of zero must not be taken for
    // an unpaid month.
    EXPECT_EQ(mar.value, Money());
    EXPECT_EQ(QStringList({ mar.receptionist, mar.operatorCode, mar.user }), QStringList({ "RE", "RE", "07" }));
    // Only March may be paid; the other eleven months of the new row stay empty.
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(row->month(m).isPaid(), m == 3) << m;

    // A second courtesy writes into the same row.
    ASSERT_EQ(
        CORTESIA(db(), kMember, QStringLiteral("04"), QStringLiteral("2024"), QStringLiteral("I")), CourtesyResult::Committed);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM RECEBE")).toInt(), 1);

    // Cancelling March deletes its RECEB row and empties its month, while April's posting and the
    // year row stay.
    ASSERT_EQ(
        CORTESIA(db(), kMember, QStringLiteral("03"), QStringLiteral("2024"), QStringLiteral("E")), CourtesyResult::Committed);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MES FROM RECEB")).toString(), QStringLiteral("04"));
    const auto after = readYearRow(db(), kMember, 2024);
    EXPECT_FALSE(after->month(3).isPaid());
    EXPECT_EQ(after->month(3).user, QString());
    EXPECT_TRUE(after->month(4).isPaid());
}

TEST_F(Courtesy, WithoutAnyCashRegisterTheDateIsTheZeroDate)
{
    db().exec(QStringLiteral("DELETE FROM Caixa"));
    ASSERT_EQ(
        CORTESIA(db(), kMember, QStringLiteral("01"), QStringLiteral("2024"), QStringLiteral("I")), CourtesyResult::Committed);
    // With no opening to take a date from, the posting still goes through and is dated with the
    // zero date.
    EXPECT_EQ(readYearRow(db(), kMember, 2024)->month(1).label, QStringLiteral("30/12/1899"));
}

// A month paid with money at another desk since the panels were read is never
// overwritten nor cancelled.
TEST_F(Courtesy, AMonthPaidWithMoneyIsLeftAlone)
{
    paidWithMoney(5);
    const QStringList before = snapshot();
    // Posting and cancelling are both refused with the same result: a month paid with money is
    // neither made free nor deleted.
    EXPECT_EQ(
        CORTESIA(db(), kMember, QStringLiteral("05"), QStringLiteral("2024"), QStringLiteral("I")), CourtesyResult::MonthPaid);
    EXPECT_EQ(
        CORTESIA(db(), kMember, QStringLiteral("05"), QStringLiteral("2024"), QStringLiteral("E")), CourtesyResult::MonthPaid);
    EXPECT_EQ(snapshot(), before);
}

// A fault at each write step of a posting or a cancellation leaves both
// tables as they were.
TEST_F(Courtesy, AFaultAtAnyWriteStepChangesNothing)
{
    // The writes to be refused one at a time. Posting into a year without a row inserts into
    // RECEB, inserts the RECEBE row and updates its month; with a row there is no insert into
    // RECEBE. Cancelling deletes from RECEB and updates RECEBE.
    const struct {
        const char* table;
        const char* write;
        const char* tipo;
        bool yearRowFirst; // the year already has its row
    } cases[] = {
        { "RECEB", "INSERT", "I", false },
        { "RECEBE", "INSERT", "I", false },
        { "RECEBE", "UPDATE", "I", false },
        { "RECEBE", "UPDATE", "I", true },
        { "RECEB", "DELETE", "E", true },
        { "RECEBE", "UPDATE", "E", true },
    };
    test::LoggedErrors logged;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.table + " " + c.write + (c.yearRowFirst ? " with row" : ""));
        // Every case starts from empty payment tables, so nothing is left over from the case
        // before.
        db().exec(QStringLiteral("DELETE FROM RECEB"));
        db().exec(QStringLiteral("DELETE FROM RECEBE"));
        // This posting of February makes the year row and is also the courtesy that the "E" cases
        // then try to cancel.
        if (c.yearRowFirst) {
            ASSERT_EQ(CORTESIA(db(), kMember, QStringLiteral("02"), QStringLiteral("2024"), QStringLiteral("I")),
                CourtesyResult::Committed);
        }
        // Taken after the preparation, so the comparison covers only the refused call.
        const QStringList before = snapshot();
        schemaChanged();
        {
            RefuseWrites refuse(db(), QString::fromLatin1(c.table), QString::fromLatin1(c.write));
            // A posting goes to January, which is free in every case, and a cancellation to
            // February, which was posted above.
            const QString month = *c.tipo == 'I' ? QStringLiteral("01") : QStringLiteral("02");
            EXPECT_EQ(
                CORTESIA(db(), kMember, month, QStringLiteral("2024"), QString::fromLatin1(c.tipo)), CourtesyResult::Failed);
        }
        // A failed call has to roll back its own transaction, or the next case would start inside
        // it.
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_EQ(snapshot(), before);
    }
    // Each failure is logged once, which makes six lines for the six cases.
    EXPECT_EQ(logged.lines().size(), std::size(cases));
}

// Takes the colour out of the style sheet, from behind the property name up to the next semicolon.
// The name with its colon and space is 18 characters long, so "background-color: rgb(0,128,0);"
// gives mid(18, 30 - 0 - 18), the 12 characters of "rgb(0,128,0)".
QString colourOf(const QLabel* panel)
{
    const QString style = panel->styleSheet();
    const int at = style.indexOf(QStringLiteral("background-color: "));
    return style.mid(at + 18, style.indexOf(u';', at) - at - 18);
}

TEST_F(Courtesy, WindowGivesTakesBackAndRefusesMonths)
{
    // The clock decides the year the window opens on. March is already past on this day and, being
    // unpaid, is shown red.
    const ClockOverride clock(QDate(2024, 6, 10));
    paidWithMoney(2);
    TFRMCORTESIA& w = open();
    EXPECT_EQ(w.shownYear(), 2024);
    // The number is padded before the lookup, so 12 finds 0000000012.
    test::type(w, "EDTPROCURA", QStringLiteral("12"));
    EXPECT_EQ(w.selected(), kMember);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LBLNOME"))->text(), QStringLiteral("ANA"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LBLVENCIMENTO"))->text(), QStringLiteral("10"));
    EXPECT_EQ(colourOf(w.monthPanel(2)), QStringLiteral("rgb(0,128,0)"));
    EXPECT_EQ(w.monthPanel(2)->text(), QStringLiteral("R$ 95,50"));
    EXPECT_EQ(colourOf(w.monthPanel(3)), QStringLiteral("rgb(255,0,0)"));

    // A month paid with money.
    w.monthDoubleClick(2);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Dado INCORRETO !"));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Mês pago !"));

    // An unpaid month becomes a courtesy, green at R$ 0,00.
    messages().clear();
    // The question is asked during the double click, so its answer must be waiting before it.
    messages().answer(IDYES);
    w.monthDoubleClick(3);
    EXPECT_EQ(messages().texts(), QStringList({ "Deseja efetuar Mês de Cortesia ? " }));
    EXPECT_EQ(colourOf(w.monthPanel(3)), QStringLiteral("rgb(0,128,0)"));
    EXPECT_EQ(w.monthPanel(3)->text(), QStringLiteral("R$ 0,00"));

    // And is taken back: red again, its row gone.
    messages().clear();
    messages().answer(IDYES);
    w.monthDoubleClick(3);
    EXPECT_EQ(messages().texts(), QStringList({ "Deseja cancelar Mês de Cortesia ? " }));
    EXPECT_EQ(colourOf(w.monthPanel(3)), QStringLiteral("rgb(255,0,0)"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM RECEB WHERE MES = '03'")).toInt(), 0);

    // A year without a row: every panel plain; the first courtesy makes the row.
    test::click(w, "SBINCLUIR");
    EXPECT_EQ(w.shownYear(), 2025);
    EXPECT_EQ(colourOf(w.monthPanel(1)), QStringLiteral("palette(button)"));
    messages().clear();
    messages().answer(IDYES);
    w.monthDoubleClick(1);
    EXPECT_TRUE(readYearRow(db(), kMember, 2025).has_value());
    EXPECT_EQ(colourOf(w.monthPanel(1)), QStringLiteral("rgb(0,128,0)"));

    // A failed posting is told and closes the window.
    messages().clear();
    // The question is still answered with yes here: the failure comes afterwards, in the write.
    messages().answer(IDYES);
    schemaChanged();
    test::LoggedErrors logged;
    {
        // Refusing the RECEB insert makes the posting for April 2025 fail.
        RefuseWrites refuse(db(), QStringLiteral("RECEB"), QStringLiteral("INSERT"));
        w.monthDoubleClick(4);
    }
    test::settle();
    // The question comes first and the error after it, which is why the detail is read from the
    // second message.
    EXPECT_EQ(messages().texts(), QStringList({ "Deseja efetuar Mês de Cortesia ? ", "Gravando na tabela !" }));
    EXPECT_EQ(messages().shown()[1].detail, QStringLiteral("Banco de Dados"));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Courtesy, AnUnknownNumberIsRefusedAndCleared)
{
    TFRMCORTESIA& w = open();
    messages().clear();
    test::type(w, "EDTPROCURA", QStringLiteral("999"));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Matrícula INCORRETA !"));
    EXPECT_EQ(w.search()->edit()->text(), QString());
    EXPECT_TRUE(w.selected().isEmpty());
}

TEST_F(Courtesy, ScholarshipMonthsAreRefused)
{
    const ClockOverride clock(QDate(2024, 6, 10));
    // Turns the only member into a scholarship holder before the window is opened.
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET BOLSISTA = 1"));
    // With a year row in place the panel must show the scholarship's blue, and not the plain
    // colour of a year without a row.
    ensureYearRow(db(), kMember, 2024, QStringLiteral("01"));
    TFRMCORTESIA& w = open();
    w.selectMember(kMember);
    EXPECT_EQ(colourOf(w.monthPanel(5)), QStringLiteral("rgb(0,0,255)"));
    w.monthDoubleClick(5);
    // No question is asked, and May stays unpaid in the table.
    EXPECT_EQ(messages().texts(), QStringList({ "Aluno é BOLSISTA !" }));
    EXPECT_FALSE(readYearRow(db(), kMember, 2024)->month(5).isPaid());
    // Nova Pesquisa goes back to the list.
    test::click(w, "BBNPESQUISA");
    EXPECT_TRUE(w.search()->isVisible());
    EXPECT_FALSE(w.monthPanel(1)->isVisible());
}

} // namespace

} // namespace courtesy_dbtest
