/*
 * Checks that TextPagePrinter collects texts by line and column and turns them into pages. Between
 * BeginDoc and EndDoc the texts are only gathered, and documentLines shows them; EndDoc writes the
 * PDF, while paintDocument draws the same document on a painter the test supplies, here an image
 * whose pixels can be examined.
 */
#include "platform/printer/printerport.h"
#include "platform/printer/textpageprinter.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace textpageprinter_test {

namespace {

using qv::printer::PrinterIoError;
using qv::printer::TextPagePrinter;

TEST(TextPagePrinterTest, TextsArePlacedAtColumnsOfTheirLines)
{
    TextPagePrinter p;
    p.BeginDoc();
    p.Print(0, QStringLiteral("03/03/2021"), false);
    // The date ends at column 10, so 29 spaces lead to 39; the time then ends at 47, the length of
    // the rule below.
    p.Print(39, QStringLiteral("14:05:09"), true);
    p.Replicate(0, 47, true, u'-');
    p.Print(0, QStringLiteral("ABCDEF"), false);
    p.Print(2, QStringLiteral("x"), true); // on a page a text lies where it is put
    EXPECT_EQ(p.documentLines(),
        (QStringList { QStringLiteral("03/03/2021") + QString(29, u' ') + QStringLiteral("14:05:09"), QString(47, u'-'),
            QStringLiteral("ABxDEF") }));
}

TEST(TextPagePrinterTest, EachDocumentBecomesAPrintedPage)
{
    QTemporaryDir dir;
    TextPagePrinter p;
    p.OutputFileName = dir.filePath(QStringLiteral("ticket.pdf"));
    EXPECT_THROW(p.Print(0, QStringLiteral("x"), true), PrinterIoError) << "no document begun";
    p.BeginDoc();
    p.Print(0, QStringLiteral("ACADEMIA"), true);
    p.EndDoc();
    EXPECT_EQ(p.documentsPrinted(), 1);
    QFile pdf(p.OutputFileName);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The character after the word is part of the pattern so that the page tree, "/Type /Pages",
    // is not counted as a page.
    EXPECT_EQ(
        bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page/") + bytes.count("/Type /Page>"),
        1);
    EXPECT_THROW(p.EndDoc(), PrinterIoError) << "the document was already printed";

    p.OutputFileName = dir.filePath(QStringLiteral("no/such/folder/x.pdf"));
    // A bad output path goes unnoticed here, as the file is written by EndDoc.
    p.BeginDoc();
    EXPECT_THROW(p.EndDoc(), PrinterIoError);
}

// The first inked column of a row band of the image.
int firstInkX(const QImage& image, int top, int bottom)
{
    // Goes column by column from the left, so the first dark pixel met is the leftmost one. The
    // row bottom is not included, and a blank band gives -1.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = top; y < bottom; ++y) {
            if (qGray(image.pixel(x, y)) < 128)
                return x;
        }
    }
    return -1;
}

TEST(TextPagePrinterTest, ColumnsFollowTheFontAndLinesTheLineSpacing)
{
    TextPagePrinter p;
    p.FontSize = 10;
    p.LineSpacing = 20;
    p.BeginDoc();
    p.Print(10, QStringLiteral("MMMM"), true);
    p.Print(20, QStringLiteral("MMMM"), true);

    QImage image(600, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    int pages = 1;
    p.paintDocument(painter, QRectF(0, 0, 600, 200), [&] { ++pages; });
    // Measured after painting, because paintDocument leaves its font set on the painter.
    const double advance = QFontMetricsF(painter.font(), &image).horizontalAdvance(u'M');
    // Line spacing is in points, 72 to the inch: at 96 dots per inch, 20 points are about 26.7
    // pixels.
    const double pitch = 20 * image.logicalDpiY() / 72.0;
    painter.end();

    const int line1 = firstInkX(image, 0, int(pitch));
    const int line2 = firstInkX(image, int(pitch), int(2 * pitch));
    // Half a column of tolerance allows for the blank edge of the letter, yet still catches a text
    // one column off.
    EXPECT_NEAR(line1, 10 * advance, advance / 2);
    EXPECT_NEAR(line2, 20 * advance, advance / 2);
    EXPECT_EQ(pages, 1);
}

TEST(TextPagePrinterTest, ALongDocumentGoesOnOverTheNextPage)
{
    TextPagePrinter p;
    p.BeginDoc();
    for (int i = 0; i < 30; ++i)
        p.Print(0, QStringLiteral("linha"), true);
    QImage image(300, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    int newPages = 0;
    p.paintDocument(painter, QRectF(0, 0, 300, 100), [&] { ++newPages; });
    // A lower bound, since the lines that fit on a page depend on the font. The callback runs for
    // pages after the first, so 2 means at least three pages.
    EXPECT_GE(newPages, 2);
}

} // namespace

} // namespace textpageprinter_test
