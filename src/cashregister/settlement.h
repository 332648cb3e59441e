#pragma once
#include "cashregister/settlementsplit.h"
#include "platform/db/posting.h"
#include "printing/cashdocuments.h"

#include <QDate>
#include <QList>
#include <functional>

// A member's pending debt settled at the cash desk: the debt lowered in the
// three member tables, the settlement, the register's totals, a payment-form
// row per cash part, cheque and card instalment, the daily receipts and the
// ledger in one transaction; the receipt is printed after the commit, so a
// receipt that does not print leaves the settlement standing.

namespace qv::cashregister {

// The operation the payment forms of a settlement carry (their column holds 13 characters).
inline const QString kSettlementForms = QStringLiteral("BAIXA PENDENC");

// A member who owes a pending debt.
struct Debtor {
    QString matricula, nome;
    Money pendencia;
    QDate data;
};

// The members of the all-members table who owe, by number or by name. An
// active member owes what the active members' table says whenever it holds a
// debt: the all-members table takes that debt over only when it is settled,
// so that reading the list writes nothing. Throws db::DbError.
QList<Debtor> debtors(db::Connection& c, bool byName);
QString debtorsSql(const db::Dialect& d, bool byName);
// What a row of the all-members table meets when its member is on that list.
QString debtorCondition();

struct Settlement {
    Debtor member; // as the list showed it when it was chosen
    bool perReceptionist = false;
    QString receptionist, receptionistName;
};

// Posts the split's total as settled; a debt smaller than that by now (another
// desk settled it meanwhile) is a failed write. After the commit the receipt
// is printed; when it does not print the settlement stays, and the printer's
// problem comes back to be told after the posting's end.
db::Posted postSettlement(db::Connection& c, const Settlement& s, const SettlementSplit& split);

// The receipt printer of the settlement; tests put a failing one in its place.
std::function<bool(const printing::SettlementReceipt&)>& settlementPrinter();

} // namespace qv::cashregister
