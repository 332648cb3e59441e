#pragma once
#include "cashregister/cashday.h"
#include "cashregister/cashwindow.h"
#include "platform/ui/forward.h"

#include <functional>

namespace qv::cashregister {

// Set by the operator closing when it is confirmed and cleared only when its
// hand-over is cancelled; the member window keeps its receipts button off
// while it is set.
bool& operatorClosingConfirmed();

// The itemised operator-closing report; simulated: the title says so.
// Unset: not offered.
std::function<void(db::Connection& c, QWidget* owner, bool simulated)>& itemisedClosingReport();

// "Sangria de Fechamento de Operador": how much cash the operator hands over;
// cheques, cards, recurring charges and pending debts go whole.
class TFRMVALOROPERADOR : public QDialog {
    Q_OBJECT
public:
    TFRMVALOROPERADOR(const CashRow& row, QWidget* parent);
    HandOver handOver() const { return handOver_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<Money> cashTyped(bool emptyIsZero);
    void amountEnter();
    void BBNCONFIRMAClick();
    void showRemaining(const Money& cash);

    CashRow row_;
    Money available_;
    HandOver handOver_;
    QCheckBox* cashBox_;
    QLineEdit* amount_;
    QLabel* cashLabel_;
    QLabel* drawerLabel_;
    QLabel* totalLabel_;
    QPushButton* confirm_;
};

// "Fechamento de Operador": the turn's totals, the hand-over, the closing
// report, and the user change when the window is left.
class TFRMSUBFECHAMENTODEOPERADOR : public CashWindow {
    Q_OBJECT
public:
    explicit TFRMSUBFECHAMENTODEOPERADOR(ui::WindowContext& context);

    void BBNCONFIRMAClick();
    bool closed() const { return closed_; }
    // The hand-over asked of the user; tests answer it.
    static std::function<std::optional<HandOver>(const CashRow& row, QWidget* owner)>& askHandOver();

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool FormShow();
    void refresh();
    void askToPrintUpdates();
    void showUpdatesPanel(bool up);

    std::optional<CashRow> row_;
    QHash<QString, QLabel*> amounts_;
    QFrame* updatesPanel_;
    QTableWidget* updatesGrid_;
    QPushButton* confirm_;
    QPushButton* leave_;
    QPushButton* help_;
    QToolButton* simulate_;
    QLabel* reversalCaption_;
    bool closed_ = false;
};

} // namespace qv::cashregister
