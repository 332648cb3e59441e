/*
 * Checks how a report made of bands is laid out on pages. Each test configures a Report, feeds it
 * rows held in memory and inspects the resulting Document, through its text dump, the texts of one
 * band or the rectangles of its items; the last test sends the pages to a sink instead. The
 * helpers at the top build product rows and filter items by page and band. Listing tests run with
 * a fixed clock and academy name, because both appear in the page header. Positions are in
 * millimetres from the page corner, so many expected values follow from adding margins and band
 * heights.
 */
#include "core/clock.h"
#include "core/globals.h"
#include "core/money.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "productlisting.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

// Its own namespace: the folder's test files are compiled together.
namespace layout_test {

namespace {

using namespace qv::report;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

const QStringList kProductColumns { "CODIGO", "DESCRICAO", "ULTIMO_CUSTO", "PRECO_VENDA", "SALDO", "GRUPO", "GRUPODESCRICAO" };

// Product rows, `count` per group, codes numbered through; price = 2.25 x code.
ListRows products(const QList<QPair<QString, int>>& groups)
{
    QList<QVariantList> rows;
    // Not reset between groups: after a first group of 3 rows the second one starts at code 4.
    // Tests use this to tell from a code how many rows came before.
    int code = 0;
    for (const auto& [group, count] : groups)
        for (int i = 0; i < count; ++i) {
            ++code;
            // Code 4 gives "0000000000004", "PRODUTO 4", cost 6.0 and price 9.0. The balance is
            // the code itself for odd codes and NULL for even ones, so listings meet both.
            rows.append({ QStringLiteral("%1").arg(code, 13, 10, QChar(u'0')), QStringLiteral("PRODUTO %1").arg(code), 1.5 * code,
                2.25 * code, code % 2 ? QVariant(double(code)) : QVariant(), group, QStringLiteral("GRUPO ") + group });
        }
    return ListRows(kProductColumns, rows);
}

// One line per item: page, band, kind, name after a # if it has one, then left, top and size, then
// the text in quotes. Pages count from 1 in the dump but from 0 in Document::page, so "2 detail"
// belongs to page(1).
QStringList dumpLines(const Document& d)
{
    return d.dump().split(u'\n', Qt::SkipEmptyParts);
}

// The bands of a page in printing order, a band printed twice in a row counted once.
QStringList bandsOfPage(const Document& d, int page, const QStringList& skip = {})
{
    QStringList out;
    QString last;
    for (const Item& item : d.page(page).items) {
        if (item.band == last)
            continue;
        // Set before the skip test, so a skipped band also ends a run: detail, a skipped band and
        // detail again would list detail twice.
        last = item.band;
        if (!skip.contains(item.band))
            out << item.band;
    }
    return out;
}

// Leaves out frames and pictures and keeps the order of the page's items, so ElementsAre also
// checks the printing order. The page counts from 0.
QStringList textsOfBand(const Document& d, int page, const QString& band)
{
    QStringList out;
    for (const Item& item : d.page(page).items)
        if (item.band == band && item.kind == Item::Kind::Text)
            out << item.text;
    return out;
}

// Returns pointers to the document's own items, so the Document must outlive the result and must
// not be a temporary.
std::vector<const Item*> itemsOfBand(const Document& d, int page, const QString& band, Item::Kind kind)
{
    std::vector<const Item*> out;
    for (const Item& item : d.page(page).items)
        if (item.band == band && item.kind == kind)
            out.push_back(&item);
    return out;
}

class ListingTest : public ::testing::Test {
protected:
    qv::GlobalsOverride globals;
    // The source of "Data : 05/03/2024" and "Hora : 14:30:15" in the page headers; change it and
    // those expected lines change too.
    qv::ClockOverride clock { QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)) };
    // Runs after the members are constructed, so the name is set while the override of the globals
    // is already in place.
    void SetUp() override { qv::globals().NOME_ACADEMIA = "ACADEMIA CORPO LEVE"; }
};

TEST_F(ListingTest, GroupedListingWithContinuationCountsAndPageNumbers)
{
    auto report = qv::test::productListing(QStringLiteral("0000000000001"), QStringLiteral("0000000000065"));
    // Codes run from 1 to 65 over the three groups: 1 to 3, 4 to 63, then 64 and 65.
    ListRows rows = products({ { "01", 3 }, { "02", 60 }, { "03", 2 } });
    const Document doc = report->layout(rows);
    const QStringList lines = dumpLines(doc);

    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_THAT(lines, Contains("1 pageHeader text #QRLBLTITULO (10.0,10.0 190.0x7.0) \"Consulta de Produtos\""));
    EXPECT_THAT(lines, Contains("1 pageHeader text #QRLBLACADEMIA (10.0,18.0 190.0x5.0) \"ACADEMIA CORPO LEVE\""));
    // The range reads "first à last" on one line: each part starts where the one before it ends.
    const auto rangeItem = [&doc](const QString& name) { return doc.find(name).front()->rect; };
    const QRectF first = rangeItem(QStringLiteral("QRLBLINICIAL"));
    const QRectF last = rangeItem(QStringLiteral("QRLBLFINAL"));
    EXPECT_EQ(first.topLeft(), QPointF(10, 24));
    // The width depends on the font's measurements, so this position and the ones that follow from
    // it are computed from the measured text rather than written as fixed numbers.
    EXPECT_DOUBLE_EQ(first.width(), textWidth(QStringLiteral("0000000000001"), Style()) + 1);
    EXPECT_THAT(lines, Contains(QStringLiteral("1 pageHeader text (%1,24.0 5.0x5.0) \"à\"").arg(first.right(), 0, 'f', 1)));
    EXPECT_DOUBLE_EQ(last.left(), first.right() + 5);
    EXPECT_EQ(doc.find(QStringLiteral("QRLBLFINAL")).front()->text, QStringLiteral("0000000000065"));
    EXPECT_THAT(lines, Contains("2 pageHeader text (140.0,24.0 60.0x5.0) \"Data : 05/03/2024\""));
    EXPECT_THAT(lines, Contains("2 pageHeader text (140.0,29.0 60.0x5.0) \"Hora : 14:30:15\""));
    EXPECT_THAT(textsOfBand(doc, 1, "columnHeader"), ElementsAre("Código", "Produto", "Útimo Custo", "Preço de Venda", "Saldo"));

    // A group header takes 6 mm, a row 5 and a group footer 7, with the footer's text 1 mm down.
    // Group 01 therefore has its header at 41, rows at 47, 52 and 57, its count at 62 + 1 = 63,
    // and the next header at 62 + 7 = 69.
    EXPECT_THAT(lines, Contains("1 groupHeader:GRUPO text (10.0,41.0 190.0x5.0) \"Grupo : 01 GRUPO 01\""));
    EXPECT_THAT(lines, Contains("1 detail text (10.0,47.0 30.0x5.0) \"0000000000001\""));
    EXPECT_THAT(lines, Contains("1 detail text (140.0,47.0 28.0x5.0) \"2,25\""));
    EXPECT_THAT(lines, Contains("1 groupFooter:GRUPO text (160.0,63.0 20.0x5.0) \"3\""));

    // Group 02 starts on page 1 and goes on under its continuation line on page 2:
    // 41 of its rows fit between 75 and 280 mm, the other 19 follow.
    EXPECT_THAT(lines, Contains("1 groupHeader:GRUPO text (10.0,69.0 190.0x5.0) \"Grupo : 02 GRUPO 02\""));
    // Code 44 is 3 rows of group 01 plus 41 of group 02. Its row ends at 280, and one more would
    // need to reach 285.
    EXPECT_THAT(lines, Contains("1 detail text (10.0,275.0 30.0x5.0) \"0000000000044\""));
    EXPECT_THAT(textsOfBand(doc, 0, "continuation:GRUPO"), ElementsAre());
    EXPECT_THAT(lines, Contains("2 continuation:GRUPO text (10.0,41.0 190.0x5.0) \"Grupo : 02 GRUPO 02    cont.\""));
    EXPECT_THAT(lines, Contains("2 detail text (10.0,47.0 30.0x5.0) \"0000000000045\""));
    // The 19 rows left over end at 47 + 19 x 5 = 142, and the count stands 1 mm lower. It shows
    // 60, not 19: a group's count runs on across the page break.
    EXPECT_THAT(lines, Contains("2 groupFooter:GRUPO text (160.0,143.0 20.0x5.0) \"60\""));
    EXPECT_THAT(lines, Contains("2 groupHeader:GRUPO text (10.0,149.0 190.0x5.0) \"Grupo : 03 GRUPO 03\""));
    EXPECT_THAT(lines, Contains("2 groupFooter:GRUPO text (160.0,166.0 20.0x5.0) \"2\""));

    EXPECT_THAT(lines, Contains("1 pageFooter text (140.0,282.0 60.0x5.0) \"Página: 1\""));
    EXPECT_THAT(lines, Contains("2 pageFooter text (140.0,282.0 60.0x5.0) \"Página: 2\""));
}

// Where the page break falls decides whether page 2 opens with the
// continuation line: only while the group is still open.
TEST_F(ListingTest, ContinuationOnlyWhileTheGroupGoesOn)
{
    // These bands are left out of the comparison so that each case lists only what the groups put
    // on the page.
    const QStringList headers { "pageHeader", "columnHeader", "pageFooter" };
    // Rows start at 47 and nothing above the page footer may pass 281. With 45 rows group A ends
    // at 47 + 225 = 272, and its footer at 279. With 46 the rows end at 277 and the footer would
    // reach 284, so the footer alone moves to page 2.
    const struct {
        int rowsOfFirstGroup;
        QStringList page2;
    } cases[] = {
        // A's footer ends 2 mm above the foot; B's header and first row need 11.
        { 45, { "groupHeader:GRUPO", "detail", "groupFooter:GRUPO" } },
        // Room for B's header alone (7 mm): it moves on with its first row.
        { 44, { "groupHeader:GRUPO", "detail", "groupFooter:GRUPO" } },
        // A's footer no longer fits: A goes on, so its continuation heads the footer.
        { 46, { "continuation:GRUPO", "groupFooter:GRUPO", "groupHeader:GRUPO", "detail", "groupFooter:GRUPO" } },
        // A's rows run over.
        { 50, { "continuation:GRUPO", "detail", "groupFooter:GRUPO", "groupHeader:GRUPO", "detail", "groupFooter:GRUPO" } },
    };
    for (const auto& c : cases) {
        auto report = qv::test::productListing("1", "9");
        // The second group has a single row, so its header, row and footer stay together on page 2
        // in all four cases.
        ListRows rows = products({ { "01", c.rowsOfFirstGroup }, { "02", 1 } });
        const Document doc = report->layout(rows);
        // Has to stop the test here, because the checks below read page(1).
        ASSERT_EQ(doc.pageCount(), 2) << c.rowsOfFirstGroup;
        EXPECT_EQ(bandsOfPage(doc, 1, headers), c.page2) << c.rowsOfFirstGroup;
        EXPECT_THAT(bandsOfPage(doc, 0, headers), Not(Contains("continuation:GRUPO")));
        if (c.page2.first() == "continuation:GRUPO")
            EXPECT_THAT(textsOfBand(doc, 1, "continuation:GRUPO"), ElementsAre("Grupo : 01 GRUPO 01    cont."));
        else
            EXPECT_THAT(textsOfBand(doc, 1, "groupHeader:GRUPO"), ElementsAre("Grupo : 02 GRUPO 02"));
    }
}

TEST_F(ListingTest, TotalsCoverTheirGroupPageOrReport)
{
    auto report = qv::test::productListing("1", "9");
    // Asking for the group and its footer again reaches the ones the listing already has: the sum
    // is added behind the existing label and count. For group 01 it is 2.25 x (1 + 2 + 3) = 13.50.
    report->group("GRUPO").footer(7).sum(0, 1, 30, 5, "PRECO_VENDA").mask("#,##0.00");
    // In the page footer a count covers the rows of that page only: 3 + 41 = 44 on the first, 19 +
    // 2 = 21 on the second.
    report->pageFooter(6).count(0, 0, 20, 5);
    // %1 is the page and %2 the number of pages, which the first page also has to show although it
    // is filled before the last one.
    report->pageFooter(6).pageNumber(30, 0, 20, 5, "%1 / %2");
    Band& summary = report->summary(6);
    summary.count(0, 0, 20, 5);
    summary.sum(30, 0, 30, 5, "PRECO_VENDA").mask("#,##0.00");
    // In the summary firstRow is the first row of the whole report, not of the last group or page.
    summary.expr(70, 0, 30, 5, [](const Context& c) { return c.firstRow().text("CODIGO"); });
    ListRows rows = products({ { "01", 3 }, { "02", 60 }, { "03", 2 } });
    const Document doc = report->layout(rows);

    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_THAT(textsOfBand(doc, 0, "groupFooter:GRUPO"), ElementsAre("Total de Produtos : ", "3", "13,50"));
    EXPECT_THAT(textsOfBand(doc, 0, "pageFooter"), ElementsAre("Página: 1", "44", "1 / 2"));
    EXPECT_THAT(textsOfBand(doc, 1, "pageFooter"), ElementsAre("Página: 2", "21", "2 / 2"));
    // 2.25 x (1 + ... + 65)
    EXPECT_THAT(textsOfBand(doc, 1, "summary"), ElementsAre("65", "4.826,25", "0000000000001"));
}

// A query listing with a criterion instead of a range, and a column the
// settings leave out.
TEST_F(ListingTest, CriterionListingWithoutALeftOutColumn)
{
    Report r("Consulta de Atividades");
    listingPage(r, "Todas");
    // Stands for the setting that hides the column. The rows still carry VALOR, since a source may
    // hold columns that no band prints.
    const bool valueShown = false;
    QList<Column> columns { { "Código", "CODIGO", 20 }, { "Atividade", "DESCRICAO", 80 } };
    if (valueShown)
        columns.append({ "Valor", "VALOR", 30, Qt::AlignRight, "#,##0.00" });
    listingColumns(r, columns);
    ListRows rows({ "CODIGO", "DESCRICAO", "VALOR" }, { { "01", "NATAÇÃO", 120.0 } });
    const Document doc = r.layout(rows);
    const QStringList lines = dumpLines(doc);
    EXPECT_THAT(lines, Contains("1 pageHeader text #QRLBLCRITERIO (10.0,24.0 128.0x5.0) \"Todas\""));
    EXPECT_THAT(textsOfBand(doc, 0, "columnHeader"), ElementsAre("Código", "Atividade"));
    // The second column starts at 10 + 20 + 2 = 32: the margin, the first column's width and a gap
    // of 2 mm. Without a group the rows begin directly at 41.
    EXPECT_THAT(lines, Contains("1 detail text (32.0,41.0 80.0x5.0) \"NATAÇÃO\""));
    EXPECT_THAT(textsOfBand(doc, 0, "detail"), ElementsAre("01", "NATAÇÃO"));
}

TEST_F(ListingTest, EmptyReportPrintsItsHeadersOnOnePage)
{
    auto report = qv::test::productListing("", "");
    report->summary(6).count(0, 0, 30, 5).mask("###0");
    // PRECO_VENDA and other columns the listing prints are missing here without an error, because
    // fields are looked up only when a row is printed.
    ListRows rows({ "CODIGO", "GRUPO" }, {});
    const Document doc = report->layout(rows);
    ASSERT_EQ(doc.pageCount(), 1);
    // No group header or footer appears without rows, but the summary does, and it comes before
    // the page footer.
    EXPECT_EQ(bandsOfPage(doc, 0), (QStringList { "pageHeader", "columnHeader", "summary", "pageFooter" }));
    // A count over no rows is 0, and the last place of the mask "###0" prints that 0 instead of a
    // blank.
    EXPECT_THAT(textsOfBand(doc, 0, "summary"), ElementsAre("0"));
    EXPECT_THAT(textsOfBand(doc, 0, "pageFooter"), ElementsAre("Página: 1"));
}

TEST(Layout, NestedGroupsCloseInnermostFirst)
{
    Report r("x");
    // The order of the group calls sets the nesting, the first being the outermost. This reference
    // is used after the second call, so adding a group must not move the ones already there.
    Group& outer = r.group("A");
    Group& inner = r.group("B");
    outer.header(5).field(0, 0, 10, 5, "A");
    inner.header(5).field(0, 0, 10, 5, "B");
    r.detail(5).field(0, 0, 10, 5, "N");
    inner.footer(5).count(0, 0, 10, 5);
    outer.footer(5).count(0, 0, 10, 5);
    // Row by row: headers a and x, then 1. The change to y closes x with count 1. Rows 2 and 3
    // follow, then b closes y with 2 and a with 3. Row 4 opens b and y again, and the end closes
    // both with 1 each.
    ListRows rows({ "A", "B", "N" }, { { "a", "x", 1 }, { "a", "y", 2 }, { "a", "y", 3 }, { "b", "y", 4 } });
    const Document doc = r.layout(rows);
    // An outer change closes the inner group even when its own key stays "y".
    EXPECT_EQ(doc.texts(), (QStringList { "a", "x", "1", "1", "y", "2", "3", "2", "3", "b", "y", "4", "1", "1" }));
}

TEST(Layout, ValuesAreFormattedAsTheSystemShowsThem)
{
    // Each case gives a raw value, the options set on its field and the text expected. Values that
    // carry their type, such as a QDate or Money, need no option, while a date held as text
    // becomes 05/03/2024 only through date().
    const struct {
        QVariant value;
        std::function<void(Element&)> options;
        QString shown;
    } cases[] = {
        { 1234.5, [](Element& e) { e.mask("#,##0.00"); }, "1.234,50" },
        { QVariant::fromValue(qv::Money::fromCents(123456)), [](Element& e) { e.mask("R$ ###,###,##0.00"); }, "R$ 1.234,56" },
        { QVariant::fromValue(qv::Money::fromCents(-123456)), [](Element&) {}, "-R$ 1.234,56" },
        { "1234.5", [](Element& e) { e.mask("#,##0.00"); }, "1.234,50" }, // NUMERIC as text
        { 7, [](Element& e) { e.mask("###0"); }, "7" },
        { QVariant(), [](Element& e) { e.mask("#,##0.00"); }, "" },
        { "2024-03-05", [](Element& e) { e.date(); }, "05/03/2024" },
        { QDate(2024, 3, 5), [](Element&) {}, "05/03/2024" },
        { "08:30:00", [](Element& e) { e.time(); }, "08:30" },
        { QDateTime(QDate(2024, 3, 5), QTime(8, 30)), [](Element& e) { e.time(); }, "08:30" },
        { 2.5, [](Element&) {}, "2,5" },
        { 7, [](Element&) {}, "7" },
        { "ÁGUA", [](Element&) {}, "ÁGUA" },
    };
    for (const auto& c : cases) {
        Report r("x");
        c.options(r.detail(5).field(0, 0, 50, 5, "V"));
        ListRows rows({ "V" }, { { c.value } });
        // A NULL value still produces a text item, an empty one, so even that case expects a list
        // of one entry.
        EXPECT_EQ(r.layout(rows).texts(), QStringList { c.shown }) << c.value.toString().toStdString();
    }
}

TEST(Layout, TotalsAreExactDecimals)
{
    Report r("x");
    // Registers the column for totals. The sum is asked for inside a lambda, where the layout
    // cannot see it beforehand, and without this line c.sum would throw, as the test of
    // configuration mistakes shows.
    r.total("V");
    // Prints the outcome of an exact comparison, "1" or "0". Printing the sum itself could round a
    // small binary error away and hide it.
    r.summary(5).expr(0, 0, 50, 5, [](const Context& c) { return QString::number(c.sum("V").toDouble() == 1.0); });
    QList<QVariantList> ten;
    for (int i = 0; i < 10; ++i)
        ten.append(QVariantList { 0.1 }); // ten times 0.1 is not 1 in binary floating point
    ListRows rows({ "V" }, ten);
    EXPECT_EQ(r.layout(rows).texts(), QStringList { "1" });
}

TEST(Layout, ConditionsLeaveBandsAndElementsOut)
{
    // The closing summary only when the day's last register is closed; its
    // opening balance from the day's first row.
    for (const bool closed : { true, false }) {
        Report r("Conferência");
        Band& d = r.detail(5);
        d.field(0, 0, 20, 5, "SALDO_INICIAL");
        // A hidden field leaves no item at all, so the values 1 and 2 must be absent from the
        // expected texts.
        d.field(30, 0, 20, 5, "VALOR").visible(false);
        // Tested again for each row: 10 is not above 15 and gets no label, 20 does.
        d.label(60, 0, 20, 5, "alto").printIf([](const Context& c) { return c.value("SALDO_INICIAL").toInt() > 15; });
        // In the summary c.row() is the last row read, so TERMINO of the second row decides. The
        // condition applies to the whole band, while the text takes the opening balance 10 from
        // firstRow.
        r.summary(5).printIf([](const Context& c) { return c.row().flag("TERMINO"); }).expr(0, 0, 40, 5, [](const Context& c) {
            return "TOTAL " + c.firstRow().text("SALDO_INICIAL");
        });
        ListRows rows({ "SALDO_INICIAL", "VALOR", "TERMINO" }, { { 10, 1, 1 }, { 20, 2, closed ? 1 : 0 } });
        const QStringList expected = closed ? QStringList { "10", "20", "alto", "TOTAL 10" } : QStringList { "10", "20", "alto" };
        EXPECT_EQ(r.layout(rows).texts(), expected);
    }
}

TEST(Layout, MistakesInAConfigurationAreNotPrintedAsBlanks)
{
    Report r("x");
    r.detail(5).field(0, 0, 10, 5, "NOEXISTE");
    ListRows rows({ "CODIGO" }, { { "01" } });
    // The unknown column is reported when the report is laid out, not when the field is added,
    // because only then are the row's columns known.
    EXPECT_THROW(r.layout(rows), std::out_of_range);

    Report s("x");
    // No total was registered for VALOR, although the column exists in the rows, so the sum cannot
    // be given and the layout throws.
    s.summary(5).expr(0, 0, 10, 5, [](const Context& c) { return QString::number(c.sum("VALOR").toDouble()); });
    ListRows more({ "VALOR" }, { { 1 } });
    EXPECT_THROW(s.layout(more), std::logic_error);
}

TEST(Layout, StretchingTextGrowsItsBandAndFrame)
{
    Report r("x");
    Band& d = r.detail(8);
    // The frame follows the final height of the band. It is added before the stretching text, so
    // that height is not yet known when it is configured.
    d.rect(0, 0, 190, 8).growWithBand();
    d.field(0, 2, 40, 5, "OBS").stretch();
    d.field(100, 2, 20, 5, "N");
    const QString three = "primeira linha\nsegunda linha\nterceira linha";
    ListRows rows({ "OBS", "N" }, { { three, 1 }, { "curta", 2 } });
    const Document doc = r.layout(rows);

    // Wrapped with the same style and width as the OBS field, so the expected height uses the real
    // line height of the font in use.
    const WrappedText wrapped = wrapText(three, r.defaultStyle(), 40);
    ASSERT_EQ(wrapped.lines.size(), 3);
    // The band grows by what the text needs beyond its 5 mm, and never shrinks. At a line height
    // of 4, for instance, it would be 8 + (12 - 5) = 15.
    const double grown = 8 + qMax(0.0, 3 * wrapped.lineHeight - 5);
    // Two texts per row in the order they were added: OBS and N of the first row, then OBS and N
    // of the second.
    const auto texts = itemsOfBand(doc, 0, "detail", Item::Kind::Text);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0]->text, three);
    EXPECT_NEAR(texts[0]->rect.height(), 3 * wrapped.lineHeight, 1e-9);
    EXPECT_DOUBLE_EQ(texts[1]->rect.top(), 12.0); // an element beside the text stays put
    // The second row begins where the grown band ends: the 10 mm margin plus its height, plus the
    // field's own offset of 2.
    EXPECT_NEAR(texts[2]->rect.top(), 10 + grown + 2, 1e-9);
    const auto frames = itemsOfBand(doc, 0, "detail", Item::Kind::Rect);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_NEAR(frames[0]->rect.height(), grown, 1e-9);
    // The growth belongs to one row only; the next band starts again from 8 mm.
    EXPECT_NEAR(frames[1]->rect.height(), 8, 1e-9);
}

// A contract: one member per page, the member in the page header, a text
// longer than a page going on over the next pages of the same member.
TEST(Layout, LongTextGoesOnOverPagesAndEachMemberStartsAPage)
{
    Report r("Contrato");
    r.pageHeader(20).field(0, 0, 100, 5, "NOME").name("QRDBTNOME");
    Band& d = r.detail(10);
    d.label(0, 0, 190, 5, "CONTRATO DE PRESTAÇÃO DE SERVIÇOS");
    d.field(0, 5, 190, 5, "CONTRATO").stretch().name("QRMCONTRATO");
    // Ends the page after each member, but adds no blank page after the last one: the final page
    // is still CARLA's.
    d.newPageAfter();
    QString longText;
    for (int i = 1; i <= 150; ++i)
        longText += QStringLiteral("Cláusula %1: o aluno se compromete a cumprir as normas da academia.\n").arg(i);
    ListRows rows({ "NOME", "CONTRATO" }, { { "ANA", "Curto." }, { "BRUNO", longText }, { "CARLA", "Curto." } });
    const Document doc = r.layout(rows);

    // How many pages the long text fills depends on the font, so the number is not fixed. Four is
    // the least that gives BRUNO two pages between ANA and CARLA, which the checks on continued
    // text need.
    ASSERT_GE(doc.pageCount(), 4);
    QStringList headers;
    for (const Item* item : doc.find("QRDBTNOME"))
        headers << item->text;
    QStringList expectedHeaders { "ANA" };
    // Page 0 is ANA's and the last is CARLA's, so each page between them must carry BRUNO in its
    // header.
    for (int p = 1; p < doc.pageCount() - 1; ++p)
        expectedHeaders << "BRUNO";
    expectedHeaders << "CARLA";
    EXPECT_EQ(headers, expectedHeaders);

    QStringList brunoLines;
    for (int p = 1; p < doc.pageCount() - 1; ++p)
        for (const Item* item : itemsOfBand(doc, p, "detail", Item::Kind::Text))
            if (item->name == "QRMCONTRATO") {
                // 287 is the height of an A4 page, 297, less the 10 mm margin. The small allowance
                // covers rounding in the added line heights.
                EXPECT_LE(item->rect.bottom(), 287 + 1e-9) << "page " << p + 1;
                // BRUNO's first page is left out because the text starts there below the title, at
                // 35. On later pages it starts right under the header, at 10 + 20 = 30.
                if (p > 1) {
                    EXPECT_DOUBLE_EQ(item->rect.top(), 30.0) << "the text goes on under the page header";
                }
                brunoLines << item->text.split(u'\n');
            }
    // The pieces of all pages put together must equal the text wrapped in one go, which shows both
    // gaps and repeats at the page breaks.
    EXPECT_EQ(brunoLines, wrapText(longText, r.defaultStyle(), 190).lines) << "no line lost or repeated";
    EXPECT_THAT(textsOfBand(doc, doc.pageCount() - 1, "detail"), ElementsAre("CONTRATO DE PRESTAÇÃO DE SERVIÇOS", "Curto."));
}

QByteArray pictureBytes(const QColor& color, const char* format, QSize size = QSize(200, 300))
{
    QImage image(size, QImage::Format_RGB32);
    // A QImage created with just a size has undefined pixels, so it has to be filled before it is
    // encoded.
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Portrait cards, four on a landscape page in two columns: photo from a JPEG
// blob, the academy logo from a PNG file, a background picture.
TEST(Layout, CardSheetInColumnsWithPictures)
{
    QTemporaryDir dir;
    const QString logoFile = dir.filePath("logo.png");
    // Far more pixels than 20 mm on paper need, so that the layout has to reduce it.
    ASSERT_TRUE(QImage::fromData(pictureBytes(Qt::blue, "PNG", QSize(2000, 2000))).save(logoFile));

    Report r("Carteira");
    // The usable width is 297 - 20 = 277, which gives two columns of 138.5. The height of 210 - 20
    // = 190 holds two cards of 83.3, so four fit on a page.
    r.landscape().margins(10).columns(2);
    Band& card = r.detail(83.3);
    card.picture(0, 0, 58.2, 82.6, QImage::fromData(pictureBytes(Qt::yellow, "PNG"))).name("background");
    card.picture(19.1, 2, 20, 20, QImage(logoFile)).keepAspect().name("logo");
    card.picture(14.1, 24, 30, 40, "FOTO1").name("photo");
    card.field(0, 66, 58.2, 5, "NOME").center().bold();
    card.rect(0, 0, 138.6, 83.3).fill(QColor()).pen(0.3);
    const QByteArray photo = pictureBytes(Qt::red, "JPG");
    // Covers a good photo, a NULL one and bytes that are no picture, with a good one last to show
    // that the failures do not affect later cards.
    ListRows rows({ "NOME", "FOTO1" },
        { { "ANA", photo }, { "BRUNO", photo }, { "CARLA", QVariant() }, { "DIEGO", QByteArray("not a picture") },
            { "EVA", photo } });
    const Document doc = r.layout(rows);

    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_DOUBLE_EQ(r.columnWidth(), 138.5);
    const QStringList lines = dumpLines(doc);
    EXPECT_THAT(lines, Contains("1 detail text (10.0,76.0 58.2x5.0) \"ANA\""));
    // Cards run across before they run down: the second is at 10 + 138.5 = 148.5 on the same
    // height, and the third is back at the left, 83.3 lower, at 159.3.
    EXPECT_THAT(lines, Contains("1 detail text (148.5,76.0 58.2x5.0) \"BRUNO\""));
    EXPECT_THAT(lines, Contains("1 detail text (10.0,159.3 58.2x5.0) \"CARLA\""));
    EXPECT_THAT(lines, Contains("1 detail text (148.5,159.3 58.2x5.0) \"DIEGO\""));
    EXPECT_THAT(lines, Contains("2 detail text (10.0,76.0 58.2x5.0) \"EVA\""));
    // The logo is kept no finer than 300 dpi: 20 mm is 237 dots.
    EXPECT_THAT(lines, Contains("1 detail picture #logo (29.1,12.0 20.0x20.0) 237x237px"));
    // The photo keeps its 200 x 300 pixels, fewer than 300 dpi would allow for 30 x 40 mm:
    // pictures are reduced but not enlarged.
    EXPECT_THAT(lines, Contains("1 detail picture #photo (24.1,34.0 30.0x40.0) 200x300px"));
    // A NULL photo and an unreadable one are left out; the next card has its photo again.
    EXPECT_EQ(doc.find("photo").size(), 3u);
    // The logo and the background do not depend on the row, so all five cards have them, also the
    // two without a photo.
    EXPECT_EQ(doc.find("logo").size(), 5u);
    EXPECT_EQ(doc.find("background").size(), 5u);
    EXPECT_EQ(doc.find("photo")[2]->rect.topLeft(), QPointF(24.1, 34.0)); // EVA, page 2
}

// Counts the rows a source has handed out, and notes it as each page arrives.
class CountingRows final : public RowSource {
public:
    explicit CountingRows(int total)
        : total_(total)
        , columns_(std::make_shared<const Row::Columns>(QStringList { "N" }))
    {
    }
    // After the last row it returns false at each call and leaves the caller's row untouched.
    bool next(Row& row) override
    {
        if (read == total_)
            return false;
        // The counter goes up before the row is handed over, so the values run from 1 and read
        // always equals the number of rows given out. The rows share one set of column names.
        row = Row(columns_, { ++read });
        return true;
    }
    int read = 0;

private:
    int total_;
    std::shared_ptr<const Row::Columns> columns_;
};

class ReadsAtEachPage final : public PageSink {
public:
    // Keeps only a reference, so the rows must outlive the sink.
    explicit ReadsAtEachPage(const CountingRows& rows)
        : rows_(rows)
    {
    }
    // Drops the page and notes just how many rows had been read by then, so the test does not hold
    // hundreds of pages in memory.
    void addPage(Page&&) override { reads.push_back(rows_.read); }
    void finish(int pages) override { finished = pages; }
    std::vector<int> reads;
    int finished = 0;

private:
    const CountingRows& rows_;
};

TEST(Layout, PagesLeaveAsTheRowsAreRead)
{
    Report r("Recebimentos do ano");
    r.detail(5).field(0, 0, 20, 5, "N"); // 55 rows on a page with 10 mm margins
    // 20000 rows at 55 a page fill 363 pages and leave 35 rows for page 364.
    CountingRows rows(20000);
    ReadsAtEachPage sink(rows);
    r.layout(rows, sink);
    ASSERT_EQ(sink.finished, 364);
    ASSERT_EQ(sink.reads.size(), 364u);
    // Page 1 leaves when row 56 is being placed, with one row read ahead.
    EXPECT_EQ(sink.reads[0], 57);
    // The distance stays the same far into the report: page 101 leaves after 5555 printed rows
    // with 5557 read, so the rows read ahead do not pile up.
    EXPECT_EQ(sink.reads[100], 101 * 55 + 2);
}

} // namespace

} // namespace layout_test
