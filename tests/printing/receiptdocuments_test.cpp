/*
 * Prints the receipt family through its IMPRIME_ functions and compares what arrives at three
 * outputs: the port printer's file, the system printer's page and the calls recorded by the
 * virtual fiscal printer. Builder functions give complete documents, and a test changes just the
 * fields it is about. The printer type in the document picks the way, 1 for the fiscal printer and
 * 0 for the receipt printer; for the latter the port name in the globals decides between file
 * (LPT1) and page (USBX). Fiscal calls pile up during a test, while file and page hold the last
 * document.
 */
#include "printing/defineimpressora.h"
#include "printing/printingfixture.h"
#include "printing/receiptdocuments.h"
#include "support/messages.h"

// Its own namespace: the folder's test files are compiled together.
namespace receiptdocuments_test {

namespace {

using namespace qv::printing;
using qv::Money;
using Call = qv::printer::VirtualFiscalPrinter::Call;
using namespace qv::test;

template <typename Document> Document deskDocument(int type, const char* sequence)
{
    // The ê in this footer shows how the outputs treat accents: the port prints it as the byte
    // 0x88, the page as a plain e and the fiscal coupon as it stands.
    return signedDocument<Document>(type, sequence, QStringLiteral("Obrigado pela preferência"));
}

// Three months at 100,00 with registration discount, desk discount and fine,
// an enrolment with its discount and a functional evaluation.
FeeReceipt threeMonthReceipt(int type)
{
    FeeReceipt r = forMember(deskDocument<FeeReceipt>(type, "000045"));
    r.title = QStringLiteral("RECIBO");
    r.referenceMonth = QStringLiteral("03/2021");
    r.dueDay = QStringLiteral("10");
    r.months = 3;
    // The fee is net of its discount. The coupon sells it at 80 + 20 = 100,00 and gives the 20,00
    // as the item's discount, while the receipt printers show 20,00 and 80,00 on two lines.
    r.enrolment = reais(80);
    r.enrolmentDiscount = reais(20);
    r.functional.amount = reais(50);
    r.functional.evaluator = QStringLiteral("CARLOS");
    r.functional.observation = QStringLiteral("Em jejum");
    r.functional.dateLine = QStringLiteral("Avaliacao Funcional  : 05/03/2021 10:00");
    // Three months at 100,00. Less the discounts of 10 and 5 and plus the fine of 2, this makes
    // the 287,00 of the next line.
    r.monthlyFee = reais(300);
    r.monthsOrPlanTotal = reais(287);
    r.monthlyUnitPrice = reais(100);
    r.registrationDiscount = reais(10);
    r.discount = reais(5);
    r.increase = reais(2);
    r.issRate = 5;
    // 5 percent of the 417,00 received.
    r.issAmount = reais(20.85);
    // 80 enrolment + 50 evaluation + 287 months = 417, paid as 100 in cash and 317 by card. A
    // change to one amount has to be carried through to the others, or the coupon no longer
    // matches its payments.
    r.totalReceived = reais(417);
    r.cash = reais(100);
    r.card = reais(317);
    r.total = reais(417);
    r.observation = QStringLiteral("Trazer atestado");
    r.dependants = { QStringLiteral("0000001235  JOAO DA SILVA") };
    r.printer.spacing = 1;
    r.cnpj = QStringLiteral("12.345.678/0001-90");
    r.municipalRegistration = QStringLiteral("98765");
    return r;
}

DependantReceipt dependantReceipt(int type)
{
    // Does without forMember: this receipt names the dependant in fields of its own, not the
    // member.
    DependantReceipt d = deskDocument<DependantReceipt>(type, "000046");
    d.title = QStringLiteral("RECIBO");
    d.dependantNumber = QStringLiteral("0000001235");
    d.dependantName = QStringLiteral("JOAO DA SILVA");
    d.value = reais(90);
    d.discount = reais(6);
    d.surcharge = reais(1.5);
    // 90 - 6 + 1,50 = 85,50.
    d.total = reais(85.5);
    d.referenceMonth = QStringLiteral("03/2021");
    d.months = 3;
    d.cnpj = QStringLiteral("12.345.678/0001-90");
    return d;
}

AppointmentTicket appointment(int type)
{
    AppointmentTicket a = forMember(deskDocument<AppointmentTicket>(type, "000047"));
    a.description = QStringLiteral("Avaliacao Funcional");
    a.date = QStringLiteral("05/03/2021");
    a.time = QStringLiteral("10:00");
    a.evaluator = QStringLiteral("CARLOS");
    a.observation = QStringLiteral("Em jejum");
    return a;
}

FreeTextTicket freeText(int type, int lines)
{
    // Built with document and not deskDocument, so the ticket has no operator, user or footer.
    FreeTextTicket f = document<FreeTextTicket>(type, "000048");
    for (int i = 1; i <= lines; ++i)
        f.lines << QStringLiteral("Linha %1 da carta de apresentação").arg(i);
    return f;
}

MedicalCertificate certificate(int type)
{
    // Carries no operator, user or footer either: the page test compares the whole certificate and
    // has no such lines.
    MedicalCertificate c = forMember(document<MedicalCertificate>(type, "000049"));
    c.planLine = QStringLiteral("001 - PLANO ANUAL");
    c.printer.spacing = 2;
    return c;
}

EvaluationNotice notice(int type)
{
    EvaluationNotice n = forMember(document<EvaluationNotice>(type, "000050"));
    n.medical = { reais(40), QStringLiteral("Avaliacao Medica     : 04/03/2021 09:00") };
    // A date line but no amount. An evaluation without an amount is left out of the notice, so
    // this line is missing from the texts compared below.
    n.functional = { Money(), QStringLiteral("Avaliacao Funcional  : 05/03/2021") };
    n.nutritional = { reais(30), QStringLiteral("Avaliacao Nutricional: 06/03/2021") };
    n.printer.spacing = 1;
    return n;
}

// Every document of this family, printed with a printer type.
const std::pair<const char*, std::function<bool(int)>> kDocuments[] = {
    { "IMPRIME_RECIBO", [](int type) { return IMPRIME_RECIBO(threeMonthReceipt(type)); } },
    { "IMPRIME_DEPENDENTES", [](int type) { return IMPRIME_DEPENDENTES(dependantReceipt(type)); } },
    { "IMPRIME_REMARCACAO_AVALIACAO", [](int type) { return IMPRIME_REMARCACAO_AVALIACAO(appointment(type)); } },
    { "IMPRIME_MONTAGEM_SERIE", [](int type) { return IMPRIME_MONTAGEM_SERIE(appointment(type)); } },
    { "IMPRIME_TEXTO_LIVRE", [](int type) { return IMPRIME_TEXTO_LIVRE(freeText(type, 3)); } },
    { "IMPRIME_ATESTADO", [](int type) { return IMPRIME_ATESTADO(certificate(type)); } },
    { "IMPRIME_COMUNICADO", [](int type) { return IMPRIME_COMUNICADO(notice(type)); } },
};

class ReceiptDocumentsTest : public qv::test::PrintingTest { };

TEST_F(ReceiptDocumentsTest, FeeReceiptCouponSellsEachChargeAndClosesWithTheMemberAndFooter)
{
    EXPECT_TRUE(IMPRIME_RECIBO(threeMonthReceipt(1)));
    // Three lines of 48 columns without line breaks: 27 characters + 21 blanks, 19 + 29 and 25 +
    // 23. Padding alone puts each text at the start of a line.
    const QString message = QStringLiteral("0000001234 - MARIA DA SILVA") + blanks(21) + QStringLiteral("Mes / Ano : 03/2021")
        + blanks(29) + QStringLiteral("Obrigado pela preferência") + blanks(23);
    // Flags and state are looked at before the coupon opens, the items come before the closing
    // starts, and the payments before the final message. In the monthly item 0003000 is three
    // months, 00000200 the fine and 00001500 both discounts, 10 + 5, in one sum.
    EXPECT_EQ(fiscal->calls(),
        (QStringList {
            QStringLiteral("FlagsFiscais()"),
            QStringLiteral("VerificaEstadoImpressora()"),
            QStringLiteral("AbreCupom()"),
            QStringLiteral("VendeItemDepartamento(9000000000001|Matricula                    |0500|000100000|"
                           "0001000|0|00002000|01|)"),
            QStringLiteral("VendeItemDepartamento(9000000000003|Avaliacao Funcional          |0500|000050000|"
                           "0001000|0|00000000|01|)"),
            QStringLiteral("VendeItemDepartamento(9000000000006|Mensalidade                  |0500|000100000|"
                           "0003000|00000200|00001500|01|)"),
            QStringLiteral("IniciaFechamentoCupom(D|%|0000)"),
            QStringLiteral("EfetuaFormaPagamento(Dinheiro|00000000010000)"),
            QStringLiteral("EfetuaFormaPagamento(Cartao|00000000031700)"),
            QStringLiteral("TerminaFechamentoCupom(") + message + u')',
        }));
    EXPECT_EQ(message.size(), 3 * 48);
    EXPECT_FALSE(fiscal->state().coupon.has_value()) << "the coupon is closed";
    // 80 + 50 + 287 = 417,00 in cents, so the day's total is net of the item discounts.
    EXPECT_EQ(fiscal->state().day.grossCents, 41700);
    EXPECT_FALSE(QFile::exists(portFile()));
    EXPECT_TRUE(qv::test::messages().shown().isEmpty());
}

TEST_F(ReceiptDocumentsTest, FeeReceiptOnThePort)
{
    EXPECT_TRUE(IMPRIME_RECIBO(threeMonthReceipt(0)));
    const QByteArray rule(40, '-');
    // The address block is split here: the academy's first two lines, then the two registrations,
    // then its third line. On the page the registrations stand above the whole block.
    EXPECT_EQ(portBytes(),
        portLines(kPortAcademy.mid(0, 2)
            + QList<QByteArray> { "CNPJ: 12.345.678/0001-90", "INSCRICAO MUNICIPAL: 98765", "Centro", "" }
            + portTitle("RECIBO", 18, "000045")
            + QList<QByteArray> {
                spaces(5) + "03/2021",
                "Operador  : 01 - JOSE",
                "Usuario   : 99 - MASTER",
                "",
                "Matricula : 0000001234",
                "Nome      : MARIA DA SILVA",
                "",
                "Dia do Vencimento : 10",
                "Numero de meses   : 3",
                "",
                portMoney("Desc. Matricula     :  ", "20,00"),
                portMoney("Matricula           :  ", "80,00"),
                portMoney("Avaliacao Funcional :  ", "50,00"),
                portMoney("Valor Mensal        :  ", "100,00"),
                portMoney("Desconto Cadastro   :  ", "10,00"),
                portMoney("Desconto            :  ", "5,00"),
                portMoney("Acresc\xA1mo           :  ", "2,00"),
                portMoney("Total dos 3 meses   :  ", "287,00"),
                portMoney("ISS                 :  ", "20,85"),
                portMoney("Total recebido      :  ", "417,00"),
                "",
                portMoney("Dinheiro            :  ", "100,00"),
                portMoney("Cartao              :  ", "317,00"),
                portMoney("Total               :  ", "417,00"),
                "",
                "OBS.:",
                "Trazer atestado",
                "",
                rule,
                "Avaliador : CARLOS",
                "Observacao Avaliacao Funcional : ",
                "Em jejum",
                "Avaliacao Funcional  : 05/03/2021 10:00",
                "",
                "D E P E N D E N T E S",
                "MATRICULA   NOME     ",
                "0000001235  JOAO DA SILVA",
                rule,
                "Obrigado pela prefer\x88ncia",
                "",
                "",
            }));
    EXPECT_TRUE(fiscal->calls().isEmpty());
}

TEST_F(ReceiptDocumentsTest, FeeReceiptOnTheSystemPrinter)
{
    // With this port name the same type 0 document goes to the system printer; no field of the
    // receipt changes.
    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    EXPECT_TRUE(IMPRIME_RECIBO(threeMonthReceipt(0)));
    const QString rule(47, u'-');
    // Differs from the port in more than width: a rule has 47 columns instead of 40, an empty line
    // is a single blank, and the labels and the footer carry no accents, while the academy's name
    // keeps its own.
    EXPECT_EQ(page->documentLines(),
        (QStringList { kPageCnpj, QStringLiteral("INSCRICAO MUNICIPAL: 98765") } + pageAcademy()
            + pageTitle(QStringLiteral("RECIBO"), 21, QStringLiteral("000045"))
            + QStringList { blanks(7) + QStringLiteral("03/2021") } + pageSigned() + pageMember()
            + QStringList {
                QStringLiteral("Dia do Vencimento : 10"),
                QStringLiteral("Numero de meses   : 3"),
                QStringLiteral(" "),
                pageMoney(QStringLiteral("Desc. Matricula     :  "), QStringLiteral("20,00")),
                pageMoney(QStringLiteral("Matricula           :  "), QStringLiteral("80,00")),
                pageMoney(QStringLiteral("Avaliacao Funcional :  "), QStringLiteral("50,00")),
                pageMoney(QStringLiteral("Valor Mensal        :  "), QStringLiteral("100,00")),
                pageMoney(QStringLiteral("Desconto Cadastro   :  "), QStringLiteral("10,00")),
                pageMoney(QStringLiteral("Desconto            :  "), QStringLiteral("5,00")),
                pageMoney(QStringLiteral("Acrescimo           :  "), QStringLiteral("2,00")),
                pageMoney(QStringLiteral("Total dos 3 meses   :  "), QStringLiteral("287,00")),
                pageMoney(QStringLiteral("ISS                 :  "), QStringLiteral("20,85")),
                pageMoney(QStringLiteral("Total recebido      :  "), QStringLiteral("417,00")),
                QStringLiteral(" "),
                pageMoney(QStringLiteral("Dinheiro            :  "), QStringLiteral("100,00")),
                pageMoney(QStringLiteral("Cartao              :  "), QStringLiteral("317,00")),
                pageMoney(QStringLiteral("Total               :  "), QStringLiteral("417,00")),
                QStringLiteral(" "),
                QStringLiteral("OBS.:"),
                QStringLiteral("Trazer atestado"),
                QStringLiteral(" "),
                rule,
                QStringLiteral("Avaliador : CARLOS"),
                QStringLiteral("Observacao Avaliacao Funcional : "),
                QStringLiteral("Em jejum"),
                QStringLiteral("Avaliacao Funcional  : 05/03/2021 10:00"),
                QStringLiteral(" "),
                QStringLiteral("D E P E N D E N T E S"),
                QStringLiteral("MATRICULA   NOME     "),
                QStringLiteral("0000001235  JOAO DA SILVA"),
                rule,
                QStringLiteral("Obrigado pela preferencia"),
                QStringLiteral(" "),
                QStringLiteral(" "),
            }));
    EXPECT_EQ(page->documentsPrinted(), 1);
    EXPECT_FALSE(QFile::exists(portFile()));
}

TEST_F(ReceiptDocumentsTest, ReceiptListsStopAtTwentyOneEntriesOrTheFirstEmptyOne)
{
    FeeReceipt r = threeMonthReceipt(1);
    // 22 items at 10,00. The coupon sells 21 of them, 417 + 210 = 627, and the raised cash with
    // the card pays 320 + 317 = 637, enough for it to close.
    r.otherItemsTotal = reais(220);
    r.cash = reais(320);
    r.dependants.clear();
    // One entry more than the documents print, so the last one shows where the list stops.
    for (int i = 1; i <= 22; ++i) {
        r.otherItems << FeeReceipt::OtherItem { QStringLiteral("Item %1").arg(i), reais(10), Money(), reais(10) };
        // Both %1 take the same number with two digits: entry 5 reads 0000002005 DEPENDENTE 05,
        // and entry 22 can be found by its name.
        r.dependants << QStringLiteral("00000020%1  DEPENDENTE %1").arg(i, 2, 10, QLatin1Char('0'));
    }
    EXPECT_TRUE(IMPRIME_RECIBO(r));
    const QStringList items = fiscal->calls().filter(QStringLiteral("VendeItemDepartamento(9000000000009|"));
    ASSERT_EQ(items.size(), 21);
    EXPECT_EQ(items.last(),
        QStringLiteral("VendeItemDepartamento(9000000000009|Item 21") + blanks(34)
            + QStringLiteral("|0500|000010000|0001000|0|00000000|01|)"));
    EXPECT_FALSE(fiscal->state().coupon.has_value());

    for (const QString& port : { QStringLiteral("LPT1"), QStringLiteral("USBX") }) {
        SCOPED_TRACE(port.toStdString());
        qv::globals().PORTA_IMPRESSORA = port;
        r.printer.type = 0;
        EXPECT_TRUE(IMPRIME_RECIBO(r));
        // Split at the line feed, the port's lines keep a carriage return at their end. The
        // filters look for parts of lines, so this makes no difference to them.
        const QStringList lines
            = port == QLatin1String("USBX") ? page->documentLines() : QString::fromLatin1(portBytes()).split(u'\n');
        // This label is printed once for each item, so counting it counts the items.
        EXPECT_EQ(lines.filter(QStringLiteral("Total Outros Receb. :  ")).size(), 21);
        EXPECT_EQ(lines.filter(QStringLiteral("Item 21:  ")).size(), 1);
        EXPECT_TRUE(lines.filter(QStringLiteral("Item 22")).isEmpty());
        EXPECT_EQ(lines.filter(QStringLiteral("DEPENDENTE")).size(), 21);
        EXPECT_TRUE(lines.filter(QStringLiteral("DEPENDENTE 22")).isEmpty());
    }

    // An empty entry ends a list.
    r.otherItems[2].name.clear();
    // The third item and the second dependant are now empty, which leaves two items and one
    // dependant, though many filled entries follow.
    r.dependants[1].clear();
    r.printer.type = 1;
    EXPECT_TRUE(IMPRIME_RECIBO(r));
    // The calls of the first coupon are still in the record, hence 21 + 2.
    EXPECT_EQ(fiscal->calls().filter(QStringLiteral("VendeItemDepartamento(9000000000009|")).size(), 21 + 2);
    r.printer.type = 0;
    EXPECT_TRUE(IMPRIME_RECIBO(r));
    // The loop ended with USBX, so this receipt is on the page, which holds the new document
    // alone.
    EXPECT_EQ(page->documentLines().filter(QStringLiteral("Total Outros Receb. :  ")).size(), 2);
    EXPECT_EQ(page->documentLines().filter(QStringLiteral("DEPENDENTE")).size(), 1);
}

TEST_F(ReceiptDocumentsTest, TheServiceInvoiceTitleStandsFurtherLeftAndAddsItsNotice)
{
    // 35 characters long. From the usual column 18 it would end at 53 on a port line of 40, from
    // column 3 it ends at 38; on the page 21 + 35 = 56 exceeds 47, while 5 + 35 = 40 fits.
    const QString rps = QStringLiteral("RECIBO PROVISORIO DE SERVICOS - RPS");
    for (const QString& title : { QStringLiteral("RECIBO"), QStringLiteral("REEMISSAO"), rps }) {
        for (const bool dependant : { false, true }) {
            SCOPED_TRACE((title + (dependant ? " dependant" : " receipt")).toStdString());
            const auto print = [&] {
                if (dependant) {
                    DependantReceipt d = dependantReceipt(0);
                    d.title = title;
                    return IMPRIME_DEPENDENTES(d);
                }
                FeeReceipt r = threeMonthReceipt(0);
                r.title = title;
                return IMPRIME_RECIBO(r);
            };
            const bool isRps = title == rps;
            qv::globals().PORTA_IMPRESSORA = QStringLiteral("LPT1");
            // Removed so that a round that printed nothing could not pass on the bytes of the one
            // before.
            QFile::remove(portFile());
            EXPECT_TRUE(print());
            const QByteArray port = portBytes();
            // The line ends on both sides pin the column: with one blank more or less before the
            // title the text is not found.
            EXPECT_TRUE(port.contains("\r\n" + spaces(isRps ? 3 : 18) + title.toLatin1() + "\r\n"));
            // The notice belongs to the fee receipt; a dependant's receipt with the same title
            // goes without it. The port has the byte 0xF8 where the page has º.
            EXPECT_EQ(port.contains("\r\nEste RPS devera ser substituido por NFS-e,\r\n" + spaces(6)
                          + "conf. Decreto n.\xF8 6390/2010\r\n"),
                isRps && !dependant);

            qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
            EXPECT_TRUE(print());
            const QStringList lines = page->documentLines();
            EXPECT_TRUE(lines.contains(blanks(isRps ? 5 : 21) + title));
            const int notice = int(lines.indexOf(QStringLiteral("Este RPS devera ser substituido por NFS-e,")));
            EXPECT_EQ(notice >= 0, isRps && !dependant);
            if (notice >= 0) {
                EXPECT_EQ(lines.value(notice + 1), QStringLiteral("   conf. Decreto nº 6390/2010"));
            }
        }
    }
}

TEST_F(ReceiptDocumentsTest, FeeReceiptChargeKinds)
{
    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    // Strips the receipt to its monthly fee, so that each case shows what it adds itself. The 500
    // in cash covers the coupons that keep it: the largest comes to 300 + 15 + 60 = 375 at most.
    const auto base = [] {
        FeeReceipt r = threeMonthReceipt(0);
        r.enrolment = r.enrolmentDiscount = r.functional.amount = Money();
        r.registrationDiscount = r.discount = r.increase = Money();
        r.issAmount = Money();
        r.cash = reais(500);
        r.card = Money();
        return r;
    };
    const struct {
        const char* name;
        std::function<void(FeeReceipt&)> change;
        QString sale; // the coupon's item, code to increase and discount
        QStringList lines; // on the system printer, in order
    } cases[] = {
        { "suspension of monthly fees",
            [](FeeReceipt& r) {
                // Sold as one piece at 50,00 in place of the months, although months is still 3;
                // the page keeps the unit price of 100,00 in its first line.
                r.suspension = true;
                r.monthlyFee = reais(50);
                r.discount = reais(5);
                r.monthsOrPlanTotal = reais(45);
            },
            QStringLiteral("9000000000008|Trancamento                  |0500|000050000|0001000|00000000|00000000"),
            { pageMoney(QStringLiteral("Valor Mensal        :  "), QStringLiteral("100,00")),
                pageMoney(QStringLiteral("Desc. Trancamento   :  "), QStringLiteral("5,00")),
                pageMoney(QStringLiteral("Total dos 3 meses   :  "), QStringLiteral("45,00")) } },
        { "plan with a registration discount",
            [](FeeReceipt& r) {
                // Without a monthly fee the plan is the one charge left. 1200 - 100 = 1100 is more
                // than the 500 of the base, hence the cash amount of its own.
                r.monthlyFee = Money();
                r.months = 0;
                r.plan = reais(1200);
                r.planUnitPrice = reais(1200);
                r.registrationDiscount = reais(100);
                r.monthsOrPlanTotal = reais(1100);
                r.cash = r.total = reais(1100);
                r.planLine = QStringLiteral("001 - PLANO ANUAL");
            },
            QStringLiteral("9000000000007|Plano                        |0500|001200000|0001000|0|00010000"),
            { pageMoney(QStringLiteral("Valor Plano         :  "), QStringLiteral("1.200,00")),
                pageMoney(QStringLiteral("Desconto Cadastro   :  "), QStringLiteral("100,00")),
                pageMoney(QStringLiteral("Valor Plano total   :  "), QStringLiteral("1.100,00")), QStringLiteral(" "),
                pageMoney(QStringLiteral("Dinheiro            :  "), QStringLiteral("1.100,00")),
                pageMoney(QStringLiteral("Total               :  "), QStringLiteral("1.100,00")), QStringLiteral(" "),
                QStringLiteral("001 - PLANO ANUAL"), QStringLiteral(" ") } },
        { "one month with a fine",
            [](FeeReceipt& r) {
                // A single month changes the label to Valor Mensal total. monthlyFee is still the
                // 300 of the base, but the coupon sells the unit price by the number of months:
                // 100,00 once, plus 3,00.
                r.months = 1;
                r.increase = reais(3);
                r.monthsOrPlanTotal = reais(103);
            },
            QStringLiteral("9000000000006|Mensalidade                  |0500|000100000|0001000|00000300|00000000"),
            { pageMoney(QStringLiteral("Acrescimo           :  "), QStringLiteral("3,00")),
                pageMoney(QStringLiteral("Valor Mensal total  :  "), QStringLiteral("103,00")) } },
        { "months without adjustments, a locker and dependants",
            [](FeeReceipt& r) {
                // Without discount or fine the label of the total has one blank more before its
                // colon than in the suspension case; the comparison is exact, so the blank counts.
                r.monthsOrPlanTotal = reais(300);
                r.locker = reais(15);
                r.dependantsTotal = reais(60);
            },
            QStringLiteral("9000000000010|Armario                      |0500|000015000|0001000|0|00000000"),
            { pageMoney(QStringLiteral("Total dos 3 meses    :  "), QStringLiteral("300,00")), QStringLiteral(" "),
                pageMoney(QStringLiteral("Total Dependentes   :  "), QStringLiteral("60,00")),
                pageMoney(QStringLiteral("Armario             :  "), QStringLiteral("15,00")), QStringLiteral(" ") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FeeReceipt r = base();
        c.change(r);
        EXPECT_TRUE(IMPRIME_RECIBO(r));
        const QStringList lines = page->documentLines();
        // Finds the first expected line and compares from there, so the lines must also follow one
        // another without a gap.
        const int first = int(lines.indexOf(c.lines.first()));
        ASSERT_GE(first, 0) << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines.mid(first, c.lines.size()), c.lines);

        r.printer.type = 1;
        EXPECT_TRUE(IMPRIME_RECIBO(r));
        // Holds the items of the earlier cases as well, so the check is for the sale being among
        // them, not for its place.
        const QStringList sales = fiscal->calls().filter(QStringLiteral("VendeItemDepartamento("));
        EXPECT_TRUE(sales.contains(QStringLiteral("VendeItemDepartamento(") + c.sale + QStringLiteral("|01|)")))
            << sales.join(u'\n').toStdString();
        EXPECT_FALSE(fiscal->state().coupon.has_value());
    }
    // A suspension sells no monthly fee.
    EXPECT_EQ(fiscal->calls().filter(QStringLiteral("(9000000000006|")).size(), 2);
}

TEST_F(ReceiptDocumentsTest, WithoutReferenceMonthTheCouponMessageHasTwoLines)
{
    FeeReceipt r = threeMonthReceipt(1);
    r.referenceMonth.clear();
    r.footer.clear();
    EXPECT_TRUE(IMPRIME_RECIBO(r));
    // Without a month its line is left out, while the empty footer still takes up 48 blanks.
    EXPECT_EQ(fiscal->calls().last(),
        QStringLiteral("TerminaFechamentoCupom(0000001234 - MARIA DA SILVA") + blanks(21) + blanks(48) + u')');
    r.printer.type = 0;
    EXPECT_TRUE(IMPRIME_RECIBO(r));
    // The receipt printer keeps the line of the month: its five blanks of indent remain although
    // the text is empty.
    EXPECT_TRUE(portBytes().contains("Seq.: 000045\r\n" + spaces(5) + "\r\nOperador  : "));
}

TEST_F(ReceiptDocumentsTest, DependantReceipt)
{
    EXPECT_TRUE(IMPRIME_DEPENDENTES(dependantReceipt(0)));
    const QByteArray rule(40, '-');
    // Here the CNPJ stands above the academy's lines, not between them as on the fee receipt. The
    // total line is written out because its longer label leaves no room for portMoney's four
    // blanks: 27 + 3 + 10 = 40.
    EXPECT_EQ(portBytes(),
        portLines(QList<QByteArray> { "CNPJ: 12.345.678/0001-90" } + kPortAcademy + QList<QByteArray> { "" }
            + portTitle("RECIBO", 18, "000046")
            + QList<QByteArray> {
                spaces(5) + "03/2021",
                "Operador  : 01 - JOSE",
                "Usuario   : 99 - MASTER",
                "",
                "Matricula : 0000001235",
                "Nome      : JOAO DA SILVA",
                "",
                portMoney("Valor               :  ", "90,00"),
                portMoney("Desconto            :  ", "6,00"),
                portMoney("Acrescimo           :  ", "1,50"),
                "Valor Total dos 3 meses :  R$      85,50",
                rule,
                "Obrigado pela prefer\x88ncia",
                "",
            }));

    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    // The two rows differ in the months alone: 3 names them in the total's label, 1 gives the
    // plain Valor Total.
    const struct {
        int months;
        Money discount;
        QStringList tail; // the system printer's lines after "Valor"
    } cases[] = {
        { 3, reais(6),
            { pageMoney(QStringLiteral("Desconto            :  "), QStringLiteral("6,00")),
                pageMoney(QStringLiteral("Acrescimo           :  "), QStringLiteral("1,50")),
                pageMoney(QStringLiteral("Valor Total dos 3 meses : "), QStringLiteral("85,50")) } },
        { 1, reais(6),
            { pageMoney(QStringLiteral("Desconto            :  "), QStringLiteral("6,00")),
                pageMoney(QStringLiteral("Acrescimo           :  "), QStringLiteral("1,50")),
                pageMoney(QStringLiteral("Valor Total         :  "), QStringLiteral("85,50")) } },
    };
    for (const auto& c : cases) {
        DependantReceipt d = dependantReceipt(0);
        d.months = c.months;
        d.discount = c.discount;
        EXPECT_TRUE(IMPRIME_DEPENDENTES(d));
        const QStringList lines = page->documentLines();
        // One CNPJ line, four of the academy and five of the title come first, at indexes 0 to 9.
        // The month has no indent here, unlike on the fee receipt.
        EXPECT_EQ(lines.value(10), QStringLiteral("03/2021"));
        EXPECT_EQ(lines.value(11), QStringLiteral("Operador  : 01 - JOSE"));
        const int value = int(lines.indexOf(pageMoney(QStringLiteral("Valor               :  "), QStringLiteral("90,00"))));
        ASSERT_GE(value, 0);
        const QStringList end { QString(47, u'-'), QStringLiteral("Obrigado pela preferencia"), QStringLiteral(" ") };
        // Compares everything to the end of the page, so an extra line would fail as well as a
        // missing one.
        EXPECT_EQ(lines.mid(value + 1), c.tail + end);
    }

    // The value alone: no total line, whatever the total says; ten months
    // and more make the port's total line 41 columns long.
    qv::globals().PORTA_IMPRESSORA = QStringLiteral("LPT1");
    DependantReceipt d = dependantReceipt(0);
    d.discount = d.surcharge = Money();
    EXPECT_TRUE(IMPRIME_DEPENDENTES(d));
    // The first receipt of this test left a total in the same file, so this also depends on a new
    // document replacing the old content.
    EXPECT_FALSE(portBytes().contains("Total"));
    d = dependantReceipt(0);
    d.months = 12;
    EXPECT_TRUE(IMPRIME_DEPENDENTES(d));
    EXPECT_TRUE(portBytes().contains("\r\nValor Total dos 12 meses :  R$      85,50\r\n"));

    // Only the receipt printer prints it.
    EXPECT_TRUE(IMPRIME_DEPENDENTES(dependantReceipt(1)));
    EXPECT_TRUE(fiscal->calls().isEmpty());
}

TEST_F(ReceiptDocumentsTest, RescheduledEvaluationTicketOnThePort)
{
    EXPECT_TRUE(IMPRIME_REMARCACAO_AVALIACAO(appointment(0)));
    const QByteArray rule(40, '-');
    // Evaluator and observation stand between two rules of their own, after the appointment's
    // date. The document gives no CNPJ, and the ticket leaves no empty line in its place.
    EXPECT_EQ(portBytes(),
        portLines(kPortAcademy + QList<QByteArray> { "" } + portTitle("REMARCACAO DE AVALIACAO", 10, "000047")
            + QList<QByteArray> {
                "Operador  : 01 - JOSE",
                "Usuario   : 99 - MASTER",
                "",
                "Matricula : 0000001234",
                "Nome      : MARIA DA SILVA",
                "",
                "Avaliacao Funcional",
                "Data da Avaliacao : 05/03/2021 10:00",
                rule,
                "Avaliador : CARLOS",
                "Observacao : ",
                "Em jejum",
                rule,
                "Obrigado pela prefer\x88ncia",
                "",
            }));
}

TEST_F(ReceiptDocumentsTest, SeriesSetUpReportInTwoParts)
{
    AppointmentTicket a = appointment(1);
    a.description = QStringLiteral("Montagem de Serie");
    EXPECT_TRUE(IMPRIME_MONTAGEM_SERIE(a));
    const QString rule(48, u'-');
    const QString blank = blanks(48);
    // A report has no line breaks: each line is padded to 48 characters, as in 37 + 11 for the
    // date. The first part ends after the desk's lines, the second starts with the member.
    EXPECT_EQ(reportParts(fiscal->calls()),
        (QStringList { rule + QStringLiteral("                MONTAGEM DE SERIE               ") + rule + blank
                + QStringLiteral("Operador           : 01 - JOSE") + blanks(18)
                + QStringLiteral("Usuario            : 99 - MASTER") + blanks(16) + blank,
            QStringLiteral("Matricula          : 0000001234") + blanks(17) + QStringLiteral("Nome               : MARIA DA SILVA")
                + blanks(13) + blank + QStringLiteral("Montagem de Serie") + blanks(31)
                + QStringLiteral("Data da Montagem   : 05/03/2021 10:00") + blanks(11) + rule
                + QStringLiteral("Avaliador          : CARLOS") + blanks(21) + QStringLiteral("Observacao         :") + blanks(28)
                + QStringLiteral("Em jejum") + blanks(40) }));
    EXPECT_EQ(fiscal->calls().last(), QStringLiteral("FechaRelatorioGerencial()"));

    // Without trainer and note the report ends with the rule after the date.
    a.evaluator.clear();
    a.observation.clear();
    EXPECT_TRUE(IMPRIME_MONTAGEM_SERIE(a));
    EXPECT_TRUE(reportParts(fiscal->calls()).last().endsWith(QStringLiteral("10:00") + blanks(11) + rule));
}

TEST_F(ReceiptDocumentsTest, AppointmentTicketsShareOneLayout)
{
    const QString longName = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHI"); // 35
    const struct {
        const char* name;
        bool (*print)(const AppointmentTicket&);
        int portColumn;
        QByteArray title, dateLine;
    } cases[] = {
        { "rescheduling", &IMPRIME_REMARCACAO_AVALIACAO, 10, "REMARCACAO DE AVALIACAO", "Data da Avaliacao : 05/03/2021 10:00" },
        { "series", &IMPRIME_MONTAGEM_SERIE, 16, "MONTAGEM DE SERIE", "Data da Montagem  : 05/03/2021 10:00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppointmentTicket a = appointment(0);
        // Each text set here is longer than its field. On the port the name is cut to 30
        // characters, the evaluator to 28, and observation, footer and academy name to 40.
        a.memberName = longName;
        a.evaluator = QString(35, u'e');
        a.observation = QString(45, u'o');
        a.footer = QString(45, u'f');
        a.academy.name = QString(45, u'A');
        QFile::remove(portFile());
        EXPECT_TRUE(c.print(a));
        const QByteArray port = portBytes();
        EXPECT_TRUE(port.startsWith(QByteArray(40, 'A') + "\r\n"));
        EXPECT_TRUE(port.contains("\r\n" + spaces(c.portColumn) + c.title + "\r\n"));
        EXPECT_TRUE(port.contains("\r\nNome      : " + longName.left(30).toLatin1() + "\r\n"));
        EXPECT_TRUE(port.contains("\r\n" + c.dateLine + "\r\n"));
        EXPECT_TRUE(port.contains("\r\nAvaliador : " + QByteArray(28, 'e') + "\r\n"));
        EXPECT_TRUE(port.contains("\r\nObservacao : \r\n" + QByteArray(40, 'o') + "\r\n"));
        EXPECT_TRUE(port.endsWith(QByteArray(40, '-') + "\r\n" + QByteArray(40, 'f') + "\r\n\r\n"));

        qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
        a.footer = QStringLiteral("Até logo");
        EXPECT_TRUE(c.print(a));
        // Four lines of the academy, the date and a rule come first, so the title has index 6; the
        // sequence is at 8 and the desk starts at 9. The column is 13 for both titles, where the
        // port uses 10 and 16.
        EXPECT_EQ(page->documentLines().value(6), blanks(13) + QString::fromLatin1(c.title));
        EXPECT_EQ(page->documentLines().value(9), QStringLiteral("Operador: 01 - JOSE"));
        // The last line is a blank one, so the footer is the one before it, and the page prints it
        // without its accent.
        EXPECT_EQ(page->documentLines().value(page->documentLines().size() - 2), QStringLiteral("Ate logo"));
        qv::globals().PORTA_IMPRESSORA = QStringLiteral("LPT1");

        a.printer.type = 1;
        EXPECT_TRUE(c.print(a));
        const QStringList parts = reportParts(fiscal->calls());
        ASSERT_GE(parts.size(), 2);
        // On the report a label takes 21 of the 48 columns, which leaves 27 for name and
        // evaluator, less than on the port. The second line of the last part is the name.
        EXPECT_EQ(parts.last().mid(48, 48), QStringLiteral("Nome               : ") + longName.left(27));
        EXPECT_TRUE(parts.last().contains(QStringLiteral("Avaliador          : ") + QString(27, u'e')));
    }
}

TEST_F(ReceiptDocumentsTest, FreeTextGoesToTheFiscalPrinterElevenLinesAtATime)
{
    EXPECT_TRUE(IMPRIME_TEXTO_LIVRE(freeText(1, 11)));
    QString eleven;
    for (int i = 1; i <= 11; ++i)
        eleven += QStringLiteral("Linha %1 da carta de apresentação").arg(i).leftJustified(48, u' ');
    // A part goes out when it has eleven lines, and the rest goes out at the end even when nothing
    // is left: exactly eleven lines give a second, empty part before the closing.
    EXPECT_EQ(fiscal->calls(),
        (QStringList { QStringLiteral("RelatorioGerencial(") + eleven + u')', QStringLiteral("RelatorioGerencial()"),
            QStringLiteral("FechaRelatorioGerencial()") }));

    // Empty lines are skipped; a long one is cut to 48; a failed part does
    // not stop the rest.
    FreeTextTicket f = freeText(1, 12);
    // Thirteen entries, of which twelve are printed: eleven fill the first part and Linha 12 goes
    // into the second.
    f.lines.insert(3, QString());
    f.lines[0] = QString(60, u'x');
    fiscal->failCall(Call::RelatorioGerencial, -1, 1);
    const qsizetype before = fiscal->calls().size();
    // False although the second part got through: one failure decides the result.
    // sendManagementReport, in contrast, stops at the first failed part.
    EXPECT_FALSE(IMPRIME_TEXTO_LIVRE(f));
    const QStringList parts = reportParts(fiscal->calls().mid(before));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].size(), 11 * 48);
    EXPECT_TRUE(parts[0].startsWith(QString(48, u'x') + QStringLiteral("Linha 2 ")));
    EXPECT_EQ(parts[1], QStringLiteral("Linha 12 da carta de apresentação").leftJustified(48, u' '));
    EXPECT_EQ(qv::test::messages().texts(), QStringList { QStringLiteral("Erro de Execução na Função. Verifique!") });
}

TEST_F(ReceiptDocumentsTest, FreeTextTicketPrintsItsLinesOnceWithoutAccents)
{
    FreeTextTicket f = freeText(0, 2);
    // On the receipt printer an empty line stays as a blank line; on the fiscal printer it is
    // dropped.
    f.lines.insert(1, QString());
    // 46 characters, which this ticket prints whole on the port, while the appointment tickets cut
    // the name to 40.
    f.academy.name = QStringLiteral("ACADEMIA DE GINASTICA E NATACAO DO BAIRRO ALTO");
    f.cnpj = QStringLiteral("12.345.678/0001-90");
    f.printer.spacing = 2;
    // Three copies are asked for, yet the expected bytes hold the text once.
    f.printer.copies = 3;
    EXPECT_TRUE(IMPRIME_TEXTO_LIVRE(f));
    const QByteArray rule(40, '-');
    // No title gives one rule instead of two. The text's accents are dropped before it reaches the
    // port, unlike those of the desk documents' footer, which are turned into the port's bytes.
    EXPECT_EQ(portBytes(),
        portLines(QList<QByteArray> {
                      "CNPJ: 12.345.678/0001-90", "ACADEMIA DE GINASTICA E NATACAO DO BAIRRO ALTO", "Rua A, 1", "Centro", "" }
            + portTitle(QByteArray(), 0, "000048")
            + QList<QByteArray> {
                "Linha 1 da carta de apresentacao",
                "",
                "Linha 2 da carta de apresentacao",
                rule,
                "",
                "",
            }));
}

TEST_F(ReceiptDocumentsTest, EvaluationNoticeTellsTheHoursOfTheSettingOnTheTicket)
{
    // Set here because the notice reads the hours from the globals and not from the document.
    qv::globals().CONTROLE2_COMUNICADO_HORAS = 48;
    EXPECT_TRUE(IMPRIME_COMUNICADO(notice(0)));
    const QByteArray rule(40, '-');
    EXPECT_EQ(portBytes(),
        portLines(kPortAcademy + QList<QByteArray> { "" } + portTitle("******** COMUNICADO ********", 8, "000050")
            + QList<QByteArray> {
                "1)Nao realizar atividade fisica antes da",
                "  avaliacao.                            ",
                "2)Mulheres preferencialmente de short e ",
                "  top.                                  ",
                "3)Em caso de falta, o aluno que nao     ",
                "  desmarcar com 48 horas de antecedencia",
                "  perdera o direito de reembolso da     ",
                "  avaliacao.                            ",
                "4)Tolerancia de atraso: 10 minutos.     ",
                "",
                rule,
                "Matricula : 0000001234",
                "Nome      : MARIA DA SILVA",
                "",
                "Avaliacao Medica     : 04/03/2021 09:00",
                "Avaliacao Nutricional: 06/03/2021",
                "",
                "",
                "    ----------------------------",
                "              Assinatura        ",
                "",
                "",
            }));

    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    qv::globals().CONTROLE2_COMUNICADO_HORAS = 6;
    EXPECT_TRUE(IMPRIME_COMUNICADO(notice(0)));
    const QStringList lines = page->documentLines();
    // Index 8 is the sequence line that ends the title, after four lines of the academy and four
    // of date, rule, title and rule.
    EXPECT_EQ(lines.mid(8, 4),
        (QStringList { QStringLiteral("PDR: 07") + blanks(28) + QStringLiteral("Seq.: 000050"), QStringLiteral(" "),
            QStringLiteral("1)Nao realizar atividade fisica antes da"),
            QStringLiteral("  avaliacao.                            ") }));
    // The hours are filled up to two digits, 6 becoming 06, and the sentence breaks at other words
    // than on the port.
    EXPECT_TRUE(lines.contains(QStringLiteral("  com 06 horas de antecedencia perdera o ")));
    EXPECT_EQ(lines.mid(lines.size() - 4),
        (QStringList { blanks(8) + QStringLiteral("----------------------------"),
            blanks(18) + QStringLiteral("Assinatura        "), QStringLiteral(" "), QStringLiteral(" ") }));

    // The fiscal notice keeps its 24 hours and leaves the nutritional evaluation out.
    EXPECT_TRUE(IMPRIME_COMUNICADO(notice(1)));
    const QStringList parts = reportParts(fiscal->calls());
    ASSERT_EQ(parts.size(), 3);
    // The setting is still 6 at this point, so the 24 shows that the fiscal text does not follow
    // it.
    EXPECT_TRUE(parts[0].contains(QStringLiteral("   com 24 horas de antecedencia perdera o       ")));
    EXPECT_EQ(parts[1].right(96),
        QStringLiteral("Matricula : 0000001234") + blanks(26) + QStringLiteral("Nome      : MARIA DA SILVA") + blanks(22));
    EXPECT_EQ(parts[2],
        blanks(48) + QStringLiteral("Avaliacao Medica     : 04/03/2021 09:00") + blanks(9) + blanks(96)
            + QStringLiteral("    ----------------------------                ")
            + QStringLiteral("              Assinatura                        ") + blanks(48));
}

TEST_F(ReceiptDocumentsTest, MedicalCertificate)
{
    MedicalCertificate c = certificate(0);
    // An empty plan line leaves no trace on the page: the certificate's text follows straight
    // after the member's blank line.
    c.planLine.clear();
    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    EXPECT_TRUE(IMPRIME_ATESTADO(c));
    const QString rule(47, u'-');
    EXPECT_EQ(page->documentLines(),
        (pageAcademy() + pageTitle(QStringLiteral("***** ATESTADO MEDICO  *****"), 11, QStringLiteral("000049"))
            + QStringList { QStringLiteral(" ") } + pageMember()
            + QStringList { QStringLiteral("Atesto, para fins de comprovacao junto a"), QStringLiteral("ACADEMIA AÇÃO,"),
                QStringLiteral("que o(a) aluno(a) acima foi por mim"), QStringLiteral("examinado(a) e teve o seguinte pararecer"),
                QStringLiteral("medico, em relacao as atividades da     "), QStringLiteral("academia:"), QStringLiteral(" "),
                QStringLiteral("(  ) Apto(a)             PA :_____/_____     "), QStringLiteral("(  ) Inapto(a)"),
                QStringLiteral("(  ) Apto(a), com restricoes descrita"), QStringLiteral("     no verso"), QStringLiteral(" "),
                QStringLiteral("Data do exame : _____/______/_____            "), QStringLiteral(" "), QStringLiteral(" "),
                QStringLiteral("         ----------------------------"), QStringLiteral("                    Medico           "),
                QStringLiteral(" "), QStringLiteral(" ") }));

    // The port prints the plan line even when it is empty.
    qv::globals().PORTA_IMPRESSORA = QStringLiteral("LPT1");
    EXPECT_TRUE(IMPRIME_ATESTADO(c));
    // Two empty lines follow the name: the one that closes the member's lines and the empty plan
    // line.
    EXPECT_TRUE(portBytes().contains("Seq.: 000049\r\nMatricula : 0000001234\r\nNome      : MARIA DA SILVA\r\n\r\n\r\n"
                                     "Atesto, para fins de comprovacao junto a\r\n"));

    c = certificate(1);
    // 40 characters, cut to 36 on the report, since the label takes 12 of the 48 columns.
    c.memberName = QString(40, u'n');
    EXPECT_TRUE(IMPRIME_ATESTADO(c));
    const QStringList parts = reportParts(fiscal->calls());
    ASSERT_EQ(parts.size(), 2);
    // Six report lines: title, blank, number, name, blank and plan. The name fills its line, so no
    // padding follows it.
    EXPECT_EQ(parts[0].left(6 * 48),
        QStringLiteral("               Atestado Medico                  ") + blanks(48) + QStringLiteral("Matricula : 0000001234")
            + blanks(26) + QStringLiteral("Nome      : ") + QString(36, u'n') + blanks(48) + QStringLiteral("001 - PLANO ANUAL")
            + blanks(31));
    EXPECT_EQ(parts[0].mid(8 * 48, 48), QStringLiteral("ACADEMIA AÇÃO") + blanks(35));
    EXPECT_TRUE(parts[1].startsWith(QStringLiteral("medico, em relacao as atividades da academia:   ")));
}

TEST_F(ReceiptDocumentsTest, ReportLinesAreFortyEightCharacters)
{
    for (const auto& [name, print] : kDocuments) {
        SCOPED_TRACE(name);
        const qsizetype before = fiscal->calls().size();
        EXPECT_TRUE(print(1));
        // Lines run together without breaks, so a length that is not a multiple of 48 gives away a
        // line that is too short or too long. The fee receipt is a coupon and the dependants'
        // receipt goes to the receipt printer; they send no parts and are judged by their result
        // and the absence of messages.
        for (const QString& part : reportParts(fiscal->calls().mid(before)))
            EXPECT_EQ(part.size() % 48, 0) << part.toStdString();
    }
    EXPECT_TRUE(qv::test::messages().shown().isEmpty());
}

TEST_F(ReceiptDocumentsTest, APrinterNotReady)
{
    // The receipt printer: nothing printed, and true.
    qv::globals().ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0378");
    // Twenty answers for seven documents, as an empty queue would answer ready and let one print.
    portReadiness(QList<bool>(20, false));
    for (const auto& [name, print] : kDocuments) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(print(0));
    }
    EXPECT_FALSE(QFile::exists(portFile()));
    EXPECT_TRUE(fiscal->calls().isEmpty());

    // The fiscal printer: its message, and false; the dependants' receipt
    // never goes to it.
    fiscal->failCall(Call::FlagsFiscais, -6);
    // Two calls fail because two ways lead to the fiscal printer: the coupon begins with the
    // flags, the reports begin with their first part.
    fiscal->failCall(Call::RelatorioGerencial, -6);
    for (const auto& [name, print] : kDocuments) {
        SCOPED_TRACE(name);
        qv::test::messages().clear();
        const bool fiscalDocument = QLatin1String(name) != QLatin1String("IMPRIME_DEPENDENTES");
        EXPECT_EQ(print(1), !fiscalDocument);
        EXPECT_EQ(qv::test::messages().texts(),
            fiscalDocument ? QStringList { QStringLiteral("Impressora Desligada ou Desconectada") } : QStringList {});
    }
    // After a failed part no closing may be sent, and no coupon may be opened when the flags
    // cannot be read.
    EXPECT_TRUE(fiscal->calls().filter(QStringLiteral("FechaRelatorioGerencial")).isEmpty());
    EXPECT_TRUE(fiscal->calls().filter(QStringLiteral("AbreCupom")).isEmpty());
}

TEST_F(ReceiptDocumentsTest, WhichDocumentsClearTheLowPaperWarning)
{
    // The series set-up clears the flag with types 0 and 2, the fee receipt and the rescheduling
    // with type 1 but not with 0. The other four documents leave it alone even with type 1.
    const struct {
        int document; // index in kDocuments
        int type;
        bool clears;
    } cases[] = {
        { 0, 1, true },
        { 0, 0, false },
        { 1, 1, false },
        { 2, 1, true },
        { 2, 0, false },
        { 3, 0, true },
        { 3, 2, true },
        { 4, 1, false },
        { 5, 1, false },
        { 6, 1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(kDocuments[c.document].first) + " type " + std::to_string(c.type));
        // Set again for each row, since a document that clears it would spoil the next one.
        AVISO_POUCO_PAPEL = true;
        EXPECT_TRUE(kDocuments[c.document].second(c.type));
        EXPECT_EQ(AVISO_POUCO_PAPEL, !c.clears);
    }
}

TEST_F(ReceiptDocumentsTest, NoCopies)
{
    // The receipt skips the port altogether; the other documents keep the
    // frame, whose job still ends with the Deskjet's form feed.
    FeeReceipt r = threeMonthReceipt(0);
    r.printer.copies = 0;
    // This model makes an empty job visible: its ending is written even when no text is.
    r.printer.model = QStringLiteral("Deskjet 600");
    EXPECT_TRUE(IMPRIME_RECIBO(r));
    EXPECT_FALSE(QFile::exists(portFile()));

    AppointmentTicket a = appointment(0);
    a.printer.copies = 0;
    a.printer.model = QStringLiteral("Deskjet 600");
    EXPECT_TRUE(IMPRIME_REMARCACAO_AVALIACAO(a));
    // A form feed and an escape sequence with no text before them: the frame ran, but no copy was
    // printed.
    EXPECT_EQ(portBytes(), QByteArray("\x0c\x1b(s10H"));

    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    EXPECT_TRUE(IMPRIME_RECIBO(r));
    EXPECT_TRUE(IMPRIME_REMARCACAO_AVALIACAO(a));
    EXPECT_EQ(page->documentsPrinted(), 0);

    // Two copies, each a document of its own.
    r.printer.copies = 2;
    EXPECT_TRUE(IMPRIME_RECIBO(r));
    // The counter stood at 0 before, so 2 is the number of copies.
    EXPECT_EQ(page->documentsPrinted(), 2);
}

TEST(FiscalDigitsTest, AmountsWithoutTheirComma)
{
    // The mask sets the number of digits, and its point is dropped from the result: 123,45 in
    // 000000.000 is 000123.450 and becomes 000123450.
    const struct {
        QString mask;
        int decimals;
        double value;
        QString digits;
    } cases[] = {
        { QStringLiteral("000000.000"), 3, 123.45, QStringLiteral("000123450") },
        { QStringLiteral("00.00"), 2, 5, QStringLiteral("0500") },
        { QStringLiteral("0000.000"), 3, 1, QStringLiteral("0001000") },
        { QStringLiteral("000000.00"), 2, 15, QStringLiteral("00001500") },
        { QStringLiteral("000000000000.00"), 2, 1234.5, QStringLiteral("00000000123450") },
    };
    for (const auto& c : cases) {
        QString out;
        VALOR_DIGITOS_FISCAL(out, c.mask, c.decimals, Money::fromDouble(c.value));
        EXPECT_EQ(out, c.digits);
        // The overload for double must give the same digits as the one for Money. out still holds
        // the previous result, which is replaced and not added to.
        VALOR_DIGITOS_FISCAL(out, c.mask, c.decimals, c.value);
        EXPECT_EQ(out, c.digits);
    }
}

} // namespace

} // namespace receiptdocuments_test
