/*
 * Stores which charge of the payment service belongs to which card row, in the table
 * CobrancaGalax. recordOf() builds a record from the service's answer about a bill,
 * writeChargeRecord() or insertCardRow() writes it within the caller's posting, and
 * chargeRecords() reads a bill's records back. Before an answer's charge is written,
 * takenByAnother() looks for it under other rows, so that the conflict ends in a log line and a
 * row without a record instead of a unique-key error.
 */
#include "platform/net/chargerecords.h"

#include "core/exceptionlog.h"
#include "platform/db/connection.h"

namespace qv::net::galaxpay {
namespace {

// A record without a transaction names no charge of its own.
const QString kNamesACharge = QStringLiteral("Transacao <> ''");

} // namespace

void registerChargeRecords(db::SchemaRegistry& registry)
{
    // The writers below rely on the two unique indexes: one record for a row, and one row for a
    // transaction of a bill. The second carries the condition kNamesACharge, so several records of
    // one bill may stand without a transaction.
    db::TableDef t(kChargeRecords);
    t.col(QStringLiteral("ID"), QStringLiteral("identity"))
        .col(QStringLiteral("IdFormarecebe"), QStringLiteral("int"))
        .col(QStringLiteral("IdGalax"), QStringLiteral("varchar(20)"))
        .col(QStringLiteral("ParcelaGalax"), QStringLiteral("int"))
        .col(QStringLiteral("ValorGalax"), QStringLiteral("money"))
        .col(QStringLiteral("Transacao"), QStringLiteral("varchar(20)"))
        .col(QStringLiteral("EscolhidoPor"), QStringLiteral("nvarchar(2)"))
        .col(QStringLiteral("EscolhidoEm"), QStringLiteral("datetime"))
        .col(QStringLiteral("NumeroSequencial"), QStringLiteral("int"))
        .index(QStringLiteral("IX_CobrancaGalax_IdGalax"), { QStringLiteral("IdGalax"), QStringLiteral("IdFormarecebe") })
        // A row's record is read, replaced and checked by the row.
        .index(QStringLiteral("UX_CobrancaGalax_IdFormarecebe"), { QStringLiteral("IdFormarecebe") }, true)
        .index(db::IndexDef { QStringLiteral("UX_CobrancaGalax_Transacao"),
            { QStringLiteral("IdGalax"), QStringLiteral("Transacao") }, true, nullptr, kNamesACharge });
    registry.add(t);
}

namespace {

// Another row's record names the charge: which of the two rows it is,
// nothing here tells, and this one is left to be told as older data is.
bool takenByAnother(db::Connection& c, const ChargeRecord& r)
{
    const QString transaction = r.transaction.trimmed();
    if (transaction.isEmpty())
        return false;
    // The row's own record is left out of the count, so writing the same charge again for the same
    // row is no conflict. The condition is the unique index's own, which keeps the lookup and the
    // index in agreement.
    const bool taken = c.scalar(QStringLiteral("SELECT COUNT(*) FROM CobrancaGalax WHERE IdGalax = :G AND Transacao = :T "
                                               "AND %1 AND IdFormarecebe <> :R")
                                    .arg(kNamesACharge),
                            { { QStringLiteral(":G"), r.billId.trimmed() }, { QStringLiteral(":T"), transaction },
                                { QStringLiteral(":R"), r.row } })
                           .toInt()
        > 0;
    if (taken)
        exceptionlog::append(QStringLiteral("CobrancaGalax: transação %1 da fatura %2 já é de outra linha; linha %3 sem registro")
                                 .arg(transaction, r.billId.trimmed(), QString::number(r.row)));
    return taken;
}

void insertRecord(db::Posting& p, const ChargeRecord& r)
{
    // What is not known is written as null, not as zero or blank: no value yet, no person who
    // picked, no valid time. Readers tell a person's pick by EscolhidoPor not being null.
    p.insert(kChargeRecords,
        { { QStringLiteral("IdFormarecebe"), r.row }, { QStringLiteral("IdGalax"), r.billId.trimmed() },
            { QStringLiteral("ParcelaGalax"), r.instalment },
            { QStringLiteral("ValorGalax"), r.value ? r.value->toVariant() : QVariant() },
            { QStringLiteral("Transacao"), r.transaction.trimmed() },
            { QStringLiteral("EscolhidoPor"), r.pickedBy.isEmpty() ? QVariant() : QVariant(r.pickedBy) },
            { QStringLiteral("EscolhidoEm"), r.pickedAt.isValid() ? QVariant(r.pickedAt) : QVariant() },
            { QStringLiteral("NumeroSequencial"), r.reversal } });
}

} // namespace

void writeChargeRecord(db::Posting& p, const ChargeRecord& r)
{
    const db::Params row { { QStringLiteral(":R"), r.row } };
    // An answer is first compared with what the row already has. A person's pick skips this and
    // goes straight to the replacement, so a charge held by another row is not looked for there
    // and meets the unique index.
    if (r.pickedBy.isEmpty()) {
        // With no record for the row, picked and same stay false, and taken alone decides.
        bool picked = false, same = false, taken = false;
        p.step(kChargeRecords, [&] {
            db::Query q(p.db(),
                QStringLiteral("SELECT IdGalax, ParcelaGalax, ValorGalax, Transacao, EscolhidoPor FROM CobrancaGalax "
                               "WHERE IdFormarecebe = :R"));
            q.bind(row).exec();
            if (q.next()) {
                picked = !q.isNull(QStringLiteral("EscolhidoPor"));
                // The same answer heard again changes nothing.
                same = q.text(QStringLiteral("IdGalax")).trimmed() == r.billId.trimmed()
                    && q.integer(QStringLiteral("ParcelaGalax")) == r.instalment
                    && q.text(QStringLiteral("Transacao")).trimmed() == r.transaction.trimmed()
                    && (q.isNull(QStringLiteral("ValorGalax")) ? !r.value
                                                               : r.value && q.money(QStringLiteral("ValorGalax")) == *r.value);
            }
            // Asked only when the record would really be written, so an answer heard again does
            // not log the same conflict each time.
            taken = !picked && !same && takenByAnother(p.db(), r);
        });
        if (picked || same)
            return;
        if (taken) {
            // The earlier record differs from the new answer, so it goes too, and the row ends
            // with no record instead of an outdated one.
            p.write(kChargeRecords, QStringLiteral("DELETE FROM CobrancaGalax WHERE IdFormarecebe = :R"), row);
            return;
        }
    }
    // The synchronisation's answer takes the place of the desk's for the
    // same row, and a person's pick the place of either.
    p.write(kChargeRecords, QStringLiteral("DELETE FROM CobrancaGalax WHERE IdFormarecebe = :R"), row);
    // The delete has to come first: the unique index on IdFormarecebe admits no second record for
    // the row.
    insertRecord(p, r);
}

void insertCardRow(db::Posting& p, const db::Values& row, std::optional<ChargeRecord> record)
{
    const QString formarecebe = QStringLiteral("Formarecebe");
    // Two ways to write: a record without a transaction needs no lookup and no row number here,
    // while one that names a charge needs the new row's number before it can be checked.
    if (!record || record->transaction.trimmed().isEmpty()) {
        p.insert(formarecebe, row);
        if (!record)
            return;
        // A record that names no charge takes none from another row: it is
        // written right behind its row, the row's number the server's, and
        // both can wait for the posting's next exchange.
        const ChargeRecord& r = *record;
        // The expression from lastIdentity() stands in for the row's number, and record->row is
        // not used. Nothing may be inserted between the two statements, or the expression could
        // name a different row.
        p.write(kChargeRecords,
            QStringLiteral(
                "INSERT INTO CobrancaGalax (IdFormarecebe, IdGalax, ParcelaGalax, ValorGalax, Transacao, EscolhidoPor, "
                "EscolhidoEm, NumeroSequencial) VALUES (%1, :G, :P, :V, :T, :B, :E, :N)")
                .arg(p.db().dialect().lastIdentity(formarecebe, QStringLiteral("ID"))),
            { { QStringLiteral(":G"), r.billId.trimmed() }, { QStringLiteral(":P"), r.instalment },
                { QStringLiteral(":V"), r.value ? r.value->toVariant() : QVariant() },
                { QStringLiteral(":T"), r.transaction.trimmed() },
                { QStringLiteral(":B"), r.pickedBy.isEmpty() ? QVariant() : QVariant(r.pickedBy) },
                { QStringLiteral(":E"), r.pickedAt.isValid() ? QVariant(r.pickedAt) : QVariant() },
                { QStringLiteral(":N"), r.reversal } },
            true);
        return;
    }
    // A new row has no record yet: only the charge's is to be looked at.
    record->row = p.insert(formarecebe, row, QStringLiteral("ID")).toLongLong();
    bool taken = false;
    p.step(kChargeRecords, [&] { taken = takenByAnother(p.db(), *record); });
    // When the charge is taken, the card row stays written and just goes without a record.
    if (!taken)
        insertRecord(p, *record);
}

bool refusedAttempt(const Row& transaction)
{
    const QString status = transaction[QStringLiteral("status")].trimmed();
    return status == QLatin1String("denied") || status == QLatin1String("processError");
}

std::optional<Money> chargedValue(const Row& transaction, const QString& billValue)
{
    // A blank value falls back to the bill's, but a written "0" is kept as zero. With "" and a
    // bill of "89.90" the result is 89,90.
    const QString written = transaction[QStringLiteral("value")].trimmed();
    return amountOf(written.isEmpty() ? billValue : written);
}

ChargeRecord recordOf(const Answer& billInfo, const QString& billId, int instalment)
{
    ChargeRecord r;
    r.billId = billId.trimmed();
    r.instalment = instalment;
    // A missing paymentBill gives an empty row here instead of failing.
    const QString billValue = billInfo.rows(QStringLiteral("paymentBill")).value(0)[QStringLiteral("value")];
    int found = 0;
    for (const Row& t : billInfo.rows(QStringLiteral("paymentBill.transactions"))) {
        // Refused attempts are passed over before counting: a denied attempt and its captured
        // retry, both numbered 3, leave one match for instalment 3.
        if (t[QStringLiteral("installmentNumber")].trimmed().toInt() != instalment || refusedAttempt(t))
            continue;
        ++found;
        r.value = chargedValue(t, billValue);
        r.transaction = t[QStringLiteral("internalId")].trimmed();
    }
    // The loop leaves the last match in the record. With two matches it cannot be told which is
    // the row's, so value and transaction are cleared and only the bill and the instalment remain.
    if (found != 1) {
        r.value.reset();
        r.transaction.clear();
    }
    return r;
}

QHash<qint64, ChargeRecord> chargeRecords(db::Connection& c, const QString& billId)
{
    db::Query q(c,
        QStringLiteral("SELECT IdFormarecebe, IdGalax, ParcelaGalax, ValorGalax, Transacao, EscolhidoPor, EscolhidoEm, "
                       "NumeroSequencial FROM CobrancaGalax WHERE IdGalax = :G ORDER BY ID"));
    q.bind(QStringLiteral(":G"), billId.trimmed());
    q.exec();
    QHash<qint64, ChargeRecord> out;
    while (q.next()) {
        ChargeRecord r;
        r.row = q.value(QStringLiteral("IdFormarecebe")).toLongLong();
        r.billId = q.text(QStringLiteral("IdGalax")).trimmed();
        r.instalment = q.integer(QStringLiteral("ParcelaGalax"));
        // Null stays "no value", which is different from a charge of zero.
        if (!q.isNull(QStringLiteral("ValorGalax")))
            r.value = q.money(QStringLiteral("ValorGalax"));
        r.transaction = q.text(QStringLiteral("Transacao")).trimmed();
        r.pickedBy = q.text(QStringLiteral("EscolhidoPor")).trimmed();
        if (!q.isNull(QStringLiteral("EscolhidoEm")))
            r.pickedAt = q.dateTime(QStringLiteral("EscolhidoEm"));
        r.reversal = q.integer(QStringLiteral("NumeroSequencial"));
        // Rows come in ascending ID and insert() replaces an equal key, so the record with the
        // highest ID stands for its row.
        out.insert(r.row, r);
    }
    return out;
}

} // namespace qv::net::galaxpay
