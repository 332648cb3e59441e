#include "platform/net/chargerecords.h"

#include "platform/db/connection.h"

namespace qv::net::galaxpay {

void registerChargeRecords(db::SchemaRegistry& registry)
{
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
        .index(QStringLiteral("IX_CobrancaGalax_IdGalax"), { QStringLiteral("IdGalax"), QStringLiteral("IdFormarecebe") });
    registry.add(t);
}

void writeChargeRecord(db::Posting& p, const ChargeRecord& r)
{
    const QString bill = r.billId.trimmed();
    if (r.pickedBy.isEmpty()) {
        // The same answer heard again changes nothing.
        bool same = false;
        p.step(kChargeRecords, [&] {
            db::Query q(p.db(),
                QStringLiteral("SELECT IdGalax, ParcelaGalax, ValorGalax, Transacao FROM CobrancaGalax "
                               "WHERE IdFormarecebe = :R AND EscolhidoPor IS NULL"));
            q.bind(QStringLiteral(":R"), r.row);
            q.exec();
            int found = 0;
            while (q.next())
                same = ++found == 1 && q.text(QStringLiteral("IdGalax")).trimmed() == bill
                    && q.integer(QStringLiteral("ParcelaGalax")) == r.instalment
                    && q.text(QStringLiteral("Transacao")).trimmed() == r.transaction.trimmed()
                    && (q.isNull(QStringLiteral("ValorGalax")) ? !r.value
                                                               : r.value && q.money(QStringLiteral("ValorGalax")) == *r.value);
        });
        if (same)
            return;
    }
    // The synchronisation's answer takes the place of the desk's for the same row.
    p.write(kChargeRecords, QStringLiteral("DELETE FROM CobrancaGalax WHERE IdFormarecebe = :R AND EscolhidoPor IS NULL"),
        { { QStringLiteral(":R"), r.row } });
    p.insert(kChargeRecords,
        { { QStringLiteral("IdFormarecebe"), r.row }, { QStringLiteral("IdGalax"), bill },
            { QStringLiteral("ParcelaGalax"), r.instalment },
            { QStringLiteral("ValorGalax"), r.value ? r.value->toVariant() : QVariant() },
            { QStringLiteral("Transacao"), r.transaction.trimmed() },
            { QStringLiteral("EscolhidoPor"), r.pickedBy.isEmpty() ? QVariant() : QVariant(r.pickedBy) },
            { QStringLiteral("EscolhidoEm"), r.pickedAt.isValid() ? QVariant(r.pickedAt) : QVariant() },
            { QStringLiteral("NumeroSequencial"), r.reversal } });
}

std::optional<Money> chargedValue(const Row& transaction, const QString& billValue)
{
    const QString written = transaction[QStringLiteral("value")].trimmed();
    return amountOf(written.isEmpty() ? billValue : written);
}

ChargeRecord recordOf(const Answer& billInfo, const QString& billId, int instalment)
{
    ChargeRecord r;
    r.billId = billId.trimmed();
    r.instalment = instalment;
    const QString billValue = billInfo.rows(QStringLiteral("paymentBill")).value(0)[QStringLiteral("value")];
    int found = 0;
    for (const Row& t : billInfo.rows(QStringLiteral("paymentBill.transactions"))) {
        const QString status = t[QStringLiteral("status")].trimmed();
        if (t[QStringLiteral("installmentNumber")].trimmed().toInt() != instalment || status == QLatin1String("denied")
            || status == QLatin1String("processError"))
            continue;
        ++found;
        r.value = chargedValue(t, billValue);
        r.transaction = t[QStringLiteral("internalId")].trimmed();
    }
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
        if (!q.isNull(QStringLiteral("ValorGalax")))
            r.value = q.money(QStringLiteral("ValorGalax"));
        r.transaction = q.text(QStringLiteral("Transacao")).trimmed();
        r.pickedBy = q.text(QStringLiteral("EscolhidoPor")).trimmed();
        if (!q.isNull(QStringLiteral("EscolhidoEm")))
            r.pickedAt = q.dateTime(QStringLiteral("EscolhidoEm"));
        r.reversal = q.integer(QStringLiteral("NumeroSequencial"));
        out.insert(r.row, r);
    }
    return out;
}

} // namespace qv::net::galaxpay
