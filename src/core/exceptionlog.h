#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

namespace qv {

// The exception log: one line "date time:message" per unexpected error,
// appended, never read back. It lives in the SA folder, named after the
// executable: the program's own folder is not writable once installed, and
// two workstations on one machine share it.
namespace exceptionlog {
QString path();
// Never throws: a log that cannot be written safely loses the line (it goes
// to the standard error with why). Line breaks in the message are
// flattened, so that each error stays one line.
void append(const QString& message);
// How a line reaches the log: appended to a file of its own kind only, never
// through a link, never to a database's file. The files library's door does
// it, and is installed by the application at its start (the core stands
// beneath the door); until then each line goes to the standard error. The
// writer gives back why a line was not written, empty when it was.
using Writer = std::function<QString(const QString& path, const QByteArray& line)>;
void setWriter(Writer writer);
// Tests watch the errors that reach the log; returns the observer before.
std::function<void(const QString&)> setObserver(std::function<void(const QString&)> observer);
} // namespace exceptionlog

} // namespace qv
