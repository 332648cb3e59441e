#include "shell/backupservice.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/backup.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/files/filedoor.h"
#include "platform/ui/widgets.h"
#include "shell/backupfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace qv::shell {
namespace {

const QString kCR = QStringLiteral("\r");

void error73(ui::WaitCursor* hourglass, const QString& detail = QString())
{
    if (hourglass)
        hourglass->release();
    MENSAGEM(QStringLiteral("!"), MENSAGENS(73), detail);
    QCoreApplication::processEvents();
}

bool backUp(db::Connection& c, QChar drive, const QString& name, Retention retention, ui::WaitCursor* hourglass)
{
    const QString folder = backupFolder();
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(name);
    try {
        db::backupDatabase(c, file);
    } catch (const db::BackupError& e) {
        // A database's file in the backup's place is told by name, a drive
        // with no room left by its own words; any other failure there is
        // told without one, and logged with its cause.
        if (e.written().driveFull()) {
            exceptionlog::append(QStringLiteral("backup: ") + e.message());
            error73(hourglass, kCR + files::driveFullText());
            return false;
        }
        if (e.refusal() != files::Refusal::Database)
            throw;
        error73(hourglass, kCR + e.message());
        return false;
    }
    if (!QFileInfo::exists(file)) {
        error73(hourglass, kCR + files::driveFullText());
        return false;
    }
    const bool copy = drive != u'C';
    if (copy) {
        const QString target = QDir(driveFolder(drive)).filePath(name);
        // Never onto a database's file, ours or another academy's, nor any
        // file but an earlier copy of the same name, replaced once the new
        // one is whole. It returns only with the whole copy at its name.
        const QString full
            = kCR + QStringLiteral("Unidade inválida -> ") + drive + QStringLiteral(" ou ") + kCR + files::driveFullText();
        try {
            db::copyBackup(c.engine(), file, target);
        } catch (const db::BackupError& e) {
            // What is at the name is told by its words; a copy that could
            // not be written, as the drive that did not take it.
            error73(hourglass, e.refusal() == files::Refusal::Failed ? full : kCR + e.message());
            return false;
        } catch (const db::DbError&) {
            error73(hourglass, full);
            return false;
        }
    }
    QCoreApplication::processEvents();
    // Scratch tables live and die with their own connection: there is nothing
    // of another desk to drop here, and a real table named "Temp..." stays.
    if (retention == Retention::DeleteExpired) {
        const QDate today = Clock::today();
        deleteExpiredBackups(folder, today);
        db::removeLeftScratches(folder);
        if (copy) {
            deleteExpiredBackups(driveFolder(drive), today);
            db::removeLeftScratches(driveFolder(drive));
        }
    }
    return true;
}

} // namespace

bool backupDriveReady(QChar drive, const QString& unit, ui::WaitCursor* hourglass)
{
    bool ready = false;
    try {
        ready = DriveOk(drive);
    } catch (const std::invalid_argument&) {
        // A setting that names no drive at all would silently stop every daily
        // backup; it is told like a drive that is missing.
        ready = false;
    }
    if (!ready)
        error73(hourglass, kCR + QStringLiteral("Unidade inválida -> ") + unit);
    return ready;
}

bool takeBackup(db::Connection& c, QChar drive, const QString& fileName, Retention retention, ui::WaitCursor* hourglass)
{
    try {
        QCoreApplication::processEvents();
        return backUp(c, drive.toUpper(), fileName, retention, hourglass);
    } catch (const std::exception& e) {
        exceptionlog::append(QStringLiteral("backup: ") + QString::fromUtf8(e.what()));
        error73(hourglass);
        return false;
    }
}

} // namespace qv::shell
