#pragma once
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qv::shell {

// "Quorvale" + the date and time as YYYYMMDDHHMMSS + ".bak": 26 characters,
// the date in characters 9 to 16.
QString backupFileName(const QDateTime& when);
// The purge's backup: the ordinary name with "-" and the purged year before
// ".bak" (31 characters), which no retention ever deletes.
QString purgeBackupFileName(const QDateTime& when, int year);
// A path the restore takes: it ends in "bak" and its last 26 characters start
// with "Quorvale", as an ordinary backup's name does.
bool restorableBackupName(const QString& path);

// An ordinary backup (a name of exactly 26 characters, its date a number)
// dated 15 or more days before today. The purge's backups, which add "-"
// and the purged year, are never due.
bool backupExpired(const QString& fileName, const QDate& today);

// Deletes the expired backups ("Quorvale*.bak") of a folder and returns
// their names; a file that cannot be deleted is passed over.
QStringList deleteExpiredBackups(const QString& folder, const QDate& today);

// Where this workstation writes its backups: the SA folder's "Backup".
QString backupFolder();

// The folder a drive letter of the settings stands for on this computer:
// "C" is this computer itself (the SA folder); any other letter L is the
// folder "Unidades/L" of the SA folder, a link to the mounted disk that
// takes the copies.
QString driveFolder(QChar drive);

// The drive is there and can be written to. A character that is not a letter
// throws std::invalid_argument("Unidade incorreta").
bool DriveOk(QChar drive);

} // namespace qv::shell
