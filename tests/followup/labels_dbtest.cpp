// The label hub with the academy label, and the visitor labels.
#include "core/globals.h"
#include "core/paths.h"
#include "followup/labelwindows.h"
#include "followup/visitors.h"
#include "frame/mainwindow.h"
#include "labeldesk.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "platform/ui/radiogroup.h"
#include "printing/naofiscal.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/smalldisk.h"
#include "support/widgets.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

namespace qv {
// Its own namespace: the folder's test files are compiled together.
namespace labels_dbtest {
namespace {

// Test fixture for the hub. edit() and memo() go through hub_, so a test has to call hub() first.
// Each later hub() call destroys the window before it, so a widget pointer taken earlier must not
// be kept across it.
class LabelTest : public test::LabelDesk<test::DbTest> {
protected:
    void SetUp() override
    {
        // Has to come first: it sets up the database that db() uses below and points the printer's
        // port at a file.
        LabelDesk::SetUp();
        test::messages().clear();
        // Both texts come back as the label's first two lines. The accents let a test see how each
        // output treats them: as bytes C7 C3 in the label file, as plain ACAO on the text printer.
        db().exec(QStringLiteral("UPDATE Sacvar SET ACADEMIA = 'ACADEMIA AÇÃO', ENDERACADEMIA = 'RUA UM, 1', ESPACO = 0"));
    }
    // Gives null for a name the hub does not have, and the callers use the result unchecked.
    QLineEdit* edit(const char* name) { return hub_->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QString memo() { return hub_->findChild<QPlainTextEdit*>(QStringLiteral("MEMOETIQUETA"))->toPlainText(); }
    // Inserts visitors numbered 1 to count. For i = 2 the number is 0000000002 and the name
    // VISITANTE 2; the other columns are equal, so one RJ in an output stands for one label.
    void visitors(int count)
    {
        for (int i = 1; i <= count; ++i)
            db::insertRow(db(), followup::kVisitantes,
                { { "MATRICULA", QStringLiteral("%1").arg(i, 10, 10, QChar(u'0')) },
                    { "NOME", QStringLiteral("VISITANTE %1").arg(i) }, { "SEXO", "F" }, { "ENDERECO", "RUA DOIS, 2" },
                    { "BAIRRO", "CENTRO" }, { "ESTADO", "RJ" }, { "CEP", "20040-002" } });
    }
};

TEST_F(LabelTest, TheAcademyLabelFileKeepsWhatWasSaved)
{
    hub().BBNEMAILClick();
    // No file yet: name and address only.
    EXPECT_EQ(memo(), QStringLiteral("ACADEMIA AÇÃO\nRUA UM, 1"));
    EXPECT_TRUE(edit("EDTCOMPLEMENTO1")->text().isEmpty());
    EXPECT_EQ(test::focused(), QStringLiteral("EDTQUANTIDADE"));

    // The second complement is filled while the first stays empty. The file gets no blank line for
    // the gap, which is why the text returns in the first complement below.
    edit("EDTCOMPLEMENTO2")->setText(QStringLiteral("TEL. 2222-3333"));
    test::screenshot(*hub_, "label-hub.png");
    hub_->BBNGRAVARClick();
    QFile f(saPath(QStringLiteral("Etiquetas.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One byte per accented letter, Ç as C7 and Ã as C3, and a CR LF after the last line too.
    EXPECT_EQ(f.readAll(), QByteArray("ACADEMIA A\xc7\xc3O\r\nRUA UM, 1\r\nTEL. 2222-3333\r\n"));
    f.close();

    // A later change of the academy's name shows only after saving again.
    db().exec(QStringLiteral("UPDATE Sacvar SET ACADEMIA = 'NOVO NOME'"));
    // A new window, so what it shows comes from the file and not from fields left over. The file
    // wins over the database: the memo still has the old name.
    hub().BBNEMAILClick();
    EXPECT_EQ(edit("EDTCOMPLEMENTO1")->text(), QStringLiteral("TEL. 2222-3333"));
    EXPECT_TRUE(edit("EDTCOMPLEMENTO2")->text().isEmpty());
    EXPECT_EQ(memo(), QStringLiteral("ACADEMIA AÇÃO\nRUA UM, 1\nTEL. 2222-3333"));
    edit("EDTCOMPLEMENTO1")->clear();
    hub_->BBNGRAVARClick();
    // Saving takes name and address from the database again, so the new name arrives now, and the
    // cleared complement leaves no third line.
    EXPECT_EQ(memo(), QStringLiteral("NOVO NOME\nRUA UM, 1"));
    EXPECT_EQ(followup::readAcademyLabel(), QStringList({ QStringLiteral("NOVO NOME"), QStringLiteral("RUA UM, 1") }));
}

// The academy's label saved onto a drive with no room left: told in the
// drive's own words and the file, the label kept before whole as it was.
TEST_F(LabelTest, TheAcademyLabelOnAFullDriveIsToldAndKeptAsItWas)
{
    // The drive already holds an older label, so a save that empties the file before writing would
    // be noticed.
    const test::FullFolder full(QStringLiteral("Etiquetas.txt"), "ANTIGA\r\nRUA VELHA\r\n");
    if (!full.ready())
        GTEST_SKIP() << "the full drive is not tried: " << full.why().toStdString();
    // Declared after the full folder and therefore destroyed before it. It must stand before the
    // hub opens, so that reading and saving both use the full drive.
    const test::SaPointedAt pointed(full.path());
    const QString file = full.file();
    hub().BBNEMAILClick();
    edit("EDTCOMPLEMENTO2")->setText(QStringLiteral("TEL. 2222-3333"));
    // The whole list of messages is compared after the save, so anything told earlier has to go.
    test::messages().clear();
    hub_->BBNGRAVARClick();
    ASSERT_EQ(test::messages().texts(), QStringList { QStringLiteral("Unidade de Gravação cheia !!!") });
    EXPECT_EQ(test::messages().shown()[0].detail, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte: the old label is neither cut short nor mixed with the new lines.
    EXPECT_EQ(f.readAll(), QByteArray("ANTIGA\r\nRUA VELHA\r\n"));
}

TEST_F(LabelTest, OneColumnPrintsOnTheMainTextPrinterWhateverTheFamily)
{
    setPrinter(QStringLiteral("Deskjet 500"));
    hub().BBNEMAILClick();
    // The printer object has a port of its own beside the one usePort() sets in globals(). It is
    // pointed at the same file, which is where output() looks.
    printing::PrintFast1().PrinterPort = port_;
    hub_->chooseColumns(1);
    edit("EDTQUANTIDADE")->setText(QStringLiteral("3"));
    hub_->VIDEO_IMPRESSORA(QStringLiteral("V"));
    const QByteArray out = output();
    // Family 2: no leading lines, condensed, the form feed.
    EXPECT_TRUE(out.startsWith("\x1b(s16.67H\r\nACADEMIA ACAO\r\nRUA UM, 1\r\n\r\n\r\n\r\n")) << out.toStdString();
    // Six line ends a label: one before the name, one after each of its two lines and three blank
    // ones. Three labels make 3 * 6 = 18.
    EXPECT_EQ(out.count("\r\n"), 18);
    // After the form feed the pitch goes back to 10, so the condensed 16.67 does not stay on for
    // the next print.
    EXPECT_TRUE(out.endsWith("\x0c\x1b(s10H"));
    EXPECT_TRUE(test::messages().shown().isEmpty());
}

TEST_F(LabelTest, TheAcademySheetHasAsManyLabelsAsAsked)
{
    // Keeps the finished documents in out->jobs, where the test can count and read them.
    report::OutputOverride out;
    hub().BBNEMAILClick();
    edit("EDTQUANTIDADE")->clear();
    hub_->VIDEO_IMPRESSORA(QStringLiteral("V"));
    // An empty quantity counts as 1 and is written back into the field.
    EXPECT_EQ(edit("EDTQUANTIDADE")->text(), QStringLiteral("1"));
    ASSERT_EQ(out->jobs.size(), 1u);
    EXPECT_EQ(out->last().find(QStringLiteral("QRLBLLINHA1")).size(), 1u);

    edit("EDTQUANTIDADE")->setText(QStringLiteral("0"));
    hub_->VIDEO_IMPRESSORA(QStringLiteral("V"));
    ASSERT_EQ(out->jobs.size(), 2u);
    // Zero is a valid quantity: it still makes a job, of one page without text. A quantity that is
    // not a number makes no job, as the next step shows.
    EXPECT_EQ(out->last().pageCount(), 1);
    EXPECT_TRUE(out->last().texts().isEmpty());

    // Not a whole number: nothing printed.
    edit("EDTQUANTIDADE")->setText(QStringLiteral("1 2"));
    hub_->VIDEO_IMPRESSORA(QStringLiteral("I"));
    EXPECT_EQ(out->jobs.size(), 2u);
    EXPECT_TRUE(test::messages().sawText(QStringLiteral("Dado INCORRETO !")));

    edit("EDTQUANTIDADE")->setText(QStringLiteral("22"));
    hub_->VIDEO_IMPRESSORA(QStringLiteral("I"));
    ASSERT_EQ(out->jobs.size(), 3u);
    EXPECT_FALSE(out->jobs.back().previewed);
    // A sheet holds 20 labels, so 22 give a full first page and two labels on the second, which is
    // texts(1) because pages count from 0.
    EXPECT_EQ(out->last().pageCount(), 2);
    EXPECT_EQ(out->last().find(QStringLiteral("QRLBLLINHA2")).size(), 22u);
    EXPECT_EQ(out->last().texts(1).count(QStringLiteral("ACADEMIA AÇÃO")), 2);
}

TEST_F(LabelTest, TheHubOpensTheVisitorLabelsWithoutTheSituation)
{
    // The label windows are looked up by name in this global registry, so they are registered
    // before the hub is asked to open one.
    followup::registerLabelWindows(ui::FunctionWindows::global());
    visitors(25);
    setPrinter(QStringLiteral("Deskjet 600"));
    db().exec(QStringLiteral("UPDATE Sacvar SET ESPACO = 30"));
    auto& h = hub();
    auto* situation = h.findChild<QWidget*>(QStringLiteral("RGSITUACAO"));
    // Index 7 is the visitors' filter. Choosing it disables the situation group, and going back to
    // index 0 at the end enables it again.
    h.findChild<ui::RadioGroup*>(QStringLiteral("RGFILTRO"))->setIndex(7);
    EXPECT_FALSE(situation->isEnabled());
    EXPECT_EQ(h.filters().filtro, 7);
    report::OutputOverride out;
    // The click does not return while the dialog is open, so the second function does the work
    // inside it. The checks on the jobs come after both.
    test::onModal([&] { h.BBNCONFIRMAClick(); },
        [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Etiquetas por Visitantes"));
            // The window finds its hub through its own widget, and it must be this very hub, as
            // the filters are read from there.
            EXPECT_EQ(followup::TFRMALUNOETIQUETAS::of(&d), &h);
            EXPECT_TRUE(d.findChild<QToolButton*>(QStringLiteral("SB2ETIQUETA"))->isVisibleTo(&d));
            test::screenshot(d, "visitor-labels.png");
            // An unchecked cast: it holds as long as the hub opens a QueryWindow for this filter.
            auto& q = static_cast<ui::QueryWindow&>(d);
            // The Enter handlers of both bounds run before printing, and all 25 visitors are
            // selected. Printing with bounds left empty selects none, as the end of the next test
            // shows.
            q.EDTCODIGOINICIALEnter();
            q.EDTCODIGOFINALEnter();
            q.VIDEO_IMPRESSORA(QStringLiteral("V"));
        });
    ASSERT_EQ(out->jobs.size(), 1u);
    const report::Document& sheet = out->last();
    // The PDF is kept just when QV_SCREENS names a folder; whether writing it worked does not
    // decide the test.
    if (const QByteArray folder = qgetenv("QV_SCREENS"); !folder.isEmpty())
        (void)report::writePdf(sheet, QString::fromLocal8Bit(folder) + QStringLiteral("/visitor-labels.pdf"));
    EXPECT_EQ(sheet.title(), QStringLiteral("Etiqueta por Visitante"));
    ASSERT_EQ(sheet.pageCount(), 2);
    // One RJ a label: 20 on the first page and 5 on the second account for the 25 visitors.
    EXPECT_EQ(sheet.texts(0).count(QStringLiteral("RJ")), 20);
    EXPECT_EQ(sheet.texts(1).count(QStringLiteral("RJ")), 5);
    EXPECT_FALSE(sheet.texts().contains(QStringLiteral("0000000001")));
    h.findChild<ui::RadioGroup*>(QStringLiteral("RGFILTRO"))->setIndex(0);
    EXPECT_TRUE(situation->isEnabled());
}

TEST_F(LabelTest, VisitorLabelsOnTheTextPrinterAndAnUnknownNumber)
{
    setPrinter(QStringLiteral("Epson 9 pinos"));
    visitors(3);
    const ui::WindowFactory* factory = nullptr;
    followup::registerLabelWindows(ui::FunctionWindows::global());
    factory = ui::FunctionWindows::global().find(QStringLiteral("TFRMETIQUETAPORVISITANTE"));
    ASSERT_TRUE(factory);
    // Called for its side effect: it creates context_, which the factory needs on the next line.
    hub();
    // The factory hands over a bare pointer, and the test owns the window from here on.
    std::unique_ptr<QWidget> w((*factory)(*context_));
    auto& q = static_cast<ui::QueryWindow&>(*w);
    test::activate(q);
    EXPECT_TRUE(q.findChild<QToolButton*>(QStringLiteral("SB1ETIQUETA"))->isVisibleTo(&q));
    // Visitors 1 to 3 exist, so 9 is an unknown number.
    test::type(q, "EDTCODIGOINICIAL", QStringLiteral("9"));
    EXPECT_TRUE(test::messages().sawText(QStringLiteral("Matrícula não Cadastrada")));
    test::type(q, "EDTCODIGOINICIAL", QStringLiteral("2"));
    // An end of 1 lies before the start of 2 and is refused. The 3 typed next leaves visitors 2
    // and 3, two labels.
    test::type(q, "EDTCODIGOFINAL", QStringLiteral("1"));
    EXPECT_TRUE(test::messages().sawText(QStringLiteral("Intervalo Inválido !")));
    test::type(q, "EDTCODIGOFINAL", QStringLiteral("3"));
    q.VIDEO_IMPRESSORA(QStringLiteral("I"));
    const QByteArray out = output();
    // This printer gets four leading lines once, then six line ends a label: 4 + 2 * 6 = 16. The
    // fifth empty line at the start belongs to the first label.
    EXPECT_EQ(out.count("\r\n"), 4 + 2 * 6);
    EXPECT_TRUE(out.startsWith("\r\n\r\n\r\n\r\n\r\nVISITANTE 2\r\nRUA DOIS, 2\r\nCENTRO                  RJ\r\n20040-002\r\n"));
    // The form is reset: printing again with empty bounds selects no visitor.
    QFile::remove(port_);
    // With the file removed, bytes of the first print cannot be counted again. output() is also
    // empty when no file was made, so the check holds either way.
    q.VIDEO_IMPRESSORA(QStringLiteral("I"));
    EXPECT_EQ(output().count("\r\n"), 0);
}

} // namespace
} // namespace labels_dbtest
} // namespace qv
