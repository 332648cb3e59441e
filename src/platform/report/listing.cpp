#include "platform/report/listing.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "platform/report/render.h"

namespace qv::report {

namespace {

constexpr double kGap = 2;
constexpr double kRowHeight = 5;

Band& pageOf(Report& report)
{
    const double w = report.width();
    Band& head = report.pageHeader(24);
    head.label(0, 0, w, 7, report.name()).name(QStringLiteral("QRLBLTITULO")).center().size(14).bold();
    head.expr(0, 8, w, 5, [](const Context&) { return globals().NOME_ACADEMIA.str(); })
        .name(QStringLiteral("QRLBLACADEMIA"))
        .center()
        .bold();
    head.expr(w - 60, 14, 60, 5, [](const Context&) { return QStringLiteral("Data : ") + formatDate(Clock::today()); }).right();
    head.expr(w - 60, 19, 60, 5, [](const Context&) {
            return QStringLiteral("Hora : ") + Clock::now().time().toString(QStringLiteral("hh:mm:ss"));
        }).right();
    report.pageFooter(6).pageNumber(w - 60, 1, 60, 5, QStringLiteral("Página: %1")).right();
    return head;
}

} // namespace

Band& listingPage(Report& report, const QString& first, const QString& last)
{
    Band& head = pageOf(report);
    // "01 à 02" read as one line, whatever the width of the codes.
    const double firstWidth = textWidth(first, report.defaultStyle()) + 1;
    head.label(0, 14, firstWidth, 5, first).name(QStringLiteral("QRLBLINICIAL"));
    head.label(firstWidth, 14, 5, 5, QStringLiteral("à")).center();
    head.label(firstWidth + 5, 14, 60, 5, last).name(QStringLiteral("QRLBLFINAL"));
    return head;
}

Band& listingPage(Report& report, const QString& criterion)
{
    Band& head = pageOf(report);
    head.label(0, 14, report.width() - 62, 5, criterion).name(QStringLiteral("QRLBLCRITERIO"));
    return head;
}

Band& listingColumns(Report& report, const QList<Column>& columns)
{
    Band& heads = report.columnHeader(7);
    Band& detail = report.detail(kRowHeight);
    double x = 0;
    for (const Column& c : columns) {
        const Qt::Alignment align = (c.align & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        heads.label(x, 1, c.width, kRowHeight, c.caption).align(align).bold();
        Element& field = detail.field(x, 0, c.width, kRowHeight, c.field).align(align);
        if (!c.mask.isEmpty())
            field.mask(c.mask);
        if (c.date)
            field.date();
        x += c.width + kGap;
    }
    heads.line(0, 6.5, report.width(), 6.5);
    return detail;
}

} // namespace qv::report
