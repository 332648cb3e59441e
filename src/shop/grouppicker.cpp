/*
 * Sets up the general ui::CodeChoice for product groups, with kAllGroups as its code, and fills it
 * from Grupo in code order.
 */
#include "shop/grouppicker.h"

namespace qv::shop {

ui::CodeChoice* groupChoice(QWidget* parent, const QString& labelName)
{
    return new ui::CodeChoice(parent,
        { QStringLiteral("DBGGRUPO"), QStringLiteral("EDTGRUPO"), labelName, kAllGroups, QStringLiteral(" ( 99 ) = Todos "),
            { { QStringLiteral("Grupo"), QStringLiteral("GRUPO") },
                { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), QString(), {}, 220 } },
            true });
}

void loadGroups(ui::CodeChoice& choice, db::Connection& c)
{
    // Reads the same two columns that groupChoice declares for the list.
    db::Query q(c, QStringLiteral("SELECT GRUPO, DESCRICAO FROM Grupo ORDER BY GRUPO"));
    choice.fill(q);
}

} // namespace qv::shop
