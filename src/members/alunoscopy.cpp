/*
 * Builds a full column list for a member from the layout in memberColumns() and writes it to
 * ALUNOS. The values come either from a query standing on a row or from a list the caller has just
 * written. Both routes pass through copied(), which settles the dates, and both copyToAlunos() end
 * in writeAlunos(), which updates or inserts.
 */
#include "members/alunoscopy.h"

#include "members/membersschema.h"
#include "platform/db/rows.h"

#include <QHash>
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

// A column's value as another member table takes it.
QVariant copied(const db::Column& col, const QVariant& v, const QDate& d)
{
    // Only date columns use d; the other values pass through untouched. An unreadable DATA_MEDICA
    // becomes a null date, while a date column outside the set becomes 30/12/1899.
    if (!isDate(col))
        return v;
    // Dates without their time, so that equality on a day finds them.
    if (datesKeptEmpty().contains(col.name))
        return isEmptyDate(d) ? QDate() : d;
    return d.isValid() ? d : kZeroDate;
}

void writeAlunos(db::Connection& c, const QString& matricula, db::Values values)
{
    QDate saida;
    for (const auto& [column, v] : values)
        if (column == QLatin1String("SAIDA"))
            saida = v.toDate();
    // Runs over the whole list again because DESCONTO may stand before SAIDA in the layout.
    if (!isEmptyDate(saida))
        for (auto& [column, v] : values)
            if (column == QLatin1String("DESCONTO"))
                v = 0.0;
    const db::Params key = { { QStringLiteral(":M"), matricula } };
    // The update goes first and its row count decides: 0 means ALUNOS has no such number yet, so
    // the same values are inserted.
    if (db::updateRows(c, QStringLiteral("ALUNOS"), values, QStringLiteral("MATRICULA = :M"), key) == 0)
        db::insertRow(c, QStringLiteral("ALUNOS"), values);
}

} // namespace

db::Values memberValues(const db::Query& q)
{
    db::Values values;
    for (const db::Column& col : memberColumns())
        if (col.type != db::ColumnType::Identity)
            values.append({ col.name, copied(col, q.value(col.name), isDate(col) ? q.date(col.name) : QDate()) });
    return values;
}

void copyToAlunos(db::Connection& c, const QString& matricula)
{
    db::Query q(c, QStringLiteral("SELECT * FROM AlunosAtivos WHERE MATRICULA = :M"));
    q.bind(QStringLiteral(":M"), matricula);
    if (!q.first())
        throw db::DbError(QStringLiteral("AlunosAtivos sem a matrícula ") + matricula);
    writeAlunos(c, matricula, memberValues(q));
}

void copyToAlunos(db::Connection& c, const QString& matricula, const db::Values& written)
{
    QHash<QString, QVariant> by;
    // Upper-case keys let the caller's spelling of a column differ from the layout's. A column
    // given twice keeps its last value.
    for (const auto& [column, v] : written)
        by.insert(column.toUpper(), v);
    db::Values values;
    for (const db::Column& col : memberColumns()) {
        if (col.type == db::ColumnType::Identity)
            continue;
        const QVariant v = by.value(col.name.toUpper());
        values.append({ col.name, copied(col, v, isDate(col) ? db::dateFromDatabase(v) : QDate()) });
    }
    writeAlunos(c, matricula, values);
}

} // namespace qv::members
