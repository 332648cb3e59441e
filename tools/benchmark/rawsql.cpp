#include "rawsql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qv::tools {

int RawSql::rows(const QString& sql, const db::Params& params)
{
    QSqlQuery q(c_.database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw db::DbError(q.lastError().text(), sql);
    for (const db::Param& p : params)
        q.bindValue(p.name, db::toDatabaseValue(p.value));
    if (!q.exec())
        throw db::DbError(q.lastError().text(), sql);
    const int columns = q.record().count();
    int n = 0;
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            (void)q.value(i);
        ++n;
    }
    return n;
}

} // namespace qv::tools
