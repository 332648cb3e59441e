/*
 * Exercises receipt printing from document routine to output by sending one sample document,
 * Voucher, to a fiscal printer, a text port or a page printer. Voucher::print hands printDocument
 * one callable for the fiscal report and one for the ticket, and the type argument decides which
 * of them runs. For tickets, the global PORTA_IMPRESSORA then selects port or page, so tests set
 * it before printing. Results are read back through the fixture as port bytes, page lines,
 * recorded fiscal calls and shown messages. The last tests work without the fixture, on report
 * lines, padding and the lifetime of the printer components.
 */
#include "platform/printer/printerport.h"
#include "printing/defineimpressora.h"
#include "printing/printingfixture.h"
#include "support/messages.h"

// Its own namespace: the folder's test files are compiled together.
namespace entry_test {

namespace {

using namespace qv::printing;
using qv::Money;

// A document written the way the document routines are: a management report
// on the fiscal printer, a ticket with the common header on the receipt printer.
struct Voucher {
    QString operatorName = QStringLiteral("José");
    // Amounts are given in cents, so 123450 prints as R$ 1.234,50.
    Money balance = Money::fromCents(123450);
    QString footer = QStringLiteral("Obrigado");
    // A copy ends with spacing + 1 empty lines: one with the default 0, four when a test sets 3.
    int spacing = 0, copies = 1;
    // Decides what happens when the printer is not ready: "Não" gives up after the first answer,
    // while "Sim" tests again.
    QString status = QStringLiteral("Não");
    QString model;
    QString cnpj = QStringLiteral("12.345.678/0001-90");
    QString headerLine1 = QStringLiteral("ACADEMIA AÇÃO");
    bool cutHeaderLines = true;

    // Type 0 prints the ticket and type 1 the management report. Other types run neither callable
    // and still give true, so a true result does not prove that something was printed.
    bool print(int type) const
    {
        return printDocument(
            type,
            [&] {
                ManagementReport r;
                // The title is padded by hand to the full 48 characters: 13 blanks, 20 letters and
                // 15 blanks. Report lines are joined without separators, so a different length
                // here would shift the lines after it.
                r.line(QStringLiteral("             Abertura de Operador               "))
                    .blank()
                    .field(QStringLiteral("Operador"), operatorName)
                    .money(QStringLiteral("Saldo Inicial"), balance);
                return sendManagementReport({ r.text() }, type);
            },
            [&] {
                TicketJob job;
                job.copies = copies;
                job.spacing = spacing;
                job.status = status;
                job.model = model;
                printTicket(job, [&](Ticket& t, int) {
                    TicketHeader h;
                    h.line1 = headerLine1;
                    h.cutHeaderLines = cutHeaderLines;
                    h.line2 = QStringLiteral("Rua A, 1");
                    h.line3 = QStringLiteral("Centro");
                    h.cnpj = cnpj;
                    h.title = QStringLiteral("ABERTURA DE CAIXA");
                    // Number of blanks before the title, one value for each paper width: 11 on the
                    // 40-column port, 17 on the 47-column page.
                    h.titleColumnPort = 11;
                    h.titleColumnPage = 17;
                    h.sequence = QStringLiteral("000123");
                    writeHeader(t, h);
                    // freeText depends on the destination: "José" keeps its accent on the port, as
                    // byte 82, but becomes "Jose" on the page. Header lines do not go through it
                    // here and keep their accents on the page.
                    t.line(QStringLiteral("Operador: ") + t.freeText(operatorName));
                    t.blankLine();
                    t.moneyLine(QStringLiteral("Saldo Inicial        : "), balance);
                    t.rule();
                    // The footer belongs to the port layout only; on the page the ticket ends with
                    // the rule and one blank line.
                    if (t.onPort())
                        t.line(footer);
                });
            });
    }
};

using EntryTest = qv::test::PrintingTest;

// Pins the port output byte for byte. Rows with two ends are filled to 40 columns: the date (10),
// 22 blanks and the time (8), or 28 blanks and the 12 characters of the sequence. The "ÇÃ" of the
// header must arrive as the single bytes 80 8E.
TEST_F(EntryTest, NonFiscalTicketOnThePortHasFortyColumns)
{
    EXPECT_TRUE(Voucher().print(0));
    const QByteArray rule(40, '-');
    const QByteArray expected = "CNPJ: 12.345.678/0001-90\r\n"
                                "ACADEMIA A"
        + QByteArray::fromHex("808E")
        + "O\r\n"
          "Rua A, 1\r\n"
          "Centro\r\n"
          "\r\n"
          "03/03/2021"
        + QByteArray(22, ' ') + "14:05:09\r\n" + rule + "\r\n" + QByteArray(11, ' ') + "ABERTURA DE CAIXA\r\n" + rule + "\r\n"
        + QByteArray(28, ' ')
        + "Seq.: 000123\r\n"
          "Operador: Jos"
        + QByteArray::fromHex("82")
        + "\r\n"
          "\r\n"
          "Saldo Inicial        :     R$   1.234,50\r\n"
        + rule
        + "\r\n"
          "Obrigado\r\n"
          "\r\n";
    EXPECT_EQ(portBytes(), expected);
    for (const QByteArray& line : portBytes().split('\n'))
        EXPECT_LE(line.size(), 41) << line.toStdString(); // 40 and the carriage return
    EXPECT_EQ(page->documentsPrinted(), 0);
    EXPECT_TRUE(fiscal->calls().isEmpty());
}

TEST_F(EntryTest, NonFiscalTicketOnTheSystemPrinterHasFortySevenColumns)
{
    // This port name sends the ticket to the page printer instead of the text port.
    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    EXPECT_TRUE(Voucher().print(0));
    const QString rule(47, u'-');
    // The same rows are filled to 47 columns here: 10 + 29 + 8 for the date and time, 23 + 9 + 15
    // for the balance. The sequence row also gains "PDR: 07" at its left, which the port layout
    // does not have.
    EXPECT_EQ(page->documentLines(),
        (QStringList { QStringLiteral("CNPJ: 12.345.678/0001-90"), QStringLiteral("ACADEMIA AÇÃO"), QStringLiteral("Rua A, 1"),
            QStringLiteral("Centro"), QStringLiteral(" "),
            QStringLiteral("03/03/2021") + QString(29, u' ') + QStringLiteral("14:05:09"), rule,
            QString(17, u' ') + QStringLiteral("ABERTURA DE CAIXA"), rule,
            QStringLiteral("PDR: 07") + QString(28, u' ') + QStringLiteral("Seq.: 000123"), QStringLiteral("Operador: Jose"),
            QStringLiteral(" "), QStringLiteral("Saldo Inicial        : ") + QString(9, u' ') + QStringLiteral("    R$ 1.234,50"),
            rule, QStringLiteral(" ") }));
    EXPECT_EQ(page->documentsPrinted(), 1);
    QFile pdf(pdfFile());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    EXPECT_FALSE(QFile::exists(portFile()));
}

TEST_F(EntryTest, HeaderLinesAreCutToFortyCharactersUnlessTheDocumentKeepsThem)
{
    // 51 characters, longer than both the 40-character cut and the 47 columns of the page, so a
    // whole line can be told from a cut one on either printer.
    const QString longName = QStringLiteral("ACADEMIA DE GINÁSTICA E NATAÇÃO DO BAIRRO ALTO LTDA");
    for (const QString& port : { QStringLiteral("USBX"), QStringLiteral("LPT1") }) {
        for (const bool cut : { true, false }) {
            SCOPED_TRACE(port.toStdString() + (cut ? " cut" : " whole"));
            qv::globals().PORTA_IMPRESSORA = port;
            // Clears the previous round's output, so that the check below cannot pass on old
            // bytes.
            QFile::remove(portFile());
            Voucher v;
            v.headerLine1 = longName;
            v.cutHeaderLines = cut;
            EXPECT_TRUE(v.print(0));
            const QString expected = cut ? longName.left(40) : longName;
            if (port == QLatin1String("USBX"))
                EXPECT_EQ(page->documentLines().value(1), expected);
            else // accented letters are one byte each on the port, and the line ends in a carriage return
                EXPECT_EQ(portBytes().split('\n').value(1).size(), expected.size() + 1);
        }
    }
}

TEST_F(EntryTest, FiscalTypeSendsAManagementReport)
{
    EXPECT_TRUE(Voucher().print(1));
    ASSERT_EQ(fiscal->calls().size(), 2);
    // A recorded call reads Name(arguments). Taking all after the first bracket and dropping the
    // final one leaves the report text, even if the text itself contains brackets.
    const QString text = fiscal->calls()[0].section(u'(', 1).chopped(1);
    EXPECT_EQ(text.size(), 4 * 48);
    // Lines are found by offset, as the text has no line breaks: 96 is the start of the third
    // line, 2 * 48. The label takes 21 characters, "José" 4 and the padding 23.
    EXPECT_EQ(text.mid(96, 48), QStringLiteral("Operador           : José") + QString(23, u' '));
    EXPECT_EQ(text.mid(144, 48), QStringLiteral("Saldo Inicial      : ") + QString(16, u' ') + QStringLiteral("R$ 1.234,50"));
    EXPECT_EQ(fiscal->calls()[1], QStringLiteral("FechaRelatorioGerencial()"));
    EXPECT_FALSE(QFile::exists(portFile()));

    // With the closing call made to fail, print must return false and show exactly one message.
    fiscal->failCall(qv::printer::VirtualFiscalPrinter::Call::FechaRelatorioGerencial, -1, 1);
    EXPECT_FALSE(Voucher().print(1));
    EXPECT_EQ(qv::test::messages().texts(), QStringList { QStringLiteral("Erro de Execução na Função. Verifique!") });
}

TEST_F(EntryTest, OtherTypesPrintNothing)
{
    for (int type : { 2, -1, 9 }) {
        EXPECT_TRUE(Voucher().print(type));
        qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
        EXPECT_TRUE(Voucher().print(type));
        // Back to the port, so that the next type is again tried on both destinations.
        qv::globals().PORTA_IMPRESSORA = QStringLiteral("LPT1");
    }
    EXPECT_FALSE(QFile::exists(portFile()));
    EXPECT_EQ(page->documentsPrinted(), 0);
    EXPECT_TRUE(fiscal->calls().isEmpty());
    AVISO_POUCO_PAPEL = true;
    // The callables do nothing, which leaves printDocument's own handling of the low paper flag:
    // it is cleared by default and survives only with LowPaperWarning::Keep.
    EXPECT_TRUE(printDocument(
        1, [] { return true; }, [] {}, LowPaperWarning::Keep));
    EXPECT_TRUE(AVISO_POUCO_PAPEL);
    EXPECT_TRUE(printDocument(
        1, [] { return true; }, [] {}));
    EXPECT_FALSE(AVISO_POUCO_PAPEL);
}

TEST_F(EntryTest, PrinterNotReadyPrintsNothingUnlessTheRepeatedTestFindsItReady)
{
    qv::globals().ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0378");
    Voucher v;
    // Queued answers of the readiness test. With status "Não" the first, false, already ends the
    // attempt.
    portReadiness({ false, true });
    EXPECT_TRUE(v.print(0)) << "not ready: nothing printed, and still true";
    EXPECT_FALSE(QFile::exists(portFile()));

    v.status = QStringLiteral("Sim");
    // Queued again so that this print also meets a false first; the repeated test then gets true
    // and the ticket is printed.
    portReadiness({ false, true });
    EXPECT_TRUE(v.print(0));
    EXPECT_TRUE(portBytes().startsWith("CNPJ: "));
    EXPECT_FALSE(IMPRESSORA_NAO_PRONTA(QStringLiteral("Não"))) << "the queue is empty: ready";
    EXPECT_TRUE(qv::test::messages().shown().isEmpty());
}

TEST_F(EntryTest, DeskjetCopiesAreCondensedAndTheJobEjected)
{
    Voucher v;
    v.model = QStringLiteral("Deskjet 600");
    v.copies = 2;
    v.spacing = 3;
    // Without a CNPJ its line is left out, so the header name directly follows the escape sequence
    // at the start of the output.
    v.cnpj.clear();
    EXPECT_TRUE(v.print(0));
    const QByteArray out = portBytes();
    EXPECT_TRUE(out.startsWith("\x1b(s16.67HACADEMIA"));
    // The condensed pitch is selected once for each copy, whereas the form feed and the return to
    // 10 pitch come once, after the last copy.
    EXPECT_EQ(out.count("\x1b(s16.67H"), 2);
    EXPECT_EQ(out.count("Obrigado\r\n\r\n\r\n\r\n\r\n"), 2) << "four empty lines after each copy";
    EXPECT_TRUE(out.endsWith("Obrigado\r\n\r\n\r\n\r\n\r\n\x0c\x1b(s10H"));
    EXPECT_EQ(portFast->PrinterName, qv::printer::pfDeskjet600);

    // The port file must now hold this job alone, as escape bytes left from the Deskjet job would
    // fail the check below.
    v.model = QStringLiteral("Epson LX-300");
    EXPECT_TRUE(v.print(0));
    EXPECT_FALSE(portBytes().contains('\x1b'));
    EXPECT_EQ(portFast->PrinterName, qv::printer::pfEpson9pinos);
}

TEST_F(EntryTest, NoCopiesNoDocument)
{
    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    Voucher v;
    v.copies = 0;
    EXPECT_TRUE(v.print(0));
    EXPECT_EQ(page->documentsPrinted(), 0);
}

TEST_F(EntryTest, PrinterErrorsReachTheCaller)
{
    // The directory does not exist, so opening the port fails. The user sees the message and the
    // exception still leaves print.
    portFast->PrinterPort = dir.filePath(QStringLiteral("no/such/port"));
    EXPECT_THROW(Voucher().print(0), qv::printer::PrinterIoError);
    EXPECT_EQ(qv::test::messages().texts(), QStringList { QStringLiteral("Impressora sendo utilizada ou não Pronta.") });
}

TEST(ManagementReportTest, LinesAreFortyEightCharacters)
{
    ManagementReport r;
    // Label and colon take 21 of the 48 characters, so only 27 of the 40 are kept.
    r.field(QStringLiteral("Operador"), QString(40, u'x'));
    // takeText also empties the report, which is why the next check sees the money line alone.
    EXPECT_EQ(r.takeText(), QStringLiteral("Operador           : ") + QString(27, u'x'));
    r.money(QStringLiteral("Total"), Money::fromCents(123456789));
    EXPECT_EQ(r.takeText(), QStringLiteral("Total              : ") + QString(12, u' ') + QStringLiteral("R$ 1.234.567,89"));
    r.freeLine(QStringLiteral("Avaliação")).rule().blank();
    EXPECT_EQ(r.text(), QStringLiteral("Avaliação") + QString(39, u' ') + QString(48, u'-') + QString(48, u' '));
    r.takeText();
    r.freeLine(QString(50, u'y'));
    EXPECT_EQ(r.text().size(), 50) << "a longer free line runs on";
}

// Text no longer than the width is filled to width + 1: "ABC" with 5 gets three blanks, and
// "ABCDE" still gets one. Longer text stays as it is. "E" puts the blanks on the left, "D" on the
// right.
TEST(PaddingTest, CompletaEspacosAddsOneBlankMoreThanTheWidth)
{
    const struct {
        QString text;
        int width;
        QString side, result;
    } cases[] = {
        { QStringLiteral("ABC"), 5, QStringLiteral("E"), QStringLiteral("   ABC") },
        { QStringLiteral("ABC"), 5, QStringLiteral("D"), QStringLiteral("ABC   ") },
        { QStringLiteral("ABCDEF"), 5, QStringLiteral("E"), QStringLiteral("ABCDEF") },
        { QStringLiteral("ABCDE"), 5, QStringLiteral("E"), QStringLiteral(" ABCDE") },
    };
    for (const auto& c : cases) {
        // COMPLETA_ESPACOS changes its argument in place, so it is given a copy.
        QString t = c.text;
        COMPLETA_ESPACOS(t, c.width, c.side);
        EXPECT_EQ(t, c.result);
    }
}

TEST(ReceiptPrintersTest, MainWindowsComponentsAndDataModules)
{
    QObject mainWindow;
    auto* pf = createPrintFast1(&mainWindow);
    EXPECT_EQ(mainWindow.findChild<qv::printer::TPrintFast*>(QStringLiteral("PrintFast1")), pf);
    EXPECT_FALSE(pf->PageHeader);
    EXPECT_EQ(pf->PrinterName, qv::printer::pfEpson9pinos);
    EXPECT_EQ(pf->QtLines, 60);
    EXPECT_EQ(pf->PageWidth, 80);
    EXPECT_FALSE(pf->Preview);
    // The accessor must return the component just created, not a second one, since the routines
    // reach the printer through it.
    EXPECT_EQ(&PrintFast1(), pf);

    auto* vdo = createVDOPrinter1(&mainWindow);
    EXPECT_EQ(mainWindow.findChild<qv::printer::TextPagePrinter*>(QStringLiteral("VDOPrinter1")), vdo);
    EXPECT_EQ(vdo->FontName, QStringLiteral("Courier New"));
    EXPECT_TRUE(vdo->FontBold);
    EXPECT_EQ(vdo->LineSpacing, 10);
    EXPECT_EQ(vdo->Columns, 119);
    EXPECT_EQ(vdo->Lines, 72);
    EXPECT_EQ(&VDOPrinter1(), vdo);

    EXPECT_TRUE(DEFINE_MODELO_IMPRESSORA(QStringLiteral("")));
    EXPECT_FALSE(DEFINE_MODELO_IMPRESSORA(QStringLiteral("Deskjet 600")));
    EXPECT_EQ(pf->PrinterName, qv::printer::pfDeskjet600);

    // Declared after mainWindow, these are destroyed before it and leave its child list in time;
    // otherwise the parent would delete objects that live on the stack.
    TDMNAOFISCAL naoFiscal(&mainWindow);
    TDMBEMATECH_FI bematech(&mainWindow);
    TDMDEFINEIMPRESSORA define(&mainWindow);
    EXPECT_EQ(naoFiscal.objectName(), QStringLiteral("DMNAOFISCAL"));
    EXPECT_EQ(bematech.objectName(), QStringLiteral("DMBEMATECH_FI"));
    EXPECT_EQ(define.objectName(), QStringLiteral("DMDEFINEIMPRESSORA"));
}

TEST(ReceiptPrintersTest, RoutinesKeepWorkingWhenTheMainWindowsComponentIsGone)
{
    {
        // The inner scope destroys the window and, with it, the component it owns. PrintFast1()
        // must then supply a different one, set up with the usual defaults, instead of a dangling
        // reference.
        QObject mainWindow;
        createPrintFast1(&mainWindow)->PrinterPort = QStringLiteral("gone");
    }
    EXPECT_NE(PrintFast1().PrinterPort, QStringLiteral("gone"));
    EXPECT_FALSE(PrintFast1().PageHeader);
}

} // namespace

} // namespace entry_test
