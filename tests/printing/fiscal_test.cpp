/*
 * Drives the global fiscal printer routines against a virtual printer and checks what they leave
 * behind: the messages shown, the calls the printer recorded and the printer's own state. The
 * fixture installs that printer as the workstation's, stops the clock and puts a counter in place
 * of the handler that would end the program. Tests make the printer misbehave with forceStatus and
 * failCall before they call a routine. The record of calls grows during a test, so checks note its
 * size beforehand or look at its end. The low paper flag is a global that the routines read and
 * change.
 */
#include "core/clock.h"
#include "platform/printer/virtualfiscalprinter.h"
#include "printing/bematech_fi.h"
#include "printing/defineimpressora.h"
#include "support/messages.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace fiscal_test {

namespace {

using qv::printer::VirtualFiscalPrinter;
using Call = VirtualFiscalPrinter::Call;

// The workstation's fiscal printer is a virtual one on a journal of the test's own.
class FiscalTest : public ::testing::Test {
protected:
    FiscalTest()
    {
        auto p = std::make_unique<VirtualFiscalPrinter>(dir.filePath(QStringLiteral("ImpressoraFiscal.txt")));
        // The raw pointer is taken before the move: the override owns the printer afterwards, but
        // the tests still steer it and read its record.
        printer = p.get();
        install = std::make_unique<qv::printer::FiscalPrinterOverride>(std::move(p));
        // Counts requests to end the program instead of ending it, so a test runs on and can check
        // the number.
        qv::printing::setFiscalAbortHandler([this] { ++aborts; });
        // A global survives from one test to the next; left true, it would silence the low paper
        // message that the status test expects.
        AVISO_POUCO_PAPEL = false;
    }
    // The handler holds this fixture's address, so it is taken out before the fixture is gone.
    ~FiscalTest() override { qv::printing::setFiscalAbortHandler({}); }

    QStringList captions() const
    {
        QStringList out;
        for (const auto& m : qv::test::messages().shown())
            out << m.caption;
        return out;
    }
    QString journal() const
    {
        QFile f(printer->journalPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QStringList lastCalls(int n) const { return printer->calls().mid(printer->calls().size() - n); }
    // Asks the printer through the call the routines use too, so a failure set for FlagsFiscais
    // applies here as well. Compare recorded calls first, then use this.
    int flags()
    {
        int f = 0;
        printer->FlagsFiscais(f);
        return f;
    }

    // Declared first and so destroyed last: the journal lies in this directory, and the printer's
    // installation is taken down before the directory is removed.
    QTemporaryDir dir;
    VirtualFiscalPrinter* printer = nullptr;
    std::unique_ptr<qv::printer::FiscalPrinterOverride> install;
    int aborts = 0;
    qv::ClockOverride clock { QDateTime(QDate(2021, 3, 3), QTime(14, 5, 9)) };
};

TEST_F(FiscalTest, ReturnCodesShowTheirMessages)
{
    const QString product = QStringLiteral("Quorvale ");
    const QString attention = QStringLiteral("Atenção");
    const struct {
        int code;
        const char* text;
        QString caption;
    } cases[] = {
        { 0, "Erro de Comunicação !", product },
        { -1, "Erro de Execução na Função. Verifique!", product },
        { -2, "Parâmetro Inválido !", product },
        { -3, "Alíquota não programada !", attention },
        { -4, "Arquivo BemaFI32.INI não encontrado. Verifique!", attention },
        { -5, "Erro ao Abrir a Porta de Comunicação", product },
        { -6, "Impressora Desligada ou Desconectada", attention },
        { -7, "Banco Não Cadastrado no Arquivo BemaFI32.ini", attention },
        { -8, "Erro ao Criar ou Gravar no Arquivo Retorno.txt ou Status.txt", product },
        { -18, "Não foi possível abrir arquivo INTPOS.001 !", attention },
        { -19, "Parâmetro diferentes !", attention },
        { -20, "Transação cancelada pelo Operador !", attention },
        { -21, "A Transação não foi aprovada !", attention },
        { -22, "Não foi possível terminal a Impressão !", attention },
        { -23, "Não foi possível terminal a Operação !", attention },
        { -24, "Forma de pagamento não programada.", attention },
        { -25, "Totalizador não fiscal não programado.", attention },
        { -26, "Transação já Efetuada !", attention },
        { -28, "Não há Informações para serem Impressas !", attention },
    };
    for (const auto& c : cases) {
        qv::test::messages().clear();
        MENSAGEM_RETORNO_FISCAL(c.code);
        ASSERT_EQ(qv::test::messages().shown().size(), 1) << c.code;
        EXPECT_EQ(qv::test::messages().shown()[0].text, QString::fromUtf8(c.text)) << c.code;
        EXPECT_EQ(qv::test::messages().shown()[0].caption, c.caption) << c.code;
    }
    qv::test::messages().clear();
    // -9, -13 and -17 lie in the gap between -8 and -18, -27 sits between two known codes and -29
    // is just past the last. The list is not cleared in between, so one check covers the whole
    // loop.
    for (int silent : { 1, 2, -9, -13, -17, -27, -29, 100 })
        MENSAGEM_RETORNO_FISCAL(silent);
    EXPECT_TRUE(qv::test::messages().shown().isEmpty());
}

TEST_F(FiscalTest, StatusShowsAtMostOneMessage)
{
    // The rows fix an order: the first status byte goes before the second, and within a byte the
    // highest reported weight wins. So 32 + 1 gives the clock message of 32, and 128 + 64 in the
    // second byte gives the message of 128.
    const struct {
        // 6 lets the status bytes speak. With 5 nothing is shown even though both bytes are 255;
        // 21 has a test of its own.
        int ack, st1, st2;
        // Once the low paper warning has been given, weight 64 is passed over: 96 = 64 + 32 then
        // yields the message of 32.
        bool lowPaperShown;
        const char* message; // null: none
        bool lowPaperAfter;
    } cases[] = {
        { 6, 0, 0, false, nullptr, false },
        { 5, 255, 255, false, nullptr, false },
        { 6, 128 + 2, 1, false, "Fim de Papel!!!", false },
        { 6, 64 + 2, 0, false, "Pouco Papel!!!", true },
        { 6, 64 + 2, 4, true, "Cancelamento não Permitido!!!", true }, // later check of the same document
        { 6, 64 + 2, 0, true, nullptr, true },
        { 6, 2, 0, true, nullptr, true },
        { 6, 96, 0, true, "Erro no Relógio!!!", true },
        { 6, 32 + 1, 0, false, "Erro no Relógio!!!", false },
        { 6, 16, 0, false, "Impressora em Erro!!!", false },
        { 6, 8 + 4, 0, false, "CMD não iniciado com ESC!!!", false },
        { 6, 4, 0, false, "Comando Inexistente!!!", false },
        { 6, 2, 128, false, "Cupom Aberto!!!", false },
        { 6, 1, 0, false, "Nº de Parâmetros Inválidos!!!", false },
        { 6, 0, 128 + 64, false, "Tipo Parametro. Inválido!!!", false },
        { 6, 0, 64, false, "Memória Fiscal Lotada!!!", false },
        { 6, 0, 32, false, "CMOS não Volátil!!!", false },
        { 6, 0, 16, false, "Alíquota não Programada!!!", false },
        { 6, 0, 8, false, "Alíquota Lotada!!!", false },
        { 6, 0, 2, false, "CGC/IE não Programados!!!", false },
        { 6, 0, 1, false, "Comando não Executado!!!", false },
    };
    for (const auto& c : cases) {
        qv::test::messages().clear();
        printer->forceStatus(c.ack, c.st1, c.st2);
        AVISO_POUCO_PAPEL = c.lowPaperShown;
        MENSAGEM_STATUS_FISCAL();
        const QStringList expected = c.message ? QStringList { QString::fromUtf8(c.message) } : QStringList {};
        EXPECT_EQ(qv::test::messages().texts(), expected) << c.ack << " " << c.st1 << " " << c.st2;
        if (c.message) {
            EXPECT_EQ(captions(), QStringList { QStringLiteral("Quorvale ") });
        }
        EXPECT_EQ(AVISO_POUCO_PAPEL, c.lowPaperAfter) << c.st1;
    }
    EXPECT_EQ(aborts, 0);
}

TEST_F(FiscalTest, PrinterThatDoesNotAcknowledgeEndsTheProgram)
{
    // 21 is the ASCII code NAK, which the message names. With both status bytes at zero, the
    // refusal alone causes it.
    printer->forceStatus(21, 0, 0);
    MENSAGEM_STATUS_FISCAL();
    EXPECT_EQ(qv::test::messages().texts(),
        QStringList { QStringLiteral("Atenção!!!\r\nA Impressora retornou NAK. O programa será abortado.") });
    EXPECT_EQ(aborts, 1);
}

TEST_F(FiscalTest, FlagsAreTakenApartFromTheHighestWeight)
{
    // The weight found is returned, or 0 when it is absent or the name is unknown. It comes from
    // taking weights off from the top, not from a bit test: 16 yields 8 and 64 yields 32, where 16
    // & 8 would be 0.
    const struct {
        int flags;
        const char* name;
        int weight;
    } cases[] = {
        { 3, "CUPOM FISCAL ABERTO", 1 },
        { 3, "FECHAMENTO DE FORMAS DE PAGAMENTO INICIADO", 2 },
        { 3, "JA HOUVE REDUCAO Z NO DIA", 0 },
        { 16, "JA HOUVE REDUCAO Z NO DIA", 8 },
        { 64, "PERMITE CANCELAR CUPOM FISCAL", 32 },
        { 128 + 32 + 4, "MEMORIA FISCAL SEM ESPACO", 128 },
        { 128 + 32 + 4, "HORARIO DE VERAO SELECIONADO", 4 },
        { 128 + 32 + 4, "CUPOM FISCAL ABERTO", 0 },
        { 1, "NO SUCH FLAG", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TESTA_FLAG_FISCAL(c.flags, QString::fromLatin1(c.name)), c.weight) << c.flags << " " << c.name;
}

TEST_F(FiscalTest, CouponLeftOpenWithoutValueGetsOneCentAndIsCancelled)
{
    ASSERT_EQ(printer->AbreCupom(QString()), 1);
    // Taken after the coupon is opened, so that the opening call stays out of the comparison.
    const int before = int(printer->calls().size());
    EXPECT_TRUE(FECHA_CUPOM_ABERTO(1, QString(), QString()));
    // The order matters: the flags tell of the open coupon, the subtotal shows that it is empty,
    // and an item of one cent goes in before the cancellation. Equal lists also mean that no other
    // call was made.
    EXPECT_EQ(printer->calls().mid(before),
        (QStringList { QStringLiteral("FlagsFiscais()"), QStringLiteral("VerificaEstadoImpressora()"),
            QStringLiteral("SubTotal()"),
            QStringLiteral("VendeItem(0000000000000|Cupom sem valor p/ cancelar  |FF|I|0001|2|00000001|%|0000)"),
            QStringLiteral("CancelaCupom()") }));
    EXPECT_EQ(qv::test::messages().texts(), QStringList { QStringLiteral("Cupom Aberto!!!") });
    EXPECT_EQ(flags(), 0);
    EXPECT_EQ(printer->state().day.cancelledCents, 1);
    EXPECT_TRUE(journal().contains(QStringLiteral("CUPOM FISCAL CANCELADO")));
}

TEST_F(FiscalTest, CouponLeftOpenWithValueIsPaidInCashAndCancelled)
{
    ASSERT_EQ(printer->AbreCupom(QString()), 1);
    // Price and quantity have three decimals: 000099900 is 99,90 and 0001000 is one piece,
    // together the 9990 cents expected below.
    ASSERT_EQ(printer->VendeItemDepartamento(QStringLiteral("9000000000007"), QStringLiteral("Plano"), QStringLiteral("0500"),
                  QStringLiteral("000099900"), QStringLiteral("0001000"), QStringLiteral("0"), QStringLiteral("00000000"),
                  QStringLiteral("01"), QString()),
        1);
    EXPECT_TRUE(FECHA_CUPOM_ABERTO(1, QString(), QString()));
    EXPECT_TRUE(printer->calls().contains(QStringLiteral("EfetuaFormaPagamento(Dinheiro        |00000000009990)")));
    EXPECT_EQ(flags(), 0) << "closed and the closed coupon cancelled";
    EXPECT_EQ(printer->state().day.cancelledCents, 9990);
}

TEST_F(FiscalTest, CouponRecoveryFailures)
{
    // Flags that cannot be read.
    printer->failCall(Call::FlagsFiscais, -5);
    EXPECT_FALSE(FECHA_CUPOM_ABERTO(1, QString(), QString()));
    EXPECT_EQ(qv::test::messages().texts(), QStringList { QStringLiteral("Erro ao Abrir a Porta de Comunicação") });
    printer->clearFailures();

    // A subtotal the printer does not give.
    qv::test::messages().clear();
    ASSERT_EQ(printer->AbreCupom(QString()), 1);
    printer->failCall(Call::SubTotal, 0);
    EXPECT_FALSE(FECHA_CUPOM_ABERTO(1, QString(), QString()));
    EXPECT_EQ(qv::test::messages().texts(),
        (QStringList { QStringLiteral("Cupom Aberto!!!"), QStringLiteral("Erro de Comunicação !") }));
    // Code 0 has another caption in the table of return codes; the recovery shows the same text
    // under a caption of its own.
    EXPECT_EQ(captions().last(), QStringLiteral("Erro"));
    // Weight 1 remains: after a failed recovery the coupon is still open.
    EXPECT_EQ(flags(), 1);

    // No coupon open, or no fiscal printer: nothing to do.
    printer->clearFailures();
    ASSERT_EQ(printer->CancelaCupom(), 1);
    const int before = int(printer->calls().size());
    AVISO_POUCO_PAPEL = true;
    EXPECT_TRUE(FECHA_CUPOM_ABERTO(0, QString(), QString()));
    // Even without a fiscal printer the flag is reset; the record keeps its length, so the printer
    // is not asked.
    EXPECT_FALSE(AVISO_POUCO_PAPEL);
    EXPECT_EQ(printer->calls().size(), before);
    EXPECT_TRUE(FECHA_CUPOM_ABERTO(1, QString(), QString()));
    EXPECT_FALSE(printer->calls().mid(before).contains(QStringLiteral("CancelaCupom()")));
}

TEST_F(FiscalTest, RatesAreReadInGroupsOfFour)
{
    ASSERT_TRUE(printer->programRates({ QStringLiteral("1800"), QStringLiteral("1200"), QStringLiteral("0500") }));
    // Sixteen places marked old show which ones the routine writes: three programmed rates of four
    // digits fill the first three and leave thirteen.
    QStringList rates(16, QStringLiteral("old"));
    EXPECT_TRUE(LE_ALIQUOTAS(rates, 1));
    EXPECT_EQ(rates.mid(0, 4),
        (QStringList { QStringLiteral("1800"), QStringLiteral("1200"), QStringLiteral("0500"), QStringLiteral("old") }));
    EXPECT_EQ(rates.count(QStringLiteral("old")), 13);

    QStringList untouched(16, QStringLiteral("old"));
    EXPECT_TRUE(LE_ALIQUOTAS(untouched, 0));
    EXPECT_EQ(untouched.count(QStringLiteral("old")), 16);

    printer->failCall(Call::RetornoAliquotas, -1);
    EXPECT_FALSE(LE_ALIQUOTAS(untouched, 1));
    EXPECT_EQ(qv::test::messages().texts(), QStringList { QStringLiteral("Erro de Execução na Função. Verifique!") });
}

TEST_F(FiscalTest, DatesTimesAndNumbersOfThePrinter)
{
    QString date = QStringLiteral("x"), time = QStringLiteral("y");
    EXPECT_TRUE(DATA_HORA_IMPRESSORA(date, time, 0));
    EXPECT_EQ(date + u'|' + time, QStringLiteral("030321|140509"));
    date.clear();
    time.clear();
    clock.set(QDateTime(QDate(2021, 3, 3), QTime(14, 6, 0)));
    EXPECT_TRUE(DATA_HORA_IMPRESSORA(date, time, 1));
    EXPECT_EQ(date + u'|' + time, QStringLiteral("030321|140600"));
    // Nothing is cleared before this one, so the check holds whether type 2 writes the same values
    // or leaves them.
    EXPECT_TRUE(DATA_HORA_IMPRESSORA(date, time, 2));
    EXPECT_EQ(date + u'|' + time, QStringLiteral("030321|140600"));

    ASSERT_EQ(printer->ReducaoZ(), 1);
    date.clear();
    time.clear();
    EXPECT_TRUE(DATA_HORA_REDUCAO(date, time, 1));
    EXPECT_EQ(date + u'|' + time, QStringLiteral("030321|140600"));

    QString number;
    EXPECT_TRUE(NUMERO_CUPOM(number, 1));
    EXPECT_EQ(number, QStringLiteral("000001"));
    printer->failCall(Call::NumeroCupom, -6);
    QString unchanged = QStringLiteral("000001");
    EXPECT_FALSE(NUMERO_CUPOM(unchanged, 1));
    // A failed query leaves the caller's number as it was.
    EXPECT_EQ(unchanged, QStringLiteral("000001"));
    // The failure set above still applies, so true here shows that type 2 does not depend on the
    // printer's answer.
    EXPECT_TRUE(NUMERO_CUPOM(unchanged, 2));
}

TEST_F(FiscalTest, ReadingsPrintOnlyOnAFiscalPrinter)
{
    AVISO_POUCO_PAPEL = true;
    EXPECT_TRUE(LEITURA_X(1));
    EXPECT_FALSE(AVISO_POUCO_PAPEL);
    EXPECT_FALSE(LEITURA_X(0));
    EXPECT_FALSE(LEITURA_X(2));
    EXPECT_TRUE(LEITURA_MEMORIA_FISCAL(QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("R"), 1));
    EXPECT_TRUE(LEITURA_MEMORIA_FISCAL(QStringLiteral("01/03/21"), QStringLiteral("31/03/21"), QStringLiteral("D"), 1));
    EXPECT_FALSE(LEITURA_MEMORIA_FISCAL(QStringLiteral("01/03/21"), QStringLiteral("31/03/21"), QStringLiteral("D"), 0));
    EXPECT_EQ(lastCalls(2),
        (QStringList {
            QStringLiteral("LeituraMemoriaFiscalReducao(1|3)"), QStringLiteral("LeituraMemoriaFiscalData(01/03/21|31/03/21)") }));
    EXPECT_TRUE(qv::test::messages().shown().isEmpty());

    printer->failCall(Call::LeituraX, -6);
    EXPECT_FALSE(LEITURA_X(1));
    EXPECT_EQ(qv::test::messages().texts(), QStringList { QStringLiteral("Impressora Desligada ou Desconectada") });
}

TEST_F(FiscalTest, PortCancellationAndReportRoutines)
{
    // The count of 1 makes just the first opening fail; the second shows that the routine can be
    // tried again.
    printer->failCall(Call::AbrePortaSerial, -5, 1);
    EXPECT_FALSE(ABRE_PORTA_FISCAL(1, 1));
    EXPECT_TRUE(ABRE_PORTA_FISCAL(1, 1));
    EXPECT_TRUE(ABRE_PORTA_FISCAL(1, 0));

    EXPECT_FALSE(CANCELA_CUPOM(1)) << "nothing to cancel";
    EXPECT_TRUE(CANCELA_CUPOM(0));

    qv::test::messages().clear();
    printer->failCall(Call::RelatorioGerencial, -1, 1);
    EXPECT_FALSE(qv::printing::sendManagementReport({ QStringLiteral("part 1"), QStringLiteral("part 2") }, 1));
    // The failed part is recorded too, so one entry means that part 2 was not tried.
    EXPECT_EQ(printer->calls().filter(QStringLiteral("RelatorioGerencial")).size(), 1) << "the rest is not sent";

    EXPECT_TRUE(qv::printing::sendManagementReport({ QStringLiteral("part 1"), QStringLiteral("part 2") }, 1));
    EXPECT_EQ(lastCalls(3),
        (QStringList { QStringLiteral("RelatorioGerencial(part 1)"), QStringLiteral("RelatorioGerencial(part 2)"),
            QStringLiteral("FechaRelatorioGerencial()") }));
    EXPECT_FALSE(printer->state().reportOpen);
    EXPECT_TRUE(RELATORIO_GERENCIAL(QStringLiteral("x"), true, 0));
}

TEST_F(FiscalTest, OpenCouponCheckCancelsWhatAnInterruptedDocumentLeft)
{
    ASSERT_EQ(printer->AbreCupom(QString()), 1);
    EXPECT_TRUE(qv::printing::cancelCouponLeftOpen());
    EXPECT_EQ(flags(), 0);
    // A code of 0 counts as a failure here too: the check answers false and shows the message for
    // it.
    printer->failCall(Call::FlagsFiscais, 0);
    EXPECT_FALSE(qv::printing::cancelCouponLeftOpen());
    EXPECT_TRUE(qv::test::messages().sawText(QStringLiteral("Erro de Comunicação !")));
}

} // namespace

} // namespace fiscal_test
