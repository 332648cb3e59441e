#pragma once
#include <QString>

#include <functional>

namespace qv {

// The exception log: one line "date time:message" per unexpected error,
// appended, never read back. It lives in the SA folder, named after the
// executable: the program's own folder is not writable once installed, and
// two workstations on one machine share it.
namespace exceptionlog {
QString path();
// Never throws: a log that cannot be written loses the line. Line breaks in
// the message are flattened, so that each error stays one line.
void append(const QString& message);
// Tests watch the errors that reach the log; returns the observer before.
std::function<void(const QString&)> setObserver(std::function<void(const QString&)> observer);
} // namespace exceptionlog

} // namespace qv
