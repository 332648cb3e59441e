#include "reports/reportwindowkit.h"

#include "core/exceptionlog.h"
#include "core/messages.h"

namespace qv::reports {

bool tableFailed(const db::DbError& e, const QString& table)
{
    exceptionlog::append(e.message());
    MENSAGEM(kInfo, MENSAGENS(64), table);
    MENSAGEM(kInfo, MENSAGENS(0));
    return false;
}

} // namespace qv::reports
