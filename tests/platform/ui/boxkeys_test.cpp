#include "platform/progress/progress.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"

#include "support/messages.h"
#include "support/widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace boxkeys_test {

namespace {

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
    }
    QWidget window_;
    QLineEdit* search_ = nullptr;
    QStringList looked_;
};

// "Deseja Excluir ?" comes up at once after a Space, and the next member's
// number and Enter, typed at once, reach it: they answer nothing. The answer
// is the key pressed once it could be read; the keys typed ahead then reach
// the window they were typed at, in order.
TEST_F(BoxKeys, KeysTypedAsTheQuestionComesUpAnswerNothing)
{
    qv::ui::QtMessagePresenter presenter;
    QElapsedTimer shown;
    QTimer::singleShot(0, [&] {
        shown.start();
        qv::test::typeAtTheBox(QStringLiteral("51\r"));
    });
    bool stillUp = false;
    QTimer::singleShot(qv::ui::boxFirstMomentMs + 150, [&] {
        stillUp = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
        // No, by its key, once read.
        qv::test::typeAtTheBox(QStringLiteral("\x1b"));
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::No)->click();
    });
    const int answer
        = presenter.present(qv::composeMessage(QStringLiteral("?"), QStringLiteral("Aluno já agendado na Turma"), QString()));
    EXPECT_TRUE(stillUp) << "answered by a key typed before it could be read";
    EXPECT_EQ(answer, int(qv::IDNO));
    qv::test::settle();
    EXPECT_EQ(looked_, QStringList { QStringLiteral("51") });
}

// The progress box's Cancela has the focus: an Enter that reaches it in its
// first moment (the second of a double press, a key typed ahead) stops
// nothing; an Enter pressed once it could be read stops the run.
TEST_F(BoxKeys, TheProgressBoxTakesOnlyKeysPressedWhileItIsUp)
{
    qv::progress::setShowDelayMs(0);
    bool early = true;
    int steps = 0;
    const bool ended = qv::progress::run(QStringLiteral("Trabalho"), QString(), [&] {
        qv::progress::Run* run = qv::progress::Run::current();
        run->stepBeforeLongWork(0);
        QElapsedTimer up;
        up.start();
        qv::test::typeAtTheBox(QStringLiteral("\r"));
        run->step(1);
        early = false;
        QTest::qWait(qv::ui::boxFirstMomentMs + 100);
        for (int i = 0; i < 200; ++i) {
            if (i == 0)
                qv::test::typeAtTheBox(QStringLiteral("\r"));
            run->step(++steps);
            QTest::qWait(10);
        }
    });
    qv::progress::setShowDelayMs(1000);
    EXPECT_FALSE(early) << "the early Enter pressed Cancela";
    EXPECT_FALSE(ended) << "an Enter once the box could be read stops the run";
    EXPECT_LT(steps, 5);
    qv::test::settle();
    // The early Enter was the desk's; the run did not go through: dropped, with one beep.
    EXPECT_EQ(looked_.size(), 0) << "given to the window though the run did not go through";
    EXPECT_EQ(qv::test::messages().beeps(), 1);
}

} // namespace

} // namespace boxkeys_test
