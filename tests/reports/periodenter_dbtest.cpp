/*
 * Checks one rule on five report windows: Enter on a final date before the initial one is refused
 * with a message and keeps the focus, and Enter on a later date moves on. A table gives each
 * window its opening function, dates, expected words and next field, and one loop takes them all
 * through the same steps. The loop relies on every window naming its fields EDTDATAINICIAL and
 * EDTDATAFINAL. A new window joins by adding a row to the table.
 */
#include "reports/billingwindows.h"
#include "reports/chartwindows.h"
#include "reports/memberchangewindows.h"
#include "reports/productivitywindows.h"

#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "reports/reportwindowtest.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace periodenter_dbtest {

using namespace qv;
using namespace qv::reports;
using qv::test::messages;

namespace {

// The loop presses Enter on date fields and never asks for a report, so no expected value depends
// on the contents of these rows.
class PeriodEnter : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db::insertRow(db(), QStringLiteral("Alunos"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000003") },
                { QStringLiteral("NOME"), QStringLiteral("CARLA") } });
        db::insertRow(db(), QStringLiteral("HistoricoTrancamento"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000003") },
                { QStringLiteral("TRANCAMENTO"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)) } });
    }
    GlobalsOverride state;
    ClockOverride clock { QDate(2024, 3, 31) };
};

// Enter on a final date before the initial one is refused at once, each
// window with its own words; a final date in order moves on.
TEST_F(PeriodEnter, AFinalDateBeforeTheInitialIsRefusedOnEnter)
{
    // open returns the QWidget base so that different window types fit in one table. Deleting
    // through that base is correct because its destructor is virtual.
    struct Case {
        const char* window;
        std::function<std::unique_ptr<QWidget>()> open;
        const char* first; // the initial date
        const char* before; // a final one before it
        const char* after; // and one after it
        const char* text;
        const char* detail;
        // True when the refused text must be gone from the field afterwards, false when it must
        // stay for correction.
        bool cleared;
        const char* next; // where Enter moves on
    };
    // The texts differ between windows in small ways, such as the closing exclamation mark of the
    // lock history, and are compared in full. Evening them out in one window breaks its row.
    const Case cases[] = {
        { "billing",
            [&]() -> std::unique_ptr<QWidget> {
                // The period box is ticked here, before the loop fills in the dates, which keeps
                // the loop free of steps for a single window.
                auto w = std::make_unique<TFRMREFATURAMENTO>(db());
                test::activate(*w);
                w->findChild<QCheckBox*>(QStringLiteral("CBPERIODO"))->setChecked(true);
                return w;
            },
            "10/03/2024", "05/03/2024", "20/03/2024", "Dado INCORRETO !", "Data final Menor que Data inicial", false,
            "BBNVIDEO" },
        { "members per fee and plan",
            [&]() -> std::unique_ptr<QWidget> {
                // This window takes a month and year instead of a full date, and Enter leads to
                // the chart button.
                auto w = std::make_unique<TFRMREGMENSALPLANO>(db());
                test::activate(*w);
                return w;
            },
            "05/2024", "03/2024", "06/2024", "Dado INCORRETO !", "Final menor que inicial", false, "BBNGRAFICO" },
        { "lock history", [&]() -> std::unique_ptr<QWidget> { return test::openReportWindow<TFRMHISTORICOTRACAMENTO>(db()); },
            "10/03/2024", "05/03/2024", "20/03/2024", "Dado INCORRETO !", "Data final Menor que Data inicial!", false,
            "BBNVIDEO" },
        { "receipt productivity",
            [&]() -> std::unique_ptr<QWidget> { return test::openReportWindow<TFRMRESUBPRODUTIVIDADE_USU_RECEP>(db()); },
            "10/03/2024", "05/03/2024", "20/03/2024", "Dado INCORRETO !", "Data final Menor que Data inicial", true, "BBNVIDEO" },
        { "plan migration",
            [&]() -> std::unique_ptr<QWidget> {
                // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not
                // compile in a lambda that returns the window.
                auto w = std::make_unique<TFRMMIGRACAO>(db());
                EXPECT_TRUE(w->FormShow());
                test::activate(*w);
                return w;
            },
            "10/03/2024", "05/03/2024", "20/03/2024", "Intervalo Inválido !", "Data final Menor que Data inicial", true,
            "BBNVIDEO" },
    };
    for (const Case& c : cases) {
        // Starts the count at zero for each window, so the sizes checked below are those of this
        // case alone.
        messages().clear();
        const std::unique_ptr<QWidget> w = c.open();
        QLineEdit* first = test::lineEdit(*w, "EDTDATAINICIAL");
        QLineEdit* last = test::lineEdit(*w, "EDTDATAFINAL");
        first->setText(QString::fromLatin1(c.first));
        last->setText(QString::fromLatin1(c.before));
        // The key goes to whichever widget has the focus, so the final field must have it before
        // Enter is pressed.
        last->setFocus();
        test::press(Qt::Key_Return);
        // Stops here when there is no message, since back() on an empty list is undefined.
        ASSERT_EQ(messages().shown().size(), 1) << c.window;
        EXPECT_EQ(messages().shown().back().text, QString::fromUtf8(c.text)) << c.window;
        EXPECT_EQ(messages().shown().back().detail, QString::fromUtf8(c.detail)) << c.window;
        EXPECT_EQ(test::focused(), "EDTDATAFINAL") << c.window;
        // Both sides are truth values. For the receipt productivity window 05/03/2024 is gone, so
        // the comparison is false and !cleared is false too; for billing the text stays and both
        // are true.
        EXPECT_EQ(last->text() == QString::fromLatin1(c.before), !c.cleared) << c.window << ": " << last->text().toStdString();

        last->setText(QString::fromLatin1(c.after));
        last->setFocus();
        test::press(Qt::Key_Return);
        // Still one message, the earlier refusal: 20/03/2024 after 10/03/2024 adds none.
        EXPECT_EQ(messages().shown().size(), 1) << c.window;
        EXPECT_EQ(test::focused(), QString::fromLatin1(c.next)) << c.window;
    }
}

} // namespace

} // namespace periodenter_dbtest
