/*
 * Defines the Usuarios table and looks up user types and rights. The rights come from the window
 * registry, and each becomes a column of the table, so the windows must be registered before
 * registerSchema() runs, or their columns are missing from the definition.
 */
#include "shell/usuarios.h"

#include "platform/db/connection.h"
#include "platform/db/rows.h"
#include "shell/workstation.h"

namespace qv::shell {
const QList<RightDef>& rights()
{
    return ui::FunctionWindows::global().rights();
}

const RightDef* findRight(const QString& column)
{
    // Column names match in any case. The result points into the registry's list, so it holds only
    // as long as that list is unchanged.
    for (const RightDef& r : rights())
        if (column.compare(QLatin1String(r.column), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

// The match is exact, case included. The types are separate bits, so several can be joined in one
// mask: ADMINISTRADOR and GERENTE make 3.
unsigned userTypeFromText(const QString& type)
{
    if (type == QLatin1String("ADMINISTRADOR"))
        return ADMINISTRADOR;
    if (type == QLatin1String("GERENTE"))
        return GERENTE;
    if (type == QLatin1String("RECEPCIONISTA"))
        return RECEPCIONISTA;
    return 0;
}

void registerSchema(db::SchemaRegistry& registry)
{
    db::TableDef t(QStringLiteral("Usuarios"));
    t.col(QStringLiteral("ID"), QStringLiteral("identity"))
        .col(QStringLiteral("CODIGO"), QStringLiteral("nvarchar(2)"), true)
        .col(QStringLiteral("NOME"), QStringLiteral("nvarchar(26)"))
        .col(QStringLiteral("SENHA"), QStringLiteral("nvarchar(6)"))
        .col(QStringLiteral("TIPO_USUARIO"), QStringLiteral("nvarchar(20)"))
        .col(QStringLiteral("FILIAL"), QStringLiteral("nvarchar(2)"));
    for (const RightDef& r : rights())
        t.col(QString::fromLatin1(r.column), r.unicode ? QStringLiteral("nvarchar(3)") : QStringLiteral("varchar(3)"));
    // Two workstations must never create the same user code.
    t.index(QStringLiteral("IX_USUARIOS_CODIGO"), { QStringLiteral("CODIGO") }, true);
    // The master user gets "Sim" in every right, read from the registry when the seed runs. ID is
    // left out because the database numbers it.
    t.seed([](db::Connection& c) {
        db::Values v { { QStringLiteral("CODIGO"), QString::fromLatin1(MASTER_USER) },
            { QStringLiteral("NOME"), QStringLiteral("MASTER") },
            { QStringLiteral("SENHA"), QString::fromLatin1(MASTER_FIRST_PASSWORD) },
            { QStringLiteral("TIPO_USUARIO"), QStringLiteral("ADMINISTRADOR") } };
        for (const RightDef& r : rights())
            v.append({ QString::fromLatin1(r.column), QStringLiteral("Sim") });
        db::insertRow(c, QStringLiteral("Usuarios"), v);
    });
    registry.add(t);
    registerWorkstationSchema(registry);
}

} // namespace qv::shell
