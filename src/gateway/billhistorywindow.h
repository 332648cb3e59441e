#pragma once
#include "platform/db/forward.h"
#include "platform/net/galaxpay.h"
#include "platform/ui/forward.h"

#include <QDialog>

namespace qv::gateway {

// "Histórico Recorrente": the member's bills at the payment gateway and the
// transactions of the one chosen, whether it was taken into the receipts
// here, and for one that was not, its cancellation at the gateway or its
// integration into the receipts from a competence month.
class TFRMHISTORICOGALAXPAY : public QDialog {
    Q_OBJECT
public:
    // The window for the member of the status window; none, told, when a
    // table cannot be read or the bills cannot be fetched.
    static TFRMHISTORICOGALAXPAY* open(db::Connection& c, QWidget* parent = nullptr);

    // Historico_GalaxPay: the bills fetched again, the last one chosen.
    // False after a lost connection, which closes the window.
    bool Historico_GalaxPay();
    // The bill of that row chosen: its transactions and whether it is here.
    bool chooseBill(int row);
    // The member's calls to the service whose outcome was left open asked
    // for again, and those still open listed; false after a failure told.
    bool settleJournal();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    TFRMHISTORICOGALAXPAY(db::Connection& c, QWidget* parent);
    void competenceEnter();
    void BBNCANCELAPGTOClick();
    void BBNINTEGRACAOClick();
    // A lost connection: told, and the window closes.
    bool lost(const net::galaxpay::Outcome& o);

    db::Connection& db_;
    net::galaxpay::Client client_;
    QString matricula_;
    QList<net::galaxpay::Row> bills_;
    QList<net::galaxpay::Row> transactions_; // of the bill chosen
    int chosen_ = -1;
    QTableView* billsGrid_;
    QStandardItemModel* billsModel_ = nullptr;
    QTableView* transactionsGrid_;
    QStandardItemModel* transactionsModel_ = nullptr;
    QWidget* pending_; // the label and grid of the calls still open
    QTableView* pendingGrid_;
    QStandardItemModel* pendingModel_ = nullptr;
    QToolButton* integrated_;
    QToolButton* notIntegrated_;
    QGroupBox* competence_;
    QLineEdit* monthYear_;
};

void registerHistoryWindow(ui::FunctionWindows& windows);

} // namespace qv::gateway
