#pragma once
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/db/posting.h"
#include "printing/saledocuments.h"
#include "reversals/receiptvoucher.h"
#include "reversals/samedayposting.h"

#include <QDate>
#include <QList>
#include <functional>
#include <optional>

// The reversal and re-issue of a shop sale, of the open cash day at the desk
// or of an earlier day in the back office. A sale is its workstation, number
// and day: a number table that wrapped gives a number again on another day.

namespace qv::reversals {

struct ShopSaleKey {
    int pdr = 0;
    int number = 0;
    QDate day;
    bool operator==(const ShopSaleKey&) const = default;
};

struct ListedShopSale {
    ShopSaleKey key;
    Money total; // the lines' price times quantity, less their discounts
};

// VENDAS_SHOP at the desk: the sales the operator rang up on the register's day.
QList<ListedShopSale> sameDayShopSales(db::Connection& c, const QDate& registerDay, const QString& operador);
// VENDAS_SHOP in the back office: every sale before the register's day, and
// that day's too once the register is closed. Throws db::DbError.
QList<ListedShopSale> earlierShopSales(db::Connection& c, const QDate& registerDay, bool registerClosed);
// The same list a page at a time, for a grid that reads only what it shows:
// the sales whose number follows afterNumber (none: from the first), about
// lines sale lines of them, a number's sales never split between two pages.
// atEnd when no sale follows. Throws db::DbError.
struct ShopSalesPage {
    QList<ListedShopSale> sales;
    bool atEnd = true;
};
inline constexpr int kShopSalesPageLines = 200;
ShopSalesPage earlierShopSalesPage(db::Connection& c, const QDate& registerDay, bool registerClosed,
    std::optional<int> afterNumber, int lines = kShopSalesPageLines);

// What a reversal or re-issue found of the sale.
struct ShopSaleContent {
    QString matricula;
    QList<printing::ShopSale::Item> items; // the lines whose product still exists
    Money cash, cheque, card, pending, total;
};

class ShopSaleReversal {
public:
    // Back office: the earlier day's sale, reversed under "RE" and dated with
    // the register's day, its register untouched. Desk: the open register's
    // sale of operador, taken out of that register.
    enum class Desk { SameDay, BackOffice };
    // operador is OPERADOR_ATUAL, the operator of this workstation's latest
    // register; registerDay its day.
    ShopSaleReversal(db::Connection& c, Desk where, const ShopSaleKey& sale, const QString& operador, const QDate& registerDay,
        ReversalDesk desk);

    // IMPRIME_VENDA_SHOP unless replaced.
    std::function<bool(const printing::ShopSale&)> print;

    // ESTORNO_RECEBIMENTOS: the whole reversal in one transaction, then the
    // voucher "ESTORNO SHOP"; every failure told.
    ReversalOutcome reverse();
    // The re-issue: a number and a ledger row, nothing else changed, then the
    // sale printed under "REEMISSAO SHOP".
    ReversalOutcome reissue();

    const ShopSaleContent& content() const { return sale_; }
    // The voucher of what was found, under that title.
    printing::ShopSale voucher(const QString& title) const;

private:
    bool reversal(db::Posting& p);
    // The sale's lines and payments read into sale_; with take, the stock
    // given back and the rows deleted.
    void readSale(db::Posting& p, bool take);
    void backOfficeDebt(db::Posting& p);
    QString where(const QString& dateColumn, const QString& numberColumn, bool withOperator) const;
    db::Params params() const;
    // The posting's steps, then the voucher titled so, naming the sale reversed.
    ReversalOutcome post(const std::function<bool(db::Posting&)>& steps, const QString& title, const QString& reversed);
    bool backOffice() const { return where_ == Desk::BackOffice; }

    db::Connection& c_;
    Desk where_;
    ShopSaleKey key_;
    QString operador_;
    QDate registerDay_;
    ReversalDesk desk_;
    ShopSaleContent sale_;
    QString memberName_;
    bool found_ = false; // the sale still had rows
};

} // namespace qv::reversals
