/*
 * Checks, line by line, what the cash routines print. Small builders fill a document with fixed
 * figures, a test changes the fields it is about, calls the IMPRIME_ routine and compares the
 * output. Printer type 1 goes to the virtual fiscal printer, read from its list of calls; type 0
 * goes to the port file, or to page documents when PORTA_IMPRESSORA is USBX, so that global must
 * be set before the call. The fiscal calls pile up within a test, so a second print is compared
 * from the count taken before it.
 */
#include "printing/cashdocuments.h"
#include "printing/printingfixture.h"
#include "support/messages.h"

// Its own namespace: the folder's test files are compiled together.
namespace cashdocuments_test {

namespace {

using namespace qv::printing;
using namespace qv::test;
using qv::Money;
using Call = qv::printer::VirtualFiscalPrinter::Call;

// The balance of 1234.5 is chosen to show the thousands dot and the two decimals: it prints as
// 1.234,50.
OperatorOpening opening(int type)
{
    OperatorOpening o = signedDocument<OperatorOpening>(type, "000101", QStringLiteral("Volte sempre"));
    o.openingDate = QStringLiteral("03/03/2021");
    o.openingTime = QStringLiteral("08:00:00");
    o.openingBalance = reais(1234.5);
    o.printer.spacing = 1;
    return o;
}

// The total is a field of its own and is not worked out from cash, cheque and card, so a test that
// changes one of these has to set the total as well.
template <typename Voucher> Voucher voucher(int type)
{
    Voucher v = signedDocument<Voucher>(type, "000102", QStringLiteral("Volte sempre"));
    v.description = QStringLiteral("Troco do dia");
    v.cash = reais(100);
    v.total = reais(100);
    v.cnpj = QStringLiteral("12.345.678/0001-90");
    return v;
}

// Without "Sim" in printTicket a supply prints no ticket on the receipt printers, so the builder
// sets it for the tests that expect one.
CashSupply supply(int type)
{
    CashSupply s = voucher<CashSupply>(type);
    s.printTicket = QStringLiteral("Sim");
    return s;
}

// The figures agree where a closing can be added up: 800.50 + 400 + 1000 + 100 + 300 make the
// total of 2600.50, less 300 withdrawn leaves 2300.50 in the drawer, and 5% of 1000 is the tax of
// 50 that leaves 950. Several tests spell these amounts out as text, so a change here has to be
// carried into them.
CashAmounts amounts()
{
    CashAmounts a;
    a.supplies = reais(100);
    a.withdrawals = reais(50);
    a.enrolments = reais(60);
    a.medical = reais(40);
    a.functional = reais(30);
    a.reevaluation = reais(20);
    a.nutritionist = reais(10);
    a.monthlyFees = reais(1000);
    a.iss = QStringLiteral("Sim");
    a.issRate = reais(5);
    a.issAmount = reais(50);
    a.netMonthlyFees = reais(950);
    a.plans = reais(1200);
    a.shop = reais(15.5);
    a.lockers = reais(25);
    a.otherItems = reais(5);
    a.settledPending = reais(70);
    a.registerTotal = reais(2600.5);
    a.drawer = reais(2300.5);
    a.closingWithdrawal = reais(300);
    a.cash = reais(800.5);
    a.cheques = reais(400);
    a.card = reais(1000);
    a.recurring = reais(100);
    a.pending = reais(300);
    a.total = reais(2600.5);
    a.reversals = reais(12);
    return a;
}

OperatorClosing operatorClosing(int type)
{
    OperatorClosing c = document<OperatorClosing>(type, "000103");
    c.operatorText = QStringLiteral("01-JOSE");
    c.user = QStringLiteral("99-MASTER");
    c.openingBalance = reais(100);
    c.amounts = amounts();
    return c;
}

// The list is laid out so that line i sits at index i: index 0 holds a text that must not be
// printed, and the lines asked for follow from 1.
CashClosing cashClosing(int type, int receptionistLines)
{
    CashClosing c = document<CashClosing>(type, "000104");
    c.user = QStringLiteral("99-MASTER");
    c.amounts = amounts();
    c.perReceptionist = QStringLiteral("Sim");
    c.receptionistLines << QStringLiteral("never printed");
    for (int i = 1; i <= receptionistLines; ++i)
        c.receptionistLines << QStringLiteral("RECEPCIONISTA %1").arg(i);
    // FIMRECEPCIONISTA marks the end of the summary. The text put after it shows that the printing
    // stops at the marker and not at the end of the list.
    c.receptionistLines << QStringLiteral("FIMRECEPCIONISTA") << QStringLiteral("after the end");
    return c;
}

// An entry is ten digits of member code and then two characters for the plan and two for the
// activity: member 1 is 000000000100XX, member 2 is 0000000002XX01. Copies stay at 0 because the
// list is printed whatever their number.
ActivitiesUpdate activities(int type, int members)
{
    ActivitiesUpdate u;
    u.printer.type = type;
    u.printer.status = QStringLiteral("Não");
    u.printer.copies = 0;
    for (int i = 1; i <= members; ++i)
        u.entries << QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'))
                + (i % 2 ? QStringLiteral("00XX") : QStringLiteral("XX01"));
    return u;
}

// The member is one text, code and name joined by a dash, which the receipt prints as two lines.
// Cash of 30 and card of 20 make the total of 50.
SettlementReceipt settlement(int type)
{
    SettlementReceipt r = signedDocument<SettlementReceipt>(type, "000105", QStringLiteral("Volte sempre"));
    r.member = QStringLiteral("0000001234-MARIA DA SILVA");
    r.cash = reais(30);
    r.card = reais(20);
    r.total = reais(50);
    r.cnpj = QStringLiteral("12.345.678/0001-90");
    return r;
}

// Fiscal money fields: "R$ " and the amount right-aligned in 27 (or 24).
QString field(const QString& label, const QString& value, int width = 27)
{
    // A label of 21 characters and a value of 27 fill one fiscal line of 48. Padding does not
    // shorten, so a value over the width has to be given here already cut.
    return label + value.leftJustified(width, u' ');
}
QString moneyField(const QString& label, const QString& amount, int width = 27)
{
    // The currency sign moves with the amount: "R$ 1.234,50" has 11 characters, so 16 blanks come
    // before it in a width of 27.
    return label + (QStringLiteral("R$ ") + amount).rightJustified(width, u' ');
}

// A 25-character money label of the closings and its amount.
QByteArray portWideMoney(const QByteArray& name, const QByteArray& amount)
{
    // The parts add up to the port's line of 40: 22 for the name, 8 for the colon, blanks and
    // currency sign, 10 for the amount.
    return name.leftJustified(22, ' ') + ":    R$ " + amount.rightJustified(10, ' ');
}
QString pageWideMoney(const QString& name, const QString& amount)
{
    // The name padded to 22 and the three characters after it make a label of 25; pageMoney() adds
    // the amount.
    return pageMoney(name.leftJustified(22, u' ') + QStringLiteral(":  "), amount);
}

class CashDocumentsTest : public PrintingTest { };

// ---- operator opening ----------------------------------------------------------------

TEST_F(CashDocumentsTest, OpeningOnTheFiscalPrinterIsOneClosedReport)
{
    OperatorOpening o = opening(1);
    // The operator has 27 characters left on the line, so the text is cut after "SAURO DE" and
    // OLIVEIRA is lost.
    o.operatorText = QStringLiteral("01 - JOSE DA SILVA SAURO DE OLIVEIRA");
    EXPECT_TRUE(IMPRIME_ABERTURA_OPERADOR(o));
    const QString text = QStringLiteral("             Abertura de Operador               ") + blanks(48)
        + QStringLiteral("Operador           : 01 - JOSE DA SILVA SAURO DE")
        + field(QStringLiteral("Usuario            : "), QStringLiteral("99 - MASTER")) + blanks(48)
        + moneyField(QStringLiteral("Saldo Inicial      : "), QStringLiteral("1.234,50"));
    // The whole report travels as one string with no line breaks. The printer's 48 columns make
    // the lines, so a field one character short would shift all that follows it.
    EXPECT_EQ(fiscal->calls(),
        (QStringList { QStringLiteral("RelatorioGerencial(") + text + u')', QStringLiteral("FechaRelatorioGerencial()") }));
    // Six lines: title, blank, operator, user, blank and balance.
    EXPECT_EQ(text.size(), 6 * 48);
}

TEST_F(CashDocumentsTest, OpeningOnThePort)
{
    OperatorOpening o = opening(0);
    o.printer.copies = 3;
    EXPECT_TRUE(IMPRIME_ABERTURA_OPERADOR(o));
    // The ticket closes with the footer and two blank lines, one more than the spacing of 1 that
    // opening() sets.
    EXPECT_EQ(portBytes(), portLines(kPortAcademy + QList<QByteArray>{""} + portTitle("ABERTURA DE CAIXA", 11, "000101")
                                     + QList<QByteArray>{
                                           "Data de Abertura: 03/03/2021",
                                           "Hora de Abertura: 08:00:00",
                                           "",
                                           "Operador: 01 - JOSE",
                                           "Usuario : 99 - MASTER",
                                           "",
                                           portMoney("Saldo Inicial        : ", "1.234,50"),
                                           QByteArray(40, '-'),
                                           "Volte sempre",
                                           "",
                                           "",
                                       }))
        << "one voucher whatever the copies";
}

TEST_F(CashDocumentsTest, OpeningOnTheSystemPrinterHasNoFooter)
{
    // With USBX as the port, the same type 0 document leaves as a page, with lines of 47
    // characters instead of the port's 40.
    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    EXPECT_TRUE(IMPRIME_ABERTURA_OPERADOR(opening(0)));
    // The document carries "Volte sempre", but the page goes from the rule straight to its blank
    // lines: spacing 1 and one more.
    EXPECT_EQ(pageDocuments,
        (QList<QStringList> { pageAcademy() + pageTitle(QStringLiteral("ABERTURA DE CAIXA"), 17, QStringLiteral("000101"))
            + QStringList {
                QStringLiteral("Data de Abertura: 03/03/2021"),
                QStringLiteral("Hora de Abertura: 08:00:00"),
                QStringLiteral(" "),
            }
            + pageSigned()
            + QStringList {
                pageMoney(QStringLiteral("Saldo Inicial        : "), QStringLiteral("1.234,50")),
                QString(47, u'-'),
                QStringLiteral(" "),
                QStringLiteral(" "),
            } }));
}

// ---- supply and withdrawal -------------------------------------------------------------

TEST_F(CashDocumentsTest, ThreeSupplyCopiesAreCutAfterTheFirstTwo)
{
    CashSupply s = supply(0);
    s.printer.copies = 3;
    s.printer.spacing = 2;
    // The port ticket keeps 40 characters of the description, up to and including the blank after
    // "manhã e"; "da tarde" is dropped.
    s.description = QStringLiteral("Troco do dia para a recepção da manhã e da tarde");
    s.cheque = reais(50.25);
    // Set by hand to match 100 of cash and 50.25 of cheque. The routine prints it as Valor.
    s.total = reais(150.25);
    const QByteArray rule(40, '-');
    // Text for the port goes out one byte a letter, ç as \x87 and ã as \x84. Cash and cheque have
    // their lines; the card amount, left unset, has none.
    const QList<QByteArray> copy = QList<QByteArray> { "CNPJ: 12.345.678/0001-90" } + kPortAcademy + QList<QByteArray> { "" }
        + portTitle("SUPRIMENTO DE CAIXA", 10, "000102")
        + QList<QByteArray> {
              "Operador: 01 - JOSE",
              "Usuario : 99 - MASTER",
              "",
              "Descricao : Troco do dia para a recep\x87\x84o da manh\x84 e ",
              portMoney("Valor               :  ", "150,25"),
              "",
              portMoney("Dinheiro            :  ", "100,00"),
              portMoney("Cheque              :  ", "50,25"),
              rule,
              "Volte sempre",
          };
    // Parts two copies on the same strip of paper. The last copy gets the two blank lines of the
    // spacing in its place.
    const QList<QByteArray> cut { "", rule };
    EXPECT_TRUE(IMPRIME_SUPRIMENTO(s));
    EXPECT_EQ(portBytes(), portLines(copy + cut + copy + cut + copy + QList<QByteArray> { "", "" }));
}

TEST_F(CashDocumentsTest, SupplyOnTheSystemPrinter)
{
    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    CashSupply s = supply(0);
    s.printer.copies = 2;
    s.printer.spacing = 1;
    // Has an accent on purpose: the page prints "manha", where the port sends a byte for the
    // accented letter.
    s.description = QStringLiteral("Troco da manhã");
    EXPECT_TRUE(IMPRIME_SUPRIMENTO(s));
    const QString rule(47, u'-');
    // One copy as a page, which ends at the rule without the footer that the port ticket has.
    const QStringList copy = QStringList { kPageCnpj } + pageAcademy()
        + pageTitle(QStringLiteral("SUPRIMENTO DE CAIXA"), 16, QStringLiteral("000102")) + pageSigned()
        + QStringList {
              QStringLiteral("Descricao : Troco da manha"),
              QStringLiteral(" "),
              pageMoney(QStringLiteral("Valor               :  "), QStringLiteral("100,00")),
              QStringLiteral(" "),
              pageMoney(QStringLiteral("Dinheiro            :  "), QStringLiteral("100,00")),
              rule,
          };
    // The copies are separate page documents here. The first still ends with the blank line and
    // rule of a cut; the last has the blank line of its spacing.
    EXPECT_EQ(pageDocuments,
        (QList<QStringList> { copy + QStringList { QStringLiteral(" "), rule }, copy + QStringList { QStringLiteral(" ") } }));
}

TEST_F(CashDocumentsTest, SupplyAndWithdrawalOnTheFiscalPrinterSendTheTotalOnly)
{
    CashSupply s = supply(1);
    s.cash = reais(1000);
    s.cheque = reais(234.5);
    s.total = reais(1234.5);
    ASSERT_EQ(fiscal->AbreCupom(QString()), 1); // a coupon an interruption left open
    // Taken after the coupon is opened, so that AbreCupom is not among the calls compared below.
    const qsizetype before = fiscal->calls().size();
    EXPECT_TRUE(IMPRIME_SUPRIMENTO(s));
    EXPECT_EQ(qv::test::messages().texts(), QStringList { QStringLiteral("Cupom Aberto!!!") }) << "told, and not stopped";
    // The open coupon is found from the printer's state and cancelled first, and then the supply
    // is sent. The amount has a decimal comma and no thousands dot, unlike the printed texts.
    EXPECT_EQ(fiscal->calls().mid(before),
        (QStringList { QStringLiteral("FlagsFiscais()"), QStringLiteral("VerificaEstadoImpressora()"),
            QStringLiteral("CancelaCupom()"), QStringLiteral("Suprimento(1234,50|)") }));
    // The virtual printer keeps its day in cents: 1234.50 is 123450.
    EXPECT_EQ(fiscal->state().day.supplyCents, 123450);

    CashVoucher w = voucher<CashVoucher>(1);
    // Cash is still the 100 of the builder, so the command below shows that the total is what is
    // sent. Its size checks that no thousands dots slip in.
    w.total = reais(12345678.9);
    EXPECT_TRUE(IMPRIME_SANGRIA(w));
    EXPECT_EQ(fiscal->calls().last(), QStringLiteral("Sangria(12345678,90)"));
    EXPECT_FALSE(QFile::exists(portFile()));

    // A refused command: its message, and false.
    qv::test::messages().clear();
    // Makes the next withdrawal answer -6, which the routine turns into the message checked below
    // and a result of false.
    fiscal->failCall(Call::Sangria, -6, 1);
    EXPECT_FALSE(IMPRIME_SANGRIA(w));
    EXPECT_EQ(qv::test::messages().texts(), QStringList { QStringLiteral("Impressora Desligada ou Desconectada") });
}

// Printing nothing counts as success: the routines return true, so a caller cannot tell from the
// result whether paper came out.
TEST_F(CashDocumentsTest, WhenTheVouchersPrintNothing)
{
    const struct {
        const char* name;
        std::function<bool()> print;
    } cases[] = {
        { "supply ticket not asked for",
            [] {
                CashSupply s = supply(0);
                s.printTicket = QStringLiteral("Não");
                return IMPRIME_SUPRIMENTO(s);
            } },
        { "supply without copies",
            [] {
                CashSupply s = supply(0);
                s.printer.copies = 0;
                return IMPRIME_SUPRIMENTO(s);
            } },
        { "withdrawal without copies",
            [] {
                CashVoucher w = voucher<CashVoucher>(0);
                w.printer.copies = 0;
                return IMPRIME_SANGRIA(w);
            } },
        { "opening without copies",
            [] {
                OperatorOpening o = opening(0);
                o.printer.copies = 0;
                return IMPRIME_ABERTURA_OPERADOR(o);
            } },
        { "closing without copies",
            [] {
                OperatorClosing c = operatorClosing(0);
                // A negative number of copies is treated like zero.
                c.printer.copies = -1;
                return IMPRIME_FECHAMENTO_OPERADOR(c);
            } },
        { "settlement on the fiscal printer", [] { return IMPRIME_BAIXA_PENDENCIA(settlement(1)); } },
        { "supply on printer type 2", [] { return IMPRIME_SUPRIMENTO(supply(2)); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both type 0 outputs are tried for each case, so a case cannot pass by having its print
        // go to the other one.
        for (const char* port : { "LPT1", "USBX" }) {
            qv::globals().PORTA_IMPRESSORA = QLatin1String(port);
            EXPECT_TRUE(c.print());
        }
    }
    // Checked once after the loops, since output left by any of the cases would still show here.
    EXPECT_FALSE(QFile::exists(portFile()));
    EXPECT_TRUE(pageDocuments.isEmpty());
    EXPECT_TRUE(fiscal->calls().isEmpty());
}

TEST_F(CashDocumentsTest, OneWithdrawalWhateverTheCopies)
{
    CashVoucher w = voucher<CashVoucher>(0);
    w.printer.copies = 3;
    w.printer.spacing = 2;
    w.card = reais(20);
    // Cleared so that the Dinheiro line drops out and the card is the one payment printed. The
    // total has to follow, as the builder set it to 100.
    w.cash = Money();
    w.total = reais(20);
    EXPECT_TRUE(IMPRIME_SANGRIA(w));
    EXPECT_EQ(portBytes(),
        portLines(QList<QByteArray> { "CNPJ: 12.345.678/0001-90" } + kPortAcademy + QList<QByteArray> { "" }
            + portTitle("SANGRIA DE CAIXA", 12, "000102")
            + QList<QByteArray> {
                "Operador: 01 - JOSE",
                "Usuario : 99 - MASTER",
                "",
                "Descricao : Troco do dia",
                portMoney("Valor               :  ", "20,00"),
                "",
                portMoney("Cartao              :  ", "20,00"),
                QByteArray(40, '-'),
                "Volte sempre",
                "",
                "",
            }));

    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    EXPECT_TRUE(IMPRIME_SANGRIA(w));
    // Has to be an ASSERT: the lines below index the first document and would read past an empty
    // list.
    ASSERT_EQ(pageDocuments.size(), 1);
    EXPECT_EQ(pageDocuments[0].at(7), blanks(17) + QStringLiteral("SANGRIA DE CAIXA"));
    // The page ends without the footer and with three blank lines for a spacing of 2, where the
    // port ticket above has two.
    const QStringList end { pageMoney(QStringLiteral("Cartao              :  "), QStringLiteral("20,00")), QString(47, u'-'),
        QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ") };
    EXPECT_EQ(pageDocuments[0].mid(pageDocuments[0].size() - 5), end);
    EXPECT_EQ(pageDocuments[0].size(), 22) << "spacing lines and one more";
}

// ---- operator closing ------------------------------------------------------------------

TEST_F(CashDocumentsTest, OperatorClosingOnTheFiscalPrinterIsFourParts)
{
    EXPECT_TRUE(IMPRIME_FECHAMENTO_OPERADOR(operatorClosing(1)));
    const auto m = [](const char* label, const char* amount) { return moneyField(QLatin1String(label), QLatin1String(amount)); };
    const QString rule(48, u'-');
    // The parts hold 4, 12, 10 and 10 lines of 48 characters. Where one part ends matters as much
    // as its text, since each is a command of its own.
    EXPECT_EQ(reportParts(fiscal->calls()),
        (QStringList {
            rule + QStringLiteral("               Fechamento de Operador           ") + rule + blanks(48),
            field(QStringLiteral("Operador           : "), QStringLiteral("01-JOSE"))
                + field(QStringLiteral("Usuario            : "), QStringLiteral("99-MASTER")) + blanks(48)
                + m("Saldo Inicial      : ", "100,00") + m("Suprimento         : ", "100,00")
                + m("Sangria            : ", "50,00") + m("Matricula          : ", "60,00") + m("Avaliacao Medica   : ", "40,00")
                + m("Avaliacao Funcional: ", "30,00") + m("Reavaliacao Func.  : ", "20,00") + m("Nutricionista      : ", "10,00")
                + m("Mensal             : ", "1.000,00"),
            m("ISS                : ", "50,00") + m("Total recebido     : ", "950,00") + m("Plano              : ", "1.200,00")
                + m("Shop               : ", "15,50") + m("Armario            : ", "25,00") + m("Outros Recebimentos: ", "5,00")
                + m("Baixa Pendencia    : ", "70,00") + m("Total Caixa        : ", "2.600,50")
                + m("Sangria Fechamento : ", "300,00") + m("Gaveta             : ", "2.300,50"),
            blanks(48) + QStringLiteral("Movimentacao do Caixa").leftJustified(48, u' ') + blanks(48)
                + m("Dinheiro           : ", "800,50") + m("Cheque             : ", "400,00")
                + m("Cartao             : ", "1.000,00") + m("Pendencia          : ", "300,00")
                + m("Total              : ", "2.600,50") + blanks(48) + m("Estorno            : ", "12,00"),
        }));
    // The four parts belong to one report, so it is closed once, after the last of them.
    EXPECT_EQ(fiscal->calls().filter(QStringLiteral("FechaRelatorioGerencial")).size(), 1);
    EXPECT_EQ(fiscal->calls().last(), QStringLiteral("FechaRelatorioGerencial()"));

    // The first part refused: nothing more is sent.
    fiscal->failCall(Call::RelatorioGerencial, -1, 1);
    const qsizetype before = fiscal->calls().size();
    EXPECT_FALSE(IMPRIME_FECHAMENTO_OPERADOR(operatorClosing(1)));
    // The one call more is the refused part itself: neither the other three parts nor the closing
    // command follow it.
    EXPECT_EQ(fiscal->calls().size(), before + 1);
}

TEST_F(CashDocumentsTest, OperatorClosingOnThePort)
{
    OperatorClosing c = operatorClosing(0);
    c.printer.spacing = 2;
    // Asks for two copies to show that a closing is printed once, as long as the number is above
    // zero.
    c.printer.copies = 2;
    EXPECT_TRUE(IMPRIME_FECHAMENTO_OPERADOR(c));
    const QByteArray rule(40, '-');
    // The port has a Recorrente line among the payments, which the fiscal report does not print.
    // The two blank lines at the end are the spacing of 2.
    EXPECT_EQ(portBytes(),
        portLines(kPortAcademy + QList<QByteArray> { "" } + portTitle("FECHAMENTO DE OPERADOR", 10, "000103")
            + QList<QByteArray> {
                "Operador: 01-JOSE",
                "Usuario : 99-MASTER",
                "",
                rule,
                "",
                portWideMoney("Saldo Inicial", "100,00"),
                portWideMoney("Suprimento", "100,00"),
                portWideMoney("Sangria", "50,00"),
                portWideMoney("Matricula", "60,00"),
                portWideMoney("Avaliacao Medica", "40,00"),
                portWideMoney("Avaliacao Funcional", "30,00"),
                portWideMoney("Reavaliacao Funcional", "20,00"),
                portWideMoney("Nutricionista", "10,00"),
                portWideMoney("Mensal", "1.000,00"),
                portWideMoney("ISS", "50,00"),
                portWideMoney("Total recebido", "950,00"),
                portWideMoney("Plano", "1.200,00"),
                portWideMoney("Shop", "15,50"),
                portWideMoney("Armario", "25,00"),
                portWideMoney("Outros Recebimentos", "5,00"),
                portWideMoney("Baixa Pendencia", "70,00"),
                portWideMoney("Total Caixa", "2.600,50"),
                portWideMoney("Sangria Fechamento", "300,00"),
                portWideMoney("Gaveta", "2.300,50"),
                "",
                "Movimentacao do Caixa",
                "",
                portWideMoney("Dinheiro", "800,50"),
                portWideMoney("Cheque", "400,00"),
                portWideMoney("Cartao", "1.000,00"),
                portWideMoney("Recorrente", "100,00"),
                portWideMoney("Pendencia", "300,00"),
                portWideMoney("Total", "2.600,50"),
                "",
                portWideMoney("Estorno", "12,00"),
                rule,
                "",
                "",
            }));
}

// The two tax lines need both "Sim" and a rate above zero. Each case is tried with the operator
// closing and the cash closing on all three outputs.
TEST_F(CashDocumentsTest, ServiceTaxLinesNeedTheSettingAndARate)
{
    const struct {
        const char* iss;
        double rate;
        bool shown;
    } cases[] = { { "Sim", 5, true }, { "Sim", 0, false }, { "Não", 5, false }, { "", 5, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.iss) + " " + std::to_string(c.rate));
        OperatorClosing o = operatorClosing(1);
        // Read as UTF-8 because of the ã in "Não".
        o.amounts.iss = QString::fromUtf8(c.iss);
        o.amounts.issRate = reais(c.rate);
        CashClosing k = cashClosing(1, 0);
        k.amounts = o.amounts;
        const qsizetype before = fiscal->calls().size();
        EXPECT_TRUE(IMPRIME_FECHAMENTO_OPERADOR(o));
        EXPECT_TRUE(IMPRIME_FECHAMENTO_CAIXA(k));
        const QString report = reportParts(fiscal->calls().mid(before)).join(QString());
        // One line from each of the two closings makes 2; a case that hides the tax must leave
        // none in either.
        EXPECT_EQ(report.count(QStringLiteral("ISS ")), c.shown ? 2 : 0);
        EXPECT_EQ(report.count(QStringLiteral("Total recebido")), c.shown ? 2 : 0);

        for (const char* port : { "LPT1", "USBX" }) {
            qv::globals().PORTA_IMPRESSORA = QLatin1String(port);
            // Without this the USBX round would read the tickets the LPT1 round left in the file
            // and count their lines too.
            QFile::remove(portFile());
            pageDocuments.clear();
            // Both documents were built for the fiscal printer, so they are turned to type 0
            // before the port is of use.
            o.printer.type = 0;
            k.printer.type = 0;
            EXPECT_TRUE(IMPRIME_FECHAMENTO_OPERADOR(o));
            QString tickets = QString::fromLatin1(portBytes()); // each job writes the port afresh
            EXPECT_TRUE(IMPRIME_FECHAMENTO_CAIXA(k));
            tickets += QString::fromLatin1(portBytes());
            // Empty on LPT1, where the text came from the port file; on USBX it adds the pages of
            // both closings.
            for (const QStringList& d : std::as_const(pageDocuments))
                tickets += d.join(u'\n');
            EXPECT_EQ(tickets.count(QStringLiteral("Total recebido")), c.shown ? 2 : 0) << port;
            EXPECT_EQ(tickets.count(QStringLiteral("ISS  ")), c.shown ? 2 : 0) << port;
        }
        // Puts the port back, so that the next case does not start its fiscal prints with USBX
        // left over.
        qv::globals().PORTA_IMPRESSORA = QStringLiteral("LPT1");
    }
}

// ---- update-activities list ---------------------------------------------------------------

TEST_F(CashDocumentsTest, UpdateListGoesToTheFiscalPrinterInItsBatches)
{
    const QString rule(48, u'-');
    const QString heading = rule + QStringLiteral("        ATUALIZAR ATIVIDADES DE ALUNOS          ") + rule + blanks(48)
        + QStringLiteral("       Matricula      Plano     Modalidade      ");
    // One member is one line of 48: 7 blanks, the code of 10, 7 blanks, the plan, 10 blanks, the
    // activity and 10 blanks. Odd members have 00 and XX, even ones XX and 01, as activities()
    // makes them.
    const auto member = [](int i) {
        return blanks(7) + QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')) + blanks(7)
            + (i % 2 ? QStringLiteral("00") + blanks(10) + QStringLiteral("XX")
                     : QStringLiteral("XX") + blanks(10) + QStringLiteral("01"))
            + blanks(10);
    };
    // Both ends are included and count members from 1, so members(6, 16) is a full part of eleven.
    const auto members = [&](int from, int to) {
        QString out;
        for (int i = from; i <= to; ++i)
            out += member(i);
        return out;
    };

    // Five members: the heading and the five, then the closing rule alone.
    EXPECT_TRUE(IMPRIME_ATUALIZAR_ATIVIDADES(activities(1, 5)));
    // The five members fill the first part along with the heading, so the closing rule is left
    // with a part of its own.
    EXPECT_EQ(fiscal->calls(),
        (QStringList { QStringLiteral("RelatorioGerencial(") + heading + members(1, 5) + u')',
            QStringLiteral("RelatorioGerencial(") + rule + u')', QStringLiteral("FechaRelatorioGerencial()") }));

    // Beyond a hundred members: eleven a part after the first five, all printed.
    qsizetype from = fiscal->calls().size();
    EXPECT_TRUE(IMPRIME_ATUALIZAR_ATIVIDADES(activities(1, 130)));
    QStringList expected { heading + members(1, 5) };
    // Eleven rounds, starting at 6, 17 and so on up to 116, whose part ends at 126. This from is a
    // member number and hides the outer one, which is the count of calls used after the loop.
    for (int from = 6; from <= 126; from += 11)
        expected << members(from, from + 10);
    // The last four members do not fill a part, so the closing rule goes along with them.
    expected << members(127, 130) + rule;
    EXPECT_EQ(reportParts(fiscal->calls().mid(from)), expected);

    // The list ends at its first empty entry; a refused part does not stop the rest.
    ActivitiesUpdate u = activities(1, 20);
    // Index 7 is the eighth entry. Members 6 and 7 are still printed, and 9 to 20 are not,
    // although they have entries.
    u.entries[7].clear();
    from = fiscal->calls().size();
    fiscal->failCall(Call::RelatorioGerencial, -1, 1);
    EXPECT_FALSE(IMPRIME_ATUALIZAR_ATIVIDADES(u));
    // The refused heading is among the parts because the call was made and recorded. The second
    // part and the closing command still go out, unlike in the two closings, which end at a
    // refusal.
    EXPECT_EQ(reportParts(fiscal->calls().mid(from)), (QStringList { heading + members(1, 5), members(6, 7) + rule }));
    EXPECT_EQ(fiscal->calls().last(), QStringLiteral("FechaRelatorioGerencial()"));
}

TEST_F(CashDocumentsTest, UpdateListOnBothReceiptPrinters)
{
    ActivitiesUpdate u = activities(0, 2);
    // Gives two blank lines at the end on both printers, the spacing and one more.
    u.printer.spacing = 1;
    EXPECT_TRUE(IMPRIME_ATUALIZAR_ATIVIDADES(u)) << "printed even without copies";
    const QByteArray rule(40, '-');
    // A member line has 7 blanks before the plan here and 9 on the page below. The date line fills
    // the width of each: 40 characters here, 47 there.
    EXPECT_EQ(portBytes(),
        portLines({
            "",
            "03/03/2021" + spaces(22) + "14:05:09",
            rule,
            spaces(5) + "ATUALIZAR ATIVIDADES DE ALUNOS",
            rule,
            "",
            "Matricula      Plano     Modalidade",
            "0000000001" + spaces(7) + "00" + spaces(9) + "XX",
            "0000000002" + spaces(7) + "XX" + spaces(9) + "01",
            rule,
            "",
            "",
        }));

    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    // Three copies still give one page document, just as no copies gave one ticket above.
    u.printer.copies = 3;
    EXPECT_TRUE(IMPRIME_ATUALIZAR_ATIVIDADES(u));
    const QString pageRule(47, u'-');
    // The page has a line with the PDR number above the column titles, which the port ticket does
    // not have.
    EXPECT_EQ(pageDocuments,
        (QList<QStringList> { {
            QStringLiteral(" "),
            QStringLiteral("03/03/2021") + blanks(29) + QStringLiteral("14:05:09"),
            pageRule,
            blanks(10) + QStringLiteral("ATUALIZAR ATIVIDADES DE ALUNOS"),
            pageRule,
            QStringLiteral(" "),
            QStringLiteral("PDR: 07"),
            QStringLiteral("Matricula      Plano     Modalidade"),
            QStringLiteral("0000000001") + blanks(9) + QStringLiteral("00") + blanks(9) + QStringLiteral("XX"),
            QStringLiteral("0000000002") + blanks(9) + QStringLiteral("XX") + blanks(9) + QStringLiteral("01"),
            pageRule,
            QStringLiteral(" "),
            QStringLiteral(" "),
        } }));
}

// ---- cash closing ------------------------------------------------------------------------------

TEST_F(CashDocumentsTest, CashClosingOnTheFiscalPrinter)
{
    // No receptionist lines and "Não" below, so the report stays at its four fixed parts.
    CashClosing c = cashClosing(1, 0);
    // The labels of this report take 24 characters, which leaves 24 for the user: the text is cut
    // within USUARIOS, after "US".
    c.user = QStringLiteral("99-MASTER DE TODOS OS USUARIOS");
    c.perReceptionist = QStringLiteral("Não");
    EXPECT_TRUE(IMPRIME_FECHAMENTO_CAIXA(c));
    const auto m = [](const char* label, const char* amount) {
        // The label is decoded before it is padded. Armário has one more byte than letters, and
        // padding the bytes would leave its line a column short.
        return moneyField(QString::fromUtf8(label).leftJustified(22, u' ') + QStringLiteral(": "), QLatin1String(amount), 24);
    };
    const QString rule(48, u'-');
    EXPECT_EQ(reportParts(fiscal->calls()),
        (QStringList {
            rule + QStringLiteral("               Fechamento de Caixa              ") + rule + blanks(48),
            QStringLiteral("Usuario               : 99-MASTER DE TODOS OS US") + blanks(48) + m("Suprimento", "100,00")
                + m("Sangria", "50,00") + m("Matricula", "60,00") + m("Avaliacao Medica", "40,00")
                + m("Avaliacao Funcional", "30,00") + m("Reavaliacao Funncional", "20,00") + m("Nutricionista", "10,00")
                + m("Mensal", "1.000,00"),
            m("ISS", "50,00") + m("Total recebido", "950,00") + m("Plano", "1.200,00") + m("Shop", "15,50")
                + m("Armário", "25,00") + m("Outros Recebimentos", "5,00") + m("Baixa Pendencia", "70,00")
                + m("Total Caixa", "2.600,50") + m("Sangria Fechamento", "300,00") + m("Gaveta", "2.300,50"),
            blanks(48) + QStringLiteral("Movimentacao do Caixa").leftJustified(48, u' ') + blanks(48) + m("Dinheiro", "800,50")
                + m("Cheque", "400,00") + m("Cartao", "1.000,00") + m("Pendencia", "300,00") + m("Total", "2.600,50") + blanks(48)
                + m("Estorno", "12,00") + blanks(48),
        }));
    EXPECT_EQ(fiscal->calls().last(), QStringLiteral("FechaRelatorioGerencial()"));
    // Each part must be made of whole lines, or the next part would begin in the middle of one.
    for (const QString& part : reportParts(fiscal->calls()))
        EXPECT_EQ(part.size() % 48, 0);
}

TEST_F(CashDocumentsTest, ReceptionistSummaryOnTheFiscalPrinterGoesTenLinesAPart)
{
    // Ten lines: one part of ten and an empty closing part.
    CashClosing c = cashClosing(1, 10);
    // Index 3 is the third printed line, as index 0 is skipped. The text is a money line of 40
    // characters, made for the port.
    c.receptionistLines[3] = QStringLiteral("DINHEIRO              :  ") + QStringLiteral("1.234,56").rightJustified(15, u' ');
    EXPECT_TRUE(IMPRIME_FECHAMENTO_CAIXA(c));
    QStringList parts = reportParts(fiscal->calls());
    // Four parts of the closing itself, one of ten receptionist lines and the empty one that
    // closes the summary.
    ASSERT_EQ(parts.size(), 6);
    QString ten;
    // Plain lines are padded to 48. The money line is stretched instead: 23 characters up to its
    // colon and the amount right-aligned in the 25 that are left.
    for (int i = 1; i <= 10; ++i)
        ten += i == 3 ? QStringLiteral("DINHEIRO              :") + QStringLiteral("1.234,56").rightJustified(25, u' ')
                      : QStringLiteral("RECEPCIONISTA %1").arg(i).leftJustified(48, u' ');
    EXPECT_EQ(parts[4], ten);
    // Ten lines fill a part exactly, so nothing remains for the last one, and it is sent all the
    // same.
    EXPECT_EQ(parts[5], QString());
    EXPECT_EQ(fiscal->calls().filter(QStringLiteral("FechaRelatorioGerencial")).size(), 1);
    EXPECT_FALSE(parts.join(QString()).contains(QStringLiteral("never printed")));
    EXPECT_FALSE(parts.join(QString()).contains(QStringLiteral("after the end")));

    // A long summary, beyond the old fixed list, all printed; a refused part
    // ends the report.
    qsizetype from = fiscal->calls().size();
    EXPECT_TRUE(IMPRIME_FECHAMENTO_CAIXA(cashClosing(1, 1203)));
    parts = reportParts(fiscal->calls().mid(from));
    // 1203 lines make 120 parts of ten and one of three, after the four parts of the closing.
    ASSERT_EQ(parts.size(), 4 + 121);
    EXPECT_EQ(parts.last(),
        QStringLiteral("RECEPCIONISTA 1201").leftJustified(48, u' ')
            + QStringLiteral("RECEPCIONISTA 1202").leftJustified(48, u' ')
            + QStringLiteral("RECEPCIONISTA 1203").leftJustified(48, u' '));

    from = fiscal->calls().size();
    fiscal->failCall(Call::RelatorioGerencial, -1, 1);
    EXPECT_FALSE(IMPRIME_FECHAMENTO_CAIXA(cashClosing(1, 30)));
    // The one call more is the refused part: the report is not closed either.
    EXPECT_EQ(fiscal->calls().size(), from + 1) << "nothing after the refused part";
}

TEST_F(CashDocumentsTest, CashClosingOnBothReceiptPrinters)
{
    CashClosing c = cashClosing(0, 2);
    c.printer.spacing = 1;
    // Takes the ISS and Total recebido lines out, so Mensal is followed directly by Plano below.
    c.amounts.iss = QStringLiteral("Não");
    EXPECT_TRUE(IMPRIME_FECHAMENTO_CAIXA(c));
    const QByteArray rule(40, '-');
    // The receptionist lines come after the last rule, without a heading, and then the one blank
    // line of the spacing. Armário keeps its accent here, as the byte \xA0.
    EXPECT_EQ(portBytes(),
        portLines(kPortAcademy + QList<QByteArray> { "" } + portTitle("FECHAMENTO DE CAIXA", 13, "000104")
            + QList<QByteArray> {
                "Usuario : 99-MASTER",
                "",
                rule,
                "",
                portWideMoney("Suprimento", "100,00"),
                portWideMoney("Sangria", "50,00"),
                portWideMoney("Matricula", "60,00"),
                portWideMoney("Avaliacao Medica", "40,00"),
                portWideMoney("Avaliacao Funcional", "30,00"),
                portWideMoney("Reavaliacao Funcional", "20,00"),
                portWideMoney("Nutricionista", "10,00"),
                portWideMoney("Mensal", "1.000,00"),
                portWideMoney("Plano", "1.200,00"),
                portWideMoney("Shop", "15,50"),
                portWideMoney("Arm\xA0rio", "25,00"),
                portWideMoney("Outros Recebimentos", "5,00"),
                portWideMoney("Baixa Pendencia", "70,00"),
                portWideMoney("Total Caixa", "2.600,50"),
                portWideMoney("Sangria Fechamento", "300,00"),
                portWideMoney("Gaveta", "2.300,50"),
                "",
                "Movimentacao do Caixa",
                "",
                portWideMoney("Dinheiro", "800,50"),
                portWideMoney("Cheque", "400,00"),
                portWideMoney("Cartao", "1.000,00"),
                portWideMoney("Recorrente", "100,00"),
                portWideMoney("Pendencia", "300,00"),
                portWideMoney("Total", "2.600,50"),
                "",
                portWideMoney("Estorno", "12,00"),
                rule,
                "RECEPCIONISTA 1",
                "RECEPCIONISTA 2",
                "",
            }));

    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    // Turns the summary off while its lines are still in the document, so the setting alone
    // decides whether they are printed.
    c.perReceptionist = QStringLiteral("Não");
    EXPECT_TRUE(IMPRIME_FECHAMENTO_CAIXA(c));
    ASSERT_EQ(pageDocuments.size(), 1);
    const QStringList lines = pageDocuments[0];
    // The PDR and sequence line is 7 + 28 + 12 characters, the page width of 47. An operator line
    // is missing, since a cash closing carries just the user.
    EXPECT_EQ(lines.mid(8, 5),
        (QStringList { QStringLiteral("PDR: 07") + blanks(28) + QStringLiteral("Seq.: 000104"),
            QStringLiteral("Usuario : 99-MASTER"), QStringLiteral(" "), QString(47, u'-'), QStringLiteral(" ") }));
    EXPECT_TRUE(lines.contains(pageWideMoney(QStringLiteral("Armario"), QStringLiteral("25,00"))));
    // Nothing stands between the rule and the blank lines, which shows that the summary was left
    // out. Spacing 1 gives two blank lines on the page, against one on the port.
    EXPECT_EQ(lines.mid(lines.size() - 4),
        (QStringList { pageWideMoney(QStringLiteral("Estorno"), QStringLiteral("12,00")), QString(47, u'-'), QStringLiteral(" "),
            QStringLiteral(" ") }));
}

// ---- settlement --------------------------------------------------------------------------------

TEST_F(CashDocumentsTest, SettlementReceiptOnThePort)
{
    SettlementReceipt r = settlement(0);
    r.printer.copies = 2;
    r.printer.spacing = 1;
    // A name of 40 letters is cut to 32 on the ticket. The dash after the ten digits of the code
    // is not printed.
    r.member = QStringLiteral("0000001234-") + QString(40, u'N');
    EXPECT_TRUE(IMPRIME_BAIXA_PENDENCIA(r));
    const QByteArray rule(40, '-');
    const QList<QByteArray> copy = QList<QByteArray> { "CNPJ: 12.345.678/0001-90" } + kPortAcademy + QList<QByteArray> { "" }
        + portTitle("RECIBO BAIXA PENDENCIA", 10, "000105")
        + QList<QByteArray> {
              "Operador: 01 - JOSE",
              "Usuario : 99 - MASTER",
              "",
              "MATRICULA : 0000001234",
              "NOME : " + QByteArray(32, 'N'),
              "",
              portMoney("Dinheiro            :  ", "30,00"),
              portMoney("Cartao              :  ", "20,00"),
              portMoney("Total               :  ", "50,00"),
              "",
              rule,
              "Volte sempre",
          };
    // The first copy ends with the blank line and rule of a cut, the second with the one blank
    // line of its spacing.
    EXPECT_EQ(portBytes(), portLines(copy + QList<QByteArray> { "", rule } + copy + QList<QByteArray> { "" }));
}

TEST_F(CashDocumentsTest, SettlementReceiptTwoCopiesOnTheSystemPrinter)
{
    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    SettlementReceipt r = settlement(0);
    r.printer.copies = 2;
    r.printer.spacing = 2;
    // Unlike the opening, supply and withdrawal pages, the settlement page does print its footer,
    // here with the accent taken off.
    r.footer = QStringLiteral("Até logo");
    EXPECT_TRUE(IMPRIME_BAIXA_PENDENCIA(r));
    const QStringList copy = QStringList { kPageCnpj } + pageAcademy()
        + pageTitle(QStringLiteral("RECIBO BAIXA PENDENCIA"), 14, QStringLiteral("000105")) + pageSigned() + pageMember()
        + QStringList {
              pageMoney(QStringLiteral("Dinheiro            :  "), QStringLiteral("30,00")),
              pageMoney(QStringLiteral("Cartao              :  "), QStringLiteral("20,00")),
              pageMoney(QStringLiteral("Total               :  "), QStringLiteral("50,00")),
              QString(47, u'-'),
              QStringLiteral("Ate logo"),
          };
    // Just the last copy takes the spacing of 2. The first has a single blank line and, unlike a
    // supply page, no rule after it.
    EXPECT_EQ(pageDocuments,
        (QList<QStringList> {
            copy + QStringList { QStringLiteral(" ") }, copy + QStringList { QStringLiteral(" "), QStringLiteral(" ") } }));
}

// ---- for all of them -------------------------------------------------------------------------

TEST_F(CashDocumentsTest, EveryRoutineButTheSettlementClearsTheLowPaperWarning)
{
    // Each entry builds its document afresh for the type it is given, so no run sees what an
    // earlier one changed.
    const std::pair<const char*, std::function<bool(int)>> documents[] = {
        { "opening", [](int t) { return IMPRIME_ABERTURA_OPERADOR(opening(t)); } },
        { "supply", [](int t) { return IMPRIME_SUPRIMENTO(supply(t)); } },
        { "withdrawal", [](int t) { return IMPRIME_SANGRIA(voucher<CashVoucher>(t)); } },
        { "operator closing", [](int t) { return IMPRIME_FECHAMENTO_OPERADOR(operatorClosing(t)); } },
        { "update list", [](int t) { return IMPRIME_ATUALIZAR_ATIVIDADES(activities(t, 3)); } },
        { "cash closing", [](int t) { return IMPRIME_FECHAMENTO_CAIXA(cashClosing(t, 3)); } },
        { "settlement", [](int t) { return IMPRIME_BAIXA_PENDENCIA(settlement(t)); } },
    };
    for (const auto& [name, print] : documents) {
        // Type 2 prints nothing for a supply, yet it has to return true and clear the warning like
        // the other two.
        for (const int type : { 0, 1, 2 }) {
            SCOPED_TRACE(std::string(name) + " type " + std::to_string(type));
            // Set again before each print, because the one before may have cleared it and the
            // check would then prove nothing.
            AVISO_POUCO_PAPEL = true;
            EXPECT_TRUE(print(type));
            // The settlement leaves the warning as it found it, so a value set by an earlier print
            // survives it.
            EXPECT_EQ(AVISO_POUCO_PAPEL, std::string(name) == "settlement");
        }
    }
    // One check for all 21 prints: none of them may have shown a message.
    EXPECT_TRUE(qv::test::messages().shown().isEmpty());
}

} // namespace

} // namespace cashdocuments_test
