/*
 * Drives the payer-total windows, one over activities and one over fees or plans, through their
 * widgets and checks what they show, refuse and send to the report output. The fixture seeds one
 * member with receipts, fixes the current day and takes over the output, so a preview or print
 * click leaves a job whose title and band texts can be read. Refusals are read back through
 * messages(). The steps inside a test build on each other: a filter set on the window stays in
 * force for later clicks, and the job count goes on rising.
 */
#include "reports/payerswindows.h"

#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/ui/radiogroup.h"
#include "reports/documenttexts.h"
#include "reports/reportwindowtest.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace payerswindows_dbtest {

using namespace qv;
using namespace qv::reports;
using qv::test::messages;

namespace {

// googletest makes a new fixture object for each test, so the rows of SetUp() and the overrides
// below are set up anew and no test sees the jobs of another.
class PayersWindows : public test::DbTest {
protected:
    // The base SetUp() comes first, since the inserts below go through db().
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        db::insertRow(db(), QStringLiteral("Alunos"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000015") },
                { QStringLiteral("NOME"), QStringLiteral("MARIA") } });
        // Three months of one activity, paid on the same day, each 60.0 less a discount of 6.0, so
        // 54.0. Month 04 must stay without a row: the last step of the activities test counts on
        // an empty April.
        for (const char* m : { "01", "02", "03" })
            db::insertRow(db(), QStringLiteral("RecebAtividade"),
                { { QStringLiteral("MATRICULA"), QStringLiteral("0000000015") },
                    { QStringLiteral("DATA"), QDateTime(QDate(2024, 3, 4), QTime(0, 0)) },
                    { QStringLiteral("ATIVIDADE"), QStringLiteral("05") },
                    { QStringLiteral("DESCRICAO"), QStringLiteral("PILATES") }, { QStringLiteral("MES"), QString::fromLatin1(m) },
                    { QStringLiteral("ANO"), QStringLiteral("2024") }, { QStringLiteral("VALOR"), 54.0 },
                    { QStringLiteral("VALOR_ATIVIDADE"), 60.0 }, { QStringLiteral("DESCONTO"), 6.0 } });
        // Each row fills just one of MODALIDADE and PLANO, the other stays empty. That is what
        // puts MUS in the fee list and T3 in the plan list, with one row in each.
        for (const auto& [mod, plan, desc] : { std::tuple { "MUS", "", "MUSCULACAO" }, std::tuple { "", "T3", "TRIMESTRAL" } })
            db::insertRow(db(), QStringLiteral("RECEB"),
                { { QStringLiteral("MATRICULA"), QStringLiteral("0000000015") },
                    { QStringLiteral("DATA"), QDateTime(QDate(2024, 3, 4), QTime(0, 0)) },
                    { QStringLiteral("MODALIDADE"), QString::fromLatin1(mod) },
                    { QStringLiteral("PLANO"), QString::fromLatin1(plan) },
                    { QStringLiteral("DESCRICAO"), QString::fromLatin1(desc) }, { QStringLiteral("MES"), QStringLiteral("03") },
                    { QStringLiteral("ANO"), QStringLiteral("2024") }, { QStringLiteral("VALOR"), 100.0 },
                    { QStringLiteral("VALOR_CADASTRO"), 100.0 } });
    }
    template <class W> std::unique_ptr<W> open() { return test::openReportWindow<W>(db()); }
    static QLineEdit* edit(QWidget& w, const char* name) { return test::lineEdit(w, name); }
    static ui::RadioGroup* group(QWidget& w, const char* name) { return w.findChild<ui::RadioGroup*>(QString::fromLatin1(name)); }
    GlobalsOverride state;
    // The defaults follow from this day: month 03, year 2024, and day 10 once "Parcial" is chosen.
    ClockOverride clock { QDate(2024, 3, 10) };
    // A refused click adds no job, so the size of the job list tells a refusal from a report.
    report::OutputOverride output;
};

TEST_F(PayersWindows, ActivitiesByKeyboardWithDayFilters)
{
    auto w = open<TFRMRESUBATIVIDADES>();
    EXPECT_EQ(edit(*w, "EDTATIVIDADE")->text(), "99");
    EXPECT_EQ(edit(*w, "EDTMES")->text(), "03");
    EXPECT_EQ(edit(*w, "EDTANO")->text(), "2024");
    EXPECT_EQ(w->chosenDay(), "99");

    // Month "0" and "00" and none: "Nº de Meses".
    for (const char* m : { "0", "00", "" }) {
        // back() reads the newest message, so each pass checks its own refusal although the list
        // is not cleared between passes.
        edit(*w, "EDTMES")->setText(QString::fromLatin1(m));
        test::click(*w, "BBNVIDEO");
        EXPECT_EQ(messages().shown().back().detail, "Nº de Meses") << m;
        EXPECT_EQ(test::focused(), "EDTMES");
    }
    // A single digit is widened to two, so 3 becomes 03, the form in which the receipts hold their
    // month.
    test::type(*w, "EDTMES", QStringLiteral("3"));
    EXPECT_EQ(edit(*w, "EDTMES")->text(), "03");
    EXPECT_TRUE(output->jobs.empty());

    // "Parcial": today's day chosen on the grid; another day clicked.
    ui::RadioGroup* pagamento = group(*w, "RGPAGAMENTO");
    pagamento->setIndex(0);
    EXPECT_FALSE(pagamento->isVisible());
    EXPECT_EQ(w->chosenDay(), "10");
    // The grid counts from zero, so index 3 is the 4th. chosenDay() gives it with two digits as
    // 04, while the report header prints 4.
    group(*w, "RGDIAPAGAMENTO")->setIndex(3);
    EXPECT_EQ(w->chosenDay(), "04");
    test::click(*w, "BBTRETORNA");
    EXPECT_TRUE(pagamento->isVisible());
    // Going back shows the group again but keeps the choice, so the preview below still filters by
    // day 4, the day of the seeded receipts.
    EXPECT_EQ(pagamento->index(), 0);
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    // The value is the text that follows its label in the band. value() gives an empty string past
    // the end of the list, so a missing value fails the comparison instead of reading out of
    // range.
    const QStringList head = test::bandTexts(output->last(), QStringLiteral("pageHeader"));
    EXPECT_EQ(head.value(head.indexOf(QStringLiteral("Dia:")) + 1), "4");

    // "Período" 10 to 5: refused on Enter and again on preview.
    pagamento->setIndex(2);
    // The choice itself moves the focus, so the keys below need no click: 10 goes into the initial
    // day, Enter moves on, 5 goes into the final day, and the second Enter compares the two.
    EXPECT_EQ(test::focused(), "EDTINICIAL");
    test::keys(QStringLiteral("10"));
    test::press(Qt::Key_Return);
    test::keys(QStringLiteral("5"));
    test::press(Qt::Key_Return);
    EXPECT_EQ(messages().shown().back().detail, "Dia final menor que inicial");
    EXPECT_EQ(test::focused(), "EDTINICIAL");
    // Enter and preview check the same pair 10 and 5 separately, each with its own wording. The
    // two texts differ in one word, and both are compared in full.
    test::click(*w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().detail, "Dia final maior que inicial");
    // Typed above 31: refused at once.
    edit(*w, "EDTFINAL")->setText(QStringLiteral("32"));
    // The range is checked as the text changes, before Enter or a click, and the field is emptied
    // rather than put back to its former value.
    EXPECT_EQ(messages().shown().back().detail, "Entre 1 a 31");
    EXPECT_EQ(edit(*w, "EDTFINAL")->text(), "");
    edit(*w, "EDTINICIAL")->setText(QStringLiteral("01"));
    edit(*w, "EDTFINAL")->setText(QStringLiteral("15"));
    // Without this tick the title below carries no "Competência" ending.
    w->findChild<QCheckBox*>(QStringLiteral("CBCOMPETENCIA"))->setChecked(false);
    test::click(*w, "BBNIMPRIME");
    ASSERT_EQ(output->jobs.size(), 2u);
    const QStringList head2 = test::bandTexts(output->last(), QStringLiteral("pageHeader"));
    // The leading zero of 01 is dropped in the printed period.
    EXPECT_EQ(head2.value(head2.indexOf(QStringLiteral("Dia:")) + 1), "1 á 15");
    EXPECT_EQ(output->last().title(), "Relatório de Total por Atividade");

    // "Grade" ticks "Por Competência" again; the choice of an activity.
    w->findChild<QCheckBox*>(QStringLiteral("CBGRADE"))->click();
    // The tick was taken away before the last print, so finding it set shows the effect of the
    // grid box. click() is used there because, unlike setChecked(), it also emits clicked().
    EXPECT_TRUE(w->findChild<QCheckBox*>(QStringLiteral("CBCOMPETENCIA"))->isChecked());
    auto* grid = w->findChild<QTableView*>(QStringLiteral("DBGATIVIDADES"));
    // visualRect() answers in viewport coordinates, so the mouse events go to the viewport and not
    // to the table itself.
    const QRect cell = grid->visualRect(grid->model()->index(0, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(edit(*w, "EDTATIVIDADE")->text(), "05");
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LBLDESCRICAO"))->text(), "PILATES");
    test::screenshot(*w, "payers-activities-window.png");
    // No receipt is for April, so the result is empty. The detail ends in "Competência" because
    // that box is ticked again.
    edit(*w, "EDTMES")->setText(QStringLiteral("04"));
    test::click(*w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().text, "Nenhum resultado encontrado !");
    EXPECT_EQ(messages().shown().back().detail, "Total por Atividade - Competência");
}

TEST_F(PayersWindows, FeesOrPlansListAndReset)
{
    auto w = open<TFRMRESUBMODALIDADES>();
    auto* grid = w->findChild<QTableView*>(QStringLiteral("DBGATIVIDADES"));
    // The plan row has an empty fee code and must not show up as a second, blank entry.
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "MUS");
    grid->setFocus();
    const QRect cell = grid->visualRect(grid->model()->index(0, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(edit(*w, "EDTMODALIDADE")->text(), "MUS");

    // "Plano" resets the choice and lists the plans.
    w->findChild<QCheckBox*>(QStringLiteral("CBPLANOS"))->click();
    EXPECT_EQ(edit(*w, "EDTMODALIDADE")->text(), "999");
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label1"))->text(), "Plano");
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LBLDESCRICAO"))->text(), "Todos");
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "T3");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Plano");
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_EQ(output->last().title(), "Relatório de Total por Plano - Competência");
    test::screenshot(*w, "payers-fees-window.png");

    // Only new members of March: none.
    group(*w, "RGTIPOALUNOS")->setIndex(0);
    // SetUp() gives MARIA no registration date, so she is not among the new members and her plan
    // receipt drops out.
    test::click(*w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().detail, "Total por Mensalidade/Plano");
}

TEST_F(PayersWindows, FeesListReadOnceAtTheOpening)
{
    // Declared outside the block so that the window outlives the statement log, which is to cover
    // the opening alone.
    std::unique_ptr<TFRMRESUBMODALIDADES> w;
    {
        test::StatementLog log(db());
        w = open<TFRMRESUBMODALIDADES>();
        // One read must serve the whole opening. On failure the logged statements are printed,
        // which shows where a second read came from.
        EXPECT_EQ(log.naming(QStringLiteral("RECEB")).size(), 1) << log.statements.join(u'\n').toStdString();
    }
    auto* grid = w->findChild<QTableView*>(QStringLiteral("DBGATIVIDADES"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "MUSCULACAO");
}

TEST_F(PayersWindows, ListThatCannotBeReadClosesTheWindow)
{
    // The table goes before the window is built, so the first read of the list fails. The window
    // is made directly and not through open(), because the result of ABRE_TABELAS() is what is
    // checked.
    db().exec(QStringLiteral("DROP TABLE RecebAtividade"));
    test::LoggedErrors logged;
    TFRMRESUBATIVIDADES w(db());
    EXPECT_FALSE(w.ABRE_TABELAS());
    // Both messages are expected, in this order, and the first one names the list that failed.
    EXPECT_EQ(messages().texts(), QStringList({ "Abertura de tabela !", "Registro já alocado" }));
    EXPECT_EQ(messages().shown().front().detail, "Atividades");
}

} // namespace

} // namespace payerswindows_dbtest
