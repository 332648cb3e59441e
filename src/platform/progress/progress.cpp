#include "platform/progress/progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <tuple>

namespace qv::progress {
namespace {

int gShowDelayMs = 1000;
int gUnderWay = 0;
std::function<void(QDialog&)> gWatcher;
// How often a run lets the windows repaint: often enough to look alive,
// seldom enough to cost the run nothing.
constexpr int kPumpMs = 50;
// Inside a statement the box shows no sooner than at a run's usual delay:
// tests that set none see it at the steps they make.
constexpr int kShowInStatementMs = 1000;

// Only the interface thread of a program with windows shows a box; work on
// another thread (a second desk of a test) just runs.
bool hasWindows()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return qobject_cast<const QApplication*>(app) && QThread::currentThread() == app->thread();
}

QString duration(qint64 ms)
{
    const qint64 s = ms / 1000;
    if (s < 60)
        return QString::number(s) + QStringLiteral(" s");
    const qint64 m = s / 60;
    if (m < 60)
        return QStringLiteral("%1 min %2 s").arg(m).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 h %2 min").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// The box. It cannot be closed by its title bar or Escape: only the end of
// the work, or "Cancela" where the work can stop, ends it.
class Box : public QDialog {
public:
    Box(const QString& what, bool cancellable)
        : QDialog(QApplication::activeWindow(),
            Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    {
        setObjectName(QStringLiteral("progressBox"));
        // A box: it takes only the keys pressed while it is on the screen.
        setProperty("qvBox", true);
        setWindowTitle(what);
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        what_ = new QLabel(what, this);
        what_->setObjectName(QStringLiteral("progressWhat"));
        detail_ = new QLabel(this);
        detail_->setObjectName(QStringLiteral("progressDetail"));
        bar_ = new QProgressBar(this);
        bar_->setObjectName(QStringLiteral("progressBar"));
        bar_->setRange(0, 0);
        bar_->setTextVisible(false);
        layout->addWidget(what_);
        layout->addWidget(detail_);
        layout->addWidget(bar_);
        if (cancellable) {
            cancel_ = new QPushButton(QStringLiteral("Cancela"), this);
            cancel_->setObjectName(QStringLiteral("progressCancel"));
            cancel_->setAutoDefault(false);
            connect(cancel_, &QPushButton::clicked, this, [this] {
                cancelled_ = true;
                // What was typed for the work it stops goes with it.
                setProperty("qvCancelled", true);
                cancel_->setEnabled(false);
                detail_->setText(QStringLiteral("Cancelando..."));
            });
            layout->addWidget(cancel_, 0, Qt::AlignHCenter);
        }
        setMinimumWidth(360);
    }

    void setStep(const QString& what, const QString& detail, qint64 done, qint64 total)
    {
        if (what_->text() != what)
            what_->setText(what);
        if (!cancelled_)
            detail_->setText(detail);
        if (total > 0 && done <= total) {
            // The bar counts in thousandths, whatever the size of the run.
            bar_->setRange(0, 1000);
            bar_->setValue(int(done * 1000 / total));
        } else {
            bar_->setRange(0, 0);
        }
    }
    bool cancelled() const { return cancelled_; }
    void end()
    {
        ending_ = true;
        close();
    }

protected:
    void reject() override { }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape)
            return;
        QDialog::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (ending_)
            e->accept();
        else
            e->ignore();
    }

private:
    QLabel* what_ = nullptr;
    QLabel* detail_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool cancelled_ = false;
    bool ending_ = false;
};

namespace {

void showNow(QDialog* box)
{
    box->adjustSize();
    box->show();
    // The box is drawn before the work goes on.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

struct Run::State {
    QElapsedTimer started, pumped;
    QPointer<Box> box;
    bool cancelled = false;
    bool told = false; // Cancelled thrown, or a statement stopped, for it
    QString title, what, detail; // the box's, as the last step left them
    qint64 done = 0, total = 0;

    // Shows the box once the delay is over (or now) and lets the windows
    // repaint; more shuts out what is not let in (a statement's timers).
    void pump(bool now, int delayMs, QEventLoop::ProcessEventsFlags more = {})
    {
        if (!box && (now || started.elapsed() >= delayMs)) {
            box = new Box(title, true);
            box->setStep(what, detail, done, total);
            // The hourglass of the work would hide that "Cancela" can be pressed.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            showNow(box);
        } else if (box) {
            box->setStep(what, detail, done, total);
        }
        // Until the box stands, a click or a key would start other work in
        // the middle of this one; once it stands, it holds the input itself.
        QCoreApplication::processEvents((box ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents) | more);
        if (box && gWatcher)
            gWatcher(*box);
        if (box && box->cancelled())
            cancelled = true;
    }
};

namespace {
Run* gCurrent = nullptr;
}

Run::Run(const QString& what, const QString& unit)
    : state_(nullptr)
    , outer_(gCurrent)
    , what_(what)
    , unit_(unit)
{
    if (outer_) {
        if (hasWindows()) {
            const State& s = *outer_->state_;
            saved_ = { s.what, s.detail, s.done, s.total };
        }
    } else {
        state_ = new State;
        state_->title = what;
        state_->what = what;
        state_->started.start();
        state_->pumped.start();
        gCurrent = this;
    }
    ++gUnderWay;
}

Run::~Run()
{
    --gUnderWay;
    if (outer_) {
        // The box says again what the run around this one last said.
        if (hasWindows()) {
            State& s = *outer_->state_;
            std::tie(s.what, s.detail, s.done, s.total) = saved_;
        }
        return;
    }
    gCurrent = nullptr;
    if (state_->box) {
        state_->box->end();
        delete state_->box.data();
        QApplication::restoreOverrideCursor();
    }
    delete state_;
}

Run* Run::current()
{
    return gCurrent;
}

bool Run::cancelled() const
{
    const State* s = (outer_ ? outer_ : this)->state_;
    return s->cancelled || (s->box && s->box->cancelled());
}

void Run::step(qint64 done, qint64 total)
{
    show(done, total, false);
}

void Run::stepBeforeLongWork(qint64 done, qint64 total)
{
    show(done, total, true);
}

void Run::show(qint64 done, qint64 total, bool now)
{
    State& s = *(outer_ ? outer_ : this)->state_;
    if (!now && s.pumped.elapsed() < std::min(kPumpMs, gShowDelayMs) && !s.cancelled)
        return;
    s.pumped.restart();
    if (hasWindows()) {
        s.what = what_;
        s.detail = total > 0 ? QStringLiteral("%1 de %2 %3").arg(done).arg(total).arg(unit_).trimmed()
                             : QStringLiteral("%1 %2").arg(done).arg(unit_).trimmed();
        s.done = done;
        s.total = total;
        s.pump(now, gShowDelayMs);
    }
    if (s.box && s.box->cancelled())
        s.cancelled = true;
    if (s.cancelled) {
        s.told = true;
        throw Cancelled();
    }
}

bool breathing()
{
    // The thread first: a side connection's statement asks too.
    return hasWindows() && gCurrent;
}

bool breathe()
{
    if (!breathing())
        return false;
    Run::State& s = *gCurrent->state_;
    if (s.pumped.elapsed() >= kPumpMs) {
        s.pumped.restart();
        // A timer's work could use the connection whose statement runs.
        s.pump(false, std::max(gShowDelayMs, kShowInStatementMs), QEventLoop::X11ExcludeTimers);
    }
    if (!s.cancelled || s.told)
        return false;
    s.told = true;
    return true;
}

Part::Part(const QString& what, const QString& unit)
{
    if (Run::current())
        run_.emplace(what, unit);
}

bool run(const QString& what, const QString& unit, const std::function<void()>& work)
{
    try {
        Run run(what, unit);
        work();
    } catch (const Cancelled&) {
        return false;
    }
    return true;
}

bool underWay()
{
    return gUnderWay > 0;
}

bool waitFor(const QString& what, int limitMs, const std::function<void(const std::atomic<bool>& stop)>& work)
{
    std::atomic<bool> stop { false };
    if (!hasWindows()) {
        work(stop);
        return true;
    }
    ++gUnderWay;
    struct Down {
        ~Down() { --gUnderWay; }
    } down;
    std::exception_ptr failure;
    std::atomic<bool> done { false };
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work(stop);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    {
        Box box(what, true);
        QElapsedTimer waited;
        waited.start();
        const auto tick = [&] {
            box.setStep(
                what, QStringLiteral("Aguardando há %1 (no máximo %2)").arg(duration(waited.elapsed()), duration(limitMs)), 0, 0);
        };
        tick();
        QTimer timer;
        timer.setInterval(250);
        QObject::connect(&timer, &QTimer::timeout, &box, [&] {
            tick();
            if (gWatcher)
                gWatcher(box);
            // The work ends as soon as it can; the box stays until it has.
            if (box.cancelled())
                stop = true;
        });
        timer.start();
        showNow(&box);
        if (!done)
            loop.exec();
        timer.stop();
        box.end();
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return !stop;
}

void setShowDelayMs(int ms)
{
    gShowDelayMs = ms;
}

int showDelayMs()
{
    return gShowDelayMs;
}

void setBoxWatcher(std::function<void(QDialog& box)> watcher)
{
    gWatcher = std::move(watcher);
}

} // namespace qv::progress
