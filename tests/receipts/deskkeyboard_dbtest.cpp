#include "postingfixture.h"

#include "pgproxy.h"
#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"
#include "platform/ui/keyboard.h"
#include "support/hang.h"
#include "support/progressbox.h"
#include "support/stalls.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <optional>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace deskkeyboard_dbtest {

namespace {

class DeskKeyboard : public ReceiptPostingTest {
protected:
    // The desk opened from its menu in the frame, on a 1024x768 screen.
    QWidget* openDesk(frame::TFRMSAPRINCIPAL& main) { return openDesk(main, db()); }
    QWidget* openDesk(frame::TFRMSAPRINCIPAL& main, db::Connection& c)
    {
        main.resize(1024, 768);
        main.show();
        EXPECT_TRUE(main.FormShow(&c));
        // The login's printer settings: this workstation prints nothing.
        globals().ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0000");
        globals().CONTROLE_NUMEROVIAS = 0;
        main.setItemEnabled(QStringLiteral("MNRECEBIMENTOS"), true);
        main.openEntry(QStringLiteral("MNRECEBIMENTOS"));
        qv::test::settle();
        QWidget* desk = main.openWindow(QStringLiteral("TFRMRECEBIMENTOS"));
        EXPECT_NE(desk, nullptr);
        qv::test::activate(main);
        // A desk's first keys are the login's, which teach the program the
        // platform's clock: a key typed late is then known to be late, even
        // in a process that runs this test alone.
        for (const QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease })
            qv::test::platformKey(main.windowHandle(), type, Qt::Key_Shift, qv::test::keyClock());
        return desk;
    }
    static bool shown(QWidget& w, const char* name) { return child(w, QString::fromLatin1(name))->isVisible(); }
    // The receipt of the first month still open of member 123, brought to Confirma.
    void monthOf123()
    {
        qv::test::enter(QStringLiteral("123"));
        press(Qt::Key_Space);
        press(Qt::Key_Space);
        tabTo("BBNCONFIRMAPM");
        press(Qt::Key_Return);
        tabTo("BBNCONFIRMA");
    }
    int receipts() { return db().scalar(QStringLiteral("SELECT COUNT(DISTINCT NumeroSequencial) FROM Formarecebe")).toInt(); }
};

// The member's monthly fee from the member's number to the posting, with
// the keyboard only: the focus stands where the next key is meant to go at
// every step, and an Enter typed again while it posts reaches nothing.
TEST_F(DeskKeyboard, FromMemberToPostingByKeysAlone)
{
    set("Sacvar", "RECEBIMENTO_DINHEIRO", QStringLiteral("Sim"));
    frame::TFRMSAPRINCIPAL main;
    QWidget* w = openDesk(main);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(focused(), QStringLiteral("EDTMATRICULA"));
    qv::test::enter(QStringLiteral("123"));
    ASSERT_EQ(focused(), QStringLiteral("CBMENSAL"));

    // The month grid takes the focus on the first month still open; arrows
    // move, Space ticks.
    press(Qt::Key_Space);
    ASSERT_TRUE(shown(*w, "TNANO"));
    EXPECT_EQ(focused(), QStringLiteral("CBJANATUA"));
    // The grid's Cancela gives the focus back to the box, which opens it again.
    tabTo("BBNCANCELAPM");
    press(Qt::Key_Return);
    EXPECT_FALSE(shown(*w, "TNANO"));
    EXPECT_FALSE(box(*w, "CBMENSAL")->isChecked());
    ASSERT_EQ(focused(), QStringLiteral("CBMENSAL"));
    press(Qt::Key_Space);
    ASSERT_TRUE(shown(*w, "TNANO"));
    EXPECT_EQ(focused(), QStringLiteral("CBJANATUA"));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    ASSERT_EQ(focused(), QStringLiteral("CBMARATUA"));
    press(Qt::Key_Space);
    EXPECT_TRUE(box(*w, "CBMARATUA")->isChecked());
    const auto& r = static_cast<TFRMRECEBIMENTOS*>(w)->receipt();
    EXPECT_EQ(r.MESES_MARCADOS, 1);
    qv::test::screenshot(main, "143-desk-grid-1024.png");

    // The month's discount by Tab: its panel takes the keys, and gives the
    // focus to the grid's Confirma once applied.
    tabTo("PNLDESCONTO");
    press(Qt::Key_Space);
    ASSERT_TRUE(shown(*w, "PNLDESCACRE"));
    ASSERT_EQ(focused(), QStringLiteral("EDTDESCACRE"));
    qv::test::screenshot(main, "143-desk-discount-1024.png");
    qv::test::enter(QStringLiteral("5"));
    EXPECT_FALSE(shown(*w, "PNLDESCACRE"));
    EXPECT_EQ(focused(), QStringLiteral("BBNCONFIRMAPM"));
    EXPECT_EQ(r.VALOR_TOTAL_RECEBER, reais("90,25")); // 5 % of 95,00 off

    // A stray Space on "Atividades": Esc takes the list away, the grid stays.
    tabTo("PNLATIVIDADES");
    press(Qt::Key_Space);
    ASSERT_TRUE(shown(*w, "LBATIVIDADES"));
    EXPECT_EQ(focused(), QStringLiteral("LBATIVIDADES"));
    qv::test::screenshot(main, "143-desk-activities-1024.png");
    press(Qt::Key_Escape);
    EXPECT_FALSE(shown(*w, "LBATIVIDADES"));
    EXPECT_TRUE(shown(*w, "TNANO"));
    EXPECT_EQ(focused(), QStringLiteral("PNLATIVIDADES"));
    EXPECT_TRUE(w->isVisible());

    // The grid confirmed: back on the box that opened it.
    tabTo("BBNCONFIRMAPM");
    press(Qt::Key_Return);
    EXPECT_FALSE(shown(*w, "TNANO"));
    ASSERT_EQ(focused(), QStringLiteral("CBMENSAL"));
    tabTo("BBNCONFIRMA");
    qv::test::screenshot(main, "143-desk-confirma-1024.png");
    messages().clear();
    // Confirma's Enter pressed twice, as a person types.
    qv::test::typedAhead(main, QStringLiteral("\r\r"));
    qv::test::settle();
    EXPECT_EQ(messages().texts(), QStringList());
    EXPECT_EQ(rows(QStringLiteral("SELECT MENSAL, DINHEIRO FROM Caixa")), QStringList { QStringLiteral("90.25|90.25") });
    EXPECT_EQ(focused(), QStringLiteral("EDTMATRICULA"));
    EXPECT_TRUE(editText(*w).isEmpty());
}

// Enter pressed twice on Confirma: the second comes while the receipt is
// posted and is for no control of the cleared desk; the desk takes the next
// member's number at once.
TEST_F(DeskKeyboard, ASecondEnterWhileThePostingRunsReachesNothing)
{
    set("Sacvar", "RECEBIMENTO_DINHEIRO", QStringLiteral("Sim"));
    frame::TFRMSAPRINCIPAL main;
    QWidget* w = openDesk(main);
    ASSERT_NE(w, nullptr);
    qv::test::enter(QStringLiteral("123"));
    press(Qt::Key_Space);
    ASSERT_EQ(focused(), QStringLiteral("CBJANATUA"));
    press(Qt::Key_Space);
    tabTo("BBNCONFIRMAPM");
    press(Qt::Key_Return);
    tabTo("BBNCONFIRMA");
    messages().clear();
    qv::test::typedAhead(main, QStringLiteral("\r"));
    qv::test::typedAhead(main, QStringLiteral("\r"), 80);
    qv::test::settle();
    ASSERT_EQ(rows(QStringLiteral("SELECT MENSAL, DINHEIRO FROM Caixa")), QStringList { QStringLiteral("95|95") });
    qv::test::settle();
    EXPECT_EQ(messages().texts(), QStringList());
    EXPECT_EQ(focused(), QStringLiteral("EDTMATRICULA"));
    EXPECT_TRUE(editText(*w).isEmpty());
    EXPECT_FALSE(shown(*w, "GBRECEBIMENTOS"));

    qv::test::enter(QStringLiteral("123"));
    EXPECT_EQ(messages().texts(), QStringList());
    EXPECT_TRUE(shown(*w, "GBRECEBIMENTOS"));
    EXPECT_EQ(focused(), QStringLiteral("CBMENSAL"));
}

// The next member's number and Enter typed 0 to 600 ms after the receipt's
// last Enter: while the receipt is posted (kept, given once the desk is clear,
// a second Enter in front of them dropped) or once the desk is back (taken at
// once), the desk always loads that member, and nothing else happens.
TEST_F(DeskKeyboard, AMemberTypedAheadLoadsOnceTheDeskIsClear)
{
    set("Sacvar", "RECEBIMENTO_DINHEIRO", QStringLiteral("Sim"));
    addMember(QStringLiteral("0000001023"), QStringLiteral("JOANA PEREIRA"));
    frame::TFRMSAPRINCIPAL main;
    QWidget* w = openDesk(main);
    ASSERT_NE(w, nullptr);
    const auto& r = static_cast<TFRMRECEBIMENTOS*>(w)->receipt();
    enum class When { WhilePosting, AfterASecondEnter, OnceBack };
    int posted = 0;
    for (const int ms : { 0, 100, 300, 600 })
        for (const When when : { When::WhilePosting, When::AfterASecondEnter, When::OnceBack }) {
            SCOPED_TRACE(testing::Message() << ms << " ms, case " << int(when));
            monthOf123();
            messages().clear();
            const unsigned long first = qv::test::typedAhead(main, QStringLiteral("\r"));
            if (when == When::AfterASecondEnter)
                qv::test::typedAhead(main, QStringLiteral("\r"), ms / 2);
            if (when != When::OnceBack)
                qv::test::typedAhead(main, QStringLiteral("1023\r"), ms);
            qv::test::settle();
            if (when == When::OnceBack) {
                // Typed at the keyboard, as the platform delivers it, after the desk is back.
                qv::test::typeNowAt(QStringLiteral("1023\r"), first + static_cast<unsigned long>(ms));
            }
            qv::test::settle();
            EXPECT_EQ(receipts(), ++posted);
            EXPECT_EQ(messages().texts(), QStringList());
            EXPECT_EQ(r.MATRICULA_ATUAL, QStringLiteral("0000001023"));
            EXPECT_EQ(editText(*w), QStringLiteral("0000001023 - JOANA PEREIRA"));
            EXPECT_TRUE(shown(*w, "GBRECEBIMENTOS"));
            EXPECT_EQ(focused(), QStringLiteral("CBMENSAL"));
            if (ms == 300 && when == When::WhilePosting)
                qv::test::screenshot(main, "156-desk-typed-ahead.png");
            child<QPushButton>(*w, QStringLiteral("BBNCANCELA"))->click();
            ASSERT_EQ(focused(), QStringLiteral("EDTMATRICULA"));
        }
}

// The month grid's Desconto and Acréscimo, coloured buttons, still show
// which of them has the focus.
TEST_F(DeskKeyboard, TheGridsDiscountAndSurchargeShowTheirFocus)
{
    frame::TFRMSAPRINCIPAL main;
    QWidget* w = openDesk(main);
    ASSERT_NE(w, nullptr);
    qv::test::enter(QStringLiteral("123"));
    press(Qt::Key_Space);
    ASSERT_TRUE(shown(*w, "TNANO"));
    for (const char* name : { "PNLDESCONTO", "PNLACRESCIMO" }) {
        QWidget* b = child(*w, QString::fromLatin1(name));
        tabTo(name);
        // Seen at its edge, where the mark is drawn round the button, plainly
        // enough to be told at a glance (a faint tint is no mark).
        const auto edge = [b] { return b->grab().toImage().pixel(1, b->height() / 2); };
        const QRgb marked = edge();
        qv::test::screenshot(main, (QByteArray("149-desk-focus-") + name + ".png").constData());
        tabTo("BBNCONFIRMAPM");
        const QRgb plain = edge();
        const int contrast = std::abs(qRed(marked) - qRed(plain)) + std::abs(qGreen(marked) - qGreen(plain))
            + std::abs(qBlue(marked) - qBlue(plain));
        EXPECT_GE(contrast, 150) << name;
    }
}

// The receipt panel's own panels, an item's discount and the member's note,
// give the focus back to the button that opened them once done.
TEST_F(DeskKeyboard, ThePanelsGiveTheFocusBackToTheirButton)
{
    set("Sacvar", "VALORMATRICULA", 80.0);
    db().exec(QStringLiteral("UPDATE Usuarios SET R_RECEBE_DESC_MATRICULA = 'Sim'"));
    frame::TFRMSAPRINCIPAL main;
    QWidget* w = openDesk(main);
    ASSERT_NE(w, nullptr);
    qv::test::enter(QStringLiteral("123"));
    tabTo("CBMATRICULA");
    press(Qt::Key_Space);
    tabTo("PNLDESCMATRICULA");
    press(Qt::Key_Space);
    ASSERT_EQ(focused(), QStringLiteral("EDTEXTRA"));
    qv::test::enter(QStringLiteral("10"));
    EXPECT_FALSE(shown(*w, "PNLEXTRA"));
    EXPECT_EQ(focused(), QStringLiteral("PNLDESCMATRICULA"));
    EXPECT_EQ(static_cast<TFRMRECEBIMENTOS*>(w)->receipt().VALOR_MATRICULA, reais("72"));

    tabTo("BBNMENSAGEM");
    press(Qt::Key_Space);
    ASSERT_EQ(focused(), QStringLiteral("DBEDTMENSAGEM"));
    tabTo("BBNCONFIRMA1");
    press(Qt::Key_Return);
    EXPECT_FALSE(shown(*w, "PNLMENSAGEM"));
    EXPECT_EQ(focused(), QStringLiteral("BBNMENSAGEM"));
    EXPECT_EQ(messages().texts(), QStringList());
}

// Another desk holds what a receipt must write; the cashier's keys come
// while the receipt waits, and once it is kept.
class DeskWaiting : public DeskKeyboard {
protected:
    void SetUp() override
    {
        DeskKeyboard::SetUp();
        // A limit far beyond what a loaded machine takes to show the box.
        db::setTimeLimits(db(), { 60000, 30000 });
        set("Sacvar", "RECEBIMENTO_DINHEIRO", QStringLiteral("Sim"));
        addMember(QStringLiteral("0000001023"), QStringLiteral("JOANA PEREIRA"));
        other_ = openConnection(QStringLiteral("deskB"));
    }
    void TearDown() override
    {
        holding_.reset();
        other_.reset();
        db::setTimeLimits(db(), db::defaultTimeLimits());
        DeskKeyboard::TearDown();
    }
    // Desk B takes what the receipt writes first, until holding_ is reset.
    void hold()
    {
        holding_.emplace(*other_, QStringLiteral("Caixa"));
        if (engine() == db::Engine::PostgreSQL)
            other_->exec(QStringLiteral("LOCK TABLE Caixa IN SHARE ROW EXCLUSIVE MODE"));
    }
    std::unique_ptr<db::Connection> other_;
    std::optional<db::Transaction> holding_;
};

// The receipt's last Enter, pressed while the desk was busy, then keys
// pressed while the receipt waits for desk B, before its box came up (its
// Cancela with the focus): a second Enter, or the next member's number and
// Enter. They belong to the desk, not to the box, whenever the box comes and
// whenever they are delivered: the receipt is kept once desk B lets go, the
// double press is dropped and the next member is loaded.
TEST_F(DeskWaiting, KeysTypedWhileAnotherDeskHoldsTheLockAnswerNoBox)
{
    frame::TFRMSAPRINCIPAL main;
    QWidget* w = openDesk(main);
    ASSERT_NE(w, nullptr);
    const auto& r = static_cast<TFRMRECEBIMENTOS*>(w)->receipt();
    struct Case {
        const char* keys;
        const char* member; // loaded once the receipt is kept; none: the desk cleared
    };
    int posted = 0;
    for (const Case& c : { Case { "\r", "" }, Case { "1023\r", "0000001023" } }) {
        SCOPED_TRACE(c.keys);
        monthOf123();
        messages().clear();
        bool atTheBox = false;
        const unsigned long enter = qv::test::lateKeyTime(300);
        // Desk B lets go at the box's next breath after the keys were
        // typed, the receipt still waiting: a state, however long the
        // machine takes to get there.
        qv::test::ProgressBoxWatch box([&](const QString&) {
            if (!atTheBox) {
                atTheBox = true;
                qv::test::typeAt(QApplication::activeModalWidget()->focusWidget(), QString::fromLatin1(c.keys), enter + 50);
            } else {
                holding_.reset();
            }
            return false;
        });
        hold();
        qv::test::typeAt(main.windowHandle(), QStringLiteral("\r"), enter);
        qv::test::settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !holding_ || !progress::underWay(); }, qv::test::kHangMs));
        ASSERT_FALSE(holding_) << "the receipt's wait ended with desk B still holding: "
                               << messages().texts().join(u'|').toStdString();
        qv::test::settle();
        // The desk active again once the box is gone, as the desktop makes it.
        qv::test::activate(main);
        EXPECT_TRUE(atTheBox) << "no box while the receipt waited";
        EXPECT_EQ(receipts(), ++posted);
        EXPECT_EQ(messages().texts(), QStringList());
        EXPECT_EQ(r.MATRICULA_ATUAL, QString::fromLatin1(c.member));
        if (*c.member) {
            EXPECT_EQ(focused(), QStringLiteral("CBMENSAL"));
            child<QPushButton>(*w, QStringLiteral("BBNCANCELA"))->click();
        } else {
            EXPECT_EQ(focused(), QStringLiteral("EDTMATRICULA"));
        }
    }
}

// and Confirma then posts it once.
TEST_F(DeskWaiting, CancelaInTheBoxIsToldAndTheReceiptStaysForConfirma)
{
    frame::TFRMSAPRINCIPAL main;
    QWidget* w = openDesk(main);
    ASSERT_NE(w, nullptr);
    const auto& r = static_cast<TFRMRECEBIMENTOS*>(w)->receipt();
    monthOf123();
    messages().clear();
    QElapsedTimer shown;
    {
        qv::test::ProgressBoxWatch box(qv::test::cancelOnceRead(shown));
        hold();
        qv::test::typedAhead(main, QStringLiteral("\r"));
        qv::test::settle();
        ASSERT_TRUE(shown.isValid());
    }
    holding_.reset();
    qv::test::settle();
    qv::test::activate(main);
    EXPECT_EQ(receipts(), 0);
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(65) });
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Caixa"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(r.MATRICULA_ATUAL, QStringLiteral("0000000123"));
    EXPECT_EQ(r.MESES_MARCADOS, 1);
    EXPECT_EQ(focused(), QStringLiteral("BBNCONFIRMA"));

    messages().clear();
    press(Qt::Key_Return);
    qv::test::settle();
    EXPECT_EQ(messages().texts(), QStringList());
    EXPECT_EQ(receipts(), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT MENSAL, DINHEIRO FROM Caixa")), QStringList { QStringLiteral("95|95") });
}

// The receipt of a month and an other item confirmed by its Enter, the wait
// for desk B's lock, and Cancela by Enter once the box is read, while the
// server can take no cancel: the desk's own server process stopped, or the
// path to the server passing nothing. The desk is free within the box's
// scale, the posting told as a failed write, the receipt, its other item
// with it, on the desk. Desk B then lets go. A stopped process kept
// nothing, and the next Enter at Confirma keeps the receipt once; a server
// that had all of the posting kept it, and the next Enter finds it kept,
// tells so and posts nothing.
class DeskStalled : public DeskWaiting {
protected:
    enum class Stall { ServerProcessStopped, PathPassesNothing };
    void cancelaTheServerCannotTake(Stall stall)
    {
        if (engine() != db::Engine::PostgreSQL)
            GTEST_SKIP() << "SQLite's desks wait for each other at the transaction's start, with no server between";
        insert(
            QStringLiteral("Outros"), { { "CODIGO", "001" }, { "DESCRICAO", "TOALHA" }, { "VALOR", 12.0 }, { "Parc_Meses", 1 } });
        tools::PgProxy proxy(link());
        ASSERT_TRUE(proxy.listening());
        const bool path = stall == Stall::PathPassesNothing;
        auto desk = db::Connection::open(path ? proxy.link() : link(), QStringLiteral("main"));
        db::setTimeLimits(*desk, { 4 * kHangMs, 4 * kHangMs });
        const auto backend = pid_t(desk->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt());
        frame::TFRMSAPRINCIPAL main;
        QWidget* w = openDesk(main, *desk);
        ASSERT_NE(w, nullptr);
        // The heartbeat would find the path gone and close every window, as it must: the desk's own part is tried here.
        if (path)
            main.findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
        auto& window = *static_cast<TFRMRECEBIMENTOS*>(w);
        const auto& r = window.receipt();
        monthOf123();
        QTest::mouseClick(box(window, "CBOUTROS"), Qt::LeftButton, {}, QPoint(6, 6));
        auto* items = child<QTableWidget>(window, QStringLiteral("DBGTEMPOUTROS"));
        ASSERT_EQ(items->rowCount(), 1);
        items->setCurrentCell(0, 1);
        window.DBGTEMPOUTROSDblClick();
        button(window, "BBNCONFIRMAOUTROS")->click();
        ASSERT_EQ(r.VALOR_TOTAL_RECEBER, reais("107"));
        tabTo("BBNCONFIRMA");
        messages().clear();

        StoppedProcess stopped;
        Unstick unstick([&] {
            stopped.resume();
            proxy.setForwarding(true);
        });
        {
            QElapsedTimer shown;
            const auto read = cancelOnceRead(shown);
            bool stalled = false, cancelled = false;
            ProgressBoxWatch box([&](const QString& line) {
                if (!stalled) {
                    stalled = true;
                    path ? proxy.setForwarding(false) : stopped.stop(backend);
                }
                if (!cancelled && read(line)) {
                    cancelled = true;
                    typeAt(QApplication::activeModalWidget()->focusWidget(), QStringLiteral("\r"), keyClock());
                }
                return false;
            });
            hold();
            typedAhead(main, QStringLiteral("\r"));
            settle();
            ASSERT_TRUE(QTest::qWaitFor([] { return !progress::underWay(); }, kHangMs));
            ASSERT_TRUE(cancelled) << "no box while the receipt waited";
        }
        EXPECT_FALSE(unstick.done()) << "the desk waited for a server that could take no cancel";
        settle();
        activate(main);
        EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(65) });
        EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Caixa"));
        EXPECT_EQ(r.MATRICULA_ATUAL, QStringLiteral("0000000123"));
        EXPECT_EQ(r.MESES_MARCADOS, 1);
        EXPECT_EQ(r.TOTAL_OUTROS, reais("12"));
        EXPECT_EQ(focused(), QStringLiteral("BBNCONFIRMA"));

        holding_.reset();
        if (path) {
            // The server has the whole posting, its COMMIT too: kept once B has let go.
            ASSERT_TRUE(QTest::qWaitFor([&] { return receipts() == 1; }, kHangMs)) << "the server never kept what it had";
            proxy.setForwarding(true);
        } else {
            stopped.resume();
        }
        messages().clear();
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(messages().texts(), path ? QStringList { MENSAGENS(38) } : QStringList());
        EXPECT_EQ(receipts(), 1);
        EXPECT_EQ(
            rows(QStringLiteral("SELECT MENSAL, OUTROS, DINHEIRO FROM Caixa")), QStringList { QStringLiteral("95|12|107") });
        EXPECT_EQ(rows(QStringLiteral("SELECT OUTRO, VALOR_PAGO FROM OutrosReceb")), QStringList { QStringLiteral("001|12") });
        EXPECT_TRUE(r.MATRICULA_ATUAL.isEmpty()) << "the desk is cleared for the next member";
        EXPECT_EQ(focused(), QStringLiteral("EDTMATRICULA"));
    }
};

TEST_F(DeskStalled, ACancelaAtAStoppedServerProcessIsAnsweredAndTheNextConfirmaKeepsTheReceiptOnce)
{
    cancelaTheServerCannotTake(Stall::ServerProcessStopped);
}

TEST_F(DeskStalled, ACancelaOnAPathThatPassesNothingIsAnsweredAndTheKeptReceiptIsNotPostedAgain)
{
    cancelaTheServerCannotTake(Stall::PathPassesNothing);
}

// A double press after a quick receipt, the second Enter 60, 120 or 200 ms
// after the first, from the event loop once the receipt is kept: one receipt,
// no box, the desk clean for the next member. An Enter held down acts once.
TEST_F(DeskKeyboard, ADoublePressAfterAQuickReceiptIsOnePress)
{
    set("Sacvar", "RECEBIMENTO_DINHEIRO", QStringLiteral("Sim"));
    frame::TFRMSAPRINCIPAL main;
    QWidget* w = openDesk(main);
    ASSERT_NE(w, nullptr);
    int posted = 0;
    for (const int ms : { 60, 120, 200 }) {
        SCOPED_TRACE(ms);
        monthOf123();
        messages().clear();
        const unsigned long first = qv::test::typeNow(QStringLiteral("\r"));
        // The receipt was kept before the second press came.
        EXPECT_EQ(receipts(), ++posted);
        qv::test::typeNowAt(QStringLiteral("\r"), first + static_cast<unsigned long>(ms));
        qv::test::settle();
        EXPECT_EQ(receipts(), posted);
        EXPECT_EQ(messages().texts(), QStringList());
        EXPECT_EQ(focused(), QStringLiteral("EDTMATRICULA"));
        EXPECT_TRUE(editText(*w).isEmpty());
    }
    // Held down 1.2 s, its first repeat marked by the platform or not.
    for (const bool firstUnmarked : { false, true }) {
        SCOPED_TRACE(firstUnmarked ? "first repeat unmarked" : "every repeat marked");
        monthOf123();
        messages().clear();
        qv::test::holdKey(Qt::Key_Return, 1200, firstUnmarked);
        qv::test::settle();
        EXPECT_EQ(receipts(), ++posted);
        EXPECT_EQ(messages().texts(), QStringList());
        EXPECT_EQ(focused(), QStringLiteral("EDTMATRICULA"));
    }
}

// Confirma's Enter pressed twice, the second 60, 120 or 200 ms after the
// first: it lands on the payment forms the first one opened, and fixes
// nothing there: "Valor Recebido" still waits for what the member hands over.
TEST_F(DeskKeyboard, ADoublePressOnConfirmaLeavesTheAmountReceivedToBeTyped)
{
    set("Sacvar", "RECEBIMENTO_DINHEIRO", QStringLiteral("Não"));
    frame::TFRMSAPRINCIPAL main;
    QWidget* w = openDesk(main);
    ASSERT_NE(w, nullptr);
    for (const int ms : { 60, 120, 200 }) {
        SCOPED_TRACE(ms);
        monthOf123();
        messages().clear();
        unsigned long first = 0;
        bool formsUp = false, fixed = true;
        QString focus;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* forms = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!forms || forms->objectName() != QLatin1String("TFRMFORMARECEBIMENTOS") || !forms->isVisible())
                return;
            poll.stop();
            formsUp = true;
            // The second press, delivered at its time or as soon as the forms are up.
            qv::test::waitForKeyTime(first + static_cast<unsigned long>(ms));
            qv::test::typeAt(forms->focusWidget(), QStringLiteral("\r"), first + static_cast<unsigned long>(ms));
            QTest::qWait(0);
            fixed = child<QLineEdit>(*forms, QStringLiteral("EDTVRECEBIDO"))->isReadOnly();
            focus = forms->focusWidget() ? forms->focusWidget()->objectName() : QString();
            forms->reject();
        });
        poll.start();
        first = qv::test::keyClock();
        qv::test::typeAt(main.windowHandle(), QStringLiteral("\r"), first);
        poll.stop();
        qv::test::settle();
        EXPECT_TRUE(formsUp) << "Confirma opened no payment forms: " << messages().texts().join(u'|').toStdString();
        EXPECT_FALSE(fixed) << "the second Enter fixed the amount received";
        EXPECT_EQ(focus, QStringLiteral("EDTVRECEBIDO"));
        EXPECT_EQ(receipts(), 0);
        // The desk active again once the forms are gone, as the desktop makes it.
        qv::test::activate(main);
        child<QPushButton>(*w, QStringLiteral("BBNCANCELA"))->click();
    }
}

} // namespace

} // namespace deskkeyboard_dbtest

} // namespace qv::test
