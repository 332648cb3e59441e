#include "platform/db/connection_p.h"
#include "platform/db/sqlitefile.h"

#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <mutex>
#include <vector>

namespace qv::db {

#if defined(__GLIBC__)
namespace {
// The allocator's settings and trims one at a time: where the C library's
// allocator has served no block yet (under the sanitizers, whose own serves
// them all), the first of them sets it up, and a second one at once (the
// side counts of a report ending together) read it half set up and crashed.
std::mutex allocatorTuning;
} // namespace
#endif

void reserveFirstListsMemory()
{
#if defined(__GLIBC__)
    static bool reserved = false;
    if (reserved)
        return;
    reserved = true;
    // A cache and a half, kept once freed until a window closes: the
    // allocator keeps up to twice that free before giving any back, and
    // serves blocks under 32 MB from it (the ceiling its own threshold
    // reaches as large blocks come and go).
    constexpr std::size_t kReserve = std::size_t(kPageCacheKb) * 1024 * 3 / 2;
    {
        const std::lock_guard one(allocatorTuning);
        mallopt(M_TRIM_THRESHOLD, int(2 * kReserve));
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    }
    // In pieces the size of a cached page: one block, touched and freed, did
    // not spare the first opening its fresh pages.
    constexpr std::size_t kPiece = 4200;
    // Called through a volatile pointer: the compiler may not drop a write to memory freed unread.
    static void* (*volatile const touch)(void*, int, std::size_t) = std::memset;
    std::vector<void*> pieces(kReserve / kPiece);
    for (void*& p : pieces) {
        p = std::malloc(kPiece);
        if (p)
            touch(p, 0, kPiece);
    }
    for (void* p : pieces)
        std::free(p);
#endif
}

void giveBackMemory(Connection& c)
{
    if (sqlite3* h = sqliteHandle(c))
        sqlite3_db_release_memory(h);
#if defined(__GLIBC__)
    const std::lock_guard one(allocatorTuning);
    malloc_trim(0);
#endif
}

} // namespace qv::db
