#pragma once
#include "cashregister/paymentsplit.h"

#include <QList>

// The split of what a member hands over to settle a pending debt: less than
// the debt settles that much of it, more gives change; the cheque part is a
// list of cheques, each confirmed on its own.

namespace qv::cashregister {

inline constexpr int kMostSettlementCheques = 30;

class SettlementSplit : public SupplySplit {
public:
    SettlementSplit();

    // A new split of the member's debt, on the cash day.
    void start(const Money& owed, const QDate& cashDay);
    // The debt the split was started with; total() is what is settled.
    Money owed() const { return owed_; }

    struct ListedCheque {
        QDate due;
        QString bank, agency, number;
        Money value;
    };
    const QList<ListedCheque>& cheques() const { return cheques_; }

    // The panel's confirm: one more cheque in the list. The list is complete
    // when the whole total is allocated; a cheque past the last one allowed
    // cancels the cheque part.
    Outcome addCheque(const Cheque& cheque);
    Outcome confirmCard(const Card& card);

protected:
    Outcome receivedBelowTotal(const Money& amount) override;
    void dropped(Means m) override;

private:
    Money owed_;
    QList<ListedCheque> cheques_;
};

} // namespace qv::cashregister
