#include "platform/db/rows.h"

#include "platform/db/schema.h"

namespace qv::db {

QVariant fitToColumn(const QString& table, const QString& column, const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return value;
    const TableDef* t = SchemaRegistry::global().find(table);
    const Column* c = t ? t->column(column) : nullptr;
    if (!c || c->type != ColumnType::Text)
        return value;
    const QString s = value.toString();
    return s.size() > c->width ? QVariant(s.left(c->width)) : value;
}

QVariant insertRow(Connection& c, const QString& table, const Values& values, const QString& identityColumn)
{
    QStringList cols, marks;
    for (int i = 0; i < values.size(); ++i) {
        cols << c.dialect().ident(values[i].first);
        marks << QStringLiteral(":v%1").arg(i);
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!identityColumn.isEmpty())
        sql += QStringLiteral(" RETURNING ") + c.dialect().ident(identityColumn);
    Query q(c, sql);
    for (int i = 0; i < values.size(); ++i)
        q.bind(marks[i], fitToColumn(table, values[i].first, values[i].second));
    q.exec();
    if (!identityColumn.isEmpty() && q.next())
        return q.value(0);
    return QVariant();
}

int updateRows(Connection& c, const QString& table, const Values& values, const QString& where, const Params& params)
{
    QStringList sets;
    for (int i = 0; i < values.size(); ++i)
        sets << QStringLiteral("%1 = :set%2").arg(c.dialect().ident(values[i].first)).arg(i);
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", ")));
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    Query q(c, sql);
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral(":set%1").arg(i), fitToColumn(table, values[i].first, values[i].second));
    q.bind(params);
    q.exec();
    return q.rowsAffected();
}

} // namespace qv::db
