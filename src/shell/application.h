#pragma once
#include "core/exceptionlog.h"
#include <QApplication>
#include <functional>
#include <optional>

namespace qv::shell {

// The program's application object: an error that an event handler does not
// catch ends that handler, and the program goes on with the next event. A
// database error is told once the work under way is over: a wait for
// another desk's lock past its limit or stopped at "Cancela" as such a wait
// always is ("Gravando na tabela !" with the table), any other with its
// text after it has gone to the exception log; any other error goes to the
// log only.
class QuorvaleApplication : public QApplication {
public:
    QuorvaleApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Ends the program with an exit code; the first code given wins. The message
// loop returns at once. Before it runs (the login at start-up) nothing is
// cut short, so the messages still show; the start-up steps look at
// programEnding() and the loop is never entered, so the process does not
// linger without windows while it holds the single-instance lock.
void endProgram(int code);
// The code the program ends with, once something has ended it.
std::optional<int> programEnding();
// The program's message loop, unless the program has already ended; its
// result is the exit code.
int runMessageLoop();
// Tests that end the program in-process start over with this.
void forgetProgramEnding();

// Qt's own texts (standard buttons, file and print dialogs, the edit menu)
// in Brazilian Portuguese, whatever the desktop's language. False when the
// translation files are not installed.
bool installPortugueseTranslations();

// The exception log lives in core, where every layer can reach it.
namespace exceptionlog = qv::exceptionlog;

} // namespace qv::shell
