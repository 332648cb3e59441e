/*
 * Tests the defaulter choice behind the marketing lists, first through the rule and then through
 * the two windows that use it. The first fixture builds members, payments and periods and compares
 * the numbers the rule returns. The second adds four named members, a fixed clock and a captured
 * output, so that a button click can be followed to the printed document, the e-mail hand-over
 * file or a refusal message. A window test opens the window, sets month and year, and clicks; the
 * bands of the captured document then show who was chosen.
 */
#include "followup/defaultermarketingwindows.h"
#include "listfixture.h"
#include "memberstatus/defaulterfixture.h"
#include "memberstatus/windowtest.h"

#include "core/clock.h"
#include "core/globals.h"
#include "platform/report/output.h"
#include "platform/ui/radiogroup.h"
#include "reports/documenttexts.h"
#include "shell/mailing.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace defaultermarketing_dbtest {

using namespace qv;
using namespace qv::memberstatus;
using qv::test::child;
using qv::test::messages;

namespace {

// March 2024 on fee 001 unless told; an open period since January.
class DefaulterMarketing : public test::ListTestOn<test::Defaulters> {
protected:
    // Records a fee payment for 2024. The month is padded to two digits, so 3 is stored as "03",
    // the form the other payment rows here use.
    void paid(int n, int month = 3)
    {
        insert("RECEB",
            { { "MATRICULA", test::n(n) }, { "MES", QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')) },
                { "ANO", "2024" } });
    }
    // Starts from the fixture's February choice and moves it to March, so whatever else february()
    // sets still applies.
    static DefaulterChoice march(DefaulterKind kind = DefaulterKind::Fee)
    {
        DefaulterChoice c = february(kind);
        c.month = 3;
        c.perMember = true;
        return c;
    }
    // Shortens each number to its last two digits and keeps the list's order, which the tests
    // compare as well.
    QStringList numbers(const DefaulterChoice& c)
    {
        QStringList out;
        for (const QString& n : list(c))
            out << n.right(2);
        return out;
    }
    QStringList periods() { return test::tableRows(db(), { QStringLiteral("EntradaSaida") }); }
};

TEST_F(DefaulterMarketing, MarchByFeeWritesNoPeriod)
{
    member(test::n(1)); // A: listed
    member(test::n(2));
    paid(2); // B: paid March
    member(test::n(3));
    insert("HistoricoTrancamento",
        { { "MATRICULA", test::n(3) }, { "TRANCAMENTO", QDate(2024, 3, 1) }, { "PRAZO", QDate(2024, 3, 31) } });
    // From here each member is kept out of March by one reason of his own, so a rule that stopped
    // working would show up as that member's number.
    member(test::n(4), { { "MODALIDADE", "003" } }); // D: free access
    member(test::n(5), { { "BOLSISTA", 1 } }); // E: scholarship holder
    member(test::n(6), { { "REPASSE", QDate(2024, 1, 5) } }); // F: pass-through
    // Created with no period of his own, so that the closed one inserted next is his latest.
    member(test::n(7), {}, QDate());
    period(test::n(7), QDate(2023, 5, 1), QDate(2024, 1, 20)); // G: latest period closed
    member(test::n(8), {}, QDate(2024, 4, 1)); // H: begins in April
    member(test::n(9), { { "DIA_VENCIMENTO", 31 }, { "NOME", "AAA" } }); // due on the 31st
    // Paid for March so that he drops out there and comes back in April, where his due day 31 is
    // what is being tested.
    paid(9);

    const QStringList before = periods();
    EXPECT_EQ(numbers(march()), QStringList({ "01" }));

    // April: a 30-day month still takes due day 31; by name within the day.
    DefaulterChoice april = march();
    april.month = 4;
    april.byName = true;
    // Members 2 and 9 paid March only, the lock of 3 ended on 31 March and the period of 8 has
    // begun, so these four join member 1. Member 9 is named AAA yet comes last: the due day sorts
    // before the name.
    EXPECT_EQ(numbers(april), QStringList({ "01", "02", "03", "08", "09" }));
    april.days = DueDays::Parcial;
    // Parcial takes the one day in firstDay, compared as a number, so 31 still finds its member in
    // a month of 30 days.
    april.firstDay = 31;
    EXPECT_EQ(numbers(april), QStringList({ "09" }));

    DefaulterChoice none = march();
    // No member here has this fee, so the list is empty.
    none.code = QStringLiteral("002");
    EXPECT_TRUE(numbers(none).isEmpty());
    // Compared after all the runs, so a period written by one of them would show here.
    EXPECT_EQ(periods(), before);
}

TEST_F(DefaulterMarketing, ActivitiesOncePerMemberWhateverHisActivityPayments)
{
    member(test::n(1)); // no activity
    member(test::n(2));
    insert("AlunosAtividades", { { "MATRICULA", test::n(2) }, { "ATIVIDADE", "01" } });
    insert("AlunosAtividades", { { "MATRICULA", test::n(2) }, { "ATIVIDADE", "02" } });
    member(test::n(3));
    insert("AlunosAtividades", { { "MATRICULA", test::n(3) }, { "ATIVIDADE", "01" } });
    // The fee payment decides, not the activity's: member 3 drops out with his activity unpaid,
    // while member 4 below is listed although his activity is paid.
    paid(3); // fee paid, activity not
    member(test::n(4), { { "DIA_VENCIMENTO", 5 } });
    insert("AlunosAtividades", { { "MATRICULA", test::n(4) }, { "ATIVIDADE", "02" } });
    insert("RecebAtividade", { { "MATRICULA", test::n(4) }, { "MES", "03" }, { "ANO", "2024" }, { "ATIVIDADE", "02" } });

    const DefaulterChoice all = march(DefaulterKind::Activity);
    // Member 4 is due on the 5th and so comes first. Member 2 has two activities and still appears
    // once.
    EXPECT_EQ(numbers(all), QStringList({ "04", "02" }));
    EXPECT_EQ(list(all, "BOLSISTA"), QStringList({ "0", "0" }));
    DefaulterChoice one = all;
    one.code = QStringLiteral("01");
    // Member 3 also has activity 01, but his paid fee keeps him out.
    EXPECT_EQ(numbers(one), QStringList({ "02" }));
}

// ---------------------------------------------------------------- windows

class DefaulterMarketingWindows : public DefaulterMarketing {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the members below are added to its database.
        DefaulterMarketing::SetUp();
        // Due on the 5th: two; on the 10th: one; one who refuses e-mail, one without an address.
        member(test::n(1),
            { { "NOME", "ANA" }, { "DIA_VENCIMENTO", 5 }, { "PLANOS", "010" }, { "TELEFONE", "02122223333" },
                { "TELEFONECOM", "02133334444" }, { "EMAIL", "ana@mail.com" }, { "RECEBER_EMAIL", "Sim" } });
        member(test::n(2),
            { { "NOME", "BRUNO" }, { "DIA_VENCIMENTO", 5 }, { "EMAIL", "bruno@mail.com" }, { "RECEBER_EMAIL", "Não" } });
        member(test::n(3), { { "NOME", "CARLA" }, { "RECEBER_EMAIL", "Sim" } });
        member(test::n(4),
            { { "NOME", "DAVI" }, { "DIA_VENCIMENTO", 31 }, { "EMAIL", "davi@mail.com" }, { "RECEBER_EMAIL", "Sim" } });
        // Leaves three defaulters for March, Ana, Bruno and Carla; Davi is back when a test turns
        // to April.
        paid(4);
    }
    // The window is activated as well as shown, since some tests read which field has the focus.
    template <class W> std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>(db());
        w->resize(640, 460);
        test::activate(*w);
        return w;
    }
    static void setMonth(QWidget& w, const char* month)
    {
        child<QLineEdit>(w, "EDTMES")->setText(QString::fromLatin1(month));
        child<QLineEdit>(w, "EDTANO")->setText(QStringLiteral("2024"));
    }
    // Expects one click to print exactly one document. A mismatch is only recorded, and the caller
    // then gets whatever job came last.
    const report::Document& run(QWidget& w)
    {
        const size_t before = output_->jobs.size();
        test::click(w, "BBNVIDEO");
        EXPECT_EQ(output_->jobs.size(), before + 1);
        return output_->last();
    }
    // Joins the texts of a band with "|", so one comparison checks their number and order as well
    // as their content.
    static QString band(const report::Document& d, const char* name)
    {
        return test::bandTexts(d, QString::fromLatin1(name)).join(u'|');
    }
    // The condition "1 = 1" matches every row of SACVAR, so the setting changes whichever row is
    // read.
    void dynamicFees(bool on) { db::updateRows(db(), "SACVAR", { { "MODALIDADE_DINAMICA", on ? "Sim" : "Não" } }, "1 = 1"); }

    // The date matters: on the 1st of May "yesterday" falls in the month before, which the test of
    // the proposed days relies on. As a member it is in force before SetUp runs.
    ClockOverride clock_ { QDateTime(QDate(2024, 5, 1), QTime(10, 0)) };
    report::OutputOverride output_;
};

TEST_F(DefaulterMarketingWindows, ListGroupedByDueDayAndHeadedByTheChoice)
{
    auto w = open<followup::TFRMREMARKETINGINADIMPLENTES>();
    // The code 999 stands for every fee, and the page header prints it as "Todas".
    EXPECT_EQ(child<QLineEdit>(*w, "EDTMODALIDADE")->text(), "999");
    EXPECT_EQ(w->findChild<QCheckBox*>("CBARMARIO"), nullptr);
    setMonth(*w, "03");
    const report::Document& d = run(*w);
    test::keepPdf(d, QStringLiteral("inadimplentes-mensalidade.pdf"));
    EXPECT_EQ(d.title(), "Relatório de Inadimplentes por Mensalidade");
    EXPECT_TRUE(test::bandTexts(d, "pageHeader").contains("Mensalidades : Todas"));
    // One footer for each due day: Ana and Bruno on the 5th, Carla on the 10th.
    EXPECT_EQ(band(d, "groupFooter"), "Total de Aluno(s) : |2|Total de Aluno(s) : |1");
    EXPECT_EQ(band(d, "summary"), "Total de Inadimplentes : |3");
    QStringList detail = test::bandTexts(d, "detail");
    // The telephones are stored as bare digits and formatted for print: 02122223333 becomes
    // (021)2222-3333.
    EXPECT_EQ(detail.mid(0, 5), QStringList({ "", test::n(1), "ANA", "(021)2222-3333", "(021)3333-4444" }));
    EXPECT_TRUE(test::bandTexts(d, "columnHeader").contains("Residencial"));

    // Fees priced by activities: the fee list leaves the residential telephone out.
    dynamicFees(true);
    // The setting changed while the window was open, so this also shows that it takes effect on
    // the next run without reopening.
    const report::Document& dynamic = run(*w);
    EXPECT_FALSE(test::bandTexts(dynamic, "columnHeader").contains("Residencial"));
    detail = test::bandTexts(dynamic, "detail");
    EXPECT_FALSE(detail.contains("(021)2222-3333"));
    EXPECT_TRUE(detail.contains("(021)3333-4444"));

    // By plan, every plan: only who has one; the residential telephone is back.
    child<QCheckBox>(*w, "CBPLANOS")->setChecked(true);
    const report::Document& plans = run(*w);
    EXPECT_EQ(plans.title(), "Relatório de Inadimplentes por Plano");
    EXPECT_TRUE(test::bandTexts(plans, "pageHeader").contains("Planos : Todos"));
    // The dynamic setting is still on here, so the column depends on the kind of list as well as
    // on the setting.
    EXPECT_TRUE(test::bandTexts(plans, "detail").contains("(021)2222-3333"));
    EXPECT_EQ(band(plans, "summary"), "Total de Inadimplentes : |1");

    // Nobody: the list prints empty with its totals at zero.
    child<QCheckBox>(*w, "CBPLANOS")->setChecked(false);
    w->pick(1); // 002
    EXPECT_EQ(band(run(*w), "summary"), "Total de Inadimplentes : |0");
    EXPECT_TRUE(test::bandTexts(output_->last(), "pageHeader").contains("Mensalidades :002"));
    EXPECT_TRUE(messages().shown().isEmpty());
}

TEST_F(DefaulterMarketingWindows, DueDaysAsChosen)
{
    auto w = open<followup::TFRMREMARKETINGINADIMPLENTES>();
    auto* due = child<ui::RadioGroup>(*w, "RGVENCIMENTO");
    // "Período" on the 1st of May: the 1st to yesterday, the 30th.
    due->setIndex(2);
    EXPECT_EQ(child<QLineEdit>(*w, "EDTINICIAL")->text(), "01");
    EXPECT_EQ(child<QLineEdit>(*w, "EDTFINAL")->text(), "30");
    // A first day of 20 with a last day of 10 must be refused with one message and nothing
    // printed.
    child<QLineEdit>(*w, "EDTINICIAL")->setText("20");
    child<QLineEdit>(*w, "EDTFINAL")->setText("10");
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().at(0).detail, "Dia final menor que inicial");
    EXPECT_TRUE(output_->jobs.empty());

    // "Parcial" 31 in April: the day is taken as it is; the run waits for Retorna.
    setMonth(*w, "04");
    due->setIndex(0);
    EXPECT_FALSE(child<QToolButton>(*w, "BBNVIDEO")->isEnabled());
    // The index counts from zero, so 30 is day 31.
    child<ui::RadioGroup>(*w, "RGDIAVENCIMENTO")->setIndex(30);
    test::click(*w, "BBTRETORNA");
    // Davi paid March but not April, and he is the one member due on the 31st.
    EXPECT_EQ(band(run(*w), "summary"), "Total de Inadimplentes : |1");
    EXPECT_TRUE(test::bandTexts(output_->last(), "detail").contains("DAVI"));
    EXPECT_TRUE(test::bandTexts(output_->last(), "pageHeader").contains("31"));
}

// Month "0" or "00" is refused before anything is written, in both windows,
// as the defaulter report refuses it: the month edit empty and focused.
TEST_F(DefaulterMarketingWindows, AMonthZeroIsRefusedBeforeAnythingIsRead)
{
    // Held as plain QWidget so that one loop can drive both window types.
    std::unique_ptr<QWidget> fees = open<followup::TFRMREMARKETINGINADIMPLENTES>();
    std::unique_ptr<QWidget> activities = open<followup::TFRMREMARKETINGINADIMPLENTESATIVIDADES>();
    const QStringList before = test::tableRows(db(), { "EntradaSaida" });
    for (QWidget* w : { fees.get(), activities.get() }) {
        for (const char* month : { "0", "00" }) {
            for (const char* button : { "BBNVIDEO", "BBNEMAIL" }) {
                SCOPED_TRACE(w->objectName().toStdString() + " " + month + " " + button);
                // Activated again for each case, since the other window may hold the focus and the
                // check below asks for EDTMES.
                test::activate(*w);
                // Cleared so that the count of one refers to this click alone.
                messages().clear();
                setMonth(*w, month);
                test::click(*w, button);
                ASSERT_EQ(messages().shown().size(), 1);
                EXPECT_EQ(messages().shown().at(0).text, "Dado INCORRETO !");
                EXPECT_EQ(messages().shown().at(0).detail, "Nº de Meses");
                EXPECT_TRUE(child<QLineEdit>(*w, "EDTMES")->text().isEmpty());
                EXPECT_EQ(test::focused(), "EDTMES");
                EXPECT_EQ(test::tableRows(db(), { "EntradaSaida" }), before);
                EXPECT_TRUE(output_->jobs.empty());
                // The e-mail button must not leave a hand-over file behind when the month is
                // refused.
                EXPECT_FALSE(QFile::exists(shell::handOverPath()));
                // The window stays open with its button enabled, so the user can correct the month
                // and run again.
                EXPECT_TRUE(w->isVisible());
                EXPECT_TRUE(child<QToolButton>(*w, "BBNVIDEO")->isEnabled());
            }
        }
    }
}

TEST_F(DefaulterMarketingWindows, EmailRunTakesOnlyWhoTakesEmailEvenWithLabelsTicked)
{
    auto w = open<followup::TFRMREMARKETINGINADIMPLENTESATIVIDADES>();
    insert("AlunosAtividades", { { "MATRICULA", test::n(1) }, { "ATIVIDADE", "01" } });
    insert("AlunosAtividades", { { "MATRICULA", test::n(1) }, { "ATIVIDADE", "02" } });
    insert("AlunosAtividades", { { "MATRICULA", test::n(2) }, { "ATIVIDADE", "01" } });
    insert("AlunosAtividades", { { "MATRICULA", test::n(3) }, { "ATIVIDADE", "02" } });
    setMonth(*w, "03");
    w->labelsBox()->setChecked(true);
    // The answer has to be in place before the click.
    messages().answer(IDNO);
    test::click(*w, "BBNEMAIL");
    // Ana appears once despite her two activities. Bruno declined e-mail and Carla has no address,
    // so neither is handed over.
    EXPECT_EQ(handOver(), QByteArray("ana@mail.com;\r\n"));
    EXPECT_TRUE(w->labelsBox()->isChecked());
    // The ticked labels box must not turn the e-mail run into a printed sheet.
    EXPECT_TRUE(output_->jobs.empty());

    // The labels: each defaulter once, on the label sheet.
    const report::Document& labels = run(*w);
    EXPECT_EQ(labels.title(), "Etiqueta de Inadimplentes por Atividade");
    const QStringList texts = test::bandTexts(labels, "detail");
    EXPECT_EQ(texts.count("ANA"), 1);
    // Bruno gets a label: his refusal concerns e-mail and does not take him off the printed forms.
    EXPECT_TRUE(texts.contains("BRUNO"));
    EXPECT_TRUE(texts.contains("CARLA"));

    w->labelsBox()->setChecked(false);
    const report::Document& list = run(*w);
    EXPECT_EQ(list.title(), "Relatório de Inadimplentes por Atividade");
    EXPECT_TRUE(test::bandTexts(list, "pageHeader").contains("Todas"));
    EXPECT_EQ(band(list, "summary"), "Total de Inadimplentes : |3");
}

TEST_F(DefaulterMarketingWindows, KeyboardOnlyRunOfAPeriodOfDays)
{
    auto w = open<followup::TFRMREMARKETINGINADIMPLENTES>();
    ASSERT_EQ(test::focused(), "EDTMES");
    child<QLineEdit>(*w, "EDTMES")->clear();
    test::enter("3");
    // Leaving the field with Enter pads the month to two digits.
    EXPECT_EQ(child<QLineEdit>(*w, "EDTMES")->text(), "03");
    ASSERT_EQ(test::focused(), "EDTANO");
    child<QLineEdit>(*w, "EDTANO")->clear();
    test::enter("2024");
    test::tabTo("RGVENCIMENTO");
    test::press(Qt::Key_Right);
    test::press(Qt::Key_Right);
    ASSERT_EQ(child<ui::RadioGroup>(*w, "RGVENCIMENTO")->index(), 2);
    // Lets pending events run first, so the focus is read after the choice of "Período" has moved
    // it.
    test::settle();
    ASSERT_EQ(test::focused(), "EDTFINAL");
    // The field was filled with a proposed last day, so it is emptied before typing. The first day
    // keeps its proposed 01, which is why the header reads "01 a 10".
    child<QLineEdit>(*w, "EDTFINAL")->clear();
    test::enter("10");
    ASSERT_EQ(test::focused(), "BBNVIDEO");
    test::screenshot(*w, "marketing-inadimplentes.png");
    test::press(Qt::Key_Return);
    ASSERT_EQ(output_->jobs.size(), 1u);
    EXPECT_TRUE(test::bandTexts(output_->last(), "pageHeader").contains("01 a 10"));
    // Carla is due on the 10th itself, so a total of three shows that the last day is included.
    EXPECT_EQ(band(output_->last(), "summary"), "Total de Inadimplentes : |3");
}

} // namespace

} // namespace defaultermarketing_dbtest
