/*
 * Runs reports the way a window does, through runReport, and checks the outcomes Shown, Empty,
 * Failed and Cancelled. A test hands over a kind, the run buttons and a builder; the builder makes
 * its query and gives it to layoutRows, and runReport previews or prints the Document that comes
 * back. An empty result from the builder means that no rows were found. Whatever the outcome, the
 * video button must be on again afterwards, and only a Shown run may leave a job in output.
 */
#include "platform/reportwindow/reportwindow.h"

#include "core/exceptionlog.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "platform/report/listing.h"
#include "platform/report/output.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/progressbox.h"

#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace reportwindow_dbtest {

using namespace qv;
using qv::test::messages;

namespace {

class ReportRunTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        buttons = reportwindow::reportButtons(&window);
    }
    reportwindow::RunSettings settings() const { return { buttons.runButtons(), QStringLiteral("Mensalidade") }; }
    // A listing of the users, with the management page header.
    std::optional<report::Document> users(const QString& where, bool emptyReport = false)
    {
        // where is a condition written by the test: 1 = 1 takes the whole table, 1 = 0 no row.
        db::Query q(
            db(), QStringLiteral("SELECT CODIGO, NOME FROM Usuarios WHERE ") + where + QStringLiteral(" ORDER BY CODIGO"));
        report::Report r(QStringLiteral("Relatório de Usuários"));
        report::listingPage(r, QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"), QStringLiteral("Ordenado por Código"));
        report::listingColumns(r,
            { { QStringLiteral("Código"), QStringLiteral("CODIGO"), 20 },
                { QStringLiteral("Nome"), QStringLiteral("NOME"), 60 } });
        // No rows give an empty optional, unless emptyReport asks for the listing to be laid out
        // anyway.
        return reportwindow::layoutRows(r, q, emptyReport);
    }
    QWidget window;
    reportwindow::ReportButtons buttons;
    report::OutputOverride output;
};

TEST_F(ReportRunTest, PreviewsOrPrintsWhatWasFoundWithTheButtonsOffMeanwhile)
{
    // Set inside the builder, because the buttons are on again by the time runReport returns. As
    // it starts at false, the test also fails if the builder is never called.
    bool offWhileBuilt = false;
    const auto build = [&] {
        offWhileBuilt = !buttons.video->isEnabled() && !buttons.print->isEnabled();
        return users(QStringLiteral("1 = 1"));
    };
    EXPECT_EQ(reportwindow::runReport(&window, QStringLiteral("V"), settings(), build), reportwindow::RunOutcome::Shown);
    EXPECT_TRUE(offWhileBuilt);
    EXPECT_TRUE(buttons.video->isEnabled());
    EXPECT_TRUE(buttons.print->isEnabled());
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_TRUE(output->jobs[0].previewed);
    const QStringList texts = output->last().texts(0);
    for (const char* t : { "Relatório de Usuários", "01/03/2024", "à", "31/03/2024", "Ordenado por Código", "Página: 1" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t << "\n" << texts.join(u'|').toStdString();
    EXPECT_EQ(output->last().find(QStringLiteral("QRLBLCRITERIO")).size(), 1u);

    EXPECT_EQ(reportwindow::runReport(&window, QStringLiteral("I"), settings(), build), reportwindow::RunOutcome::Shown);
    ASSERT_EQ(output->jobs.size(), 2u);
    EXPECT_FALSE(output->jobs[1].previewed);
    EXPECT_TRUE(messages().shown().isEmpty());
}

TEST_F(ReportRunTest, NothingFoundIsToldWithTheWindowsDetail)
{
    EXPECT_EQ(reportwindow::runReport(&window, QStringLiteral("V"), settings(), [&] { return users(QStringLiteral("1 = 0")); }),
        reportwindow::RunOutcome::Empty);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, "Nenhum resultado encontrado !");
    // The detail is the text given in settings(), not the report's title.
    EXPECT_EQ(messages().shown()[0].detail, "Mensalidade");
    EXPECT_TRUE(output->jobs.empty());
    EXPECT_TRUE(buttons.video->isEnabled());

    // Where a report prints its empty listing.
    const auto empty = users(QStringLiteral("1 = 0"), true);
    // With emptyReport the same search gives a Document of one page in place of nothing.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->pageCount(), 1);
}

TEST_F(ReportRunTest, ADatabaseErrorGoesToTheLogAndNothingIsShown)
{
    test::LoggedErrors logged;
    const auto build = [&]() -> std::optional<report::Document> {
        // The unknown column makes the query fail inside the builder; runReport must catch that,
        // leave one line in the log and answer Failed, without a message.
        db::Query q(db(), QStringLiteral("SELECT NOSUCHCOLUMN FROM Usuarios"));
        report::Report r(QStringLiteral("x"));
        return reportwindow::layoutRows(r, q);
    };
    EXPECT_EQ(reportwindow::runReport(&window, QStringLiteral("V"), settings(), build), reportwindow::RunOutcome::Failed);
    EXPECT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_TRUE(output->jobs.empty());
    EXPECT_TRUE(buttons.video->isEnabled());
}

// A long run shows its box and stops at Cancela: what its builder wrote
// first is rolled back with it, and the window is given back.
TEST_F(ReportRunTest, ALongRunStopsAtCancelaWithNothingWritten)
{
    // The leading space keeps 13 or 23 pages from matching. At 5 mm a row, no more than 59 rows
    // fit the height of an A4 page, so 2000 rows make more than thirty pages and the press at 3
    // comes early in the run.
    test::ProgressBoxWatch box([](const QString& line) { return line.endsWith(QStringLiteral(" 3 páginas")); });
    window.setWindowTitle(QStringLiteral("Relatório de Números"));
    const QStringList before = test::tableRows(db(), { QStringLiteral("Usuarios") });
    const auto build = [&]() -> std::optional<report::Document> {
        db::Transaction t(db());
        // Changes the users' names, so that a missing rollback would show when the table is
        // compared with before.
        db().exec(QStringLiteral("UPDATE Usuarios SET NOME = 'CONTADO'"));
        // Numbers 1 to 2000, read as they come.
        db::Query q(db(),
            QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 2000) SELECT I FROM N"));
        report::Report r(QStringLiteral("Números"));
        r.detail(5).field(0, 0, 20, 5, QStringLiteral("I"));
        std::optional<report::Document> d = reportwindow::layoutRows(r, q);
        // Reached only if the layout ends normally. A stop leaves the builder from inside
        // layoutRows, so t goes out of scope uncommitted and the UPDATE is undone.
        t.commit();
        return d;
    };
    EXPECT_EQ(reportwindow::runReport(&window, QStringLiteral("V"), settings(), build), reportwindow::RunOutcome::Cancelled);
    ASSERT_FALSE(box.seen.isEmpty());
    // The line is made of the window's title, the report's title and the pages so far.
    EXPECT_EQ(box.seen.last(), QStringLiteral("Relatório de Números | Números | 3 páginas"));
    EXPECT_TRUE(output->jobs.empty());
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_TRUE(buttons.video->isEnabled());
    EXPECT_EQ(test::tableRows(db(), { QStringLiteral("Usuarios") }), before);
    EXPECT_FALSE(progress::underWay());
}

} // namespace

} // namespace reportwindow_dbtest
