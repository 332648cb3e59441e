#include "platform/progress/progress.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"

#include "support/messages.h"
#include "support/widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace boxkeys_test {

namespace {

using qv::test::keyClock;

// A desk at rest: a search field with the focus, whose Enter looks a member up.
class BoxKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window_);
        search_ = new QLineEdit(&window_);
        layout->addWidget(search_);
        QObject::connect(search_, &QLineEdit::returnPressed, [this] { looked_ << search_->text(); });
        qv::test::activate(window_);
        search_->setFocus();
        // The platform's clock of key times is learnt from the keys themselves.
        qv::test::typeNow(QStringLiteral("\t"));
        search_->setFocus();
    }
    // A question asked as a person sees it, the hands at work while it is up.
    int ask(const std::function<void(QMessageBox&)>& hands)
    {
        qv::ui::QtMessagePresenter presenter;
        QTimer::singleShot(0, [hands] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                hands(*box);
        });
        return presenter.present(qv::composeMessage(QStringLiteral("?"), QStringLiteral("Agendar Aluno(a) ?"), QString()));
    }
    static bool up(const QMessageBox& box) { return box.isVisible(); }
    // The box's keys as they are delivered: late, with their own times.
    static void pressAt(QMessageBox& box, const QString& text, unsigned long at)
    {
        qv::test::typeAt(box.focusWidget() ? static_cast<QObject*>(box.focusWidget()) : &box, text, at);
    }
    QWidget window_;
    QLineEdit* search_ = nullptr;
    QStringList looked_;
};

// The next member's number and Enter, pressed before "Agendar Aluno(a) ?"
// was on the screen, reach it in its queue: they answer nothing, and reach
// the window they were typed at once it is gone. The answer is the key
// pressed once the question could be read.
TEST_F(BoxKeys, KeysPressedBeforeTheQuestionCameUpReachTheWindowTheyWereTypedAt)
{
    bool stillUp = false;
    const int answer = ask([&](QMessageBox& box) {
        const unsigned long shown = qv::test::boxShownAt();
        pressAt(box, QStringLiteral("51\r"), shown - 20);
        qv::test::waitForKeyTime(shown + 400);
        stillUp = up(box);
        pressAt(box, QStringLiteral("\x1b"), shown + 400);
    });
    EXPECT_TRUE(stillUp) << "answered by a key pressed before it came up";
    EXPECT_EQ(answer, int(qv::IDNO));
    qv::test::settle();
    EXPECT_EQ(looked_, QStringList { QStringLiteral("51") });
}

// A practised receptionist answers 350 ms after the question came up, and
// presses again at 1.5 s only if nothing happened: one answer, by the first
// press, and neither press reaches the window beneath.
TEST_F(BoxKeys, AKeyPressedOnceTheQuestionCouldBeReadAnswersItAndNothingElse)
{
    const struct {
        const char* what;
        QString key;
        int answer;
    } cases[] = {
        { "Enter", QStringLiteral("\r"), qv::IDYES },
        { "Esc", QStringLiteral("\x1b"), qv::IDNO },
        { "a letter", QStringLiteral("x"), qv::IDNO },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        looked_.clear();
        search_->clear();
        qv::test::messages().clear();
        int presses = 0;
        const int answer = ask([&](QMessageBox& box) {
            const unsigned long shown = qv::test::boxShownAt();
            for (const int ms : { 350, 1500 }) {
                qv::test::waitForKeyTime(shown + ms);
                QTest::qWait(0);
                if (!up(box))
                    return;
                ++presses;
                pressAt(box, c.key, shown + ms);
            }
            // A letter answers nothing: No, by the mouse.
            if (up(box))
                box.button(QMessageBox::No)->click();
        });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(presses, c.answer == qv::IDYES || c.key == QLatin1String("\x1b") ? 1 : 2);
        qv::test::settle();
        EXPECT_EQ(looked_, QStringList()) << "a key reached the window beneath";
        EXPECT_TRUE(search_->text().isEmpty()) << search_->text().toStdString();
        EXPECT_EQ(qv::test::messages().beeps(), 0);
    }
}

// A key pressed 150 ms after the question came up, in its first moment, and
// delivered only 700 ms after it (the desk was busy): it answers nothing,
// with one beep, and reaches no window; the question stays for the person.
TEST_F(BoxKeys, AKeyOfTheBoxsFirstMomentAnswersNothingHoweverLateItIsDelivered)
{
    bool stillUp = false;
    const int answer = ask([&](QMessageBox& box) {
        const unsigned long shown = qv::test::boxShownAt();
        qv::test::waitForKeyTime(shown + 700);
        pressAt(box, QStringLiteral("\r"), shown + 150);
        QTest::qWait(0);
        stillUp = up(box);
        if (up(box))
            box.button(QMessageBox::No)->click();
    });
    EXPECT_TRUE(stillUp) << "an Enter of the first moment answered the question";
    EXPECT_EQ(answer, int(qv::IDNO));
    qv::test::settle();
    EXPECT_EQ(looked_, QStringList());
    EXPECT_EQ(qv::test::messages().beeps(), 1);
}

// The progress box's Cancela has the focus: an Enter pressed in its first
// moment (the second of a double press) stops nothing, with one beep; an
// Enter pressed once it could be read stops the run. Whatever the run was
// doing when each came.
TEST_F(BoxKeys, TheProgressBoxTakesOnlyKeysPressedOnceItCouldBeRead)
{
    qv::progress::setShowDelayMs(0);
    bool earlyStopped = false;
    int steps = 0;
    const bool ended = qv::progress::run(QStringLiteral("Trabalho"), QString(), [&] {
        qv::progress::Run* run = qv::progress::Run::current();
        run->stepBeforeLongWork(0);
        const unsigned long shown = qv::test::boxShownAt();
        // Delivered late, as the run takes the keys in only at its steps.
        qv::test::waitForKeyTime(shown + 400);
        qv::test::typeAt(QApplication::activeModalWidget()->focusWidget(), QStringLiteral("\r"), shown + 100);
        run->step(1);
        earlyStopped = run->cancelled();
        qv::test::typeAt(QApplication::activeModalWidget()->focusWidget(), QStringLiteral("\r"), shown + 400);
        for (int i = 0; i < 200; ++i) {
            run->step(++steps);
            QTest::qWait(10);
        }
    });
    qv::progress::setShowDelayMs(1000);
    EXPECT_FALSE(earlyStopped) << "the early Enter pressed Cancela";
    EXPECT_FALSE(ended) << "an Enter once the box could be read stops the run";
    EXPECT_LT(steps, 5);
    qv::test::settle();
    EXPECT_EQ(looked_.size(), 0) << "given to the window beneath";
    EXPECT_EQ(qv::test::messages().beeps(), 1);
}

} // namespace

} // namespace boxkeys_test
