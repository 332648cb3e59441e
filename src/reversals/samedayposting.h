#pragma once
#include "cashregister/cashdesk.h"
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/db/posting.h"
#include "printing/receiptdocuments.h"
#include "reversals/receiptvoucher.h"
#include "reversals/sameday.h"

#include <functional>
#include <optional>

// The reversal of a receipt of the open cash day: in one transaction its
// number, the receipt's rows taken out of every receipt table, the member
// given back what the receipt changed, the register corrected per kind and
// means, the reversal record and the ledger row, the gateway charge taken
// back and, with a fiscal printer, the coupon cancelled; after the commit
// the voucher.

namespace qv::reversals {

// Posting steps the reversals of both days share.
// The first row (lowest ID) of a table that meets the condition, deleted.
void deleteFirst(db::Posting& p, const QString& step, const QString& table, const QString& where, const db::Params& params);
// The member's row of the list he was found in must change; his row of all
// members when he has one.
void updateMember(db::Posting& p, const QString& list, const QString& matricula, const QString& set, db::Params params);
// The lock paid on the receipt undone: its row (when the receipt's operator
// took it), its history row and the member's lock columns in his list and in
// all members.
void undoReceiptLock(db::Posting& p, const QString& list, const ReceiptKey& key, int number);
// The same from the lock's row read as one of several statements sent together.
db::Query receiptLockQuery(db::Connection& c, const ReceiptKey& key, int number);
void undoReceiptLock(db::Posting& p, const QString& list, const ReceiptKey& key, db::Query& ran);
// With a fiscal printer only its last coupon is reversed: the receipt must
// be the one before the number just drawn. False, the posting refused with
// "Cupom não pode ser Estornado", when it is not.
bool printersLastCoupon(db::Posting& p, int receipt);

enum class ReversalEnd {
    Reversed, // kept, its voucher printed
    NotPrinted, // kept; the voucher did not print ("Impressora com problema !" to be told)
    GatewayRefused, // nothing kept; the service's refusal to be told
    Refused, // nothing kept; the refusal to be told
    Stopped, // nothing kept: the wait for another desk given up at its Cancela, told; the receipt stays
    Failed, // nothing kept; the failure to be told
};
struct ReversalOutcome {
    ReversalEnd end = ReversalEnd::Failed;
    bool closeWindow = false;
    // For the window to tell as the posting ends, before it does anything else.
    db::Told told;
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

    // LIBERADO_ESTORNO: the whole reversal; every failure comes back to be told.
    ReversalOutcome LIBERADO_ESTORNO();

    const ReversalPayments& payments() const { return pay_; }

private:
    // The receipt undone; fee, lock and payments are the reads sent with the number.
    bool ESTORNO_RECEBIMENTOS(db::Posting& p, db::Query& fee, db::Query& lock, db::Query& payments);
    // The receipt read again holds what the search found, the dependants' months too.
    bool sameReceipt(const SameDayReversal& now) const;

    db::Connection& c_;
    SameDayReversal& r_;
    const ReceiptDependants& d_;
    ReversalDesk desk_;
    ReversalPayments pay_;
    bool gone_ = false; // reversed elsewhere since the search: refused
    bool unknownCharges_ = false; // no charge of its bill on its rows: refused
    std::optional<cashregister::CashRow> register_; // the open register, read once under the posting
};

} // namespace qv::reversals
