#pragma once
#include <QString>

namespace qv::test {

// The POSIX locks a process holds on a file, as the kernel lists them in
// /proc/locks; -1 when the file or the list cannot be read.
int locksHeldOn(const QString& file, qint64 pid);

} // namespace qv::test
