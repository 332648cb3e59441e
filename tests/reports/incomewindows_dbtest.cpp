/*
 * Drives the two income report windows by keyboard and click and checks the focus, the messages
 * and the documents they produce. The fixture sets the clock to 10 April 2024, seeds four members
 * with a fee and payments, and overrides the report output, so a successful run can be read from
 * output->jobs. A refused entry or an empty period shows a message instead. The steps inside a
 * test build on each other: field contents, focus and the number of jobs carry over from one to
 * the next.
 */
#include "reports/incomewindows.h"

#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "platform/ui/radiogroup.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QDir>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace incomewindows_dbtest {

using namespace qv;
using namespace qv::reports;
using qv::test::messages;

namespace {

class IncomeWindowsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the rows below are written through its db().
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        db::insertRow(db(), QStringLiteral("MENSALIDADES"),
            { { QStringLiteral("CODIGO"), QStringLiteral("MUS") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MUSCULACAO") },
                { QStringLiteral("VALOR"), 89.90 }, { QStringLiteral("ACESSOLIVRE"), 0 } });
        // Member i pays 10 x i on day i of March, 100 in all. Members 1 and 2 are due on day 5,
        // members 3 and 4 on day 12. Each owes 89.90 less 10 percent, 80.91, so a due day comes to
        // 161.82 and the month to 323.64.
        for (int i = 1; i <= 4; ++i) {
            // The nine zeros are fixed, so the number has ten characters only while i is a single
            // digit.
            const QString m = QStringLiteral("000000000%1").arg(i);
            db::insertRow(db(), QStringLiteral("ALUNOS"),
                { { QStringLiteral("MATRICULA"), m }, { QStringLiteral("NOME"), QStringLiteral("ALUNO %1").arg(i) },
                    { QStringLiteral("BOLSISTA"), 0 }, { QStringLiteral("DIA_VENCIMENTO"), i <= 2 ? 5 : 12 },
                    { QStringLiteral("MODALIDADE"), QStringLiteral("MUS") }, { QStringLiteral("DESCONTO"), 10.0 } });
            db::insertRow(db(), QStringLiteral("FORMARECEBE"),
                { { QStringLiteral("MATRICULA"), m }, { QStringLiteral("DATA_PAGTO"), QDate(2024, 3, i) },
                    { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("D") }, { QStringLiteral("VALOR"), 10.0 * i },
                    { QStringLiteral("OPERACAO"), QStringLiteral("RECEBIMENTO") },
                    { QStringLiteral("USUARIO"), QStringLiteral("99") },
                    { QStringLiteral("RECEPCIONISTA"), QStringLiteral("03") } });
        }
    }
    // The window is activated because the tests send keys to whatever has the focus. The caller
    // owns it, and as a local of the test body it is destroyed before the fixture's overrides are.
    template <class W> std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>(db());
        w->resize(520, 200);
        test::activate(*w);
        return w;
    }
    // Saves a picture of the window and the PDF for viewing, but only when QV_SCREENS names a
    // folder. Unset and empty count the same, and nothing is written then.
    static void keep(QWidget& w, const report::Document& d, const QString& name)
    {
        const QByteArray folder = qgetenv("QV_SCREENS");
        if (folder.isEmpty())
            return;
        test::settle();
        const QDir dir(QString::fromLocal8Bit(folder));
        w.grab().save(dir.filePath(name + QStringLiteral(".png")));
        (void)report::writePdf(d, dir.filePath(name + QStringLiteral(".pdf")));
    }

    // The overrides are built with the fixture, before SetUp runs, so the academy name is set
    // while they are in force. They last for one test, as gtest creates a new fixture for each.
    GlobalsOverride state;
    // The preset dates follow from this day: 01/04/2024 in the cash window, days 01 and 10 in the
    // forecast.
    ClockOverride clock { QDate(2024, 4, 10) };
    report::OutputOverride output;
};

TEST_F(IncomeWindowsTest, CashReceivedByKeyboard)
{
    auto w = open<TFRMRESUBDINHEIRO>();
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("EDTDATAINICIAL"))->text(), "01/04/2024");
    EXPECT_EQ(test::focused(), "EDTDATAINICIAL");
    // Only digits are typed; the slashes are the field's own, as the "//" left in a cleared field
    // shows further down.
    test::keys(QStringLiteral("01032024"));
    test::press(Qt::Key_Return);
    test::keys(QStringLiteral("31032024"));
    test::press(Qt::Key_Return);
    // Asserted rather than expected, because Space acts on the focused control and would mean
    // nothing on another one.
    ASSERT_EQ(test::focused(), "BBNVIDEO");
    test::press(Qt::Key_Space);
    ASSERT_EQ(output->jobs.size(), 1u);
    const report::Document& d = output->last();
    EXPECT_EQ(d.title(), "Relatório de Dinheiro Recebido");
    const QStringList texts = d.texts();
    for (const char* t :
        { "ACADEMIA CORPO ATIVO", "01/03/2024", "31/03/2024", "Total da Data :", "Total do Período :", "R$100,00" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    EXPECT_EQ(test::focused(), "BBNRETORNA");
    keep(*w, d, QStringLiteral("cashreceived-window"));

    // A bad date is refused and cleared; an empty period is told.
    test::type(*w, "EDTDATAINICIAL", QStringLiteral("32032024"));
    // The newest message is at the back, and its detail names the field that was refused.
    EXPECT_EQ(messages().shown().back().detail, "Data Inicial");
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("EDTDATAINICIAL"))->text(), "//");
    w->findChild<QLineEdit*>(QStringLiteral("EDTDATAINICIAL"))->setText(QStringLiteral("01/01/2024"));
    w->findChild<QLineEdit*>(QStringLiteral("EDTDATAFINAL"))->setText(QStringLiteral("31/01/2024"));
    // January has no payments, so the dates are valid and the run itself finds nothing.
    test::click(*w, "BBNIMPRIME");
    EXPECT_EQ(messages().shown().back().text, "Nenhum resultado encontrado !");
    EXPECT_EQ(messages().shown().back().detail, "Dinheiro Recebido");
    // Still the one job from March: an empty period sends nothing out.
    EXPECT_EQ(output->jobs.size(), 1u);
}

TEST_F(IncomeWindowsTest, ForecastDaysOfTheCurrentMonth)
{
    auto w = open<TFRMPREVISAOMENSAL>();
    auto* first = w->findChild<QLineEdit*>(QStringLiteral("EDTINICIAL"));
    auto* last = w->findChild<QLineEdit*>(QStringLiteral("EDTFINAL"));
    // The range runs from the first of the month to today, and the focus is already on the button,
    // so the usual run needs one key.
    EXPECT_EQ(first->text(), "01");
    EXPECT_EQ(last->text(), "10");
    EXPECT_EQ(test::focused(), "BBNVIDEO");

    // April has 30 days.
    last->clear();
    // 31 is a possible day number; it is the current month that rules it out, and the refusal
    // empties the field.
    test::type(*w, "EDTFINAL", QStringLiteral("31"));
    EXPECT_EQ(messages().shown().back().text, "Dado INCORRETO !");
    EXPECT_EQ(messages().shown().back().detail, "Dia final");
    EXPECT_EQ(last->text(), "");
    // Typed above 31: refused at once.
    test::keys(QStringLiteral("35"));
    // The keys go to the same field, which keeps the focus after a refusal. The limit here is the
    // widest one, 31, so 35 gets a different message from the one for 31 in April.
    EXPECT_EQ(messages().shown().back().detail, "Entre 1 a (28..31)");
    test::press(Qt::Key_Return);
    EXPECT_EQ(messages().shown().back().detail, "Dia");

    // Both days are valid by themselves; only their order is wrong.
    first->setText(QStringLiteral("10"));
    test::type(*w, "EDTFINAL", QStringLiteral("5"));
    EXPECT_EQ(messages().shown().back().text, "Intervalo Inválido !");
    EXPECT_EQ(messages().shown().back().detail, "Dia final menor que inicial");
    // None of the refusals has sent out a report, and the count of one job below relies on that.
    EXPECT_TRUE(output->jobs.empty());

    // By keyboard: 01 to 30, Vídeo.
    first->clear();
    test::type(*w, "EDTINICIAL", QStringLiteral("1"));
    ASSERT_EQ(test::focused(), "EDTFINAL");
    test::keys(QStringLiteral("30"));
    test::press(Qt::Key_Return);
    ASSERT_EQ(test::focused(), "BBNVIDEO");
    test::press(Qt::Key_Space);
    ASSERT_EQ(output->jobs.size(), 1u);
    const report::Document& d = output->last();
    EXPECT_EQ(d.title(), "Relatório de Previsão de Faturamento Mensal");
    const QStringList texts = d.texts();
    for (const char* t : { "Total de Aluno(s) : ", "R$ 161,82", "Geral de Aluno(s) : ", "R$ 323,64" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    keep(*w, d, QStringLiteral("forecast-window"));
    // The days go back after every run.
    EXPECT_EQ(first->text(), "01");
    EXPECT_EQ(last->text(), "10");
    EXPECT_EQ(test::focused(), "BBNVIDEO");

    // The earliest due day is 5, so 01 to 03 finds nobody and the message names the report.
    last->setText(QStringLiteral("03"));
    test::click(*w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().detail, "Previsão de Faturamento Mensal");
}

} // namespace

} // namespace incomewindows_dbtest
