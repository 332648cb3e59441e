#include "memberfixture.h"
#include "platform/ui/keyboard.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QLineEdit>
#include <QTest>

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
};

// Enter pressed twice on Confirma: the second comes just after the save and
// opens nothing over the window back at rest.
TEST_F(SavedMember, ASecondEnterJustAfterTheSaveReachesNothing)
{
    test::click(*window_, "SBALTERAR");
    window_->findChild<QLineEdit*>(QStringLiteral("DBEDTRESPONSAVEL"))->setText(QStringLiteral("MARIA COSTA"));
    window_->findChild<QWidget*>(QStringLiteral("BBNCONFIRMA"))->setFocus();
    messages().clear();
    test::press(Qt::Key_Return);
    ASSERT_EQ(db().scalar(QStringLiteral("SELECT RESPONSAVEL FROM AlunosAtivos WHERE MATRICULA = '0000000001'")).toString(),
        QStringLiteral("MARIA COSTA"));
    const QString atRest = test::focused();
    // Typed at the keyboard, as the platform delivers it.
    QTest::keyClick(window_->windowHandle(), Qt::Key_Return);
    test::settle();
    EXPECT_EQ(messages().texts(), QStringList());
    EXPECT_FALSE(shown("PNLFILIACAO"));
    EXPECT_FALSE(shown("PNLHISTORICO"));
    EXPECT_EQ(test::focused(), atRest);

    QTest::qWait(int(ui::HeldKeys::kGrace.count()) + 100);
    // Past that moment the window's keys are its own again.
    test::press(Qt::Key_Return);
    EXPECT_TRUE(shown("PNLFILIACAO"));
}

} // namespace

} // namespace heldkeys_dbtest
