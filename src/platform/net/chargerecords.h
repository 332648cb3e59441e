#pragma once
#include "core/money.h"
#include "platform/db/posting.h"
#include "platform/db/schema.h"
#include "platform/net/galaxpay.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// What the payment service's own answer said a card row of a recurring bill
// is, written with the row in the same transaction: the bill, the instalment
// as the service numbers it, the value it charged and the transaction, where
// the answer carried them. A take-back gives back what the record names;
// the row's own columns keep what the desk wrote, which may differ (a value
// copied from the month before). A person's pick of a row's transaction,
// where older rows have no record and the service's charges cannot tell, is
// kept the same way, naming who picked it and when, with the reversal.

namespace qv::net::galaxpay {

struct ChargeRecord {
    qint64 row = 0; // Formarecebe.ID
    QString billId;
    int instalment = 0; // as the service numbers it
    std::optional<Money> value; // what the service charged; none while it charged nothing yet
    QString transaction; // the service's internalId; "" when the answer carried none
    // A person's pick, kept with the reversal that gave it back.
    QString pickedBy;
    QDateTime pickedAt;
    int reversal = 0;
};

inline const QString kChargeRecords = QStringLiteral("CobrancaGalax");

void registerChargeRecords(db::SchemaRegistry& registry);

// A row has one record and a charge is one row's: both are unique keys of
// the table. The row's record written as a step of the posting, in place of
// its earlier one. A person's pick stands over a later answer; a charge that
// is already another row's record leaves this row with none, as older data.
void writeChargeRecord(db::Posting& p, const ChargeRecord& r);

// A recurring card row (Formarecebe) and its record, written together: the
// one way a new row gets one. None: the answers tell nothing of the row's
// charge, which is then told as older data is.
void insertCardRow(db::Posting& p, const db::Values& row, std::optional<ChargeRecord> record);

// An attempt the service refused took no money and never will: it is no
// row's charge, the retry beside it is.
bool refusedAttempt(const Row& transaction);

// What the service charged for a transaction of a bill: its own value, or
// the bill's where it carries none.
std::optional<Money> chargedValue(const Row& transaction, const QString& billValue);

// The record of the row of that instalment as the bill's read tells it:
// the transaction the service numbers so, unless a refused attempt, with its
// value (the bill's where it carries none); only the bill and the number
// while the service lists none, or more than one, of it.
ChargeRecord recordOf(const Answer& billInfo, const QString& billId, int instalment);

// The records of a bill's card rows, by row; each row's latest. Throws db::DbError.
QHash<qint64, ChargeRecord> chargeRecords(db::Connection& c, const QString& billId);

} // namespace qv::net::galaxpay
