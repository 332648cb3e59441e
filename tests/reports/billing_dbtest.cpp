/*
 * Checks the monthly billing statement and the monthly processes report against a test database
 * whose figures can be worked out by hand. The fixtures build on one another: Billing seeds
 * members, periods, receipts and cash entries, Processes adds the report window and reads its
 * scratch table, KeptProcesses adds fifteen months of receipts, and OtherDeskPosts adds a second
 * connection that holds a lock. A test seeds rows, runs the report function or its window, then
 * compares the figures, the captured print jobs, the messages or the rows left behind. The clock
 * stands at 2 April 2024, so March 2024 is the last month that is over. A processes window has to
 * open its tables before a run, and its rows must be read while it lives, because the scratch
 * table goes with it.
 */
#include "reports/billing.h"
#include "reports/billingwindows.h"
#include "reports/cashmovement.h"
#include "reports/processes.h"

#include "../members/refusewrites.h"
#include "core/clock.h"
#include "core/globals.h"
#include "memberstatus/defaulters.h"
#include "platform/db/rows.h"
#include "platform/db/schema.h"
#include "platform/db/statementobserver.h"
#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"
#include "platform/report/output.h"
#include "reports/documenttexts.h"
#include "reports/reportwindowtest.h"
#include "support/dbfixture.h"
#include "support/hang.h"
#include "support/messages.h"
#include "support/progressbox.h"
#include "support/stalls.h"
#include "support/twodesks.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

// Its own namespace: the folder's test files are compiled together.
namespace billing_dbtest {

using namespace qv;
using namespace qv::reports;
using qv::test::messages;

namespace {

// The default hour is ten in the morning, so a row is not stamped at midnight and a date
// comparison that ignored the time of day would show. Tests pass 23 to place a row in the last
// hour of a period.
QDateTime at(int y, int m, int d, int h = 10)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

class Billing : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
    }
    // The inclusion date fills both date columns. Its default, January 2023, lies well before the
    // months most tests report on, so a member seeded without a date is not counted as new there;
    // a test of new members passes its own date, as 0000000006 does with 20 March 2024.
    void member(const QString& m, const QDate& included = QDate(2023, 1, 10))
    {
        db::insertRow(db(), QStringLiteral("ALUNOS"),
            { { QStringLiteral("MATRICULA"), m }, { QStringLiteral("NOME"), QStringLiteral("ALUNO ") + m.right(2) },
                { QStringLiteral("DATA_INCLUSAO"), QDateTime(included, QTime(0, 0)) },
                { QStringLiteral("DATA_CADASTRADO"), QDateTime(included, QTime(0, 0)) }, { QStringLiteral("BOLSISTA"), 0 },
                { QStringLiteral("MODALIDADE"), QStringLiteral("MUS") } });
    }
    // An invalid end date is stored as null, which is an open period. The scholarship flag on this
    // row is what the reports go by: member() writes BOLSISTA 0 for everyone, yet a period with
    // "S" is counted as a scholarship. ANOMESF gets the same old month whatever the end date, so a
    // report that relied on it, or corrected it, would be noticed.
    void period(const QString& m, const QDate& start, const QDate& end = {}, const char* bolsista = "N")
    {
        db::insertRow(db(), QStringLiteral("ENTRADASAIDA"),
            { { QStringLiteral("MATRICULA"), m }, { QStringLiteral("INICIAL"), QDateTime(start, QTime(0, 0)) },
                { QStringLiteral("FINAL"), end.isValid() ? QVariant(QDateTime(end, QTime(0, 0))) : QVariant() },
                { QStringLiteral("BOLSISTA"), QString::fromLatin1(bolsista) },
                { QStringLiteral("ANOMESI"), start.toString(QStringLiteral("yyyyMM")) },
                { QStringLiteral("ANOMESF"), QStringLiteral("200001") } });
    }
    // Month and year say what the receipt pays for, while the paid date says when the money came
    // in; the two may differ, and the two billing kinds each follow one of them. A receipt is for
    // a fee or for a plan: the column that does not apply holds an empty string, and the queries
    // tell them apart by that.
    void receb(const QString& m, const char* month, const char* year, const QDateTime& paid, double value, const char* fee,
        const char* plan = "")
    {
        db::insertRow(db(), QStringLiteral("RECEB"),
            { { QStringLiteral("MATRICULA"), m }, { QStringLiteral("MES"), QString::fromLatin1(month) },
                { QStringLiteral("ANO"), QString::fromLatin1(year) }, { QStringLiteral("DATA"), paid },
                { QStringLiteral("VALOR"), value }, { QStringLiteral("MODALIDADE"), QString::fromLatin1(fee) },
                { QStringLiteral("PLANO"), QString::fromLatin1(plan) },
                { QStringLiteral("DESCRICAO"), QString::fromLatin1(*fee ? "MUSCULAÇÃO" : "TRIMESTRAL") } });
    }
    // The March 2024 fixture of the statement.
    void march()
    {
        member(QStringLiteral("0000000001"));
        // The enrolment of 80 is paid inside March and belongs to no reference month, so both
        // kinds of statement add it: 100 + 80 = 180 by reference month and 110 + 80 = 190 by
        // payment day.
        db::insertRow(db(), QStringLiteral("MATRICULA"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000001") }, { QStringLiteral("VALOR_MATRICULA"), 80.0 },
                { QStringLiteral("DATA_PAGTO"), at(2024, 3, 5) } });
        // These two receipts are crossed on purpose. The 100 is for March but paid in February,
        // the 110 is for April but paid in March, so a statement that mixed up the reference month
        // and the payment day would show the wrong one of the two amounts.
        receb(QStringLiteral("0000000001"), "03", "2024", at(2024, 2, 20), 100, "MUS");
        receb(QStringLiteral("0000000001"), "04", "2024", at(2024, 3, 15), 110, "MUS");
        db::insertRow(db(), QStringLiteral("SUPRIMENTO"),
            { { QStringLiteral("VALOR"), 20.0 }, { QStringLiteral("DATASUPRIMENTO"), at(2024, 3, 2) } });
        // Both withdrawals fall in the last hour of 31 March, so a month that ended at midnight of
        // its last day would lose them. Only the 30 counts; the 50 carries the office's
        // description and stays out.
        for (const auto& [what, value] : { std::pair { "TROCO", 30.0 }, std::pair { "ESCRITÓRIO", 50.0 } })
            db::insertRow(db(), QStringLiteral("SANGRIA"),
                { { QStringLiteral("VALOR"), value }, { QStringLiteral("DATASANGRIA"), at(2024, 3, 31, 23) },
                    { QStringLiteral("DESCRICAO"), QString::fromUtf8(what) } });
        // Each payable takes its nature from the TIPOAPAGAR row with the same TIPO. The 200 is an
        // ordinary expense and the 500 an investment, which the statement counts as paid but
        // leaves out of the billing and the break-even.
        for (const auto& [type, investment, value] : { std::tuple { "01", 0, 200.0 }, std::tuple { "02", 1, 500.0 } }) {
            db::insertRow(db(), QStringLiteral("TIPOAPAGAR"),
                { { QStringLiteral("TIPO"), QString::fromLatin1(type) }, { QStringLiteral("INVESTIMENTO"), investment } });
            db::insertRow(db(), QStringLiteral("APAGAR"),
                { { QStringLiteral("TIPO"), QString::fromLatin1(type) }, { QStringLiteral("VALOR_PAGO"), value },
                    { QStringLiteral("DATA_PAGO"), at(2024, 3, 10) } });
        }
    }
    // Builds a choice by months. The months stay two-digit text, as a user types them, and the
    // default kind is by reference month, so a test by payment day has to say Recebido.
    static BillingChoice months(
        const char* first, const char* last, const char* year, BillingKind kind = BillingKind::Competencia)
    {
        BillingChoice c;
        c.kind = kind;
        c.firstMonth = QString::fromLatin1(first);
        c.lastMonth = QString::fromLatin1(last);
        c.year = QString::fromLatin1(year);
        return c;
    }
    BillingFigures run(const BillingChoice& c) { return RELATORIO_MENSAL(db(), c); }
    // A missing item gives "(none)" instead of reading the front of an empty result, so a renamed
    // or dropped label fails as a plain text mismatch. With several items of one name, only the
    // first is looked at.
    static QString named(const report::Document& d, const char* name)
    {
        const auto items = d.find(QString::fromLatin1(name));
        return items.empty() ? QStringLiteral("(none)") : items.front()->text;
    }
    // The item has to be in the document, since there is no fallback here as there is in named().
    // The callers ask only for labels whose text they have just compared.
    static QColor colourOf(const report::Document& d, const char* name)
    {
        return d.find(QString::fromLatin1(name)).front()->style->color;
    }

    GlobalsOverride state;
    // The tests' today. March 2024 is over and can be kept by the processes report, April is not,
    // which is where the fifteen months from January 2023 to March 2024 come from.
    ClockOverride clock { QDate(2024, 4, 2) };
    report::OutputOverride output;
};

TEST_F(Billing, MarchStatementByReferenceMonthAndByPaymentDay)
{
    march();
    const BillingFigures f = run(months("03", "03", "2024"));
    EXPECT_EQ(f.mensal, Money::fromReais(100));
    EXPECT_EQ(f.sangria, Money::fromReais(30)); // the office withdrawal is left out
    EXPECT_EQ(f.investimento, Money::fromReais(500));
    const report::Document d = TFRMREIMPMENSAL(months("03", "03", "2024"), f);
    test::keepPdf(d, QStringLiteral("billing-competencia.pdf"));
    EXPECT_EQ(d.title(), "Relatório Descriminado");
    EXPECT_EQ(named(d, "QRLBLTITULO"), "Relatório de Faturamento Mensal Competência");
    // The figures follow from march(). Receipts are 100 + 80 = 180, and the extra is the supply of
    // 20 less the withdrawal of 30, so -10. Received is 180 + 20 = 200, paid is 30 + 200 + 500 =
    // 730, and the balance is 200 - 730 = -530. Billing puts the investment back: -530 + 500 =
    // -30. With one payer the ticket is the whole 180 and the break-even is 730 - 500 = 230.
    const std::vector<std::pair<const char*, const char*>> expected { { "QRLBLMENSAL", "R$ 100,00" },
        { "QRLBLRECEBIMENTOS", "R$ 180,00" }, { "QRLBLEXTRA", "-R$ 10,00" }, { "QRLBLRECEBIDO", "R$ 200,00" },
        { "QRLBLPAGO", "R$ 730,00" }, { "QRLBLSALDO", "-R$ 530,00" }, { "QRLBLFATURAMENTO", "-R$ 30,00" },
        { "QRLBLTICKET", "R$ 180,00" }, { "QRLBLBREAKEVEN", "R$ 230,00" } };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(named(d, name), QString::fromUtf8(text)) << name;
    // Negative amounts are printed in red. The extra at -10 and the balance at -530 show it, and
    // the ticket, which is positive, stays black.
    EXPECT_EQ(colourOf(d, "QRLBLEXTRA"), QColor(Qt::red));
    EXPECT_EQ(colourOf(d, "QRLBLSALDO"), QColor(Qt::red));
    EXPECT_EQ(colourOf(d, "QRLBLTICKET"), QColor(Qt::black));
    EXPECT_TRUE(d.texts().contains("Saldo do Mês"));
    EXPECT_TRUE(d.texts().contains("Total de Inadimplentes"));
    // One fee payer: the per-fee page follows the statement.
    EXPECT_EQ(d.pageCount(), 2);
    EXPECT_TRUE(d.texts(1).contains("Total por Mensalidade"));

    // The same rows by payment day: the 110 paid on 15 March takes the place of the 100 paid in
    // February. The defaulters' line goes from the page as well, since owing is a matter of
    // reference months.
    const BillingFigures r = run(months("03", "03", "2024", BillingKind::Recebido));
    EXPECT_EQ(r.mensal, Money::fromReais(110));
    EXPECT_EQ(r.ticket(), Money::fromReais(190));
    const report::Document rd = TFRMREIMPMENSAL(months("03", "03", "2024", BillingKind::Recebido), r);
    EXPECT_EQ(named(rd, "QRLBLTITULO"), "Relatório de Faturamento Mensal Recebido");
    EXPECT_FALSE(rd.texts().contains("Total de Inadimplentes"));
    EXPECT_TRUE(rd.texts().contains("Total de Pagantes"));
}

// "Sangria" and "Total Pago" count the withdrawals the cash movement lists:
// one without a description too, not the office's nor the operator closing's.
TEST_F(Billing, WithdrawalsAsTheCashMovementListsThem)
{
    // The four amounts are chosen so that the sum tells which rows were counted: 10 + 20 = 30 is
    // the only right answer, and letting in the office's 50 or the closing's 200 would give 80 or
    // 230. The empty description is stored as null, which a plain "not equal" condition in SQL
    // would silently drop.
    for (const auto& [what, value] : { std::pair { "TROCO", 10.0 }, std::pair { "", 20.0 }, std::pair { "ESCRITÓRIO", 50.0 },
             std::pair { "FECHAMENTO DE OPERADOR", 200.0 } })
        db::insertRow(db(), QStringLiteral("SANGRIA"),
            { { QStringLiteral("VALOR"), value }, { QStringLiteral("DATASANGRIA"), at(2024, 3, 12) },
                { QStringLiteral("PDR"), 1 },
                { QStringLiteral("DESCRICAO"), *what ? QVariant(QString::fromUtf8(what)) : QVariant() } });
    // A free period of a single day, with first and last the same. The rows are stamped at ten in
    // the morning, so the period has to reach through its last day and not stop at its midnight.
    const BillingChoice day = [] {
        BillingChoice c;
        c.kind = BillingKind::Recebido;
        c.byPeriod = true;
        c.first = c.last = QDate(2024, 3, 12);
        return c;
    }();
    const BillingFigures f = run(day);
    EXPECT_EQ(f.sangria, Money::fromReais(30));
    const report::Document d = TFRMREIMPMENSAL(day, f);
    // There are no payables in this test, so the total paid is the withdrawals alone.
    EXPECT_EQ(named(d, "QRLBLPAGO"), "R$ 30,00");

    // The cash movement is asked for the same day and must agree with the statement, in count (2)
    // as well as in sum (R$ 30,00). The two reports apply the exclusions separately, so a change
    // to one that misses the other fails here.
    MovementChoice c;
    c.kind = MovementKind::Sangria;
    c.first = c.last = QDate(2024, 3, 12);
    const auto listed = movementDocument(db(), c, QStringLiteral("12/03/2024"), QStringLiteral("12/03/2024"));
    ASSERT_TRUE(listed);
    EXPECT_EQ(test::bandTexts(*listed, QStringLiteral("summary")),
        QStringList({ QStringLiteral("Total Geral de Sangrias : "), QStringLiteral("2"), QStringLiteral("R$ 30,00") }));
}

TEST_F(Billing, MonthRangeAndLeapFebruary)
{
    march();
    const BillingChoice range = months("03", "05", "2024");
    // The end of a range comes from its last month, not from a fixed number of days: May gives the
    // 31st, and February 2024 further down gives the 29th.
    EXPECT_EQ(range.periodLast(), QDate(2024, 5, 31));
    const report::Document d = TFRMREIMPMENSAL(range, run(range));
    test::keepPdf(d, QStringLiteral("billing-range.pdf"));
    EXPECT_EQ(named(d, "QRLBLTITULO"), "Relatório de Faturamento no Período");
    const QStringList texts = d.texts();
    EXPECT_TRUE(texts.contains("Saldo do Período"));
    EXPECT_TRUE(texts.contains("Faturamento do Período"));
    EXPECT_TRUE(texts.contains("Ticket Médio"));
    // These lines make sense for a single month only, so a range leaves them out, together with
    // the per-fee page; that is why one page is expected below where the March statement has two.
    for (const char* gone : { "Break Even Point", "Total de Pagantes", "Total de Inadimplentes", "Total de Alunos Novos",
             "Total por Atividade", "Total por Mensalidade" })
        EXPECT_FALSE(texts.contains(QString::fromUtf8(gone))) << gone;
    EXPECT_EQ(d.pageCount(), 1);

    // February of a leap year by payment day ends on the 29th, the last hour included.
    receb(QStringLiteral("0000000001"), "05", "2024", at(2024, 2, 29, 23), 7, "MUS");
    const BillingChoice feb = months("02", "02", "2024", BillingKind::Recebido);
    EXPECT_EQ(feb.periodLast(), QDate(2024, 2, 29));
    // By payment day February holds the 100 paid on the 20th, which march() seeded for the month
    // of March, and the 7 paid on the 29th at 23h, so 107. A period cut at midnight of the 29th
    // would give 100.
    EXPECT_EQ(run(feb).mensal, Money::fromReais(107));

    // No payer: the ticket and the break-even are nought.
    const BillingFigures none = run(months("01", "01", "2024"));
    EXPECT_EQ(none.payers(), 0);
    EXPECT_EQ(none.ticket(), Money());
    EXPECT_EQ(none.breakEven(), Money());
}

TEST_F(Billing, HeadCountsOfOneMonth)
{
    // 01 pays March; 02 owes it; 03 is a scholarship member; 04 has a free-access fee; 05 left in March.
    for (const char* m : { "0000000001", "0000000002", "0000000003", "0000000004", "0000000005" })
        member(QString::fromLatin1(m));
    // Free access is a property of the fee, not of the member, so the test creates a fee with the
    // flag and moves member 04 to it. Without the move he would be one more member who owes March.
    db::insertRow(db(), QStringLiteral("MENSALIDADES"),
        { { QStringLiteral("CODIGO"), QStringLiteral("LIV") }, { QStringLiteral("DESCRICAO"), QStringLiteral("LIVRE") },
            { QStringLiteral("ACESSOLIVRE"), 1 } });
    db().exec(QStringLiteral("UPDATE ALUNOS SET MODALIDADE = 'LIV' WHERE MATRICULA = '0000000004'"));
    period(QStringLiteral("0000000001"), QDate(2024, 1, 5));
    period(QStringLiteral("0000000002"), QDate(2024, 1, 5));
    period(QStringLiteral("0000000003"), QDate(2024, 1, 5), {}, "S");
    period(QStringLiteral("0000000004"), QDate(2024, 2, 5));
    period(QStringLiteral("0000000005"), QDate(2023, 6, 1), QDate(2024, 3, 12));
    receb(QStringLiteral("0000000001"), "03", "2024", at(2024, 3, 1), 100, "MUS");
    // Included on 20 March and given no membership period, this member counts as new but is not
    // among those who owe the month.
    member(QStringLiteral("0000000006"), QDate(2024, 3, 20));

    const BillingFigures f = run(months("03", "03", "2024"));
    EXPECT_EQ(f.inadimplentes, 1);
    EXPECT_EQ(f.bolsistas, 1);
    EXPECT_EQ(f.acessoLivre, 1);
    EXPECT_EQ(f.evasao, 1);
    EXPECT_EQ(f.novos, 1);
    // The sum is 4 although six members were seeded, so it cannot be a plain count of the member
    // table.
    EXPECT_EQ(f.membersInMonth(), 1 + 1 + 1 + 1);
    // Not in a range, nor by payment day.
    EXPECT_EQ(run(months("03", "04", "2024")).inadimplentes, 0);
    EXPECT_EQ(run(months("03", "03", "2024", BillingKind::Recebido)).inadimplentes, 0);
}

TEST_F(Billing, WindowWritesNoPeriodAndRunsWhateverThePeriodsRefuse)
{
    member(QStringLiteral("0000000001"));
    // One open and one closed period, both written by period() with the same old end month. The
    // run below must leave both rows as they are, so the open one is not brought up to date and
    // the closed one is not corrected.
    period(QStringLiteral("0000000001"), QDate(2023, 1, 5));
    period(QStringLiteral("0000000001"), QDate(2022, 1, 5), QDate(2022, 12, 5));
    auto w = std::make_unique<TFRMREFATURAMENTO>(db());
    test::activate(*w);
    EXPECT_EQ(test::focused(), "EDTMESINICIAL");
    for (const char* e : { "EDTMESINICIAL", "EDTMESFINAL", "EDTANO" })
        test::lineEdit(*w, e)->clear();
    // The values are typed with the Enter key to check that it moves from field to field: after
    // first month, last month and year the focus has to land on the preview button.
    test::enter(QStringLiteral("1"));
    test::enter(QStringLiteral("12"));
    test::enter(QStringLiteral("2023"));
    EXPECT_EQ(test::focused(), "BBNVIDEO");
    test::screenshot(*w, "billing-window.png");
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_TRUE(output->jobs[0].previewed);
    EXPECT_EQ(test::queryRows(db(), QStringLiteral("SELECT ANOMESF FROM ENTRADASAIDA")), QStringList({ "200001", "200001" }));

    // Bad months are refused before anything runs.
    test::lineEdit(*w, "EDTMESFINAL")->setText(QStringLiteral("05"));
    // June to May is a reversed range. The messages pile up in one list from here on, which is why
    // the next refusal is looked for at index 1, and the job count staying at 1 shows that neither
    // attempt printed.
    test::lineEdit(*w, "EDTMESINICIAL")->setText(QStringLiteral("06"));
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().at(0).detail, "Mês Final é menor do que Mês Inicial");
    test::lineEdit(*w, "EDTMESINICIAL")->setText(QStringLiteral("00"));
    test::click(*w, "BBNVIDEO");
    // The text is compared exactly as the window shows it, its spelling included.
    EXPECT_EQ(messages().shown().at(1).detail, "Mês Iinicial");
    EXPECT_EQ(output->jobs.size(), 1u);

    // The free period runs by payment day.
    w->findChild<QCheckBox*>(QStringLiteral("CBPERIODO"))->setChecked(true);
    test::screenshot(*w, "billing-window-period.png");
    test::lineEdit(*w, "EDTDATAINICIAL")->setText(QStringLiteral("01/02/2024"));
    test::lineEdit(*w, "EDTDATAFINAL")->setText(QStringLiteral("15/02/2024"));
    // The other button prints straight away, so this job is not marked as previewed, unlike the
    // first one.
    test::click(*w, "BBNIMPRIME");
    ASSERT_EQ(output->jobs.size(), 2u);
    EXPECT_FALSE(output->jobs[1].previewed);
    EXPECT_TRUE(output->last().texts().contains("Período: 01/02/2024 à  15/02/2024"));
    EXPECT_TRUE(output->last().texts().contains("Relatório de Faturamento no Período Recebido"));

    messages().clear();
    test::DbTest::schemaChanged();
    w->findChild<QCheckBox*>(QStringLiteral("CBPERIODO"))->setChecked(false);
    test::lineEdit(*w, "EDTMESINICIAL")->setText(QStringLiteral("03"));
    test::lineEdit(*w, "EDTMESFINAL")->setText(QStringLiteral("03"));
    // The snapshot is taken before writes are refused and compared at the end, so it covers the
    // whole run of the report.
    const QStringList before = test::tableRows(db(), { QStringLiteral("EntradaSaida") });
    test::LoggedErrors logged;
    {
        // While this object lives the database refuses an UPDATE of the periods. A report that
        // still tried one would leave a logged error or a message, or fail to print; the third job
        // with no error and no message shows that none was tried. The block ends the refusal
        // before the checks read the table.
        RefuseWrites refuse(db(), QStringLiteral("EntradaSaida"), QStringLiteral("UPDATE"));
        test::click(*w, "BBNVIDEO");
    }
    test::settle();
    EXPECT_TRUE(logged.lines().isEmpty());
    EXPECT_EQ(output->jobs.size(), 3u);
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(test::tableRows(db(), { QStringLiteral("EntradaSaida") }), before);
}

// No report writes a membership period, whatever the open ones' end month
// holds, and the processes keep their months over once: read again, a report
// writes no row (no dead rows left on the server). The rows written are told
// by a hook on each table.
TEST_F(Billing, ReportsWriteNoPeriodAndLeaveKeptRowsUntouched)
{
    for (const char* m : { "0000000001", "0000000002", "0000000003" })
        member(QString::fromLatin1(m));
    db::insertRow(db(), QStringLiteral("Mensalidades"),
        { { QStringLiteral("CODIGO"), QStringLiteral("MUS") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MUSCULAÇÃO") },
            { QStringLiteral("ACESSOLIVRE"), 0 } });
    period(QStringLiteral("0000000001"), QDate(2023, 6, 1));
    period(QStringLiteral("0000000002"), QDate(2023, 7, 1));
    period(QStringLiteral("0000000003"), QDate(2023, 6, 1), QDate(2023, 12, 20));
    receb(QStringLiteral("0000000001"), "01", "2024", at(2024, 1, 5), 100, "MUS");
    // A plain log table: the hooks below add a row to it for each write to the watched tables.
    // This catches even a write that puts back the same values, which comparing the table's
    // contents before and after would miss.
    db().exec(QStringLiteral("CREATE TABLE TOQUES (TABELA varchar(20), MATRICULA varchar(10))"));
    for (const char* table : { "ENTRADASAIDA", "PROCESSOSMES" }) {
        // The two-argument arg() fills both places at once and does not look inside what it
        // inserted, so the %1 in the second argument comes out of it untouched and is still there
        // for hookStatements. For PROCESSOSMES the member is NULL, as that table is kept by month.
        const QString action = QStringLiteral("INSERT INTO TOQUES (TABELA, MATRICULA) VALUES ('%1', %2)")
                                   .arg(QString::fromLatin1(table),
                                       QLatin1String(table) == QLatin1String("ENTRADASAIDA") ? QStringLiteral("%1.MATRICULA")
                                                                                             : QStringLiteral("NULL"));
        for (const QString& sql : db::hookStatements(db().dialect(),
                 { QStringLiteral("HK_TOQUES_") + QString::fromLatin1(table), QString::fromLatin1(table),
                     QStringLiteral("TOQUES"), action }))
            db().exec(sql);
    }
    test::DbTest::schemaChanged();
    // The processes report is called here without its window, which would otherwise have made the
    // scratch table it writes into.
    db::createScratchTable(db(), processesTable());
    // Returns the writes logged since the last call and empties the log, so each call covers only
    // what happened in between. DISTINCT folds many writes of the same row kind into one line,
    // which is enough because the tests ask whether something was written, not how often.
    const auto touched = [this] {
        const QStringList rows
            = test::queryRows(db(), QStringLiteral("SELECT DISTINCT TABELA, MATRICULA FROM TOQUES ORDER BY TABELA, MATRICULA"));
        db().exec(QStringLiteral("DELETE FROM TOQUES"));
        return rows;
    };
    // What each counts of January (to March for the processes): 0000000002
    // owes January, both open ones February and March.
    const struct {
        const char* report;
        std::function<int()> run;
        int counted;
    } reports[] = {
        { "billing statement", [this] { return RELATORIO_MENSAL(db(), months("01", "01", "2024")).inadimplentes; }, 1 },
        { "processes",
            [this] {
                ProcessTotals totals {};
                EXPECT_EQ(RELATORIO_PROCESSOS(db(), QDate(2024, 1, 1), QDate(2024, 3, 1), QStringLiteral("01/2024"), totals),
                    ProcessesFailure::None);
                return totals[size_t(Process::Inadimplencia)];
            },
            5 },
        { "defaulters",
            [this] {
                memberstatus::DefaulterChoice choice;
                choice.month = 1;
                choice.year = 2024;
                int rows = 0;
                // The report hands over a prepared query and leaves running it to the callback, so
                // the rows are counted here by stepping through them.
                memberstatus::RELATORIO_INADIMPLENTES(db(), choice, [&](db::Query& q) {
                    q.exec();
                    while (q.next())
                        ++rows;
                });
                return rows;
            },
            1 },
    };
    // Each report is run against three states of the open periods' end month: long past, far
    // ahead, and null, which the empty string stands for. The count has to be the same in all
    // three.
    for (const auto& r : reports)
        for (const char* end : { "200001", "209912", "" }) {
            SCOPED_TRACE(std::string(r.report) + " " + end);
            db().exec(QStringLiteral("UPDATE ENTRADASAIDA SET ANOMESF = %1 WHERE FINAL IS NULL")
                          .arg(*end ? QStringLiteral("'%1'").arg(QString::fromLatin1(end)) : QStringLiteral("NULL")));
            // Throws away what the UPDATE above has just logged. Without this call the test's own
            // write would be blamed on the report.
            touched();
            const QStringList before = test::tableRows(db(), { QStringLiteral("EntradaSaida") });
            EXPECT_EQ(r.run(), r.counted);
            // On its first run a report may write the kept months, so only writes to the periods
            // are forbidden here. The second run finds those months kept, and after it the whole
            // log must be empty.
            EXPECT_EQ(touched().filter(QStringLiteral("ENTRADASAIDA")), QStringList());
            EXPECT_EQ(r.run(), r.counted);
            EXPECT_EQ(touched(), QStringList()) << "read again, the report writes no row";
            EXPECT_EQ(test::tableRows(db(), { QStringLiteral("EntradaSaida") }), before);
        }
}

// ---------------------------------------------------------------- processes

class Processes : public Billing {
protected:
    // Making the window is not enough: ABRE_TABELAS prepares the scratch table the runs write
    // into. It belongs to the connection passed in, so the rows have to be read through that same
    // connection.
    std::unique_ptr<TFRMREPROCESSOS> openWindow(db::Connection& c)
    {
        auto w = std::make_unique<TFRMREPROCESSOS>(c);
        EXPECT_TRUE(w->ABRE_TABELAS());
        return w;
    }
    // Fills in the period and runs the report as the window's buttons do. "V" previews and "I"
    // prints.
    void runMonths(TFRMREPROCESSOS& w, const char* first, const char* last, const char* kind = "V")
    {
        test::lineEdit(w, "EDTDATAINICIAL")->setText(QString::fromLatin1(first));
        test::lineEdit(w, "EDTDATAFINAL")->setText(QString::fromLatin1(last));
        w.VIDEO_IMPRESSORA(QString::fromLatin1(kind));
    }
    // Periodo is text of the form MM/yyyy, so sorting it directly would put 01/2024 before
    // 11/2023. Taking the year from position 4 and then the month from position 1 gives the order
    // of the calendar. It reads through db(), so it sees only the table of a window opened on that
    // connection.
    QStringList rowsOf(const char* columns)
    {
        return test::queryRows(db(),
            QStringLiteral("SELECT %1 FROM TempProcessos ORDER BY SUBSTR(Periodo, 4, 4), SUBSTR(Periodo, 1, 2)")
                .arg(QString::fromLatin1(columns)));
    }
};

TEST_F(Processes, FourMonthsAcrossTheYearWithDropoutsAndRenewals)
{
    // 01 went from a plan in 02/2024 to a fee for 03/2024; 02 renewed the plan; 03 paid a fee after a fee.
    for (const char* m : { "0000000001", "0000000002", "0000000003" }) {
        member(QString::fromLatin1(m), QDate(2023, 11, 3));
        period(QString::fromLatin1(m), QDate(2023, 11, 3));
    }
    // Member 01 pays two fee months on 10 March. Only the earliest, March, is looked at for the
    // dropout: the month before it had a plan, so he counts once. Both fees still count among the
    // payments.
    receb(QStringLiteral("0000000001"), "02", "2024", at(2024, 2, 1), 300, "", "TRI");
    receb(QStringLiteral("0000000001"), "03", "2024", at(2024, 3, 10), 100, "MUS");
    receb(QStringLiteral("0000000001"), "04", "2024", at(2024, 3, 10), 100, "MUS");
    receb(QStringLiteral("0000000002"), "02", "2024", at(2024, 2, 1), 300, "", "TRI");
    receb(QStringLiteral("0000000002"), "03", "2024", at(2024, 3, 11), 300, "", "TRI");
    receb(QStringLiteral("0000000003"), "02", "2024", at(2024, 2, 1), 100, "MUS");
    receb(QStringLiteral("0000000003"), "03", "2024", at(2024, 3, 12), 100, "MUS");
    // 01 enrols on the day he is included; 02 enrols again in January, twice.
    for (const auto& [m, paid] : { std::pair { "0000000001", at(2023, 11, 3) }, std::pair { "0000000002", at(2024, 1, 5) },
             std::pair { "0000000002", at(2024, 1, 20) } })
        db::insertRow(db(), QStringLiteral("MATRICULA"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(m) }, { QStringLiteral("VALOR_MATRICULA"), 80.0 },
                { QStringLiteral("DATA_PAGTO"), paid } });

    auto w = openWindow(db());
    test::activate(*w);
    test::screenshot(*w, "processes-window.png");
    runMonths(*w, "11/2023", "02/2024");
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_EQ(rowsOf("Periodo"), QStringList({ "11/2023", "12/2023", "01/2024", "02/2024" }));
    EXPECT_EQ(test::queryRows(db(), QStringLiteral("SELECT DISTINCT ANOMESF FROM ENTRADASAIDA")), QStringList({ "200001" }));
    // Three new members in November, all of them; nobody paid in December or January, so all three owe those months.
    EXPECT_EQ(rowsOf("Cadastro, CadastroPercentual"), QStringList({ "3|100", "0|0", "0|0", "0|0" }));
    EXPECT_EQ(rowsOf("Matricula, ReMatricula"), QStringList({ "1|0", "0|0", "0|1", "0|0" }));
    // The percentage is the month's share of the range's total, not of the members. Three owe in
    // each of three months, nine in all, so each month has 3 / 9 = 33.33. In February all three
    // have a receipt for the month, so nobody owes.
    EXPECT_EQ(rowsOf("Inadimplencia, InadimplenciaPercentual"), QStringList({ "3|33.33", "3|33.33", "3|33.33", "0|0" }));
    const report::Document& d = output->last();
    test::keepPdf(d, QStringLiteral("processes.pdf"));
    EXPECT_EQ(d.orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(d.texts().contains("Período: 11/2023 à 02/2024"));
    EXPECT_EQ(d.find(QStringLiteral("QRLBLTOTALInadimplencia")).front()->text, "9");
    // The stored 33.33 is printed with one decimal and a comma.
    EXPECT_EQ(d.find(QStringLiteral("QRDBTInadimplenciaPercentual")).front()->text, "33,3%");

    runMonths(*w, "03/2024", "03/2024", "I");
    ASSERT_EQ(output->jobs.size(), 2u);
    // The scratch table holds the new range only, so a run replaces the rows of the one before.
    // One dropout (01) and one renewal (02) are each all of their kind in the range, hence 100; 03
    // paid a fee after a fee and is neither.
    EXPECT_EQ(rowsOf("Periodo, Desistencia, DesistenciaPercentual, Renovacao, RenovacaoPercentual, Adimplencia"),
        QStringList({ "03/2024|1|100|1|100|4" }));
    EXPECT_EQ(w->totals()[size_t(Process::Adimplencia)], 4); // two fee rows of 01, one of 03, one plan member
}

// The window's scratch table goes with a session the server ends (or the
// heartbeat's reconnection makes again): the next run has it all the same.
TEST_F(Processes, ARunOnASessionMadeAgainHasTheWindowsTable)
{
    member(QStringLiteral("0000000001"), QDate(2023, 11, 3));
    period(QStringLiteral("0000000001"), QDate(2023, 11, 3));
    receb(QStringLiteral("0000000001"), "12", "2023", at(2023, 12, 1), 100, "MUS");
    auto w = openWindow(db());
    runMonths(*w, "11/2023", "12/2023");
    // Kept for comparison: the run on the new session must give the same two rows, which shows
    // that the table was made again and also filled again.
    const QStringList first = rowsOf("Periodo, Cadastro, Adimplencia");
    ASSERT_EQ(first.size(), 2);
    auto watching = openConnection(QStringLiteral("watching"));
    // The session is ended from a second connection, so the window has no part in it and finds out
    // only at its next use of the database.
    ASSERT_TRUE(test::endSession(db(), *watching));
    messages().clear();
    runMonths(*w, "11/2023", "12/2023");
    EXPECT_EQ(messages().texts(), QStringList());
    ASSERT_EQ(output->jobs.size(), 2u);
    EXPECT_EQ(rowsOf("Periodo, Cadastro, Adimplencia"), first);
}

// Every total prints whole, up to nine digits, and so does its caption; a
// month's count, up to five digits, and its share as well.
TEST_F(Processes, TotalsPrintWholeToNineDigits)
{
    auto w = openWindow(db());
    // The row is written straight into the scratch table with the largest five-digit count and a
    // full share, so the layout is tested at its widest without seeding a member for each count.
    db::Values month { { QStringLiteral("Periodo"), QStringLiteral("01/2024") } };
    for (int k = 0; k < kProcessCount; ++k) {
        month.append({ processColumn(Process(k)), 99999 });
        month.append({ processColumn(Process(k)) + QStringLiteral("Percentual"), 100.0 });
    }
    db::insertRow(db(), kProcessesTable, month);
    const QStringList captions { "Matrícula:", "Trancamentos:", "Desistência:", "Renovação:", "Inativação:", "Rematrícula:",
        "Destracamento:", "Troca Atividade:", "Cadastro:", "Inadimplêntes:", "Pagantes:" };
    // The totals are passed to the document directly and need not match the row above. They go
    // from six digits to nine, because a text can fit at one length and be cut at the next.
    for (const int total : { 114850, 184814, 999999, 1234567, 88888888, 999999999 }) {
        SCOPED_TRACE(total);
        ProcessTotals totals;
        totals.fill(total);
        const report::Document d = TFRMREIMPPROCESSOS(db(), totals, QStringLiteral("01/2024"), QStringLiteral("12/2024"));
        const QString printed = QString::number(total);
        for (int k = 0; k < kProcessCount; ++k) {
            const auto items = d.find(QStringLiteral("QRLBLTOTAL") + processColumn(Process(k)));
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(items.front()->text, printed);
        }
        // cutTexts returns the texts that do not fit their place, so an empty list means that
        // captions and totals are printed whole. The captions are copied for each total because
        // the printed number is appended to the list.
        EXPECT_EQ(test::cutTexts(d, QStringList(captions) << printed, QStringLiteral("summary")), QStringList());
        // One per process column: a count that was missing or shortened in a single column would
        // lower this number.
        EXPECT_EQ(test::bandTexts(d, QStringLiteral("detail")).count(QStringLiteral("99999")), kProcessCount);
        EXPECT_EQ(test::cutTexts(d, { QStringLiteral("99999"), QStringLiteral("100,0%") }), QStringList());
        if (total == 999999999)
            test::keepPdf(d, QStringLiteral("processes-totals.pdf"));
    }
}

// The month before January is the December before it.
TEST_F(Processes, AJanuaryAfterADecemberPlan)
{
    for (const char* m : { "0000000005", "0000000006", "0000000007" }) {
        member(QString::fromLatin1(m), QDate(2023, 11, 3));
        period(QString::fromLatin1(m), QDate(2023, 11, 3));
    }
    receb(QStringLiteral("0000000005"), "12", "2023", at(2023, 12, 1), 300, "", "TRI");
    // The month before 01/2024 has to be found as 12/2023. Taking one from the month alone would
    // look for month 00 of 2024, find no plan, and give neither this dropout nor the renewal of
    // 0000000006 below.
    receb(QStringLiteral("0000000005"), "01", "2024", at(2024, 1, 8), 100, "MUS");
    receb(QStringLiteral("0000000006"), "12", "2023", at(2023, 12, 1), 300, "", "TRI");
    receb(QStringLiteral("0000000006"), "01", "2024", at(2024, 1, 9), 300, "", "TRI");
    receb(QStringLiteral("0000000007"), "01", "2023", at(2024, 1, 9), 300, "", "TRI"); // a year back: no plan before it

    auto w = openWindow(db());
    runMonths(*w, "01/2024", "01/2024");
    EXPECT_EQ(rowsOf("Periodo, Desistencia, Renovacao"), QStringList({ "01/2024|1|1" }));
}

// A member leaves in the month his period ends, unless he opens another in that month.
TEST_F(Processes, InactivationsOfEachMonth)
{
    for (const char* m : { "0000000011", "0000000012", "0000000013", "0000000014" })
        member(QString::fromLatin1(m));
    period(QStringLiteral("0000000011"), QDate(2023, 6, 1), QDate(2023, 12, 15));
    period(QStringLiteral("0000000012"), QDate(2023, 6, 1), QDate(2024, 1, 10));
    period(QStringLiteral("0000000012"), QDate(2024, 1, 20)); // back within the month
    // He leaves on the last day of January, which still belongs to January. With the return of
    // 0000000012 ten days after his period ended, this is the only departure of the month.
    period(QStringLiteral("0000000013"), QDate(2023, 6, 1), QDate(2024, 1, 31));
    // A scholarship period that ends does not count as a departure: December expects 1, which is
    // 0000000011 alone.
    period(QStringLiteral("0000000014"), QDate(2023, 6, 1), QDate(2023, 12, 20), "S");

    auto w = openWindow(db());
    runMonths(*w, "11/2023", "01/2024");
    EXPECT_EQ(rowsOf("Periodo, Inativacao"), QStringList({ "11/2023|0", "12/2023|1", "01/2024|1" }));
    // Any day stands for its whole month: the 15th gives January's one departure, although the
    // period concerned ends on the 31st.
    EXPECT_EQ(TOTAL_EVASAO_ALUNOS(db(), QDate(2024, 1, 15)), 1);
    EXPECT_EQ(TOTAL_EVASAO_ALUNOS(db(), QDate(2024, 2, 1)), 0);
}

// The longest range shows its box; Cancela stops it with none of its months
// written, the months kept before it stay, and the window stays for another run.
TEST_F(Processes, ALongRangeStopsAtCancelaWithNothingHalfWritten)
{
    member(QStringLiteral("0000000001"), QDate(2023, 11, 3));
    period(QStringLiteral("0000000001"), QDate(2023, 11, 3));
    receb(QStringLiteral("0000000001"), "11", "2023", at(2023, 11, 3), 100, "MUS");
    auto w = openWindow(db());
    // A short run first, so that a finished month lies in the scratch table and a job has been
    // printed before the long run is stopped.
    runMonths(*w, "11/2023", "11/2023");
    ASSERT_EQ(rowsOf("Periodo"), QStringList { "11/2023" });
    ASSERT_EQ(output->jobs.size(), 1u);

    // The function given to the watch decides at which line of the box Cancela is pressed. Here it
    // is the stage that writes the months, so the stop comes after the counting and in the middle
    // of the writing.
    test::ProgressBoxWatch box([](const QString& line) { return line.contains(QStringLiteral("| Gravando os meses |")); });
    box.shot = "processes-progress.png";
    // Two hundred years of twelve months, the 2400 the box counts towards. It is stopped at 200 of
    // them, so there are written months to take back.
    runMonths(*w, "01/1900", "12/2099");
    ASSERT_FALSE(box.seen.isEmpty());
    EXPECT_EQ(box.seen.first(), QStringLiteral("Relatório de Processos por Período | Contando os processos | 0 de 2400 meses"));
    EXPECT_EQ(box.seen.last(), QStringLiteral("Relatório de Processos por Período | Gravando os meses | 200 de 2400 meses"));
    // The row of the earlier run for 11/2023 is gone too: a stopped run leaves the table empty,
    // not with the previous report's months, which could be taken for its own.
    EXPECT_TRUE(rowsOf("Periodo").isEmpty()) << "no month of the stopped run is left";
    EXPECT_EQ(output->jobs.size(), 1u);
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("BBNVIDEO"))->isEnabled()) << "the window stays for another run";
    EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("Label1"))->isHidden());
    // The months over up to the stopped run's were kept as the first run after each keeps them.
    EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ProcessosMes")).toInt(), 0);

    // With no function to press Cancela the same range runs to its end in the same window, which
    // shows that the stop left nothing behind that hinders a later run.
    box.press = nullptr;
    runMonths(*w, "01/1900", "12/2099");
    EXPECT_EQ(rowsOf("Periodo").size(), 2400);
    EXPECT_EQ(output->jobs.size(), 2u);
}

TEST_F(Processes, TwoDesksOpenAtOnceAndAnEmptyRangeStillPrints)
{
    auto first = openWindow(db());
    auto other = openConnection();
    // Both windows use the same table name, each on its own connection. The first desk's two
    // months and the second desk's one must not mix, although the second runs last.
    auto second = openWindow(*other);
    runMonths(*first, "01/2024", "02/2024");
    runMonths(*second, "05/2024", "05/2024");
    ASSERT_EQ(output->jobs.size(), 2u);
    EXPECT_EQ(rowsOf("Periodo"), QStringList({ "01/2024", "02/2024" }));
    EXPECT_EQ(test::queryRows(*other, QStringLiteral("SELECT Periodo FROM TempProcessos")), QStringList({ "05/2024" }));
    // There is no member in this database, so each count is zero; the report still prints, with
    // its line of totals.
    EXPECT_TRUE(output->jobs[1].document.texts().contains("Totais:"));
    // Closing a window drops the scratch table on its own connection only. The first desk's window
    // is still open and keeps its table, and the reversed range below is run in it.
    second.reset();
    EXPECT_FALSE(other->dialect().scratchTableExists(*other, kProcessesTable));
    EXPECT_TRUE(db().dialect().scratchTableExists(db(), kProcessesTable));

    // A reversed range is refused.
    runMonths(*first, "03/2024", "02/2024");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().at(0).text, "Intervalo Inválido !");
    EXPECT_EQ(messages().shown().at(0).detail, "Final menor que Inicial");
    EXPECT_EQ(output->jobs.size(), 2u);
}

// The months over keep their dropouts, renewals and payers; whatever write of
// a receipt comes later, the report shows what counting them again shows.
class KeptProcesses : public Processes {
protected:
    void SetUp() override
    {
        Processes::SetUp();
        // A generated academy of fifteen months: fees and plans paid for the
        // month, the month after or the month before.
        QRandomGenerator rng(20240402);
        // The seed is fixed, so each run gets the same receipts. The draws follow one sequence:
        // adding, dropping or reordering a call to rng changes all the data after it. The numbers
        // run from 0000000101 to 0000000140, clear of the fixed cases in the 200s.
        for (int i = 1; i <= 40; ++i) {
            const QString m = QStringLiteral("00000001%1").arg(i, 2, 10, QLatin1Char('0'));
            member(m, QDate(2022, 12, 1));
            for (QDate paid(2023, 1, 3); paid < QDate(2024, 4, 1); paid = paid.addMonths(1)) {
                // About one month in four goes unpaid, so there are gaps in which a plan is not
                // followed by anything.
                if (rng.bounded(4) == 0)
                    continue;
                // A draw of 0, 1 or 2 less one gives the month before, the month itself or the
                // month after as the month paid for.
                const QDate ref = paid.addMonths(int(rng.bounded(3)) - 1);
                const bool plan = rng.bounded(3) == 0;
                // At most 24 days are added to the 3rd, which gives the 27th, so the payment stays
                // in its month even in February.
                receipt(m, ref, QDateTime(paid.addDays(int(rng.bounded(25))), QTime(9, 0)), plan);
            }
        }
        // Fixed cases each write below changes.
        member(QStringLiteral("0000000201"), QDate(2022, 12, 1)); // a fee in August 2023 after no plan
        receipt(QStringLiteral("0000000201"), QDate(2023, 8, 1), at(2023, 8, 10), false);
        member(QStringLiteral("0000000202"), QDate(2022, 12, 1)); // a fee for January 2024 after no plan
        receipt(QStringLiteral("0000000202"), QDate(2024, 1, 1), at(2023, 12, 28), false);
    }
    // The month is formatted into named byte arrays because receb() takes plain character
    // pointers, and these must stay valid until the call is over. A plan leaves the fee column
    // empty and a fee leaves the plan column empty.
    void receipt(const QString& m, const QDate& month, const QDateTime& paid, bool plan)
    {
        const QByteArray mm = month.toString(QStringLiteral("MM")).toLatin1(),
                         yy = month.toString(QStringLiteral("yyyy")).toLatin1();
        receb(m, mm.constData(), yy.constData(), paid, plan ? 300 : 100, plan ? "" : "MUS", plan ? "TRI" : "");
    }
    // The fifteen months' dropouts, renewals and payers as the report shows them.
    QStringList report()
    {
        auto w = openWindow(db());
        runMonths(*w, "01/2023", "03/2024");
        return rowsOf("Periodo, Desistencia, Renovacao, Adimplencia");
    }
    // Empties the kept months first, so the report has to count them from the receipts again. The
    // result is what the kept figures are measured against, and all the months are kept again when
    // it returns.
    QStringList live()
    {
        db().exec(QStringLiteral("DELETE FROM ProcessosMes"));
        return report();
    }
    int keptMonths() { return value(QStringLiteral("SELECT COUNT(*) FROM ProcessosMes")).toInt(); }
    QVariant value(const QString& sql) { return db().scalar(sql); }
};

TEST_F(KeptProcesses, EveryWriteOfAReceiptLeavesTheReportAsCountingAgain)
{
    // The writes are run in this order and build on one another: the plan turned into a fee is the
    // December plan inserted two entries before, and the receipt moved at the end is the late May
    // fee from the first entry. Taking one out or moving it can leave a later one without a row to
    // change.
    const struct {
        const char* write;
        const char* sql;
    } writes[] = {
        { "a fee paid late in a kept month",
            "INSERT INTO RECEB (MATRICULA, ANO, MES, DATA, MODALIDADE, PLANO) VALUES ('0000000201', '2023', '05', '2023-05-20', "
            "'MUS', '')" },
        { "today, a plan for the month before a kept month's fee",
            "INSERT INTO RECEB (MATRICULA, ANO, MES, DATA, MODALIDADE, PLANO) VALUES ('0000000201', '2023', '07', '2024-04-01', "
            "'', 'TRI')" },
        { "today, a December plan before a January's fee paid in December",
            "INSERT INTO RECEB (MATRICULA, ANO, MES, DATA, MODALIDADE, PLANO) VALUES ('0000000202', '2023', '12', '2024-04-01', "
            "'', 'TRI')" },
        { "a receipt of a kept month reversed",
            "DELETE FROM RECEB WHERE MATRICULA = '0000000201' AND ANO = '2023' AND MES = '08'" },
        { "a plan made a fee",
            "UPDATE RECEB SET PLANO = '', MODALIDADE = 'MUS' WHERE MATRICULA = '0000000202' AND PLANO = 'TRI'" },
        { "a receipt moved to another kept month",
            "UPDATE RECEB SET DATA = '2023-03-15' WHERE MATRICULA = '0000000201' AND MES = '05'" },
    };
    report();
    ASSERT_EQ(keptMonths(), 15); // January 2023 to March 2024; April is not over
    for (const auto& w : writes) {
        SCOPED_TRACE(w.write);
        // Puts back the months dropped by the write before, so each write starts from all fifteen
        // kept.
        const QStringList before = report();
        ASSERT_EQ(keptMonths(), 15);
        db().exec(QString::fromLatin1(w.sql));
        // Nothing runs between the write and this count, so the month is dropped by the write
        // itself and not by the next report. It need not be the month of payment: the July plan
        // paid in April 2024 changes August 2023, where the fee that follows it was paid.
        EXPECT_LT(keptMonths(), 15); // some month dropped
        const QStringList after = report();
        EXPECT_NE(after, before); // the write changes a count
        // The order matters: live() deletes the kept months, so the report that relied on them has
        // to be read before it.
        EXPECT_EQ(after, live());
    }
}

// The dropouts, renewals and payers, kept or counted over any range, are
// those of the month-by-month rule: per month, each member's earliest month
// paid there (fees, then plans) after a month he paid with a plan, and the
// plan members plus the fee months paid in it. Receipts at several hours of
// one day, and a fee and a plan paid together, count as the rule counts them.
TEST_F(KeptProcesses, AnyRangeCountsAsTheMonthByMonthRule)
{
    const QString both = QStringLiteral("0000000301");
    member(both, QDate(2022, 12, 1));
    // On 2 June he pays June with a fee, and July and August with plans. The fee follows May's
    // plan, so June has a dropout. Of the plans the earliest month is July, and June had no plan,
    // so there is no renewal. Choosing by the hour would take August, paid first, and wrongly find
    // July's plan before it.
    receipt(both, QDate(2023, 5, 1), QDateTime(QDate(2023, 5, 4), QTime(8, 0)), true);
    receipt(both, QDate(2023, 6, 1), QDateTime(QDate(2023, 6, 2), QTime(8, 0)), false);
    receipt(both, QDate(2023, 7, 1), QDateTime(QDate(2023, 6, 2), QTime(17, 30)), true);
    receipt(both, QDate(2023, 8, 1), QDateTime(QDate(2023, 6, 2), QTime(8, 0)), true);
    receipt(both, QDate(2023, 12, 1), QDateTime(QDate(2023, 12, 30), QTime(19, 0)), true);
    // The same fee is entered twice. The dropout after December's plan counts once, because the
    // rule goes by member, while the payers count both rows.
    receipt(both, QDate(2024, 1, 1), QDateTime(QDate(2024, 1, 2), QTime(7, 0)), false);
    receipt(both, QDate(2024, 1, 1), QDateTime(QDate(2024, 1, 2), QTime(7, 0)), false);
    // Arrears: months looked up years before any month of the range.
    const QString late = QStringLiteral("0000000302");
    member(late, QDate(2021, 6, 1));
    // The December 2021 plan, paid in October 2023, is a renewal of that October, and the January
    // 2022 fee, paid in February 2024, a dropout of that February. The plan each one follows is
    // found only by looking back to 2021.
    receipt(late, QDate(2021, 11, 1), at(2023, 3, 5), true);
    receipt(late, QDate(2021, 12, 1), at(2023, 10, 9), true);
    receipt(late, QDate(2022, 1, 1), at(2024, 2, 10), false);

    // A slow, plain statement of the rule, one month and one member at a time, used to check the
    // report's own counting. It is written apart from the report's code, so it should not be made
    // to share a query with it.
    const auto rule = [this](const QDate& month) {
        // The month is taken from its first day up to, but not including, the first day of the
        // next, so receipts late on the last day, such as the one of 30 December at 19h, fall
        // inside whatever the length of the month.
        const db::Params range { { QStringLiteral(":DE"), month }, { QStringLiteral(":ATE"), month.addMonths(1) } };
        const auto afterPlan = [&](const char* kind) {
            // Year and month are text of fixed width, so the smallest joined string is also the
            // earliest month: "202312" comes before "202401".
            db::Query q(db(),
                QStringLiteral("SELECT MATRICULA, MIN(ANO || MES) AS ANOMES FROM RECEB WHERE %1 <> '' AND DATA >= :DE"
                               " AND DATA < :ATE GROUP BY MATRICULA")
                    .arg(QString::fromLatin1(kind)));
            q.bind(range);
            q.exec();
            int n = 0;
            while (q.next()) {
                const QString anomes = q.text(QStringLiteral("ANOMES"));
                // For example "202401" gives 1 January 2024, and a month less gives 1 December
                // 2023, so the change of year needs no case of its own.
                const QDate before = QDate(anomes.left(4).toInt(), anomes.mid(4, 2).toInt(), 1).addMonths(-1);
                db::Query plan(db(),
                    QStringLiteral(
                        "SELECT COUNT(*) FROM RECEB WHERE MES = :MES AND ANO = :ANO AND MATRICULA = :M AND PLANO <> ''"));
                plan.bind(QStringLiteral(":MES"), before.toString(QStringLiteral("MM")));
                plan.bind(QStringLiteral(":ANO"), before.toString(QStringLiteral("yyyy")));
                plan.bind(QStringLiteral(":M"), q.text(QStringLiteral("MATRICULA")));
                n += plan.first() && plan.value(0).toInt() > 0 ? 1 : 0;
            }
            return n;
        };
        // Plans count by member and fees by row. In June 2023 member 0000000301 has two plan
        // receipts and one fee, which makes 1 + 1 = 2; in January 2024 his two fee rows also make
        // 2.
        const int payers
            = db().scalar(QStringLiteral(
                              "SELECT COUNT(DISTINCT MATRICULA) FROM RECEB WHERE PLANO <> '' AND DATA >= :DE AND DATA < :ATE"),
                      range)
                  .toInt()
            + db().scalar(
                      QStringLiteral("SELECT COUNT(MATRICULA) FROM RECEB WHERE MODALIDADE <> '' AND DATA >= :DE AND DATA < :ATE"),
                      range)
                  .toInt();
        return QStringLiteral("%1|%2|%3|%4")
            .arg(month.toString(QStringLiteral("MM/yyyy")))
            .arg(afterPlan("MODALIDADE"))
            .arg(afterPlan("PLANO"))
            .arg(payers);
    };
    // A month alone, a few (each member looked up), many (the plan members
    // listed), across a year, beyond the paid months, and all of them.
    const struct {
        QDate first, last;
    } ranges[] = {
        { QDate(2023, 6, 1), QDate(2023, 6, 1) },
        { QDate(2024, 1, 1), QDate(2024, 1, 1) },
        { QDate(2023, 11, 1), QDate(2024, 2, 1) },
        { QDate(2023, 5, 1), QDate(2023, 7, 1) },
        { QDate(2022, 10, 1), QDate(2023, 3, 1) },
        { QDate(2024, 2, 1), QDate(2024, 6, 1) },
        { QDate(2023, 1, 1), QDate(2024, 4, 1) },
    };
    auto w = openWindow(db()); // its scratch table
    // The first pass empties the kept months before each range, so the figures come from counting;
    // the second leaves them, so they come from the kept rows wherever a month is over. Both
    // passes must give what the rule gives.
    for (const bool kept : { false, true })
        for (const auto& r : ranges) {
            SCOPED_TRACE(QStringLiteral("%1 to %2, %3")
                             .arg(r.first.toString(Qt::ISODate), r.last.toString(Qt::ISODate),
                                 kept ? QStringLiteral("kept") : QStringLiteral("counted"))
                             .toStdString());
            if (!kept)
                db().exec(QStringLiteral("DELETE FROM ProcessosMes"));
            ProcessTotals totals {};
            ASSERT_EQ(RELATORIO_PROCESSOS(db(), r.first, r.last, r.first.toString(QStringLiteral("MM/yyyy")), totals),
                ProcessesFailure::None);
            QStringList expected;
            for (QDate m = r.first; m <= r.last; m = m.addMonths(1))
                expected << rule(m);
            EXPECT_EQ(rowsOf("Periodo, Desistencia, Renovacao, Adimplencia"), expected);
        }
    // Ranges that begin in 2022 or run on to June 2024 add no kept month: only January 2023 to
    // March 2024 are kept, from the first month with a payment to the last one that is over.
    EXPECT_EQ(keptMonths(), 15);
}

// A first run keeps the missing months five years at a time, its box showing
// between their statements; Cancela there keeps the spans done before it and
// writes nothing of the report, and the next run counts only the rest.
TEST_F(KeptProcesses, AFirstRunKeepsItsMonthsInSpansUnderItsBox)
{
    // Taken before any run is stopped, as the figures that the completed run in each case must
    // reach.
    const QStringList counted = live();
    // The next run's box: the months still to keep, or with all of them kept
    // the report's own count of its fifteen months.
    const struct {
        const char* pressedAt;
        int kept;
        int keptOf2024;
        const char* nextRunFirst;
    } cases[] = { { "0 de 15 meses", 0, 0, "0 de 15 meses" }, { "15 de 15 meses", 15, 3, "0 de 15 meses" } };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.pressedAt);
        // Each case starts with no month kept, so the long run has all fifteen to keep before it
        // can begin its own count. That is why its box speaks of 15 months and not of the 2400
        // asked for.
        db().exec(QStringLiteral("DELETE FROM ProcessosMes"));
        const size_t jobs = output->jobs.size();
        auto w = openWindow(db());
        {
            const QString at = QString::fromLatin1(k.pressedAt);
            test::ProgressBoxWatch box([&at](const QString& line) { return line.endsWith(at); });
            runMonths(*w, "01/1900", "12/2099");
            EXPECT_EQ(
                box.seen.first(), QStringLiteral("Relatório de Processos por Período | Contando os processos | 0 de 15 meses"));
            EXPECT_TRUE(box.seen.last().endsWith(at));
        }
        EXPECT_EQ(keptMonths(), k.kept);
        // Pressed at 0 of 15, nothing is kept; pressed at 15 of 15, the three months of 2024 are
        // there with the rest, so the stop does not undo a span that was finished.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ProcessosMes WHERE INICIO >= '2024-01-01'")).toInt(), k.keptOf2024)
            << "no month of the stopped span is kept";
        EXPECT_TRUE(rowsOf("Periodo").isEmpty());
        EXPECT_EQ(output->jobs.size(), jobs);
        EXPECT_TRUE(messages().shown().isEmpty());
        {
            test::ProgressBoxWatch box;
            runMonths(*w, "01/2023", "03/2024");
            EXPECT_EQ(box.seen.first(),
                QStringLiteral("Relatório de Processos por Período | Contando os processos | ")
                    + QString::fromLatin1(k.nextRunFirst));
        }
        // Whichever point the run was stopped at, the next one ends with the same fifteen months
        // kept and the same figures as a count that was never stopped.
        EXPECT_EQ(keptMonths(), 15);
        EXPECT_EQ(rowsOf("Periodo, Desistencia, Renovacao, Adimplencia"), counted);
    }
}

// Years of months to count stand behind their box before their statement
// runs; a short span waits for the box's usual delay.
TEST_F(KeptProcesses, YearsToCountShowTheBoxBeforeTheirStatement)
{
    live();
    const struct {
        // The first date leaves 46 months to count, June 2020 to March 2024, and the second 22,
        // June 2022 to March 2024. The two lie on either side of the length at which the box is
        // shown ahead of the statement.
        QDate earliest; // a receipt that far back stretches the months to count
        bool boxFirst;
    } cases[] = { { QDate(2020, 6, 1), true }, { QDate(2022, 6, 1), false } };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.earliest.toString(Qt::ISODate).toStdString());
        receipt(QStringLiteral("0000000201"), k.earliest, QDateTime(k.earliest, QTime(9, 0)), true);
        db().exec(QStringLiteral("DELETE FROM ProcessosMes"));
        auto w = openWindow(db());
        test::ProgressBoxWatch box;
        qv::progress::setShowDelayMs(60000); // only a step ahead of long work shows it now
        // Empty until the counting statement is seen, so a run that never issued it fails on its
        // own check instead of passing for one without a box.
        std::optional<bool> shownAtCounting;
        // Looks at the first counting statement only, recognised by how its text begins; a change
        // to the opening of that query has to be made here too. What is recorded is whether the
        // box had already been seen by then.
        db::setStatementObserver(db(), [&](const QString& sql, const db::Params&) {
            if (!shownAtCounting && sql.startsWith(QStringLiteral("WITH X AS")))
                shownAtCounting = !box.seen.isEmpty();
        });
        runMonths(*w, "01/1900", "12/2099");
        // The observer refers to local variables of this loop, so it is taken off before they go
        // out of scope.
        db::setStatementObserver(db(), nullptr);
        ASSERT_TRUE(shownAtCounting.has_value());
        EXPECT_EQ(*shownAtCounting, k.boxFirst);
        // Removes the early receipt, as otherwise the 2020 date would still stretch the second
        // case to 46 months.
        db().exec(QStringLiteral("DELETE FROM RECEB WHERE MATRICULA = '0000000201' AND DATA < '2023-01-01'"));
    }
}

// One desk keeps the months while another posts a late receipt: the months
// are kept with it, or dropped by it.
TEST_F(KeptProcesses, AMonthKeptWhileAnotherDeskPostsInIt)
{
    // Both desks wait for each other at meet(). Desk 1 has by then inserted its June 2023 receipt
    // without committing, so desk 2 starts to keep the fifteen months while a receipt it may not
    // see yet is pending in one of them.
    test::twoDesks(link(), [&](int desk, db::Connection& c, const std::function<void()>& meet) {
        if (desk == 1) {
            db::Transaction t(c);
            db::insertRow(c, QStringLiteral("RECEB"),
                { { QStringLiteral("MATRICULA"), QStringLiteral("0000000201") },
                    { QStringLiteral("ANO"), QStringLiteral("2023") }, { QStringLiteral("MES"), QStringLiteral("06") },
                    { QStringLiteral("DATA"), at(2023, 6, 12) }, { QStringLiteral("MODALIDADE"), QStringLiteral("MUS") },
                    { QStringLiteral("PLANO"), QString() } });
            meet();
            // Holds the transaction open a little longer, so that the other desk is at work on the
            // months before the commit.
            QThread::msleep(200);
            t.commit();
        } else {
            meet();
            EXPECT_TRUE(keepProcessMonths(c, QDate(2023, 1, 1), 15));
        }
    });
    // Reads the months as they were kept, or counts again those the receipt dropped, before live()
    // empties them. The same figures from both mean that the late receipt was not lost.
    const QStringList kept = report();
    EXPECT_EQ(kept, live());
}

// Another desk's receipt posting, holding what the kept months are written
// into until it commits.
class OtherDeskPosts : public KeptProcesses {
protected:
    void SetUp() override
    {
        KeptProcesses::SetUp();
        other = openConnection(QStringLiteral("receipts desk"));
    }
    // The transaction runs on the other connection, so it has to end before that connection is
    // closed. The time limits that the tests change are set back before the base class takes the
    // database down.
    void TearDown() override
    {
        posting.reset();
        other.reset();
        db::setTimeLimits(db(), db::defaultTimeLimits());
        KeptProcesses::TearDown();
    }
    // The insert is left uncommitted. The receipt is dated in June 2023, a month the report wants
    // to keep, and until the transaction ends a run that writes the kept months has to wait.
    void postingHolds()
    {
        posting.emplace(*other, QStringLiteral("RECEB"));
        db::insertRow(*other, QStringLiteral("RECEB"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000201") }, { QStringLiteral("ANO"), QStringLiteral("2023") },
                { QStringLiteral("MES"), QStringLiteral("06") }, { QStringLiteral("DATA"), at(2023, 6, 12) },
                { QStringLiteral("MODALIDADE"), QStringLiteral("MUS") }, { QStringLiteral("PLANO"), QString() } });
    }
    // The box's line while the run waits for the other desk.
    static QString waiting()
    {
        return QStringLiteral(
            "Relatório de Processos por Período | Aguardando a tabela ProcessosMes, em uso em outra estação | ");
    }
    std::unique_ptr<db::Connection> other;
    std::optional<db::Transaction> posting;
};

// Past about a second the report's box names the table; Cancela stops the
// run with nothing kept while the other desk still holds it (its lock limit
// is one only a hang reaches), and once the other desk lets go, at the third
// look at the box, a run that waited goes on to its end.
TEST_F(OtherDeskPosts, AWaitForAnotherDesksLockShowsTheBoxAndCancelaKeepsNothing)
{
    db::setTimeLimits(db(), { test::kHangMs, test::kHangMs });
    auto w = openWindow(db());
    {
        postingHolds();
        // Presses Cancela at the first line the box shows, which has to be the one about waiting.
        // The other desk still holds its lock at that point, as the check on posting confirms, so
        // it is Cancela that ends the wait and not a lock set free.
        test::ProgressBoxWatch box([](const QString&) { return true; });
        runMonths(*w, "01/2023", "03/2024");
        ASSERT_FALSE(box.seen.isEmpty()) << "no box while waiting for another desk";
        EXPECT_TRUE(box.seen.first().startsWith(waiting())) << box.seen.first().toStdString();
        EXPECT_TRUE(posting->isActive()) << "the other desk had let go";
        EXPECT_EQ(keptMonths(), 0);
        EXPECT_TRUE(rowsOf("Periodo").isEmpty());
        EXPECT_TRUE(output->jobs.empty());
        EXPECT_TRUE(messages().shown().isEmpty())
            << "the wait reached its limit: " << messages().texts().join(u'|').toStdString();
        EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("BBNVIDEO"))->isEnabled()) << "the window stays for another run";
        // Ends the first posting before the block below starts another on the same connection.
        posting.reset();
    }
    {
        postingHolds();
        int looks = 0;
        test::ProgressBoxWatch box([&](const QString& line) {
            // Only lines about waiting are counted, and at the third the other desk commits from
            // inside the box's own callback, while the run is still waiting. The count staying at
            // 3 afterwards shows that the wait ended there.
            if (line.startsWith(waiting()) && ++looks == 3)
                posting->commit();
            return false;
        });
        runMonths(*w, "01/2023", "03/2024");
        EXPECT_EQ(looks, 3);
        // All fifteen months, so June 2023, the one the other desk had posted in, was kept after
        // the commit and not passed over.
        EXPECT_EQ(keptMonths(), 15);
        EXPECT_EQ(rowsOf("Periodo").size(), 15);
        EXPECT_EQ(output->jobs.size(), 1u);
        EXPECT_TRUE(messages().shown().isEmpty());
    }
}

// The other desk holds on past the lock limit: the run stops at that wait,
// which is told as every such wait is ("Gravando na tabela !" with the
// table), nothing kept, nothing printed, nothing else waited for and no
// error left to the log; the window stays, and its next run, once the other
// desk has let go, keeps the months and prints.
TEST_F(OtherDeskPosts, AWaitThatReachesItsLimitIsToldAndKeepsNothing)
{
    // A second and a half is longer than the second or so after which the box appears, so the box
    // is seen first and the limit is reached after it.
    db::setTimeLimits(db(), { test::kHangMs, 1500 });
    auto w = openWindow(db());
    postingHolds();
    {
        test::ProgressBoxWatch box;
        runMonths(*w, "01/2023", "03/2024");
        ASSERT_FALSE(box.seen.isEmpty()) << "no box while waiting for another desk";
        // No other table may be named: once the first wait has run out the run gives up, and does
        // not go on to wait for something else.
        for (const QString& line : box.seen.filter(QStringLiteral("Aguardando")))
            EXPECT_TRUE(line.startsWith(waiting())) << "waited again: " << line.toStdString();
    }
    // Exactly one message, with the table's name as its detail. The detail is read with value(0),
    // which gives an empty entry when there is no message, so the test fails and does not crash.
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(65) });
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("ProcessosMes"));
    EXPECT_EQ(keptMonths(), 0);
    EXPECT_TRUE(rowsOf("Periodo").isEmpty());
    EXPECT_TRUE(output->jobs.empty());
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("BBNVIDEO"))->isEnabled()) << "the window stays for another run";

    // Once the other desk has committed, the same window runs again without being opened anew. The
    // single job at the end is this run's, since the one that gave up printed nothing.
    posting->commit();
    messages().clear();
    runMonths(*w, "01/2023", "03/2024");
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(keptMonths(), 15);
    EXPECT_EQ(rowsOf("Periodo").size(), 15);
    EXPECT_EQ(output->jobs.size(), 1u);
}

} // namespace

} // namespace billing_dbtest
