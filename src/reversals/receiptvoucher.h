#pragma once
#include "core/money.h"
#include "gateway/monthtransaction.h"
#include "platform/db/connection.h"
#include "printing/receiptdocuments.h"
#include "reversals/sameday.h"

#include <QList>
#include <optional>

// What a reversal voucher and a re-issued receipt print of a receipt: the
// member, the amounts per kind, the months' unit price with the discount or
// surcharge they were paid with, and how the receipt was paid.

namespace qv::reversals {

// Who takes the reversal or re-issue at the desk.
struct ReversalDesk {
    bool perReceptionist = false; // CONTROLEPORRECEPCIONISTA
    QString receptionist, receptionistName;
    // The back office re-issues a receipt of an earlier day: "RE" serves
    // unless receptionists are required, the rows are dated with the newest
    // register, and the months' unit price is the one the receipt registered.
    bool backOffice = false;
    QString serving() const { return perReceptionist ? receptionist : QStringLiteral("RE"); }
};

// A card row of a receipt charged through the gateway: its bill and the row.
struct BillInstalment {
    QString billId;
    gateway::BillRow row;
};

// The payment totals of a receipt, by means.
struct ReversalPayments {
    Money TOTAL_DINHEIRO, TOTAL_CHEQUE, TOTAL_CARTAO, TOTAL_RECORRENTE, TOTAL_PENDENCIA;
    QList<BillInstalment> recurring; // the card rows charged through the gateway
};
// The receipt's payment rows added up: card rows by their card value, those
// charged through the gateway apart. Throws db::DbError.
ReversalPayments receiptPayments(db::Connection& c, const ReceiptKey& key, int receipt);
// The same read as one of several statements sent together (db::execTogether).
db::Query receiptPaymentsQuery(db::Connection& c, const ReceiptKey& key, int receipt);
ReversalPayments receiptPayments(db::Query& ran);

// The voucher of the receipt under that title and the number in
// NUMERO_CUPOM_ATUAL; the CNPJ left off when the academy says so. The
// caller's own reads in `alongWith` go in the same exchange as its first
// reads, to be read once it returns. Throws db::DbError.
printing::FeeReceipt receiptVoucher(db::Connection& c, const SameDayReversal& r, const ReceiptDependants& d,
    const ReversalDesk& desk, const ReversalPayments& pay, const QString& title, const QList<db::Query*>& alongWith = {});

} // namespace qv::reversals
