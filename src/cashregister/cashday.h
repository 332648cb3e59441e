#pragma once
#include "cashregister/cashdesk.h"
#include "platform/db/posting.h"

#include <QStringList>
#include <functional>
#include <optional>

// The cash day of a workstation: the operator's opening, the operator's
// closing with the cash handed over, and the cash closing that ends the day.
// Each posting takes its receipt number, writes its rows and prints its
// document in one transaction, and keeps nothing unless the document printed.

namespace qv::cashregister {

// ---- shared by the cash postings

// The user's line of a cash document: code, separator, name, unaccented.
QString userLine(const QString& separator);
// The ledger row every cash document writes, numbered with the receipt just
// taken; the user is the logged-in one unless another is given, and the
// member is named when the money came from one; a document with a number of
// its own gives it.
void ledger(db::Posting& p, const QDate& day, const QString& operador, const QString& operacao, const Money& value,
    const QString& usuario = QString(), const QString& matricula = QString(), std::optional<int> number = std::nullopt);
// That row, for a posting that writes several together.
db::Values ledgerRow(const QDate& day, const QString& operador, const QString& operacao, const Money& value,
    const QString& usuario = QString(), const QString& matricula = QString(), std::optional<int> number = std::nullopt);
// The columns every payment-form row of a posting shares, numbered with the
// receipt just taken; the caller adds its kind's dates and details.
db::Values paymentFormRow(const QDate& day, const Stamp& stamp, const char* kind, const QString& operacao, const Money& value);
// The day total of one means of payment of a posting; a posting with a
// number of its own gives it.
void dailyReceipt(db::Posting& p, const QDate& day, const Stamp& stamp, const char* kind, const Money& value,
    const QString& matricula = QString(), std::optional<int> number = std::nullopt);
// The workstation's current register inside a posting. Throws db::DbError when there is none.
std::optional<CashRow> requireRegister(db::Connection& c);

// ---- opening

struct OpeningProposal {
    QDate date; // the day still open, else today
    bool dateLocked = false; // the workstation's register of its day is not finished
    Money balance; // what the last operator left in the drawer
};
OpeningProposal proposeOpening(db::Connection& c, int pdr, const QDate& today);

// A fiscal reduction on or after the unfinished register's day: the day must
// be closed before another opening.
bool reductionBlocksOpening(const std::optional<CashRow>& last, const QDate& reduction);
// The day typed: the detail of "Dado INCORRETO !" when it cannot be opened.
std::optional<QString> dateRefusal(db::Connection& c, int pdr, const QDate& day);
// The operator chosen for that day, likewise.
std::optional<QString> operatorRefusal(db::Connection& c, int pdr, const QDate& day, const QString& code);

struct Opening {
    QDate day;
    QString operatorText; // code " - " name, as the list shows it
    Money balance;
};
db::PostingResult postOpening(db::Connection& c, const Opening& opening);

// ---- operator closing

// The amounts the operator hands over: the cash chosen, the rest whole.
struct HandOver {
    Money cash, cheque, card, recurring, pending;
    Money total() const { return cash + cheque + card + recurring + pending; }
};
HandOver wholeHandOver(const CashRow& row, const Money& cash);

// Members whose plan or modality changed since their activities were
// updated; the operator cannot close while there are any. One entry each:
// number, plan code or "XX", modality code or "XX".
QStringList pendingActivityUpdates(db::Connection& c);

db::PostingResult postOperatorClosing(db::Connection& c, const HandOver& handOver);

// ---- cash closing

// The day's rows of the workstation added up; the opening balance is the
// first row's.
CashRow dayTotals(const QList<CashRow>& rows);
// The summary per receptionist of the day's payment forms and withdrawals.
QStringList receptionistSummary(db::Connection& c, int pdr, const QDate& day);

db::PostingResult postCashClosing(db::Connection& c);

} // namespace qv::cashregister
