#pragma once
#include "cashregister/paymentsplit.h"

namespace qv::shop {

using cashregister::Field;
using cashregister::Means;
using cashregister::Outcome;
using cashregister::Refusal;

// How a shop sale's total is paid: the amount handed over first (which gives
// the change), then cash, up to 30 cheques, one card part in instalments and
// a pending debt of the member tied to the sale, within the limit one sale
// may leave. The payment dialog drives it; the posting reads it.
class ShopPayment : public cashregister::PaymentSplit {
public:
    ShopPayment();

    // A new split of the sale's total on that cash day.
    void start(const Money& total, const QDate& cashDay, const Money& pendingLimit);

    Money received() const { return received_; }
    Money change() const { return received_ - total(); }
    bool receivedTaken() const { return receivedTaken_; }
    // Enter (or a double click) in the amount received.
    Outcome takeReceived(const QString& text);
    // What a click on a box says of the amount received as it stands: below
    // the total it warns, and the click goes on all the same.
    Outcome receivedWarning(const QString& text) const;
    // A box ticked.
    Outcome tick(Means m) { return open(m); }
    void untick(Means m);
    void abandon() override;

    // One cheque stored and allocated; the panel stays open for the next
    // until the total is reached.
    Outcome confirmCheque(const cashregister::TypedCheque& cheque) { return confirmTypedCheque(cheque, cashDay_); }
    // The cheques stored, in entry order.
    const QList<cashregister::ListedCheque>& CHEQUES_SHOP() const { return cheques(); }

    struct CardEntry {
        QString line; // the operator's line; its first two characters are the code
        QString number;
        QString value;
        QString instalments;
    };
    Outcome confirmCard(const CardEntry& card);

    // The pending debt, with its description.
    Outcome confirmPending(const QString& description, const QString& value)
    {
        return confirmPendingPart(description, value, description_);
    }

    // What the posting writes besides the parts.
    QDate cashDay() const { return cashDay_; }
    QString cardCode() const { return cardCode_; }
    QString cardNumber() const { return cardNumber_; }
    int instalments() const { return instalments_; }
    QString description() const { return description_; }

private:
    QDate cashDay_;
    Money received_;
    bool receivedTaken_ = false;
    QString cardCode_, cardNumber_;
    int instalments_ = 1;
    QString description_;
};

} // namespace qv::shop
