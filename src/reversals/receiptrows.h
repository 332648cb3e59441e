#pragma once
#include "platform/db/connection.h"
#include "reversals/sameday.h"

namespace qv::reversals {

// The rows of a receipt in one of the receipt tables: the member's, of the
// cash day (a date-time column, compared by day), by the operator, under the
// number.
struct ReceiptRows {
    const ReceiptKey& key;
    int receipt;
    db::Connection& c;

    QString where(
        const QString& dateColumn, bool member = true, const QString& numberColumn = QStringLiteral("NumeroSequencial")) const
    {
        return QStringLiteral(" WHERE %1%2 AND OPERADOR = :OP AND %3 = :N")
            .arg(member ? QStringLiteral("MATRICULA = :M AND ") : QString(),
                c.dialect().dayRange(dateColumn, QStringLiteral(":D0"), QStringLiteral(":D1")), numberColumn);
    }
    db::Params params(bool member = true) const
    {
        db::Params p { { QStringLiteral(":D0"), key.day }, { QStringLiteral(":D1"), key.day.addDays(1) },
            { QStringLiteral(":OP"), key.operador }, { QStringLiteral(":N"), receipt } };
        if (member)
            p.append({ QStringLiteral(":M"), key.matricula });
        return p;
    }
};

} // namespace qv::reversals
