/*
 * Reads staff codes and names from the Operadores or the Usuarios table, as perReceptionist
 * decides, and turns them into "code - name" strings for a choice list.
 */
#include "staff/stafflist.h"

#include "cashregister/cashdesk.h"

namespace qv::staff {

StaffKind staffKind(db::Connection& c) { return cashregister::perReceptionist(c) ? StaffKind::Receptionists : StaffKind::Users; }

QList<StaffMember> staffList(db::Connection& c, StaffKind kind)
{
    db::Query q(c, QStringLiteral("SELECT CODIGO, NOME FROM %1 ORDER BY CODIGO")
                       .arg(kind == StaffKind::Receptionists ? QStringLiteral("Operadores") : QStringLiteral("Usuarios")));
    q.exec();
    QList<StaffMember> out;
    while (q.next())
        out.append({q.text(QStringLiteral("CODIGO")), q.text(QStringLiteral("NOME"))});
    return out;
}

// The result holds first at index 0 even when the table is empty, so the n-th member in code order
// sits at index n.
QStringList staffItems(db::Connection& c, StaffKind kind, const QString& first)
{
    QStringList items{first};
    for (const StaffMember& m : staffList(c, kind))
        items << m.code + QStringLiteral(" - ") + m.name;
    return items;
}

} // namespace qv::staff
