#pragma once
#include "toolsupport.h"

#include <QStringList>

namespace qv::tools {

// The benchmark as started: it makes the working copy of the database it
// was given, runs the benchmark on it in a process of its own (--worker),
// then the long report's first run on a copy made for it (--fresh-probe),
// and removes each copy when its process has ended, however it ended: an
// action that throws, a failed assertion, a crash, Ctrl-C or a stop asked
// of this process (forwarded to the one at work). args are the options as
// given; the exit code is the worker's, or 128 and the signal's number. On
// SQLite the long report's first run is timed on two copies: as the copying
// left the file in the system's cache, and read from the disk.
int superviseRun(const DatabaseChoice& original, const QStringList& args);

// In the process started on the fresh copy (--fresh-probe copy|disk): the
// program's start, then the processes report over 01/1900 to 12/2099 with no
// month kept, as the first thing done on the copy, timed and judged.
int freshFirstRunProbe(db::Connection& c, bool fromDisk);

} // namespace qv::tools
