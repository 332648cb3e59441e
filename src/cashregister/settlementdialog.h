#pragma once
#include "cashregister/settlementsplit.h"
#include "cashregister/splitdialogs.h"
#include "platform/ui/forward.h"

namespace qv::cashregister {

// "Valor Baixa Pendência": what the member hands over, split into cash, a
// list of cheques and a card part; the card operator is chosen in a grid of
// every operator.
class TFRMBAIXAPENDECIAVALOR : public TFRMVALORSUPRIMENTO {
    Q_OBJECT
public:
    // The split was started with the member's debt and the cash day.
    TFRMBAIXAPENDECIAVALOR(SettlementSplit& split, db::Connection& c, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void confirmClicked(Means m) override;
    void showAmounts() override;

private:
    SettlementSplit& settlement_;
    QTableView* cardGrid_;
    QStandardItemModel* cardRows_;
};

} // namespace qv::cashregister
