#include "platform/db/alongside.h"
#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"
#include "platform/progress/progress.h"
#include "support/dbfixture.h"
#include "support/hang.h"
#include "support/messages.h"
#include "support/progressbox.h"
#include "support/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Its own namespace: the folder's test files are compiled together.
namespace longwork_dbtest {

using namespace qv;
using namespace qv::db;

namespace {

// One statement that runs for hours unless it is stopped: only Cancela ends it.
QString longStatement(const Connection& c)
{
    return c.engine() == Engine::SQLite ? QStringLiteral(
               "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 400000000000) SELECT COUNT(*) FROM r")
                                        : QStringLiteral("SELECT pg_sleep(36000)");
}

// A window of the desk behind the box: its paints are counted.
class Desk : public QLabel {
public:
    Desk()
    {
        setText(QStringLiteral("Processos por Período"));
        resize(300, 100);
        show();
    }
    int paints = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return QLabel::event(e);
    }
};

class LongWork : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Limits far beyond what the test waits: only Cancela ends the statement.
        setTimeLimits(db(), { 900000, 20000 });
    }
    void TearDown() override
    {
        setTimeLimits(db(), defaultTimeLimits());
        DbTest::TearDown();
    }
    int kept() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Grupo WHERE GRUPO = '9'")).toInt(); }
    void write() { db().exec(QStringLiteral("INSERT INTO Grupo (GRUPO, DESCRICAO) VALUES ('9', 'ANTES')")); }
    // A run that writes a row, then does the work, then commits: false
    // when Cancela stopped it; after tells whether the work ran to its end.
    bool run(const std::function<void()>& work)
    {
        return progress::run(QStringLiteral("Processos por Período"), QStringLiteral("meses"), [&] {
            Transaction tx(db());
            write();
            work();
            after = true;
            tx.commit();
        });
    }
    bool after = false;
};

// While one statement runs, the desk repaints and the box takes Cancela
// again and again: the test presses it once the box has breathed twenty
// times and the desk repainted five times inside the statement. Cancela
// stops the statement, which would run for hours, and the run's owner
// undoes what it had written.
TEST_F(LongWork, OneLongStatementKeepsTheDeskAnsweringAndStopsAtCancela)
{
    Desk desk;
    std::atomic<bool> inStatement = false;
    int steps = 0, paintsBefore = -1;
    bool pressed = false;
    test::ProgressBoxWatch box([&](const QString&) {
        if (!inStatement)
            return false;
        if (paintsBefore < 0)
            paintsBefore = desk.paints;
        desk.update(); // as when a window moved over it goes
        if (++steps < 20 || desk.paints < paintsBefore + 5)
            return false;
        pressed = true;
        return true;
    });
    const bool whole = run([&] {
        inStatement = true;
        db().scalar(longStatement(db()));
        inStatement = false;
    });
    EXPECT_FALSE(whole) << "Cancela did not stop the run";
    EXPECT_FALSE(after) << "the run went on past its stopped statement";
    // Pressed only once the box had breathed twenty times and the desk
    // repainted five times, both inside the statement.
    ASSERT_TRUE(pressed) << "the box did not breathe, or the desk stood still, inside the statement";
    EXPECT_EQ(kept(), 0);
    EXPECT_EQ(db().transactionDepth(), 0);
    // The connection is the desk's as before.
    write();
    EXPECT_EQ(kept(), 1);
}

// A window under the box that counts the window manager's closes.
class Closable : public Desk {
public:
    int closes = 0;
    std::function<void()> gestured; // a touchpad's gesture reached it

protected:
    void closeEvent(QCloseEvent* e) override
    {
        ++closes;
        Desk::closeEvent(e);
    }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::NativeGesture && gestured)
            gestured();
        return Desk::event(e);
    }
};

// What a posted call or a deferred delete leaves behind when it is gone.
class Doomed : public QObject {
public:
    explicit Doomed(std::function<void()> last)
        : last_(std::move(last))
    {
    }
    ~Doomed() override { last_(); }

private:
    std::function<void()> last_;
};

// Inside a statement that breathes nothing of the desk acts but its box:
// a touchpad's pinch at the desk acts nowhere, as a click there does not;
// every kind of call the desk posts meanwhile (a timer come due, a call
// posted from the interface thread and one from another thread, an object's
// deleteLater() from either) waits for the run's end and finds the
// connection free then; a statement begun on the connection meanwhile is
// refused at once; and the window manager's close, sent before the box
// shows and again while it is up, is refused at once, the box saying so,
// and never asked again afterwards.
TEST_F(LongWork, NothingButTheBoxActsInsideAStatement)
{
    Closable desk;
    bool inStatement = false;
    QStringList acted;
    const auto act = [&](const QString& what) {
        QString line = what + (inStatement ? QStringLiteral(" inside") : QStringLiteral(" after"));
        try {
            db().scalar(QStringLiteral("SELECT 1"));
        } catch (const DbError&) {
            line += QStringLiteral(" refused");
        }
        acted << line;
    };
    QTimer due;
    due.setSingleShot(true);
    due.setInterval(10);
    QObject::connect(&due, &QTimer::timeout, [&] { act(QStringLiteral("timer")); });
    desk.gestured = [&] { act(QStringLiteral("gesture")); };
    auto* doomedHere = new Doomed([&] { act(QStringLiteral("delete")); });
    auto* doomedThere = new Doomed([&] { act(QStringLiteral("delete from a thread")); });
    QString refused, toldFirst, toldLast;
    int breaths = 0, closesInside = -1, beepsAfterFirst = -1;
    const auto told = [](QDialog& box) {
        auto* word = box.findChild<QLabel*>(QStringLiteral("progressRefused"));
        return word && word->isVisible() ? word->text() : QString();
    };
    test::ProgressBoxWatch box;
    progress::setBoxWatcher([&](QDialog& shown) {
        if (!inStatement)
            return;
        if (breaths++ == 0) {
            toldFirst = told(shown);
            beepsAfterFirst = test::messages().beeps();
            due.start();
            progress::later(&desk, [&] { act(QStringLiteral("call")); });
            doomedHere->deleteLater();
            std::thread([&] {
                progress::later(&desk, [&] { act(QStringLiteral("call from a thread")); });
                doomedThere->deleteLater();
            }).join();
            // While the box is up.
            test::closeAsTheWindowManager(desk.windowHandle());
            try {
                db().scalar(QStringLiteral("SELECT 1"));
            } catch (const DbError& e) {
                refused = e.message();
            }
        }
        toldLast = told(shown);
        if (breaths == 2)
            test::screenshot(shown, "progress-close-refused.png"); // with QV_SCREENS set
        closesInside = desk.closes;
        if (breaths == 20)
            QTest::mouseClick(shown.findChild<QPushButton*>(QStringLiteral("progressCancel")), Qt::LeftButton);
    });
    test::messages().clear();
    // As on the desk: the run is the handling of an event the event loop gave.
    bool whole = true;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        whole = run([&] {
            // Before the box shows: the platform holds it as the desk's input,
            // and a touchpad's pinch with it.
            test::closeAsTheWindowManager(desk.windowHandle());
            test::pinchAsATouchpad(desk);
            inStatement = true;
            const auto out = qScopeGuard([&] { inStatement = false; });
            db().scalar(longStatement(db()));
        });
        loop.quit();
    });
    loop.exec();
    EXPECT_FALSE(whole);
    ASSERT_GE(breaths, 20) << "the statement did not breathe";
    EXPECT_EQ(refused, QStringLiteral("outro comando em andamento nesta conexão"));
    EXPECT_EQ(closesInside, 0) << "the window closed inside the statement";
    EXPECT_EQ(toldFirst, progress::closeRefusedText()) << "the close sent before the box showed was not refused with a word";
    EXPECT_EQ(beepsAfterFirst, 1);
    EXPECT_EQ(toldLast, progress::closeRefusedText());
    EXPECT_EQ(test::messages().beeps(), 2) << "the close sent while the box was up was not refused";
    EXPECT_TRUE(QTest::qWaitFor([&] { return acted.size() == 5; }, test::kHangMs)) << acted.join(u',').toStdString();
    acted.sort();
    // The pinch reached a window the box blocked, as a click there would: nobody's.
    EXPECT_EQ(acted,
        (QStringList { QStringLiteral("call after"), QStringLiteral("call from a thread after"), QStringLiteral("delete after"),
            QStringLiteral("delete from a thread after"), QStringLiteral("timer after") }));
    EXPECT_EQ(desk.closes, 0) << "a close refused during the run was asked again after it";
    EXPECT_TRUE(desk.isVisible());
    EXPECT_TRUE(test::messages().shown().isEmpty());
    EXPECT_EQ(kept(), 0);
}

// The window manager's close, sent before the box has come (its delay far
// from over) and, once it stands, to the box itself: each answered at once,
// with a beep and the word in the box, which comes to say it; the run goes on.
TEST_F(LongWork, ACloseDuringARunIsAnsweredAtOnceTheBoxsOwnToo)
{
    Closable desk;
    test::messages().clear();
    progress::setShowDelayMs(test::kHangMs * 10);
    const auto usual = qScopeGuard([] { progress::setShowDelayMs(1000); });
    QString toldBefore, toldOwn;
    int beepsBefore = -1;
    const bool whole = progress::run(QStringLiteral("Processos por Período"), QStringLiteral("meses"), [&] {
        progress::Run* run = progress::Run::current();
        test::closeAsTheWindowManager(desk.windowHandle());
        QDialog* box = nullptr;
        const auto word = [&box] {
            auto* label = box ? box->findChild<QLabel*>(QStringLiteral("progressRefused")) : nullptr;
            return label && label->isVisible() ? label->text() : QString();
        };
        int step = 0;
        // Steps as the work makes them, taking nothing in but through them.
        const auto stepUntil = [&](const std::function<bool()>& done) {
            QElapsedTimer waited;
            waited.start();
            while (!done() && waited.elapsed() < test::kHangMs) {
                run->step(++step);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return done();
        };
        ASSERT_TRUE(stepUntil([&] { return (box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) != nullptr; }))
            << "the close was not answered before the box's delay";
        toldBefore = word();
        beepsBefore = test::messages().beeps();
        box->findChild<QLabel*>(QStringLiteral("progressRefused"))->hide();
        test::closeAsTheWindowManager(box->windowHandle());
        ASSERT_TRUE(stepUntil([] { return test::messages().beeps() == 2; })) << "the box's own close was ignored without a sound";
        toldOwn = word();
        EXPECT_TRUE(box->isVisible());
    });
    EXPECT_TRUE(whole);
    EXPECT_EQ(toldBefore, progress::closeRefusedText());
    EXPECT_EQ(beepsBefore, 1);
    EXPECT_EQ(toldOwn, progress::closeRefusedText()) << "the box's own close was refused without a word";
    EXPECT_EQ(desk.closes, 0);
    EXPECT_TRUE(desk.isVisible());
    EXPECT_TRUE(test::messages().shown().isEmpty());
}

// A count run alongside is stopped under way by Cancela: its statement,
// which would run for hours, is cancelled at the server or interrupted, the
// counts after it do not run, and the window answers with nothing kept.
TEST_F(LongWork, CancelaStopsALongCountAlongsideAtOnce)
{
    QElapsedTimer counting;
    std::atomic<bool> started = false, second = false;
    bool pressed = false;
    test::ProgressBoxWatch box([&](const QString&) {
        // Well inside the statement: a moment after the count began.
        if (!started || counting.elapsed() < 300 || pressed)
            return false;
        pressed = true;
        return true;
    });
    const bool whole = run([&] {
        Alongside side(db(),
            { [&](Connection& c) {
                 const QString sql = longStatement(c);
                 counting.start();
                 started = true;
                 c.scalar(sql);
             },
                [&](Connection&) { second = true; } });
        progress::Part part(QStringLiteral("Contando os processos"), QStringLiteral("meses"));
        side.finish(db(), [&] { part.step(0, 0); });
    });
    EXPECT_FALSE(whole);
    EXPECT_FALSE(after);
    EXPECT_FALSE(second) << "a count after the stopped one ran";
    ASSERT_TRUE(pressed) << "the count never began";
    EXPECT_EQ(kept(), 0);
}

} // namespace

} // namespace longwork_dbtest
