/*
 * Reads the lists of people that other windows offer or count: users or receptionists, teachers
 * and personal trainers. staffKind() turns the cash setting into the kind that staffList() and
 * staffItems() take, and both teacher lists share one query helper. Each call reads the database
 * afresh; nothing is cached.
 */
#include "shell/stafflist.h"

#include "settingsdata/parameterrow.h"
#include "shell/usuarios.h"

namespace qv::shell {

bool perReceptionist(db::Connection& c)
{
    return settingsdata::setting(c, settingsdata::ParameterTable::Sacvar2, QStringLiteral("CONTROLEPORRECEPCIONISTA")).isOn();
}

StaffKind staffKind(db::Connection& c)
{
    return perReceptionist(c) ? StaffKind::Receptionists : StaffKind::Users;
}

QList<StaffMember> staffList(db::Connection& c, StaffKind kind, bool withMaster)
{
    // withMaster matters for users only: receptionists come from Operadores, which is read whole
    // either way.
    const bool users = kind == StaffKind::Users;
    db::Query q(c,
        QStringLiteral("SELECT CODIGO, NOME FROM %1%2 ORDER BY CODIGO")
            .arg(users ? QStringLiteral("Usuarios") : QStringLiteral("Operadores"),
                users && !withMaster ? QStringLiteral(" WHERE CODIGO <> :MASTER") : QString()));
    // The same condition that put :MASTER into the SQL, so the bind never names a parameter the
    // statement lacks.
    if (users && !withMaster)
        q.bind(QStringLiteral(":MASTER"), MASTER_USER);
    q.exec();
    QList<StaffMember> out;
    while (q.next())
        out.append({ q.text(QStringLiteral("CODIGO")), q.text(QStringLiteral("NOME")) });
    return out;
}

QStringList staffItems(db::Connection& c, StaffKind kind, const QString& first, bool withMaster)
{
    QStringList items { first };
    for (const StaffMember& m : staffList(c, kind, withMaster))
        items << m.code + QStringLiteral(" - ") + m.name;
    return items;
}

namespace {

// Both condition and order go into the SQL as they stand, so they must be fixed text from this
// code, and a condition must begin with " AND".
QList<StaffMember> teachersWhere(db::Connection& c, const QString& condition, const QString& order)
{
    db::Query q(c,
        QStringLiteral("SELECT MATRICULA, NOME, CARGO FROM Funcionarios WHERE DATA_DEMISSAO IS NULL%1 ORDER BY %2")
            .arg(condition, order));
    q.exec();
    QList<StaffMember> out;
    while (q.next())
        // In C++: the engines' LIKE differ on case.
        if (q.text(QStringLiteral("CARGO")).contains(QLatin1String("PROF")))
            out.append({ q.text(QStringLiteral("MATRICULA")), q.text(QStringLiteral("NOME")) });
    return out;
}

} // namespace

QList<StaffMember> teacherList(db::Connection& c)
{
    return teachersWhere(c, QString(), QStringLiteral("MATRICULA"));
}

QList<StaffMember> personalTrainers(db::Connection& c)
{
    // A null MENSALIDADE fails the comparison and leaves the teacher out. MATRICULA settles the
    // order between equal names.
    return teachersWhere(
        c, QStringLiteral(" AND MENSALIDADE > 0"), c.dialect().nameOrder(QStringLiteral("NOME")) + QStringLiteral(", MATRICULA"));
}

} // namespace qv::shell
