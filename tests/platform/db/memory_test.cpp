#include "platform/db/connection.h"

#include <QTemporaryDir>
#include <barrier>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Its own namespace: the folder's test files are compiled together.
namespace memory_test {

using namespace qv::db;

namespace {

// Memory given back from several threads at once, as the side counts of a
// long report each give theirs back as they end, in a process whose
// allocator has never given any back yet (under the sanitizers, whose own
// allocator serves every block, the C library's is set up only then): each
// of many such processes ends well.
TEST(GivenBackMemory, FromManyThreadsAtOnceInAProcessThatGaveNoneBackYet)
{
    constexpr int kThreads = 16;
    constexpr int kProcesses = 30;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("side.db"));
    Connection::open(DataLink::sqlite(file), QStringLiteral("make"), CreateIfMissing::Yes);
    for (int n = 0; n < kProcesses; ++n) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // This process has given no memory back: nor has its copy.
            std::barrier together(kThreads);
            std::vector<std::thread> sides;
            for (int i = 0; i < kThreads; ++i)
                sides.emplace_back([&together, &file, i] {
                    const auto side = Connection::open(DataLink::sqlite(file), QStringLiteral("side%1").arg(i));
                    together.arrive_and_wait();
                    giveBackMemory(*side);
                });
            for (std::thread& t : sides)
                t.join();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << n << " ended with status " << status;
    }
}

} // namespace

} // namespace memory_test
