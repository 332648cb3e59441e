#include "platform/ui/keyboard.h"

#include "support/widgets.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace heldkeys_test {

namespace {

using qv::ui::HeldKeys;

// A window with one field that has the focus, as a desk left at rest.
class HeldKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window_);
        field_ = new QLineEdit(&window_);
        layout->addWidget(field_);
        qv::test::activate(window_);
        field_->setFocus();
    }
    // A key as the platform delivers what the user typed: with its time.
    static void send(QWidget* to, QEvent::Type type, Qt::Key key, const QString& text, bool repeat = false)
    {
        QKeyEvent e(type, key, Qt::NoModifier, text, repeat);
        e.setTimestamp(++typedAt_);
        QApplication::sendEvent(to, &e);
    }
    static void typeKey(QWidget* to, Qt::Key key, const QString& text, bool repeat = false)
    {
        send(to, QEvent::KeyPress, key, text, repeat);
        send(to, QEvent::KeyRelease, key, text, repeat);
    }
    static void pastTheGrace() { QTest::qWait(int(HeldKeys::kGrace.count()) + 100); }

    static inline quint64 typedAt_ = 1000;
    QWidget window_;
    QLineEdit* field_ = nullptr;
};

// Keys typed while the action runs and the moment after it are for no
// control of the window; past that moment the window takes keys at once.
TEST_F(HeldKeysTest, KeysDuringAndJustAfterTheActionAreDropped)
{
    {
        const HeldKeys held(&window_);
        QTest::keyClick(field_, Qt::Key_A);
    }
    EXPECT_EQ(field_->text(), QString());
    typeKey(field_, Qt::Key_B, QStringLiteral("b"));
    typeKey(field_, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(field_->text(), QString());
    pastTheGrace();
    QTest::keyClicks(field_, QStringLiteral("123"));
    EXPECT_EQ(field_->text(), QStringLiteral("123"));
}

// What the program itself sends the window once the action is over is
// meant for the window as it is then.
TEST_F(HeldKeysTest, AKeyTheProgramSendsAfterTheActionReachesTheWindow)
{
    {
        const HeldKeys held(&window_);
    }
    QTest::keyClick(field_, Qt::Key_C);
    EXPECT_EQ(field_->text(), QStringLiteral("c"));
}

// A dialog or message box opened meanwhile or just after keeps its keys.
TEST_F(HeldKeysTest, ADialogOfItsOwnKeepsItsKeys)
{
    QDialog dialog(&window_);
    auto* answer = new QLineEdit(&dialog);
    {
        const HeldKeys held(&window_);
        qv::test::activate(dialog);
        answer->setFocus();
        typeKey(answer, Qt::Key_S, QStringLiteral("s"));
    }
    typeKey(answer, Qt::Key_N, QStringLiteral("n"));
    EXPECT_EQ(answer->text(), QStringLiteral("sn"));
}

// A key held down from the action on repeats past the grace: its repeats
// are dropped until it is released; the next press is the user's again.
TEST_F(HeldKeysTest, AKeyHeldDownStaysDroppedUntilReleased)
{
    {
        const HeldKeys held(&window_);
        send(field_, QEvent::KeyPress, Qt::Key_X, QStringLiteral("x"));
    }
    pastTheGrace();
    typeKey(field_, Qt::Key_X, QStringLiteral("x"), true);
    EXPECT_EQ(field_->text(), QString());
    send(field_, QEvent::KeyRelease, Qt::Key_X, QStringLiteral("x"));
    typeKey(field_, Qt::Key_Y, QStringLiteral("y"));
    EXPECT_EQ(field_->text(), QStringLiteral("y"));
}

} // namespace

} // namespace heldkeys_test
