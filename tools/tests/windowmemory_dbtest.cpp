#include "academy.h"

#include "app/bootstrap.h"
#include "core/clock.h"
#include "core/globals.h"
#include "frame/mainwindow.h"
#include "frame/menus.h"
#include "platform/db/connection.h"
#include "platform/ui/widgets.h"
#include "support/dbfixture.h"
#include "support/functionwindows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>

#if defined(__SANITIZE_ADDRESS__)
#define QV_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ADDRESS_SANITIZER
#endif
#endif

// Its own namespace: the folder's test files are compiled together.
namespace windowmemory_dbtest {

using namespace qv;

namespace {

// AddressSanitizer's allocator keeps freed memory resident on purpose, to
// catch a use of it after its free: resident memory says nothing there.
#if defined(QV_ADDRESS_SANITIZER) || !defined(__GLIBC__)
constexpr bool kProgramsAllocator = false;
#else
constexpr bool kProgramsAllocator = true;
#endif

// The process's own resident memory, in kB: its resident pages but those of
// the program's and Qt's files (their code and fonts, read in as a window
// first runs them), which belong to the system's page cache, shared with any
// process that maps them; no window's close could give them back.
qint64 ownResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    qint64 kb = 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        for (const char* field : { "RssAnon:", "RssShmem:" })
            if (line.startsWith(field))
                kb += line.mid(qstrlen(field)).simplified().split(' ').value(0).toLongLong();
    return kb;
}

// What is due after a window opens or closes: its paint, its deletion and
// what the main window does once it is gone.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Every list of the window dragged to its end, as far as it reads; the most rows one held.
int scrollToTheEnd(QWidget& window)
{
    int most = 0;
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        QScrollBar* bar = view->verticalScrollBar();
        for (int i = 0; i < 1000; ++i) {
            const int before = bar->maximum();
            bar->setValue(bar->maximum());
            QApplication::processEvents();
            if (bar->maximum() == before)
                break;
        }
        if (view->model())
            most = std::max(most, view->model()->rowCount());
    }
    return most;
}

class WindowMemory : public test::DbTest {
protected:
    static inline const QDate kEnd { 2026, 6, 10 };
    const ClockOverride clock_ { kEnd };
    GlobalsOverride globals_;
};

// Closing a list window gives its memory back to the system, and the start's
// reservation for the first lists with it: after the largest lists of a
// generated academy are opened, scrolled to their ends and closed, the
// process holds no more than it did before the reservation.
TEST_F(WindowMemory, GoesBackWhenTheLargestListsClose)
{
    if (!kProgramsAllocator)
        GTEST_SKIP() << "another allocator than the program's";
    schemaChanged(); // the generator builds the indexes again after the rows
    tools::AcademySize size;
    size.members = 3000;
    size.active = 900;
    size.years = 1;
    size.workstations = 1;
    size.end = kEnd;
    tools::AcademyGenerator(db(), size).run();

    LoginGlobals& g = globals();
    g.NUMERO_PDR = 1;
    g.FILIAL_ATUAL = QStringLiteral("01");
    g.USUARIO_ATUAL = g.USUARIO_ANTERIOR = QStringLiteral("99");
    g.NOME_USUARIO_ATUAL = g.NOME_USUARIO_ANTERIOR = QStringLiteral("MASTER");
    app::registerAllWindows();
    ui::warmUp();
    const test::AnswerEverything answered;
    frame::TFRMSAPRINCIPAL main;
    main.show();
    ASSERT_TRUE(main.FormShow(&db()));
    settle();
    // What making the academy left behind is no part of the desk's memory.
    db::giveBackMemory(db());
    const qint64 before = ownResidentKb();
    ASSERT_GT(before, 0);
    db::reserveFirstListsMemory();

    // The member window, the shop, the settlement of pending debts, the
    // defaulters' follow-up, the payables and the reports that choose among
    // the whole register.
    int most = 0;
    for (const char* item : { "MNALUNOS", "MNSHOP", "MNBAIXAPENDENCIA", "MNTELEINADIMPLENTES", "MNLanamentosdeContasaPagar",
             "MNREMOVIMENTACAODECAIXA", "MNRECONTROLEACESSO" }) {
        SCOPED_TRACE(item);
        const frame::MenuEntry* entry = frame::findMenuEntry(QString::fromLatin1(item));
        ASSERT_NE(entry, nullptr);
        main.openEntry(QString::fromLatin1(item));
        QPointer<QWidget> window = main.openWindow(QString::fromLatin1(entry->window));
        ASSERT_TRUE(window);
        settle();
        most = std::max(most, scrollToTheEnd(*window));
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        ASSERT_NE(sub, nullptr);
        sub->close(); // as its close box: the window's own "Sair"
        for (int i = 0; i < 100 && window; ++i)
            settle();
        ASSERT_FALSE(window) << "the window did not close";
    }
    settle();
    EXPECT_GE(most, size.members) << "a list of the whole register";
    const qint64 after = ownResidentKb();
    EXPECT_LE(after - before, 5 * 1024) << "resident " << before << " kB before the reservation, " << after
                                        << " kB once the lists closed";
}

} // namespace

} // namespace windowmemory_dbtest
