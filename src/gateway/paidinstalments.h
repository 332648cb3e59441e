#pragma once
#include "gateway/gatewaymonths.h"

#include <QDate>
#include <QList>
#include <QString>

// An instalment the payment gateway reports as paid, posted locally: its
// card row settled, and either the next block of an open-ended charge or the
// newly paid month of a monthly-fee charge written with its ledger, card,
// day-total and register rows and the months of the charge's dependants.
// Which card row a transaction heard from the service is, the settling, the
// cancellation and the failure of an instalment tell the same way.

namespace qv::gateway {

// One transaction as the gateway's answer gives it (paid, cancelled or failed).
struct PaidTransaction {
    QString billId; // paymentBillIntegrationId
    QString holder; // customerIntegrationId: the holder's member number
    QString installmentNumber; // an integer, as text
    QString value; // "89.90": the service's decimal point
    QString lastUpdateDate; // "yyyy-mm-dd..."
    QString internalId; // the transaction's id at the service
};

// A card row of a bill as the synchronisation reads it, with its record.
struct HeardRow {
    qint64 id = 0;
    int instalment = 0; // NumParcelasGalax
    bool settled = false; // BaixaCartao
    bool recorded = false;
    int recordedInstalment = 0;
    QString recordedTransaction;
};
// The holder's card rows of the bill in the order they were written, held
// against another desk until the transaction ends. Throws db::DbError.
QList<HeardRow> heardRows(db::Connection& c, const QString& holder, const QString& billId);

// Which of those rows a transaction heard from the service is: the row its
// record names; else the one row recorded as its instalment with no charge
// yet, or the one older row naming its instalment above the first. Untold
// where rows share the number, only older rows name the first (the upgrade
// wrote it on all of them), or the record names the charge under another
// instalment; None where no row names the instalment at all.
enum class RowTold { Row, None, Untold };
RowTold tellRow(const QList<HeardRow>& rows, int instalment, const QString& transaction, HeardRow& row);

// A transaction heard whose card row here could not be told: nothing was
// written for it, and a person is to look at the bill.
struct UntoldTransaction {
    enum class Heard { Paid, Cancelled, Failed };
    Heard heard = Heard::Paid;
    PaidTransaction transaction;
    QString description; // a failure's statusDescription
};
// What the synchronisation's window says of it.
QString untoldText(const UntoldTransaction& u);
// Logged, and added to the list when there is one.
void listUntold(QList<UntoldTransaction>* list, const UntoldTransaction& u);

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
// Only the card row the charge can be told to have paid (tellRow) is
// settled. Where it cannot be told, or the last settled row's number tells
// nothing of whether the instalment is a new month, nothing is written and
// the transaction is listed (listUntold), for a person.
db::PostingResult postPaidTransaction(
    db::Connection& c, SyncStamp& stamp, const PaidTransaction& t, QList<UntoldTransaction>* untold = nullptr);

} // namespace qv::gateway
