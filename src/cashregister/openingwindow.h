#pragma once
#include "cashregister/cashwindow.h"
#include "platform/ui/fieldchain.h"
#include "platform/ui/firstshow.h"
#include "platform/ui/forward.h"

namespace qv::cashregister {

// "Abertura de Operador": puts an operator in charge of this workstation's
// drawer for a cash day.
class TFRMSUBABERTURADEOPERADOR : public CashWindow {
    Q_OBJECT
public:
    explicit TFRMSUBABERTURADEOPERADOR(ui::WindowContext& context);

    void BBNCONFIRMAClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FormCreate();
    void FormShow();
    void chooseOperator();
    // A key on the operator list: the arrows move within it, typed keys are dropped.
    ui::FieldChain::Key operatorKey(const QKeyEvent& key);
    void EDTDATAABERTURAKeyPress();
    bool reductionAllowsOpening();
    void afterCommit(const QString& code);

    QComboBox* operators_;
    QLineEdit* date_;
    QLabel* balanceLabel_;
    QPushButton* confirm_;
    Money balance_;
    ui::FirstShow firstShow_;
    ui::FieldChain chain_ { *this };
};

} // namespace qv::cashregister
