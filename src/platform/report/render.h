#pragma once
#include "platform/files/filedoor.h"
#include "platform/report/document.h"

#include <QStringList>

class QPainter;
class QPrinter;

namespace qv::report {

// A text broken into the lines that fit a width, as the layout measures it
// (independent of the screen: measured at 1200 dots per inch).
struct WrappedText {
    QStringList lines;
    double lineHeight = 0; // millimetres
};
WrappedText wrapText(const QString& text, const Style& style, double widthMm);
// The width a text takes on one line, in millimetres, measured the same way.
double textWidth(const QString& text, const Style& style);

// Paints one page; dotsPerMm is the scale of the painter's device (a zoomed
// preview, a printer, a PDF writer).
void paintPage(QPainter& painter, const Page& page, double dotsPerMm);

// Writes the document as a PDF file through the file door: replaces only a
// PDF (or an empty file), never a database's file; what came of it.
files::Written writePdf(const Document& document, const QString& path);

// Prints the document on the printer as it is set up; false when the
// printer cannot be opened.
bool printDocument(const Document& document, QPrinter& printer);

} // namespace qv::report
