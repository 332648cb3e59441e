/*
 * Holds the one StatusValues instance and passes ALUNOONLINE on to the open window, if there is
 * one.
 */
#include "memberstatus/statusvalues.h"

#include "memberstatus/statuswindow.h"

namespace qv::memberstatus {

StatusValues& statusValues()
{
    static StatusValues values;
    return values;
}

bool ALUNOONLINE()
{
    TFRMALUNOSONLINE* w = statusValues().FRMALUNOSONLINE;
    return w && w->ALUNOONLINE();
}

} // namespace qv::memberstatus
