#pragma once
#include "core/money.h"
#include "printing/documentparts.h"

#include <QList>
#include <QString>
#include <QStringList>

// The documents printed after a sale is done or undone: the reversal receipt
// of an earlier day, the payment-form exchange receipt and the shop sale
// receipt. They print on the receipt printer (type 0) only; any other type
// prints nothing. Each returns true.

namespace qv::printing {

// The footer is printed when not empty.
struct ReversalReceipt : VoucherHead {
    QString title; // "ESTORNO"
    QString memberNumber, memberName;
    QString referenceMonth; // "MM/YYYY"; empty when no month was reversed
    QString dueDay;
    int months = 0;
    // An amount and its discount are printed when the amount is above 0.
    qv::Money enrolment, enrolmentDiscount;
    qv::Money medical, medicalDiscount;
    qv::Money reevaluation, reevaluationDiscount;
    qv::Money functional, functionalDiscount;
    qv::Money nutritionist, nutritionistDiscount;
    qv::Money monthlyFees, plan, locker;
    qv::Money monthsOrPlanTotal, dependantsTotal;
    qv::Money monthlyValue; // of one month
    qv::Money discount, surcharge;
    qv::Money cash, cheque, card, pending, total;
    QString planLine;
    qv::Money planListValue; // shown for the plan on the system printer
    QStringList dependants; // ready-made lines; an empty entry ends the list
    qv::Money otherItemsTotal; // above 0 when other items were reversed
    QList<OtherReceiptItem> otherItems;
    qv::Money amountReversed, amountPaidBack;
    qv::Money resultingBalance; // negative: a new pending debt
};

// A month paid by the gateway's card charge paid again at the desk. The
// footer is printed when not empty; the operator and user are codes.
struct PaymentExchange : VoucherHead {
    QString title; // "Troca de forma pagto Galax Pay"
    QString memberNumber, memberName;
    QString month; // "MMYYYY"
    qv::Money cash, cheque, card, pending, total;
    QString municipalRegistration;
};

struct ShopSale : VoucherHead {
    struct Item {
        QString text; // code (13 characters), a separator, description (30); empty: skipped
        int quantity = 0;
        qv::Money unitPrice, discount;
    };
    QString title; // "SHOP", "ESTORNO SHOP" or "REEMISSAO SHOP"
    QString reversedSale; // number of the sale reversed; empty otherwise
    QList<Item> items;
    qv::Money cash, cheque, card, pending, total;
    QString member; // number (10 characters), "-" and name; empty without one
    QString message; // empty without one
};

} // namespace qv::printing

bool IMPRIME_ESTORNO(const qv::printing::ReversalReceipt& receipt);
bool IMPRIME_TROCA(const qv::printing::PaymentExchange& receipt);
bool IMPRIME_VENDA_SHOP(const qv::printing::ShopSale& sale);
