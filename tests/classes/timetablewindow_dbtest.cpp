/*
 * Tests the window in which the weekly timetable of evaluators is edited, for the medical and the
 * functional table. ABRE_TABELAS reads the table into a grid, edits stay in that grid, and
 * BBNRETORNAClick writes them all in one go. The tests follow the keys of the grid, a save that
 * fails halfway, and two desks that save edits made from the same starting rows.
 */
#include "cashregister/cashfixture.h"
#include "classes/timetablewindow.h"
#include "classtext.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "receipts/evaluationagenda.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QTableWidget>
#include <QTest>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace timetablewindow_dbtest {

namespace {

class Timetable : public DbTest {
protected:
    // Fills only the hour and Monday. The other five weekdays stay empty, which is why the
    // expected rows end in a run of bars, as in 08:00|ANA|||||.
    void addHour(const char* table, const char* hora, const char* monday)
    {
        db::insertRow(db(), s(table), { { s("HORA"), s(hora) }, { s("AVALIADOR_SEGUNDA"), s(monday) } });
    }
    // Keys typed into the cell: the first opens its editor, which takes the rest.
    static void typeCell(QWidget& window, QTableWidget* g, const QString& text)
    {
        QTest::keyClicks(g, text.left(1));
        QTest::keyClicks(window.focusWidget(), text.mid(1));
    }
    QStringList rows(const char* table) { return test::tableRows(db(), { s(table) }); }
    GlobalsOverride state_;
};

TEST_F(Timetable, KeysOfTheGridAndTheHourTyped)
{
    addHour("AgendaMedica", "08:00", "ANA");
    addHour("AgendaMedica", "07:00", "JOAO");
    classes::TimetableWindow w(db(), classes::TimetableWindow::medical());
    ASSERT_TRUE(w.ABRE_TABELAS());
    QTableWidget* g = w.grid();
    ASSERT_EQ(g->rowCount(), 2);
    // 08:00 was entered first, so the grid sorts by hour. Column 0 is the hour, and columns 1 to 6
    // run from Monday to "Sábado".
    EXPECT_EQ(g->item(0, 0)->text(), s("07:00"));

    // Enter walks the row; at "Sábado" of a middle row to the next row's hour.
    g->setCurrentCell(0, 5);
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->currentColumn(), 6);
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(g->currentColumn(), 0);
    // At "Sábado" of the last row a row is appended.
    g->setCurrentCell(1, 6);
    QTest::keyClick(g, Qt::Key_Return);
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->currentRow(), 2);
    EXPECT_EQ(g->currentColumn(), 0);
    // Typed with a dot; leaving the cell with Tab commits it as 09:15.
    typeCell(w, g, s("09.15"));
    QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(g->item(2, 0)->text(), s("09:15"));

    // Ctrl+Delete nothing, Delete the row at once.
    g->setCurrentCell(0, 0);
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(g->rowCount(), 3);
    QTest::keyClick(g, Qt::Key_Delete);
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_TRUE(messages().shown().isEmpty());
    // A cell still in edit goes with the rest.
    g->setCurrentCell(1, 1);
    typeCell(w, g, s("BIA"));
    w.BBNRETORNAClick();
    EXPECT_EQ(rows("AgendaMedica"), QStringList({ s("AgendaMedica 08:00|ANA|||||"), s("AgendaMedica 09:15|BIA|||||") }));
}

TEST_F(Timetable, EditsHoldNoLockAndTheCalendarReadsThemAfterSair)
{
    classes::TimetableWindow w(db(), classes::TimetableWindow::functional());
    ASSERT_TRUE(w.ABRE_TABELAS());
    QTableWidget* g = w.grid();
    g->setFocus();
    // The table starts empty, and this Enter leads to the hour cell that takes 10:00.
    QTest::keyClick(g, Qt::Key_Return);
    typeCell(w, g, s("10:00"));
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    typeCell(w, g, s("CARLA"));
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);

    // Another desk writes meanwhile, at once.
    auto other = openConnection();
    // A transaction held open by the window could block this write. The empty timetable read next
    // shows that the edits are so far only in the grid.
    db::insertRow(*other, s("LancamentoDiario"), { { s("MATRICULA"), s("0000000001") }, { s("OPERACAO"), s("TESTE") } });
    EXPECT_TRUE(receipts::timetable(*other, receipts::EvaluationKind::Funcional).isEmpty());

    w.BBNRETORNAClick();
    const QList<receipts::TimetableRow> hours = receipts::timetable(*other, receipts::EvaluationKind::Funcional);
    ASSERT_EQ(hours.size(), 1);
    EXPECT_EQ(hours.first().hora, s("10:00"));
}

TEST_F(Timetable, AFailedWriteKeepsTheTableAsItWas)
{
    addHour("AgendaMedica", "08:00", "ANA");
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    classes::TimetableWindow w(db(), classes::TimetableWindow::medical());
    ASSERT_TRUE(w.ABRE_TABELAS());
    // The change and the new row go together or not at all.
    w.grid()->item(0, 1)->setText(s("OUTRA"));
    w.grid()->setCurrentCell(0, 6);
    QTest::keyClick(w.grid(), Qt::Key_Return);
    w.grid()->item(1, 0)->setText(s("10:00"));
    // Read after the grid was edited and still the old table, since nothing is written before the
    // return button.
    const QStringList before = rows("AgendaMedica");
    {
        // Only inserts are refused, so the update of the first row could succeed by itself; the
        // comparison below proves that it is undone along with the new row.
        test::RefusedWrites refused(db(), s("AgendaMedica"), s("INSERT"));
        w.BBNRETORNAClick();
    }
    EXPECT_EQ(rows("AgendaMedica"), before);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().first().text, s("Gravando na tabela !"));
    EXPECT_EQ(messages().shown().first().detail, s("AgendaMedica"));
    // A transaction left open here would take in whatever is written next on this connection.
    EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_F(Timetable, TwoDesksSavingOneTimetable)
{
    using Edit = std::function<void(QTableWidget*)>;
    // These helpers don't edit at once but return an edit to be run later on either desk's grid.
    // They capture by value because their arguments are gone by then.
    auto set
        = [](int row, int column, const char* text) { return [=](QTableWidget* g) { g->item(row, column)->setText(s(text)); }; };
    auto remove = [](int row) { return [=](QTableWidget* g) { g->removeRow(row); }; };
    auto both = [](Edit a, Edit b) {
        return [=](QTableWidget* g) {
            a(g);
            b(g);
        };
    };
    auto append = [](const char* hora, const char* monday) {
        return [=](QTableWidget* g) {
            // Enter on "Sábado" of the last row is what appends a row, so the grid must have at
            // least one row already.
            g->setCurrentCell(g->rowCount() - 1, 6);
            QTest::keyClick(g, Qt::Key_Return);
            g->item(g->rowCount() - 1, 0)->setText(s(hora));
            g->item(g->rowCount() - 1, 1)->setText(s(monday));
        };
    };
    // Edits of different rows are merged; if the second desk touched a row the first has changed
    // or removed, its whole save is dropped. In the third case CARLA collides with BIA at 08:00,
    // so EVA at 09:00 is not written either. In the last one the desks change different ones of
    // the two equal 09:00 rows, and the second is still refused.
    struct Case {
        const char* what;
        Edit first, second;
        QStringList after;
        bool secondTold;
    };
    // Rows as both desks read them: 08:00 ANA, 09:00 JOAO, 09:00 JOAO.
    const Case cases[] = {
        { "other rows", set(0, 1, "BIA"), both(set(1, 2, "CARLA"), append("10:00", "DIEGO")),
            { s("AgendaMedica 08:00|BIA|||||"), s("AgendaMedica 09:00|JOAO|CARLA||||"), s("AgendaMedica 09:00|JOAO|||||"),
                s("AgendaMedica 10:00|DIEGO|||||") },
            false },
        { "a row and one of two alike gone", set(0, 1, "BIA"), remove(2),
            { s("AgendaMedica 08:00|BIA|||||"), s("AgendaMedica 09:00|JOAO|||||") }, false },
        { "one row changed on both", set(0, 1, "BIA"), both(set(0, 1, "CARLA"), set(1, 1, "EVA")),
            { s("AgendaMedica 08:00|BIA|||||"), s("AgendaMedica 09:00|JOAO|||||"), s("AgendaMedica 09:00|JOAO|||||") }, true },
        { "a row changed after the other desk took it away", remove(0), both(append("10:00", "DIEGO"), set(0, 2, "CARLA")),
            { s("AgendaMedica 09:00|JOAO|||||"), s("AgendaMedica 09:00|JOAO|||||") }, true },
        { "a row taken away after the other desk changed it", set(0, 0, "07:30"), remove(0),
            { s("AgendaMedica 07:30|ANA|||||"), s("AgendaMedica 09:00|JOAO|||||"), s("AgendaMedica 09:00|JOAO|||||") }, true },
        { "one of two alike changed on both", set(1, 3, "BIA"), set(2, 3, "CARLA"),
            { s("AgendaMedica 08:00|ANA|||||"), s("AgendaMedica 09:00|JOAO||BIA|||"), s("AgendaMedica 09:00|JOAO|||||") }, true },
    };
    auto otherDesk = openConnection();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(s("DELETE FROM AgendaMedica"));
        // The edits address rows by grid position, after sorting: 08:00 is row 0 although entered
        // second, and the two equal 09:00 rows are 1 and 2.
        addHour("AgendaMedica", "09:00", "JOAO");
        addHour("AgendaMedica", "08:00", "ANA");
        addHour("AgendaMedica", "09:00", "JOAO");
        messages().clear();
        classes::TimetableWindow one(db(), classes::TimetableWindow::medical());
        classes::TimetableWindow two(*otherDesk, classes::TimetableWindow::medical());
        ASSERT_TRUE(one.ABRE_TABELAS());
        // Both windows are opened before either is edited or saved, so the second saves from rows
        // that the first has since changed.
        ASSERT_TRUE(two.ABRE_TABELAS());
        c.first(one.grid());
        c.second(two.grid());
        one.BBNRETORNAClick();
        EXPECT_TRUE(messages().shown().isEmpty());
        two.BBNRETORNAClick();
        EXPECT_EQ(rows("AgendaMedica"), c.after);
        if (c.secondTold) {
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_EQ(messages().shown().first().text, s("Gravando na tabela !"));
            EXPECT_EQ(messages().shown().first().detail, s("AgendaMedica"));
        } else {
            EXPECT_TRUE(messages().shown().isEmpty());
        }
        // The window closes as accepted even when its save was refused; only the message tells the
        // user.
        EXPECT_EQ(two.result(), QDialog::Accepted);
        EXPECT_EQ(otherDesk->transactionDepth(), 0);
    }
}

TEST_F(Timetable, AnUnreadableTableClosesAllButTheFunctionalWindow)
{
    qv::test::LoggedErrors logged;
    db().exec(s("DROP TABLE AgendaMedica"));
    db().exec(s("DROP TABLE AgendaFuncional"));
    DbTest::schemaChanged();
    classes::TimetableWindow medical(db(), classes::TimetableWindow::medical());
    EXPECT_FALSE(medical.ABRE_TABELAS());
    EXPECT_EQ(messages().texts(), QStringList({ s("Abertura de tabela !"), s("Registro já alocado") }));
    classes::TimetableWindow functional(db(), classes::TimetableWindow::functional());
    // The functional window opens although its table is gone too, while the medical one refuses
    // after two messages.
    EXPECT_TRUE(functional.ABRE_TABELAS());
    // Nothing to write back: Sair leaves it be.
    messages().clear();
    functional.BBNRETORNAClick();
    EXPECT_TRUE(messages().shown().isEmpty());
}

} // namespace

} // namespace timetablewindow_dbtest

} // namespace qv::test
