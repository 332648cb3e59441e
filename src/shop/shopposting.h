#pragma once
#include "core/money.h"
#include "platform/db/posting.h"
#include "printing/saledocuments.h"
#include "shop/shoppayment.h"
#include "shop/shopsale.h"

#include <functional>

// The posting of a shop sale: its receipt number, the member's pending debt,
// the register's totals, a payment-form and a day-total row per means, the
// stock and one sale row per line with the sale's commission, and the
// ledger, in one transaction; the receipt printed after the commit.

namespace qv::shop {

// The sale's commission: a percentage of the total (to 1/10000, halves to
// even) when the setting says so, otherwise the rate itself per sale.
Money Comissao(bool percent, const Money& total, double rate);

// Who served, as a shop voucher names him: the receptionist when the cash is
// kept per receptionist, else the operator; code, " - " and name.
QString servingText(db::Connection& c, bool perReceptionist, const QString& receptionistCode, const QString& receptionistName,
    const QString& operador);
// What every shop voucher prints besides its sale, under that title: the
// academy, who served, the user, the printer and NUMERO_CUPOM_ATUAL.
printing::ShopSale shopVoucher(const QString& serving, const QString& title);
// The member as a voucher names him: number, "-" and name, unaccented.
QString voucherMember(const QString& matricula, const QString& name);

class SalePosting {
public:
    SalePosting(db::Connection& c, const ShopSale& sale, const ShopPayment& payment);

    // The receipt's print; IMPRIME_VENDA_SHOP unless replaced.
    std::function<bool(const printing::ShopSale&)> print;

    // The transaction; its end is the window's to tell.
    db::PostingEnd post();
    // Refused because a line's stock went below its quantity since the line
    // was typed (sales without stock refused): the sale may be mended.
    bool stockShort() const { return stockShort_; }
    // After the commit: the receipt. Not printed, "Impressora com problema !"
    // comes back to be told; the sale stays posted.
    db::Told printAfterCommit();

    // What the receipt prints.
    printing::ShopSale receipt() const;
    int number() const { return number_; }

private:
    bool posting(db::Posting& p);

    db::Connection& db_;
    const ShopSale& sale_;
    const ShopPayment& pay_;
    bool perReceptionist_ = false;
    bool stockShort_ = false;
    int number_ = 0;
};

} // namespace qv::shop
