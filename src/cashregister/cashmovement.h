#pragma once
#include "cashregister/paymentsplit.h"
#include "platform/db/posting.h"

// Money put into the open register (a supply) or taken out of it (a
// withdrawal): the receipt number, the register's totals, a payment-form and
// a daily-receipt row per means, the supply or withdrawal row and the ledger,
// then the voucher; nothing is kept unless the voucher printed.

namespace qv::cashregister {

struct CashMovement {
    QString description;
    // Per receptionist the receptionist identified at the desk stamps the
    // rows and the voucher; otherwise the register's operator does.
    bool perReceptionist = false;
    QString receptionist, receptionistName;
    QString operatorText; // the operator's code " - " name, as the window shows it
};

// A supply of that total; all in cash when there is no split.
db::PostingResult postSupply(db::Connection& c, const CashMovement& m, const Money& total, const SupplySplit* split);
db::PostingResult postWithdrawal(db::Connection& c, const CashMovement& m, const WithdrawalSplit& split);

// The operation a withdrawal's payment forms carry: money sent to the office
// is told apart from the other withdrawals.
QString withdrawalOperation(const QString& description);

} // namespace qv::cashregister
