/*
 * Measures and wraps text and paints laid-out pages on a screen, a PDF or a printer. Positions and
 * widths are in millimetres, and each device supplies its own dots per millimetre, so paintPage
 * serves all three. Text is measured on a fixed high-resolution image instead of the target, which
 * keeps line breaks the same wherever the page is drawn. writePdf and printDocument share one page
 * loop: report progress, start a new page except before the first, paint. Progress can throw
 * Cancelled, so each must leave no partial result behind.
 */
#include "platform/report/render.h"

#include "platform/progress/progress.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>
#include <cmath>

namespace qv::report {

namespace {

// Also the resolution of the PDF writer, so text there is drawn at the resolution it was measured
// at.
constexpr int kMeasureDpi = 1200;

const QImage& measuringDevice()
{
    // Built once and then shared; its one pixel is never drawn on, as only its resolution counts.
    // 1200 dpi is 47244 dots per metre.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = int(std::lround(kMeasureDpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// A wrapped line still holds the blank it was broken at. Leading blanks stay, so an indent
// survives.
QString withoutTrailingBlanks(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    s.truncate(n);
    return s;
}

} // namespace

double textWidth(const QString& text, const Style& style)
{
    const QImage& device = measuringDevice();
    // The advance is in pixels of the measuring image; dividing by its pixels per millimetre,
    // about 47.24, gives millimetres.
    return QFontMetricsF(style.font(), &device).horizontalAdvance(text) / (device.logicalDpiX() / 25.4);
}

WrappedText wrapText(const QString& text, const Style& style, double widthMm)
{
    const QImage& device = measuringDevice();
    const double pxPerMm = device.logicalDpiX() / 25.4;
    const QFont font = style.font();
    WrappedText out;
    out.lineHeight = QFontMetricsF(font, &device).lineSpacing() / pxPerMm;

    QString all = text;
    // The pair has to go first, or each "\r\n" would turn into two line ends. Only one final line
    // end is dropped below: "a\n" gives one line, "a\n\n" gives two, and an empty text still gives
    // one empty line.
    all.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    if (all.endsWith(u'\n')) // the end of the last line, not an empty line after it
        all.chop(1);
    QTextOption option;
    // Breaks between words where it can, and inside a word that is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : all.split(u'\n')) {
        if (paragraph.trimmed().isEmpty()) {
            out.lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font, &device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it must be set before the line's
            // length is read and before the next line is created.
            line.setLineWidth(widthMm * pxPerMm);
            out.lines << withoutTrailingBlanks(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    return out;
}

void paintPage(QPainter& painter, const Page& page, double dotsPerMm)
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const double d = dotsPerMm;
    // A point is 25.4/72 mm whatever the device; the painter's fonts are
    // sized for the device's own resolution.
    const double fontScale = d * 25.4 / painter.device()->logicalDpiY();
    const auto px = [d](const QRectF& r) { return QRectF(r.x() * d, r.y() * d, r.width() * d, r.height() * d); };

    // Drawn in list order, so a later item covers an earlier one. Each item must have its style
    // set.
    for (const Item& item : page.items) {
        const Style& style = *item.style;
        switch (item.kind) {
        case Item::Kind::Text: {
            if (item.text.isEmpty())
                break;
            QFont font = style.font();
            font.setPointSizeF(style.points * fontScale);
            painter.setFont(font);
            painter.setPen(style.color);
            // A box cuts a long single line, as a label does; lines measured
            // for a stretched box are never cut by the device's rounding.
            const int flags = int(style.align) | (item.text.contains(u'\n') ? Qt::TextDontClip : 0);
            painter.drawText(px(item.rect), flags, item.text);
            break;
        }
        case Item::Kind::Line:
            // Qt draws a pen of width 0 as a line one pixel wide, so a line without thickness has
            // to be skipped. A rectangle in the same case loses its outline but keeps its fill.
            if (style.pen <= 0)
                break;
            painter.setPen(QPen(style.color, style.pen * d, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(
                QPointF(item.rect.left() * d, item.rect.top() * d), QPointF(item.rect.right() * d, item.rect.bottom() * d));
            break;
        case Item::Kind::Rect:
            painter.setPen(
                style.pen > 0 ? QPen(style.color, style.pen * d, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin) : QPen(Qt::NoPen));
            painter.setBrush(style.fill.isValid() ? QBrush(style.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(px(item.rect));
            painter.setBrush(Qt::NoBrush);
            break;
        case Item::Kind::Picture: {
            QRectF target = px(item.rect);
            if (style.keepAspect && !item.image.isNull()) {
                // An image of 200 by 100 in a box of 40 by 40 becomes 40 by 20, centred with 10
                // free above and below. Without keepAspect it is stretched to the box.
                QSizeF fitted = QSizeF(item.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
                target = QRectF(target.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
            }
            painter.drawImage(target, item.image);
            break;
        }
        }
    }
    painter.restore();
}

files::Written writePdf(const Document& document, const QString& path)
{
    // Written beside and put in place when whole: a run stopped or failed
    // half-way leaves the file as it was.
    files::FileWriter file(path, files::WriteWay::Replace, files::pdfKind());
    if (file.open() != files::Refusal::None)
        return file.result();
    const files::Written failed { files::Refusal::Failed, file.file() };
    progress::Part part(QStringLiteral("Gravando o arquivo PDF"), QStringLiteral("páginas"));
    {
        // The block ends the painter and then the writer before the file's size is read and the
        // file is committed. The painter is declared last so that it is destroyed first, also when
        // a stop is thrown from the loop.
        QPdfWriter writer(&file.device());
        writer.setResolution(kMeasureDpi);
        writer.setTitle(document.title());
        writer.setCreator(QStringLiteral("Quorvale"));
        writer.setPageLayout(document.pageLayout());
        QPainter painter;
        if (!painter.begin(&writer))
            return failed;
        const double dotsPerMm = writer.resolution() / 25.4;
        for (int i = 0; i < document.pageCount(); ++i) {
            part.step(i, document.pageCount());
            // The writer opens the first page by itself; asking for one at i = 0 would leave a
            // blank sheet in front.
            if (i > 0 && !writer.newPage())
                return failed;
            paintPage(painter, document.page(i), dotsPerMm);
        }
        if (!painter.end())
            return failed;
    }
    if (file.device().size() <= 0)
        return failed;
    (void)file.commit(); // its refusal is the result's
    return file.result();
}

bool printDocument(const Document& document, QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setDocName(document.title());
    printer.setPageLayout(document.pageLayout());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Taken from the printer, as it differs between devices: 600 dpi gives 23.62 dots per
    // millimetre.
    const double dotsPerMm = printer.resolution() / 25.4;
    progress::Part part(QStringLiteral("Imprimindo"), QStringLiteral("páginas"));
    try {
        for (int i = 0; i < document.pageCount(); ++i) {
            part.step(i, document.pageCount());
            if (i > 0 && !printer.newPage()) {
                painter.end();
                return false;
            }
            paintPage(painter, document.page(i), dotsPerMm);
        }
    } catch (const progress::Cancelled&) {
        // The job is dropped, not sent with the pages so far.
        printer.abort();
        painter.end();
        // Passed on so that the surrounding progress run learns of the stop; returning false would
        // look like a printing failure and bring up the message.
        throw;
    }
    // The job can still fail while it is being closed, so this result counts as well.
    return painter.end();
}

} // namespace qv::report
