/*
 * Builds one SELECT for a page of rows, its bounds and order both taken from the same key.
 */
#include "platform/db/keyset.h"

#include <QStringList>

namespace qv::db {

QString KeysetPage::sql(const Dialect& d, int count, bool forward, const QString& mark, bool inclusive) const
{
    QStringList where;
    if (!mark.isEmpty())
        where << QStringLiteral("%1 %2%3 %4")
                     .arg(key, forward ? QStringLiteral(">") : QStringLiteral("<"), inclusive ? QStringLiteral("=") : QString(),
                         mark);
    // Parenthesised, since an OR inside it would otherwise escape the AND that joins it to the
    // mark's bound.
    if (!condition.isEmpty())
        where << u'(' + condition + u')';
    // Backward with inclusive gives "key <= mark ORDER BY key DESC", so those rows arrive in
    // descending order.
    return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4%5")
               .arg(columns, source,
                   where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")), key,
                   forward ? QString() : QStringLiteral(" DESC"))
        + (count > 0 ? d.limit(count) : QString());
}

} // namespace qv::db
