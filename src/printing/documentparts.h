#pragma once
#include "core/money.h"
#include "printing/naofiscal.h"

#include <QList>
#include <QString>
#include <QStringList>

// The pieces the document routines build their tickets from.

namespace qv::printing {

// The academy's lines at the head of every document: NOME_ACADEMIA,
// CONTROLE_ENDERACADEMIA and CONTROLE_COMPLEMENTO1.
struct AcademyHeader {
    QString name, address, complement;
};

// The printer settings the caller passes from the login.
struct PrinterArgs {
    int spacing = 0; // CONTROLE_ESPACOEMVIAS
    int copies = 1; // CONTROLE_NUMEROVIAS
    QString status; // CONTROLE_STATUS_IMPRESSORA
    QString model; // NOME_IMPRESSORA
    int type = 0; // CONTROLE_TIPO_IMPRESSORA
};

// What every document of the desk takes the same way: the academy, the CNPJ
// and the number at its head, and the printer. A document holds it as its
// base, so `a.head() = b.head()` copies the head from one document to another
// (a voucher's head gives a document its own part).
struct DocumentHead {
    AcademyHeader academy;
    PrinterArgs printer;
    QString cnpj; // CONTROLE_CNPJCPF
    QString sequence; // the document's number

    DocumentHead& head() { return *this; }
    const DocumentHead& head() const { return *this; }
};

// A voucher's head adds the footer, who served and who was logged in.
struct VoucherHead : DocumentHead {
    QString footer; // CONTROLE_COMPLEMENTO2
    QString operatorText, user;

    VoucherHead& head() { return *this; }
    const VoucherHead& head() const { return *this; }
};

// An item of other receipts on a receipt.
struct OtherReceiptItem {
    QString name; // an empty name ends the list
    qv::Money amount, discount, total;
};

// The lists of a receipt hold 21 entries at most; callers refuse more, and
// entries past these are never printed.
inline constexpr int kReceiptListEntries = 21;

TicketJob jobFor(const PrinterArgs& p);
// For documents that print one copy and feed exactly their own spacing lines.
TicketJob singleCopyJob(const PrinterArgs& p);
// For documents whose copies end with the cut line (a blank line and a rule)
// and whose last copy ends with the spacing lines alone.
TicketJob cutCopiesJob(const PrinterArgs& p);
// The end of a copy of such a job; the separator is what the document
// prints between copies.
void endCopy(Ticket& t, const PrinterArgs& p, int copy, const std::function<void()>& separator);
void cutLine(Ticket& t);

// Prints the ticket unless there are no copies to print.
void printCopies(const TicketJob& job, const std::function<void(Ticket&, int)>& body);

void blankLines(Ticket& t, int count);

TicketHeader headerOf(const AcademyHeader& a, const QString& cnpj, const QString& sequence);
TicketHeader headerOf(
    const AcademyHeader& a, const QString& cnpj, const QString& sequence, const QString& title, int portColumn, int pageColumn);

// The reference month on a line of its own; on the port its column follows
// the printer family.
void referenceMonthLine(Ticket& t, const QString& month, const QString& model, int pageColumn);

enum class OperatorLabels {
    Short, // "Operador: " on both printers
    WideOnPort, // "Operador  : " on the port, "Operador: " on the system printer
    Wide, // "Operador  : " on both
};
// Operator, user and a blank line.
void operatorLines(Ticket& t, const QString& operatorText, const QString& user, OperatorLabels labels);

// "Matricula : ", "Nome      : " and a blank line.
void memberLines(Ticket& t, const QString& number, const QString& name);

// "MATRICULA : ", "NOME : " and a blank line.
void capitalMemberLines(Ticket& t, const QString& number, const QString& name);

// A money line printed only for an amount above zero.
void chargeLine(Ticket& t, const QString& label, const qv::Money& value);

// Cash, cheque, card and pending debt, each when above zero.
void meansOfPaymentLines(
    Ticket& t, const qv::Money& cash, const qv::Money& cheque, const qv::Money& card, const qv::Money& pending);

// The other-receipt items with their grand total, when it is above zero.
void otherItemsBlock(Ticket& t, const qv::Money& grandTotal, const QList<OtherReceiptItem>& items);

// The dependants' heading and lines, when there is at least one.
void dependantsBlock(Ticket& t, const QStringList& dependants);

// The entries of a receipt's list up to the first empty one, never more than
// the list holds.
QList<OtherReceiptItem> listedItems(const QList<OtherReceiptItem>& items);
QStringList listedDependants(const QStringList& dependants);

// A report field of exactly n characters: blanks appended, then cut.
QString fitted(const QString& text, int n);

} // namespace qv::printing
