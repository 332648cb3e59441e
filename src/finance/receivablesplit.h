#pragma once
#include "cashregister/paymentsplit.h"

namespace qv::finance {

// The split of a receivable received in the back office: the amount handed
// over (more only gives change), then cash and a list of up to 30 cheques,
// due whenever they are due.
class ReceivableSplit : public cashregister::SupplySplit {
public:
    ReceivableSplit();
    void start(const Money& amount);
    // One more cheque of the list; a cheque of 0 is listed and counts for nothing.
    cashregister::Outcome addCheque(const Cheque& cheque);
};

} // namespace qv::finance
