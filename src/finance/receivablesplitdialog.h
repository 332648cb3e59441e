#pragma once
#include "cashregister/splitdialogs.h"
#include "finance/receivablesplit.h"
#include "platform/ui/forward.h"

namespace qv::finance {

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
