/*
 * Builds the printed query listings on a Report's bands: page header and footer, column heads over
 * detail fields, and totals lines. A caller sets up the page with listingPage, describes its
 * columns as Column values and hands them to listingColumns or listingLines. The same column list
 * then goes to listingTotals, which puts the sums under their fields. This holds only while
 * listingColumnLeft and listingLines step from column to column alike, by width plus kGap.
 */
#include "platform/report/listing.h"
#include "platform/report/listinglines.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "platform/report/render.h"

#include <algorithm>

namespace qv::report {

namespace {

constexpr double kGap = 2;
constexpr double kRowHeight = 5;

// The header's 24 mm are shared out from the top: title 0 to 7, academy 8 to 13, range and date 14
// to 19, criteria and time 19 to 24. The rightmost 60 belong to the date and time, which is why
// criterion texts stop at width - 62.
Band& pageOf(Report& report)
{
    const double w = report.width();
    Band& head = report.pageHeader(24);
    head.label(0, 0, w, 7, report.heading()).name(QStringLiteral("QRLBLTITULO")).center().size(14).bold();
    head.expr(0, 8, w, 5, [](const Context&) { return globals().NOME_ACADEMIA.str(); })
        .name(QStringLiteral("QRLBLACADEMIA"))
        .center()
        .bold();
    // A function rather than a fixed text, so the clock is read when the function is called, not
    // when the header is built.
    head.expr(w - 60, 14, 60, 5, [](const Context&) { return QStringLiteral("Data : ") + formatDate(Clock::today()); }).right();
    head.expr(w - 60, 19, 60, 5,
            [](const Context&) { return QStringLiteral("Hora : ") + Clock::now().time().toString(QStringLiteral("hh:mm:ss")); })
        .right();
    report.pageFooter(6).pageNumber(w - 60, 1, 60, 5, QStringLiteral("Página: %1")).right();
    return head;
}

} // namespace

Band& listingPage(Report& report, const QString& first, const QString& last, const QString& criteria)
{
    Band& head = pageOf(report);
    // "01 à 02" read as one line, whatever the width of the codes.
    const double firstWidth = textWidth(first, report.defaultStyle()) + 1;
    head.label(0, 14, firstWidth, 5, first).name(QStringLiteral("QRLBLINICIAL"));
    head.label(firstWidth, 14, 5, 5, QStringLiteral("à")).center();
    head.label(firstWidth + 5, 14, 60, 5, last).name(QStringLiteral("QRLBLFINAL"));
    if (!criteria.isEmpty())
        head.label(0, 19, report.width() - 62, 5, criteria).name(QStringLiteral("QRLBLCRITERIO"));
    return head;
}

Band& listingPage(Report& report, const QString& criterion)
{
    Band& head = pageOf(report);
    // Takes the line at 14 that the range has in the other overload, whose criteria go one line
    // lower, at 19.
    head.label(0, 14, report.width() - 62, 5, criterion).name(QStringLiteral("QRLBLCRITERIO"));
    return head;
}

Band& listingColumns(Report& report, const QList<Column>& columns)
{
    return listingLines(report, { columns });
}

Band& listingLines(Report& report, const QList<QList<Column>>& lines)
{
    Band& heads = report.columnHeader(7);
    Band& detail = report.detail(kRowHeight * double(lines.size()));
    double top = 1;
    for (qsizetype line = 0; line < lines.size(); ++line) {
        const QList<Column>& columns = lines.at(line);
        // One heading is enough to give the whole line the taller heads, so captions without a
        // heading still stand level with the others.
        const bool over = std::any_of(columns.begin(), columns.end(), [](const Column& c) { return !c.over.isEmpty(); });
        double x = 0;
        for (const Column& c : columns) {
            const Qt::Alignment align = (c.align & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
            if (!c.over.isEmpty())
                heads.label(x, top, c.width, kRowHeight, c.over).align(align).bold();
            // Under a heading the caption moves down 4, not 5, which draws the two closer
            // together.
            heads.label(x, over ? top + kRowHeight - 1 : top, c.width, kRowHeight, c.caption).align(align).bold();
            const double y = kRowHeight * double(line);
            // A text function wins over the field name, so a column that has one may leave its
            // field empty.
            Element& field = c.text ? detail.expr(x, y, c.width, kRowHeight, c.text).align(align)
                                    : detail.field(x, y, c.width, kRowHeight, c.field).align(align);
            if (!c.mask.isEmpty())
                field.mask(c.mask);
            if (c.date)
                field.date();
            if (c.italic)
                field.italic();
            x += c.width + kGap;
        }
        top += over ? 2 * kRowHeight - 1 : kRowHeight;
    }
    // The 7 given at the start is only provisional. One plain line ends at top 6, giving height 7
    // and the rule at 6.5; with headings top ends at 10, giving 11 and 10.5.
    heads.height(top + 1);
    heads.line(0, top + 0.5, report.width(), top + 0.5);
    return detail;
}

void listingTotals(Band& band, const QString& label, const QList<Column>& columns, const QString& sumMask,
    const QString& countMask, int countColumn)
{
    const double width = listingColumnLeft(columns, int(columns.size()));
    band.line(0, 0.3, width - kGap, 0.3);
    const bool inColumn = countColumn >= 0 && countColumn < columns.size();
    // The count box is 16 wide and ends at the column's right edge: for three columns of 30 and
    // countColumn 1 it starts at 32 + 30 - 16 = 46, and the label is cut to 45. An index out of
    // range falls back to 86.
    const double countLeft = inColumn ? listingColumnLeft(columns, countColumn) + columns.at(countColumn).width - 16 : 86;
    band.label(0, 1, qMin(85.0, countLeft - 1), kRowHeight, label).bold();
    band.count(countLeft, 1, 16, kRowHeight).mask(countMask).right().bold();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).total)
            band.sum(listingColumnLeft(columns, i), 1, columns.at(i).width, kRowHeight, columns.at(i).field)
                .mask(sumMask)
                .right()
                .bold();
}

Column moneyColumn(const QString& caption, const QString& field, double width)
{
    // Filled by position, so it depends on the order in which Column declares its members.
    return { caption, field, width, Qt::AlignRight, QStringLiteral("#,##0.00") };
}

Column totalColumn(const QString& caption, const QString& field, double width)
{
    Column c = moneyColumn(caption, field, width);
    c.total = true;
    return c;
}

Column dayColumn(const QString& caption, const QString& field, double width, Qt::Alignment align)
{
    Column c { caption, field, width, align };
    c.date = true;
    if (field.isEmpty()) // a group's column: the group's header prints the day
        c.text = [](const Context&) { return QString(); };
    return c;
}

Column opUsColumn(double width)
{
    Column c { QStringLiteral("Op/Us"), QString(), width };
    c.text = [](const Context& x) {
        // Padding keeps the user's code in place after a one-character receptionist: "A" and "7"
        // give "A  7". Longer codes are not cut.
        return x.text(QStringLiteral("RECEPCIONISTA")).leftJustified(2) + u' ' + x.text(QStringLiteral("USUARIO"));
    };
    return c;
}

// Widths 30 and 20 give 0, 32 and 54 for indexes 0, 1 and 2. An index equal to the size is valid
// and gives the right edge of the last column plus one gap, which listingTotals takes off again.
double listingColumnLeft(const QList<Column>& columns, int index)
{
    double x = 0;
    for (int i = 0; i < index && i < columns.size(); ++i)
        x += columns.at(i).width + kGap;
    return x;
}

} // namespace qv::report
