#include "platform/files/filedialogs.h"
#include "platform/progress/progress.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"

#include "support/hang.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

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
        const unsigned long read = qv::test::boxOnScreenAt() + 400;
        qv::test::waitForKeyTime(read);
        stillUp = up(box);
        pressAt(box, QStringLiteral("\x1b"), read);
    });
    EXPECT_TRUE(stillUp) << "answered by a key pressed before it came up";
    EXPECT_EQ(answer, int(qv::IDNO));
    qv::test::settle();
    EXPECT_EQ(looked_, QStringList { QStringLiteral("51") });
}

// Two presses of one key within one millisecond, before the question came
// up (as a program that types for the person sends them): two keys, both
// the window's once it is gone, neither lost without a sound.
TEST_F(BoxKeys, TwoPressesOfOneKeyInOneMillisecondAreTwoKeys)
{
    qv::test::messages().clear();
    const int answer = ask([&](QMessageBox& box) {
        QObject* keys = box.focusWidget() ? static_cast<QObject*>(box.focusWidget()) : &box;
        const unsigned long shown = qv::test::boxShownAt();
        qv::test::platformKey(keys, QEvent::KeyPress, Qt::Key_5, shown - 20);
        qv::test::platformKey(keys, QEvent::KeyPress, Qt::Key_5, shown - 20);
        qv::test::platformKey(keys, QEvent::KeyRelease, Qt::Key_5, shown - 19);
        qv::test::platformKey(keys, QEvent::KeyRelease, Qt::Key_5, shown - 19);
        qv::test::platformKey(keys, QEvent::KeyPress, Qt::Key_Return, shown - 18);
        qv::test::platformKey(keys, QEvent::KeyRelease, Qt::Key_Return, shown - 17);
        const unsigned long read = qv::test::boxOnScreenAt() + 400;
        qv::test::waitForKeyTime(read);
        qv::test::platformKey(keys, QEvent::KeyPress, Qt::Key_Escape, read);
        qv::test::platformKey(keys, QEvent::KeyRelease, Qt::Key_Escape, read + 1);
    });
    EXPECT_EQ(answer, int(qv::IDNO));
    qv::test::settle();
    EXPECT_EQ(looked_, QStringList { QStringLiteral("55") });
    EXPECT_EQ(qv::test::messages().beeps(), 0);
}

// The Enter that answered the question, handed on to the window beneath
// once the box is gone (as a platform may hand a key that a window closed
// under): it has acted once, at the box, and acts no more.
TEST_F(BoxKeys, APressThatAnsweredABoxIsNoKeyOfTheWindowBeneath)
{
    qv::test::messages().clear();
    unsigned long read = 0;
    const int answer = ask([&](QMessageBox& box) {
        QObject* keys = box.focusWidget() ? static_cast<QObject*>(box.focusWidget()) : &box;
        read = qv::test::boxOnScreenAt() + 400;
        qv::test::waitForKeyTime(read);
        qv::test::platformKey(keys, QEvent::KeyPress, Qt::Key_Return, read);
    });
    EXPECT_EQ(answer, int(qv::IDYES));
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    again.setTimestamp(read);
    QCoreApplication::sendEvent(search_, &again);
    qv::test::platformKey(&window_, QEvent::KeyRelease, Qt::Key_Return, read + 40);
    qv::test::settle();
    EXPECT_EQ(looked_, QStringList()) << "the answer's Enter looked a member up";
    EXPECT_EQ(qv::test::messages().beeps(), 0);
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
            const unsigned long shown = qv::test::boxOnScreenAt();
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

// A key pressed 150 ms after the question was drawn, in its first moment,
// and delivered only 700 ms after it (the desk was busy): it answers
// nothing, with one beep, and reaches no window; the question stays for the
// person.
TEST_F(BoxKeys, AKeyOfTheBoxsFirstMomentAnswersNothingHoweverLateItIsDelivered)
{
    bool stillUp = false;
    const int answer = ask([&](QMessageBox& box) {
        const unsigned long shown = qv::test::boxOnScreenAt();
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
        const unsigned long shown = qv::test::boxOnScreenAt();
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

// A call posted as the question comes up holds the desk 600 ms before the
// box is first drawn: an Enter pressed meanwhile, after the box's Show, was
// pressed at nothing a person could see. It answers nothing, with one beep,
// whether it is delivered before the paint or after it; an Enter pressed
// once the drawn question could be read answers it.
TEST_F(BoxKeys, AKeyPressedBeforeTheBoxWasFirstPaintedAnswersNothing)
{
    for (const bool beforeThePaint : { true, false }) {
        SCOPED_TRACE(beforeThePaint ? "delivered before the paint" : "delivered after the paint");
        qv::test::messages().clear();
        bool drawnDuringTheCall = true, stillUp = false;
        unsigned long shown = 0, painted = 0;
        const int answer = ask([&](QMessageBox& box) {
            // The call posted first: 600 ms of work, no event taken in.
            shown = qv::test::boxShownAt();
            drawnDuringTheCall = qv::ui::boxPaintedAt(&box) != 0;
            qv::test::waitForKeyTime(shown + 600);
            if (beforeThePaint)
                pressAt(box, QStringLiteral("\r"), shown + 300);
            painted = qv::test::boxOnScreenAt();
            if (!beforeThePaint)
                pressAt(box, QStringLiteral("\r"), shown + 300);
            QTest::qWait(0);
            stillUp = up(box);
            if (!stillUp)
                return;
            const unsigned long read = painted + qv::ui::boxFirstMomentMs + 150;
            qv::test::waitForKeyTime(read);
            pressAt(box, QStringLiteral("\r"), read);
        });
        EXPECT_FALSE(drawnDuringTheCall) << "the box was drawn before the posted call ran";
        EXPECT_GE(painted, shown + 600);
        EXPECT_TRUE(stillUp) << "a key pressed before the box was drawn answered it";
        EXPECT_EQ(answer, int(qv::IDYES)) << "the Enter pressed once it could be read";
        EXPECT_EQ(qv::test::messages().beeps(), 1);
        qv::test::settle();
        EXPECT_EQ(looked_, QStringList());
    }
}

// A button of the desk whose action asks "Agendar Aluno(a) ?", at once or
// through a call posted for once it has returned.
class DoublePress : public BoxKeys {
protected:
    void SetUp() override
    {
        BoxKeys::SetUp();
        button_ = new QPushButton(QStringLiteral("Agenda"), &window_);
        window_.layout()->addWidget(button_);
        QObject::connect(button_, &QPushButton::clicked, [this] {
            const auto question = [this] {
                ++asked_;
                answers_ << qv::ui::QtMessagePresenter().present(
                    qv::composeMessage(QStringLiteral("?"), QStringLiteral("Agendar Aluno(a) ?"), QString()));
            };
            if (posted_)
                qv::progress::later(&window_, question);
            else
                question();
        });
        button_->show();
        button_->setFocus();
    }
    QPushButton* button_ = nullptr;
    bool posted_ = false;
    int asked_ = 0;
    QList<int> answers_;
};

// Enter on the button, and Enter again 270 to 390 ms after it: a double
// press, one press. The second answers nothing, with one beep, of the question the first
// one's action asked (which came up well inside the double-click interval
// and had its first moment over by then), whether it came while the action
// was under way or, sent by a timer, once the action had returned and its
// posted question had come up. An Enter later than the interval, once the
// question could be read, answers it.
TEST_F(DoublePress, ASecondEnterWithinTheIntervalAnswersNoQuestionOfTheFirstsAction)
{
    const unsigned long interval = static_cast<unsigned long>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    for (const bool posted : { false, true })
        for (const int apart : { 300, 362, 390 }) {
            SCOPED_TRACE(testing::Message() << (posted ? "question posted" : "question asked at once") << ", " << apart << " ms");
            qv::test::messages().clear();
            asked_ = 0;
            answers_.clear();
            posted_ = posted;
            qv::test::activate(window_);
            button_->setFocus();
            bool secondSent = false, stillUp = false;
            unsigned long first = 0;
            // The hands at the keys once the question is up.
            const auto atTheQuestion = [&](QMessageBox& box, QObject* keys) {
                const unsigned long painted = qv::test::boxOnScreenAt();
                qv::test::waitForKeyTime(first + static_cast<unsigned long>(apart));
                secondSent = true;
                qv::test::typeAt(keys, QStringLiteral("\r"), first + static_cast<unsigned long>(apart));
                QTest::qWait(0);
                stillUp = up(box);
                if (!stillUp)
                    return;
                const unsigned long late
                    = std::max(first + interval, painted + static_cast<unsigned long>(qv::ui::boxFirstMomentMs)) + 50;
                qv::test::waitForKeyTime(late);
                qv::test::typeAt(keys, QStringLiteral("\r"), late);
            };
            std::optional<qv::test::HandsAtTheBox> hands;
            if (!posted)
                hands.emplace(atTheQuestion);
            first = keyClock();
            qv::test::typeAt(window_.windowHandle(), QStringLiteral("\r"), first);
            if (posted)
                hands.emplace(atTheQuestion); // the action has returned
            ASSERT_TRUE(QTest::qWaitFor([&] { return !answers_.isEmpty(); }, qv::test::kHangMs));
            EXPECT_TRUE(secondSent);
            EXPECT_TRUE(stillUp) << "the double press answered its own action's question";
            EXPECT_EQ(answers_, QList<int> { qv::IDYES }) << "the Enter later than the interval";
            EXPECT_EQ(asked_, 1);
            qv::test::settle();
            EXPECT_EQ(asked_, 1) << "a press of the double press acted again";
            EXPECT_EQ(looked_, QStringList());
            EXPECT_EQ(qv::test::messages().beeps(), 1) << "the second Enter dropped without a sound";
        }
}

// Each key as the platform delivers it, to the window that has the keyboard.
void platformPress(QObject* at, Qt::Key key, unsigned long time)
{
    qv::test::platformKey(at, QEvent::KeyPress, key, time);
}
void platformRelease(QObject* at, Qt::Key key, unsigned long time)
{
    qv::test::platformKey(at, QEvent::KeyRelease, key, time);
}
void platformType(QObject* at, const QString& text, unsigned long time)
{
    for (const QChar c : text) {
        const Qt::Key key = c == u'\r' ? Qt::Key_Return : Qt::Key(c.toUpper().unicode());
        platformPress(at, key, time++);
        platformRelease(at, key, time++);
    }
}

// The receipts desk's search: its Enter looks the member up, and a number
// that is no member's is told "Matrícula INCORRETA !" and cleared. The
// window takes the Enter itself (its key filter), as the desk does.
class UnknownMember : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window_);
        search_ = new QLineEdit(&window_);
        layout->addWidget(search_);
        filter_.search = search_;
        filter_.looked = &looked_;
        search_->installEventFilter(&filter_);
        qv::test::activate(window_);
        search_->setFocus();
        qv::test::typeNow(QStringLiteral("\t"));
        search_->setFocus();
    }
    struct Filter : QObject {
        QLineEdit* search = nullptr;
        QStringList* looked = nullptr;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Return)
                return false;
            *looked << search->text();
            if (search->text() == QLatin1String("99999")) {
                qv::ui::QtMessagePresenter().present(
                    qv::composeMessage(QStringLiteral("!"), QStringLiteral("Matrícula INCORRETA !"), QString()));
                search->clear();
            }
            return true;
        }
    };
    QWidget window_;
    QLineEdit* search_ = nullptr;
    QStringList looked_;
    Filter filter_;
};

// "99999" and Enter; at "Matrícula INCORRETA !" a key dropped with its beep
// (an Esc in the box's first moment, or an Enter 300 ms after the first, a
// double press), the first Enter's release reaching the box or lost on the
// way; the box answered by Enter at 0.9 s; 1.6 s later "51" and Enter at the
// search. That Enter looks "51" up, once; nothing else acts, one beep.
TEST_F(UnknownMember, AfterAKeyDroppedAtTheBoxTheNextNumberAndEnterActOnce)
{
    for (const bool escape : { true, false })
        for (const bool releaseAtTheBox : { true, false }) {
            SCOPED_TRACE(testing::Message() << (escape ? "Esc in the first moment" : "Enter as a double press") << ", "
                                            << (releaseAtTheBox ? "release at the box" : "release lost"));
            looked_.clear();
            qv::test::messages().clear();
            qv::test::activate(window_);
            search_->setFocus();
            search_->setText(QStringLiteral("99999"));
            const unsigned long first = keyClock();
            unsigned long answered = 0;
            bool stillUp = false;
            qv::test::HandsAtTheBox hands([&](QMessageBox& box, QObject* keys) {
                const unsigned long painted = qv::test::boxOnScreenAt();
                if (releaseAtTheBox)
                    platformRelease(keys, Qt::Key_Return, first + 80);
                const unsigned long dropped = escape ? painted + 100 : first + 300;
                qv::test::waitForKeyTime(std::max(dropped, first + 80) + 60);
                const Qt::Key key = escape ? Qt::Key_Escape : Qt::Key_Return;
                platformPress(keys, key, dropped);
                platformRelease(keys, key, dropped + 60);
                QTest::qWait(0);
                stillUp = box.isVisible();
                answered = std::max(first + 900, painted + 700);
                qv::test::waitForKeyTime(answered);
                platformPress(keys, Qt::Key_Return, answered);
            });
            platformPress(&window_, Qt::Key_Return, first);
            EXPECT_TRUE(hands.done());
            EXPECT_TRUE(stillUp) << "the dropped key answered the box";
            platformRelease(&window_, Qt::Key_Return, answered + 70);
            qv::test::settle();
            const unsigned long next = answered + 1600;
            qv::test::waitForKeyTime(next + 4);
            platformType(&window_, QStringLiteral("51\r"), next);
            qv::test::settle();
            EXPECT_EQ(looked_, (QStringList { QStringLiteral("99999"), QStringLiteral("51") }));
            EXPECT_EQ(qv::test::messages().beeps(), 1);
        }
}

// "Agendar Aluno(a) ?" asked by the search's Enter: an "s" 151 ms after it
// was drawn is dropped with its beep; the Esc at 893 ms answers it, No.
TEST_F(BoxKeys, AfterALetterDroppedInTheQuestionsFirstMomentEscAnswersIt)
{
    qv::test::messages().clear();
    bool stillUp = false;
    const int answer = ask([&](QMessageBox& box) {
        QObject* keys = box.focusWidget() ? static_cast<QObject*>(box.focusWidget()) : &box;
        const unsigned long painted = qv::test::boxOnScreenAt();
        qv::test::waitForKeyTime(painted + 220);
        platformPress(keys, Qt::Key_S, painted + 151);
        platformRelease(keys, Qt::Key_S, painted + 210);
        QTest::qWait(0);
        stillUp = up(box);
        qv::test::waitForKeyTime(painted + 893);
        platformPress(keys, Qt::Key_Escape, painted + 893);
        QTest::qWait(0);
        if (up(box))
            box.button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(stillUp) << "the letter of the first moment answered it";
    EXPECT_EQ(answer, int(qv::IDNO)) << "the Esc did nothing";
    EXPECT_EQ(qv::test::messages().beeps(), 1);
    qv::test::settle();
    EXPECT_EQ(looked_, QStringList());
}

// A search whose Enter asks "Agendar Aluno(a) ?" (the edit's returnPressed,
// the press passed on to the window once the question is answered); the
// Enter let go only once the question is up, Right and Enter at it. The
// question is asked once, answered No, and the first press acts no more:
// neither passed on to its window after the answer nor given back by it.
TEST_F(BoxKeys, APressPassedOnAfterItsBoxsAnswerActsOnce)
{
    int asked = 0;
    QList<int> answers;
    const auto connection = QObject::connect(search_, &QLineEdit::returnPressed, [&] {
        // Asked again, it is not shown: the count tells.
        if (++asked > 1)
            return;
        answers << qv::ui::QtMessagePresenter().present(
            qv::composeMessage(QStringLiteral("?"), QStringLiteral("Agendar Aluno(a) ?"), QString()));
    });
    qv::test::messages().clear();
    const unsigned long first = keyClock();
    qv::test::HandsAtTheBox hands([&](QMessageBox&, QObject* keys) {
        const unsigned long painted = qv::test::boxOnScreenAt();
        platformRelease(keys, Qt::Key_Return, first + 150);
        const unsigned long read = std::max(painted, first + 150) + 600;
        qv::test::waitForKeyTime(read + 2);
        platformPress(keys, Qt::Key_Right, read);
        platformRelease(keys, Qt::Key_Right, read + 1);
        platformPress(QApplication::activeModalWidget(), Qt::Key_Return, read + 2);
    });
    platformPress(&window_, Qt::Key_Return, first);
    EXPECT_TRUE(hands.done());
    qv::test::settle();
    qv::test::letTimersOf(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    QObject::disconnect(connection);
    EXPECT_EQ(asked, 1) << "the press acted again";
    EXPECT_EQ(answers, QList<int> { qv::IDNO });
    EXPECT_EQ(qv::test::messages().beeps(), 0);
}

// A file dialog has the box's first moment: an Esc 40 ms after it was drawn
// leaves it up, with one beep; an Esc once it could be read closes it.
TEST_F(BoxKeys, AFileDialogTakesOnlyKeysPressedOnceItCouldBeRead)
{
    qv::test::messages().clear();
    bool stillUp = false, seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->inherits("QFileDialog") || !dialog->isVisible())
            return;
        poll.stop();
        seen = true;
        const unsigned long painted = qv::test::boxOnScreenAt();
        QObject* keys = dialog->focusWidget() ? static_cast<QObject*>(dialog->focusWidget()) : dialog;
        qv::test::waitForKeyTime(painted + 100);
        platformPress(keys, Qt::Key_Escape, painted + 40);
        platformRelease(keys, Qt::Key_Escape, painted + 90);
        QTest::qWait(0);
        stillUp = dialog->isVisible();
        const unsigned long read = painted + qv::ui::boxFirstMomentMs + 150;
        qv::test::waitForKeyTime(read);
        platformPress(QApplication::activeModalWidget(), Qt::Key_Escape, read);
    });
    poll.start();
    const QString chosen = qv::files::openFileName(&window_, QStringLiteral("Abrir"), QDir::tempPath(), QStringLiteral("*"));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(stillUp) << "an Esc of the first moment closed the file dialog";
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(qv::test::messages().beeps(), 1);
    qv::test::settle();
    EXPECT_EQ(looked_, QStringList());
}

} // namespace

} // namespace boxkeys_test
