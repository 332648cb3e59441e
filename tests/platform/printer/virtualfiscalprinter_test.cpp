/*
 * Checks a fiscal printer imitated in software, whose documents and state go to a text journal. A
 * coupon runs in a fixed order: open, sell items, begin payment, pay in full, finish; calls out of
 * order are refused with a negative code and 1 means done. A new object on the same journal takes
 * up the state left there, which the restart tests use. The fixture gives each test its own folder
 * and a fixed clock, as dates decide when a fiscal day is over.
 */
#include "core/clock.h"
#include "core/paths.h"
#include "platform/printer/virtualfiscalprinter.h"
#include "support/safolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace virtualfiscalprinter_test {

namespace {

using qv::printer::VirtualFiscalPrinter;
using Call = VirtualFiscalPrinter::Call;

class VirtualFiscalPrinterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The same file name the printer uses when none is given, so journalText also reads the
    // journal of the test without a path.
    QString journal() const { return dir.filePath(QStringLiteral("ImpressoraFiscal.txt")); }
    QString journalText() const
    {
        // A journal that does not exist reads as empty text, so a missing file fails the checks
        // for contents instead of stopping the test.
        QFile f(journal());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static int flags(VirtualFiscalPrinter& p)
    {
        int f = 0;
        EXPECT_EQ(p.FlagsFiscais(f), 1);
        return f;
    }
    static QString number(VirtualFiscalPrinter& p)
    {
        // The text is handed over already as long as the answer, 6 characters for the number and
        // 14 for the subtotal, and the printer fills it in.
        QString n(6, u' ');
        EXPECT_EQ(p.NumeroCupom(n), 1);
        return n;
    }
    static QString subtotal(VirtualFiscalPrinter& p)
    {
        QString s(14, u' ');
        EXPECT_EQ(p.SubTotal(s), 1);
        return s;
    }
    // A coupon with a fee of 150,00 less 10,00 and a locker of 20,00.
    static void openCouponWithItems(VirtualFiscalPrinter& p)
    {
        ASSERT_EQ(p.AbreCupom(QString()), 1);
        // The fields are digits without a separator. The price has three decimals, 000150000 being
        // 150,000, and so has the quantity, 0001000 being one piece; the discount has two,
        // 00001000 being 10,00. With the locker at 20,00 the subtotal is 150 - 10 + 20 = 160,00.
        ASSERT_EQ(p.VendeItemDepartamento(QStringLiteral("9000000000006"), QStringLiteral("Mensalidade"), QStringLiteral("0500"),
                      QStringLiteral("000150000"), QStringLiteral("0001000"), QStringLiteral("0"), QStringLiteral("00001000"),
                      QStringLiteral("01"), QString()),
            1);
        ASSERT_EQ(p.VendeItemDepartamento(QStringLiteral("9000000000010"), QStringLiteral("Armario"), QStringLiteral("0500"),
                      QStringLiteral("000020000"), QStringLiteral("0001000"), QStringLiteral("0"), QStringLiteral("00000000"),
                      QStringLiteral("01"), QString()),
            1);
    }

    QTemporaryDir dir;
    // Time stands still for a whole test unless the test sets it, so the dates printed in the
    // journal can be compared exactly.
    qv::ClockOverride clock { QDateTime(QDate(2021, 3, 3), QTime(14, 5, 9)) };
};

TEST_F(VirtualFiscalPrinterTest, CouponRunsFromOpeningToPaymentAndIsJournalled)
{
    VirtualFiscalPrinter p(journal());
    EXPECT_EQ(number(p), QStringLiteral("000000"));
    openCouponWithItems(p);
    // The flags add up: 1 stands for an open coupon, and 2 joins it once payment has begun.
    EXPECT_EQ(flags(p), 1);
    EXPECT_EQ(subtotal(p), QStringLiteral("00000000016000"));
    int ack = 0, st1 = 0, st2 = 0;
    EXPECT_EQ(p.VerificaEstadoImpressora(ack, st1, st2), 1);
    EXPECT_EQ(ack, 6);
    EXPECT_EQ(st1, 2) << "a coupon is open";

    EXPECT_EQ(p.TerminaFechamentoCupom(QString()), -1) << "payment not begun";
    // An adjustment of zero, so the total stays at 160,00; the call is still needed to move the
    // coupon from selling to payment.
    ASSERT_EQ(p.IniciaFechamentoCupom(QStringLiteral("D"), QStringLiteral("%"), QStringLiteral("0000")), 1);
    EXPECT_EQ(flags(p), 1 + 2);
    EXPECT_EQ(
        p.VendeItemDepartamento(QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("0500"), QStringLiteral("000001000"),
            QStringLiteral("0001000"), QStringLiteral("0"), QStringLiteral("00000000"), QStringLiteral("01"), QString()),
        -1)
        << "no items once payment has begun";
    // 100,00 of 160,00 leaves 60,00 to pay, so finishing is still refused. The 70,00 on the card
    // makes 170,00; the 10,00 of change is taken off the card, which counts 60,00 for the day.
    ASSERT_EQ(p.EfetuaFormaPagamento(QStringLiteral("Dinheiro"), QStringLiteral("00000000010000")), 1);
    EXPECT_EQ(p.TerminaFechamentoCupom(QString()), -1) << "not paid in full";
    ASSERT_EQ(p.EfetuaFormaPagamento(QStringLiteral("Cartao"), QStringLiteral("00000000007000")), 1);
    ASSERT_EQ(p.TerminaFechamentoCupom(QStringLiteral("0000000123 - FULANO")), 1);

    EXPECT_EQ(flags(p), 32) << "closed; the last coupon may be cancelled";
    EXPECT_EQ(number(p), QStringLiteral("000001"));
    EXPECT_EQ(p.state().day.grossCents, 16000);
    EXPECT_EQ(p.state().day.byForm.value(QStringLiteral("Cartao")), 6000) << "the change comes out of the last form";
    const QString text = journalText();
    EXPECT_TRUE(text.contains(QStringLiteral("| COO: 000001")));
    EXPECT_TRUE(text.contains(QStringLiteral("9000000000006 Mensalidade")));
    EXPECT_TRUE(text.contains(QStringLiteral("TROCO R$")));
    EXPECT_TRUE(text.contains(QStringLiteral("| 0000000123 - FULANO")));
}

TEST_F(VirtualFiscalPrinterTest, StateSurvivesARestart)
{
    {
        VirtualFiscalPrinter p(journal());
        ASSERT_TRUE(p.programRates({ QStringLiteral("0500"), QStringLiteral("0279") }));
        ASSERT_TRUE(p.setPaper(VirtualFiscalPrinter::Paper::Low));
        // The coupon is left open on purpose. The object ends with this block, so what the next
        // one knows can only come from the journal.
        openCouponWithItems(p);
    }
    VirtualFiscalPrinter again(journal());
    EXPECT_EQ(flags(again), 1) << "the coupon is still open";
    EXPECT_EQ(subtotal(again), QStringLiteral("00000000016000"));
    EXPECT_EQ(number(again), QStringLiteral("000001"));
    // Room for the whole list of rates: the two programmed come first, each followed by a comma,
    // and the unused places stay blank.
    QString rates(79, u' ');
    ASSERT_EQ(again.RetornoAliquotas(rates), 1);
    EXPECT_TRUE(rates.startsWith(QStringLiteral("0500,0279,   ")));
    int ack = 0, st1 = 0, st2 = 0;
    again.VerificaEstadoImpressora(ack, st1, st2);
    // The status adds up as well: 64 for the low paper set before the restart and 2 for the open
    // coupon.
    EXPECT_EQ(st1, 64 + 2);
    ASSERT_EQ(again.CancelaCupom(), 1);

    VirtualFiscalPrinter third(journal());
    EXPECT_EQ(flags(third), 0);
    // The whole subtotal counts as cancelled, and a third object reads it back, so the
    // cancellation reached the journal too.
    EXPECT_EQ(third.state().day.cancelledCents, 16000);
}

TEST_F(VirtualFiscalPrinterTest, WithoutAJournalNamedItKeepsTheOneOfTheSaFolder)
{
    QTemporaryDir program;
    // Points the program's folder at an empty one, so that any file written there by mistake would
    // show. The setting is global and is put back below.
    qv::setProgramFolder(program.path());
    {
        const qv::test::SaPointedAt pointed(dir.path());
        // Made while the SA folder is pointed at the test's own, as the default journal path
        // depends on it.
        VirtualFiscalPrinter p;
        EXPECT_EQ(p.AbreCupom(QString()), 1);
    }
    qv::setProgramFolder(QString());
    EXPECT_TRUE(journalText().contains(QStringLiteral("CUPOM FISCAL"))) << journalText().toStdString();
    EXPECT_TRUE(QDir(program.path()).isEmpty()) << "the program's folder is not written to";
}

TEST_F(VirtualFiscalPrinterTest, StateLineCutShortByACrashIsPassedOver)
{
    {
        VirtualFiscalPrinter p(journal());
        ASSERT_EQ(p.AbreCupom(QString()), 1);
    }
    QFile f(journal());
    ASSERT_TRUE(f.open(QIODevice::Append));
    // A journal line followed by a state line that breaks off in the middle. Were it used, the
    // number would be 000099; the printer must go back to the last complete state, with coupon 1
    // open.
    f.write("| half a line\n@S {\"coo\":99,\"cou");
    f.close();
    VirtualFiscalPrinter p(journal());
    EXPECT_EQ(number(p), QStringLiteral("000001"));
    EXPECT_EQ(flags(p), 1);
}

TEST_F(VirtualFiscalPrinterTest, InjectedFailuresAnswerTheirCodeAndChangeNothing)
{
    VirtualFiscalPrinter p(journal());
    // The last argument is how many calls fail; left out, as for FlagsFiscais below, the failure
    // lasts until clearFailures.
    p.failCall(Call::AbreCupom, -6, 2);
    EXPECT_EQ(p.AbreCupom(QString()), -6);
    EXPECT_EQ(p.AbreCupom(QString()), -6);
    // A call that fails this way must not leave a coupon half open: the flags stay 0 and the third
    // call can open one.
    EXPECT_EQ(flags(p), 0);
    EXPECT_EQ(p.AbreCupom(QString()), 1) << "failing twice only";

    p.failCall(Call::FlagsFiscais, 0);
    int f = 0;
    EXPECT_EQ(p.FlagsFiscais(f), 0);
    EXPECT_EQ(p.FlagsFiscais(f), 0) << "until cleared";
    p.clearFailures();
    EXPECT_EQ(p.FlagsFiscais(f), 1);

    // Replaces the real status until clearForcedStatus, though the coupon opened above stays open
    // underneath.
    p.forceStatus(21, 0, 0);
    int ack = 0, st1 = 0, st2 = 0;
    p.VerificaEstadoImpressora(ack, st1, st2);
    EXPECT_EQ(ack, 21);
    p.clearForcedStatus();
    p.VerificaEstadoImpressora(ack, st1, st2);
    EXPECT_EQ(ack, 6);
    EXPECT_EQ(p.calls().first(), QStringLiteral("AbreCupom()"));
}

TEST_F(VirtualFiscalPrinterTest, JournalThatCannotBeWrittenLeavesThePrinterAsItWas)
{
    VirtualFiscalPrinter p(dir.filePath(QStringLiteral("missing/folder/journal.txt")));
    // 0 tells that the journal could not be written. The coupon must then not count as open, or
    // the printer would hold a state that a restart could not find again.
    EXPECT_EQ(p.AbreCupom(QString()), 0);
    EXPECT_EQ(flags(p), 0);
    EXPECT_EQ(number(p), QStringLiteral("000000"));
}

TEST_F(VirtualFiscalPrinterTest, RefusesWhatAFiscalPrinterRefuses)
{
    VirtualFiscalPrinter p(journal());
    EXPECT_EQ(p.CancelaCupom(), -1) << "nothing to cancel";
    ASSERT_EQ(p.AbreCupom(QString()), 1);
    EXPECT_EQ(p.AbreCupom(QString()), -1) << "one coupon at a time";
    EXPECT_EQ(p.Suprimento(QStringLiteral("10,00"), QString()), -1) << "not inside a coupon";
    // 0500 is accepted without programRates, as in the other tests, but 0250 is not. The codes
    // differ by cause: -1 for the wrong moment, -2 for a malformed argument, -3 for the rate.
    EXPECT_EQ(
        p.VendeItemDepartamento(QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("0250"), QStringLiteral("000001000"),
            QStringLiteral("0001000"), QStringLiteral("0"), QStringLiteral("00000000"), QStringLiteral("01"), QString()),
        -3)
        << "rate not programmed";
    EXPECT_EQ(p.VendeItemDepartamento(QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("0500"), QStringLiteral("1,00"),
                  QStringLiteral("0001000"), QStringLiteral("0"), QStringLiteral("00000000"), QStringLiteral("01"), QString()),
        -2)
        << "amounts are digits";
    // Neither refused sale left an item behind, so the coupon is still empty.
    EXPECT_EQ(p.IniciaFechamentoCupom(QStringLiteral("D"), QStringLiteral("%"), QStringLiteral("0000")), -1) << "no items";
    // Ends the coupon so that the refusal below can come only from the paper, not from a coupon
    // already open.
    ASSERT_EQ(p.CancelaCupom(), 1);

    ASSERT_TRUE(p.setPaper(VirtualFiscalPrinter::Paper::End));
    EXPECT_EQ(p.AbreCupom(QString()), -1);
    int ack = 0, st1 = 0, st2 = 0;
    p.VerificaEstadoImpressora(ack, st1, st2);
    EXPECT_EQ(st1, 128);
}

TEST_F(VirtualFiscalPrinterTest, SupplyWithdrawalAndReportsAreNumberedDocuments)
{
    VirtualFiscalPrinter p(journal());
    // A refused amount takes no document number, as the count of five below shows.
    EXPECT_EQ(p.Suprimento(QStringLiteral("abc"), QString()), -2);
    ASSERT_EQ(p.Suprimento(QStringLiteral("150,00"), QString()), 1);
    // A single decimal is read as tenths: 20,5 is 2050 cents.
    ASSERT_EQ(p.Sangria(QStringLiteral("20,5")), 1);
    ASSERT_EQ(p.RelatorioGerencial(QString(48, u'a') + QString(48, u'b')), 1);
    // Continues the open report under the same number instead of starting another.
    ASSERT_EQ(p.RelatorioGerencial(QString(48, u'c')), 1) << "a report is sent in parts";
    EXPECT_EQ(p.FechaRelatorioGerencial(), 1);
    EXPECT_EQ(p.FechaRelatorioGerencial(), -1) << "no report open";
    ASSERT_EQ(p.RelatorioGerencial(QStringLiteral("left open")), 1);
    ASSERT_EQ(p.LeituraX(), 1) << "another document closes the report";
    EXPECT_FALSE(p.state().reportOpen);
    // Supply 1, withdrawal 2, the report in two parts 3, the report left open 4 and the X reading
    // 5.
    EXPECT_EQ(number(p), QStringLiteral("000005"));
    EXPECT_EQ(p.state().day.supplyCents, 15000);
    EXPECT_EQ(p.state().day.withdrawalCents, 2050);
    const QString text = journalText();
    EXPECT_TRUE(text.contains(QStringLiteral("| ") + QString(48, u'a') + QStringLiteral("\n| ") + QString(48, u'b')))
        << "48 columns a line";
    EXPECT_TRUE(text.contains(QStringLiteral("LEITURA X")));
}

TEST_F(VirtualFiscalPrinterTest, ZReductionClosesTheDayAndIsReadFromTheFiscalMemory)
{
    VirtualFiscalPrinter p(journal());
    QString date(6, u' '), time(6, u' ');
    // Before any reduction the call still succeeds and fills both texts with zeros, so a caller
    // must look for zeros and not for an error.
    ASSERT_EQ(p.DataHoraReducao(date, time), 1);
    EXPECT_EQ(date + time, QStringLiteral("000000000000")) << "no reduction yet";

    ASSERT_EQ(p.ReducaoZ(), 1);
    ASSERT_EQ(p.DataHoraReducao(date, time), 1);
    // Day, month and two digits of the year, then hours, minutes and seconds, all without
    // separators.
    EXPECT_EQ(date, QStringLiteral("030321"));
    EXPECT_EQ(time, QStringLiteral("140509"));
    EXPECT_EQ(flags(p), 8);
    EXPECT_EQ(p.AbreCupom(QString()), -1) << "the fiscal day is closed";

    // The closed day ends when the date changes: the flag 8 is gone without any call to reopen,
    // and the printer takes documents again.
    clock.set(QDateTime(QDate(2021, 3, 4), QTime(8, 0)));
    EXPECT_EQ(flags(p), 0);
    ASSERT_EQ(p.Suprimento(QStringLiteral("10,00"), QString()), 1);
    ASSERT_EQ(p.ReducaoZ(), 1);

    // Read by date, from the 4th on, only the second reduction qualifies; read by number, 1 to 1,
    // only the first. Each reading must leave out the other, which the checks below confirm.
    ASSERT_EQ(p.LeituraMemoriaFiscalData(QStringLiteral("04/03/21"), QStringLiteral("31/03/21")), 1);
    ASSERT_EQ(p.LeituraMemoriaFiscalReducao(QStringLiteral("1"), QStringLiteral("1")), 1);
    // A range whose end lies before its start is refused as a bad argument.
    EXPECT_EQ(p.LeituraMemoriaFiscalData(QStringLiteral("31/03/21"), QStringLiteral("01/03/21")), -2);
    const QString text = journalText();
    // Cutting the journal at the heading gives part 0 before the first reading, part 1 for the
    // reading by date and part 2 for the one by number.
    const QString first = text.section(QStringLiteral("LEITURA DA MEMÓRIA FISCAL"), 1, 1);
    const QString second = text.section(QStringLiteral("LEITURA DA MEMÓRIA FISCAL"), 2, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("CRZ 0002 04/03/2021")));
    EXPECT_FALSE(first.contains(QStringLiteral("CRZ 0001")));
    EXPECT_TRUE(second.contains(QStringLiteral("CRZ 0001 03/03/2021")));
    EXPECT_FALSE(second.contains(QStringLiteral("CRZ 0002")));
}

} // namespace

} // namespace virtualfiscalprinter_test
