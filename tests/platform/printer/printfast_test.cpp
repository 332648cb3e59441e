/*
 * Checks the bytes a TPrintFast job sends, by pointing the port at a file and reading it back. A
 * job runs from IniciaImpr, which opens the port and loads the family's control sequences, through
 * the printing calls, to FimImpr; only then is the output compared. With Preview set, FimImpr
 * shows the job in a window first, and the window's print button sends it to the port. The
 * parallel port factory and the recorded messages are shared by the whole process, so tests that
 * set a factory also remove it.
 */
#include "core/clock.h"
#include "core/paths.h"
#include "platform/files/databasefiles.h"
#include "platform/printer/parallelport.h"
#include "platform/printer/pfpreview.h"
#include "platform/printer/printerport.h"
#include "platform/printer/printfast.h"
#include "support/messages.h"
#include "support/otheracademy.h"
#include "support/safolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace printfast_test {

namespace {

using namespace qv::printer;

// A missing file and an empty one both give an empty array, so an empty output does not tell
// whether the port was ever opened.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps control bytes apart from the text after them: written as one literal, "\xE5EAO" would draw
// the E and the A into the escape.
QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

class PrintFastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        port = dir.filePath(QStringLiteral("lpt.out"));
        // Without the page header, the file holds only what the test itself prints.
        pf.PageHeader = false;
        pf.PrinterPort = port;
    }
    QByteArray output() const { return readAll(port); }

    // Declared before pf and so destroyed after it: the folder is still there while the job object
    // goes.
    QTemporaryDir dir;
    QString port;
    TPrintFast pf;
};

// A short receipt as the layouts print it: condensed on, lines with accented
// letters at columns, form feed, condensed off.
void printShortReceipt(TPrintFast& pf)
{
    // On failure this leaves only the helper, not the test that called it. The sequences are asked
    // for after this line because IniciaImpr loads them for the current family.
    ASSERT_TRUE(pf.IniciaImpr());
    pf.ImprComo(pf.effect(1));
    pf.ImprString(QString(), QStringLiteral("Academia Ação"), 0, true);
    pf.ImprString(QStringLiteral("CNPJ: "), QStringLiteral("123"), 0, true);
    pf.ImprString(QString(), QStringLiteral("Usuário"), 2, false);
    pf.ImprString(QString(), QStringLiteral("ÍNDICE"), 12, true);
    pf.Ejeta();
    pf.ImprComo(pf.effect(2));
    pf.FimImpr();
}

TEST_F(PrintFastTest, ShortReceiptIsWrittenByteForByteInEachFamily)
{
    // Usuário starts at column 2 and is 7 letters long, so it ends at column 9; three spaces then
    // bring ÍNDICE to column 12. Columns count letters, each of which becomes one byte.
    const QByteArray body = QByteArray("Academia A") + hex("8784") + "o\r\n" + "CNPJ: 123\r\n" + "  Usu" + hex("A0") + "rio   "
        + hex("D6") + "NDICE\r\n";

    pf.PrinterName = pfEpson9pinos;
    printShortReceipt(pf);
    EXPECT_EQ(output(), hex("0F") + body + hex("0C") + hex("12"));

    // The second job goes to the same file and must replace the first, or the comparison below
    // would find both.
    pf.PrinterName = pfDeskjet600;
    printShortReceipt(pf);
    EXPECT_EQ(output(), QByteArray("\x1b(s16.67H") + body + hex("0C") + QByteArray("\x1b(s10H"));
}

TEST_F(PrintFastTest, AccentedLettersBecomeThePrintersBytes)
{
    // A letter with a byte of its own in the printer's table gets it; É, Á and Ó fall back to the
    // plain letter, and a sign without any equivalent becomes a question mark.
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        { QStringLiteral("Ação"), QByteArray("A") + hex("8784") + "o" },
        { QStringLiteral("ÍNDICE"), hex("D6") + "NDICE" },
        { QStringLiteral("ÔÕÉÁÓ"), hex("E2E5") + "EAO" }, // letters whose bytes are other letters in Windows-1252
        { QStringLiteral("nº ü ÿ ñ"), QByteArray("n") + hex("F8") + " " + hex("81") + " " + hex("FF") + " " + hex("F1") },
        { QStringLiteral("€ ✓"), hex("80") + " ?" },
        { QStringLiteral("aaá á"), QByteArray("aa") + hex("A0") + " " + hex("A0") },
    };
    // Compared as hexadecimal so that a failure prints readable bytes.
    for (const auto& c : cases)
        EXPECT_EQ(TPrintFast::ConvASC(c.text).toHex(' '), c.bytes.toHex(' ')) << c.text.toStdString();
}

TEST_F(PrintFastTest, TextsFollowOnWhenPlacedLeftOfTheCurrentColumn)
{
    ASSERT_TRUE(pf.IniciaImpr());
    pf.ImprString(QString(), QStringLiteral("ABC"), 5, false);
    // ABC ends at column 8, so DE, asked for at 3, follows without a space. The column kept is
    // then 3 + 2 = 5 although ten characters are already on the line, and F at 6 gets one space.
    pf.ImprString(QString(), QStringLiteral("DE"), 3, false);
    pf.ImprString(QString(), QStringLiteral("F"), 6, true); // current column is 5 after DE
    // An empty text with a line end still ends a line, which gives the second line end in a row.
    pf.ImprString(QString(), QString(), 0, true);
    pf.FimImpr();
    EXPECT_EQ(output(), QByteArray("     ABCDE F\r\n\r\n"));
}

TEST_F(PrintFastTest, DoubleStrikeMovesColumn22To15AndStrikesTheLineTwice)
{
    pf.PrinterName = pfEpson9pinos;
    ASSERT_TRUE(pf.IniciaImpr());
    // This caption is a switch and is not printed, unlike "CNPJ: " in the receipt. The carriage
    // return between the two copies brings the head back without feeding the paper, so the second
    // strikes over the first.
    pf.ImprString(QStringLiteral("NegritoEPSON"), QStringLiteral("TOTAL"), 22, true);
    pf.FimImpr();
    const QByteArray line = QByteArray(15, ' ') + "TOTAL";
    EXPECT_EQ(output(), line + "\r" + line + "\r\n");
}

TEST_F(PrintFastTest, FamiliesHaveTheirOwnControlSequences)
{
    // The last family ejects with an escape sequence instead of a form feed. Its literal is in two
    // parts because "\x1b2" would be read as a single hexadecimal escape.
    const struct {
        TPrinterName family;
        QByteArray condensedOn, condensedOff, eject;
    } cases[] = {
        { pfPadraoIBM, hex("0F"), hex("12"), hex("0C") },
        { pfDeskjet500, "\x1b(s16.67H", "\x1b(s10H", hex("0C") },
        { pfImp40col, "\x1bP", "\x1bP", hex("0C") },
        { pfImpBema, "\x1bP", "\x1bP",
            "\x1b"
            "2" },
    };
    // One object serves all the families: the name must change before IniciaImpr, which picks the
    // sequences.
    for (const auto& c : cases) {
        pf.PrinterName = c.family;
        ASSERT_TRUE(pf.IniciaImpr());
        pf.ImprComo(pf.effect(1));
        pf.ImprComo(pf.effect(2));
        pf.Ejeta();
        pf.FimImpr();
        EXPECT_EQ(output(), c.condensedOn + c.condensedOff + c.eject) << int(c.family);
    }
    // The Rima's sequences carry a zero byte.
    pf.PrinterName = pfRima;
    ASSERT_TRUE(pf.IniciaImpr());
    // Compared as three bytes, since a text taken to end at its first zero would lose the last
    // one.
    EXPECT_EQ(toWindows1252(pf.effect(4)), hex("1B5B00"));
    pf.FimImpr();
}

TEST_F(PrintFastTest, DoubleStrikeSlotIsOnlyLoadedByTheNinePinFamily)
{
    pf.PrinterName = pfDeskjet600;
    ASSERT_TRUE(pf.IniciaImpr());
    EXPECT_EQ(pf.effect(9), QString());
    pf.FimImpr();
    pf.PrinterName = pfEpson9pinos;
    // This job prints nothing; it only loads slot 9. Opening a job for another family does not
    // empty that slot, so what effect(9) gives depends on the jobs run before on the same object.
    ASSERT_TRUE(pf.IniciaImpr());
    pf.FimImpr();
    pf.PrinterName = pfDeskjet600;
    ASSERT_TRUE(pf.IniciaImpr());
    EXPECT_EQ(pf.effect(9), QStringLiteral("\r")); // kept from the 9-pin job
    pf.FimImpr();
}

TEST_F(PrintFastTest, MaskedValuesAreRightAlignedToTheMask)
{
    // The mask is ten characters wide: "5,00" takes four, so six spaces go before it, and
    // "1.234,50" takes eight, so two do. The mask is written with a decimal point, the result with
    // a decimal comma.
    EXPECT_EQ(TPrintFast::MascaraVlr(QStringLiteral("###,##0.00"), 5.0), QStringLiteral("      5,00"));
    EXPECT_EQ(TPrintFast::MascaraVlr(QStringLiteral("###,##0.00"), qv::Money::fromCents(123450)), QStringLiteral("  1.234,50"));
    EXPECT_EQ(TPrintFast::Repete(u'-', 0), QString());
    EXPECT_EQ(TPrintFast::Repete(u'=', 3), QStringLiteral("==="));
}

TEST_F(PrintFastTest, PortThatCannotBeOpenedWarnsAndLaterWritesFail)
{
    pf.PrinterPort = dir.filePath(QStringLiteral("no/such/folder/lpt"));
    EXPECT_FALSE(pf.IniciaImpr());
    ASSERT_EQ(qv::test::messages().shown().size(), 1);
    EXPECT_EQ(qv::test::messages().shown()[0].text, QStringLiteral("Impressora sendo utilizada ou não Pronta."));
    // A caller that ignores the false from IniciaImpr gets an exception at its first text, while
    // FimImpr can still be called to clean up.
    EXPECT_THROW(pf.ImprString(QString(), QStringLiteral("x"), 0, true), PrinterIoError);
    EXPECT_NO_THROW(pf.FimImpr());
}

TEST_F(PrintFastTest, PortNamesAreMappedToDevicesByThePortsFile)
{
    const qv::test::SaPointedAt pointed(dir.path()); // this workstation's files are in its SA folder
    const QString lpt2 = dir.filePath(QStringLiteral("second.out"));
    QFile ports(dir.filePath(QStringLiteral("portas.txt")));
    ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
    // The file may hold remarks, names in small letters and spaces around the equals sign. PADRAO
    // names another port, not a device, so an empty PrinterPort is resolved in two steps: first to
    // LPT2, then to the file given for LPT2.
    ports.write("# receipt printers\nlpt2 = " + lpt2.toUtf8() + "\nPADRAO=LPT2\n");
    ports.close();

    // A port that the file does not name falls back to the device one number lower, LPT3 to
    // /dev/lp2, and a name that is already a path comes back unchanged.
    EXPECT_EQ(portDevicePath(QStringLiteral("LPT1")), QStringLiteral("/dev/lp0"));
    EXPECT_EQ(portDevicePath(QStringLiteral("LPT3")), QStringLiteral("/dev/lp2"));
    EXPECT_EQ(portDevicePath(QStringLiteral("/dev/usb/lp0")), QStringLiteral("/dev/usb/lp0"));

    pf.PrinterPort.clear(); // the default printer's port
    ASSERT_TRUE(pf.IniciaImpr());
    // The port in use is reported by its name, not by the path it leads to.
    EXPECT_EQ(pf.portInUse(), QStringLiteral("LPT2"));
    pf.ImprString(QString(), QStringLiteral("ok"), 0, true);
    pf.FimImpr();
    EXPECT_EQ(readAll(lpt2), QByteArray("ok\r\n"));
}

// The port typed, or named by portas.txt, as another academy's database,
// log, shared memory or journal, or a link to one: refused with the
// database's word, nothing of it cut or written.
TEST_F(PrintFastTest, APortNeverWritesOverAnotherAcademysFiles)
{
    const qv::test::SaPointedAt pointed(dir.path());
    // True only when the job did not open and the one message shown is the database's. The
    // messages are cleared first because many files are tried in turn, and a job that did open is
    // ended so that the next try starts afresh.
    auto refused = [&](const QString& portName) {
        qv::test::messages().clear();
        pf.PrinterPort = portName;
        const bool opened = pf.IniciaImpr();
        if (opened)
            pf.FimImpr();
        return !opened && qv::test::messages().texts() == QStringList { qv::files::databaseFileText() };
    };
    const QString link = dir.filePath(QStringLiteral("porta.prn"));
    // The callback answers the opposite of refused: true means that the port was opened or that
    // the wrong message came up.
    qv::test::expectEachRefused(link, [&](const QString& given) { return !refused(given); });
    // The second round reaches the same files through portas.txt. It is rewritten for each one,
    // and closed before the job so that the line is on disk when the port name is looked up.
    qv::test::expectEachRefused(link, [&](const QString& given) {
        QFile ports(dir.filePath(QStringLiteral("portas.txt")));
        EXPECT_TRUE(ports.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ports.write("LPT2=" + given.toUtf8() + "\n");
        ports.close();
        return !refused(QStringLiteral("LPT2"));
    });
}

// An ordinary text file that portas.txt names keeps what it held: the job
// goes on at its end. A file the port wrote itself is written over.
TEST_F(PrintFastTest, APortsOrdinaryTextFileIsNotCut)
{
    const qv::test::SaPointedAt pointed(dir.path());
    const QString notes = dir.filePath(QStringLiteral("recados.txt"));
    {
        // Both files close at the end of this block, which puts their contents on disk before the
        // first job looks at them.
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ligar para o fornecedor\n");
        QFile ports(dir.filePath(QStringLiteral("portas.txt")));
        ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
        ports.write("LPT2=" + notes.toUtf8() + "\n");
    }
    pf.PrinterPort = QStringLiteral("LPT2");
    // Two jobs, because the first must not make the file count as one of the port's own: the
    // second has to append as well.
    for (int job = 0; job < 2; ++job) {
        ASSERT_TRUE(pf.IniciaImpr());
        pf.ImprString(QString(), QStringLiteral("ok"), 0, true);
        pf.FimImpr();
    }
    EXPECT_EQ(readAll(notes), QByteArray("ligar para o fornecedor\nok\r\nok\r\n"));
    EXPECT_TRUE(qv::test::messages().shown().isEmpty());
}

TEST_F(PrintFastTest, PageHeaderStartsEveryPage)
{
    qv::ClockOverride clock(QDateTime(QDate(2021, 3, 3), QTime(14, 5, 9)));
    pf.PageHeader = true;
    pf.PageWidth = 40;
    pf.QtLines = 7;
    pf.HeaderData.FirstPage = 3;
    // Centred on 40 columns, the title belongs at (40 - 6) / 2 = 17, but the date and time already
    // take 19. It follows on, the column kept becomes 17 + 6 = 23, and five spaces lead to the
    // page number at 40 - 12 = 28. The printed line is therefore 42 characters long.
    pf.HeaderData.Title1 = QStringLiteral("ALUNOS");
    pf.HeaderData.Left2 = QStringLiteral("L2");
    pf.HeaderData.Right2 = QStringLiteral("R2");
    // Pairs of text and column, separated by semicolons: Nome at 0 takes four columns, so 16
    // spaces lead to Idade at 20.
    pf.HeaderData.ColHeader1 = QStringLiteral("Nome,0;Idade,20");
    ASSERT_TRUE(pf.IniciaImpr());
    // The header leaves the count at 4 and the four lines take it to 8, past the 7 of QtLines. The
    // fourth line end thus ejects the page and prints the next header, though no text follows.
    for (int i = 1; i <= 4; ++i)
        pf.ImprString(QString(), QStringLiteral("linha %1").arg(i), 0, true);
    pf.FimImpr();

    // The title follows the time straight on, being placed left of it.
    const QByteArray header3 = "03/03/2021 14:05:09ALUNOS     Pagina: 0003\r\n"
                               "L2"
        + QByteArray(36, ' ')
        + "R2\r\n"
          " \r\n"
          "Nome"
        + QByteArray(16, ' ') + "Idade\r\n" + QByteArray(40, '-') + "\r\n";
    QByteArray header4 = header3;
    header4.replace("0003", "0004");
    // The header counts four of its five lines (not the blank one); the page
    // turns at the line end that takes the count past 7.
    EXPECT_EQ(output(), header3 + "linha 1\r\nlinha 2\r\nlinha 3\r\nlinha 4\r\n" + hex("0C") + header4);
}

TEST_F(PrintFastTest, ColumnHeaderWithoutAColumnIsAConversionError)
{
    pf.PageHeader = true;
    pf.HeaderData.ColHeader1 = QStringLiteral("Nome,abc");
    ASSERT_TRUE(pf.IniciaImpr());
    // The header is built at the first text, not in IniciaImpr, so a bad column shows up only
    // here, after the port is open; FimImpr is still needed to end the job.
    EXPECT_THROW(pf.ImprString(QString(), QStringLiteral("x"), 0, true), PrinterConversionError);
    pf.FimImpr();
}

// Adds what the preview needs: a way to act on the window while FimImpr is showing it, and the
// removal of the fake port afterwards.
class PreviewTest : public PrintFastTest {
protected:
    void TearDown() override
    {
        setParallelPortFactory({});
        PrintFastTest::TearDown();
    }
    // Runs action on the job's preview once it is shown, then closes it.
    void whenShown(std::function<void(TPFPreview&)> action)
    {
        // The window exists only after IniciaImpr with Preview set, so whenShown comes after that
        // call and before FimImpr.
        TPFPreview* preview = pf.previewWindow();
        ASSERT_NE(preview, nullptr);
        // The timer fires once an event loop runs, which happens inside FimImpr. The action is
        // copied because this method has returned by then, and the closing click after it lets
        // FimImpr go on.
        QTimer::singleShot(0, preview, [preview, action] {
            action(*preview);
            preview->SpeedButton1Click();
        });
    }
};

TEST_F(PreviewTest, PreviewShowsTheJobAndPrintsItUnchangedOnThePort)
{
    auto log = std::make_shared<FakeParallelPort::Log>();
    setParallelPortFactory([log] { return std::make_unique<FakeParallelPort>(log, FakeParallelPort::Lines {}); });

    pf.Preview = true;
    ASSERT_TRUE(pf.IniciaImpr());
    pf.ImprString(QStringLiteral("CNPJ: "), QStringLiteral("123"), 0, true);
    pf.ImprString(QString(), QStringLiteral("Coração"), 4, true);

    // Filled by reference while FimImpr runs, so they are read only after it returns.
    QString shown;
    QByteArray job;
    whenShown([&](TPFPreview& preview) {
        shown = preview.visibleText();
        job = preview.job();
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("Visualização de Impressão"));
        preview.SpeedButton2Click();
    });
    pf.FimImpr();

    // The window leaves out the caption "CNPJ: " and shows accented letters as text, while the job
    // keeps the caption and the printer's bytes.
    EXPECT_EQ(shown, QStringLiteral("123\n    Coração"));
    const QByteArray written = QByteArray("CNPJ: 123\r\n    Cora") + hex("8784") + "o\r\n";
    EXPECT_EQ(job, written);
    EXPECT_EQ(output(), written) << "the preview's print sends the job as written";
    EXPECT_TRUE(qv::test::messages().shown().isEmpty()) << "a ready printer is not asked about";
}

TEST_F(PreviewTest, PrinterNotReadyAsksBeforePrinting)
{
    auto log = std::make_shared<FakeParallelPort::Log>();
    setParallelPortFactory([log] {
        FakeParallelPort::Lines busy;
        busy.busy = true;
        return std::make_unique<FakeParallelPort>(log, busy);
    });
    pf.Preview = true;
    ASSERT_TRUE(pf.IniciaImpr());
    pf.ImprString(QString(), QStringLiteral("x"), 0, true);
    // The answer is set beforehand because the question comes up inside FimImpr, when the test can
    // no longer step in.
    qv::test::messages().answer(qv::IDNO);
    whenShown([](TPFPreview& preview) { preview.SpeedButton2Click(); });
    pf.FimImpr();
    ASSERT_EQ(qv::test::messages().texts(), QStringList { QStringLiteral("A impressora não esta pronta! Deseja continuar?") });
    EXPECT_TRUE(output().isEmpty());
}

TEST(SetPrinterOnTest, StatusLinesGiveThePreviewsCodes)
{
    using Lines = FakeParallelPort::Lines;
    // The codes depend on combinations: an error gives 1 together with acknowledge but 2 together
    // with busy, and busy alone gives 3. A set select line means that the printer is off line.
    const struct {
        Lines lines;
        int code;
    } cases[] = {
        { Lines {}, 0 }, // selected, not busy
        { Lines { .acknowledge = true, .error = true }, 1 }, // not busy, acknowledging, error
        { Lines { .busy = true, .error = true }, 2 }, // selected with an error
        { Lines { .busy = true }, 3 }, // busy
        { Lines { .select = true }, 3 }, // off line
    };
    auto log = std::make_shared<FakeParallelPort::Log>();
    for (const auto& c : cases) {
        setParallelPortFactory([&] { return std::make_unique<FakeParallelPort>(log, c.lines); });
        EXPECT_EQ(TPFPreview::SetPrinterOn(), c.code);
    }
    setParallelPortFactory([&] { return std::make_unique<FakeParallelPort>(log, Lines {}, true); });
    EXPECT_EQ(TPFPreview::SetPrinterOn(), 3) << "a status that cannot be read is not ready";
    // There is no fixture to do this here, and the factory refers to the local log, so it must go
    // before the test ends.
    setParallelPortFactory({});
}

} // namespace

} // namespace printfast_test
