/*
 * Collects texts by line and column in memory and prints them as one document when it is ended.
 * Print and Replicate add pieces and need BeginDoc first; EndDoc opens the printer or PDF output
 * and hands the pieces to paintDocument, which draws them on the painter it is given. The pieces
 * outlive EndDoc, so documentLines still shows the last document until the next BeginDoc.
 */
#include "platform/printer/textpageprinter.h"

#include "platform/db/outside.h"
#include "platform/printer/printerport.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

namespace qv::printer {

TextPagePrinter::TextPagePrinter(QObject* owner)
    : QObject(owner)
{
}

TextPagePrinter::~TextPagePrinter() = default;

void TextPagePrinter::requireOpen() const
{
    if (!open_)
        throw PrinterIoError("no document begun on the printer");
}

void TextPagePrinter::BeginDoc()
{
    // Also drops a document that was begun and never ended.
    pieces_.clear();
    line_ = 0;
    open_ = true;
}

void TextPagePrinter::Print(int column, const QString& text, bool lineFeed)
{
    requireOpen();
    // Without lineFeed line_ stays, so several texts can share a line; a negative column counts as
    // 0.
    pieces_.append({ line_, qMax(0, column), text });
    if (lineFeed)
        ++line_;
}

void TextPagePrinter::Replicate(int column, int count, bool lineFeed, QChar character)
{
    // A count of zero or less still adds an empty text, so the line feed is kept.
    Print(column, count > 0 ? QString(count, character) : QString(), lineFeed);
}

QStringList TextPagePrinter::documentLines() const
{
    QStringList lines;
    for (const Piece& p : pieces_) {
        while (lines.size() <= p.line)
            lines.append(QString());
        QString& l = lines[p.line];
        // Pads the line up to the end of the piece, so "AB" at column 3 of an empty line gives
        // five characters; text already there is overwritten.
        if (l.size() < p.column + p.text.size())
            l = l.leftJustified(p.column + p.text.size(), u' ');
        l.replace(p.column, p.text.size(), p.text);
    }
    return lines;
}

void TextPagePrinter::paintDocument(QPainter& painter, const QRectF& pageRect, const std::function<void()>& newPage) const
{
    QFont font(FontName);
    font.setPointSizeF(FontSize);
    font.setBold(FontBold);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const double advance = metrics.horizontalAdvance(u'M');
    const double pitch = LineSpacing * painter.device()->logicalDpiY() / 72.0;

    // A document longer than the page goes on over the next one rather than
    // being cut off below the paper.
    int firstLineOfPage = 0;
    for (const Piece& p : pieces_) {
        double baseline = pageRect.top() + metrics.ascent() + (p.line - firstLineOfPage) * pitch;
        // The second condition draws a page's first line even when the page is too short for it,
        // and keeps the texts of one line on the same page.
        if (baseline + metrics.descent() > pageRect.bottom() && p.line > firstLineOfPage) {
            newPage();
            firstLineOfPage = p.line;
            baseline = pageRect.top() + metrics.ascent();
        }
        painter.drawText(QPointF(pageRect.left() + p.column * advance, baseline), p.text);
    }
}

void TextPagePrinter::EndDoc()
{
    db::beforeActingOutside();
    requireOpen();
    // Cleared before printing, so after a failed print a new BeginDoc is needed.
    open_ = false;
    QPrinter printer(QPrinter::HighResolution);
    if (!OutputFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(OutputFileName);
    } else if (!PrinterName.isEmpty()) {
        printer.setPrinterName(PrinterName);
    }
    printer.setDocName(QStringLiteral("Quorvale"));
    printer.setFullPage(true);
    printer.setPageOrientation(Orientation);
    printer.setPageMargins(Margins, QPageLayout::Millimeter);
    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer))
        throw PrinterIoError("cannot print on " + (OutputFileName.isEmpty() ? PrinterName : OutputFileName).toStdString());
    paintDocument(painter, printer.pageRect(QPrinter::DevicePixel), [&] { printer.newPage(); });
    painter.end();
    ++printed_;
}

} // namespace qv::printer
