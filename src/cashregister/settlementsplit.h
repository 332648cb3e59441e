#pragma once
#include "cashregister/paymentsplit.h"

#include <QList>

// The split of what a member hands over to settle a pending debt: less than
// the debt settles that much of it, more gives change; the cheque part is a
// list of cheques, each confirmed on its own.

namespace qv::cashregister {

class SettlementSplit : public SupplySplit {
public:
    SettlementSplit();

    // A new split of the member's debt, on the cash day.
    void start(const Money& owed, const QDate& cashDay);
    // The debt the split was started with; total() is what is settled.
    Money owed() const { return owed_; }

    // The panel's confirm: one more cheque in the list. The list is complete
    // when the whole total is allocated; a cheque past the last one allowed
    // cancels the cheque part.
    Outcome addCheque(const Cheque& cheque);
    Outcome confirmCard(const Card& card);

protected:
    Outcome receivedBelowTotal(const Money& amount) override;

private:
    Money owed_;
};

} // namespace qv::cashregister
