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
    static void typeKey(QWidget* to, Qt::Key key, const QString& text, bool repeat = false)
    {
        for (const QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease }) {
            QKeyEvent e(type, key, Qt::NoModifier, text, repeat);
            QApplication::sendEvent(to, &e);
        }
    }
    static void pastTheGrace() { QTest::qWait(int(HeldKeys::kGrace.count()) + 100); }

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
    QTest::keyClick(field_, Qt::Key_B);
    QTest::keyClick(field_, Qt::Key_Return);
    EXPECT_EQ(field_->text(), QString());
    pastTheGrace();
    QTest::keyClicks(field_, QStringLiteral("123"));
    EXPECT_EQ(field_->text(), QStringLiteral("123"));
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
        QTest::keyClick(answer, Qt::Key_S);
    }
    QTest::keyClick(answer, Qt::Key_N);
    EXPECT_EQ(answer->text(), QStringLiteral("sn"));
}

// A key held down from the action on repeats past the grace: its repeats
// are dropped until it is released; the next press is the user's again.
TEST_F(HeldKeysTest, AKeyHeldDownStaysDroppedUntilReleased)
{
    {
        const HeldKeys held(&window_);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(field_, &press);
    }
    pastTheGrace();
    typeKey(field_, Qt::Key_X, QStringLiteral("x"), true);
    EXPECT_EQ(field_->text(), QString());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(field_, &release);
    typeKey(field_, Qt::Key_Y, QStringLiteral("y"));
    EXPECT_EQ(field_->text(), QStringLiteral("y"));
}

} // namespace

} // namespace heldkeys_test
