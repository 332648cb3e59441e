/*
 * Hands report rows out one at a time, from a list in memory or from a database query. Each source
 * builds its column index once, in its constructor, and shares it with every row it fills; the
 * values are copied, so a row stays readable after its source has moved on. The query source keeps
 * only a reference, so the query must outlive it.
 */
#include "platform/report/rows.h"

#include "platform/db/connection.h"

#include <QSqlRecord>
#include <stdexcept>

namespace qv::report {

Row::Columns::Columns(const QStringList& names)
    : names_(names)
{
    for (int i = 0; i < names.size(); ++i) {
        const QString key = names[i].toLower();
        if (!index_.contains(key)) // the first of two equal names wins, as in the query itself
            index_.insert(key, i);
    }
}

Row::Row(std::shared_ptr<const Columns> columns, QVector<QVariant> values)
    : columns_(std::move(columns))
    , values_(std::move(values))
{
}

QVariant Row::value(const QString& column) const
{
    if (!columns_)
        return QVariant();
    const int i = columns_->indexOf(column);
    if (i < 0)
        throw std::out_of_range("report row has no column " + column.toStdString());
    // QVector::value gives a null QVariant past the end, so a row with fewer values than columns
    // reads as NULL there.
    return values_.value(i);
}

QString Row::text(const QString& column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QStringLiteral("") : v.toString();
}

QDate Row::date(const QString& column) const
{
    return db::dateFromDatabase(value(column));
}

QDateTime Row::dateTime(const QString& column) const
{
    return db::dateTimeFromDatabase(value(column));
}

ListRows::ListRows(const QStringList& columns, QList<QVariantList> rows)
    : columns_(std::make_shared<const Row::Columns>(columns))
    , rows_(std::move(rows))
{
}

bool ListRows::next(Row& row)
{
    if (at_ >= rows_.size())
        return false;
    const QVariantList& values = rows_[at_++];
    row = Row(columns_, QVector<QVariant>(values.begin(), values.end()));
    return true;
}

QueryRows::QueryRows(db::Query& query)
    : query_(query)
{
    // Running an active query again would lose the place where it stands.
    if (!query_.isActive()) {
        query_.setStreaming(true);
        query_.exec();
    }
    onRow_ = query_.isOnRow();
    const QSqlRecord& record = query_.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    columns_ = std::make_shared<const Row::Columns>(names);
}

bool QueryRows::next(Row& row)
{
    // The row the query already stands on goes out first, without moving; calling next() here
    // would skip it.
    if (onRow_)
        onRow_ = false;
    else if (!query_.next())
        return false;
    const int n = int(columns_->names().size());
    QVector<QVariant> values;
    values.reserve(n);
    for (int i = 0; i < n; ++i)
        values.append(query_.value(i));
    row = Row(columns_, std::move(values));
    return true;
}

} // namespace qv::report
