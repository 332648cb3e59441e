// The marketing lists of overdue evaluations, plans about to expire and
// loyal members: selections, layouts and windows.
#include "core/clock.h"
#include "core/globals.h"
#include "followup/retentionlists.h"
#include "followup/retentionlistwindows.h"
#include "listfixture.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/ui/radiogroup.h"
#include "reports/documenttexts.h"
#include "shell/mailing.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

namespace qv {
// Its own namespace: the folder's test files are compiled together.
namespace retentionlists_dbtest {
namespace {

using followup::Evaluation;
using followup::EvaluationChoice;
using followup::ExpiringChoice;
using followup::LoyaltyChoice;
using followup::Payers;
using followup::YearMonth;
using test::messages;

// Shared ground for the three lists. Rows go straight into the tables, the clock stands at 2
// September 2020 unless a test moves it, and printed jobs are collected in output, where the tests
// read their bands back.
class RetentionLists : public test::ListTest {
protected:
    // An active member (the AlunosAtivos mirror), with an address that takes e-mail unless told.
    void member(int n, const db::Values& more = {})
    {
        // The letter is 'A' plus the number, so member 1 is MEMBRO B and member 5 is MEMBRO F.
        // SAIDA, DATA_TRANCAMENTO, PLANOS and the evaluation dates are not written here; a test
        // that needs one passes it in more.
        db::Values v { { QStringLiteral("MATRICULA"), test::n(n) },
            { QStringLiteral("NOME"), QStringLiteral("MEMBRO %1").arg(QChar(u'A' + n)) },
            { QStringLiteral("ENDERECO"), QStringLiteral("RUA %1").arg(n) },
            { QStringLiteral("TELEFONE"), QStringLiteral("02122223333") },
            { QStringLiteral("EMAIL"), QStringLiteral("m%1@mail.com").arg(n) },
            { QStringLiteral("RECEBER_EMAIL"), QStringLiteral("Sim") }, { QStringLiteral("BOLSISTA"), 0 } };
        db::insertRow(db(), QStringLiteral("AlunosAtivos"), test::withOverrides(v, more));
    }
    void paid(int n, int month, int year)
    {
        // Month and year are stored as text, the month padded to two digits: paid(1, 7, 2020)
        // writes "07" and "2020".
        db::insertRow(db(), QStringLiteral("RECEB"),
            { { QStringLiteral("MATRICULA"), test::n(n) },
                { QStringLiteral("MES"), QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')) },
                { QStringLiteral("ANO"), QString::number(year) } });
    }
    void cashDay(const QDate& day)
    {
        db::insertRow(db(), QStringLiteral("Caixa"), { { QStringLiteral("DATAABERTURA"), day }, { QStringLiteral("PDR"), 1 } });
    }

    // Deliberately a different day from the cash days the window tests insert, so a window that
    // took its reference from the clock would give other results.
    ClockOverride clock { QDate(2020, 9, 2) };
    report::OutputOverride output;
};

// ---------------------------------------------------------------- overdue evaluations

TEST_F(RetentionLists, OverdueEvaluationsFromTheNewestCashDay)
{
    EvaluationChoice c;
    // Six months back from 31 August would be 31 February, so the limit falls on the last day of
    // that month, the 29th in the leap year 2020.
    c.reference = QDate(2020, 8, 31);
    c.validityMonths = 6;
    EXPECT_EQ(followup::evaluationLimit(c), QDate(2020, 2, 29));

    // Members 1 and 2 sit on either side of the limit: 28 February is overdue, 29 February itself
    // still stands. Member 3 has no evaluation at all and counts as overdue. Members 4 and 5 are
    // kept out by SAIDA and DATA_TRANCAMENTO, whatever their evaluations.
    member(1, { { QStringLiteral("DATA_MEDICA"), QDate(2020, 2, 28) } });
    member(2, { { QStringLiteral("DATA_MEDICA"), QDate(2020, 2, 29) } });
    member(3);
    member(4, { { QStringLiteral("SAIDA"), QDate(2020, 8, 1) } });
    member(5, { { QStringLiteral("DATA_TRANCAMENTO"), QDate(2020, 8, 10) } });
    member(
        6, { { QStringLiteral("DATA_MEDICA"), QDate(2019, 1, 5) }, { QStringLiteral("RECEBER_EMAIL"), QStringLiteral("Não") } });
    // An explicit null replaces the default address. With no DATA_MEDICA this member is overdue
    // for the medical evaluation, while the functional date matters further down.
    member(7, { { QStringLiteral("DATA_FUNCIONAL"), QDate(2020, 8, 1) }, { QStringLiteral("EMAIL"), QVariant() } });
    // A payment in the reference month (member 6, August) or in the month before it (member 1,
    // July) makes a payer. Member 3 proves that the year is compared along with the month.
    paid(1, 7, 2020);
    paid(3, 8, 2019); // another year's August
    paid(6, 8, 2020);
    const db::Dialect& d = db().dialect();
    EXPECT_EQ(numbers(followup::RELATORIO_AVALIACAO(c, false, d)), QStringList({ "01", "03", "06", "07" }));
    c.payers = Payers::Sim;
    // Sim and Nao split the full list without overlap: 01 and 06 here, 03 and 07 below.
    EXPECT_EQ(numbers(followup::RELATORIO_AVALIACAO(c, false, d)), QStringList({ "01", "06" }));
    c.payers = Payers::Nao;
    EXPECT_EQ(numbers(followup::RELATORIO_AVALIACAO(c, false, d)), QStringList({ "03", "07" }));
    c.payers = Payers::Todos;
    // The second argument asks for the e-mail selection, which drops member 6, who refuses e-mail,
    // and member 7, who has no address.
    EXPECT_EQ(numbers(followup::RELATORIO_AVALIACAO(c, true, d)), QStringList({ "01", "03" }));
    // Functional, a year of validity: the evaluation of August 2020 stands.
    c.kind = Evaluation::Funcional;
    // The limit moves to 31 August 2019 and DATA_FUNCIONAL is the date compared. Member 2 now
    // appears because a medical evaluation does not stand in for a functional one.
    c.validityMonths = 12;
    EXPECT_EQ(numbers(followup::RELATORIO_AVALIACAO(c, false, d)), QStringList({ "01", "02", "03", "06" }));
}

TEST_F(RetentionLists, OverdueEvaluationsWindow)
{
    db().exec(QStringLiteral("UPDATE Sacvar SET PRAZOAVALMED = 6, PRAZOAVALFUN = 12"));
    // The newest cash day, not the clock, fixes the reference. Counted from 2 September the limit
    // would be 2 March, member 2 would be overdue as well, and the total below would be 3 instead
    // of 2.
    cashDay(QDate(2020, 8, 31));
    member(1,
        { { QStringLiteral("DATA_MEDICA"), QDate(2020, 2, 28) },
            { QStringLiteral("OBSERVACAO"), QStringLiteral("LIGAR DE MANHÃ") } });
    member(2, { { QStringLiteral("DATA_MEDICA"), QDate(2020, 2, 29) } });
    // No evaluation and no e-mail wanted: this member belongs on the printed list but not in the
    // e-mail hand-over.
    member(3, { { QStringLiteral("RECEBER_EMAIL"), QStringLiteral("Não") } });
    auto w = open<followup::TFRMREAVALIACAOVENCIDA>();
    EXPECT_EQ(group(*w, "RGINADIMPLENTE")->text(), "Todos");
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    const report::Document& d = output->last();
    test::keepPdf(d, QStringLiteral("avaliacao-vencida.pdf"));
    EXPECT_EQ(d.title(), "Relatório de Avaliação Médica Vencida");
    // Two lines per member: number and name over the date and the telephones.
    EXPECT_EQ(
        test::bandTexts(d, "detail").mid(0, 5), QStringList({ test::n(1), "MEMBRO B", "28/02/2020", "(021)2222-3333", "" }));
    EXPECT_TRUE(test::bandTexts(d, "detail").contains("LIGAR DE MANHÃ"));
    EXPECT_EQ(test::bandTexts(d, "summary"), QStringList({ "Total de Alunos : ", "2" }));

    // The e-mail run ignores the labels box and skips who refuses e-mail.
    w->labelsBox()->setChecked(true);
    // The answer is set before the click, because the question comes up while the e-mail run is
    // going on.
    messages().answer(IDNO);
    test::click(*w, "BBNEMAIL");
    // Each address is followed by a semicolon and a line break, the last one included.
    EXPECT_EQ(handOver(), QByteArray("m1@mail.com;\r\n"));
    // Still one job: with the labels box checked, the e-mail run printed nothing.
    EXPECT_EQ(output->jobs.size(), 1u);
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 2u);
    // A label opens with the name, where the list layout opens with the number.
    EXPECT_EQ(test::bandTexts(output->last(), "detail").mid(0, 1), QStringList({ "MEMBRO B" }));

    // Paying members only: nobody paid; the list prints empty, the e-mail run is told.
    group(*w, "RGINADIMPLENTE")->setIndex(0);
    w->labelsBox()->setChecked(false);
    test::click(*w, "BBNVIDEO");
    // An empty selection still produces a job, with a total of 0; the e-mail run below stops with
    // a message instead.
    ASSERT_EQ(output->jobs.size(), 3u);
    EXPECT_EQ(test::bandTexts(output->last(), "summary"), QStringList({ "Total de Alunos : ", "0" }));
    // The earlier e-mail run left its file behind. Unless it is removed, the check that no file
    // was written would find the old one.
    QFile::remove(shell::handOverPath());
    // Emptied so that the count of one below covers just this e-mail run.
    messages().clear();
    test::click(*w, "BBNEMAIL");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().back().text, "Nenhum resultado encontrado !");
    EXPECT_TRUE(messages().shown().back().detail.isEmpty());
    EXPECT_FALSE(QFile::exists(shell::handOverPath()));
    test::screenshot(*w, "avaliacao-vencida.png");
}

// ---------------------------------------------------------------- plans about to expire

TEST_F(RetentionLists, PlansAboutToExpire)
{
    db::insertRow(db(), QStringLiteral("Planos"),
        { { QStringLiteral("CODIGO"), QStringLiteral("001") }, { QStringLiteral("DESCRICAO"), QStringLiteral("ANUAL") } });
    db::insertRow(db(), QStringLiteral("Planos"),
        { { QStringLiteral("CODIGO"), QStringLiteral("002") }, { QStringLiteral("DESCRICAO"), QStringLiteral("SEMESTRAL") } });
    // The members differ in plan and in paid months. A plan is about to expire when December is
    // paid and January is not: member 2 falls out by paying January, member 3 by having no
    // December, member 4 by SAIDA and member 7 by having no plan.
    const db::Values plan1 { { QStringLiteral("PLANOS"), QStringLiteral("001") } };
    const db::Values plan2 { { QStringLiteral("PLANOS"), QStringLiteral("002") } };
    member(1, plan1);
    paid(1, 12, 2020);
    member(2, plan1); // paid the next month too
    paid(2, 12, 2020);
    paid(2, 1, 2021);
    member(3, plan2); // only the next month
    paid(3, 1, 2021);
    member(4, { { QStringLiteral("PLANOS"), QStringLiteral("002") }, { QStringLiteral("SAIDA"), QDate(2020, 12, 20) } });
    paid(4, 12, 2020);
    member(5, plan2);
    paid(5, 12, 2020);
    member(6, plan1); // two payment rows in December
    paid(6, 12, 2020);
    paid(6, 12, 2020);
    member(7); // no plan
    paid(7, 12, 2020);

    ExpiringChoice c;
    // The choice names the last paid month. December makes the month after it fall in another
    // year, so the step to January 2021 is tested too.
    c.paid = { 2020, 12 };
    const db::Dialect& d = db().dialect();
    // Ordered by plan, then by number, which puts 05 after 06. The selection gives one row per
    // payment row, so member 6 comes twice.
    EXPECT_EQ(numbers(followup::PLANOS_A_VENCER(c, false, d)), QStringList({ "01", "06", "06", "05" }));
    c.plan = QStringLiteral("002");
    EXPECT_EQ(numbers(followup::PLANOS_A_VENCER(c, false, d)), QStringList({ "05" }));

    // The window: a plan only by a double click; the header names the next month.
    clock.set(QDateTime(QDate(2020, 12, 28), QTime(9, 0)));
    auto w = open<followup::TFRMREMARKETINGPLANOSAVENCER>();
    // The window opens with 999 in the plan field, which selects all plans; the header prints it
    // as "Todas".
    EXPECT_EQ(edit(*w, "EDTPLANO")->text(), "999");
    EXPECT_EQ(edit(*w, "EDTMES")->text(), "12");
    EXPECT_EQ(test::focused(), "EDTMES");
    test::screenshot(*w, "planos-a-vencer.png");
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    const report::Document& doc = output->last();
    test::keepPdf(doc, QStringLiteral("planos-a-vencer.pdf"));
    const QStringList header = test::bandTexts(doc, "pageHeader");
    // Looking up the label and taking what follows keeps the check independent of where the pair
    // stands in the header.
    EXPECT_EQ(header.mid(header.indexOf("Planos:"), 2), QStringList({ "Planos:", "Todas" }));
    // The month after 12/2020, printed without a leading zero.
    EXPECT_EQ(header.mid(header.indexOf("Mês:"), 4), QStringList({ "Mês:", "1", "Ano:", "2021" }));
    EXPECT_EQ(test::bandTexts(doc, "groupHeader"), QStringList({ "001", "ANUAL", "002", "SEMESTRAL" }));
    // The totals count rows, not people: plan 001 gives 3, from member 1 once and member 6 twice.
    // The grand total of 4 is counted the same way.
    EXPECT_EQ(test::bandTexts(doc, "groupFooter"),
        QStringList({ "Total de Alunos por Plano : ", "3", "Total de Alunos por Plano : ", "1" }));
    EXPECT_EQ(test::bandTexts(doc, "summary"), QStringList({ "Total de Geral de Alunos por Planos :", "4" }));

    auto* grid = w->findChild<QTableView*>(QStringLiteral("DBGPLANOS"));
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // Rows count from 0, so this is the second plan, 002. The double click fills both the code and
    // the description, and the runs that follow are narrowed to member 5.
    w->DBGPLANOSDblClick(1);
    EXPECT_EQ(edit(*w, "EDTPLANO")->text(), "002");
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label5"))->text(), "SEMESTRAL");
    w->labelsBox()->setChecked(true);
    test::click(*w, "BBNIMPRIME");
    ASSERT_EQ(output->jobs.size(), 2u);
    EXPECT_EQ(test::bandTexts(output->last(), "detail").mid(0, 1), QStringList({ "MEMBRO F" }));
    messages().answer(IDNO);
    test::click(*w, "BBNEMAIL");
    EXPECT_EQ(handOver(), QByteArray("m5@mail.com;\r\n"));
}

// ---------------------------------------------------------------- loyalty

// The members the loyalty list keeps, found as a person would: each active
// paying member, month by month.
QStringList loyalByHand(db::Connection& c, const LoyaltyChoice& choice)
{
    QStringList out;
    db::Query members(c, QStringLiteral("SELECT MATRICULA, SAIDA, BOLSISTA, PLANOS FROM AlunosAtivos ORDER BY MATRICULA"));
    members.exec();
    while (members.next()) {
        // SAIDA filled or BOLSISTA other than 0 takes a member out before the payments are looked
        // at.
        if (!members.value(QStringLiteral("SAIDA")).isNull() || members.value(QStringLiteral("BOLSISTA")).toInt() != 0)
            continue;
        // A null plan turns into an empty text, so null and empty both mean no plan.
        if (!choice.withPlans && !members.value(QStringLiteral("PLANOS")).toString().isEmpty())
            continue;
        bool all = true;
        // Walks from the oldest month up to the one before the reference month and stops at the
        // first unpaid one. For 31 March 2021 and two months it asks for January and February;
        // March itself is never asked.
        for (int i = choice.months; i >= 1 && all; --i) {
            const YearMonth m = YearMonth::of(choice.reference).plus(-i);
            // More than zero is enough, so a month paid twice counts as one paid month.
            all = c.scalar(QStringLiteral("SELECT COUNT(*) FROM RECEB WHERE MATRICULA = :M AND MES = :S AND ANO = :A"),
                       { { QStringLiteral(":M"), members.value(QStringLiteral("MATRICULA")) },
                           { QStringLiteral(":S"), m.monthText() }, { QStringLiteral(":A"), m.yearText() } })
                      .toInt()
                > 0;
        }
        // The last two digits match the form that numbers() returns, so the two lists can be
        // compared directly.
        if (all)
            out << members.value(QStringLiteral("MATRICULA")).toString().right(2);
    }
    return out;
}

TEST_F(RetentionLists, LoyalMembersPaidEveryMonth)
{
    for (int n = 1; n <= 8; ++n)
        member(n);
    // Members 4, 5 and 6 get the same full payments as member 1, so these columns alone decide
    // whether they are listed.
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET BOLSISTA = 1 WHERE MATRICULA = '0000000004'"));
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET PLANOS = '001' WHERE MATRICULA = '0000000005'"));
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET SAIDA = '2021-03-01' WHERE MATRICULA = '0000000006'"));
    // With January and February 2021 asked for, member 2 lacks February and member 8 lacks
    // January; his March payment cannot make up for it. Member 3 pays February twice, and member 7
    // has an extra December that must do no harm.
    const struct {
        int member, month, year;
    } payments[] = { { 1, 1, 2021 }, { 1, 2, 2021 }, { 2, 1, 2021 }, { 3, 1, 2021 }, { 3, 2, 2021 }, { 3, 2, 2021 },
        { 4, 1, 2021 }, { 4, 2, 2021 }, { 5, 1, 2021 }, { 5, 2, 2021 }, { 6, 1, 2021 }, { 6, 2, 2021 }, { 7, 12, 2020 },
        { 7, 1, 2021 }, { 7, 2, 2021 }, { 8, 2, 2021 }, { 8, 3, 2021 } };
    for (const auto& p : payments)
        paid(p.member, p.month, p.year);

    LoyaltyChoice c;
    c.reference = QDate(2021, 3, 31);
    c.months = 2;
    EXPECT_EQ(followup::firstLoyaltyMonth(c).key(), "202101");
    EXPECT_EQ(followup::lastLoyaltyMonth(c).key(), "202102");
    const db::Dialect& d = db().dialect();
    EXPECT_EQ(numbers(followup::FEDELIDADE(c, false, d)), QStringList({ "01", "03", "07" }));
    // The one statement and the month-by-month walk agree.
    for (int months : { 2, 3, 4 })
        for (bool plans : { false, true }) {
            // Three months reach back to December 2020, where member 7 alone remains; four reach
            // November, where nobody does. The comparison therefore covers full, single and empty
            // results.
            c.months = months;
            c.withPlans = plans;
            EXPECT_EQ(numbers(followup::FEDELIDADE(c, false, d)), loyalByHand(db(), c)) << months << plans;
        }
    c.months = 2;
    // Lets member 5 in through his plan, while members 4 and 6 stay out whatever this is set to.
    c.withPlans = true;
    EXPECT_EQ(numbers(followup::FEDELIDADE(c, false, d)), QStringList({ "01", "03", "05", "07" }));
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET RECEBER_EMAIL = 'Não' WHERE MATRICULA = '0000000003'"));
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET EMAIL = NULL WHERE MATRICULA = '0000000007'"));
    EXPECT_EQ(numbers(followup::FEDELIDADE(c, true, d)), QStringList({ "01", "05" }));
}

TEST_F(RetentionLists, LoyaltyWindowByKeyboard)
{
    // The period printed below, 01/2021 to 02/2021, follows from this day; the clock still stands
    // in September 2020.
    cashDay(QDate(2021, 3, 31));
    member(1);
    paid(1, 1, 2021);
    paid(1, 2, 2021);
    // Paid like member 1 but on a plan, so he is missing from the first print and joins once the
    // plans box is checked.
    member(2, { { QStringLiteral("PLANOS"), QStringLiteral("001") } });
    paid(2, 1, 2021);
    paid(2, 2, 2021);
    auto w = open<followup::TFRMREMARKETINGFEDELIDADE>();
    EXPECT_EQ(test::focused(), "EDTMES");
    EXPECT_TRUE(edit(*w, "EDTMES")->text().isEmpty());
    // The values just outside the range 2 to 36. A refused entry is cleared and the focus stays in
    // the field.
    for (const char* refused : { "1", "37" }) {
        test::enter(QString::fromLatin1(refused));
        ASSERT_FALSE(messages().shown().isEmpty()) << refused;
        EXPECT_EQ(messages().shown().back().detail, "Entre 2 a 36 meses") << refused;
        EXPECT_TRUE(edit(*w, "EDTMES")->text().isEmpty());
        EXPECT_EQ(test::focused(), "EDTMES");
    }
    // An empty field is refused too, with a message that names the field instead of the range.
    test::press(Qt::Key_Return);
    EXPECT_EQ(messages().shown().back().detail, "Nº de Meses");
    test::enter(QStringLiteral("2"));
    // The entry is padded to two digits, and the header prints it in that form.
    EXPECT_EQ(edit(*w, "EDTMES")->text(), "02");
    EXPECT_EQ(test::focused(), "BBNVIDEO");
    test::screenshot(*w, "fidelidade.png");
    // The focus has already moved to the button, so the key alone starts the print.
    test::press(Qt::Key_Return);
    ASSERT_EQ(output->jobs.size(), 1u);
    const report::Document& d = output->last();
    test::keepPdf(d, QStringLiteral("fidelidade.pdf"));
    EXPECT_EQ(d.title(), "Relatório de Fidelidade");
    EXPECT_TRUE(test::bandTexts(d, "pageHeader").contains("Período Fidelidade : 02 Meses - 01/2021 a 02/2021"));
    // Telephones as stored.
    EXPECT_EQ(test::bandTexts(d, "detail").mid(0, 3), QStringList({ test::n(1), "MEMBRO B", "02122223333" }));
    EXPECT_EQ(test::bandTexts(d, "summary"), QStringList({ "Total de Alunos :", "1" }));
    w->findChild<QCheckBox*>(QStringLiteral("CBINCLUSAOPLANOS"))->setChecked(true);
    messages().answer(IDNO);
    test::click(*w, "BBNEMAIL");
    EXPECT_EQ(handOver(), QByteArray("m1@mail.com;\r\nm2@mail.com;\r\n"));
}

} // namespace
} // namespace retentionlists_dbtest
} // namespace qv
