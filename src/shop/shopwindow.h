#pragma once
#include "cashregister/cashwindow.h"
#include "members/forward.h"
#include "platform/ui/fieldchain.h"
#include "platform/ui/forward.h"
#include "shop/shoppayment.h"
#include "shop/shopposting.h"
#include "shop/shopsale.h"

#include <functional>
#include <memory>

namespace qv::settingsdata {
class ParameterRow;
}

namespace qv::shop {

struct ShopOffer;

// "Shop": the counter sale of products at a cash desk. Products by code or
// from the list, a quantity each, a discount on the last line, a member tied
// to the sale and a message for the receipt; Confirma asks how it is paid and
// posts it.
class TFRMSHOP : public cashregister::CashWindow {
    Q_OBJECT
public:
    explicit TFRMSHOP(ui::WindowContext& context);
    ~TFRMSHOP() override;

    // The payment dialog, run modally; tests answer it.
    static std::function<void(ShopPayment& split, const ShopOffer& offer, QWidget* owner)>& askPayment();
    // The receipt's print; IMPRIME_VENDA_SHOP unless a test replaces it.
    static std::function<bool(const printing::ShopSale&)>& printReceipt();

    bool FormShow();
    const ShopSale& sale() const { return sale_; }
    const ShopPayment& payment() const { return PAGAMENTO_SHOP; }

    void EDTRECEPCIONISTAEnter();
    void EDTCODIGOEnter();
    void EDTQUANTIDADEEnter();
    void DBGPRODUTOSPick();
    void BBNDESCONTOClick();
    void BBNCONFIRMADESCONTOClick();
    void BBNALUNOClick();
    void memberChosen(const QString& matricula);
    void BBNRETORNAALUNOClick();
    void BBNCANCELAALUNOClick();
    void BBNMENSAGEMClick();
    void BBNCONFIRMAClick();
    void BBNCANCELAClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildProductBox();
    void buildPanels();
    void chainFields();
    // Enter on the discount: a figure, then the panel's Confirma.
    void discountEnter();
    // A key on the product list, the member list or the member search; true when taken.
    bool listKey(QObject* watched, QKeyEvent& key);
    void loadProducts();
    // The product of the code typed among those the list shows; told and
    // cleared when none.
    std::optional<Product> typedProduct();
    void showSale();
    void clearEntry();
    void readyForNextSale();
    void setButtons(bool enabled);
    bool zeroStockRefused() const;
    void refuse(const ShopRefusal& r, QLineEdit* clear, QLineEdit* focus);
    void MOSTRA_FOTO(const QString& matricula);

    std::unique_ptr<settingsdata::ParameterRow> sacvar_, sacvar2_;
    GroupFilter filter_;
    ShopSale sale_;
    ShopPayment PAGAMENTO_SHOP;
    cashregister::ReceptionistEntry receptionist_;
    ui::FieldChain chain_ { *this };

    QFrame* productBox_;
    QLineEdit* code_;
    QLineEdit* quantity_;
    QLabel* description_;
    QLabel* price_;
    QLabel* subtotal_;
    QListWidget* lines_;
    QTableWidget* products_;
    QRadioButton* byCode_;
    QRadioButton* byName_;
    QPushButton* discount_;
    QPushButton* member_;
    QPushButton* message_;
    QPushButton* confirm_;
    QPushButton* cancel_;
    QPushButton* leave_;
    QLabel* memberLabel_;

    QFrame* discountPanel_;
    QLabel* discountUnit_;
    QLineEdit* discountValue_;

    QFrame* memberPanel_;
    members::MemberSearchPanel* search_;
    members::MemberListGrid* grid_;
    QLabel* memberText_;
    QLabel* photo_;

    QFrame* messagePanel_;
    QLineEdit* messageEdit_;
};

void registerWindows(ui::FunctionWindows& windows);

} // namespace qv::shop
