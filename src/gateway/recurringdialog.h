#pragma once
#include "gateway/recurringcharge.h"
#include "platform/ui/forward.h"

#include <QDialog>

namespace qv::gateway {

// "Recorrente": the recurring card of a receipt, over the payment-forms
// dialog. It makes the member a customer of the payment service, takes the
// operator, brand, kind of charge, amount, instalments, first date and card,
// and prepares the bill the receipt's posting creates.
class TFRMRECORRENTE : public QDialog {
    Q_OBJECT
public:
    TFRMRECORRENTE(const receipts::RecurringRequest& request, net::galaxpay::Account account, QWidget* parent);

    // The opening's calls; false when the dialog is over before it is shown
    // (the connection lost, or the lists refused).
    bool start();
    // The booking once confirmed.
    const std::optional<receipts::RecurringBooking>& booking() const { return booking_; }

    // Opens the dialog modally for the payment-forms dialog.
    static std::optional<receipts::RecurringBooking> run(const receipts::RecurringRequest& request, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSituation();
    void customerDone(RecurringCharge::Step step, bool incluir);
    void focusAfterCustomer();
    void kindChosen();
    void lists(RecurringCharge::Lists outcome);
    bool amountRead();
    bool instalmentsEnter();
    void confirm();
    void tell(const Told& told);
    QLineEdit* fieldOf(RecurringCharge::Field f) const;
    bool enterIn(QObject* watched);

    RecurringCharge charge_;
    std::optional<receipts::RecurringBooking> booking_;
    QLabel* situation_;
    QPushButton* incluir_;
    QPushButton* alterar_;
    QGroupBox* transaction_;
    QComboBox* kind_;
    QComboBox* operator_;
    QComboBox* brand_;
    QLineEdit* amount_;
    QLineEdit* instalments_;
    QCheckBox* indeterminate_;
    QLineEdit* firstCharge_;
    QLineEdit* number_;
    QLineEdit* holder_;
    QComboBox* month_;
    QComboBox* year_;
    QLineEdit* cvv_;
    QPushButton* confirm_;
    QPushButton* cancel_;
};

} // namespace qv::gateway
