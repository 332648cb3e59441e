/*
 * Checks the defaulters' report twice over: first as a document built straight from a choice, then
 * through the windows where the user makes that choice. Four members with differing fees, due
 * days, plan, locker and activities are stored beforehand, and the expected counts and sums follow
 * from them. Documents are read band by band as joined texts. The windows send their output to a
 * recorder, whose jobs show whether a run took place, and the clock is fixed because the windows
 * take their first month and days from it.
 */
#include "memberstatus/defaulterfixture.h"
#include "memberstatus/defaulterreport.h"
#include "memberstatus/defaulterwindows.h"

#include "core/clock.h"
#include "core/globals.h"
#include "members/refusewrites.h"
#include "memberstatus/windowtest.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "platform/ui/radiogroup.h"
#include "reports/documenttexts.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace defaulterreport_dbtest {

using namespace memberstatus;

namespace {

// Adds four members to the stocked tables so that the kinds of report give different lists: ANA
// alone has a plan and activities, DAVI alone a locker, and the two fees split them three to one.
class DefaulterReport : public Defaulters {
protected:
    void SetUp() override
    {
        Defaulters::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        // Fee 001: two due on the 5th, one on the 10th; fee 002: one on the 10th.
        member("0000000001", { { "NOME", "ANA" }, { "DIA_VENCIMENTO", 5 }, { "PLANOS", "010" } });
        member("0000000002", { { "NOME", "BRUNO" }, { "DIA_VENCIMENTO", 5 } });
        member("0000000003", { { "NOME", "CARLA" } });
        // The locker needs both this column and the Armario row below, under the same locker and
        // member numbers.
        member("0000000004",
            { { "NOME", "DAVI" }, { "MODALIDADE", "002" }, { "ARMARIO", "12" }, { "TELEFONE_CELULAR", "011987654321" } });
        insert("Armario", { { "ARMARIO", "12" }, { "MATRICULA", "0000000004" }, { "DATA", QDate(2024, 2, 1) } });
        insert("AlunosAtividades", { { "MATRICULA", "0000000001" }, { "ATIVIDADE", "01" } });
        insert("AlunosAtividades", { { "MATRICULA", "0000000001" }, { "ATIVIDADE", "02" } });
        // The locker's price comes from this settings table and not from a fee. The condition "1 =
        // 1" is met by whatever rows are there.
        db::updateRows(db(), "SACVAR2", { { "VALORARMARIO", 35 } }, "1 = 1");
    }
    void dynamicFees(bool on) { db::updateRows(db(), "SACVAR", { { "MODALIDADE_DINAMICA", on ? "Sim" : "Não" } }, "1 = 1"); }
    // Builds the report, and keeps a PDF of it when a file name is given.
    report::Document document(const DefaulterChoice& c, bool dynamic = false, const char* pdf = nullptr)
    {
        report::Document d = defaulterDocument(db(), c, dynamic);
        if (pdf)
            test::keepPdf(d, QString::fromLatin1(pdf));
        return d;
    }
    // Joins the texts of a band over its repeats, in document order. Empty texts stay in, so a
    // leading | or a || in an expected string marks a blank column and not a slip.
    static QString band(const report::Document& d, const char* name)
    {
        return test::bandTexts(d, QString::fromLatin1(name)).join(u'|');
    }

    // Monday 4 March 2024: the windows open on month 03, offer day 4 as today and end a period on
    // day 3.
    ClockOverride clock_ { QDateTime(QDate(2024, 3, 4), QTime(10, 0)) };
};

TEST_F(DefaulterReport, FeesGroupedByCodeAndDueDayWithCountsAndSums)
{
    // Two members on fee 001 due on the 5th make 2 x 95.50 = 191.00; the one due on the 10th
    // brings the fee to 286.50, and 120.00 for fee 002 brings the total to 406.50.
    const report::Document d = document(february(), false, "defaulters-fees.pdf");
    EXPECT_EQ(d.title(), "Relatório de Inadimplentes por Mensalidade");
    const QString head = band(d, "pageHeader");
    for (const char* t : { "Relatório de Inadimplentes por Mensalidade", "ACADEMIA CORPO ATIVO", "Dia :", "Todos", "Mês : ", "02",
             "Ano :", "2024" })
        EXPECT_TRUE(head.split(u'|').contains(QString::fromUtf8(t))) << t << " in " << head.toStdString();
    EXPECT_EQ(band(d, "columnHeader"), "Vencimento|Matrícula|Nome do Aluno|Valor|Mensalidade");
    EXPECT_EQ(band(d, "groupHeader"), "001|MUSCULACAO|5|10|002|NATACAO|10");
    // Footers close from the inside out: the due days of a fee first, then the fee itself, before
    // the next fee begins.
    EXPECT_EQ(band(d, "groupFooter"),
        "Total de Aluno(s) por Vencimento : |2|R$ 191,00|Total de Aluno(s) por Vencimento : |1|R$ 95,50|"
        "Total de  Aluno(s) por Mensalidade :|3|R$ 286,50|"
        "Total de Aluno(s) por Vencimento : |1|R$ 120,00|Total de  Aluno(s) por Mensalidade :|1|R$ 120,00");
    EXPECT_EQ(band(d, "summary"), "Total de Inadimplentes : |4|R$ 406,50");

    // Fees priced by activities: names and counts, and the per-fee sum only.
    const report::Document dynamic = document(february(), true);
    // The value column loses its heading but keeps its place, hence the empty text between the two
    // bars.
    EXPECT_EQ(band(dynamic, "columnHeader"), "Vencimento|Matrícula|Nome do Aluno||Mensalidade");
    EXPECT_FALSE(band(dynamic, "detail").contains("R$"));
    EXPECT_EQ(band(dynamic, "groupFooter"),
        "Total de Aluno(s) por Vencimento : |2|Total de Aluno(s) por Vencimento : |1|"
        "Total de  Aluno(s) por Mensalidade :|3|R$ 286,50|"
        "Total de Aluno(s) por Vencimento : |1|Total de  Aluno(s) por Mensalidade :|1|R$ 120,00");
    EXPECT_EQ(band(dynamic, "summary"), "Total de Inadimplentes : |4");

    // Plans keep their values whatever the fees' pricing.
    const report::Document plans = document(february(DefaulterKind::Plan), true);
    EXPECT_EQ(plans.title(), "Relatório de Inadimplentes por Plano");
    // Skips the three texts of the due-day footer (label, count, sum) to reach the plan's own. ANA
    // is the one member with a plan, so it counts 1 at 250.00.
    EXPECT_EQ(band(plans, "groupFooter").split(u'|').mid(3, 3).join(u'|'), "Total de  Aluno(s) por Plano : |1|R$ 250,00");
}

TEST_F(DefaulterReport, DayTextsAndAnEmptyList)
{
    DefaulterChoice c = february();
    c.days = DueDays::Parcial;
    // Parcial takes the first day as the single due day and doesn't need the last one: ANA and
    // BRUNO are due on the 5th, giving 2 and 191.00.
    c.firstDay = 5;
    EXPECT_EQ(dueDayText(c), "05");
    EXPECT_TRUE(band(document(c), "pageHeader").split(u'|').contains("05"));
    EXPECT_EQ(band(document(c), "summary"), "Total de Inadimplentes : |2|R$ 191,00");
    c.days = DueDays::Periodo;
    c.firstDay = 1;
    c.lastDay = 15;
    EXPECT_EQ(dueDayText(c), "01 a 15");
    c.days = DueDays::Parcial;
    // Nobody is due on the 20th. The document must still be built, with a summary of zero rather
    // than no summary.
    c.firstDay = 20;
    const report::Document empty = document(c);
    EXPECT_EQ(band(empty, "summary"), "Total de Inadimplentes : |0|R$ 0,00");
}

TEST_F(DefaulterReport, LockersWithTheMobileThroughItsMask)
{
    const report::Document d = document(february(DefaulterKind::Locker), false, "defaulters-lockers.pdf");
    EXPECT_EQ(d.title(), "Relatório de Inadimplentes de Armário");
    EXPECT_EQ(band(d, "columnHeader"), "Vencimento|Matrícula|Nome do Aluno|Valor|Celular");
    // The due day is blank in the detail, and the digits 011987654321 are shown through the mask
    // as (011)98765-4321.
    EXPECT_EQ(band(d, "detail"), "|0000000004|DAVI|R$ 35,00|(011)98765-4321");
    EXPECT_EQ(band(d, "groupFooter"), "Total de Aluno(s) : |1|R$ 35,00");
    EXPECT_EQ(band(d, "summary"), "Total de Inadimplentes : |1|R$ 35,00");
}

TEST_F(DefaulterReport, ActivitiesOncePerActivityValuesOnlyWithDynamicFees)
{
    const report::Document values = document(february(DefaulterKind::Activity), true, "defaulters-activities.pdf");
    EXPECT_EQ(values.title(), "Relatório de Inadimplentes por Atividade");
    // ANA appears once per activity, with the activity's value of 30.00 or 45.00 and not her fee's
    // 95.50. The summary adds them to 75.00 and carries no count of members.
    EXPECT_EQ(band(values, "detail"), "|0000000001|ANA|R$ 30,00|||0000000001|ANA|R$ 45,00|");
    EXPECT_EQ(band(values, "groupFooter"),
        "Total de Aluno(s) por Vencimento : |1|R$ 30,00|Total de  Aluno(s) por Atividade: |1|R$ 30,00|"
        "Total de Aluno(s) por Vencimento : |1|R$ 45,00|Total de  Aluno(s) por Atividade: |1|R$ 45,00");
    EXPECT_EQ(band(values, "summary"), "Total de Inadimplentes : |R$ 75,00");

    // Without dynamic fees an activity has no value to show, so the sums go and the summary is
    // left empty; the counts per group stay.
    const report::Document plain = document(february(DefaulterKind::Activity), false);
    EXPECT_EQ(band(plain, "columnHeader"), "Vencimento|Matrícula|Nome do Aluno||Atividade");
    EXPECT_EQ(band(plain, "groupFooter"),
        "Total de Aluno(s) por Vencimento : |1|Total de  Aluno(s) por Atividade: |1|"
        "Total de Aluno(s) por Vencimento : |1|Total de  Aluno(s) por Atividade: |1");
    EXPECT_EQ(band(plain, "summary"), "");
}

// ---------------------------------------------------------------- windows

class DefaulterWindows : public DefaulterReport {
protected:
    // Makes a window at a fixed size and activates it, since the tests look at visibility and
    // focus and send keys. The caller owns it, and it closes with the test's scope.
    template <class W> std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>(db());
        w->resize(620, 420);
        test::activate(*w);
        return w;
    }
    // Writes the two fields directly, without entering or leaving them as a user would. The tests
    // need it because the clock opens the windows on March while their data is checked for
    // February.
    static void setMonth(QWidget& w, const char* month, const char* year = "2024")
    {
        child<QLineEdit>(w, "EDTMES")->setText(QString::fromLatin1(month));
        child<QLineEdit>(w, "EDTANO")->setText(QString::fromLatin1(year));
    }
    // Catches the runs in jobs, so that a test can count them, see whether one was a preview, and
    // read the last document.
    report::OutputOverride output_;
};

TEST_F(DefaulterWindows, DueDayChoicesHeadTheList)
{
    auto w = open<TFRMREINADIMPLENTES>();
    EXPECT_EQ(child<QLineEdit>(*w, "EDTMES")->text(), "03");
    EXPECT_EQ(child<QLineEdit>(*w, "EDTMODALIDADE")->text(), "999");
    setMonth(*w, "02");
    auto* due = child<ui::RadioGroup>(*w, "RGVENCIMENTO");

    // Parcial: the day group with today's day, the run waits for Retorna.
    due->setIndex(0);
    auto* days = child<ui::RadioGroup>(*w, "RGDIAVENCIMENTO");
    EXPECT_TRUE(days->isVisible());
    // The days are counted from 0, so index 3 is day 4, the clock's today; index 4 set below is
    // day 5.
    EXPECT_EQ(days->index(), 3);
    EXPECT_FALSE(child<QToolButton>(*w, "BBNVIDEO")->isEnabled());
    days->setIndex(4);
    screenshot(*w, "defaulters-days.png");
    test::click(*w, "BBTRETORNA");
    EXPECT_FALSE(days->isVisible());
    EXPECT_EQ(due->index(), 0);
    test::click(*w, "BBNVIDEO");
    // Stops the test when no run was recorded, because last() is read next.
    ASSERT_EQ(output_->jobs.size(), 1u);
    EXPECT_TRUE(test::bandTexts(output_->last(), "pageHeader").contains("05"));
    // The second text of the summary is its count. value() returns an empty string when there is
    // none, so a missing band fails the comparison instead of reading past the end.
    EXPECT_EQ(test::bandTexts(output_->last(), "summary").value(1), "2");

    // Período: 01 to yesterday's day, then 01 to 15.
    due->setIndex(2);
    EXPECT_EQ(child<QLineEdit>(*w, "EDTINICIAL")->text(), "01");
    EXPECT_EQ(child<QLineEdit>(*w, "EDTFINAL")->text(), "03");
    child<QLineEdit>(*w, "EDTFINAL")->setText("15");
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output_->jobs.size(), 2u);
    EXPECT_TRUE(test::bandTexts(output_->last(), "pageHeader").contains("01 a 15"));
    screenshot(*w, "defaulters-period.png");

    // 20 to 10: refused at the run and at Enter, each in its words.
    messages().clear();
    // The same reversed period meets two checks with different wording: "maior" from the run
    // button and "menor" from Enter in the final day. Both texts are fixed here, so joining the
    // checks into one would break a row.
    child<QLineEdit>(*w, "EDTINICIAL")->setText("20");
    child<QLineEdit>(*w, "EDTFINAL")->setText("10");
    test::click(*w, "BBNVIDEO");
    // Still two jobs: the refused run added none.
    EXPECT_EQ(output_->jobs.size(), 2u);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().at(0).text, "Dado INCORRETO !");
    EXPECT_EQ(messages().shown().at(0).detail, "Dia final maior que inicial");
    EXPECT_EQ(test::focused(), "EDTINICIAL");
    messages().clear();
    // The key goes to whatever has the focus, and the refused run left it on the first day, so it
    // must be moved before Enter is pressed.
    child<QLineEdit>(*w, "EDTFINAL")->setFocus();
    test::press(Qt::Key_Return);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().at(0).detail, "Dia final menor que inicial");
    // 30 is no day of February.
    messages().clear();
    // February 2024 ends on the 29th. The final day is still 10, so the period is reversed as
    // well, but the refusal must name the day that doesn't exist.
    child<QLineEdit>(*w, "EDTINICIAL")->setText("30");
    child<QLineEdit>(*w, "EDTINICIAL")->setFocus();
    test::press(Qt::Key_Return);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().at(0).detail, "Dia inicial");
}

TEST_F(DefaulterWindows, PickedFeeDoesNotFilterPlansAndMonthIsChecked)
{
    auto w = open<TFRMREINADIMPLENTES>();
    setMonth(*w, "02");
    // Rows are counted from 0, so this picks the second fee, 002, which DAVI alone has: hence the
    // count of 1 below.
    w->pick(1);
    EXPECT_EQ(child<QLineEdit>(*w, "EDTMODALIDADE")->text(), "002");
    EXPECT_EQ(child<QLabel>(*w, "Label5")->text(), "NATACAO");
    test::click(*w, "BBNVIDEO");
    EXPECT_EQ(test::bandTexts(output_->last(), "summary").value(1), "1");

    // Turning to plans must drop the picked fee and return to 999. ANA, the one member with a
    // plan, is on fee 001 and would vanish from the list if 002 still filtered it.
    child<QCheckBox>(*w, "CBPLANOS")->setChecked(true);
    EXPECT_EQ(child<QLabel>(*w, "Label1")->text(), "Plano");
    EXPECT_EQ(child<QLabel>(*w, "Label5")->text(), "Todos");
    EXPECT_EQ(child<QLineEdit>(*w, "EDTMODALIDADE")->text(), "999");
    EXPECT_FALSE(child<QCheckBox>(*w, "CBARMARIO")->isEnabled());
    test::click(*w, "BBNVIDEO");
    EXPECT_EQ(output_->last().title(), "Relatório de Inadimplentes por Plano");
    // The third text of a detail row is the name, after the blank due day and the member number.
    EXPECT_EQ(test::bandTexts(output_->last(), "detail").value(2), "ANA");

    // Plans have to be unticked first, because the locker box is disabled while they are chosen.
    child<QCheckBox>(*w, "CBPLANOS")->setChecked(false);
    child<QCheckBox>(*w, "CBARMARIO")->setChecked(true);
    EXPECT_FALSE(child<QTableView>(*w, "DBGMODALIDADES")->isEnabled());
    test::click(*w, "BBNIMPRIME");
    EXPECT_FALSE(output_->jobs.back().previewed);
    EXPECT_EQ(output_->last().title(), "Relatório de Inadimplentes de Armário");

    // A month left at "0" is refused before anything is written.
    messages().clear();
    // Both are noted just before the refused run, so the comparisons prove that it added no job
    // and changed no period.
    const size_t runs = output_->jobs.size();
    const QStringList before = test::tableRows(db(), { "EntradaSaida" });
    child<QLineEdit>(*w, "EDTMES")->setText("0");
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().at(0).text, "Dado INCORRETO !");
    EXPECT_EQ(messages().shown().at(0).detail, "Nº de Meses");
    EXPECT_EQ(output_->jobs.size(), runs);
    EXPECT_EQ(test::tableRows(db(), { "EntradaSaida" }), before);
    EXPECT_TRUE(w->isVisible());
}

// A run reads only: the membership periods are as they were, and a desk that
// could not write them still gets its list.
TEST_F(DefaulterWindows, RunWritesNothingWhateverThePeriodsHold)
{
    auto w = open<TFRMREINADIMPLENTESATIVIDADES>();
    EXPECT_EQ(child<QLineEdit>(*w, "EDTATIVIDADE")->text(), "99");
    setMonth(*w, "01");
    // Parcial on the activity window runs at once.
    child<ui::RadioGroup>(*w, "RGVENCIMENTO")->setIndex(0);
    EXPECT_TRUE(child<QToolButton>(*w, "BBNVIDEO")->isEnabled());
    child<ui::RadioGroup>(*w, "RGVENCIMENTO")->setIndex(1);
    const QStringList before = test::tableRows(db(), { "EntradaSaida" });
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output_->jobs.size(), 1u);
    EXPECT_EQ(test::tableRows(db(), { "EntradaSaida" }), before);

    messages().clear();
    test::DbTest::schemaChanged();
    {
        // Updates of the periods are refused until the end of this block, so the run for February
        // takes place under that condition. If the run tried to write, it would show a message or
        // fail to give its list.
        RefuseWrites refuse(db(), "EntradaSaida", "UPDATE");
        setMonth(*w, "02");
        test::click(*w, "BBNVIDEO");
    }
    test::settle();
    ASSERT_EQ(output_->jobs.size(), 2u);
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_TRUE(w->isVisible());
    // The list must also be right, not merely produced: ANA is the member with activities.
    EXPECT_EQ(test::bandTexts(output_->last(), "detail").value(2), "ANA");
    EXPECT_EQ(test::tableRows(db(), { "EntradaSaida" }), before);
}

} // namespace

} // namespace defaulterreport_dbtest

} // namespace qv::test
