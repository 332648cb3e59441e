#include "platform/ui/keyboard.h"

#include "support/messages.h"
#include "support/widgets.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Its own namespace: the folder's test files are compiled together.
namespace closedwindowkeys_test {

namespace {

// A desk at rest, its field with the focus; the keys of the desk installed.
class ClosedWindowKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::ui::installDeskKeys();
        auto* layout = new QVBoxLayout(&desk_);
        field_ = new QLineEdit(&desk_);
        layout->addWidget(field_);
        qv::test::activate(desk_);
        field_->setFocus();
        // The platform's clock of key times is learnt from the keys themselves.
        qv::test::typeNow(QStringLiteral("\t"));
        field_->setFocus();
        qv::test::settle();
    }
    QWidget desk_;
    QLineEdit* field_ = nullptr;
};

// A cashier closes hundreds of boxes a day, each by the Enter that confirmed
// it: its Confirma runs under a hold of the box's keys, and the box closes
// (under the hold or right after it, deleted or only hidden), the Enter let
// go at the desk beneath. What the keys kept of each box goes with it: the
// application is left with the objects it had.
TEST_F(ClosedWindowKeys, ABoxClosedByTheEnterThatConfirmedItLeavesNothingOfItsKeys)
{
    struct Case {
        const char* name;
        bool closedUnderHold;
        bool deletedOnClose;
    };
    constexpr int kBoxes = 50;
    for (const Case& c : { Case { .name = "closed under the hold, deleted", .closedUnderHold = true, .deletedOnClose = true },
             Case { .name = "closed under the hold, hidden", .closedUnderHold = true, .deletedOnClose = false },
             Case { .name = "closed after the hold, deleted", .closedUnderHold = false, .deletedOnClose = true },
             Case { .name = "closed after the hold, hidden", .closedUnderHold = false, .deletedOnClose = false } }) {
        SCOPED_TRACE(c.name);
        const QObjectList before = qApp->children();
        std::vector<std::unique_ptr<QDialog>> hidden;
        int confirmed = 0;
        field_->clear();
        for (int i = 0; i < kBoxes; ++i) {
            SCOPED_TRACE(i);
            // A digit at the desk, then the box its work raises.
            qv::test::activate(desk_);
            field_->setFocus();
            qv::test::typeNow(QStringLiteral("1"));
            QPointer<QDialog> box = new QDialog(&desk_);
            if (c.deletedOnClose)
                box->setAttribute(Qt::WA_DeleteOnClose);
            else
                hidden.emplace_back(box);
            auto* confirma = new QPushButton(QStringLiteral("Confirma"), box);
            QObject::connect(confirma, &QPushButton::clicked, box, [&c, &confirmed, box] {
                {
                    const qv::ui::HeldKeys held(box);
                    ++confirmed;
                    if (c.closedUnderHold)
                        box->close();
                }
                if (!c.closedUnderHold)
                    box->close();
            });
            qv::test::activate(*box);
            confirma->setFocus();
            // Enter pressed at the box, and let go at the desk once the box is gone.
            const unsigned long at = qv::test::keyClock();
            qv::test::platformKey(confirma, QEvent::KeyPress, Qt::Key_Return, at);
            ASSERT_TRUE(!box || !box->isVisible()) << "the box took no Enter";
            qv::test::activate(desk_);
            qv::test::platformKey(&desk_, QEvent::KeyRelease, Qt::Key_Return, at + 1);
            qv::test::settle();
        }
        EXPECT_EQ(confirmed, kBoxes);
        EXPECT_EQ(field_->text(), QString(kBoxes, u'1'));
        EXPECT_EQ(qApp->children().size(), before.size()) << "objects of the application left behind";
        hidden.clear();
        qv::test::settle();
    }
}

// Keys typed at a box while its Confirma runs belong to the box: the box
// closed by that work takes none, they reach no window beneath, and the
// person hears once that they went nowhere.
TEST_F(ClosedWindowKeys, KeysTypedAtABoxItsWorkClosedGoToNobodyWithOneBeep)
{
    for (const bool deletedOnClose : { true, false }) {
        SCOPED_TRACE(deletedOnClose ? "deleted" : "hidden");
        const QObjectList before = qApp->children();
        field_->clear();
        qv::test::activate(desk_);
        field_->setFocus();
        auto* box = new QDialog(&desk_);
        std::unique_ptr<QDialog> kept(deletedOnClose ? nullptr : box);
        if (deletedOnClose)
            box->setAttribute(Qt::WA_DeleteOnClose);
        auto* confirma = new QPushButton(QStringLiteral("Confirma"), box);
        QObject::connect(confirma, &QPushButton::clicked, box, [box] {
            const qv::ui::HeldKeys held(box);
            // Typed while the work runs, for the box's queue.
            qv::test::typedAhead(*box, QStringLiteral("23"));
            while (!qv::test::typedAheadArrived())
                QThread::yieldCurrentThread();
            box->close();
        });
        qv::test::activate(*box);
        confirma->setFocus();
        qv::test::messages().clear();
        const unsigned long at = qv::test::keyClock();
        qv::test::platformKey(confirma, QEvent::KeyPress, Qt::Key_Return, at);
        qv::test::activate(desk_);
        qv::test::platformKey(&desk_, QEvent::KeyRelease, Qt::Key_Return, at + 1);
        qv::test::settle();
        EXPECT_EQ(field_->text(), QString()) << "a key typed at the box reached the desk";
        EXPECT_EQ(qv::test::messages().beeps(), 1);
        kept.reset();
        qv::test::settle();
        EXPECT_EQ(qApp->children().size(), before.size()) << "objects of the application left behind";
    }
}

} // namespace

} // namespace closedwindowkeys_test
