/*
 * Holds one user's row in memory: open() tests that the table can be read, locate() loads a row,
 * and value() answers from that copy without another query.
 */
#include "platform/ui/userstable.h"

namespace qv::ui {

bool UsersTable::open()
{
    if (open_)
        return true;
    db::Connection* c = connection_();
    if (!c)
        return false;
    try {
        // Only whether the query runs matters, so an empty table opens too.
        db::Query q(*c, QStringLiteral("SELECT CODIGO FROM Usuarios") + c->dialect().limit(1));
        q.exec();
    } catch (const db::DbError&) {
        return false;
    }
    open_ = true;
    row_.clear();
    return true;
}

void UsersTable::close()
{
    open_ = false;
    row_.clear();
}

bool UsersTable::locate(const QString& code)
{
    // Cleared first, so a failed search leaves no earlier user positioned.
    row_.clear();
    db::Connection* c = connection_();
    if (!open_ || !c)
        return false;
    db::Query q(*c, QStringLiteral("SELECT * FROM Usuarios WHERE CODIGO = :C"));
    q.bind(QStringLiteral(":C"), code);
    if (!q.first())
        return false;
    row_ = q.record();
    // Copies the values, so they outlast the query.
    for (int i = 0; i < row_.count(); ++i)
        row_.setValue(i, q.value(i));
    return true;
}

QString UsersTable::value(const QString& column) const
{
    if (!isPositioned())
        return QString();
    const QVariant v = row_.value(column);
    return v.isNull() ? QString() : v.toString();
}

} // namespace qv::ui
