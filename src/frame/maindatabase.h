#pragma once
#include "frame/upgrade.h"
#include "platform/db/connection.h"

#include <functional>
#include <memory>

namespace qv::frame {

// The main database of this workstation, ready for work: the data link of the
// SA folder (written for the embedded database at the first start), the
// connection, an embedded file checked before anything is written to it, and
// the schema brought up to date. Null when any of it fails; the cause then
// goes to the exception log and to *error. upgrading is called before an
// older database is upgraded.
// The embedded file is checked unless the last run ended in order
// (markCleanEnd) and the file is still as that end left it: at once only its
// header and the small tables a start reads, so that a large file does not
// hold the start, and the whole of it on a thread of its own while the desk
// works (all of it at once when the start is about to change the file).
// Damage that check finds is logged and refuses every write from then on.
std::unique_ptr<db::Connection> openMainDatabase(QString* error = nullptr, const std::function<void()>& upgrading = {});

// The same step begun on a thread of its own, so that the program's start
// checks its database while the splash shows: the data link, the embedded
// file's checks and the schema's version are read there, on a connection
// that ends with them (Qt lets a connection be used only on the thread that
// made it). Nothing is told, logged or changed in the database until
// finish(), which does the rest on the interface thread (the desk's
// connection made, unless connectIfChecked has made it already, an older
// database upgraded, a failure logged) and gives what openMainDatabase would.
class MainDatabaseOpening {
public:
    MainDatabaseOpening();
    ~MainDatabaseOpening(); // waits for the thread
    MainDatabaseOpening(const MainDatabaseOpening&) = delete;
    MainDatabaseOpening& operator=(const MainDatabaseOpening&) = delete;
    // On the interface thread: when the checks have ended and found the
    // database sound, the desk's connection is made now; a failure waits
    // for finish() to be told.
    void connectIfChecked();
    // Waits for the thread, if it has not ended yet; once only.
    std::unique_ptr<db::Connection> finish(QString* error = nullptr, const std::function<void()>& upgrading = {});

private:
    struct Work;
    std::unique_ptr<Work> work_;
};

// Waits for the whole-file check the last start left running, if any: the
// problems it found; empty when the file is sound or no check ran.
QString awaitFileCheck();

// The program has closed the main database at its orderly end: the embedded
// file's state is noted beside it for the next start. A run that crashes or
// is killed never gets here, and a note is used by one start only. A run
// whose whole-file check has not finished (it is stopped here) or found
// damage leaves no note.
void markCleanEnd();

// Why the SA folder cannot take a new file (read-only, full); empty when it can.
QString saFolderProblem();

// The version of the schema this build declares for the engine: it changes
// with any table, column, index, stored key column, row hook or right
// declared, and with the upgrade steps.
QString schemaVersion(const db::Dialect& dialect);

// The start-up's schema step. A database last made whole at this build's
// version, its catalogue untouched since, is confirmed by one statement and
// left alone. Any other (older, newer, new, or changed by hand) gets every
// check: an older database is upgraded first, then whatever it lacks
// (everything, for a new one) is created at its final layout with its first
// rows, and the version is kept in it. Every other workstation waits
// meanwhile, so that two desks starting together do not run a step twice,
// and the second finds the version kept. Returns the upgrade's result; a
// failed step is left to the login, which tries again and tells (the version
// is then not kept, nor when an index could not be made). Throws db::DbError.
upgrade::Result prepareSchema(db::Connection& c, const std::function<void()>& upgrading = {});

// True, once, for the connection whose schema this start confirmed or made
// whole: the login right after it need not ask the database again.
bool takeStartConfirmation(const db::Connection* c);

} // namespace qv::frame
