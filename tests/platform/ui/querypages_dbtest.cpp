// The query windows over the large registers (members, visitors) read their
// grid a page at a time by code.
#include "core/globals.h"
#include "followup/memberlabelwindows.h"
#include "followup/visitors.h"
#include "memberstatus/memberqueries.h"
#include "memberstatus/memberquerywindows.h"
#include "platform/db/rows.h"
#include "platform/ui/querywindow.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <functional>

// Its own namespace: the folder's test files are compiled together.
namespace querypages_dbtest {

using namespace qv;
using qv::test::messages;

namespace {

// More codes than three pages of a grid hold.
constexpr int kCodes = 200;

QString code(int i)
{
    return QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));
}
QString name(int i)
{
    return QStringLiteral("PESSOA %1").arg(i, 3, 10, QLatin1Char('0'));
}

class QueryPages : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().USUARIO_ATUAL = QStringLiteral("99");
        // Numbered from 3 on, in steps of two: a typed code lies between others.
        for (int i = 1; i <= kCodes; ++i)
            for (const char* table : { "ALUNOS", "Visitantes" })
                db::insertRow(db(), QString::fromLatin1(table),
                    { { QStringLiteral("MATRICULA"), code(2 * i + 1) }, { QStringLiteral("NOME"), name(2 * i + 1) } });
    }
};

struct Window {
    const char* name;
    const char* grid;
    std::function<ui::QueryWindow*(db::Connection&)> make;
};

QList<Window> windows()
{
    return { { "TFRMCONSULTAPORALUNOS", "DBGCONSULTAAALUNOS",
                 [](db::Connection& c) { return memberstatus::TFRMCONSULTAPORALUNOS(c, memberstatus::MemberQueryOptions {}); } },
        { "TFRMETIQUETAPORALUNOS", "DBGCONSULTAAALUNOS", [](db::Connection& c) { return followup::TFRMETIQUETAPORALUNOS(c); } },
        { "TFRMCONSULTAVISITANTES", "DBGCONSULTAVISITANTES",
            [](db::Connection& c) { return new ui::QueryWindow(c, followup::visitorQueryConfig()); } } };
}

// The grid dragged to its end as often as it goes on.
void scrollToTheEnd(QTableView& grid)
{
    for (int stuck = 0; stuck < 3;) {
        const int before = grid.model()->rowCount();
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QApplication::processEvents();
        stuck = grid.model()->rowCount() == before ? stuck + 1 : 0;
    }
}

// Opening reads the first page only; a typed code beyond it is found by key,
// an empty final code is the register's last; scrolled down, the grid reaches
// the last code, and a double click picks the first and the last rows.
TEST_F(QueryPages, LargeRegistersAreReadAPageAtATime)
{
    for (const Window& window : windows()) {
        SCOPED_TRACE(window.name);
        messages().clear();
        std::unique_ptr<ui::QueryWindow> w(window.make(db()));
        test::activate(*w);
        auto* grid = w->findChild<QTableView*>(QString::fromLatin1(window.grid));
        ASSERT_TRUE(grid);
        EXPECT_GT(grid->model()->rowCount(), 0);
        EXPECT_LT(grid->model()->rowCount(), kCodes / 2) << "the grid holds a page, not the register";
        EXPECT_EQ(grid->model()->index(0, 0).data().toString(), code(3));

        // A code past the page, and Enter on an empty final edit.
        test::type(*w, "EDTCODIGOINICIAL", QStringLiteral("351"));
        EXPECT_EQ(w->firstEdit()->text(), code(351));
        EXPECT_EQ(w->firstName(), name(351));
        test::type(*w, "EDTCODIGOFINAL", QString());
        EXPECT_EQ(w->lastEdit()->text(), code(2 * kCodes + 1));
        EXPECT_EQ(w->lastName(), name(2 * kCodes + 1));
        EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join(QStringLiteral(" | ")).toStdString();
        // Between two codes: not registered.
        w.reset(window.make(db()));
        test::activate(*w);
        grid = w->findChild<QTableView*>(QString::fromLatin1(window.grid));
        test::type(*w, "EDTCODIGOINICIAL", QStringLiteral("350"));
        EXPECT_EQ(w->firstEdit()->text(), QString());
        EXPECT_EQ(messages().texts().size(), 1);

        scrollToTheEnd(*grid);
        EXPECT_EQ(grid->model()->rowCount(), kCodes);
        EXPECT_EQ(grid->model()->index(kCodes - 1, 0).data().toString(), code(2 * kCodes + 1));
        EXPECT_EQ(grid->model()->index(kCodes - 1, 1).data().toString(), name(2 * kCodes + 1));
        w->gridDoubleClick(0);
        w->gridDoubleClick(kCodes - 1);
        EXPECT_EQ(w->firstEdit()->text(), code(3));
        EXPECT_EQ(w->lastEdit()->text(), code(2 * kCodes + 1));
        EXPECT_EQ(w->lastName(), name(2 * kCodes + 1));
    }
}

// The grid reads on the desk's own connection, and holds only the pages
// near those shown: scrolled to the end of a register three times what it
// may hold, the first pages are let go, and read again by their first code
// when scrolled back to.
TEST_F(QueryPages, AScrolledGridHoldsAWindowOfPagesReadOnTheDesksConnection)
{
    for (int i = kCodes + 1; i <= 3 * kCodes; ++i)
        db::insertRow(db(), QStringLiteral("Visitantes"),
            { { QStringLiteral("MATRICULA"), code(2 * i + 1) }, { QStringLiteral("NOME"), name(2 * i + 1) } });
    test::StatementLog log(db());
    ui::QueryConfig config = followup::visitorQueryConfig();
    config.gridHeld = 180; // three pages of the first page's size
    ui::QueryWindow w(db(), config);
    test::activate(w);
    EXPECT_EQ(log.naming(QStringLiteral("Visitantes")).size(), 1) << "the first page, on the desk's connection";
    auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGCONSULTAVISITANTES"));
    scrollToTheEnd(*grid);
    ASSERT_EQ(grid->model()->rowCount(), 3 * kCodes);
    EXPECT_EQ(grid->model()->index(3 * kCodes - 1, 0).data().toString(), code(6 * kCodes + 1));
    EXPECT_LE(w.heldRows(), 180);

    log.statements.clear();
    grid->scrollToTop();
    QApplication::processEvents();
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), code(3));
    EXPECT_EQ(grid->model()->index(59, 1).data().toString(), name(2 * 60 + 1));
    EXPECT_EQ(log.naming(QStringLiteral("Visitantes")).size(), 1) << "the first page read again by its code";
    EXPECT_LE(w.heldRows(), 180);
    w.gridDoubleClick(0);
    w.gridDoubleClick(3 * kCodes - 1);
    EXPECT_EQ(w.firstEdit()->text(), code(3));
    EXPECT_EQ(w.lastEdit()->text(), code(6 * kCodes + 1));
}

} // namespace

} // namespace querypages_dbtest
