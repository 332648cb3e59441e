#include "members/alunoscopy.h"

#include "members/membersschema.h"
#include "platform/db/rows.h"

#include <QSet>

namespace qv::members {
namespace {

bool isDate(const db::Column& col)
{
    return col.type == db::ColumnType::Date || col.type == db::ColumnType::DateTime;
}

// The dates ALUNOS keeps NULL rather than as the zero date.
const QSet<QString>& datesKeptEmpty()
{
    static const QSet<QString> names = { QStringLiteral("DATA_MEDICA"), QStringLiteral("VALIDADE_BOLSA"), QStringLiteral("SAIDA"),
        QStringLiteral("DATA_FUNCIONAL"), QStringLiteral("DATA_NUTRI"), QStringLiteral("DATA_TRANCAMENTO"),
        QStringLiteral("PRAZO_TRANCAMENTO"), QStringLiteral("REPASSE"), QStringLiteral("PAI_NASCIMENTO"),
        QStringLiteral("MAE_NASCIMENTO"), QStringLiteral("DATA_PENDENCIA") };
    return names;
}

} // namespace

db::Values memberValues(const db::Query& q)
{
    db::Values values;
    for (const db::Column& col : memberColumns()) {
        if (col.type == db::ColumnType::Identity)
            continue;
        QVariant v = q.value(col.name);
        if (isDate(col)) {
            // Dates without their time, so that equality on a day finds them.
            const QDate d = q.date(col.name);
            if (datesKeptEmpty().contains(col.name))
                v = isEmptyDate(d) ? QDate() : d;
            else
                v = d.isValid() ? d : kZeroDate;
        }
        values.append({ col.name, v });
    }
    return values;
}

void copyToAlunos(db::Connection& c, const QString& matricula)
{
    const db::Params key = { { QStringLiteral(":M"), matricula } };
    db::Query q(c, QStringLiteral("SELECT * FROM AlunosAtivos WHERE MATRICULA = :M"));
    q.bind(key);
    if (!q.first())
        throw db::DbError(QStringLiteral("AlunosAtivos sem a matrícula ") + matricula);
    db::Values values = memberValues(q);
    if (!isEmptyDate(q.date(QStringLiteral("SAIDA"))))
        for (auto& [column, v] : values)
            if (column == QLatin1String("DESCONTO"))
                v = 0.0;
    if (db::updateRows(c, QStringLiteral("ALUNOS"), values, QStringLiteral("MATRICULA = :M"), key) == 0)
        db::insertRow(c, QStringLiteral("ALUNOS"), values);
}

} // namespace qv::members
