/*
 * Reads the parameter tables, either one setting at a time or as a whole row held in memory.
 * ParameterRow::open fills names_ and read_, setValue gathers changes in changed_ and order_, and
 * post writes them and moves them into read_. The row must be open before a column is read or set,
 * because key() knows only the names open() found.
 */
#include "settingsdata/parameterrow.h"

#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/rows.h"

#include <QSqlField>
#include <cmath>
#include <stdexcept>

namespace qv::settingsdata {

QString tableName(ParameterTable table)
{
    return table == ParameterTable::Sacvar ? QStringLiteral("Sacvar") : QStringLiteral("Sacvar2");
}

QString screenName(ParameterTable table)
{
    return table == ParameterTable::Sacvar ? QStringLiteral("Controle") : QStringLiteral("Controle2");
}

QString Setting::text() const
{
    return v_.isNull() ? QString() : v_.toString();
}

bool Setting::isOn() const
{
    return isSim(text());
}

bool Setting::isNao() const
{
    return qv::isNao(text());
}

double Setting::number() const
{
    bool ok = false;
    const double d = v_.toDouble(&ok);
    // Infinity and NaN also give 0, so integer() hands lround a finite number; it rounds halves
    // away from zero, 2.5 to 3 and -2.5 to -3.
    return ok && std::isfinite(d) ? d : 0.0;
}

int Setting::integer() const
{
    return int(std::lround(number()));
}

Money Setting::money() const
{
    return Money::fromVariant(v_);
}

Setting setting(db::Connection& db, ParameterTable table, const QString& column)
{
    return Setting(db.scalar(settingSql(db, table, column)));
}

QString settingSql(db::Connection& db, ParameterTable table, const QString& column)
{
    return QStringLiteral("SELECT %1 FROM %2").arg(db.dialect().ident(column), tableName(table));
}

Setting settingOf(db::Query& ran)
{
    // A result without a row gives a NULL setting here, whereas ParameterRow::open throws.
    return Setting(ran.next() ? ran.value(0) : QVariant());
}

ParameterRow::ParameterRow(db::Connection& db, ParameterTable table)
    : db_(db)
    , table_(table)
{
}

void ParameterRow::open()
{
    db::Query q(db_, rowSql());
    q.exec();
    open(q);
}

QString ParameterRow::rowSql() const
{
    return QStringLiteral("SELECT * FROM %1").arg(tableName(table_));
}

void ParameterRow::open(db::Query& q)
{
    // Closing first means that a failed open leaves no values of the earlier row behind.
    close();
    if (!q.next())
        throw db::DbError(tableName(table_) + QStringLiteral(" sem registro"));
    const QSqlRecord& r = q.record();
    for (int i = 0; i < r.count(); ++i) {
        // Upper-case keys let callers write a column in any case; names_ keeps the table's own
        // spelling for the update.
        const QString k = r.fieldName(i).toUpper();
        names_.insert(k, r.fieldName(i));
        read_.insert(k, q.value(i));
    }
    open_ = true;
}

void ParameterRow::close()
{
    open_ = false;
    names_.clear();
    read_.clear();
    changed_.clear();
    order_.clear();
}

QString ParameterRow::key(const QString& column) const
{
    const QString k = column.toUpper();
    if (!names_.contains(k))
        throw std::invalid_argument((tableName(table_) + u'.' + column).toStdString());
    return k;
}

Setting ParameterRow::setting(const QString& column) const
{
    const QString k = key(column);
    // Asks whether the key is there, not whether its value is null, so a column changed to NULL
    // reads as NULL and not as its old value.
    return Setting(changed_.contains(k) ? changed_.value(k) : read_.value(k));
}

void ParameterRow::setValue(const QString& column, const QVariant& value)
{
    const QString k = key(column);
    // A column set twice keeps its first place in order_ and is written once, with the last value.
    if (!changed_.contains(k))
        order_.append(k);
    changed_.insert(k, value);
}

void ParameterRow::cancel()
{
    changed_.clear();
    order_.clear();
}

void ParameterRow::post()
{
    if (changed_.isEmpty())
        return;
    db::Values values;
    for (const QString& k : order_)
        values.append({ names_.value(k), changed_.value(k) });
    if (db::updateRows(db_, tableName(table_), values, QString()) == 0)
        throw db::DbError(tableName(table_) + QStringLiteral(" sem registro"));
    // From here read_ holds values the caller may still roll back, which is why the row has to be
    // opened again after a rollback.
    for (const QString& k : order_)
        read_.insert(k, changed_.value(k));
    changed_.clear();
    order_.clear();
}

} // namespace qv::settingsdata
