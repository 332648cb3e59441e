#include "platform/db/sqlitefile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// SQLite over a descriptor the program holds: a file system of its own
// ("qv-held") in which a name stands for a descriptor handed over before the
// open. Every page goes through that descriptor; there is no journal, log or
// shared memory beside it, and no name of the disk is ever opened, made or
// removed: what the program checked is what SQLite reads and writes.

namespace qv::db {
namespace {

struct Held {
    int fd = -1;
    int error = 0; // the last failed read's or write's
};

std::mutex gHeldLock;
std::map<std::string, Held*>& heldNames()
{
    static std::map<std::string, Held*> names;
    return names;
}

struct HeldFile {
    sqlite3_file base;
    Held* held;
};

int heldClose(sqlite3_file*)
{
    return SQLITE_OK; // the descriptor is its holder's
}

int heldRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    Held& h = *reinterpret_cast<HeldFile*>(f)->held;
    char* at = static_cast<char*>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t n = ::pread(h.fd, at + done, size_t(amount - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            h.error = errno;
            return SQLITE_IOERR_READ;
        }
        if (n == 0)
            break;
        done += int(n);
    }
    if (done < amount) {
        std::memset(at + done, 0, size_t(amount - done));
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

int heldWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    Held& h = *reinterpret_cast<HeldFile*>(f)->held;
    const char* at = static_cast<const char*>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t n = ::pwrite(h.fd, at + done, size_t(amount - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing is a full disk.
            h.error = n < 0 ? errno : ENOSPC;
            return h.error == ENOSPC || h.error == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        }
        done += int(n);
    }
    return SQLITE_OK;
}

int heldTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    // A held file only grows: the copy is written into an empty one.
    struct stat s { };
    const Held& h = *reinterpret_cast<HeldFile*>(f)->held;
    if (::fstat(h.fd, &s) != 0 || s.st_size > size)
        return SQLITE_IOERR_TRUNCATE;
    return SQLITE_OK;
}

int heldSync(sqlite3_file* f, int)
{
    Held& h = *reinterpret_cast<HeldFile*>(f)->held;
    if (::fsync(h.fd) == 0)
        return SQLITE_OK;
    h.error = errno;
    return SQLITE_IOERR_FSYNC;
}

int heldFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    struct stat s { };
    if (::fstat(reinterpret_cast<HeldFile*>(f)->held->fd, &s) != 0)
        return SQLITE_IOERR_FSTAT;
    *size = s.st_size;
    return SQLITE_OK;
}

// The holder has the file to itself: there is nobody to lock out.
int heldLock(sqlite3_file*, int)
{
    return SQLITE_OK;
}
int heldCheckReserved(sqlite3_file*, int* reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}
int heldFileControl(sqlite3_file*, int, void*)
{
    return SQLITE_NOTFOUND;
}
int heldSectorSize(sqlite3_file*)
{
    return 4096;
}
int heldCharacteristics(sqlite3_file*)
{
    return 0;
}

const sqlite3_io_methods kHeldIo
    = { 1, heldClose, heldRead, heldWrite, heldTruncate, heldSync, heldFileSize, heldLock, heldLock, heldCheckReserved,
          heldFileControl, heldSectorSize, heldCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };

sqlite3_vfs* systemVfs()
{
    return sqlite3_vfs_find(nullptr);
}

int heldOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    file->pMethods = nullptr;
    // What SQLite makes for itself without a name (a sort's spill) stays its
    // own: never a file by a name of the disk.
    if (!name)
        return systemVfs()->xOpen(systemVfs(), name, file, flags, outFlags);
    if (!(flags & SQLITE_OPEN_MAIN_DB))
        return SQLITE_CANTOPEN; // no journal, log or shared memory beside it
    std::lock_guard hold(gHeldLock);
    const auto it = heldNames().find(name);
    if (it == heldNames().end())
        return SQLITE_CANTOPEN;
    reinterpret_cast<HeldFile*>(file)->held = it->second;
    file->pMethods = &kHeldIo;
    if (outFlags)
        *outFlags = flags;
    return SQLITE_OK;
}

int heldDelete(sqlite3_vfs*, const char*, int)
{
    return SQLITE_OK; // nothing of the disk is removed by a name
}

int heldAccess(sqlite3_vfs*, const char*, int, int* result)
{
    *result = 0; // nothing is beside a held file
    return SQLITE_OK;
}

int heldFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    sqlite3_snprintf(size, out, "%s", name);
    return SQLITE_OK;
}

void* heldDlOpen(sqlite3_vfs*, const char*)
{
    return nullptr;
}
void heldDlError(sqlite3_vfs*, int size, char* out)
{
    sqlite3_snprintf(size, out, "%s", "no extensions here");
}
void (*heldDlSym(sqlite3_vfs*, void*, const char*))(void)
{
    return nullptr;
}
void heldDlClose(sqlite3_vfs*, void*) { }
int heldRandomness(sqlite3_vfs*, int size, char* out)
{
    return systemVfs()->xRandomness(systemVfs(), size, out);
}
int heldSleep(sqlite3_vfs*, int microseconds)
{
    return systemVfs()->xSleep(systemVfs(), microseconds);
}
int heldCurrentTime(sqlite3_vfs*, double* now)
{
    return systemVfs()->xCurrentTime(systemVfs(), now);
}
int heldLastError(sqlite3_vfs*, int, char*)
{
    return 0;
}

const char* heldVfsName()
{
    static std::once_flag registered;
    static sqlite3_vfs vfs {};
    std::call_once(registered, [] {
        vfs.iVersion = 1;
        vfs.szOsFile = std::max(int(sizeof(HeldFile)), systemVfs()->szOsFile);
        vfs.mxPathname = 64;
        vfs.zName = "qv-held";
        vfs.xOpen = heldOpen;
        vfs.xDelete = heldDelete;
        vfs.xAccess = heldAccess;
        vfs.xFullPathname = heldFullPathname;
        vfs.xDlOpen = heldDlOpen;
        vfs.xDlError = heldDlError;
        vfs.xDlSym = heldDlSym;
        vfs.xDlClose = heldDlClose;
        vfs.xRandomness = heldRandomness;
        vfs.xSleep = heldSleep;
        vfs.xCurrentTime = heldCurrentTime;
        vfs.xGetLastError = heldLastError;
        sqlite3_vfs_register(&vfs, 0);
    });
    return vfs.zName;
}

} // namespace

SqliteFile::SqliteFile(int descriptor, const QString& shown, int flags)
{
    static std::atomic<quint64> made { 0 };
    held_ = "held-" + QByteArray::number(++made);
    auto* held = new Held { descriptor, 0 };
    {
        std::lock_guard hold(gHeldLock);
        heldNames()[held_.toStdString()] = held;
    }
    const char* vfs = heldVfsName();
    int rc = sqlite3_open_v2(held_.constData(), &h_, flags & ~(SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW), vfs);
    // Nothing beside it: no journal to make, nothing of it spilt to a file.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(h_, "PRAGMA journal_mode = OFF; PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = h_ ? QString::fromUtf8(sqlite3_errmsg(h_)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(h_);
        h_ = nullptr;
        {
            std::lock_guard hold(gHeldLock);
            heldNames().erase(held_.toStdString());
        }
        delete held;
        held_.clear();
        throw DbError(why + QStringLiteral(": ") + shown);
    }
    sqlite3_busy_timeout(h_, 15000);
    addTextFunctions(h_);
}

SqliteFile::~SqliteFile()
{
    sqlite3_close(h_);
    if (held_.isEmpty())
        return;
    std::lock_guard hold(gHeldLock);
    const auto it = heldNames().find(held_.toStdString());
    if (it != heldNames().end()) {
        delete it->second;
        heldNames().erase(it);
    }
}

int SqliteFile::systemError() const
{
    if (held_.isEmpty())
        return 0;
    std::lock_guard hold(gHeldLock);
    const auto it = heldNames().find(held_.toStdString());
    return it == heldNames().end() ? 0 : it->second->error;
}

} // namespace qv::db
