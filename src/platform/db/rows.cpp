/*
 * Builds, binds and runs the INSERT and UPDATE statements that write rows, guided by the table
 * definitions in the global SchemaRegistry. Values first pass through withPlainKeys, so stored key
 * columns follow their sources, and each is then bound to its own placeholder through fitToColumn.
 * The statement builders stop at a bound Query; insertRow, insertRows and updateRows run it and
 * read the outcome. No transaction is opened here, so a caller whose statements must stand or fall
 * together holds one itself.
 */
#include "platform/db/rows.h"

#include "platform/db/schema.h"

#include <algorithm>
#include <stdexcept>

namespace qv::db {

// The width comes from the global registry. A value that is not a QString, a table or column the
// registry lacks, and a column that is not ColumnType::Text all leave the value unchanged. Width
// counts QString's UTF-16 units: at width 5, "Joaquim" becomes "Joaqu".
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

namespace {

// The values with the table's stored key columns kept in step with their
// sources (TableDef::plainKey). A side database's table of the same name
// (the portal's Alunos) has no such column.
Values withPlainKeys(Connection& c, const QString& table, const Values& values)
{
    const TableDef* t = SchemaRegistry::global().find(table);
    if (!t || t->plainKeys().isEmpty())
        return values;
    Values out = values;
    for (const TableDef::PlainKey& k : t->plainKeys()) {
        const auto source = std::find_if(
            values.cbegin(), values.cend(), [&k](const auto& v) { return v.first.compare(k.source, Qt::CaseInsensitive) == 0; });
        // Without its source among the values the key is left as given, so an update of other
        // columns does not disturb it.
        if (source == values.cend() || !c.hasColumn(table, k.key))
            continue;
        // A key the caller passed is replaced, since a column may be named only once in the
        // statement; a null source gives a null key.
        out.removeIf([&k](const auto& v) { return v.first.compare(k.key, Qt::CaseInsensitive) == 0; });
        out.append({ k.key, source->second.isNull() ? QVariant() : QVariant(plainKey(source->second.toString())) });
    }
    return out;
}

} // namespace

Query insertStatement(Connection& c, const QString& table, const Values& given, const QString& identityColumn)
{
    const Values values = withPlainKeys(c, table, given);
    QStringList cols, marks;
    for (int i = 0; i < values.size(); ++i) {
        cols << c.dialect().ident(values[i].first);
        marks << QStringLiteral(":v%1").arg(i);
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!identityColumn.isEmpty())
        sql += QStringLiteral(" RETURNING ") + c.dialect().ident(identityColumn);
    Query q(c, sql);
    for (int i = 0; i < values.size(); ++i)
        q.bind(marks[i], fitToColumn(table, values[i].first, values[i].second));
    return q;
}

QVariant insertRow(Connection& c, const QString& table, const Values& values, const QString& identityColumn)
{
    Query q = insertStatement(c, table, values, identityColumn);
    q.exec();
    if (!identityColumn.isEmpty() && q.next())
        return q.value(0);
    return QVariant();
}

void insertStatements(Connection& c, const QString& table, const QList<Values>& rows, const std::function<void(Query&)>& run)
{
    // Kept well under the engines' limits on a statement's values.
    constexpr int kRowsAStatement = 100;
    // 250 rows make statements of 100, 100 and 50; an empty list makes none, and run is not
    // called.
    for (int first = 0; first < rows.size(); first += kRowsAStatement) {
        const QList<Values> part = rows.mid(first, kRowsAStatement);
        QList<Values> values;
        for (const Values& r : part) {
            values << withPlainKeys(c, table, r);
            // The tuples share one column list, so each row must match the first of its batch in
            // number, order and exact spelling of columns, counted after the keys are added.
            for (int i = 0; i < values.last().size(); ++i)
                if (values.last().size() != values.first().size() || values.last()[i].first != values.first()[i].first)
                    throw std::logic_error("insertRows: the rows of " + table.toStdString() + " differ in their columns");
        }
        QStringList cols, tuples;
        for (const auto& v : values.first())
            cols << c.dialect().ident(v.first);
        for (int r = 0; r < values.size(); ++r) {
            QStringList marks;
            for (int i = 0; i < values[r].size(); ++i)
                marks << QStringLiteral(":v%1_%2").arg(r).arg(i);
            tuples << u'(' + marks.join(QStringLiteral(", ")) + u')';
        }
        Query q(c,
            QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                .arg(table, cols.join(QStringLiteral(", ")), tuples.join(QStringLiteral(", "))));
        for (int r = 0; r < values.size(); ++r)
            for (int i = 0; i < values[r].size(); ++i)
                q.bind(QStringLiteral(":v%1_%2").arg(r).arg(i), fitToColumn(table, values[r][i].first, values[r][i].second));
        run(q);
    }
}

void insertRows(Connection& c, const QString& table, const QList<Values>& rows)
{
    insertStatements(c, table, rows, [](Query& q) { q.exec(); });
}

Query updateStatement(Connection& c, const QString& table, const Values& given, const QString& where, const Params& params)
{
    const Values values = withPlainKeys(c, table, given);
    QStringList sets;
    // The names :set0, :set1 and so on belong to the new values, so the caller's where and params
    // must use others.
    for (int i = 0; i < values.size(); ++i)
        sets << QStringLiteral("%1 = :set%2").arg(c.dialect().ident(values[i].first)).arg(i);
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", ")));
    // A blank condition leaves out WHERE, and the update then covers the whole table.
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    Query q(c, sql);
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral(":set%1").arg(i), fitToColumn(table, values[i].first, values[i].second));
    q.bind(params);
    return q;
}

int updateRows(Connection& c, const QString& table, const Values& values, const QString& where, const Params& params)
{
    Query q = updateStatement(c, table, values, where, params);
    q.exec();
    return q.rowsAffected();
}

} // namespace qv::db
