#pragma once
#include <QApplication>
#include <functional>

namespace qv::shell {

// The program's application object: an error that an event handler does not
// catch ends that handler and goes to the exception log, and the program
// goes on with the next event; nothing is shown to the user.
class QuorvaleApplication : public QApplication {
public:
    QuorvaleApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The exception log beside the executable: one line "date time:message" per
// unhandled error, appended, never read back.
namespace exceptionlog {
QString path();
// Never throws: a log that cannot be written loses the line.
void append(const QString& message);
// Tests watch the errors that reach the log.
void setObserver(std::function<void(const QString&)> observer);
} // namespace exceptionlog

} // namespace qv::shell
