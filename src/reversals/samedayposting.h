#pragma once
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/db/posting.h"
#include "printing/receiptdocuments.h"
#include "reversals/receiptvoucher.h"
#include "reversals/sameday.h"

#include <functional>

// The reversal of a receipt of the open cash day: in one transaction its
// number, the receipt's rows taken out of every receipt table, the member
// given back what the receipt changed, the register corrected per kind and
// means, the reversal record and the ledger row, the gateway charge taken
// back and, with a fiscal printer, the coupon cancelled; after the commit
// the voucher.

namespace qv::reversals {

enum class ReversalEnd {
    Reversed,       // kept, its voucher printed
    NotPrinted,     // kept; the voucher did not print ("Impressora com problema !" told)
    GatewayRefused, // nothing kept; the service's refusal told
    Failed,         // nothing kept; the failure told
};
struct ReversalOutcome {
    ReversalEnd end = ReversalEnd::Failed;
    bool closeWindow = false;
    bool kept() const { return end == ReversalEnd::Reversed || end == ReversalEnd::NotPrinted; }
};

class SameDayReversalPosting {
public:
    // The reversal found (VALOR_TOTAL already holding the dependants') and its dependants.
    SameDayReversalPosting(db::Connection& c, SameDayReversal& r, const ReceiptDependants& d, ReversalDesk desk);

    // The voucher's printing; replaced by tests.
    std::function<bool(const printing::FeeReceipt&)> print;
    // The gateway calls' time-out; 0: each call's own.
    int gatewayTimeoutMs = 0;

    // LIBERADO_ESTORNO: the whole reversal; every failure is told.
    ReversalOutcome LIBERADO_ESTORNO();

    const ReversalPayments& payments() const { return pay_; }

private:
    bool ESTORNO_RECEBIMENTOS(db::Posting& p);

    db::Connection& c_;
    SameDayReversal& r_;
    const ReceiptDependants& d_;
    ReversalDesk desk_;
    ReversalPayments pay_;
};

} // namespace qv::reversals
