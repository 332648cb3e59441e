/*
 * Checks the stock counting sheet twice: as a document built straight from the database, and
 * through the window that chooses a group and sends the document out. The fixture supplies three
 * groups and four products, arranged so that one group has no products and one product names a
 * group without a row. Code 99 stands for every group, both in countMapDocument and in the
 * window's code field. The window test runs as one sequence, in which each step relies on the jobs
 * and the chosen code left by the step before.
 */
#include "shop/countmap.h"
#include "shop/countmapwindow.h"

#include "../reports/documenttexts.h"
#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace countmap_dbtest {

using namespace qv;
using namespace qv::shop;
using qv::test::messages;

namespace {

class CountMap : public test::DbTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the inserts below need the database it prepares.
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        for (const auto& [g, d] : { std::pair { "01", "ROUPAS" }, std::pair { "05", "BEBIDAS" }, std::pair { "09", "VAZIO" } })
            db::insertRow(db(), QStringLiteral("Grupo"),
                { { QStringLiteral("GRUPO"), QString::fromLatin1(g) }, { QStringLiteral("DESCRICAO"), QString::fromLatin1(d) } });
        // Out of code order on purpose: 3 comes before 1 in group 05, and the document must print
        // 1 first.
        product("0000000000003", "ISOTONICO", "05");
        product("0000000000001", "AGUA", "05");
        product("0000000000002", "CAMISETA", "01");
        product("0000000000004", "SEM GRUPO", "07"); // its group has no row
    }
    void product(const char* code, const char* name, const char* group)
    {
        db::insertRow(db(), QStringLiteral("Produtos"),
            { { QStringLiteral("CODIGO"), QString::fromLatin1(code) }, { QStringLiteral("DESCRICAO"), QString::fromLatin1(name) },
                { QStringLiteral("GRUPO"), QString::fromLatin1(group) }, { QStringLiteral("SALDO"), 3.0 } });
    }
    // Members are built before SetUp runs and destroyed after TearDown, so both overrides cover
    // the whole test, including the change of NOME_ACADEMIA.
    GlobalsOverride state;
    ClockOverride clock { QDate(2024, 3, 10) };
};

TEST_F(CountMap, OneGroupWithOneTotalOrEveryGroupWithATotalEach)
{
    const auto one = countMapDocument(db(), QStringLiteral("05"), QStringLiteral("BEBIDAS"));
    ASSERT_TRUE(one);
    test::keepPdf(*one, QStringLiteral("countmap-05.pdf"));
    EXPECT_EQ(one->title(), "Relatório Mapa Contagem de Estoque");
    const QStringList head = test::bandTexts(*one, QStringLiteral("pageHeader"));
    EXPECT_TRUE(head.contains(QStringLiteral("GRUPO 05 - BEBIDAS"))) << head.join(u'|').toStdString();
    EXPECT_TRUE(head.contains(QStringLiteral("ACADEMIA CORPO ATIVO")));
    // Each product gives three texts: code, name and a blank line to write the count on. The stock
    // of 3 in the database is not printed.
    EXPECT_EQ(test::bandTexts(*one, QStringLiteral("detail")),
        QStringList({ "0000000000001", "AGUA", "________", "0000000000003", "ISOTONICO", "________" }));
    EXPECT_EQ(test::bandTexts(*one, QStringLiteral("summary")), QStringList({ "Total de Produto(s): ", "2" }));
    // A single group carries its name in the page header and its total in the summary, so it has
    // no group bands.
    EXPECT_TRUE(test::bandTexts(*one, QStringLiteral("group")).isEmpty());

    const auto all = countMapDocument(db(), QStringLiteral("99"), QStringLiteral(" ( 99 ) = Todos "));
    ASSERT_TRUE(all);
    test::keepPdf(*all, QStringLiteral("countmap-99.pdf"));
    // VAZIO is missing because it has no products, and SEM GRUPO because group 07 has no row: a
    // group is printed only when both sides exist.
    EXPECT_EQ(test::bandTexts(*all, QStringLiteral("groupHeader")), QStringList({ "01 - ROUPAS", "05 - BEBIDAS" }));
    EXPECT_EQ(test::bandTexts(*all, QStringLiteral("groupFooter")),
        QStringList({ "Total de Produto(s): ", "1", "Total de Produto(s): ", "2" }));
    EXPECT_FALSE(all->texts().contains(QStringLiteral("SEM GRUPO")));
    EXPECT_TRUE(test::bandTexts(*all, QStringLiteral("summary")).isEmpty());

    // A group without products prints nothing.
    EXPECT_FALSE(countMapDocument(db(), QStringLiteral("09"), QStringLiteral("VAZIO")));
}

TEST_F(CountMap, WindowChoosesAGroupOnTheListAndRuns)
{
    report::OutputOverride output;
    TFRMRELISTAGEM w(db());
    ASSERT_TRUE(w.FormShow());
    w.resize(460, 300);
    test::activate(w);
    auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGGRUPO"));
    auto* code = w.findChild<QLineEdit*>(QStringLiteral("EDTGRUPO"));
    auto* label = w.findChild<QLabel*>(QStringLiteral("LBLGRUPO"));
    // findChild gives null when no child has that name and type, so the test stops here before
    // using the pointers.
    ASSERT_TRUE(grid && code && label);
    EXPECT_EQ(code->text(), "99");
    EXPECT_EQ(grid->model()->rowCount(), 3);

    // Every group first.
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    // Two groups with products, each with a label and a number in its footer, make 4 texts.
    EXPECT_EQ(test::bandTexts(output->last(), QStringLiteral("groupFooter")).size(), 4);

    // A key typed on the list chooses the current group; Delete does nothing.
    grid->setFocus();
    // Rows count from 0 in the order 01, 05, 09, so row 1 is BEBIDAS.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    test::press(Qt::Key_Delete);
    EXPECT_EQ(code->text(), "99");
    test::keys(QStringLiteral("x"));
    EXPECT_EQ(code->text(), "05");
    EXPECT_EQ(label->text(), "BEBIDAS");
    test::click(w, "BBNIMPRIME");
    ASSERT_EQ(output->jobs.size(), 2u);
    EXPECT_TRUE(output->last().texts().contains(QStringLiteral("GRUPO 05 - BEBIDAS")));
    // The picture is saved only when QV_SCREENS names a folder; no check depends on it.
    if (const QByteArray folder = qgetenv("QV_SCREENS"); !folder.isEmpty())
        w.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/countmap-window.png"));

    // A double click on a group without products: nothing to print.
    const QRect cell = grid->visualRect(grid->model()->index(2, 1));
    // A single click comes before the double click, as with a real mouse.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(code->text(), "09");
    test::click(w, "BBNVIDEO");
    // The count stays at 2: a run without products sends no job, shows a message and leaves the
    // button usable.
    EXPECT_EQ(output->jobs.size(), 2u);
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().back().text, "Nenhum resultado encontrado !");
    EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("BBNVIDEO"))->isEnabled());
}

} // namespace

} // namespace countmap_dbtest
