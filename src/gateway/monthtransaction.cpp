#include "gateway/monthtransaction.h"

namespace qv::gateway {

namespace gp = net::galaxpay;

QList<BillRow> billRows(db::Connection& c, const QString& billId)
{
    db::Query q(c,
        QStringLiteral("SELECT ID, NumParcelasGalax, DataCapturaGalax, VALOR_CARTAO FROM Formarecebe "
                       "WHERE IdGalax = :G AND TIPO_RECEBIMENTO = 'A' ORDER BY ID"));
    q.bind(QStringLiteral(":G"), billId.trimmed());
    q.exec();
    QList<BillRow> rows;
    while (q.next())
        rows << BillRow { q.value(QStringLiteral("ID")).toLongLong(), q.integer(QStringLiteral("NumParcelasGalax")),
            q.date(QStringLiteral("DataCapturaGalax")), q.money(QStringLiteral("VALOR_CARTAO")) };
    return rows;
}

bool paidFor(const BillRow& row, const gp::Row& transaction, const QString& billValue)
{
    const QDate payday = gp::dateOf(transaction[QStringLiteral("payday")]);
    if (!payday.isValid() || !row.capture.isValid() || payday.year() != row.capture.year()
        || payday.month() != row.capture.month())
        return false;
    const QString written = transaction[QStringLiteral("value")].trimmed();
    const std::optional<Money> value = gp::amountOf(written.isEmpty() ? billValue : written);
    // The service keeps cents; the row may keep a fraction of one.
    return value && qAbs((*value - row.value).raw()) < Money::fromCents(1).raw();
}

std::optional<QStringList> paidTransactions(const QList<BillRow>& paid, const QList<BillRow>& others, const gp::Answer& billInfo)
{
    const QList<gp::Row> transactions = billInfo.rows(QStringLiteral("paymentBill.transactions"));
    // The bill's value stands for a transaction that carries none.
    const QString billValue = billInfo.rows(QStringLiteral("paymentBill")).value(0)[QStringLiteral("value")];
    QList<BillRow> all = paid;
    for (const BillRow& o : others) {
        bool taken = false;
        for (const BillRow& p : paid)
            taken = taken || (o.id != 0 && o.id == p.id);
        if (!taken)
            all << o;
    }
    const auto instalmentOf = [](const gp::Row& t) { return t[QStringLiteral("installmentNumber")].trimmed().toInt(); };
    const auto idOf = [](const gp::Row& t) { return t[QStringLiteral("internalId")].trimmed(); };
    QStringList chosen;
    for (qsizetype i = 0; i < paid.size(); ++i) {
        const BillRow& row = paid[i];
        // Every row but this one, as rows of the bill.
        QList<BillRow> rest = all;
        rest.removeAt(i);
        std::optional<QString> found;
        bool named = false;
        for (const BillRow& o : rest)
            named = named || (row.instalment > 0 && o.instalment == row.instalment);
        if (row.instalment > 0 && !named) {
            QList<gp::Row> own;
            for (const gp::Row& t : transactions)
                if (instalmentOf(t) == row.instalment)
                    own << t;
            if (own.size() == 1 && paidFor(row, own[0], billValue))
                found = idOf(own[0]);
        }
        if (!found) {
            QStringList matching;
            for (const gp::Row& t : transactions) {
                if (!paidFor(row, t, billValue))
                    continue;
                bool another = false;
                for (const BillRow& o : rest)
                    another = another || (o.instalment > 0 && o.instalment == instalmentOf(t) && paidFor(o, t, billValue));
                if (!another)
                    matching << idOf(t);
            }
            if (matching.size() != 1)
                return std::nullopt;
            found = matching[0];
        }
        if (found->isEmpty() || chosen.contains(*found))
            return std::nullopt;
        chosen << *found;
    }
    return chosen;
}

} // namespace qv::gateway
