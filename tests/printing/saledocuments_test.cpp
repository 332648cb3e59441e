/*
 * Prints three kinds of sale document and compares the result, byte for byte or line by line, with
 * the expected text. Small builders fill a reversal, a payment exchange or a shop sale; a test
 * changes some fields and calls the IMPRIME function for it. The global PORTA_IMPRESSORA decides
 * where the text goes: with "USBX" it arrives in pageDocuments, otherwise it is read back with
 * portBytes(). The global must therefore be set before the call. The low-paper flag
 * AVISO_POUCO_PAPEL is shared between the print functions, and one test follows which of them
 * change it.
 */
#include "printing/bematech_fi.h"
#include "printing/printingfixture.h"
#include "printing/saledocuments.h"
#include "support/messages.h"

// Its own namespace: the folder's test files are compiled together.
namespace saledocuments_test {

namespace {

using namespace qv::printing;
using namespace qv::test;
using qv::Money;

// Works for a document type that signedDocument() accepts and that has a cnpj field. The CNPJ set
// here is the source of the "CNPJ:" line in the expected port headings, so a test that wants the
// plain heading has to clear the field afterwards.
template <typename Document>
Document saleDocument(int type, const char* sequence, const QString& operatorText, const QString& user)
{
    // This closing text is expected under the last dashed rule of the port documents. Tests that
    // put another footer in, or clear it, do so after the builder has run.
    Document d = signedDocument<Document>(type, sequence, QStringLiteral("Volte sempre"), operatorText, user);
    d.cnpj = QStringLiteral("12.345.678/0001-90");
    return d;
}

// Two months reversed with a discount, an enrolment, a locker, one other
// item and a dependant; paid back in cash and card, less than reversed.
ReversalReceipt reversal(int type)
{
    // forMember() supplies the member whose number and name the expected text shows as 0000001234
    // and MARIA DA SILVA.
    ReversalReceipt r
        = forMember(saleDocument<ReversalReceipt>(type, "000201", QStringLiteral("RE"), QStringLiteral("99 - MASTER")));
    r.title = QStringLiteral("ESTORNO");
    r.referenceMonth = QStringLiteral("02/2021");
    r.dueDay = QStringLiteral("10");
    // Two months at 100,00 less the 10,00 discount give the 190,00 held in monthlyFees and
    // monthsOrPlanTotal. The amounts are set by hand, so a change to one of them has to be carried
    // through to the others.
    r.months = 2;
    r.enrolment = reais(50);
    r.enrolmentDiscount = reais(10);
    r.medicalDiscount = reais(5); // without its evaluation: not printed
    r.monthlyFees = reais(190);
    r.monthsOrPlanTotal = reais(190);
    r.monthlyValue = reais(100);
    r.discount = reais(10);
    r.locker = reais(15);
    r.dependantsTotal = reais(60);
    r.otherItemsTotal = reais(8);
    // Name, price, discount and net amount: 10,00 - 2,00 = 8,00. As it is the sole item, its net
    // amount is also otherItemsTotal.
    r.otherItems = { { QStringLiteral("Toalha"), reais(10), reais(2), reais(8) } };
    r.cash = reais(200);
    r.card = reais(100);
    r.total = reais(300);
    // The sum of what was received: 190 for the months, 50 enrolment, 15 locker, 60 dependants and
    // 8 other items make 323. Cash and card return 300, and the 23 left over appears both as the
    // amount to give back and as the new debt.
    r.amountReversed = reais(323);
    r.amountPaidBack = reais(300);
    // A negative balance is what brings up the "Nova Pendencia" line, which shows the amount
    // without its sign: -23 is printed as 23,00.
    r.resultingBalance = reais(-23);
    r.planLine = QStringLiteral("001-MUSCULACAO");
    // To the cent this is 100,00, the amount expected beside "Valor Plano" on the system printer,
    // even when the plan field holds 1200.
    r.planListValue = reais(99.999);
    // An empty entry ends the list: the port text expects JOAO DA SILVA and then the closing rule,
    // with nothing of the third entry.
    r.dependants = { QStringLiteral("0000001235  JOAO DA SILVA"), QString(), QStringLiteral("after the end") };
    return r;
}

// Paid by card alone, so the expected text has a card line and a total but no cash line. The month
// is printed just as it is given here, 032021, without a slash.
PaymentExchange exchange(int type)
{
    PaymentExchange e = forMember(saleDocument<PaymentExchange>(type, "000202", QStringLiteral("01"), QStringLiteral("99")));
    e.title = QStringLiteral("Troca de forma pagto Galax Pay");
    e.month = QStringLiteral("032021");
    e.card = reais(120);
    e.total = reais(120);
    // With this number set, the expected port heading gives name and address first, then the CNPJ
    // and the municipal registration. The other port documents open with the CNPJ.
    e.municipalRegistration = QStringLiteral("98765");
    return e;
}

ShopSale shopSale(int type)
{
    ShopSale s = saleDocument<ShopSale>(type, "000203", QStringLiteral("01 - JOSE"), QStringLiteral("99 - MASTER"));
    s.title = QStringLiteral("SHOP");
    // The text before the first space becomes the code and the rest the product. The second item
    // has no text and is skipped without ending the list, unlike an empty dependant on a reversal.
    // The total follows from the two printed items: 5 x 2,50 = 12,50, plus 12 x 1.000,00 less 1,50
    // = 11.998,50, gives 12.011,00.
    s.items = {
        { QStringLiteral("7890000000017 Água mineral"), 5, reais(2.5), Money() },
        { QString(), 1, reais(1), Money() },
        { QStringLiteral("7890000000024 Barra de proteína"), 12, reais(1000), reais(1.5) },
    };
    s.cash = reais(12000);
    s.card = reais(11);
    s.total = reais(12011);
    return s;
}

class SaleDocumentsTest : public PrintingTest { };

// ---- reversal ------------------------------------------------------------------------------

TEST_F(SaleDocumentsTest, ReversalOnThePort)
{
    ReversalReceipt r = reversal(0);
    // Two copies follow one another directly, which is why the expectation is simply copy + copy.
    // The shop sale below, with a spacing of 1, gets a separator between them.
    r.printer.copies = 2;
    EXPECT_TRUE(IMPRIME_ESTORNO(r));
    const QByteArray rule(40, '-');
    // The "Total dos 2 meses" line is present because there is a discount; with neither discount
    // nor surcharge the port leaves it out. The enrolment discount is printed above the enrolment
    // itself, and the dependants' heading follows the plan line.
    const QList<QByteArray> copy = QList<QByteArray> { "CNPJ: 12.345.678/0001-90" } + kPortAcademy + QList<QByteArray> { "" }
        + portTitle("ESTORNO", 18, "000201")
        + QList<QByteArray> {
              spaces(5) + "02/2021",
              "Operador  : RE",
              "Usuario   : 99 - MASTER",
              "",
              "Matricula : 0000001234",
              "Nome      : MARIA DA SILVA",
              "",
              "Dia do Vencimento : 10",
              "Numero de meses   : 2",
              "",
              portMoney("Desc. Matricula     :  ", "10,00"),
              portMoney("Matricula           :  ", "50,00"),
              portMoney("Valor Mensal        :  ", "100,00"),
              portMoney("Desconto            :  ", "10,00"),
              portMoney("Total dos 2 meses   :  ", "190,00"),
              "",
              portMoney("Total Dependentes   :  ", "60,00"),
              portMoney("Armario             :  ", "15,00"),
              "",
              portMoney("Toalha:  " + spaces(9), "10,00"),
              portMoney("           Desconto :  ", "2,00"),
              portMoney("Total Outros Receb. :  ", "8,00"),
              "",
              spaces(24) + QByteArray(16, '-'),
              portMoney("Geral Outros Receb. :  ", "8,00"),
              "",
              portMoney("Dinheiro            :  ", "200,00"),
              portMoney("Cartao              :  ", "100,00"),
              portMoney("Total               :  ", "300,00"),
              "",
              portMoney("Valor a devolver   :  ", "23,00"),
              "",
              portMoney("Nova Pendencia     :  ", "23,00"),
              "",
              "001-MUSCULACAO",
              "",
              "",
              "D E P E N D E N T E S",
              "MATRICULA   NOME     ",
              "0000001235  JOAO DA SILVA",
              rule,
              "Volte sempre",
              "",
          };
    EXPECT_EQ(portBytes(), portLines(copy + copy));
    // Type 0 goes to the receipt printer alone, so the fiscal printer must have received no call.
    EXPECT_TRUE(fiscal->calls().isEmpty());
}

TEST_F(SaleDocumentsTest, ReversalOnTheSystemPrinterShowsThePlanListValue)
{
    // Sends the same document to the page printer, where labels, indents and the width of the rule
    // differ from the port.
    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    ReversalReceipt r = reversal(0);
    // With no monthly fee and no months, and a plan value set instead, the labels change from
    // "Valor Mensal" and "Total dos n meses" to "Valor Plano" and "Valor Plano total".
    r.monthlyFees = Money();
    r.months = 0;
    r.plan = reais(1200);
    // Printed as given and not worked out again: 1200 less 10 is 1190, and the surcharge of 3 set
    // next gets its own line without changing this total.
    r.monthsOrPlanTotal = reais(1190);
    r.surcharge = reais(3);
    r.footer = QStringLiteral("Até logo");
    EXPECT_TRUE(IMPRIME_ESTORNO(r));
    ASSERT_EQ(pageDocuments.size(), 1);
    const QStringList lines = pageDocuments[0];
    EXPECT_EQ(lines.mid(10, 4),
        (QStringList { blanks(7) + QStringLiteral("02/2021"), QStringLiteral("Operador: RE"),
            QStringLiteral("Usuario : 99 - MASTER"), QStringLiteral(" ") }));
    // indexOf() gives -1 when the line is not there. The assertion after it stops the test then,
    // as mid(plan + 1) would otherwise compare lines from the top of the page.
    const int plan = int(lines.indexOf(pageMoney(QStringLiteral("Valor Plano         :  "), QStringLiteral("100,00"))));
    ASSERT_GE(plan, 0);
    EXPECT_EQ(lines.mid(plan + 1, 3),
        (QStringList { pageMoney(QStringLiteral("Desconto            :  "), QStringLiteral("10,00")),
            pageMoney(QStringLiteral("Acrescimo           :  "), QStringLiteral("3,00")),
            pageMoney(QStringLiteral("Valor Plano total   :  "), QStringLiteral("1.190,00")) }));
    // Accents are dropped on the page too, so "Até" comes out as "Ate". A page ends with one blank
    // line after its footer.
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList { QString(47, u'-'), QStringLiteral("Ate logo"), QStringLiteral(" ") }));
}

TEST_F(SaleDocumentsTest, ReversalTotalsAndWhatIsGivenBack)
{
    // The months without discount or surcharge: no total line on the port;
    // the system printer shows the months' label with the total, or the
    // total alone for zero months.
    const struct {
        const char* name;
        int months;
        double monthsTotal;
        // These drive two separate lines. More reversed than paid back, as in 300 against 250,
        // shows the amount to give back; a balance below zero, as in -5, shows the new debt. The
        // second and third cases set one without the other.
        double reversed, paidBack, balance;
        QStringList pageLines; // between "Valor Mensal" and the blank line before the items
        bool giveBack, newDebt;
    } cases[] = {
        { "two months", 2, 200, 300, 300, 0, { pageMoney(QStringLiteral("Total dos 2 meses   :  "), QStringLiteral("200,00")) },
            false, false },
        { "one month", 1, 100, 300, 250, 10, { pageMoney(QStringLiteral("Total dos 1 meses   :  "), QStringLiteral("100,00")) },
            true, false },
        { "no months", 0, 100, 250, 300, -5, { pageMoney(QString(), QStringLiteral("100,00")) }, false, true },
        { "months without a total", 3, 0, 300, 300, 0, { QStringLiteral("Total dos 3 meses   :  ") }, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReversalReceipt r = reversal(0);
        // The surcharge was never set, so clearing the discount leaves the months with neither,
        // which is the condition for the port to drop their total line.
        r.discount = Money();
        r.dependantsTotal = Money();
        r.locker = Money();
        r.months = c.months;
        r.monthsOrPlanTotal = reais(c.monthsTotal);
        r.amountReversed = reais(c.reversed);
        r.amountPaidBack = reais(c.paidBack);
        r.resultingBalance = reais(c.balance);

        // Set again on each pass, because the second half of the loop leaves the global on "USBX".
        qv::globals().PORTA_IMPRESSORA = QStringLiteral("LPT1");
        EXPECT_TRUE(IMPRIME_ESTORNO(r));
        const QByteArray port = portBytes();
        EXPECT_TRUE(port.contains(portMoney("Valor Mensal        :  ", "100,00") + "\r\n\r\n")) << "no total line";
        // The second case prints this line and the third must not show it, so portBytes() has to
        // return the text of the latest print alone.
        EXPECT_EQ(port.contains("Valor a devolver"), c.giveBack);
        EXPECT_EQ(port.contains("Nova Pendencia"), c.newDebt);
        EXPECT_TRUE(port.contains(portMoney("Total               :  ", "300,00") + "\r\n\r\n"))
            << "the blank line after what is given back is always there";

        qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
        // Page documents pile up from pass to pass; without this the size check would fail on the
        // second case.
        pageDocuments.clear();
        EXPECT_TRUE(IMPRIME_ESTORNO(r));
        ASSERT_EQ(pageDocuments.size(), 1);
        const QStringList lines = pageDocuments[0];
        const int monthly = int(lines.indexOf(pageMoney(QStringLiteral("Valor Mensal        :  "), QStringLiteral("100,00"))));
        ASSERT_GE(monthly, 0);
        // Takes one line more than the case lists, to prove that a blank line follows directly.
        // For three months with a zero total the label stands without an amount.
        EXPECT_EQ(lines.mid(monthly + 1, c.pageLines.size() + 1), c.pageLines + QStringList { QStringLiteral(" ") });
    }
}

TEST_F(SaleDocumentsTest, ReversalPrintsOnTheReceiptPrinterOnlyAndClearsTheWarning)
{
    for (const int type : { 1, 2 }) {
        // Raised first so that the test can see it fall: the reversal lowers it even for types 1
        // and 2, for which nothing is printed. It is raised again before the other two functions,
        // which must leave it alone.
        AVISO_POUCO_PAPEL = true;
        EXPECT_TRUE(IMPRIME_ESTORNO(reversal(type)));
        EXPECT_FALSE(AVISO_POUCO_PAPEL);
        AVISO_POUCO_PAPEL = true;
        EXPECT_TRUE(IMPRIME_TROCA(exchange(type)));
        EXPECT_TRUE(IMPRIME_VENDA_SHOP(shopSale(type)));
        EXPECT_TRUE(AVISO_POUCO_PAPEL);
    }
    ReversalReceipt r = reversal(0);
    // Zero copies count as success and write nothing.
    r.printer.copies = 0;
    EXPECT_TRUE(IMPRIME_ESTORNO(r));
    ShopSale s = shopSale(0);
    s.printer.copies = 0;
    // This model normally gets control sequences before and after the text. With zero copies these
    // must not be sent either, or the port file would exist.
    s.printer.model = QStringLiteral("Deskjet 600");
    EXPECT_TRUE(IMPRIME_VENDA_SHOP(s));
    PaymentExchange e = exchange(0);
    e.printer.copies = 0;
    EXPECT_TRUE(IMPRIME_TROCA(e));
    // Covers the whole test: none of the prints above, whether of type 1 or 2 or with zero copies,
    // may have created the file.
    EXPECT_FALSE(QFile::exists(portFile()));
    EXPECT_TRUE(fiscal->calls().isEmpty());
    EXPECT_TRUE(qv::test::messages().shown().isEmpty());
}

// ---- payment-form exchange ---------------------------------------------------------------

TEST_F(SaleDocumentsTest, CardOnlyExchangeOnBothPrinters)
{
    PaymentExchange e = exchange(0);
    // The model wraps the document in PCL sequences: a pitch of 16.67 characters per inch before
    // the text, then a form feed and a return to pitch 10.
    e.printer.model = QStringLiteral("Deskjet 600");
    EXPECT_TRUE(IMPRIME_TROCA(e));
    EXPECT_EQ(portBytes(), "\x1b(s16.67H"
                               + portLines(QList<QByteArray>{"ACADEMIA A\x80\x8EO", "Rua A, 1", "CNPJ: 12.345.678/0001-90",
                                                             "INSCRICAO MUNICIPAL: 98765", "Centro", ""}
                                           + portTitle("Troca de forma pagto Galax Pay", 8, "000202")
                                           + QList<QByteArray>{
                                                 spaces(22) + "032021",
                                                 "Operador  : 01",
                                                 "Usuario   : 99",
                                                 "",
                                                 "Matricula : 0000001234",
                                                 "Nome      : MARIA DA SILVA",
                                                 "",
                                                 portMoney("Cartao              :  ", "120,00"),
                                                 portMoney("Total               :  ", "120,00"),
                                                 QByteArray(40, '-'),
                                                 "Volte sempre",
                                                 "",
                                             })
                               + "\x0c\x1b(s10H");

    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    // An empty footer leaves no line of its own: the page goes from the rule straight to its
    // closing blank line. Without CNPJ and registration the heading is the plain academy block.
    e.footer.clear();
    e.cnpj.clear();
    e.municipalRegistration.clear();
    EXPECT_TRUE(IMPRIME_TROCA(e));
    EXPECT_EQ(pageDocuments,
        (QList<QStringList> { pageAcademy() + pageTitle(QStringLiteral("Troca de forma pagto Galax Pay"), 8, QStringLiteral("000202"))
            + QStringList {
                blanks(7) + QStringLiteral("032021"),
                QStringLiteral("Operador: 01"),
                QStringLiteral("Usuario : 99"),
                QStringLiteral(" "),
            }
            + pageMember()
            + QStringList {
                pageMoney(QStringLiteral("Cartao              :  "), QStringLiteral("120,00")),
                pageMoney(QStringLiteral("Total               :  "), QStringLiteral("120,00")),
                QStringLiteral(" "),
                QString(47, u'-'),
                QStringLiteral(" "),
            } }));
}

// ---- shop sale ------------------------------------------------------------------------------

TEST_F(SaleDocumentsTest, ShopSaleOnThePort)
{
    ShopSale s = shopSale(0);
    s.printer.copies = 2;
    // With this spacing a blank line and a dashed rule stand between the copies. After the last
    // copy there is just a blank line, as the expectation at the end of the test spells out.
    s.printer.spacing = 1;
    s.title = QStringLiteral("ESTORNO SHOP");
    // Filled up with zeros to six digits, so 45 is printed as 000045.
    s.reversedSale = QStringLiteral("45");
    // Split at the hyphen into the number line and the name line.
    s.member = QStringLiteral("0000001234-MARIA DA SILVA");
    s.message = QStringLiteral("Promoção válida até o fim do mês corrente!");
    // Two characters over the 40 of a port line, so the text breaks inside the last word:
    // "corrent" and then "e!". The assertion keeps the sentence from being edited to a length that
    // no longer wraps that way.
    ASSERT_EQ(s.message.size(), 42);
    EXPECT_TRUE(IMPRIME_VENDA_SHOP(s));
    const QByteArray rule(40, '-');
    const QList<QByteArray> copy = QList<QByteArray> { "CNPJ: 12.345.678/0001-90" } + kPortAcademy + QList<QByteArray> { "" }
        + portTitle("ESTORNO SHOP", 14, "000203")
        + QList<QByteArray> {
              "Operador: 01 - JOSE",
              "Usuario : 99 - MASTER",
              "",
              "Estorno Numero Sequencial.: 000045",
              "",
              "MATRICULA : 0000001234",
              "NOME : MARIA DA SILVA",
              "",
              "Codigo   : 7890000000017",
              "Produto  : Agua mineral",
              spaces(4) + "005 X       R$ 2,50 =       R$ 12,50",
              "",
              "Codigo   : 7890000000024",
              "Produto  : Barra de proteina",
              spaces(4) + "012 X   R$ 1.000,00 =   R$ 12.000,00",
              "Desconto :" + spaces(23) + "R$ 1,50",
              "",
              portMoney("Total               :  ", "12.011,00"),
              "",
              portMoney("Dinheiro            :  ", "12.000,00"),
              portMoney("Cartao              :  ", "11,00"),
              portMoney("Total               :  ", "12.011,00"),
              "",
              "Promocao valida ate o fim do mes corrent",
              "e!",
              "",
              rule,
              "Volte sempre",
          };
    EXPECT_EQ(portBytes(), portLines(copy + QList<QByteArray> { "", rule } + copy + QList<QByteArray> { "" }));
}

TEST_F(SaleDocumentsTest, ShopSaleOnTheSystemPrinter)
{
    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    ShopSale s = shopSale(0);
    // Must come before the next lines: once the item without text is gone, index 1 is the second
    // product and no longer the skipped entry.
    s.items.removeAt(1);
    // Three digits are the minimum width of a quantity, not a limit: 5 is shown as 005 but 1500
    // stays whole. 1500 x 8,00 is again 12.000,00, so the payments and the total of the builder
    // still agree.
    s.items[1].quantity = 1500;
    s.items[1].unitPrice = reais(8);
    // Exactly 40 characters, the longest message that fits on one line; it must not bring an empty
    // second line with it.
    s.message = QString(40, u'm');
    s.footer = QStringLiteral("Até logo");
    EXPECT_TRUE(IMPRIME_VENDA_SHOP(s));
    ASSERT_EQ(pageDocuments.size(), 1);
    const QStringList lines = pageDocuments[0];
    EXPECT_EQ(lines.at(7), blanks(21) + QStringLiteral("SHOP"));
    const QString rule(47, u'-');
    EXPECT_EQ(lines.mid(13),
        (QStringList {
            QStringLiteral("Codigo   : 7890000000017"),
            QStringLiteral("Produto  : Agua mineral"),
            QStringLiteral("005 X R$ 2,50 = R$ 12,50"),
            QStringLiteral(" "),
            QStringLiteral("Codigo   : 7890000000024"),
            QStringLiteral("Produto  : Barra de proteina"),
            QStringLiteral("1500 X R$ 8,00 = R$ 12.000,00"),
            QStringLiteral("Desconto : R$ 1,50"),
            QStringLiteral(" "),
            pageMoney(QStringLiteral("Total               :  "), QStringLiteral("12.011,00")),
            QStringLiteral(" "),
            pageMoney(QStringLiteral("Dinheiro            :  "), QStringLiteral("12.000,00")),
            pageMoney(QStringLiteral("Cartao              :  "), QStringLiteral("11,00")),
            pageMoney(QStringLiteral("Total               :  "), QStringLiteral("12.011,00")),
            QStringLiteral(" "),
            QString(40, u'm'),
            QStringLiteral(" "),
            rule,
            QStringLiteral("Ate logo"),
        }));
    EXPECT_EQ(lines.at(12), QStringLiteral(" ")) << "no member: straight from the user's blank line to the items";
}

TEST_F(SaleDocumentsTest, ShopSaleWithMoreThanAHundredItems)
{
    ShopSale s = shopSale(0);
    s.items.clear();
    // Pads the code to 13 digits, so the last item reads "0000000000150 Item 150" and splits into
    // code and product like the others. The totals stay those of the builder, as this test looks
    // at the items alone.
    for (int i = 1; i <= 150; ++i)
        s.items << ShopSale::Item { QStringLiteral("%1 Item %2").arg(i, 13, 10, QLatin1Char('0')).arg(i), 1, reais(1), Money() };
    EXPECT_TRUE(IMPRIME_VENDA_SHOP(s));
    EXPECT_EQ(portBytes().count("Codigo   : "), 150);
    EXPECT_TRUE(portBytes().contains("Produto  : Item 150\r\n"));
}

} // namespace

} // namespace saledocuments_test
