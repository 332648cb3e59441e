#pragma once
#include "cashregister/splitdialogs.h"
#include "platform/ui/forward.h"
#include "shop/shoppayment.h"

namespace qv::shop {

// What the payment dialog offers, read when the sale is confirmed.
struct ShopOffer {
    QStringList cardLines; // "07 - VISA - Crédito", never the recurring charge's operator
    bool pending = false; // the user may leave a debt and a member is tied to the sale
};
// The card operators and the pending-debt right as this desk has them.
// Throws db::DbError.
ShopOffer shopOffer(db::Connection& c, bool memberLinked);

// "Shop": the sale's total split into cash, cheques, a card part and a
// pending debt, after the amount handed over. The split was started with the
// total; the dialog closes by itself once the means add up to it, or with
// Cancela, which leaves the split incomplete.
class TFRMVALORSHOP : public cashregister::SplitDialog {
    Q_OBJECT
public:
    TFRMVALORSHOP(ShopPayment& split, const ShopOffer& offer, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void tickClicked(Means m, bool on) override;
    void confirmClicked(Means m) override;

private:
    static const QList<MeansBox>& shopBoxes();
    void receivedEnter() override;
    void receivedTaken();

    ShopPayment& pay_;
};

} // namespace qv::shop
