#include "postingfixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace deskkeyboard_dbtest {

namespace {

class DeskKeyboard : public ReceiptPostingTest {
protected:
    // The desk opened from its menu in the frame, on a 1024x768 screen.
    QWidget* openDesk(shell::TFRMSAPRINCIPAL& main)
    {
        main.resize(1024, 768);
        main.show();
        EXPECT_TRUE(main.FormShow(&db()));
        // The login's printer settings: this workstation prints nothing.
        globals().ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0000");
        globals().CONTROLE_NUMEROVIAS = 0;
        main.setItemEnabled(QStringLiteral("MNRECEBIMENTOS"), true);
        main.openEntry(QStringLiteral("MNRECEBIMENTOS"));
        qv::test::settle();
        QWidget* desk = main.openWindow(QStringLiteral("TFRMRECEBIMENTOS"));
        EXPECT_NE(desk, nullptr);
        qv::test::activate(main);
        return desk;
    }
    static bool shown(QWidget& w, const char* name) { return child(w, QString::fromLatin1(name))->isVisible(); }
    // A key the cashier typed that waits in the window's queue.
    static void typedAhead(QWidget& window, Qt::Key key)
    {
        for (const QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease })
            QCoreApplication::postEvent(window.windowHandle(), new QKeyEvent(type, key, Qt::NoModifier));
    }
};

// The member's monthly fee from the member's number to the posting, with
// the keyboard only: the focus stands where the next key is meant to go at
// every step, and an Enter typed again while it posts reaches nothing.
TEST_F(DeskKeyboard, FromMemberToPostingByKeysAlone)
{
    set("Sacvar", "RECEBIMENTO_DINHEIRO", QStringLiteral("Sim"));
    shell::TFRMSAPRINCIPAL main;
    QWidget* w = openDesk(main);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(focused(), QStringLiteral("EDTMATRICULA"));
    qv::test::enter(QStringLiteral("123"));
    ASSERT_EQ(focused(), QStringLiteral("CBMENSAL"));

    // The month grid takes the focus on the first month still open; arrows
    // move, Space ticks.
    press(Qt::Key_Space);
    ASSERT_TRUE(shown(*w, "TNANO"));
    EXPECT_EQ(focused(), QStringLiteral("CBJANATUA"));
    // The grid's Cancela gives the focus back to the box, which opens it again.
    tabTo("BBNCANCELAPM");
    press(Qt::Key_Return);
    EXPECT_FALSE(shown(*w, "TNANO"));
    EXPECT_FALSE(box(*w, "CBMENSAL")->isChecked());
    ASSERT_EQ(focused(), QStringLiteral("CBMENSAL"));
    press(Qt::Key_Space);
    ASSERT_TRUE(shown(*w, "TNANO"));
    EXPECT_EQ(focused(), QStringLiteral("CBJANATUA"));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    ASSERT_EQ(focused(), QStringLiteral("CBMARATUA"));
    press(Qt::Key_Space);
    EXPECT_TRUE(box(*w, "CBMARATUA")->isChecked());
    const auto& r = static_cast<TFRMRECEBIMENTOS*>(w)->receipt();
    EXPECT_EQ(r.MESES_MARCADOS, 1);
    qv::test::screenshot(main, "143-desk-grid-1024.png");

    // The month's discount by Tab: its panel takes the keys, and gives the
    // focus to the grid's Confirma once applied.
    tabTo("PNLDESCONTO");
    press(Qt::Key_Space);
    ASSERT_TRUE(shown(*w, "PNLDESCACRE"));
    ASSERT_EQ(focused(), QStringLiteral("EDTDESCACRE"));
    qv::test::screenshot(main, "143-desk-discount-1024.png");
    qv::test::enter(QStringLiteral("5"));
    EXPECT_FALSE(shown(*w, "PNLDESCACRE"));
    EXPECT_EQ(focused(), QStringLiteral("BBNCONFIRMAPM"));
    EXPECT_EQ(r.VALOR_TOTAL_RECEBER, reais("90,25")); // 5 % of 95,00 off

    // A stray Space on "Atividades": Esc takes the list away, the grid stays.
    tabTo("PNLATIVIDADES");
    press(Qt::Key_Space);
    ASSERT_TRUE(shown(*w, "LBATIVIDADES"));
    EXPECT_EQ(focused(), QStringLiteral("LBATIVIDADES"));
    qv::test::screenshot(main, "143-desk-activities-1024.png");
    press(Qt::Key_Escape);
    EXPECT_FALSE(shown(*w, "LBATIVIDADES"));
    EXPECT_TRUE(shown(*w, "TNANO"));
    EXPECT_EQ(focused(), QStringLiteral("PNLATIVIDADES"));
    EXPECT_TRUE(w->isVisible());

    // The grid confirmed: back on the box that opened it.
    tabTo("BBNCONFIRMAPM");
    press(Qt::Key_Return);
    EXPECT_FALSE(shown(*w, "TNANO"));
    ASSERT_EQ(focused(), QStringLiteral("CBMENSAL"));
    tabTo("BBNCONFIRMA");
    qv::test::screenshot(main, "143-desk-confirma-1024.png");
    messages().clear();
    typedAhead(main, Qt::Key_Return);
    press(Qt::Key_Return);
    qv::test::settle();
    EXPECT_EQ(messages().texts(), QStringList());
    EXPECT_EQ(rows(QStringLiteral("SELECT MENSAL, DINHEIRO FROM Caixa")), QStringList { QStringLiteral("90.25|90.25") });
    EXPECT_EQ(focused(), QStringLiteral("EDTMATRICULA"));
    EXPECT_TRUE(editText(*w).isEmpty());
}

// The receipt panel's own panels, an item's discount and the member's note,
// give the focus back to the button that opened them once done.
TEST_F(DeskKeyboard, ThePanelsGiveTheFocusBackToTheirButton)
{
    set("Sacvar", "VALORMATRICULA", 80.0);
    db().exec(QStringLiteral("UPDATE Usuarios SET R_RECEBE_DESC_MATRICULA = 'Sim'"));
    shell::TFRMSAPRINCIPAL main;
    QWidget* w = openDesk(main);
    ASSERT_NE(w, nullptr);
    qv::test::enter(QStringLiteral("123"));
    tabTo("CBMATRICULA");
    press(Qt::Key_Space);
    tabTo("PNLDESCMATRICULA");
    press(Qt::Key_Space);
    ASSERT_EQ(focused(), QStringLiteral("EDTEXTRA"));
    qv::test::enter(QStringLiteral("10"));
    EXPECT_FALSE(shown(*w, "PNLEXTRA"));
    EXPECT_EQ(focused(), QStringLiteral("PNLDESCMATRICULA"));
    EXPECT_EQ(static_cast<TFRMRECEBIMENTOS*>(w)->receipt().VALOR_MATRICULA, reais("72"));

    tabTo("BBNMENSAGEM");
    press(Qt::Key_Space);
    ASSERT_EQ(focused(), QStringLiteral("DBEDTMENSAGEM"));
    tabTo("BBNCONFIRMA1");
    press(Qt::Key_Return);
    EXPECT_FALSE(shown(*w, "PNLMENSAGEM"));
    EXPECT_EQ(focused(), QStringLiteral("BBNMENSAGEM"));
    EXPECT_EQ(messages().texts(), QStringList());
}

} // namespace

} // namespace deskkeyboard_dbtest

} // namespace qv::test
