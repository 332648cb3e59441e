/*
 * Picks the connection the class tables are used on: the main one, or a side connection that the
 * returned object owns and whose failure yields null, not a fallback.
 */
#include "classes/classdata.h"

#include "core/globals.h"
#include "platform/db/sidedatabase.h"

namespace qv::classes {

bool classesOnPortal()
{
    return globals().CONTROLE2_AGENDAMENTOAULAPORTAL == QLatin1String("Sim");
}

std::unique_ptr<ClassData> ClassData::open(db::Connection& main, QString* why)
{
    std::unique_ptr<ClassData> data(new ClassData(main));
    if (!classesOnPortal())
        return data;
    data->portal_ = db::openSideDatabase(QStringLiteral("Mirrowick.udl"), QStringLiteral("classes"), why);
    if (!data->portal_)
        return nullptr;
    return data;
}

} // namespace qv::classes
