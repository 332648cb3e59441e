/*
 * Produces the cash register's documents in two forms, fiscal commands or report text on one side
 * and a ticket layout on the other. The IMPRIME_ routines at the end are the way in: each hands
 * printDocument a fiscal lambda and a ticket lambda, and the printer type decides which one runs,
 * if either. The fiscal lambda's result reaches the caller, while the ticket lambda has none to
 * give. The two closings share their amount helpers, so a changed category or total shows in both.
 * The debt receipt has only the ticket form and leaves AVISO_POUCO_PAPEL alone; the other routines
 * reset it first.
 */
#include "printing/cashdocuments.h"

#include "core/globals.h"
#include "core/numbers.h"
#include "core/routines.h"
#include "printing/bematech_fi.h"
#include "printing/defineimpressora.h"
#include "printing/naofiscal.h"

using qv::Money;

namespace qv::printing {
namespace {

// One copy when copies are above 0, ending with its spacing lines and, on
// the system printer, one more.
TicketJob onceJob(const PrinterArgs& p)
{
    TicketJob job = singleCopyJob(p);
    // The requested number only switches printing on or off: 3 copies become 1, and 0 or less
    // stays 0.
    job.copies = p.copies > 0 ? 1 : 0;
    return job;
}

// Tail of the withdrawal and closing tickets, where documents with several copies call endCopy
// instead. With a spacing of 4 the port gets 4 blank lines and the system printer 5.
void endOnce(Ticket& t, const PrinterArgs& p)
{
    blankLines(t, p.spacing + (t.onPort() ? 0 : 1));
}

// Both conditions must hold, so "Sim" with a rate of zero still hides the tax. The fiscal report
// and the ticket both ask here, which keeps them in agreement on whether the two tax lines appear.
bool issShown(const CashAmounts& a)
{
    return qv::isSim(a.iss) && a.issRate > Money();
}

// ---- operator opening -------------------------------------------------------

bool openingReport(const OperatorOpening& o)
{
    // The whole voucher fits one part, so sendManagementReport sends it and closes the report in
    // the same call. The title literal must already be 48 characters wide, because line() does not
    // pad.
    ManagementReport r;
    r.line(QStringLiteral("             Abertura de Operador               "))
        .blank()
        .field(QStringLiteral("Operador"), o.operatorText)
        .field(QStringLiteral("Usuario"), o.user)
        .blank()
        .money(QStringLiteral("Saldo Inicial"), o.openingBalance);
    return sendManagementReport({ r.text() }, o.printer.type);
}

// The opening has no CNPJ to print and passes an empty text for it. The last two numbers given to
// headerOf are the title's columns, 11 on the port and 17 on the page.
void openingTicket(Ticket& t, const OperatorOpening& o)
{
    writeHeader(t, headerOf(o.academy, QString(), o.sequence, QStringLiteral("ABERTURA DE CAIXA"), 11, 17));
    t.line(QStringLiteral("Data de Abertura: ") + o.openingDate);
    t.line(QStringLiteral("Hora de Abertura: ") + o.openingTime);
    t.blankLine();
    // Operator and user are cut to 40 characters here, whereas the voucher and closing tickets
    // hand them over uncut.
    operatorLines(t, o.operatorText.left(40), o.user.left(40), OperatorLabels::Short);
    t.moneyLine(QStringLiteral("Saldo Inicial        : "), o.openingBalance);
    t.rule();
    if (t.onPort())
        t.line(o.footer.left(40));
}

// ---- supply and withdrawal -----------------------------------------------------

struct VoucherLayout {
    QString title;
    int titleColumnPort, titleColumnPage;
};

// Common body of supply and withdrawal, which differ only in title and title columns. It stops
// before the ending, so each caller must add its own: endCopy with a cut line for the supply,
// endOnce for the withdrawal.
void voucherBody(Ticket& t, const CashVoucher& v, const VoucherLayout& layout)
{
    writeHeader(t, headerOf(v.academy, v.cnpj, v.sequence, layout.title, layout.titleColumnPort, layout.titleColumnPage));
    operatorLines(t, v.operatorText, v.user, OperatorLabels::Short);
    t.line(QStringLiteral("Descricao : ") + t.freeText(v.description.left(40)));
    if (!t.onPort())
        t.blankLine();
    t.moneyLine(QStringLiteral("Valor               :  "), v.total);
    t.blankLine();
    // A voucher has no fourth amount to show, so a zero Money fills that argument.
    meansOfPaymentLines(t, v.cash, v.cheque, v.card, Money());
    t.rule();
    if (t.onPort())
        t.line(v.footer.left(40));
}

// The fiscal supply and withdrawal send only the total.
QString fiscalTotal(const Money& total)
{
    // The mask has no thousands separators, unlike the one ManagementReport::money uses for
    // printed amounts, because this text is a command argument and not something laid out for
    // reading.
    return qv::formatFloat(QStringLiteral("#############0.00"), total.toDecimal());
}

// ---- closings ---------------------------------------------------------------------

QString wideLabel(const QString& name)
{
    // Gives 25 characters for names of up to 22, so the ticket's amounts start in one column. The
    // name is not cut, and a longer one would push its amount to the right.
    return name.leftJustified(22, u' ') + QStringLiteral(":  ");
}

// What differs between the operator closing and the cash closing on the fiscal printer. The width
// must be the label width of the reports the helpers write into, and it has to leave two
// characters beyond the longest name for the ": ".
struct ClosingLabels {
    QString reevaluation; // on the fiscal report
    QString locker; // on the fiscal report
    int width; // of the fiscal labels
};

// The amounts of a closing on the fiscal printer: the categories (call 2
// from the monthly fees back, call 3) and the means of payment (call 4).
void closingCategories(ManagementReport& r, const CashAmounts& a, const ClosingLabels& l)
{
    r.money(QStringLiteral("Suprimento"), a.supplies)
        .money(QStringLiteral("Sangria"), a.withdrawals)
        .money(QStringLiteral("Matricula"), a.enrolments)
        .money(QStringLiteral("Avaliacao Medica"), a.medical)
        .money(QStringLiteral("Avaliacao Funcional"), a.functional)
        .money(l.reevaluation, a.reevaluation)
        .money(QStringLiteral("Nutricionista"), a.nutritionist)
        .money(QStringLiteral("Mensal"), a.monthlyFees);
}

// Continues after closingCategories, whose last line is the monthly fees. The tax and the net
// amount therefore print directly below the fees they belong to, and both disappear together when
// issShown is false.
void closingTotals(ManagementReport& r, const CashAmounts& a, const ClosingLabels& l)
{
    if (issShown(a))
        r.money(QStringLiteral("ISS"), a.issAmount).money(QStringLiteral("Total recebido"), a.netMonthlyFees);
    r.money(QStringLiteral("Plano"), a.plans)
        .money(QStringLiteral("Shop"), a.shop)
        .money(l.locker, a.lockers)
        .money(QStringLiteral("Outros Recebimentos"), a.otherItems)
        .money(QStringLiteral("Baixa Pendencia"), a.settledPending)
        .money(QStringLiteral("Total Caixa"), a.registerTotal)
        .money(QStringLiteral("Sangria Fechamento"), a.closingWithdrawal)
        .money(QStringLiteral("Gaveta"), a.drawer);
}

// The heading goes through fitted() because line() appends text as it is; a shorter text would
// shift the lines after it out of their 48-character grid. The recurring amount has no line here
// although the ticket prints one.
void closingMovement(ManagementReport& r, const CashAmounts& a)
{
    r.blank()
        .line(fitted(QStringLiteral("Movimentacao do Caixa"), 48))
        .blank()
        .money(QStringLiteral("Dinheiro"), a.cash)
        .money(QStringLiteral("Cheque"), a.cheques)
        .money(QStringLiteral("Cartao"), a.card)
        .money(QStringLiteral("Pendencia"), a.pending)
        .money(QStringLiteral("Total"), a.total)
        .blank()
        .money(QStringLiteral("Estorno"), a.reversals);
}

// The amounts of a closing on the receipt printer; the opening balance only
// on the operator's.
void closingTicketAmounts(Ticket& t, const CashAmounts& a, const Money* openingBalance, const QString& lockerOnPort)
{
    // Captures the ticket and builds the label, so the calls below read as a list of name and
    // amount. Their order is the printed order and should follow the fiscal helpers.
    const auto line = [&](const QString& name, const Money& value) { t.wideMoneyLine(wideLabel(name), value); };
    // A null pointer means the document has no opening balance, as with the cash closing. A
    // balance of zero is still printed.
    if (openingBalance)
        line(QStringLiteral("Saldo Inicial"), *openingBalance);
    line(QStringLiteral("Suprimento"), a.supplies);
    line(QStringLiteral("Sangria"), a.withdrawals);
    line(QStringLiteral("Matricula"), a.enrolments);
    line(QStringLiteral("Avaliacao Medica"), a.medical);
    line(QStringLiteral("Avaliacao Funcional"), a.functional);
    line(QStringLiteral("Reavaliacao Funcional"), a.reevaluation);
    line(QStringLiteral("Nutricionista"), a.nutritionist);
    line(QStringLiteral("Mensal"), a.monthlyFees);
    if (issShown(a)) {
        line(QStringLiteral("ISS"), a.issAmount);
        line(QStringLiteral("Total recebido"), a.netMonthlyFees);
    }
    line(QStringLiteral("Plano"), a.plans);
    line(QStringLiteral("Shop"), a.shop);
    // The caller's spelling is used on the port only; the system printer gets "Armario" in both
    // closings.
    line(t.onPort() ? lockerOnPort : QStringLiteral("Armario"), a.lockers);
    line(QStringLiteral("Outros Recebimentos"), a.otherItems);
    line(QStringLiteral("Baixa Pendencia"), a.settledPending);
    line(QStringLiteral("Total Caixa"), a.registerTotal);
    line(QStringLiteral("Sangria Fechamento"), a.closingWithdrawal);
    line(QStringLiteral("Gaveta"), a.drawer);
    t.blankLine();
    t.line(QStringLiteral("Movimentacao do Caixa"));
    t.blankLine();
    line(QStringLiteral("Dinheiro"), a.cash);
    line(QStringLiteral("Cheque"), a.cheques);
    line(QStringLiteral("Cartao"), a.card);
    line(QStringLiteral("Recorrente"), a.recurring);
    line(QStringLiteral("Pendencia"), a.pending);
    line(QStringLiteral("Total"), a.total);
    t.blankLine();
    line(QStringLiteral("Estorno"), a.reversals);
    t.rule();
}

bool operatorClosingReport(const OperatorClosing& c)
{
    // Width 21 leaves 19 characters for a name, which "Outros Recebimentos" and "Avaliacao
    // Funcional" fill exactly. That is why the re-evaluation label is shortened here.
    const ClosingLabels labels { QStringLiteral("Reavaliacao Func."), QStringLiteral("Armario"), 21 };
    ManagementReport title;
    title.rule().line(QStringLiteral("               Fechamento de Operador           ")).rule().blank();
    ManagementReport categories;
    categories.field(QStringLiteral("Operador"), c.operatorText)
        .field(QStringLiteral("Usuario"), c.user)
        .blank()
        .money(QStringLiteral("Saldo Inicial"), c.openingBalance);
    closingCategories(categories, c.amounts, labels);
    ManagementReport totals;
    closingTotals(totals, c.amounts, labels);
    ManagementReport movement;
    closingMovement(movement, c.amounts);
    // The four texts go out as four commands in this order, and the last one closes the report.
    // All of them are built before the first is sent.
    return sendManagementReport({ title.text(), categories.text(), totals.text(), movement.text() }, c.printer.type);
}

void operatorClosingTicket(Ticket& t, const OperatorClosing& c)
{
    writeHeader(t, headerOf(c.academy, QString(), c.sequence, QStringLiteral("FECHAMENTO DE OPERADOR"), 10, 14));
    operatorLines(t, c.operatorText, c.user, OperatorLabels::Short);
    t.rule();
    t.blankLine();
    closingTicketAmounts(t, c.amounts, &c.openingBalance, QStringLiteral("Armario"));
    endOnce(t, c.printer);
}

// The entries up to the first empty one.
QStringList pendingEntries(const ActivitiesUpdate& u)
{
    // An empty entry ends the list and is not skipped: "a", "", "b" gives only "a".
    QStringList out;
    for (const QString& e : u.entries) {
        if (e.isEmpty())
            break;
        out << e;
    }
    return out;
}

// The three readers cut an entry by position. "000000012305XX" gives number "0000000123", plan
// "05" and modality "XX"; an entry that is too short gives empty texts and no error.
QString entryNumber(const QString& e)
{
    return e.left(10);
}
QString entryPlan(const QString& e)
{
    return e.mid(10, 2);
}
QString entryModality(const QString& e)
{
    return e.mid(12, 2);
}

// The heading and five members go first, then eleven members a part; a part
// that fails does not stop the rest.
bool activitiesReport(const ActivitiesUpdate& u)
{
    // With GoOn a failed part still turns the final result false, but the members after it are
    // printed all the same.
    ReportBatches report(u.printer.type, ReportBatches::OnFailure::GoOn);
    report.text()
        .rule()
        .line(QStringLiteral("        ATUALIZAR ATIVIDADES DE ALUNOS          "))
        .rule()
        .blank()
        .line(QStringLiteral("       Matricula      Plano     Modalidade      "));
    // Starting at 6 makes the fifth member bring the count to 11 and send the first part. The
    // count then restarts at 0, so 20 members go out as 5, 11 and 4.
    report.startCountAt(6);
    const QString seven(7, u' '), ten(10, u' ');
    for (const QString& e : pendingEntries(u)) {
        // The pieces add up to one full line: 7 + 10 + 7 + 2 + 10 + 2 + 10 = 48. Changing one
        // width means changing another.
        report.text().line(seven + entryNumber(e).leftJustified(10, u' ') + seven + entryPlan(e).leftJustified(2, u' ') + ten
            + entryModality(e).leftJustified(2, u' ') + ten);
        report.counted(11);
    }
    // The closing rule is written after the last count, so close() has text to send even when the
    // last member has just filled a part.
    report.text().rule();
    return report.close();
}

void activitiesTicket(Ticket& t, const ActivitiesUpdate& u)
{
    t.blankLine();
    t.dateTime();
    t.title(QStringLiteral("ATUALIZAR ATIVIDADES DE ALUNOS"), t.onPort() ? 5 : 10);
    t.blankLine();
    if (!t.onPort())
        t.line(workstationText());
    t.line(QStringLiteral("Matricula      Plano     Modalidade"));
    // The modality sits 11 columns behind the plan, at 28 on the port and 30 on the system
    // printer. Only the last text of a row passes true.
    const int planColumn = t.onPort() ? 17 : 19;
    for (const QString& e : pendingEntries(u)) {
        t.text(0, entryNumber(e), false);
        t.text(planColumn, entryPlan(e), false);
        t.text(planColumn + 11, entryModality(e), true);
    }
    t.rule();
}

// A summary line with a colon: the label up to it and the amount right-aligned
// behind it; any other line fills the report's width.
QString receptionistReportLine(const QString& line)
{
    // Only the first colon divides the line; later ones stay with the amount. The label keeps its
    // own length, so amounts line up only when the colons do.
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return fitted(line, 48);
    QString rest = line.mid(colon + 1);
    COMPLETA_ESPACOS(rest, 24, QStringLiteral("E"));
    return line.left(colon + 1) + rest;
}

QStringList receptionistLines(const CashClosing& c)
{
    QStringList out;
    // Starts at 1 because the first entry is not part of the summary. The entries "a", "b",
    // "FIMRECEPCIONISTA", "c" give only "b", and an empty list gives nothing.
    for (qsizetype i = 1; i < c.receptionistLines.size(); ++i) {
        if (c.receptionistLines[i] == QLatin1String(kEndOfReceptionists))
            break;
        out << c.receptionistLines[i];
    }
    return out;
}

bool cashClosingReport(const CashClosing& c)
{
    // "Reavaliacao Funncional" has 22 characters and exactly fills the name part of a label 24
    // wide.
    const ClosingLabels labels { QStringLiteral("Reavaliacao Funncional"), QStringLiteral("Armário"), 24 };
    ReportBatches report(c.printer.type, ReportBatches::OnFailure::Stop, labels.width);
    report.text().rule().line(QStringLiteral("               Fechamento de Caixa              ")).rule().blank();
    // Each send() empties the text but leaves the report open, so title, categories, totals and
    // movement travel as separate parts. After a failure the later sends do nothing and close()
    // returns false.
    report.send();
    report.text().field(QStringLiteral("Usuario"), c.user).blank();
    closingCategories(report.text(), c.amounts, labels);
    report.send();
    closingTotals(report.text(), c.amounts, labels);
    report.send();
    closingMovement(report.text(), c.amounts);
    report.text().blank();
    if (qv::isSim(c.perReceptionist)) {
        // Sends the movement first, so the summary's parts hold up to ten lines of their own. With
        // 23 lines they go as 10 and 10, and close() sends the last 3.
        report.send();
        for (const QString& l : receptionistLines(c)) {
            report.text().line(receptionistReportLine(l));
            report.counted(10);
        }
    }
    return report.close();
}

void cashClosingTicket(Ticket& t, const CashClosing& c)
{
    writeHeader(t, headerOf(c.academy, QString(), c.sequence, QStringLiteral("FECHAMENTO DE CAIXA"), 13, 15));
    t.line(QStringLiteral("Usuario : ") + c.user.left(40));
    t.blankLine();
    t.rule();
    t.blankLine();
    // The null pointer leaves out the opening balance, which belongs to a single operator's
    // closing.
    closingTicketAmounts(t, c.amounts, nullptr, QStringLiteral("Armário"));
    if (qv::isSim(c.perReceptionist)) {
        for (const QString& l : receptionistLines(c))
            t.line(l);
    }
    endOnce(t, c.printer);
}

// ---- settlement of a pending debt -------------------------------------------------

void settlementTicket(Ticket& t, const SettlementReceipt& r, int copy)
{
    writeHeader(t, headerOf(r.academy, r.cnpj, r.sequence, QStringLiteral("RECIBO BAIXA PENDENCIA"), 10, 14));
    operatorLines(t, r.operatorText, r.user, OperatorLabels::Short);
    // Position 10 holds the "-" and is skipped: "0000000123-NAME" gives "0000000123" and "NAME".
    // Names are cut at 32 characters.
    const QString number = r.member.left(10), name = r.member.mid(11, 32);
    if (t.onPort())
        capitalMemberLines(t, number, name);
    else
        memberLines(t, number, name);
    meansOfPaymentLines(t, r.cash, r.cheque, r.card, Money());
    t.moneyLine(QStringLiteral("Total               :  "), r.total);
    if (t.onPort())
        t.blankLine();
    t.rule();
    t.line(t.freeText(r.footer.left(40)));
    // endCopy receives the separator as a callback, and what separates the copies depends on the
    // device: a cut line on the port, a blank line on the system printer.
    endCopy(t, r.printer, copy, [&] {
        if (t.onPort())
            cutLine(t);
        else
            t.blankLine();
    });
}

} // namespace
} // namespace qv::printing

using namespace qv::printing;

bool IMPRIME_ABERTURA_OPERADOR(const OperatorOpening& opening)
{
    // Reset here as well, since printDocument does so only for type 1 and the flag would otherwise
    // keep its old value for the other types.
    AVISO_POUCO_PAPEL = false;
    return printDocument(
        opening.printer.type, [&] { return openingReport(opening); },
        [&] {
            TicketJob job = jobFor(opening.printer);
            // Same switch as in onceJob, but applied to jobFor's settings, and the ticket adds no
            // ending lines of its own.
            job.copies = opening.printer.copies > 0 ? 1 : 0;
            printCopies(job, [&](Ticket& t, int) { openingTicket(t, opening); });
        });
}

bool IMPRIME_SUPRIMENTO(const CashSupply& supply)
{
    AVISO_POUCO_PAPEL = false;
    // The fiscal side needs the flags to be readable: if cancelCouponLeftOpen gives false, the
    // supply command is not sent. A supply's description and means of payment appear on the ticket
    // only.
    return printDocument(
        supply.printer.type,
        [&] { return cancelCouponLeftOpen() && fiscalCommandOk(Bematech_FI_Suprimento(fiscalTotal(supply.total), QString())); },
        [&] {
            // Affects the ticket alone. On the fiscal printer the supply is sent whatever
            // printTicket says, and a suppressed ticket still makes the routine return true.
            if (!qv::isSim(supply.printTicket))
                return;
            printCopies(cutCopiesJob(supply.printer), [&](Ticket& t, int copy) {
                voucherBody(t, supply, { QStringLiteral("SUPRIMENTO DE CAIXA"), 10, 16 });
                endCopy(t, supply.printer, copy, [&] { cutLine(t); });
            });
        });
}

bool IMPRIME_SANGRIA(const CashVoucher& withdrawal)
{
    AVISO_POUCO_PAPEL = false;
    // Follows the supply's path with two differences: no setting can suppress the ticket, and it
    // prints once however many copies are requested.
    return printDocument(
        withdrawal.printer.type,
        [&] { return cancelCouponLeftOpen() && fiscalCommandOk(Bematech_FI_Sangria(fiscalTotal(withdrawal.total))); },
        [&] {
            printCopies(onceJob(withdrawal.printer), [&](Ticket& t, int) {
                voucherBody(t, withdrawal, { QStringLiteral("SANGRIA DE CAIXA"), 12, 17 });
                endOnce(t, withdrawal.printer);
            });
        });
}

bool IMPRIME_FECHAMENTO_OPERADOR(const OperatorClosing& closing)
{
    AVISO_POUCO_PAPEL = false;
    return printDocument(
        closing.printer.type, [&] { return operatorClosingReport(closing); },
        [&] { printCopies(onceJob(closing.printer), [&](Ticket& t, int) { operatorClosingTicket(t, closing); }); });
}

bool IMPRIME_ATUALIZAR_ATIVIDADES(const ActivitiesUpdate& update)
{
    AVISO_POUCO_PAPEL = false;
    return printDocument(
        update.printer.type, [&] { return activitiesReport(update); },
        [&] {
            TicketJob job = jobFor(update.printer);
            // Overrides the requested number, so the list is printed even when copies is 0.
            job.copies = 1;
            printTicket(job, [&](Ticket& t, int) { activitiesTicket(t, update); });
        });
}

bool IMPRIME_FECHAMENTO_CAIXA(const CashClosing& closing)
{
    AVISO_POUCO_PAPEL = false;
    return printDocument(
        closing.printer.type, [&] { return cashClosingReport(closing); },
        [&] { printCopies(onceJob(closing.printer), [&](Ticket& t, int) { cashClosingTicket(t, closing); }); });
}

bool IMPRIME_BAIXA_PENDENCIA(const SettlementReceipt& receipt)
{
    // Type 1 sends no command and still returns true, so true does not prove that a receipt was
    // printed. Keep leaves the low-paper flag as the previous document set it.
    return printDocument(
        receipt.printer.type, [] { return true; },
        [&] { printCopies(cutCopiesJob(receipt.printer), [&](Ticket& t, int copy) { settlementTicket(t, receipt, copy); }); },
        LowPaperWarning::Keep);
}
