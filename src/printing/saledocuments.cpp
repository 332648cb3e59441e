/*
 * Lays out and prints the receipts for a reversal, an exchange of payment forms and a shop sale.
 * Each public routine at the end wraps its layout routine in a callback that printCopies runs with
 * a Ticket, and hands the whole job to printOnReceiptPrinter, which decides by printer type
 * whether it prints. The layout routines write straight to the Ticket, so the order of their calls
 * is the order on paper. They keep no state between calls, and ask onPort() wherever the port and
 * the system printer need different wording, amounts or spacing.
 */
#include "printing/saledocuments.h"

#include "core/numbers.h"
#include "core/routines.h"
#include "platform/printer/printfast.h"
#include "printing/bematech_fi.h"
#include "printing/defineimpressora.h"
#include "printing/naofiscal.h"

using qv::Money;

namespace qv::printing {
namespace {

// ---- reversal of an earlier day -----------------------------------------------------

void reversalCharges(Ticket& t, const ReversalReceipt& r)
{
    // The table holds references into r and must not outlive it. Its row order is the printed
    // order.
    const Money zero;
    const struct {
        const Money& amount;
        const Money& discount;
        const char* discountLabel;
        const char* label;
    } charges[] = {
        { r.enrolment, r.enrolmentDiscount, "Desc. Matricula     :  ", "Matricula           :  " },
        { r.medical, r.medicalDiscount, "Desc. Aval. Medica  :  ", "Avaliacao Medica    :  " },
        { r.functional, r.functionalDiscount, "Desc. Aval. Func.   :  ", "Avaliacao Funcional :  " },
        { r.reevaluation, r.reevaluationDiscount, "Desc. Reaval. Func. :  ", "Reavaliacao Func.   :  " },
        { r.nutritionist, r.nutritionistDiscount, "Desc. Nutricionista :  ", "Nutricionista       :  " },
    };
    // A discount is printed above its charge and only together with it: when the amount is zero or
    // below, the discount is left out too.
    for (const auto& c : charges) {
        if (c.amount <= zero)
            continue;
        chargeLine(t, QLatin1String(c.discountLabel), c.discount);
        t.moneyLine(QLatin1String(c.label), c.amount);
    }
    if (r.monthlyFees > zero)
        t.moneyLine(QStringLiteral("Valor Mensal        :  "), r.monthlyValue);
    // The two outputs show different figures: the plan amount on the port, the list value on the
    // system printer. The test is on the plan amount in both cases.
    if (r.plan > zero)
        t.moneyLine(QStringLiteral("Valor Plano         :  "), t.onPort() ? r.plan : r.planListValue);
    chargeLine(t, QStringLiteral("Desconto            :  "), r.discount);
    chargeLine(
        t, t.onPort() ? QStringLiteral("Acrescímo           :  ") : QStringLiteral("Acrescimo           :  "), r.surcharge);

    const QString monthsTotal = QStringLiteral("Total dos %1 meses   :  ").arg(r.months);
    // Once a discount or surcharge applies, the resulting total gets a line of its own. Without
    // monthly fees the label is the plan's, whatever the number of months; with fees, 3 months
    // give "Total dos 3 meses" and 1 month gives "Valor Mensal total".
    if (r.discount > zero || r.surcharge > zero) {
        const QString label = r.monthlyFees <= zero ? QStringLiteral("Valor Plano total   :  ")
            : r.months > 1                          ? monthsTotal
                                                    : QStringLiteral("Valor Mensal total  :  ");
        t.moneyLine(label, r.monthsOrPlanTotal);
    } else if (!t.onPort()) {
        // Label and amount stand on their own conditions here; a label
        // without its amount still ends its line.
        const bool amount = r.monthsOrPlanTotal > zero;
        // With 3 months and no total the label stands alone on its line; with 0 months and a total
        // of 50,00 the amount is printed without a label.
        if (r.months > 0)
            t.text(0, monthsTotal, !amount);
        if (amount)
            t.moneyAmount(r.monthsOrPlanTotal);
    }
    if (r.dependantsTotal > zero) {
        t.blankLine();
        t.moneyLine(QStringLiteral("Total Dependentes   :  "), r.dependantsTotal);
    }
    chargeLine(t, QStringLiteral("Armario             :  "), r.locker);
    t.blankLine();
}

void reversalTicket(Ticket& t, const ReversalReceipt& r)
{
    writeHeader(t, headerOf(r.academy, r.cnpj, r.sequence, r.title, 18, 21));
    referenceMonthLine(t, r.referenceMonth, r.printer.model, 7);
    operatorLines(t, r.operatorText.left(40), r.user.left(40), OperatorLabels::WideOnPort);
    memberLines(t, r.memberNumber, r.memberName.left(40));
    t.line(QStringLiteral("Dia do Vencimento : ") + r.dueDay);
    if (r.months != 0)
        t.line(QStringLiteral("Numero de meses   : ") + QString::number(r.months));
    t.blankLine();
    reversalCharges(t, r);
    otherItemsBlock(t, r.otherItemsTotal, r.otherItems);
    meansOfPaymentLines(t, r.cash, r.cheque, r.card, r.pending);
    t.moneyLine(QStringLiteral("Total               :  "), r.total);
    // Only the part not yet paid back is shown: 100,00 reversed with 30,00 paid back leaves 70,00.
    // When the two are equal, or more was paid back, the line is left out.
    const Money toGiveBack = r.amountReversed - r.amountPaidBack;
    if (toGiveBack > Money()) {
        t.blankLine();
        t.moneyLine(QStringLiteral("Valor a devolver   :  "), toGiveBack);
    }
    t.blankLine();
    // A balance below zero is printed with its sign turned, so -50,00 appears as 50,00 pending.
    if (r.resultingBalance < Money()) {
        t.moneyLine(QStringLiteral("Nova Pendencia     :  "), -r.resultingBalance);
        t.blankLine();
    }
    if (!r.planLine.isEmpty()) {
        t.line(r.planLine);
        t.blankLine();
    }
    dependantsBlock(t, r.dependants);
    t.rule();
    if (!r.footer.isEmpty())
        t.line(t.freeText(r.footer.left(40)));
}

// ---- payment-form exchange ---------------------------------------------------------------

void exchangeTicket(Ticket& t, const PaymentExchange& e)
{
    // The extra header fields have to be set before writeHeader, which prints from h.
    TicketHeader h = headerOf(e.academy, e.cnpj, e.sequence, e.title, 8, 8);
    h.municipalRegistration = e.municipalRegistration;
    h.portIdAfterLine2 = true;
    writeHeader(t, h);
    referenceMonthLine(t, e.month, e.printer.model, 7);
    operatorLines(t, e.operatorText.left(40), e.user.left(40), OperatorLabels::WideOnPort);
    memberLines(t, e.memberNumber, e.memberName.left(40));
    meansOfPaymentLines(t, e.cash, e.cheque, e.card, e.pending);
    t.moneyLine(QStringLiteral("Total               :  "), e.total);
    if (!t.onPort())
        t.blankLine();
    t.rule();
    if (!e.footer.isEmpty())
        t.line(t.freeText(e.footer.left(40)));
}

// ---- shop sale ----------------------------------------------------------------------------

// An item's amounts: right-aligned in 13 on the port, as they come on the
// system printer.
QString itemAmount(const Ticket& t, const Money& value)
{
    const QString mask = QStringLiteral("R$ ###,##0.00");
    return t.onPort() ? qv::printer::TPrintFast::MascaraVlr(mask, value) : qv::formatFloat(mask, value.toDecimal());
}

// The item's text has fixed columns: 13 characters of code, one separator that is skipped, then up
// to 30 characters of product name. A text of 14 characters or fewer gives an empty name.
void shopItem(Ticket& t, const ShopSale::Item& item)
{
    t.line(QStringLiteral("Codigo   : ") + item.text.left(13));
    t.line(QStringLiteral("Produto  : ") + RETIRA_ACENTOS(item.text.mid(14, 30)));
    // Padded with zeros to three digits: 2 becomes 002, while 1234 keeps all its digits.
    const QString quantity = QStringLiteral("%1").arg(item.quantity, 3, 10, QLatin1Char('0'));
    // The line total is taken before the discount: 2 at 10,00 with 5,00 off prints 20,00 here and
    // the 5,00 on its own line below.
    const QString lineTotal = itemAmount(t, item.unitPrice * item.quantity);
    t.text(t.onPort() ? 4 : 0,
        quantity + QStringLiteral(" X ") + itemAmount(t, item.unitPrice) + QStringLiteral(" = ")
            + (t.onPort() ? QStringLiteral(" ") : QString()) + lineTotal,
        true);
    if (item.discount > Money()) {
        t.line(t.onPort() ? QStringLiteral("Desconto :             ") + QStringLiteral("    ") + itemAmount(t, item.discount)
                          : QStringLiteral("Desconto : ") + itemAmount(t, item.discount));
    }
}

void shopTicket(Ticket& t, const ShopSale& s, int copy)
{
    // The exact title "SHOP" marks a sale; with any other title the header gets the second pair of
    // values.
    const bool sale = s.title == QLatin1String("SHOP");
    writeHeader(t, headerOf(s.academy, s.cnpj, s.sequence, s.title, sale ? 20 : 14, sale ? 21 : 17));
    operatorLines(t, s.operatorText, s.user, OperatorLabels::Short);
    // Present only when an earlier sale is being reversed. The number is padded to six digits, so
    // "123" prints as 000123; text that is not a number converts to 0 and prints as 000000.
    if (!s.reversedSale.isEmpty()) {
        t.line(QStringLiteral("Estorno Numero Sequencial.: ")
            + QStringLiteral("%1").arg(s.reversedSale.toInt(), 6, 10, QLatin1Char('0')));
        t.blankLine();
    }
    // The member comes as one fixed-column text: 10 characters, a skipped separator, then up to 32
    // more.
    if (!s.member.isEmpty())
        capitalMemberLines(t, s.member.left(10), s.member.mid(11, 32));
    // An empty entry is skipped and does not end the list. The blank line between items goes by
    // position, so skipped entries count.
    for (qsizetype i = 0; i < s.items.size(); ++i) {
        if (s.items[i].text.isEmpty())
            continue;
        if (i > 0)
            t.blankLine();
        shopItem(t, s.items[i]);
    }
    const QString totalLabel = QStringLiteral("Total               :  ");
    t.blankLine();
    // The total is printed twice, here and again below the means of payment.
    t.moneyLine(totalLabel, s.total);
    t.blankLine();
    meansOfPaymentLines(t, s.cash, s.cheque, s.card, s.pending);
    t.moneyLine(totalLabel, s.total);
    t.blankLine();
    if (!s.message.isEmpty()) {
        // Accents are removed before measuring, so the split works on the text that is printed. A
        // message of 70 characters gives lines of 40 and 30; the second piece is not cut.
        const QString message = RETIRA_ACENTOS(s.message);
        t.line(message.left(40));
        if (message.size() > 40)
            t.line(message.mid(40));
        t.blankLine();
    }
    t.rule();
    // Unlike the other two tickets, this one writes the footer line even when the footer is empty.
    t.line(t.freeText(s.footer.left(40)));
    endCopy(t, s.printer, copy, [&] { cutLine(t); });
}

// Printed on the receipt printer only: nothing on any other, and true.
bool printOnReceiptPrinter(int type, const std::function<void()>& ticket)
{
    // The first callback takes the place of a fiscal routine: it prints nothing and reports
    // success.
    return printDocument(
        type, [] { return true; }, ticket, LowPaperWarning::Keep);
}

} // namespace
} // namespace qv::printing

using namespace qv::printing;

bool IMPRIME_ESTORNO(const ReversalReceipt& receipt)
{
    // Cleared before the printer type is looked at, so it is reset even when nothing prints. The
    // other two routines leave it as it was.
    AVISO_POUCO_PAPEL = false;
    return printOnReceiptPrinter(
        receipt.printer.type, [&] { printCopies(jobFor(receipt.printer), [&](Ticket& t, int) { reversalTicket(t, receipt); }); });
}

bool IMPRIME_TROCA(const PaymentExchange& receipt)
{
    return printOnReceiptPrinter(
        receipt.printer.type, [&] { printCopies(jobFor(receipt.printer), [&](Ticket& t, int) { exchangeTicket(t, receipt); }); });
}

bool IMPRIME_VENDA_SHOP(const ShopSale& sale)
{
    // The copy number is passed on because shopTicket closes each copy itself through endCopy; the
    // other two layouts ignore it.
    return printOnReceiptPrinter(sale.printer.type,
        [&] { printCopies(cutCopiesJob(sale.printer), [&](Ticket& t, int copy) { shopTicket(t, sale, copy); }); });
}
