/*
 * Checks the revenue and attendance charts on two levels: the ChartSpec a window builds from the
 * database, and the scene Qt draws from it, where texts are read back with their rectangles. A
 * test writes rows, opens a window, sets its fields, clicks BBNGRAFICO and reads
 * w->chart()->definition(). That definition stays the former one when a run is refused or finds
 * nothing, so a test also checks messages or logged errors there. The attendance windows count
 * into a scratch table that belongs to their connection, which is why some tests open a second
 * connection beside the fixture's.
 */
#include "reports/charts.h"
#include "reports/chartwindows.h"

#include "core/clock.h"
#include "core/globals.h"
#include "platform/charts/charts.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"
#include "platform/report/output.h"
#include "platform/ui/radiogroup.h"
#include "reports/documenttexts.h"
#include "reports/reportwindowtest.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/progressbox.h"
#include "support/stalls.h"
#include "support/widgets.h"

#include <QCategoryAxis>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

// Its own namespace: the folder's test files are compiled together.
namespace charts_dbtest {

using namespace qv;
using namespace qv::reports;
using qv::test::messages;

namespace {

// The hour matters at the edges of a period: the tests pass 22 or 23 o'clock on the last day of a
// month to check that this day counts in full for its own month.
QDateTime at(int y, int m, int d, int h = 10, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// The view a chart is drawn in.
QGraphicsView* viewOf(const charts::ChartPanel& panel)
{
    return panel.findChild<QGraphicsView*>();
}

// A bar's mark as drawn: its text and where it stands in the chart's scene.
struct DrawnMark {
    QString text;
    QRectF rect;
};

// The marks a chart shows over its bars, read from its scene.
std::vector<DrawnMark> drawnMarks(const charts::ChartPanel& panel)
{
    std::vector<DrawnMark> out;
    // A mark is known by the tag "mark" under data key 0, since other texts in the scene can be of
    // the same item class. The scene gives its items in stacking order and not in the order of the
    // bars, hence the sorting in markTexts().
    for (QGraphicsItem* i : viewOf(panel)->scene()->items())
        if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(i); t && t->isVisible() && t->data(0).toString() == u"mark")
            out.push_back({ t->text(), t->sceneBoundingRect() });
    return out;
}

// Every mark whole inside the drawn chart, none over another.
void expectApartAndWhole(const std::vector<DrawnMark>& marks, const charts::ChartPanel& panel)
{
    // The viewport's rectangle is brought into scene coordinates, the ones the marks are kept in.
    // A mark that reaches past the visible edge then fails the contains() check.
    const QRectF scene = viewOf(panel)->mapToScene(viewOf(panel)->viewport()->rect()).boundingRect();
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_TRUE(scene.contains(marks[i].rect)) << marks[i].text.toStdString();
        for (size_t j = i + 1; j < marks.size(); ++j)
            EXPECT_FALSE(marks[i].rect.intersects(marks[j].rect))
                << marks[i].text.toStdString() << " over " << marks[j].text.toStdString();
    }
}

QStringList markTexts(const std::vector<DrawnMark>& marks)
{
    QStringList out;
    for (const DrawnMark& m : marks)
        out << m.text;
    // Sorted as text, so "100 %" comes before "12,5 %". An expected list has to be sorted the same
    // way before it is compared.
    out.sort();
    return out;
}

// The labels of the value axis of a chart as drawn.
QStringList valueAxisLabels(const charts::ChartPanel& panel)
{
    // The cast is unchecked and needs a panel that draws in a QChartView. The labels are free
    // texts of a category axis; a vertical axis of another class gives an empty list.
    auto* view = static_cast<QChartView*>(viewOf(panel));
    for (QAbstractAxis* axis : view->chart()->axes(Qt::Vertical))
        if (auto* c = qobject_cast<QCategoryAxis*>(axis))
            return c->categoriesLabels();
    return {};
}

class Charts : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
    }
    // month and year say what is paid for, paid says when. The monthly revenue goes by the day of
    // payment, the chart of fees and plans by the month paid for, so a test can set the two apart.
    // Give either a fee or a plan and leave the other empty.
    void receb(const char* month, const char* year, const QDateTime& paid, double value, const char* fee, const char* plan = "",
        const char* member = "0000000001")
    {
        db::insertRow(db(), QStringLiteral("RECEB"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(member) }, { QStringLiteral("MES"), QString::fromLatin1(month) },
                { QStringLiteral("ANO"), QString::fromLatin1(year) }, { QStringLiteral("DATA"), paid },
                { QStringLiteral("VALOR"), value }, { QStringLiteral("MODALIDADE"), QString::fromLatin1(fee) },
                { QStringLiteral("PLANO"), QString::fromLatin1(plan) } });
    }
    // A sale is worth quantity x price less the discount: 2 x 10 - 1 = 19.
    void sale(const QDateTime& when, double quantity, double price, double discount)
    {
        db::insertRow(db(), QStringLiteral("VENDAS"),
            { { QStringLiteral("DATA_VENDA"), when }, { QStringLiteral("QUANTIDADE"), quantity },
                { QStringLiteral("VALOR_UNITARIO"), price }, { QStringLiteral("DESCONTO"), discount } });
    }
    // HORA is a date-time on the fixed day 30 December 1899, and the real day stands in DATA
    // alone. Accesses with the status "S" are not counted by the charts.
    void access(const QDate& day, const QTime& time, const char* status = "L")
    {
        db::insertRow(db(), QStringLiteral("ACESSO"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000001") }, { QStringLiteral("DATA"), day },
                { QStringLiteral("HORA"), QDateTime(QDate(1899, 12, 30), time) },
                { QStringLiteral("STATUS"), QString::fromLatin1(status) } });
    }
    // Looks at the first value only, as each revenue kind is a series of one bar. A result of -1
    // means that the series is missing or has no values, while a kind without revenue is there
    // with NaN.
    static double valueOf(const charts::ChartSpec& s, const char* series)
    {
        for (const charts::ChartSeries& x : s.series)
            if (x.name == QString::fromUtf8(series))
                return x.values.value(0, -1);
        return -1;
    }
    void printAndKeep(ChartWindow& w, const char* pdf)
    {
        // Compared with the count before the click, so the helper can be used several times in one
        // test. A failed ASSERT leaves just this helper, and the calling test goes on.
        const size_t before = output->jobs.size();
        test::click(w, "BBNIMPRIME");
        ASSERT_EQ(output->jobs.size(), before + 1);
        const auto& job = output->jobs.back();
        EXPECT_FALSE(job.previewed);
        EXPECT_TRUE(job.choosePrinter);
        EXPECT_EQ(job.document.pageCount(), 1);
        EXPECT_EQ(job.document.orientation(), QPageLayout::Landscape);
        test::keepPdf(job.document, QString::fromLatin1(pdf));
    }

    GlobalsOverride state;
    ClockOverride clock { QDate(2024, 3, 2) };
    report::OutputOverride output;
};

TEST_F(Charts, MonthlyRevenuePerKind)
{
    db::insertRow(db(), QStringLiteral("MATRICULA"),
        { { QStringLiteral("MATRICULA"), QStringLiteral("0000000001") }, { QStringLiteral("VALOR_MATRICULA"), 80.0 },
            { QStringLiteral("DATA_PAGTO"), at(2020, 8, 10) } });
    sale(at(2020, 8, 11), 2, 10, 1);
    sale(at(2020, 7, 31, 23), 1, 50, 0);
    receb("08", "2020", at(2020, 8, 5), 100, "MUS");
    // A plan's month for September, paid late on 31 August, belongs to August. With the fee of 100
    // it makes the 250 expected under "Mensal", where fees and plans are added together.
    receb("09", "2020", at(2020, 8, 31, 22), 150, "", "TRI");

    auto w = std::make_unique<TFRMREGMENSAL>(db());
    test::activate(*w);
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("BBNIMPRIME"))->isEnabled());
    test::lineEdit(*w, "EDTMES")->setText(QStringLiteral("08"));
    test::lineEdit(*w, "EDTANO")->setText(QStringLiteral("2020"));
    test::click(*w, "BBNGRAFICO");
    const charts::ChartSpec& s = w->chart()->definition();
    EXPECT_EQ(s.title, QStringList({ "Faturamento 08/2020" }));
    QStringList names;
    for (const auto& x : s.series)
        names << x.name;
    EXPECT_EQ(names,
        QStringList({ "Matrícula", "Avaliação Médica", "Avaliação Funcional", "Reavaliação Funcional", "Nutricionista", "Mensal",
            "Trancamento", "Armário", "Outros Recebimentos", "Shop" }));
    EXPECT_EQ(valueOf(s, "Matrícula"), 80.0);
    EXPECT_EQ(valueOf(s, "Shop"), 19.0); // the July sale is not counted
    EXPECT_EQ(valueOf(s, "Mensal"), 250.0);
    EXPECT_TRUE(std::isnan(valueOf(s, "Trancamento")));
    test::screenshot(*w, "chart-monthly.png");
    printAndKeep(*w, "chart-monthly.pdf");
    EXPECT_TRUE(output->last().texts().contains("Faturamento 08/2020"));

    // A month "00" or a year "20" finds nothing.
    for (const auto& [month, year] : { std::pair { "00", "2020" }, std::pair { "08", "20" } }) {
        for (const RevenueKind& k : monthlyRevenue(db(), QString::fromLatin1(month), QString::fromLatin1(year)))
            EXPECT_FALSE(k.value) << month << "/" << year << " " << k.title.toStdString();
    }
}

TEST_F(Charts, YearlyRevenueBesideTheYearBefore)
{
    // SHOP is NULL on purpose: in SQL a sum with a NULL operand is NULL, so the month would lose
    // its 100 if the columns were simply added.
    db::insertRow(db(), QStringLiteral("CAIXA"),
        { { QStringLiteral("DATAABERTURA"), at(2020, 3, 15) }, { QStringLiteral("MENSAL"), 100.0 },
            { QStringLiteral("SHOP"), QVariant() } });
    db::insertRow(db(), QStringLiteral("CAIXA"),
        { { QStringLiteral("DATAABERTURA"), at(2019, 3, 2) }, { QStringLiteral("MATRICULA"), 50.0 } });
    auto w = std::make_unique<TFRMREGANUAL>(db());
    test::activate(*w);
    EXPECT_EQ(test::lineEdit(*w, "EDTANO")->text(), "2024");
    test::lineEdit(*w, "EDTANO")->setText(QStringLiteral("2020"));
    test::click(*w, "BBNGRAFICO");
    const charts::ChartSpec& s = w->chart()->definition();
    EXPECT_EQ(s.title, QStringList({ "Faturamento 2019 e 2020" }));
    ASSERT_EQ(s.series.size(), 2);
    EXPECT_EQ(s.series[0].name, "Series1");
    EXPECT_EQ(s.categories.first(), "Jan");
    EXPECT_EQ(s.categories.last(), "Dez");
    const QList<double> expected2020 { 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    const QList<double> expected2019 { 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    // The chosen year is the second series and the year before it the first. March stands at index
    // 2, with 100 from MENSAL in 2020 and 50 from MATRICULA in 2019.
    EXPECT_EQ(s.series[1].values, expected2020);
    EXPECT_EQ(s.series[0].values, expected2019);
    test::screenshot(*w, "chart-yearly.png");
    printAndKeep(*w, "chart-yearly.pdf");

    // A year that is no number is logged; nothing is drawn.
    test::LoggedErrors logged;
    test::lineEdit(*w, "EDTANO")->clear();
    test::click(*w, "BBNGRAFICO");
    EXPECT_EQ(logged.lines().size(), 1);
    EXPECT_EQ(w->chart()->definition().title, QStringList({ "Faturamento 2019 e 2020" }));
}

// Each bar of a year carries its month's share of that year's total; the
// bars stay the sums.
TEST_F(Charts, YearlyMarksAreEachMonthsShareOfItsYear)
{
    struct Case {
        std::vector<std::pair<QDate, double>> registers;
        QStringList series1, series2; // the marks of the months with registers, in month order
    };
    // Shares are taken within one year. In the first case 100 and 300 of 400 give 25 % and 75 %,
    // and the lone 200 of 2024 gives 100 %. In the second 50, 150 and 200 of 400 give 12,5 %, 37,5
    // % and 50 %.
    const Case cases[] = {
        { { { QDate(2025, 1, 10), 100 }, { QDate(2025, 2, 10), 300 }, { QDate(2024, 3, 10), 200 } }, { "100 %" },
            { "25 %", "75 %" } },
        { { { QDate(2025, 1, 10), 50 }, { QDate(2025, 2, 10), 150 }, { QDate(2025, 3, 10), 200 }, { QDate(2024, 4, 10), 80 } },
            { "100 %" }, { "12,5 %", "37,5 %", "50 %" } },
    };
    for (const Case& c : cases) {
        db().exec(QStringLiteral("DELETE FROM CAIXA"));
        for (const auto& [day, value] : c.registers)
            db::insertRow(db(), QStringLiteral("CAIXA"),
                { { QStringLiteral("DATAABERTURA"), QDateTime(day, QTime(8, 0)) }, { QStringLiteral("MENSAL"), value } });
        auto w = std::make_unique<TFRMREGANUAL>(db());
        test::activate(*w);
        test::lineEdit(*w, "EDTANO")->setText(QStringLiteral("2025"));
        test::click(*w, "BBNGRAFICO");
        const charts::ChartSpec& s = w->chart()->definition();
        ASSERT_EQ(s.series.size(), 2);
        // Values are assigned and not added, so a case may hold one register per month and year at
        // most.
        QList<double> before(12, 0), chosen(12, 0);
        for (const auto& [day, value] : c.registers)
            (day.year() == 2025 ? chosen : before)[day.month() - 1] = value;
        EXPECT_EQ(s.series[0].values, before);
        EXPECT_EQ(s.series[1].values, chosen);
        // The months without registers have 0 %.
        QStringList expected = c.series1 + c.series2;
        // Two series of twelve months give 24 marks. The first case names three of them, so 21
        // times "0 %" is added.
        for (int i = int(c.series1.size() + c.series2.size()); i < 24; ++i)
            expected << QStringLiteral("0 %");
        expected.sort();
        const std::vector<DrawnMark> marks = drawnMarks(*w->chart());
        EXPECT_EQ(markTexts(marks), expected);
        expectApartAndWhole(marks, *w->chart());
        test::screenshot(*w, "chart-yearly-shares.png");
        printAndKeep(*w, "chart-yearly-shares.pdf");
    }
}

// The revenue axes read as money does ("R$32.945,00"), the attendance bars
// carry their whole counts.
TEST_F(Charts, AxisMoneyAndWholeCounts)
{
    receb("08", "2020", at(2020, 8, 5), 32945, "MUS");
    auto monthly = std::make_unique<TFRMREGMENSAL>(db());
    test::activate(*monthly);
    test::lineEdit(*monthly, "EDTMES")->setText(QStringLiteral("08"));
    test::lineEdit(*monthly, "EDTANO")->setText(QStringLiteral("2020"));
    test::click(*monthly, "BBNGRAFICO");
    const QStringList labels = valueAxisLabels(*monthly->chart());
    ASSERT_FALSE(labels.isEmpty());
    // Groups of three digits are parted by points and two decimals follow a comma. There is no
    // space after "R$", unlike the amounts printed in the documents.
    const QRegularExpression money(QStringLiteral("^R\\$\\d{1,3}(\\.\\d{3})*,\\d\\d$"));
    for (const QString& l : labels)
        EXPECT_TRUE(money.match(l).hasMatch()) << l.toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("R$10.000,00"))) << labels.join(u' ').toStdString();
    EXPECT_TRUE(drawnMarks(*monthly->chart()).empty()); // the monthly bars carry no marks

    // Sixteen hours of four-digit counts side by side.
    reports::Attendance a;
    // Gives 1716 for hour 6 down to 1701 for hour 21; hour 7 is then raised to 1722 as the one
    // highest bar. The other eight hours stay without accesses and get no mark, which leaves the
    // 16 marks expected.
    for (int h = 6; h < 22; ++h)
        a.hours[size_t(h)] = 1722 - h;
    a.hours[7] = 1722;
    a.any = true;
    charts::ChartPanel panel(nullptr, QStringLiteral("DBCFREQUENCIADEFAULT"), QString());
    panel.resize(640, 420);
    panel.show(attendanceChart(a, HourOrder::Default, QDate(2024, 3, 1), QDate(2024, 3, 31)));
    test::activate(panel);
    const std::vector<DrawnMark> marks = drawnMarks(panel);
    ASSERT_EQ(marks.size(), 16u);
    EXPECT_TRUE(markTexts(marks).contains(QStringLiteral("1722")));
    expectApartAndWhole(marks, panel);
    test::screenshot(panel, "chart-counts.png");
}

TEST_F(Charts, AFailedQueryClosesTheRevenueWindow)
{
    auto w = std::make_unique<TFRMREGMENSAL>(db());
    test::activate(*w);
    // The table is gone for good after this test, unlike the renaming in the long count below,
    // which the test undoes itself. The fixture is told before the drop.
    test::DbTest::schemaChanged();
    db().exec(QStringLiteral("DROP TABLE VENDAS"));
    test::LoggedErrors logged;
    test::click(*w, "BBNGRAFICO");
    test::settle();
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().at(0).text, "Gravando na tabela !");
    EXPECT_EQ(messages().shown().at(0).detail, "Banco de Dados");
    // The window is closed but not deleted: the unique_ptr still owns it, so its button can be
    // read after settle().
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("BBNIMPRIME"))->isEnabled());
}

TEST_F(Charts, MembersPerFeeAndPlanLength)
{
    db::insertRow(db(), QStringLiteral("PLANOS"),
        { { QStringLiteral("CODIGO"), QStringLiteral("MEN") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MENSAL") },
            { QStringLiteral("MESES"), 1 } });
    // One member pays a fee and another a plan of one month, each for three months. Both slices
    // are named "1" after the length in months and hold 3, so paid months are counted and not
    // members. The plan XXX is not in PLANOS, and month 04 lies after the period; neither is
    // counted.
    for (const char* month : { "01", "02", "03" }) {
        receb(month, "2024", at(2024, 1, 5), 100, "MUS");
        receb(month, "2024", at(2024, 1, 5), 90, "", "MEN", "0000000002");
    }
    receb("02", "2024", at(2024, 1, 5), 90, "", "XXX", "0000000003"); // no such plan
    receb("04", "2024", at(2024, 1, 5), 100, "MUS"); // after the period
    auto w = std::make_unique<TFRMREGMENSALPLANO>(db());
    test::activate(*w);
    EXPECT_EQ(test::lineEdit(*w, "EDTDATAINICIAL")->text(), "03/2024");
    test::lineEdit(*w, "EDTDATAINICIAL")->setText(QStringLiteral("01/2024"));
    test::click(*w, "BBNGRAFICO");
    const charts::ChartSpec& s = w->chart()->definition();
    EXPECT_EQ(s.title, QStringList({ "Total Alunos por Mensalidade / Planos - Período 01/2024 à 03/2024" }));
    ASSERT_EQ(s.series.size(), 2); // equal counts stay two slices
    for (const auto& slice : s.series) {
        EXPECT_EQ(slice.name, "1");
        EXPECT_EQ(slice.values, QList<double>({ 3 }));
    }
    EXPECT_EQ(s.legendTitle, "Mês(es)");
    test::screenshot(*w, "chart-feeplan.png");

    // A year's period: the legend's title stands over its lines, clear of the chart's title.
    test::lineEdit(*w, "EDTDATAINICIAL")->setText(QStringLiteral("01/2025"));
    test::lineEdit(*w, "EDTDATAFINAL")->setText(QStringLiteral("12/2025"));
    test::click(*w, "BBNGRAFICO");
    QRectF title, legendTitle;
    for (QGraphicsItem* i : viewOf(*w->chart())->scene()->items()) {
        if (auto* t = dynamic_cast<QGraphicsTextItem*>(i);
            t && t->toPlainText().startsWith(QStringLiteral("Total Alunos por Mensalidade")))
            title = t->sceneBoundingRect();
        if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(i); t && t->text() == u"Mês(es)")
            legendTitle = t->sceneBoundingRect();
    }
    // Both texts must have been found first: an empty rectangle intersects nothing, so the last
    // check would pass without a title or a legend.
    ASSERT_FALSE(title.isEmpty());
    ASSERT_FALSE(legendTitle.isEmpty());
    EXPECT_FALSE(title.intersects(legendTitle));
    test::screenshot(*w, "chart-feeplan-year.png");
    printAndKeep(*w, "chart-feeplan.pdf");

    // An empty period gives the one fee slice of 0.
    const QList<MonthsSlice> none = membersPerFeeAndPlan(db(), QDate(2023, 1, 1), QDate(2023, 2, 1));
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].months, 1);
    EXPECT_EQ(none[0].total, 0);

    // A final month before the initial one is refused.
    test::lineEdit(*w, "EDTDATAFINAL")->setText(QStringLiteral("12/2023"));
    test::click(*w, "BBNGRAFICO");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().at(0).detail, "Final menor que inicial");
}

class Attendance : public Charts {
protected:
    std::unique_ptr<TFRMREGFREQUENCIA> open(bool weekday, db::Connection* c = nullptr)
    {
        auto w = std::make_unique<TFRMREGFREQUENCIA>(c ? *c : db(), weekday);
        // ABRE_TABELAS() has to succeed before the window can count. The check is an EXPECT
        // because an ASSERT needs a function that returns nothing.
        EXPECT_TRUE(w->ABRE_TABELAS());
        test::activate(*w);
        return w;
    }
    static void period(QWidget& w, const char* first, const char* last)
    {
        test::lineEdit(w, "EDTDATAINICIAL")->setText(QString::fromLatin1(first));
        test::lineEdit(w, "EDTDATAFINAL")->setText(QString::fromLatin1(last));
    }
};

TEST_F(Attendance, HoursOfADayAndTheOrders)
{
    // Two accesses fall in hour 23 and one in hour 0; the one at 10:00 has the status "S" and is
    // left out. So the total is 3 and the categories are "00" and "23", without "10".
    access(QDate(2024, 3, 2), QTime(23, 59));
    access(QDate(2024, 3, 2), QTime(0, 0));
    access(QDate(2024, 3, 2), QTime(23, 10));
    access(QDate(2024, 3, 2), QTime(10, 0), "S");
    auto w = open(false);
    period(*w, "02/03/2024", "02/03/2024");
    test::click(*w, "BBNGRAFICO");
    const charts::ChartSpec& s = w->chart()->definition();
    EXPECT_EQ(w->chart()->objectName(), "DBCFREQUENCIADEFAULT");
    EXPECT_EQ(s.title, QStringList({ "Frequência (Quantidade X Hora) - Data 02/03/2024", "Total Alunos 3" }));
    EXPECT_EQ(s.categories, QStringList({ "00", "23" }));
    EXPECT_EQ(test::queryRows(db(), QStringLiteral("SELECT HORA, QUANTIDADE FROM TempFrequencia ORDER BY HORA")),
        QStringList({ "0|1", "23|2" }));
    test::screenshot(*w, "chart-frequency.png");

    // Another order shows its chart without a statement.
    auto choose = [&] { w->findChild<ui::RadioGroup*>(QStringLiteral("RGORDER"))->setIndex(2); };
    // The statements can be listed on SQLite only, where the change of order must cause none. On
    // the other engine the order is just changed, so that the checks below hold for both.
    if (engine() == db::Engine::SQLite)
        EXPECT_TRUE(test::sqliteStatements(db(), choose).isEmpty());
    else
        choose();
    EXPECT_EQ(w->chart()->objectName(), "DBCFREQUENCIADECRESCENTE");
    EXPECT_EQ(w->chart()->definition().categories, QStringList({ "23", "00" }));
    printAndKeep(*w, "chart-frequency.pdf");

    // A period without accesses.
    period(*w, "03/03/2024", "04/03/2024");
    test::click(*w, "BBNGRAFICO");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().at(0).text, "Nenhum resultado encontrado !");
    EXPECT_EQ(w->chart()->definition().categories, QStringList({ "23", "00" }));
}

// The window's scratch table goes with a session the server ends (or the
// heartbeat's reconnection makes again): the next chart has it all the same.
TEST_F(Attendance, AChartOnASessionMadeAgainHasTheWindowsTable)
{
    access(QDate(2024, 3, 2), QTime(10, 0));
    auto w = open(false);
    period(*w, "02/03/2024", "02/03/2024");
    // A session is ended from outside, so a second connection is needed for it. Messages from the
    // loss itself are cleared, and the click must then rebuild the scratch table and count without
    // a new one.
    auto watching = openConnection(QStringLiteral("watching"));
    ASSERT_TRUE(test::endSession(db(), *watching));
    messages().clear();
    test::click(*w, "BBNGRAFICO");
    EXPECT_EQ(messages().texts(), QStringList());
    EXPECT_EQ(w->chart()->definition().categories, QStringList({ "10" }));
}

// A day with accesses in every hour: each hour's line of the legend stands
// whole in the window, none over another.
TEST_F(Attendance, EveryHoursLegendLineIsWhole)
{
    for (int h = 0; h < 24; ++h)
        access(QDate(2024, 3, 2), QTime(h, 30));
    auto w = open(false);
    period(*w, "02/03/2024", "02/03/2024");
    test::click(*w, "BBNGRAFICO");
    test::settle();
    test::screenshot(*w, "chart-frequency-24.png");
    QGraphicsView* view = viewOf(*w->chart());
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    QStringList whole;
    std::vector<QRectF> lines;
    for (QGraphicsItem* i : view->scene()->items()) {
        // The legend's lines as Qt's legend draws them, or as the chart's own.
        QString text;
        if (auto* t = dynamic_cast<QGraphicsTextItem*>(i))
            text = t->toPlainText();
        else if (auto* s = dynamic_cast<QGraphicsSimpleTextItem*>(i))
            text = s->text();
        // The legend's lines are the visible texts that end in a percent sign; titles and axis
        // labels fall out here.
        if (!i->isVisible() || !text.endsWith(u'%'))
            continue;
        const QRectF r = i->sceneBoundingRect();
        // A line that is not wholly in view is skipped instead of reported. Its hour is then
        // missing from whole, and the comparison with all 24 hours at the end fails.
        if (!shown.contains(r))
            continue;
        for (const QRectF& other : lines)
            EXPECT_FALSE(r.intersects(other)) << text.toStdString();
        lines.push_back(r);
        whole << text.left(2);
    }
    whole.sort();
    QStringList hours;
    for (int h = 0; h < 24; ++h)
        hours << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(whole, hours);
    printAndKeep(*w, "chart-frequency-24.pdf");
}

TEST_F(Attendance, OneWeekdayOfThePeriodAndTwoDesksAtOnce)
{
    access(QDate(2024, 3, 2), QTime(23, 59)); // a Saturday
    access(QDate(2024, 3, 2), QTime(0, 0));
    access(QDate(2024, 3, 4), QTime(8, 0)); // a Monday
    auto w = open(true);
    auto other = openConnection();
    auto second = open(true, other.get());
    period(*w, "01/03/2024", "05/03/2024");
    // The list starts with Monday at 0, so 5 is Saturday and 2 Wednesday. Friday 1 to Tuesday 5
    // March holds one Saturday with two accesses, but no Wednesday, hence the total of 0 further
    // down.
    w->findChild<ui::RadioGroup*>(QStringLiteral("RGDIASEMANA"))->setIndex(5);
    test::click(*w, "BBNGRAFICO");
    EXPECT_EQ(w->chart()->definition().title,
        QStringList({ "Frequência (Quantidade X Hora) - Período 01/03/2024 à 05/03/2024 - Sábado", "Total Alunos 2" }));
    test::screenshot(*w, "chart-weekday.png");

    w->findChild<ui::RadioGroup*>(QStringLiteral("RGDIASEMANA"))->setIndex(2);
    // Another weekday alone takes the old figures away and leaves the bare title until the chart
    // is made again, so no chart stands under a weekday it was not counted for.
    EXPECT_EQ(w->chart()->definition().title, QStringList({ "Frequência (Quantidade X Hora)" }));
    test::click(*w, "BBNGRAFICO");
    EXPECT_EQ(w->chart()->definition().title,
        QStringList({ "Frequência (Quantidade X Hora) - Período 01/03/2024 à 05/03/2024 - Quata", "Total Alunos 0" }));
    EXPECT_TRUE(w->chart()->definition().series.isEmpty());

    // The other desk's table is its own.
    period(*second, "04/03/2024", "04/03/2024");
    // The second window counts the Monday access of hour 8 into the table of its own connection.
    // The first connection's table stays empty from its Wednesday count, although both tables have
    // the same name.
    test::click(*second, "BBNGRAFICO");
    EXPECT_EQ(test::queryRows(*other, QStringLiteral("SELECT HORA, QUANTIDADE FROM TempFrequencia")), QStringList({ "8|1" }));
    EXPECT_EQ(test::queryRows(db(), QStringLiteral("SELECT HORA, QUANTIDADE FROM TempFrequencia")), QStringList());
    second.reset();
    // Closing the window drops its table while the connection stays open.
    EXPECT_FALSE(other->dialect().scratchTableExists(*other, kFrequencyTable));
}

// Counting years of accesses takes seconds (here: more accesses than a
// desk counts in hours, counted out by a view in the table's place, on
// SQLite; the table held by another desk on PostgreSQL): the chart's box
// comes and its Cancela stops the count, the chart as it was.
TEST_F(Attendance, ALongCountShowsItsBoxAndStopsAtCancela)
{
    access(QDate(2024, 3, 2), QTime(10, 30));
    std::unique_ptr<db::Connection> other;
    // Declared after the connection, so it is destroyed first and the transaction ends while its
    // connection still exists.
    std::optional<db::Transaction> holding;
    // Either branch makes the same statement of the window endless. On SQLite a view with the
    // table's name and columns multiplies the one access by 500 billion rows; on PostgreSQL an
    // ACCESS EXCLUSIVE lock makes even a plain SELECT wait until the other transaction ends.
    if (engine() == db::Engine::SQLite) {
        db().exec(QStringLiteral("ALTER TABLE ACESSO RENAME TO ACESSO_UM"));
        // A count that would run for hours.
        db().exec(QStringLiteral("CREATE VIEW ACESSO AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r "
                                 "WHERE n < 500000000000) SELECT a.MATRICULA, a.DATA, a.HORA, a.STATUS FROM ACESSO_UM a, r"));
    } else {
        other = openConnection(QStringLiteral("deskB"));
        holding.emplace(*other, QStringLiteral("ACESSO"));
        other->exec(QStringLiteral("LOCK TABLE ACESSO IN ACCESS EXCLUSIVE MODE"));
    }
    auto w = open(false);
    period(*w, "01/01/2020", "31/12/2024");
    bool shown = false;
    {
        // Called when the box comes up; returning true presses Cancela. Without that answer the
        // click below would not come back, as the count runs inside it.
        test::ProgressBoxWatch box([&](const QString&) {
            shown = true;
            return true;
        });
        test::click(*w, "BBNGRAFICO");
    }
    holding.reset();
    // The view has to go first, because the table takes its name back. All this comes before the
    // ASSERT, which would leave the test and keep the endless view in the table's place.
    if (engine() == db::Engine::SQLite) {
        db().exec(QStringLiteral("DROP VIEW ACESSO"));
        db().exec(QStringLiteral("ALTER TABLE ACESSO_UM RENAME TO ACESSO"));
    }
    ASSERT_TRUE(shown) << "no box while the accesses were counted";
    // Only Cancela ends a count that would run for hours, or a wait the
    // other desk never ends short of a limit, which would have been told.
    EXPECT_FALSE(w->chart()->hasChart());
    EXPECT_EQ(messages().texts(), QStringList());
}

} // namespace

} // namespace charts_dbtest
