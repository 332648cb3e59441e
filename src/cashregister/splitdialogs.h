#pragma once
#include "cashregister/paymentsplit.h"
#include "platform/db/forward.h"
#include "platform/ui/fieldchain.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <QHash>
#include <functional>

namespace qv::cashregister {

// The money edit of the payment dialogs: digits, full stops and one comma,
// at most `chars` typed, while an amount the dialog writes there in the money
// mask shows whole; a text grown past 13 characters is told as "Dado
// INCORRETO !" with the detail `guardDetail` gives, and cleared. Enter is the
// dialog's own.
QLineEdit* moneyEdit(QWidget* parent, const char* name, int chars, std::function<QString()> guardDetail);

// What the split dialogs share: the means with their boxes and labels, one
// panel per means of which one is open at a time, the money keys of every
// amount field, and the dialog's Cancela; for the dialogs that take a
// received amount, that amount with its change and the cash and cheque
// panels. The split itself is the posting window's; the dialog closes as
// soon as it is complete.
class SplitDialog : public QDialog {
    Q_OBJECT
protected:
    // A means' box in the group box: its caption and the names of the box and its amount label.
    struct MeansBox {
        Means means;
        const char* caption;
        const char* box;
        const char* label;
    };
    // The three means of the cash windows.
    static const QList<MeansBox>& cashBoxes();

    SplitDialog(PaymentSplit& split, const QString& windowClass, const QString& caption, QWidget* parent,
        const QList<MeansBox>& boxes = cashBoxes());

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The amount received under the total, a panel over it once taken, and the change.
    void addReceived(const QString& receivedCaption, const QString& changeCaption, const char* name, const char* panel, int chars,
        const Money& received);
    // The received amount taken: shown in the money mask over its field, with the change.
    void showReceived(const Money& received, const Money& change);
    // Enter or a double click in the received amount.
    virtual void receivedEnter() { }
    void addCashPanel();
    // The cheque panel: due date, bank, agency, number and value; returns its grid.
    QGridLayout* addChequePanel(const QString& valueCaption);
    void clearCheque();
    // A field that must not be empty: false when it is, told with that detail.
    bool filled(QLineEdit* field, const QString& detail, Field kind);
    // Enter in a field that must not be empty: on to the next one, or refused with that detail.
    void required(QLineEdit* field, const QString& detail, Field kind, QWidget* next);

    // A money field: digits and one comma, at most `chars` typed, refused past 13.
    QLineEdit* moneyEdit(QWidget* parent, const char* name, int chars);
    QLineEdit* edit(QWidget* parent, const char* name, int chars);
    QLabel* amountLabel(const char* name);
    // The panel of a means, with its confirm and cancel buttons; returns its grid.
    QGridLayout* addPanel(Means m, const char* panel, const char* confirm, const char* cancel);
    QLineEdit*& valueEdit(Means m) { return values_[int(m)]; }

    // The refusal told; the field cleared, or reset to the remaining amount, and focused.
    void tell(const Outcome& refused);
    virtual QLineEdit* fieldOf(Field f);

    // A means ticked or unticked by the user.
    virtual void tickClicked(Means m, bool on) = 0;
    // The panel's confirm button.
    virtual void confirmClicked(Means m) = 0;
    // Enter in a field of this dialog; false when it is not one it handles.
    virtual bool enterIn(QLineEdit* field);
    // The part typed in the open panel, on Enter: checked, rewritten, then confirmed.
    void enterValue(Means m);

    void openPanel(Means m);
    // The open means confirmed or cancelled: its panel hidden, the means free again.
    void closePanel(Means m);
    // After a confirmed part: the labels, and the dialog closes once all is allocated.
    void confirmed(Means m);
    // Each means' part and what is allocated.
    virtual void showAmounts();

    // The dialogs that list cheques one by one beside card and pending parts:
    // how their split confirms each means, and the cheque panel after a
    // cheque while some remains: the next one proposed from the last (its
    // value focused), or, without `nextCheque`, the due date kept, the rest
    // cleared and the due date focused.
    struct ListedMeans {
        std::function<Outcome(const TypedCheque&)> confirmCheque;
        std::function<Outcome(Means)> confirmCard; // the dialog's card fields of that means
        std::function<Outcome(const QString& description, const QString& value)> confirmPending;
        std::function<TypedCheque()> nextCheque;
    };
    // A panel's confirm button in those dialogs.
    void confirmListed(Means m, const ListedMeans& l);
    // The cheque panel showing a cheque, its value the remaining amount.
    void showCheque(const TypedCheque& c);

    QCheckBox* box(Means m) const { return boxes_[int(m)]; }
    QLabel* partLabel(Means m) const { return labels_[int(m)]; }

    PaymentSplit& split_;
    QGridLayout* head_; // the summary above the means
    QGroupBox* means_;
    QGridLayout* meansGrid_;
    QLabel* totalLabel_;
    QLabel* balanceLabel_;
    QPushButton* cancel_;
    QString changeGuard_; // the detail of a field grown past 13 characters
    // How a cheque's fields are refused: the due date's detail and whether
    // the typed date stays, the agency's and the number's details.
    struct ChequeDetails {
        QString dueDate;
        bool keepDueDate;
        QString agency;
        QString number;
    };
    ChequeDetails chequeDetails_;
    // The card panel of the dialogs with one card part in instalments: the
    // number's detail when empty, whether Enter on the operator list goes on
    // to the number as any typed key does, the part's check (told) and the
    // instalments' refusal.
    struct CardDetails {
        QString number;
        bool enterOnList = false;
        std::function<bool(QLineEdit& value)> valueTaken;
        std::function<Outcome(QLineEdit& instalments)> badInstalments;
    };
    CardDetails cardDetails_;
    QLineEdit* received_ = nullptr;
    QLabel* receivedPanel_ = nullptr;
    QLabel* changeLabel_ = nullptr;
    QLineEdit* due_ = nullptr;
    QLineEdit* bank_ = nullptr;
    QLineEdit* agency_ = nullptr;
    QLineEdit* chequeNumber_ = nullptr;
    QLabel* chequeCount_ = nullptr; // the cheques listed, in the dialogs that list them
    QLineEdit* description_ = nullptr; // the pending part's description
    QComboBox* cards_ = nullptr;
    QLineEdit* cardNumber_ = nullptr;
    QLineEdit* instalments_ = nullptr;

private:
    void listedChequeConfirmed(const Outcome& refused, const ListedMeans& l);
    // The fields by Enter, as the dialog has made them.
    ui::FieldChain& chain();

    ui::FieldChain chain_ { *this };
    bool chained_ = false;

    QCheckBox* boxes_[kMeansCount] {};
    QLabel* labels_[kMeansCount] {};
    QFrame* panels_[kMeansCount] {};
    QLineEdit* values_[kMeansCount] {};
    QWidget* panelArea_;
    QGridLayout* panelGrid_;
};

// "Suprimento": the received amount, then cash, one cheque and a card part in
// instalments.
class TFRMVALORSUPRIMENTO : public SplitDialog {
    Q_OBJECT
public:
    // The split was started with the total and the cash day.
    TFRMVALORSUPRIMENTO(SupplySplit& split, db::Connection& c, QWidget* parent);

protected:
    // A dialog of the same form under other names: its class and caption, the
    // received amount's edit (with its length) and the panel shown over it.
    struct Form {
        QString windowClass, caption;
        const char* received;
        const char* receivedPanel;
        int receivedChars;
    };
    TFRMVALORSUPRIMENTO(SupplySplit& split, db::Connection& c, const Form& form, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    void tickClicked(Means m, bool on) override;
    void confirmClicked(Means m) override;

    void receivedEnter() override;
    void receivedTaken();
    SupplySplit::Cheque typedCheque();

    SupplySplit& supply_;
    db::Connection& db_;
};

// "Sangria": cash, cheque and card, each at most what the register holds.
class TFRMVALORSANGRIA : public SplitDialog {
    Q_OBJECT
public:
    // The split was started with the total and the register's amounts.
    TFRMVALORSANGRIA(WithdrawalSplit& split, QWidget* parent);

protected:
    void tickClicked(Means m, bool on) override;
    void confirmClicked(Means m) override;
    void showAmounts() override;

private:
    WithdrawalSplit& withdrawal_;
};

} // namespace qv::cashregister
