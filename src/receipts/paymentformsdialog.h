#pragma once
#include "cashregister/splitdialogs.h"
#include "platform/ui/forward.h"
#include "receipts/paymentforms.h"

namespace qv::receipts {

// "Forma de Recebimentos": how the member pays the receipt's total. The split
// was started with the total; the dialog closes by itself once the means add
// up to it, or with Cancela, which leaves nothing handed over.
class TFRMFORMARECEBIMENTOS : public cashregister::SplitDialog {
    Q_OBJECT
public:
    TFRMFORMARECEBIMENTOS(PaymentForms& split, const PaymentOffer& offer, bool includesDependants, QWidget* parent);

protected:
    // A dialog of the same form under another name: its class and caption,
    // and whether it offers the recurring card.
    struct Form {
        QString windowClass, caption;
        bool recurring = true;
    };
    TFRMFORMARECEBIMENTOS(
        PaymentForms& split, const PaymentOffer& offer, const Form& form, bool includesDependants, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void tickClicked(Means m, bool on) override;
    void confirmClicked(Means m) override;
    bool enterIn(QLineEdit* field) override;
    QLineEdit* fieldOf(Field f) override;
    void showAmounts() override;

private:
    static const QList<MeansBox>& formBoxes();
    void receivedEnter() override;
    void receivedAccepted();
    void recurringClicked(bool on);
    void focusNextFree(QCheckBox* booked);
    QComboBox* cardList(Means m) const { return m == Means::Card ? credit_ : debit_; }
    QLineEdit* cardNumber(Means m) const { return m == Means::Card ? creditNumber_ : debitNumber_; }
    QLineEdit* instalments(Means m) const { return m == Means::Card ? creditInstalments_ : debitInstalments_; }

    PaymentForms& forms_;
    QComboBox* credit_;
    QLineEdit* creditNumber_;
    QLineEdit* creditInstalments_;
    QComboBox* debit_;
    QLineEdit* debitNumber_;
    QLineEdit* debitInstalments_;
    QList<QPushButton*> confirmOnAnyKey_;
    QCheckBox* recurring_ = nullptr;
    QLabel* recurringAmount_ = nullptr;
    RecurringRequest recurringRequest_;
};

} // namespace qv::receipts
