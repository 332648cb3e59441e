#include "platform/ui/keyboard.h"

#include "support/messages.h"
#include "support/widgets.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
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

// The second press of a double Enter (or Space) comes while the action runs:
// with nothing typed before it, it would act on the cleared window, and is
// dropped, as every such press before the first other key. An Enter ending
// what is typed ahead is kept.
TEST_F(HeldKeysTest, AnEnterOrSpaceBeforeAnyOtherKeyIsDropped)
{
    struct Case {
        Qt::Key key;
        const char* text;
        const char* left;
    };
    for (const Case& c :
        { Case { Qt::Key_Return, "\r", "7" }, Case { Qt::Key_Enter, "\r", "7" }, Case { Qt::Key_Space, " ", "7 " } }) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        next_->clear();
        field_->setFocus();
        int entered = 0;
        const auto connection = QObject::connect(next_, &QLineEdit::returnPressed, [&entered] { ++entered; });
        {
            const HeldKeys held(&window_);
            // The release of the key that started the action comes meanwhile too.
            send(field_, QEvent::KeyRelease, c.key, QString::fromLatin1(c.text));
            typeKey(field_, c.key, QString::fromLatin1(c.text));
            typeKey(field_, c.key, QString::fromLatin1(c.text));
            typeText(field_, QStringLiteral("7"));
            typeKey(field_, c.key, QString::fromLatin1(c.text));
            clearAndMoveOn();
        }
        EXPECT_EQ(next_->text(), QString::fromLatin1(c.left));
        EXPECT_EQ(entered, c.key == Qt::Key_Space ? 0 : 1);
        // Ready: an Enter goes straight to the window.
        typeKey(next_, c.key, QString::fromLatin1(c.text));
        EXPECT_EQ(entered, c.key == Qt::Key_Space ? 0 : 2);
        QObject::disconnect(connection);
    }
}

// The key that started the action, held down, repeats while it runs: the
// repeats are dropped, and its release. Once the window is ready its repeats
// are the user's again.
TEST_F(HeldKeysTest, TheRepeatsOfAKeyHeldSinceBeforeAreDroppedUntilReady)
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
    EXPECT_EQ(field_->text(), QStringLiteral("xyzz"));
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
