#pragma once
#include "cashregister/cashmovement.h"
#include "cashregister/cashwindow.h"
#include "platform/ui/fieldchain.h"
#include "platform/ui/forward.h"

#include <functional>

namespace qv::cashregister {

// What the supply and withdrawal windows share: the receptionist, the value
// and the description, the operator and the cash day, and the posting with
// its split; each window gives its words, its description field and its split.
class CashMovementWindow : public CashWindow {
    Q_OBJECT
public:
    void BBNCONFIRMAClick();

protected:
    CashMovementWindow(ui::WindowContext& context, const QString& windowClass, const QString& caption, const QString& group);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Builds the window once the description field is made.
    void build(QWidget* description);
    bool FormShow(const QList<QPair<QString, QString>>& tables);

    virtual QString description() const = 0;
    virtual void clearDescription() = 0;
    // The value's refusal: the detail of "Dado INCORRETO !".
    virtual QString zeroValue() const = 0;
    // The split and the posting; false when the split was cancelled.
    virtual bool splitValue(const Money& value) = 0;
    virtual db::PostingResult post(const CashMovement& movement) = 0;

    QLineEdit* value_;
    QWidget* description_;
    QPushButton* confirm_;
    QPushButton* leave_;
    QPushButton* help_;

private:
    void chainFields();
    void receptionistEnter();
    std::optional<Money> checkedValue();
    // The description typed; else told, cleared and focused.
    bool described();
    void ready();

    ReceptionistEntry receptionist_;
    QLabel* operator_;
    QLabel* day_;
    QString group_;
    ui::FieldChain chain_ { *this };
};

// "Suprimento de Caixa": money put into the register.
class TFRMSUPRIMENTODECAIXA : public CashMovementWindow {
    Q_OBJECT
public:
    explicit TFRMSUPRIMENTODECAIXA(ui::WindowContext& context);
    // The split dialog, run modally; tests answer it.
    static std::function<void(SupplySplit& split, db::Connection& c, QWidget* owner)>& askSplit();
    const SupplySplit& split() const { return split_; }

protected:
    QString description() const override;
    void clearDescription() override;
    QString zeroValue() const override { return QStringLiteral("Valor do Suprimento não pode ZERO (0)"); }
    bool splitValue(const Money& value) override;
    db::PostingResult post(const CashMovement& movement) override;

private:
    QLineEdit* text_;
    SupplySplit split_;
    bool splitUsed_ = false;
    Money total_;
};

// "Sangria de Caixa": money taken out, always split by means.
class TFRMSANGRIADECAIXA : public CashMovementWindow {
    Q_OBJECT
public:
    explicit TFRMSANGRIADECAIXA(ui::WindowContext& context);
    static std::function<void(WithdrawalSplit& split, QWidget* owner)>& askSplit();

protected:
    QString description() const override;
    void clearDescription() override;
    QString zeroValue() const override { return QStringLiteral("Valor do Sangria não pode ZERO (0) !"); }
    bool splitValue(const Money& value) override;
    db::PostingResult post(const CashMovement& movement) override;

private:
    QComboBox* list_;
    WithdrawalSplit split_;
};

} // namespace qv::cashregister
