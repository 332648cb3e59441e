#pragma once
#include "cashregister/cashwindow.h"
#include "gateway/gatewaysync.h"
#include "platform/ui/forward.h"

#include <QDialog>

namespace qv::gateway {

// "Integração de pagamentos Recorrente": the synchronisation with the payment
// gateway over a period of days, by hand or right after the day's opening.
// One run per showing.
class TFRMINTREGRACAOGALAXPAY : public QDialog {
    Q_OBJECT
public:
    explicit TFRMINTREGRACAOGALAXPAY(db::Connection& db);
    // False when the tables could not be opened: the window was told so and
    // is not to be shown.
    bool opened() const { return opened_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void confirm();

    db::Connection& db_;
    bool opened_ = false;
    bool automatic_ = false;
    ui::PeriodEdits* period_ = nullptr;
    cashregister::ReceptionistEntry receptionist_;
    QProgressBar* progress_;
    QLabel* finished_;
    QLabel* untold_; // the transactions heard whose card row could not be told
    QPushButton* confirm_;
    QPushButton* back_;
    QTimer* timer_;
};

} // namespace qv::gateway
