/*
 * Builds the print jobs, headers and recurring blocks of lines that a document strings together
 * into a ticket. A job made here goes to printTicket, which calls the document's body once per
 * copy with a Ticket, and the body hands that Ticket to the block functions. The blocks write
 * straight to it and keep nothing between calls, so the order of the calls is the order on paper.
 * Lists of items and dependants pass through one shared cut-off before their lines are printed.
 */
#include "printing/documentparts.h"

#include "platform/printer/printfast.h"

using qv::Money;

namespace qv::printing {

// bodyEndsEachCopy stays false, so the print loop itself feeds spacing + 1 blank lines after each
// copy: a spacing of 2 gives three.
TicketJob jobFor(const PrinterArgs& p)
{
    TicketJob job;
    job.copies = p.copies;
    job.spacing = p.spacing;
    job.status = p.status;
    job.model = p.model;
    return job;
}

TicketJob singleCopyJob(const PrinterArgs& p)
{
    TicketJob job = jobFor(p);
    // Overrides the setting, so 0 or 3 copies both become one. With the flag below set the loop
    // feeds nothing, and the body must end with its own blankLines call.
    job.copies = 1;
    job.bodyEndsEachCopy = true;
    return job;
}

TicketJob cutCopiesJob(const PrinterArgs& p)
{
    TicketJob job = jobFor(p);
    job.bodyEndsEachCopy = true;
    return job;
}

void cutLine(Ticket& t)
{
    t.blankLine();
    t.rule();
}

void endCopy(Ticket& t, const PrinterArgs& p, int copy, const std::function<void()>& separator)
{
    if (copy >= p.copies)
        blankLines(t, p.spacing);
    else
        separator();
}

void printCopies(const TicketJob& job, const std::function<void(Ticket&, int)>& body)
{
    // With no copies the port path would still test and open the printer, and eject on a Deskjet,
    // so it is not entered at all.
    if (job.copies > 0)
        printTicket(job, body);
}

void blankLines(Ticket& t, int count)
{
    for (int i = 0; i < count; ++i)
        t.blankLine();
}

TicketHeader headerOf(const AcademyHeader& a, const QString& cnpj, const QString& sequence)
{
    TicketHeader h;
    h.line1 = a.name;
    h.line2 = a.address;
    h.line3 = a.complement;
    h.cnpj = cnpj;
    h.sequence = sequence;
    return h;
}

TicketHeader headerOf(
    const AcademyHeader& a, const QString& cnpj, const QString& sequence, const QString& title, int portColumn, int pageColumn)
{
    TicketHeader h = headerOf(a, cnpj, sequence);
    h.title = title;
    h.titleColumnPort = portColumn;
    h.titleColumnPage = pageColumn;
    return h;
}

void referenceMonthLine(Ticket& t, const QString& month, const QString& model, int pageColumn)
{
    // Asking for the family also sets PrintFast1's PrinterName, so it is asked on the port alone:
    // column 5 for the 9-pin family, 22 for the Deskjet.
    const int column = !t.onPort() ? pageColumn : DEFINE_MODELO_IMPRESSORA(model) ? 5 : 22;
    t.text(column, month, true);
}

void operatorLines(Ticket& t, const QString& operatorText, const QString& user, OperatorLabels labels)
{
    const bool wide = labels == OperatorLabels::Wide || (labels == OperatorLabels::WideOnPort && t.onPort());
    t.line((wide ? QStringLiteral("Operador  : ") : QStringLiteral("Operador: ")) + operatorText);
    t.line((wide ? QStringLiteral("Usuario   : ") : QStringLiteral("Usuario : ")) + user);
    t.blankLine();
}

void memberLines(Ticket& t, const QString& number, const QString& name)
{
    t.line(QStringLiteral("Matricula : ") + number);
    t.line(QStringLiteral("Nome      : ") + name);
    t.blankLine();
}

void capitalMemberLines(Ticket& t, const QString& number, const QString& name)
{
    t.line(QStringLiteral("MATRICULA : ") + number);
    t.line(QStringLiteral("NOME : ") + name);
    t.blankLine();
}

void chargeLine(Ticket& t, const QString& label, const Money& value)
{
    if (value > Money())
        t.moneyLine(label, value);
}

void meansOfPaymentLines(Ticket& t, const Money& cash, const Money& cheque, const Money& card, const Money& pending)
{
    chargeLine(t, QStringLiteral("Dinheiro            :  "), cash);
    chargeLine(t, QStringLiteral("Cheque              :  "), cheque);
    chargeLine(t, QStringLiteral("Cartao              :  "), card);
    chargeLine(t, QStringLiteral("Pendencia           :  "), pending);
}

void otherItemsBlock(Ticket& t, const Money& grandTotal, const QList<OtherReceiptItem>& items)
{
    // The grand total decides for the whole block: at zero or below, the items are not printed
    // either.
    if (grandTotal <= Money())
        return;
    for (const OtherReceiptItem& item : listedItems(items)) {
        t.moneyLine(item.name + QStringLiteral(":  "), item.amount);
        chargeLine(t, QStringLiteral("           Desconto :  "), item.discount);
        t.moneyLine(QStringLiteral("Total Outros Receb. :  "), item.total);
        t.blankLine();
    }
    // 24 + 16 = 40, so the short rule ends at the port's last column.
    if (t.onPort())
        t.text(24, qv::printer::TPrintFast::Repete(u'-', 16), true);
    else
        t.rule();
    t.moneyLine(QStringLiteral("Geral Outros Receb. :  "), grandTotal);
    t.blankLine();
}

void dependantsBlock(Ticket& t, const QStringList& dependants)
{
    const QStringList listed = listedDependants(dependants);
    if (listed.isEmpty())
        return;
    t.blankLine();
    t.line(QStringLiteral("D E P E N D E N T E S"));
    t.line(QStringLiteral("MATRICULA   NOME     "));
    for (const QString& d : listed)
        t.line(d);
}

namespace {

// Stops at the limit or at the first empty name, whichever comes first, and drops what follows:
// "A", "", "B" gives "A" alone. A name of blanks is not empty and does not end the list.
template <typename T, typename Name> QList<T> listed(const QList<T>& list, Name name)
{
    QList<T> out;
    for (const T& entry : list) {
        if (out.size() == kReceiptListEntries || name(entry).isEmpty())
            break;
        out << entry;
    }
    return out;
}

} // namespace

QList<OtherReceiptItem> listedItems(const QList<OtherReceiptItem>& items)
{
    return listed(items, [](const OtherReceiptItem& i) { return i.name; });
}

QStringList listedDependants(const QStringList& dependants)
{
    return listed(dependants, [](const QString& d) { return d; });
}

QString fitted(const QString& text, int n)
{
    QString t = text;
    // Text of up to 48 characters is padded past 48 before the cut, so n must not be above 48 for
    // the result to be full.
    COMPLETA_ESPACOS(t, 48, QStringLiteral("D"));
    return t.left(n);
}

} // namespace qv::printing
