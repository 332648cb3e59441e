#pragma once
#include "gateway/gatewaymonths.h"

#include <QDate>
#include <QString>

// An instalment the payment gateway reports as paid, posted locally: its
// card row settled, and either the next block of an open-ended charge or the
// newly paid month of a monthly-fee charge written with its ledger, card,
// day-total and register rows and the months of the charge's dependants.

namespace qv::gateway {

// One paid transaction as the gateway's answer gives it.
struct PaidTransaction {
    QString billId; // paymentBillIntegrationId
    QString holder; // customerIntegrationId: the holder's member number
    QString installmentNumber; // an integer, as text
    QString value; // "89.90": the service's decimal point
    QString lastUpdateDate; // "yyyy-mm-dd..."
    QString internalId; // the transaction's id at the service
};

// The open-ended charges are renewed block by block.
inline const QString kOpenEnded = QStringLiteral("Indeterminada");

// The capture date of lastUpdateDate; null when it is not a date.
QDate captureDate(const QString& lastUpdateDate);
// The month dates of a block of instalments taken on that day: one a month,
// each on the day's own day of the month when the month has it, else on the
// month's last day.
QList<QDate> blockMonthDates(const QDate& businessDay, int count);

// Posts the transaction in one transaction of its own. Committed when it
// wrote; Refused when it had nothing to write (no local row and not a month
// to post: nothing is told); Failed when anything failed, every write rolled
// back and "Rider Urar" / "Falha na Conexão!" shown. An empty receptionist
// of the stamp takes the operator once something is posted.
// Only the card row the charge can be told to have paid is settled: the one
// its record names, or an older row that alone names its instalment above
// the first. Where rows share the number, or only older rows name the first
// (the upgrade wrote it on all of them), or the last settled row's number
// tells nothing of whether the instalment is a new month, nothing is written
// and the transaction is added to `untold`, for a person.
db::PostingResult postPaidTransaction(
    db::Connection& c, SyncStamp& stamp, const PaidTransaction& t, QList<PaidTransaction>* untold = nullptr);
// What the synchronisation's window says of such a transaction.
QString untoldText(const PaidTransaction& t);

} // namespace qv::gateway
