#pragma once
#include "gateway/chargereversal.h"

#include <QDate>
#include <optional>

// A member's recurring bills at the payment gateway: the list, one bill's
// transactions, whether a bill was taken into the receipts here, and the
// cancellation of a bill with its transactions.

namespace qv::gateway {

// getPaymentBillsByCustomer for the member (its rows under "paymentBills").
gp::Outcome billsOf(const gp::Client& client, const QString& matricula);
// The bill has payment rows here. Throws db::DbError.
bool billIntegrated(db::Connection& c, const QString& billId);
// The competence typed as "MM/yyyy": its first day; none when it is no month.
std::optional<QDate> competence(const QString& typed);

// The bill cancelled: its transactions charged back or cancelled, then the
// bill cancelled, then its dependants' rows deleted. A refusal ("Rider Urar"
// with the service's text) or a lost connection ("Falha na Conexão!",
// notice.connectionLost) keeps nothing here; each is told. timeoutMs 0:
// each operation's own.
db::PostingResult cancelBill(db::Connection& c, const gp::Client& client, const QString& billId, ChargeTakeBackNotice& notice,
    const QString& matricula = QString(), int timeoutMs = 0);

} // namespace qv::gateway
