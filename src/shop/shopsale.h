#pragma once
#include "core/money.h"
#include "platform/db/connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::settingsdata {
class ParameterRow;
}

// The shop's sale in progress at a cash desk and the rules of its counter:
// product codes, the group filter of the product list, the stock checks, the
// lines with their sub-total, the discount of the last line and the member
// the sale is tied to. The shop window, its payment dialog and the posting
// share one ShopSale; nothing here knows a widget.

namespace qv::shop {

// Prices and totals as the shop shows them.
inline const QString kPriceMask = QStringLiteral("#,###,##0.00");

inline constexpr int kProductCodeChars = 13;
// A product code as typed, zero-filled to the register's width.
QString productCode(const QString& typed);

// A product as the counter reads it.
struct Product {
    QString codigo, descricao, grupo;
    double saldo = 0;
    Money precoVenda;
};

// The product groups the shop's list keeps out: the workstation's own four
// (FILTROLOCAL1..4) when any is filled, else the installation's (FILTRO1..4);
// none when all eight are empty. An empty value of the four in use hides the
// products without a group.
QStringList hiddenGroups(const settingsdata::ParameterRow& sacvar);
// The condition that keeps those groups out, on the column GRUPO, with its
// parameters; empty when nothing is hidden.
struct GroupFilter {
    QString condition; // "COALESCE(GRUPO, '') NOT IN (:MG1, ...)"
    QList<QPair<QString, QVariant>> params;
};
GroupFilter groupFilter(const QStringList& hidden);

// The product of that code among those the list shows. Throws db::DbError.
std::optional<Product> findProduct(db::Connection& c, const QString& code, const GroupFilter& filter);

// One line of the sale: the code and the description in one text, the
// quantity, the unit price when the line was added and the line's discount.
struct SaleLine {
    QString text; // 13-character code, a blank, the description
    int quantity = 0;
    Money unitPrice;
    Money discount;
    QString code() const { return text.left(kProductCodeChars); }
    // quantity x price, to 1/10000 with halves to even.
    Money gross() const;
};

// What a refused entry tells: "Dado INCORRETO !" (or the text given) and the detail.
struct ShopRefusal {
    QString text, detail;
    bool operator==(const ShopRefusal&) const = default;
};

// The sale in progress.
struct ShopSale {
    QList<SaleLine> ITENS_SHOP;
    Money SUBTOTAL_SHOP;
    QString MATRICULA_SHOP;
    QString memberName;
    QString receptionistCode, receptionistName; // RECEPCIONISTA_SHOP
    QString message; // at most 60 characters, printed on the receipt
    bool discountGiven = false; // the last line took its discount
    QStringList list; // what LBPRODUTOS shows

    // Empty: no lines, no member, no discount; the receptionist stays.
    void clear();
    int count() const { return int(ITENS_SHOP.size()); }

    // A product's stock check on entering its code (with sales without
    // stock refused): the refusal, or none.
    static std::optional<ShopRefusal> codeRefusal(const Product& p, bool zeroStockRefused);
    // The quantity typed for that product: refused when empty or 0, or, with
    // sales without stock refused, when this sale's lines of the product and
    // this quantity together exceed its stock.
    std::optional<ShopRefusal> quantityRefusal(const Product& p, const QString& typed, bool zeroStockRefused) const;
    // Appends a line of that product and quantity at its price.
    void addLine(const Product& p, int quantity);

    // The discount of the last line typed as a percentage or an amount, to
    // the cent (halves to even); refused when it is not below the line's value.
    std::optional<ShopRefusal> discountRefusal(const QString& typed, bool percent, Money& value) const;
    void giveDiscount(const Money& value);
};

// A number typed for a discount or an amount: "," as the decimal mark.
std::optional<Money> typedNumber(const QString& text);

// The member a sale may be tied to: an active member, with his pending debt
// and the description of his last pending row.
struct MemberDebt {
    QString matricula, nome;
    Money pendencia;
    std::optional<QString> lastDescription; // none without a pending row
};
// None when the member is not active. Throws db::DbError.
std::optional<MemberDebt> activeMember(db::Connection& c, const QString& matricula);
// The detail of the pending-debt message: "Valor pendente R$ 1.234,50\r<description>".
QString debtDetail(const MemberDebt& m);

} // namespace qv::shop
