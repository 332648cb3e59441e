/*
 * Checks how a laid-out Document leaves the program: as a PDF file, on a printer, painted on an
 * image and through the preview window. Rows held in memory are laid out first, and the Document
 * is then handed to writePdf, printDocument, paintPage or PreviewDialog. Written files are opened
 * again by readPdf, which finds page count and paper size in their raw text. Where the output
 * would meet a person or a real printer, an OutputOverride records the jobs, and its pdfFile and
 * printerWorks fields, set beforehand, decide how the request turns out.
 */
#include "core/globals.h"
#include "platform/report/output.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "productlisting.h"
#include "support/messages.h"

#include "support/otheracademy.h"
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace output_test {

namespace {

using namespace qv::report;

// Puts the rows, numbered from 1, in the single group 01, so the page count follows from their
// number alone: 150 give 4 upright pages. The report and the row source end with this function;
// the Document has to stand without them.
Document productDocument(int rows)
{
    auto report = qv::test::productListing("1", "9");
    QList<QVariantList> list;
    for (int i = 1; i <= rows; ++i)
        list.append({ QString::number(i), QStringLiteral("PRODUTO %1").arg(i), 1.0, 2.0, 3.0, "01", "BEBIDAS" });
    ListRows source({ "CODIGO", "DESCRICAO", "ULTIMO_CUSTO", "PRECO_VENDA", "SALDO", "GRUPO", "GRUPODESCRICAO" }, list);
    return report->layout(source);
}

struct PdfFacts {
    int pages = 0;
    QList<QRectF> mediaBoxes;
};

// Reads what a test needs from a PDF file: the page objects and their paper.
PdfFacts readPdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 turns every byte into one character, so binary streams in the file can't upset the
    // search for the plain-text page objects.
    const QString text = QString::fromLatin1(file.readAll());
    PdfFacts facts;
    // The lookahead keeps the page tree's /Type /Pages out of the count; without it a 4-page file
    // with one tree node would count 5.
    facts.pages = int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))));
    QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*([\\d.]+)\\s+([\\d.]+)\\s+([\\d.]+)\\s+([\\d.]+)\\s*\\]"));
    for (auto m = box.globalMatch(text); m.hasNext();) {
        const auto g = m.next();
        // A media box gives two opposite corners, not a corner and a size: [0 0 595 842] becomes a
        // rectangle 595 wide and 842 high.
        facts.mediaBoxes << QRectF(QPointF(g.captured(1).toDouble(), g.captured(2).toDouble()),
            QPointF(g.captured(3).toDouble(), g.captured(4).toDouble()));
    }
    return facts;
}

TEST(Pdf, OneSheetPerPageOnTheReportsPaper)
{
    QTemporaryDir dir;
    // The same 150 rows need 4 pages upright and 6 sideways, because the turned sheet has less
    // height for them; 10 rows fit on one.
    const struct {
        bool landscape;
        int rows;
        int pages;
    } cases[] = { { false, 10, 1 }, { false, 150, 4 }, { true, 150, 6 } };
    for (const auto& c : cases) {
        auto report = qv::test::productListing("1", "9");
        if (c.landscape)
            report->landscape();
        QList<QVariantList> list;
        for (int i = 1; i <= c.rows; ++i)
            list.append({ QString::number(i), "P", 1.0, 2.0, 3.0, "01", "BEBIDAS" });
        ListRows source({ "CODIGO", "DESCRICAO", "ULTIMO_CUSTO", "PRECO_VENDA", "SALDO", "GRUPO", "GRUPODESCRICAO" }, list);
        const Document doc = report->layout(source);
        ASSERT_EQ(doc.pageCount(), c.pages);

        // landscape adds 0 or 1, giving r10, r150 and r151, so no case reads a file left by
        // another.
        const QString file = dir.filePath(QStringLiteral("r%1.pdf").arg(c.rows + c.landscape));
        ASSERT_TRUE(writePdf(doc, file));
        const PdfFacts pdf = readPdf(file);
        EXPECT_EQ(pdf.pages, c.pages);
        ASSERT_FALSE(pdf.mediaBoxes.isEmpty());
        // A4 in points: 595 x 842.
        const QSizeF paper = pdf.mediaBoxes.first().size();
        EXPECT_NEAR(paper.width(), c.landscape ? 842 : 595, 1);
        EXPECT_NEAR(paper.height(), c.landscape ? 595 : 842, 1);
    }
}

TEST(Pdf, UnwritableFileIsAFailure)
{
    EXPECT_FALSE(writePdf(productDocument(3), QStringLiteral("/no/such/folder/r.pdf")));
}

// The export's name typed or picked as another academy's file, or a link
// to it: refused with the database's word, nothing of it written.
TEST(Pdf, NeverWritesOverAnotherAcademysFiles)
{
    QTemporaryDir dir;
    const Document doc = productDocument(3);
    // The callback is false only when the refusal is Database: a write that succeeds and one that
    // fails for another reason both come back true.
    qv::test::expectEachRefused(dir.filePath(QStringLiteral("relatorio.pdf")),
        [&](const QString& given) { return writePdf(doc, given).refusal != qv::files::Refusal::Database; });
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no scratch left";
}

TEST(Print, ThePrinterGetsEveryPageOnItsPaper)
{
    QTemporaryDir dir;
    const Document doc = productDocument(150);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat); // a printer that writes a file, so no paper is used
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    ASSERT_TRUE(printDocument(doc, printer));
    const PdfFacts pdf = readPdf(dir.filePath("printed.pdf"));
    EXPECT_EQ(pdf.pages, 4);
    ASSERT_FALSE(pdf.mediaBoxes.isEmpty());
    EXPECT_NEAR(pdf.mediaBoxes.first().width(), 595, 1);
}

// What the printer and the PDF get is drawn where the layout put it.
TEST(Paint, ItemsLandWhereTheLayoutPutThem)
{
    Report r("x");
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    Band& d = r.detail(30);
    // Positions are relative to the band, which starts 10 mm in from the left and 10 mm down: x 20
    // and y 5 here are 30 and 15 on the sheet.
    d.picture(20, 5, 30, 20, red);
    d.rect(100, 5, 40, 20).pen(0).fill(Qt::blue);
    d.label(150, 5, 40, 10, "MMMM").size(24).bold();
    ListRows rows({ "N" }, { { 1 } });
    const Document doc = r.layout(rows);

    // At 2 dots a millimetre, an A4 sheet of 210 x 297 mm is the 420 x 594 image below.
    const double dotsPerMm = 2;
    QImage sheet(420, 594, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        // The block ends the painter before the image's pixels are read.
        QPainter painter(&sheet);
        paintPage(painter, doc.page(0), dotsPerMm);
    }
    const auto at = [&](double xMm, double yMm) { return sheet.pixelColor(int(xMm * dotsPerMm), int(yMm * dotsPerMm)); };
    EXPECT_EQ(at(45, 25), QColor(Qt::red)); // picture at 30..60, 15..35
    EXPECT_EQ(at(25, 25), QColor(Qt::white)); // left of it
    EXPECT_EQ(at(130, 25), QColor(Qt::blue)); // frame at 110..150
    // The label's box is 80 by 20 dots, 1600 in all. Glyph shapes differ between fonts, so the
    // check asks for a floor of dark dots and not for an exact count.
    int dark = 0;
    for (int x = 160 * 2; x < 200 * 2; ++x)
        for (int y = 15 * 2; y < 25 * 2; ++y)
            dark += sheet.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 50) << "the text is drawn in its box";
}

TEST(Output, KindVPreviewsAndAnyOtherKindPrints)
{
    OutputOverride recorder;
    auto report = qv::test::productListing("1", "9");
    for (const QString kind : { "V", "I", "X" }) {
        ListRows rows({ "CODIGO", "DESCRICAO", "ULTIMO_CUSTO", "PRECO_VENDA", "SALDO", "GRUPO", "GRUPODESCRICAO" },
            { { "01", "AGUA", 1.0, 2.0, 3.0, "01", "BEBIDAS" } });
        EXPECT_TRUE(previewOrPrint(*report, rows, kind));
        ASSERT_FALSE(recorder->jobs.empty());
        EXPECT_EQ(recorder->jobs.back().previewed, kind == "V") << kind.toStdString();
        EXPECT_FALSE(recorder->jobs.back().choosePrinter) << "a direct print goes to the default printer";
        EXPECT_TRUE(recorder->last().texts().contains("AGUA"));
    }
    // With the printer failing, the overload that takes a ready Document must return false, and no
    // message may come up from inside it.
    recorder->printerWorks = false;
    EXPECT_FALSE(previewOrPrint(productDocument(1), "I"));
    EXPECT_TRUE(qv::test::messages().shown().isEmpty());
}

// The preview's controls are found by object name. If one is renamed in the dialog, button() gives
// null and the call made on it crashes instead of failing a check.
class PreviewTest : public ::testing::Test {
protected:
    OutputOverride recorder;
    QTemporaryDir dir;
    Document doc = productDocument(150); // 4 pages
    QToolButton* button(PreviewDialog& d, const char* name) { return d.findChild<QToolButton*>(QLatin1String(name)); }
    QString pageText(PreviewDialog& d) { return d.findChild<QLabel*>("pageLabel")->text(); }
};

TEST_F(PreviewTest, TurnsPagesAndZooms)
{
    ASSERT_EQ(doc.pageCount(), 4);
    PreviewDialog preview(doc);
    preview.show();
    EXPECT_EQ(preview.windowTitle(), "Consulta de Produtos");
    EXPECT_EQ(pageText(preview), "Página 1 de 4");
    EXPECT_FALSE(button(preview, "previousPage")->isEnabled());

    QTest::mouseClick(button(preview, "nextPage"), Qt::LeftButton);
    // currentPage counts from 0 while the label counts from 1: index 1 is page 2 of 4.
    EXPECT_EQ(preview.currentPage(), 1);
    QTest::mouseClick(button(preview, "lastPage"), Qt::LeftButton);
    EXPECT_EQ(pageText(preview), "Página 4 de 4");
    EXPECT_FALSE(button(preview, "nextPage")->isEnabled());
    QTest::keyClick(&preview, Qt::Key_PageUp);
    EXPECT_EQ(preview.currentPage(), 2);
    QTest::mouseClick(button(preview, "firstPage"), Qt::LeftButton);
    EXPECT_EQ(preview.currentPage(), 0);

    // The opening zoom is kept as the measure for fitWidth, which must come back to this value
    // after the zoom has changed.
    const double fitted = preview.zoom();
    const QSize fittedSize = preview.findChild<PageView*>("pageView")->size();
    QTest::mouseClick(button(preview, "zoomIn"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(preview.zoom(), fitted * 1.25);
    EXPECT_GT(preview.findChild<PageView*>("pageView")->width(), fittedSize.width());
    // More clicks than the way down needs: the zoom stops at 0.25, where the button is disabled
    // and further clicks do nothing.
    for (int i = 0; i < 20; ++i)
        QTest::mouseClick(button(preview, "zoomOut"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(preview.zoom(), 0.25);
    EXPECT_FALSE(button(preview, "zoomOut")->isEnabled());
    QTest::mouseClick(button(preview, "fitWidth"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(preview.zoom(), fitted);
    preview.findChild<PageView*>("pageView")->grab(); // paints without a fault
}

TEST_F(PreviewTest, PrintsAndExportsThroughTheOutput)
{
    PreviewDialog preview(doc);
    preview.show();
    QTest::mouseClick(button(preview, "printButton"), Qt::LeftButton);
    ASSERT_EQ(recorder->jobs.size(), 1u);
    EXPECT_FALSE(recorder->jobs[0].previewed);
    EXPECT_TRUE(recorder->jobs[0].choosePrinter) << "from the preview the user picks the printer";
    EXPECT_EQ(recorder->last().pageCount(), 4);

    // No file chosen: nothing written.
    QTest::mouseClick(button(preview, "pdfButton"), Qt::LeftButton);
    // pdfFile has not been set yet, which stands for a person leaving the file dialog. The
    // suggested name is the report's title with .pdf added.
    EXPECT_EQ(recorder->pdfSuggestions, QStringList { "Consulta de Produtos.pdf" });

    recorder->pdfFile = dir.filePath("produtos.pdf");
    QTest::mouseClick(button(preview, "pdfButton"), Qt::LeftButton);
    EXPECT_EQ(readPdf(recorder->pdfFile).pages, 4);
    EXPECT_TRUE(qv::test::messages().shown().isEmpty());

    recorder->pdfFile = "/no/such/folder/produtos.pdf";
    QTest::mouseClick(button(preview, "pdfButton"), Qt::LeftButton);
    ASSERT_EQ(qv::test::messages().shown().size(), 1);
    EXPECT_EQ(qv::test::messages().shown()[0].text, pdfFailedText());
    EXPECT_EQ(qv::test::messages().shown()[0].detail, recorder->pdfFile);

    QTest::mouseClick(button(preview, "closeButton"), Qt::LeftButton);
    EXPECT_FALSE(preview.isVisible());
}

} // namespace

} // namespace output_test
