#pragma once
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <tuple>

class QDialog;
class QObject;

// Work that keeps the desk waiting: one box for all of it. A run on the
// interface thread (a report's statements, label pages, a PDF) shows what is
// done once it passes about a second and can be stopped with "Cancela"; a
// blocking request to a web service runs on a thread of its own while the box
// says what it waits for. Either way the windows keep painting and no window
// but the box takes input.

namespace qv::progress {

// Thrown by Run::step() at the first step after "Cancela" was pressed: the
// run unwinds, and whatever it had begun is rolled back on the way out.
struct Cancelled : std::exception {
    const char* what() const noexcept override { return "cancelado"; }
};

class Box;

// Long work on the interface thread. Nested runs (a report run that exports
// its PDF) share the outermost box, which shows the innermost step.
class Run {
public:
    // what: the work ("Processos por Período"); unit: what is counted
    // ("meses", "páginas", "linhas").
    explicit Run(const QString& what, const QString& unit = QString());
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Done so far of total (0: not known). Lets the windows repaint now and
    // then and shows the box once the run has taken its delay. Throws
    // Cancelled once the user pressed "Cancela".
    void step(qint64 done, qint64 total = 0);
    // A step before work known to outlast the delay (a statement over years
    // of rows): the box shows at once instead of after it.
    void stepBeforeLongWork(qint64 done, qint64 total = 0);
    bool cancelled() const;

    // The outermost run under way, or null.
    static Run* current();

private:
    void show(qint64 done, qint64 total, bool now);
    friend bool breathe();
    struct State;
    State* state_;
    Run* outer_;
    QString what_, unit_;
    // A nested run: what the box said when it began, said again at its end.
    std::tuple<QString, QString, qint64, qint64> saved_;
};

// A part of the run under way (a report's pages, a PDF's, a print job's):
// its steps show in the run's box with their own words and unit. Outside
// any run it does nothing: only work whose owner opened a run, and so takes
// Cancelled, can be stopped from inside.
class Part {
public:
    Part(const QString& what, const QString& unit);
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;
    void step(qint64 done, qint64 total = 0)
    {
        if (run_)
            run_->step(done, total);
    }
    void stepBeforeLongWork(qint64 done, qint64 total = 0)
    {
        if (run_)
            run_->stepBeforeLongWork(done, total);
    }

private:
    std::optional<Run> run_;
};

// The work under a run of its own: true when it ended, false when "Cancela"
// stopped it (what it had begun unwound on the way out). Other exceptions
// pass.
bool run(const QString& what, const QString& unit, const std::function<void()>& work);

// True while a run or a wait holds the desk on this thread. Meanwhile
// nothing but its box acts: a close from the window manager, of any window
// or of the box itself, is refused at once with a beep, the box saying so
// (closeRefusedText), whether the box stood or not;
// a timer, a call posted through later() and an object's deleteLater() wait
// for its end; and the events taken in meanwhile leave timers and socket
// notifiers waiting (its statement's connection is busy, and the windows
// under it stand as they are). Qt's own posted calls still run: the program
// posts none but through later() (tools/check-posts-and-dialogs.sh).
bool underWay();
// What the box says of a close it refused.
QString closeRefusedText();

// Runs call from the event loop once no run or wait holds the desk: posted
// now, and when it comes during a run, kept for that run's end. Nothing
// runs once context is gone. Every call the program posts goes this way,
// from any thread (a worker's news for a window): never QTimer::singleShot(0)
// or a queued invokeMethod or connection, which would run inside a statement.
// A signal emitted on another thread is a queued call whatever `connect` says.
void later(QObject* context, std::function<void()> call);

// Takes the pending events in, as far as the work under way lets them in
// (outside a run, all of them): the keys and clicks too, for the box that
// comes up to find what was typed ahead of it.
void takeInEvents();

// Whether a run is under way on this thread, where its box shows: a
// statement it runs then breathes.
bool breathing();
// Called while one statement of the run under way runs (the database layer,
// as it waits for the answer): at most every few hundredths of a second the
// windows repaint, the box shows once the run has taken its delay, as its
// last step left it, and takes "Cancela". True once, at the first call
// after "Cancela" was pressed: the statement is then stopped and the run's
// owner gets Cancelled. Never throws.
bool breathe();

// Blocking work that touches no window and no connection of this thread (a
// request to a web service), run on a thread of its own. Meanwhile a modal
// box says what it waits for, since when and for how long at most; it cannot
// be closed, every window repaints, and its "Cancela" turns `stop` true, which
// the work watches to end early. Returns when the work has ended, never
// before: false when "Cancela" was pressed. An exception of the work is
// thrown here.
bool waitFor(const QString& what, int limitMs, const std::function<void(const std::atomic<bool>& stop)>& work);

// How long a run goes before its box shows (about a second); tests set 0,
// and then every step repaints.
void setShowDelayMs(int ms);
int showDelayMs();

// Tests: called with the box of a run or a wait at each breath that
// repaints it, as a person sees it; a test presses "Cancela" there, or does
// what another desk or a person does meanwhile (nothing else of the desk
// runs then: no timer). Empty: none.
void setBoxWatcher(std::function<void(QDialog& box)> watcher);

} // namespace qv::progress
