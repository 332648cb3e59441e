#pragma once
#include "cashregister/cashwindow.h"
#include "platform/ui/forward.h"
#include "reversals/reversalwidgets.h"
#include "reversals/shopreversal.h"

#include <functional>

namespace qv::reversals {

// "Reemissão / Estorno Shop": the shop sales listed, one chosen, printed
// again or reversed. The desk lists its open register's day; the back office
// every earlier day.
class ShopReversalWindow : public cashregister::CashWindow {
    Q_OBJECT
public:
    bool ABRE_TABELAS();
    // The sale list rebuilt, on its first row.
    void VENDAS_SHOP();
    // The grid's current row chosen; false after "Nenhum valor a ser ESTORNADO !".
    bool DBSHOPDblClick();
    void BBNCANCELAClick();
    void BBNCONFIRMAClick();
    void BBNREEMISSAOClick();

    // The voucher's printing, for tests.
    std::function<bool(const printing::ShopSale&)> printVoucher;

    const QList<ListedShopSale>& sales() const { return sales_; }
    QTableWidget* grid() const { return grid_; }

protected:
    ShopReversalWindow(ui::WindowContext& context, ShopSaleReversal::Desk where, const QString& windowClass, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    bool backOffice() const { return where_ == ShopSaleReversal::Desk::BackOffice; }
    // The receptionist typed again, when the cash is kept per receptionist.
    bool receptionistCheck();
    void acceptReceptionist();
    void chosen(bool on);
    ShopSaleReversal posting(int row);
    // The grid's rows from this one of sales_ on.
    void showSales(int from);
    // The back office's next page of sales added; false when none was.
    bool fetchMoreSales();

    ShopSaleReversal::Desk where_;
    bool opened_ = false;
    QDate registerDay_;
    QString operador_;
    bool registerClosed_ = false;
    QList<ListedShopSale> sales_;
    bool allRead_ = true;
    bool fetching_ = false;
    int chosen_ = -1;
    cashregister::ReceptionistEntry receptionist_;
    QTableWidget* grid_ = nullptr;
    ReversalButtons buttons_;
};

// At the desk, for the open register's sales of its operator.
class TFRMESTORNOSHOP final : public ShopReversalWindow {
    Q_OBJECT
public:
    explicit TFRMESTORNOSHOP(ui::WindowContext& context, QWidget* parent = nullptr);
};

// In the back office, for the earlier days' sales of every workstation.
class TFRMREESTORNOSHOP final : public ShopReversalWindow {
    Q_OBJECT
public:
    explicit TFRMREESTORNOSHOP(ui::WindowContext& context, QWidget* parent = nullptr);
};

void registerShopReversalWindows(ui::FunctionWindows& windows);

} // namespace qv::reversals
