#pragma once
#include <QString>
#include <QStringList>
#include <mutex>
#include <utility>

namespace qv::db {

class Connection;

// The health of an embedded database file. Reading the whole of a large file
// takes long, so a start checks at once only what SQLite cannot recover from
// by itself (startCheck), and the whole file is read by WholeFileCheck, on a
// read-only connection of its own, while the desk works; every backup reads
// it too. Damage found on the way is noted for the file (noteDamage): from
// then on no transaction is begun on it and no connection of this program
// writes to it, while reads go on.

// The file's header as SQLite needs it to read anything at all, and the file's
// size against it: the problem, or empty when it is sound. Read through
// SQLite, so that the program's connections to the file keep their locks.
QString headerProblem(const QString& file);

// What a start checks at once besides the header, in a time that does not
// grow with the file: SQLite's quick check of the schema and of the given
// (small) tables that exist. (A quick check of the whole file, even one told
// to stop after N errors, reads every page.) The problems one a line; empty
// when sound, and always on PostgreSQL.
QString startCheck(Connection& c, const QStringList& tables);

// SQLite's quick check of the whole file on a read-only connection of its own,
// for a thread of its own. run() gives the problems one a line, empty when the
// file is sound; a check stopped half-way, or one that could not open the
// file, says so in notRun and finds nothing.
class WholeFileCheck {
public:
    explicit WholeFileCheck(QString file)
        : file_(std::move(file))
    {
    }
    QString run(QString* notRun = nullptr);
    // From any thread: the check ends as soon as it can.
    void stop();

private:
    QString file_;
    std::mutex m_;
    bool stopped_ = false;
    void* handle_ = nullptr; // the open sqlite3 handle while it runs
};

// "banco de dados danificado: <file>: <problems>", as the log and a refused
// transaction tell it.
QString damageText(const QString& file, const QString& problems);
// Notes damage found in the file: every connection of the program to it
// refuses to write from now on.
void noteDamage(const QString& file, const QString& problems);
// The damage noted for the file (damageText); empty when none.
QString damageOf(const QString& file);
// True once any damage is noted: a cheap test before damageOf.
bool anyDamage();
// Forgets every note (tests).
void forgetDamage();

} // namespace qv::db
