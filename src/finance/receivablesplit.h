#pragma once
#include "cashregister/paymentsplit.h"
#include "cashregister/splitdialogs.h"
#include "platform/ui/forward.h"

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

// "Forma de Recebimentos": the split dialog of the receivable settlement.
class TFRMVALORARECEBER : public cashregister::SplitDialog {
    Q_OBJECT
public:
    // The split was started with the amount to receive.
    TFRMVALORARECEBER(ReceivableSplit& split, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void tickClicked(cashregister::Means m, bool on) override;
    void confirmClicked(cashregister::Means m) override;
    void receivedEnter() override;
    void showAmounts() override;

private:
    QString receivedText() const;

    ReceivableSplit& receivable_;
};

} // namespace qv::finance
