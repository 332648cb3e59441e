#include "../cashregister/windowfixture.h"

#include "reversals/chargepickdialog.h"
#include "support/fakeframe.h"
#include "support/widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// Its own namespace: the folder's test files are compiled together.
namespace chargepick_dbtest {

using namespace qv;
using namespace qv::reversals;
using qv::test::messages;

namespace {

Money reais(double v)
{
    return Money::fromDouble(v, Rounding::HalfAwayFromZero);
}

// January 2026's row naming 1, the year before purged: the charges it may be.
gateway::PickRequest januaryRow()
{
    return { QStringLiteral("1202611020800"), gateway::BillRow { 7, 1, QDate(2026, 1, 2), reais(85) },
        { { QStringLiteral("101"), 1, QDate(2025, 1, 2), reais(85), QStringLiteral("captured") },
            { QStringLiteral("112"), 12, QDate(2025, 12, 2), reais(85), QStringLiteral("captured") },
            { QStringLiteral("113"), 13, QDate(2026, 1, 2), reais(85), QStringLiteral("captured") } } };
}

class ChargePick : public qv::test::CashWindowTest { };

// The candidates shown as the service read them, none chosen beforehand;
// reached by the arrow keys, Enter asks the right, and only a person
// holding it picks. Cancela picks nothing and asks nothing.
TEST_F(ChargePick, ThePersonPicksByKeysAfterTheRightIsAsked)
{
    QStringList rightAsked;
    std::optional<QString> holder; // none: the right refused
    ChargePickDialog dialog(januaryRow(), [&] {
        rightAsked << QStringLiteral("asked");
        return holder;
    });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("DBGTRANSACOES"));
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->rowCount(), 3);
    QStringList shown;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList line;
        for (int c = 0; c < grid->columnCount(); ++c)
            line << grid->item(r, c)->text();
        shown << line.join(u'|');
    }
    EXPECT_EQ(shown,
        (QStringList { QStringLiteral("101|1|02/01/2025|85,00|captured"), QStringLiteral("112|12|02/12/2025|85,00|captured"),
            QStringLiteral("113|13|02/01/2026|85,00|captured") }));
    EXPECT_TRUE(grid->selectedItems().isEmpty());
    EXPECT_EQ(grid->currentRow(), -1);
    EXPECT_TRUE(grid->hasFocus());
    qv::test::screenshot(dialog, "chargepick.png");

    // Enter with nothing chosen: a beep, nothing asked.
    const int beeps = messages().beeps();
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(messages().beeps(), beeps + 1);
    EXPECT_TRUE(rightAsked.isEmpty());
    EXPECT_TRUE(dialog.isVisible());

    // The third row by the arrow keys; the right refused: the dialog stays.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), 2);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(rightAsked.size(), 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.pick());

    // A user holding the right: the pick is his.
    holder = QStringLiteral("03");
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(rightAsked.size(), 2);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.pick());
    EXPECT_EQ(dialog.pick()->transaction, QStringLiteral("113"));
    EXPECT_EQ(dialog.pick()->user, QStringLiteral("03"));

    // Cancela by Esc: nothing picked, nothing asked.
    rightAsked.clear();
    ChargePickDialog again(januaryRow(), [&] {
        rightAsked << QStringLiteral("asked");
        return holder;
    });
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    auto* grid2 = again.findChild<QTableWidget*>(QStringLiteral("DBGTRANSACOES"));
    QTest::keyClick(grid2, Qt::Key_Down);
    QTest::keyClick(grid2, Qt::Key_Escape);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_FALSE(again.pick());
    EXPECT_TRUE(rightAsked.isEmpty());
}

// What an earlier try of the take-back picked and what the service
// answered is shown above the candidates, none of them chosen for it.
TEST_F(ChargePick, WhatAnEarlierTryPickedIsShown)
{
    gateway::PickRequest request = januaryRow();
    request.earlier << QStringLiteral("Escolhida antes: transação 112, por 03 em 11/12/2026 10:00; GalaxPay: recusada.");
    ChargePickDialog dialog(request, [] { return std::optional<QString>(); });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* earlier = dialog.findChild<QLabel*>(QStringLiteral("LBLANTERIOR"));
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->text(), request.earlier[0]);
    qv::test::screenshot(dialog, "chargepick-earlier.png");
    EXPECT_TRUE(dialog.findChild<QTableWidget*>(QStringLiteral("DBGTRANSACOES"))->selectedItems().isEmpty());
    ChargePickDialog first(januaryRow(), [] { return std::optional<QString>(); });
    EXPECT_FALSE(first.findChild<QLabel*>(QStringLiteral("LBLANTERIOR")));
}

// The right asked of the desk: the user at it when he holds M_ESTORNOS
// (in the back office, the window's R_ESTORNO), else whoever the user
// switch brings, the desk's user back after.
TEST_F(ChargePick, TheRightIsTheReversalsRight)
{
    db::insertRow(db(), QStringLiteral("Usuarios"),
        { { QStringLiteral("CODIGO"), QStringLiteral("05") }, { QStringLiteral("NOME"), QStringLiteral("SEM ESTORNO") },
            { QStringLiteral("M_ESTORNOS"), QStringLiteral("Não") }, { QStringLiteral("R_ESTORNO"), QStringLiteral("Sim") } });
    db::insertRow(db(), QStringLiteral("Usuarios"),
        { { QStringLiteral("CODIGO"), QStringLiteral("03") }, { QStringLiteral("NOME"), QStringLiteral("GERENTE") },
            { QStringLiteral("M_ESTORNOS"), QStringLiteral("Sim") }, { QStringLiteral("R_ESTORNO"), QStringLiteral("Não") } });
    qv::test::FakeFrame frame(&db());
    globals().USUARIO_ATUAL = QStringLiteral("03");
    messages().clear();
    EXPECT_EQ(reversalRightHolder(frame), QStringLiteral("03"));
    EXPECT_EQ(frame.switches, 0);
    globals().USUARIO_ATUAL = QStringLiteral("05");
    globals().JANELAS_ABERTAS = 1;
    EXPECT_EQ(reversalRightHolder(frame), std::nullopt);
    EXPECT_EQ(frame.switches, 1);
    EXPECT_EQ(frame.returns, 1);
    EXPECT_EQ(globals().JANELAS_ABERTAS, 1) << "the switch's return closed a window the count still holds";
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(4) });

    // The back office's right: the user at the desk holds it, no switch.
    messages().clear();
    EXPECT_EQ(reversalRightHolder(frame, QStringLiteral("R_ESTORNO")), QStringLiteral("05"));
    EXPECT_EQ(frame.switches, 1);
    globals().USUARIO_ATUAL = QStringLiteral("03");
    EXPECT_EQ(reversalRightHolder(frame, QStringLiteral("R_ESTORNO")), std::nullopt);
    EXPECT_EQ(frame.switches, 2);
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(4) });
}

} // namespace

} // namespace chargepick_dbtest
