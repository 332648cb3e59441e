#pragma once
#include "platform/db/forward.h"

#include <QtGlobal>
#include <functional>

namespace qv::frame {

class TPDLGACESSO;
struct LoginServices;

// The database work of the login dialog: the schema upgrade each time it is
// shown, the daily backup and the size check each time it becomes active.
void ATUALIZA_VERSAO(TPDLGACESSO& dialog);
void BACKUP_SISTEMA(TPDLGACESSO& dialog);
void Verifica_Tamanho_Banco(TPDLGACESSO& dialog);

// Plugs the three into the login.
void installMaintenance(LoginServices& services);

// Where the size check reads the database's size in whole megabytes; unset,
// the engine is asked. Tests put a double here.
using DatabaseSizeSource = std::function<qint64(db::Connection&)>;
void setDatabaseSizeSource(DatabaseSizeSource source);

} // namespace qv::frame
