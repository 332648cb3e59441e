#pragma once
#include "cashregister/cardschedule.h"
#include "cashregister/paymentsplit.h"
#include "receipts/recurringcard.h"

#include <QStringList>
#include <array>

namespace qv::settingsdata {
class ParameterRow;
}

namespace qv::receipts {

struct ReceiptInProgress;

using cashregister::Field;
using cashregister::ListedCheque;
using cashregister::Means;
using cashregister::Outcome;
using cashregister::Refusal;

// How a receipt's total is paid: the amount handed over (never below the
// total, fixed once accepted) and the change, then cash, up to 30 cheques,
// credit card and debit card in instalments, and a pending debt within the
// academy's limit. The payment-forms dialog drives it; the posting reads it.
class PaymentForms : public cashregister::PaymentSplit {
public:
    PaymentForms();

    // A new split of the receipt's total on that cash day, with the ceiling of a pending debt.
    void start(const Money& total, const QDate& cashDay, const Money& pendingLimit);

    // The amount handed over: the total until accepted, 0 once abandoned.
    Money received() const { return received_; }
    Money change() const { return received_ - total(); }
    bool accepted() const { return accepted_; }
    // Enter (or a double click) in the amount received. Once accepted the
    // amount stays as it is, so nothing booked is thrown away.
    Outcome accept(const QString& receivedText);
    // A means ticked: the amount received is accepted first, and no means
    // opens before it is.
    Outcome tick(Means m, const QString& receivedText);
    void untick(Means m);
    void abandon() override;

    using ChequeEntry = cashregister::TypedCheque;
    // One cheque confirmed: stored and allocated; the cheque panel stays open
    // for the next one until the total is reached.
    Outcome confirmCheque(const ChequeEntry& cheque);
    // What the panel proposes after a stored cheque: 30 days later, the number
    // plus one, the same bank and agency, the amount still to receive.
    ChequeEntry nextCheque() const;

    struct CardEntry {
        QString line; // the operator's line; its first two characters are the code
        QString number;
        QString value;
        QString instalments;
    };
    // The credit (Means::Card) or debit card part.
    Outcome confirmCard(Means m, const CardEntry& card);
    // Instalments other than 1 to 24: the field cleared, or kept as typed.
    static Refusal badInstalments(bool clear);

    // The pending debt, with its description.
    Outcome confirmPending(const QString& description, const QString& value);

    // The recurring card: ticked (the amount received accepted first), then
    // booked by its dialog or cancelled there; unticking a booked one gives
    // its part back and drops the prepared bill with it.
    Outcome tickRecurring(const QString& receivedText);
    void bookRecurring(const RecurringBooking& booking);
    void cancelRecurring() { recurringOpen_ = false; }
    void untickRecurring();
    bool recurringOpen() const { return recurringOpen_; }
    const std::optional<RecurringBooking>& recurring() const { return recurring_; }
    Money recurringPart() const { return recurring_ ? recurring_->value : Money(); }

    // What the posting writes besides the parts.
    QDate cashDay() const { return cashDay_; }
    QString cardCode(Means m) const { return cards_[index(m)].code; }
    QString cardNumber(Means m) const { return cards_[index(m)].number; }
    int instalments(Means m) const { return cards_[index(m)].instalments; }
    QString description() const { return description_; }

    // The split copied into the receipt in progress for the posting.
    void handOver(ReceiptInProgress& r) const;

private:
    struct Card {
        QString code, number;
        int instalments = 1;
    };
    QDate cashDay_;
    Money received_;
    bool accepted_ = false;
    std::array<Card, cashregister::kMeansCount> cards_ {};
    QString description_;
    std::optional<RecurringBooking> recurring_;
    bool recurringOpen_ = false;
};

// What the dialog offers, read when it opens.
struct PaymentOffer {
    QStringList creditLines, debitLines; // "07 - VISA"
    bool pending = true;
    Money pendingLimit;
    // The recurring card: offered when the academy has a gateway id and the
    // gateway's dialog is there; what that dialog is told of the receipt.
    bool recurring = false;
    RecurringRequest recurringRequest;
};
// The operators of that kind ("C" credit, "D" debit, exactly), the recurring charge's never.
QStringList cardLines(const QList<cashregister::CardOperator>& operators, const QString& kind);
// A pending debt is refused only to a user whose right is not "Não" exactly on a fiscal printer.
bool pendingOffered(const QString& right, int printerType);
// The operators, the user's right and the limit as this desk has them. Throws db::DbError.
PaymentOffer paymentOffer(db::Connection& c, const settingsdata::ParameterRow& sacvar2);

} // namespace qv::receipts
