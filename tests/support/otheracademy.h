#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

struct sqlite3;

namespace qv::test {

// Another academy's SQLite files on this machine, as its desk keeps them
// while it runs: a database in log mode with its -wal and -shm, and one in
// rollback mode inside a write with its -journal. Every file is reached by
// path, by a symbolic link and by a hard link made in a folder of their own.
class OtherAcademy {
public:
    OtherAcademy();
    ~OtherAcademy();
    OtherAcademy(const OtherAcademy&) = delete;
    OtherAcademy& operator=(const OtherAcademy&) = delete;

    enum class Spelling { Path, SymbolicLink, HardLink };
    struct Target {
        QString file; // the academy's own file
        Spelling how;
        QString what() const; // "Quorvale.db-wal by hard link", for a failure's words
    };
    // Every file by every spelling.
    QList<Target> targets() const;
    // The name a writer is given for target: the file itself, or a link to it
    // made at "at" (a fixed name of the program's, or any), replacing what was there.
    static QString spell(const Target& target, const QString& at);
    // Each file's bytes now, to compare afterwards.
    QList<QByteArray> snapshot() const;
    QStringList files() const;
    bool ok() const { return ok_; }
    // One more posting in each database: both are still whole and writable.
    bool stillWorks();

private:
    QTemporaryDir dir_;
    sqlite3* log_ = nullptr;
    sqlite3* rollback_ = nullptr;
    int made_ = 0;
    bool ok_ = false;
};

// A writer given each of another academy's files: by its path (when
// byPath) and by a link made at "at", its fixed name or any. Each is refused
// (write returns false) and every byte of the academy's files stays as it
// was; the academy goes on afterwards.
void expectEachRefused(const QString& at, const std::function<bool(const QString& given)>& write, bool byPath = true);

} // namespace qv::test
