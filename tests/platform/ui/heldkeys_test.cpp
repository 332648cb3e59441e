#include "platform/ui/keyboard.h"

#include "support/messages.h"
#include "support/widgets.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace heldkeys_test {

namespace {

using qv::ui::HeldKeys;

// Every key a control is given, as "press a" or "release Shift".
class KeyLog final : public QWidget {
public:
    explicit KeyLog(QWidget* parent)
        : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    QStringList log;

protected:
    void keyPressEvent(QKeyEvent* e) override { note(QStringLiteral("press"), *e); }
    void keyReleaseEvent(QKeyEvent* e) override { note(QStringLiteral("release"), *e); }

private:
    void note(const QString& what, const QKeyEvent& e)
    {
        log << QStringLiteral("%1 %2%3").arg(what, e.text().isEmpty() ? QKeySequence(e.key()).toString() : e.text(),
            e.isAutoRepeat() ? QStringLiteral(" again") : QString());
    }
};

// A window with two fields, the first with the focus, as a desk left at rest;
// an action clears it and puts the focus on the second.
class HeldKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window_);
        field_ = new QLineEdit(&window_);
        next_ = new QLineEdit(&window_);
        log_ = new KeyLog(&window_);
        layout->addWidget(field_);
        layout->addWidget(next_);
        layout->addWidget(log_);
        qv::test::activate(window_);
        field_->setFocus();
    }
    // A key as the platform delivers what the user typed: with its time.
    static void send(QObject* to, QEvent::Type type, Qt::Key key, const QString& text, bool repeat = false,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent e(type, key, modifiers, text, repeat);
        e.setTimestamp(++typedAt_);
        QApplication::sendEvent(to, &e);
    }
    static void typeKey(QObject* to, Qt::Key key, const QString& text, bool repeat = false)
    {
        send(to, QEvent::KeyPress, key, text, repeat);
        send(to, QEvent::KeyRelease, key, text, repeat);
    }
    static void typeText(QObject* to, const QString& text)
    {
        for (const QChar c : text)
            typeKey(
                to, c == u'\r' ? Qt::Key_Return : Qt::Key(c.toUpper().unicode()), c == u'\r' ? QStringLiteral("\r") : QString(c));
    }
    // What the action does to the window before it is ready again.
    void clearAndMoveOn()
    {
        field_->clear();
        next_->setFocus();
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    static inline quint64 typedAt_ = 1000;
    QWidget window_;
    QLineEdit* field_ = nullptr;
    QLineEdit* next_ = nullptr;
    KeyLog* log_ = nullptr;
};

// Keys typed while the action runs reach no control meanwhile; once it is
// over they go, in order, to the control that then has the focus.
TEST_F(HeldKeysTest, KeysTypedWhileTheActionRunsReachTheWindowOnceReady)
{
    {
        const HeldKeys held(&window_);
        typeText(field_, QStringLiteral("10"));
        qv::test::typedAhead(window_, QStringLiteral("23"));
        EXPECT_EQ(field_->text(), QString());
        clearAndMoveOn();
    }
    EXPECT_EQ(field_->text(), QString());
    EXPECT_EQ(next_->text(), QStringLiteral("1023"));
    // Ready: the next keys go straight to it.
    typeText(next_, QStringLiteral("4"));
    EXPECT_EQ(next_->text(), QStringLiteral("10234"));
}

// Presses and releases, overlapping as a quick hand types them, each with its
// text and modifiers, are given as they were typed.
TEST_F(HeldKeysTest, PressesAndReleasesAreGivenInTheOrderTyped)
{
    {
        const HeldKeys held(&window_);
        send(field_, QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"));
        send(field_, QEvent::KeyPress, Qt::Key_Shift, QString());
        send(field_, QEvent::KeyRelease, Qt::Key_A, QStringLiteral("a"));
        send(field_, QEvent::KeyPress, Qt::Key_B, QStringLiteral("B"), false, Qt::ShiftModifier);
        send(field_, QEvent::KeyRelease, Qt::Key_Shift, QString(), false, Qt::ShiftModifier);
        send(field_, QEvent::KeyRelease, Qt::Key_B, QStringLiteral("b"));
        log_->setFocus();
    }
    EXPECT_EQ(log_->log,
        (QStringList { QStringLiteral("press a"), QStringLiteral("press Shift"), QStringLiteral("release a"),
            QStringLiteral("press B"), QStringLiteral("release Shift"), QStringLiteral("release b") }));
}

// A double press is one press however fast the action: the first key after
// the action's own Enter (or Space), an Enter or Space within the desktop's
// double-click interval of it, is dropped, whether it comes while the action
// runs or once the window is ready again, however late the program gets to
// it (a stall). Any other key, or one later than the interval, is the user's.
TEST_F(HeldKeysTest, ADoublePressIsOnePressHoweverFast)
{
    const auto interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    struct Case {
        Qt::Key key;
        const char* text;
        bool during; // the second press while the action runs, or after it
        quint64 after; // ms after the first
        bool dropped;
        bool late = false; // handled only once the interval has passed by the program's clock
    };
    for (const Case& c : { Case { Qt::Key_Return, "\r", true, 60, true }, Case { Qt::Key_Enter, "\r", false, 120, true },
             Case { Qt::Key_Space, " ", false, 1, true }, Case { Qt::Key_Return, "\r", false, interval + 1, false },
             Case { Qt::Key_Space, " ", true, interval + 50, false }, Case { Qt::Key_Return, "\r", false, 120, true, true } }) {
        SCOPED_TRACE(testing::Message() << QKeySequence(c.key).toString().toStdString() << (c.during ? " during, " : " after, ")
                                        << c.after << " ms" << (c.late ? ", handled late" : ""));
        next_->clear();
        field_->setFocus();
        int entered = 0;
        const auto connection = QObject::connect(next_, &QLineEdit::returnPressed, [&entered] { ++entered; });
        // The action's own key, as typed.
        send(field_, QEvent::KeyPress, c.key, QString::fromLatin1(c.text));
        const quint64 first = typedAt_;
        const auto second = [&] {
            typedAt_ = first + c.after;
            typeKey(focused(), c.key, QString::fromLatin1(c.text));
        };
        {
            const HeldKeys held(&window_);
            send(field_, QEvent::KeyRelease, c.key, QString::fromLatin1(c.text));
            if (c.during)
                second();
            clearAndMoveOn();
        }
        if (c.late)
            qv::test::letTimersOf(int(interval) + 50);
        if (!c.during)
            second();
        const int seconds = c.dropped ? 0 : 1;
        EXPECT_EQ(entered, c.key == Qt::Key_Space ? 0 : seconds);
        EXPECT_EQ(next_->text(), c.key == Qt::Key_Space && !c.dropped ? QStringLiteral(" ") : QString());
        // Then every key is the user's: an Enter or Space as any other.
        typeText(focused(), QStringLiteral("7"));
        typeKey(focused(), c.key, QString::fromLatin1(c.text));
        typeKey(focused(), c.key, QString::fromLatin1(c.text));
        EXPECT_EQ(entered, c.key == Qt::Key_Space ? 0 : seconds + 2);
        QObject::disconnect(connection);
    }
}

// A key held down since before the action repeats while it runs and after:
// it acts once, its repeats dropped until it is released. Pressed again, it
// is the user's.
TEST_F(HeldKeysTest, TheRepeatsOfAKeyHeldSinceBeforeAreDroppedUntilReleased)
{
    send(field_, QEvent::KeyPress, Qt::Key_X, QStringLiteral("x"));
    {
        const HeldKeys held(&window_);
        typeKey(field_, Qt::Key_X, QStringLiteral("x"), true);
        typeKey(field_, Qt::Key_X, QStringLiteral("x"), true);
        send(field_, QEvent::KeyRelease, Qt::Key_X, QStringLiteral("x"));
        typeText(field_, QStringLiteral("y"));
    }
    EXPECT_EQ(field_->text(), QStringLiteral("xy"));

    send(field_, QEvent::KeyPress, Qt::Key_Z, QStringLiteral("z"));
    {
        const HeldKeys held(&window_);
        typeKey(field_, Qt::Key_Z, QStringLiteral("z"), true);
    }
    typeKey(field_, Qt::Key_Z, QStringLiteral("z"), true);
    typeKey(field_, Qt::Key_Z, QStringLiteral("z"), true);
    EXPECT_EQ(field_->text(), QStringLiteral("xyz"));
    send(field_, QEvent::KeyRelease, Qt::Key_Z, QStringLiteral("z"));
    typeKey(field_, Qt::Key_Z, QStringLiteral("z"));
    EXPECT_EQ(field_->text(), QStringLiteral("xyzz"));
}

// What the action came to decides the keys typed meanwhile: gone through,
// they reach the window; not, they are dropped with one beep. Not said, a
// message told drops those typed before it, with one beep.
TEST_F(HeldKeysTest, KeysTypedDuringAnActionNotKeptAreDroppedWithOneBeep)
{
    struct Case {
        const char* name;
        int said; // -1 not said, 0 not kept, 1 kept
        bool told;
        const char* left;
        int beeps;
    };
    for (const Case& c : { Case { "kept", 1, true, "45", 0 }, Case { "not kept", 0, false, "", 1 },
             Case { "told, not said", -1, true, "5", 1 }, Case { "nothing said", -1, false, "45", 0 } }) {
        SCOPED_TRACE(c.name);
        field_->clear();
        field_->setFocus();
        qv::test::messages().clear();
        {
            const HeldKeys held(&window_);
            typeText(field_, QStringLiteral("4"));
            if (c.told)
                MENSAGEM(qv::kInfo, QStringLiteral("Gravando na tabela !"), QStringLiteral("Caixa"));
            typeText(field_, QStringLiteral("5"));
            if (c.said >= 0)
                held.wentThrough(c.said == 1);
        }
        EXPECT_EQ(field_->text(), QString::fromLatin1(c.left));
        EXPECT_EQ(qv::test::messages().beeps(), c.beeps);
    }
}

// What the program itself sends the window while the action runs is meant
// for the window as it is then.
TEST_F(HeldKeysTest, AKeyTheProgramSendsReachesTheWindowAsItIs)
{
    {
        const HeldKeys held(&window_);
        QTest::keyClick(field_, Qt::Key_C);
        EXPECT_EQ(field_->text(), QStringLiteral("c"));
    }
    QTest::keyClick(field_, Qt::Key_D);
    EXPECT_EQ(field_->text(), QStringLiteral("cd"));
}

// A dialog or message box opened meanwhile keeps its keys.
TEST_F(HeldKeysTest, ADialogOfItsOwnKeepsItsKeys)
{
    QDialog dialog(&window_);
    auto* answer = new QLineEdit(&dialog);
    {
        const HeldKeys held(&window_);
        qv::test::activate(dialog);
        answer->setFocus();
        typeKey(answer, Qt::Key_S, QStringLiteral("s"));
        EXPECT_EQ(answer->text(), QStringLiteral("s"));
    }
    typeKey(answer, Qt::Key_N, QStringLiteral("n"));
    EXPECT_EQ(answer->text(), QStringLiteral("sn"));
}

// Holds on one window nest: their keys come out once the outermost is over,
// in the order typed.
TEST_F(HeldKeysTest, NestedHoldsKeepOneOrder)
{
    {
        const HeldKeys outer(&window_);
        typeText(field_, QStringLiteral("1"));
        {
            const HeldKeys inner(&window_);
            typeText(field_, QStringLiteral("2"));
        }
        EXPECT_EQ(field_->text(), QString());
        typeText(field_, QStringLiteral("3"));
    }
    EXPECT_EQ(field_->text(), QStringLiteral("123"));
}

// An Enter given from the keys kept starts another action: the keys after it
// wait for that one too, the keys typed during it come after them, and an
// Enter right after its own Enter is a double press again.
TEST_F(HeldKeysTest, AKeyGivenThatStartsAnotherActionKeepsTheRestInOrder)
{
    int actions = 0;
    QObject::connect(field_, &QLineEdit::returnPressed, [&] {
        const HeldKeys held(&window_);
        ++actions;
        field_->clear();
        typeText(field_, QStringLiteral("9"));
        EXPECT_EQ(field_->text(), QString());
    });
    {
        const HeldKeys held(&window_);
        typeText(field_, QStringLiteral("4\r\r5"));
    }
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(field_->text(), QStringLiteral("59"));
}

// A shortcut typed ahead acts once the window is ready, not while it is busy.
TEST_F(HeldKeysTest, AShortcutTypedAheadActsOnceReady)
{
    QShortcut f5(QKeySequence(Qt::Key_F5), &window_);
    int activated = 0;
    QObject::connect(&f5, &QShortcut::activated, [&] { ++activated; });
    {
        const HeldKeys held(&window_);
        // Typed at the keyboard, as the platform delivers it.
        QTest::keyClick(window_.windowHandle(), Qt::Key_F5);
        EXPECT_EQ(activated, 0);
        typeText(field_, QStringLiteral("8"));
    }
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(field_->text(), QStringLiteral("8"));
}

// A modal dialog over the window when the action ends: the keys wait until
// it is gone, then reach the window.
TEST_F(HeldKeysTest, KeysWaitWhileAModalDialogBlocksTheWindow)
{
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    {
        const HeldKeys held(&window_);
        typeText(field_, QStringLiteral("56"));
        modal.show();
    }
    EXPECT_EQ(field_->text(), QString());
    modal.hide();
    qv::test::settle();
    EXPECT_EQ(field_->text(), QStringLiteral("56"));
}

} // namespace

} // namespace heldkeys_test
