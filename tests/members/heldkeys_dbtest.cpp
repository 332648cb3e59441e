#include "memberfixture.h"
#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"
#include "platform/ui/keyboard.h"
#include "support/hang.h"
#include "support/messages.h"
#include "support/progressbox.h"
#include "support/widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <optional>

// Its own namespace: the folder's test files are compiled together.
namespace heldkeys_dbtest {

using namespace qv;
using namespace qv::members;
using qv::test::messages;

namespace {

// The member window on a member whose record passes Confirma, in a change.
class SavedMember : public MemberWindowFixture {
protected:
    void SetUp() override
    {
        MemberWindowFixture::SetUp();
        logInAsMaster();
        weightsAndMonthlyFee();
        insert("Caixa", { { "OPERADOR", "05" }, { "DATAABERTURA", QDate(2024, 3, 15) }, { "ATIVO", 1 }, { "PDR", 1 } });
        insert("AlunosAtivos",
            { { "MATRICULA", "0000000001" }, { "NOME", "BRUNO COSTA" }, { "CONVENIO", "99" }, { "DIA_VENCIMENTO", 10 },
                { "ESTADO", "RJ" }, { "CIDADE", "RIO DE JANEIRO" }, { "CEP", "20040-002" }, { "SEXO", "M" },
                { "ENDERECO", "RUA A, 1" }, { "BAIRRO", "CENTRO" }, { "DATA_NASCIMENTO", QDate(1990, 3, 4) } });
        insert("ALUNOS", { { "MATRICULA", "0000000001" }, { "NOME", "BRUNO COSTA" } });
        EXPECT_TRUE(showMain());
        test::activate(showMemberWindow());
        window_->standOn(QStringLiteral("0000000001"));
    }
    void TearDown() override
    {
        closeWindows();
        MemberWindowFixture::TearDown();
    }
    bool shown(const char* name) const { return window_->findChild<QWidget*>(QString::fromLatin1(name))->isVisible(); }
    // A change of the member's responsible, brought to Confirma.
    void changeResponsible(const QString& name)
    {
        test::click(*window_, "SBALTERAR");
        window_->findChild<QLineEdit*>(QStringLiteral("DBEDTRESPONSAVEL"))->setText(name);
        window_->findChild<QWidget*>(QStringLiteral("BBNCONFIRMA"))->setFocus();
    }
};

// Enter pressed twice on Confirma: the second comes while the member is
// saved and opens nothing over the window back at rest; the window's keys are
// its own again at once.
TEST_F(SavedMember, ASecondEnterWhileTheSaveRunsReachesNothing)
{
    changeResponsible(QStringLiteral("MARIA COSTA"));
    messages().clear();
    test::typedAhead(*window_, QStringLiteral("\r"));
    test::typedAhead(*window_, QStringLiteral("\r"), 80);
    test::settle();
    ASSERT_EQ(db().scalar(QStringLiteral("SELECT RESPONSAVEL FROM AlunosAtivos WHERE MATRICULA = '0000000001'")).toString(),
        QStringLiteral("MARIA COSTA"));
    test::settle();
    EXPECT_EQ(messages().texts(), QStringList());
    EXPECT_FALSE(shown("PNLFILIACAO"));
    EXPECT_FALSE(shown("PNLHISTORICO"));
    EXPECT_EQ(test::focused(), QStringLiteral("SBFILIACAO"));

    test::press(Qt::Key_Return);
    EXPECT_TRUE(shown("PNLFILIACAO"));
}

// The keys to the next member typed 0 to 600 ms after the save's Enter (by
// Tab to "Procura de Alunos", Enter, the number and Enter): while the member is
// saved (kept, given to the window at rest, a second Enter in front of them
// dropped) or once the window is at rest (taken at once), the window stands on
// that member, and nothing else happens.
TEST_F(SavedMember, AMemberTypedAheadIsFoundOnceTheWindowIsAtRest)
{
    insert("AlunosAtivos",
        { { "MATRICULA", "0000001023" }, { "NOME", "JOANA PEREIRA" }, { "CONVENIO", "99" }, { "DIA_VENCIMENTO", 10 },
            { "SEXO", "F" }, { "DATA_NASCIMENTO", QDate(1992, 5, 6) } });
    insert("ALUNOS", { { "MATRICULA", "0000001023" }, { "NOME", "JOANA PEREIRA" } });
    const QString toTheNext = QStringLiteral("\t\t\t\t\t\t\r1023\r");
    enum class When { WhileSaving, AfterASecondEnter, OnceBack };
    int round = 0;
    for (const int ms : { 0, 100, 300, 600 })
        for (const When when : { When::WhileSaving, When::AfterASecondEnter, When::OnceBack }) {
            SCOPED_TRACE(testing::Message() << ms << " ms, case " << int(when));
            window_->standOn(QStringLiteral("0000000001"));
            const QString responsible = QStringLiteral("RESPONSAVEL %1").arg(++round);
            changeResponsible(responsible);
            messages().clear();
            const unsigned long first = test::typedAhead(*window_, QStringLiteral("\r"));
            if (when == When::AfterASecondEnter)
                test::typedAhead(*window_, QStringLiteral("\r"), ms / 2);
            if (when != When::OnceBack)
                test::typedAhead(*window_, toTheNext, ms);
            test::settle();
            if (when == When::OnceBack) {
                // Typed at the keyboard, as the platform delivers it, once the window is at rest.
                test::typeNowAt(toTheNext, first + static_cast<unsigned long>(ms));
            }
            test::settle();
            EXPECT_EQ(
                db().scalar(QStringLiteral("SELECT RESPONSAVEL FROM AlunosAtivos WHERE MATRICULA = '0000000001'")).toString(),
                responsible);
            EXPECT_EQ(messages().texts(), QStringList());
            EXPECT_EQ(window_->findChild<QLineEdit*>(QStringLiteral("DBEDTMATRICULA"))->text(), QStringLiteral("0000001023"));
            EXPECT_FALSE(shown("PNLFILIACAO"));
            if (ms == 300 && when == When::WhileSaving)
                test::screenshot(*window_, "156-member-typed-ahead.png");
        }
}

// A double press after a quick save, the second Enter 60, 120 or 200 ms
// after the first, from the event loop once the member is saved: it opens
// nothing over the window at rest ("Filiação" has the focus there).
TEST_F(SavedMember, ADoublePressAfterAQuickSaveIsOnePress)
{
    for (const int ms : { 60, 120, 200 }) {
        SCOPED_TRACE(ms);
        const QString responsible = QStringLiteral("RESPONSAVEL %1").arg(ms);
        changeResponsible(responsible);
        messages().clear();
        const unsigned long first = test::typeNow(QStringLiteral("\r"));
        ASSERT_EQ(db().scalar(QStringLiteral("SELECT RESPONSAVEL FROM AlunosAtivos WHERE MATRICULA = '0000000001'")).toString(),
            responsible);
        test::typeNowAt(QStringLiteral("\r"), first + static_cast<unsigned long>(ms));
        test::settle();
        EXPECT_EQ(messages().texts(), QStringList());
        EXPECT_FALSE(shown("PNLFILIACAO"));
        EXPECT_EQ(test::focused(), QStringLiteral("SBFILIACAO"));
    }
}

// Another desk holds the member's row. An Enter that reaches the wait box
// as it comes up answers nothing, and the change is saved once the other
// desk lets go; Cancela pressed once read is told, the window stays on the
// change as typed, and Confirma then saves it once.
TEST_F(SavedMember, AChangeWaitingForAnotherDeskIsSavedOrToldNeverDropped)
{
    db::setTimeLimits(db(), { 60000, 30000 });
    std::unique_ptr<db::Connection> other = openConnection(QStringLiteral("deskB"));
    std::optional<db::Transaction> holding;
    const auto hold = [&] {
        holding.emplace(*other, QStringLiteral("AlunosAtivos"));
        db::lockTable(*other, QStringLiteral("AlunosAtivos"));
    };
    const auto responsible = [&] {
        return db().scalar(QStringLiteral("SELECT RESPONSAVEL FROM AlunosAtivos WHERE MATRICULA = '0000000001'")).toString();
    };

    changeResponsible(QStringLiteral("MARIA COSTA"));
    messages().clear();
    hold();
    {
        bool atTheBox = false;
        QElapsedTimer sinceBox;
        // The save's Enter, pressed a moment ago: the desk was busy.
        const unsigned long enter = test::lateKeyTime(300);
        test::ProgressBoxWatch box([&](const QString&) {
            if (!atTheBox) {
                atTheBox = true;
                sinceBox.start();
                // Pressed again before the box came up: a double press, no key of the box's.
                test::typeAt(QApplication::activeModalWidget()->focusWidget(), QStringLiteral("\r"), enter + 100);
            } else if (holding && sinceBox.elapsed() >= 1500) {
                // The other desk lets go while the box is up.
                holding.reset();
            }
            return false;
        });
        test::typeAt(window_->windowHandle(), QStringLiteral("\r"), enter);
        test::settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !holding; }, qv::test::kHangMs));
        test::settle();
        EXPECT_TRUE(atTheBox) << "no box while the change waited";
    }
    EXPECT_EQ(responsible(), QStringLiteral("MARIA COSTA"));
    EXPECT_EQ(messages().texts(), QStringList());

    test::activate(*window_);
    changeResponsible(QStringLiteral("JOANA COSTA"));
    messages().clear();
    hold();
    {
        QElapsedTimer shown;
        test::ProgressBoxWatch box(test::cancelOnceRead(shown));
        test::press(Qt::Key_Return);
        test::settle();
        // The wait names the member's table, on either engine.
        ASSERT_FALSE(box.seen.isEmpty());
        EXPECT_TRUE(box.seen.first().contains(QStringLiteral("Aguardando a tabela AlunosAtivos, em uso em outra estação")))
            << box.seen.first().toStdString();
    }
    holding.reset();
    test::activate(*window_);
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(65) });
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("AlunosAtivos"));
    EXPECT_EQ(test::focused(), QStringLiteral("BBNCONFIRMA")) << "the member as typed, for Confirma";
    EXPECT_EQ(responsible(), QStringLiteral("MARIA COSTA"));
    EXPECT_EQ(window_->findChild<QLineEdit*>(QStringLiteral("DBEDTRESPONSAVEL"))->text(), QStringLiteral("JOANA COSTA"));
    messages().clear();
    window_->findChild<QWidget*>(QStringLiteral("BBNCONFIRMA"))->setFocus();
    test::press(Qt::Key_Return);
    test::settle();
    EXPECT_EQ(responsible(), QStringLiteral("JOANA COSTA"));
    EXPECT_EQ(messages().texts(), QStringList());
    db::setTimeLimits(db(), db::defaultTimeLimits());
}

} // namespace

} // namespace heldkeys_dbtest
