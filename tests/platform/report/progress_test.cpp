/*
 * Runs label sheets long enough to bring up the progress box and presses Cancela part way, once
 * during layout and once during PDF export. ProgressBoxWatch keeps the box's lines in seen and
 * asks press about them; press answers true when the button is to be pressed, and a null press
 * lets the run go to its end. Both tests stop a run first, check what it left behind, then do the
 * same work again without stopping it.
 */
#include "platform/progress/progress.h"
#include "platform/report/labels.h"
#include "platform/report/output.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "support/messages.h"
#include "support/progressbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace progress_test {

namespace {

using namespace qv;
using namespace qv::report;

// A label sheet's runs under the progress box.
class LongWork : public ::testing::Test {
protected:
    // A sheet of two columns of ten labels a page, one label a row.
    static std::unique_ptr<Report> sheet()
    {
        auto r = std::make_unique<Report>(QStringLiteral("Etiqueta por Aluno"));
        standardLabel(labelSheet(*r, 0), true);
        return r;
    }
    static ListRows labels(int count)
    {
        QList<QVariantList> rows;
        // The number is padded with zeros to ten digits: 1 becomes 0000000001.
        for (int i = 1; i <= count; ++i)
            rows.append({ QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')), QStringLiteral("ALUNO %1").arg(i),
                QStringLiteral("RUA %1").arg(i), QStringLiteral("CENTRO"), QStringLiteral("SP"), QStringLiteral("01000-000") });
        return ListRows({ "MATRICULA", "NOME", "ENDERECO", "BAIRRO", "ESTADO", "CEP" }, rows);
    }
    // The pages a step's line tells of.
    static int pagesOf(const QString& line) { return line.section(QStringLiteral(" | "), 2).section(u' ', 0, 0).toInt(); }

    qv::test::ProgressBoxWatch box;
    OutputOverride output;
};

TEST_F(LongWork, ALabelRunShowsItsPagesAndStopsAtCancela)
{
    auto r = sheet();
    ListRows rows = labels(600); // 30 pages
    // A line has its title, step and pages parted by bars. pagesOf takes the number that opens the
    // third part, so "5 páginas" there gives 5; a line without a third part gives 0 and presses
    // nothing.
    box.press = [](const QString& line) { return pagesOf(line) >= 5; };
    EXPECT_FALSE(previewOrPrint(*r, rows, QStringLiteral("V")));
    EXPECT_TRUE(output->jobs.empty()) << "a stopped run shows nothing";
    ASSERT_FALSE(box.seen.isEmpty());
    EXPECT_EQ(box.seen.last(), QStringLiteral("Etiqueta por Aluno | Etiqueta por Aluno | 5 páginas")) << "stopped at once";
    EXPECT_FALSE(progress::underWay());

    // Not stopped, the run lays out every page and leaves no box behind.
    box.press = nullptr;
    // The stopped run has already read into the first source, so the full run gets a new one.
    ListRows again = labels(600);
    EXPECT_TRUE(previewOrPrint(*r, again, QStringLiteral("V")));
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_EQ(output->last().pageCount(), 30);
    // Lets pending events run, so that a box already on its way out is not taken for one left
    // behind.
    QCoreApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("progressBox") && w->isVisible());
}

TEST_F(LongWork, ALabelPdfStoppedLeavesTheFileAsItWas)
{
    auto r = sheet();
    ListRows rows = labels(600);
    const Document doc = r->layout(rows);
    ASSERT_EQ(doc.pageCount(), 30);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("etiquetas.pdf"));
    {
        // The block closes the file, so the old text is on disk before the export starts.
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("%PDF-1.4 the labels of last week");
    }
    output->pdfFile = file;
    PreviewDialog preview(doc);
    preview.show();

    // The export knows its total, so its line reads 10 de 30, where the layout's line tells only
    // the pages so far.
    box.press = [](const QString& line) { return line.endsWith(QStringLiteral("| 10 de 30 páginas")); };
    QTest::mouseClick(preview.findChild<QToolButton*>(QStringLiteral("pdfButton")), Qt::LeftButton);
    ASSERT_FALSE(box.seen.isEmpty());
    EXPECT_EQ(box.seen.last(), QStringLiteral("Etiqueta por Aluno | Gravando o arquivo PDF | 10 de 30 páginas"));
    EXPECT_TRUE(qv::test::messages().shown().isEmpty()) << "stopping is no failure";
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("%PDF-1.4 the labels of last week"));
    // QFile refuses to open while it is already open, and this same object is opened again below.
    after.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("etiquetas.pdf") })
        << "nothing half-written beside it";

    box.press = nullptr;
    QTest::mouseClick(preview.findChild<QToolButton*>(QStringLiteral("pdfButton")), Qt::LeftButton);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_TRUE(after.readAll().startsWith("%PDF"));
}

} // namespace

} // namespace progress_test
