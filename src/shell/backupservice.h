#pragma once
#include "platform/db/forward.h"

#include <QChar>
#include <QString>

namespace qv::ui {
class WaitCursor;
}

namespace qv::shell {

// What a backup run deletes afterwards: the ordinary backups of fifteen days
// or more, or nothing (the purge's run).
enum class Retention { DeleteExpired, KeepAll };

// The drive that takes the copy is there. Otherwise "Erro ao fazer o Backup !"
// with "Unidade inválida -> " + unit is told and the result is false; a unit
// that names no drive at all is told the same way.
bool backupDriveReady(QChar drive, const QString& unit, ui::WaitCursor* hourglass = nullptr);

// The one backup the login, the backup window and the purge take: fileName in
// the backup folder, a copy of it on the drive unless the drive is "C", then
// the retention. Every failure is told with "Erro ao fazer o Backup !" (after
// the hourglass, when given, is released; an unexpected one is also logged)
// and gives false. The success is the caller's to tell.
bool takeBackup(
    db::Connection& c, QChar drive, const QString& fileName, Retention retention, ui::WaitCursor* hourglass = nullptr);

} // namespace qv::shell
