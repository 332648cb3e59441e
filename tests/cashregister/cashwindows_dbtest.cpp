/*
 * Database tests that work the cash desk's windows by keys and clicks: opening an operator,
 * closing an operator, handing over the cash and closing the day. A test seeds rows, makes a
 * window through the shared fixture, acts on widgets found by their object names, and reads the
 * outcome back from labels, messages, menus, globals and SQL. The order matters: rows and globals
 * have to be in place before the window is made, and an answer to a question has to be queued
 * before the click that asks it. Callbacks that outlive a test, such as the login runner, are put
 * back at its end.
 */
#include "cashregister/receiptnumbers.h"
#include "windowfixture.h"

#include "cashregister/cashclosingwindow.h"
#include "cashregister/openingwindow.h"
#include "cashregister/operatorclosingwindow.h"
#include "frame/login.h"
#include "frame/mainwindow.h"
#include "platform/ui/functionwindows.h"
#include "support/widgets.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace cashwindows_dbtest {

using namespace qv::test::cashdesk;
using qv::test::click;

namespace {

// The day the opening window proposes, one after kThursday. Registers seeded with it belong to the
// current day of the tests.
const QDate kDay(2026, 12, 11);

using CashWindows = qv::test::CashWindowTest;

// The plain opening from start to finish. Confirma is off until an operator is chosen, and after
// it the message, panel, global, menus and Caixa row must all agree on operator 01.
TEST_F(CashWindows, TheOpeningProposesTheDayAndOpensTheOperator)
{
    auto w = window<TFRMSUBABERTURADEOPERADOR>();
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("EDTDATAABERTURA"))->text(), QStringLiteral("11/12/2026"));
    EXPECT_EQ(label(*w, "LBLSALDO_INICIAL"), QStringLiteral("0,00"));
    auto* list = w->findChild<QComboBox*>(QStringLiteral("CBOPERADORES"));
    // An assertion rather than an expectation, because the index 2 read next and the choice of
    // index 0 rest on the three operators being listed.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(2), QStringLiteral("03 - CÉLIA"));
    auto* confirm = w->findChild<QPushButton*>(QStringLiteral("BBNCONFIRMA"));
    EXPECT_FALSE(confirm->isEnabled());
    list->setCurrentIndex(0);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(confirm->isEnabled());
    shoot(*w, QStringLiteral("27-abertura"));
    confirm->click();
    // Comparing the whole list also proves that no second message was shown.
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Caixa Aberto / Operador Aberto !") });
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(main_->panelText(1), QStringLiteral("Operador: ANA"));
    EXPECT_EQ(globals().OPERADOR_ATUAL.str(), QStringLiteral("01"));
    // The same helper expects true, false, true once an operator has been closed and true, false,
    // false once the day has ended.
    expectMenus(false, true, false);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE ATIVO = 1")).toInt(), 1);
}

// The arrows move within the operator list and choose the operator shown:
// the focus stays there, Confirma is on, and Enter goes on to it.
TEST_F(CashWindows, TheArrowsMoveWithinTheOperatorList)
{
    auto w = window<TFRMSUBABERTURADEOPERADOR>();
    // The keys below are sent without naming a widget, so the window has to be active and the list
    // focused before the first one.
    qv::test::activate(*w);
    auto* list = w->findChild<QComboBox*>(QStringLiteral("CBOPERADORES"));
    auto* confirm = w->findChild<QPushButton*>(QStringLiteral("BBNCONFIRMA"));
    ASSERT_EQ(qv::test::focused(), QStringLiteral("CBOPERADORES"));
    // Each step pairs a key with the index it must leave. The first Down goes to 0, so the list
    // starts with nothing chosen; the fourth Down stays at 2, because the list does not wrap round
    // at its end.
    const struct {
        Qt::Key key;
        int index;
    } steps[] = { { Qt::Key_Down, 0 }, { Qt::Key_Down, 1 }, { Qt::Key_Down, 2 }, { Qt::Key_Down, 2 }, { Qt::Key_Up, 1 },
        { Qt::Key_End, 2 }, { Qt::Key_Home, 0 } };
    for (const auto& s : steps) {
        qv::test::press(s.key);
        EXPECT_EQ(list->currentIndex(), s.index);
        EXPECT_EQ(qv::test::focused(), QStringLiteral("CBOPERADORES"));
        EXPECT_TRUE(confirm->isEnabled());
    }
    // The steps ended with Home at index 0, so this Down moves to index 1, which is 02 - BETO.
    qv::test::press(Qt::Key_Down);
    qv::test::press(Qt::Key_Return);
    EXPECT_EQ(list->currentText(), QStringLiteral("02 - BETO"));
    EXPECT_TRUE(confirm->isEnabled());
    EXPECT_EQ(qv::test::focused(), QStringLiteral("BBNCONFIRMA"));
}

// An operator chosen by the arrows alone is opened by Tab and Space on Confirma.
TEST_F(CashWindows, AnOperatorChosenByTheArrowsIsOpenedFromConfirma)
{
    auto w = window<TFRMSUBABERTURADEOPERADOR>();
    qv::test::activate(*w);
    ASSERT_EQ(qv::test::focused(), QStringLiteral("CBOPERADORES"));
    // From an empty list the first Down gives index 0 and the second index 1, hence the operator
    // 02 expected in the Caixa row.
    qv::test::press(Qt::Key_Down);
    qv::test::press(Qt::Key_Down);
    // Tabs until Confirma has the focus instead of counting on a fixed tab order. The limit of
    // five keeps the loop from running on when the button can't be reached, and the assertion
    // after it then fails.
    for (int i = 0; i < 5 && qv::test::focused() != QLatin1String("BBNCONFIRMA"); ++i)
        qv::test::press(Qt::Key_Tab);
    ASSERT_EQ(qv::test::focused(), QStringLiteral("BBNCONFIRMA"));
    qv::test::press(Qt::Key_Space);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Caixa Aberto / Operador Aberto !") });
    EXPECT_EQ(value(QStringLiteral("SELECT OPERADOR FROM Caixa WHERE ATIVO = 1")).toString(), QStringLiteral("02"));
}

// Enter on the date goes to the operator list until an operator is chosen,
// then to Confirma; a date that is none is told and emptied.
TEST_F(CashWindows, EnterWalksTheOpeningsFields)
{
    auto w = window<TFRMSUBABERTURADEOPERADOR>();
    qv::test::activate(*w);
    auto* list = w->findChild<QComboBox*>(QStringLiteral("CBOPERADORES"));
    auto* date = w->findChild<QLineEdit*>(QStringLiteral("EDTDATAABERTURA"));
    // A typed key picks no operator, and with none shown Enter chooses nothing.
    qv::test::walkByEnter({ { "0", "CBOPERADORES" } });
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("BBNCONFIRMA"))->isEnabled());
    date->setFocus();
    // Each step gives the text typed, the field that must hold the focus after Enter and, for a
    // refusal, the text of the message. 99 is no date, so the focus stays; 11122026 is one, but
    // with no operator chosen yet Enter leads to the list.
    qv::test::walkByEnter({ { "99", "EDTDATAABERTURA", "Data de Abertura" }, { "11122026", "CBOPERADORES" } });
    list->setCurrentIndex(1);
    qv::test::walkByEnter({ { "", "BBNCONFIRMA" } });
    date->setFocus();
    // The same date as before now leads to Confirma, since index 1 has been chosen in between.
    qv::test::walkByEnter({ { "11122026", "BBNCONFIRMA" } });
    // The eight digits typed come back with their slashes.
    EXPECT_EQ(date->text(), QStringLiteral("11/12/2026"));
}

TEST_F(CashWindows, ARefusedOpeningKeepsTheWindowAndWritesNothing)
{
    // Operator 01 is already active on register 2, which is the reason for the refusal expected
    // below.
    addRegister(2, kDay, { { QStringLiteral("ATIVO"), 1 }, { QStringLiteral("OPERADOR"), QStringLiteral("01") } });
    auto w = window<TFRMSUBABERTURADEOPERADOR>();
    auto* list = w->findChild<QComboBox*>(QStringLiteral("CBOPERADORES"));
    list->setCurrentIndex(0);
    QTest::keyClick(list, Qt::Key_Return);
    click(*w, "BBNCONFIRMA");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Dado INCORRETO !"));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Operador aberto em outro PDR"));
    EXPECT_TRUE(w->isVisible());
    // The refusal also drops the choice made, so Confirma is off again and the user has to pick an
    // operator anew.
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("BBNCONFIRMA"))->isEnabled());
    // The one row left is the one seeded for register 2.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Caixa")).toInt(), 1);
}

TEST_F(CashWindows, AnOpeningOnWorkstationOneStartsTheCompanionWorkstationTwoNever)
{
    for (int pdr : { 2, 1 }) {
        SCOPED_TRACE(pdr);
        // Both tables are emptied in each round, so that the register opened in the first does not
        // stand in the way of the second.
        db().exec(QStringLiteral("DELETE FROM Caixa"));
        db().exec(QStringLiteral("DELETE FROM CaixaControle"));
        globals().NUMERO_PDR = pdr;
        cashregister::ensureSequencialTable(db(), pdr);
        // Set again in each round, and before the window is made, because an opening on
        // workstation 1 leaves the first of these at Não.
        globals().CONTROLE2_MARKETING_AUTOMATICO = QStringLiteral("Sim");
        globals().CONTROLE2_GALAXINTAUTO = QStringLiteral("Sim");
        messages().clear();
        qv::test::LoggedErrors logged; // the gateway's lost connection
        auto w = window<TFRMSUBABERTURADEOPERADOR>();
        auto* list = w->findChild<QComboBox*>(QStringLiteral("CBOPERADORES"));
        list->setCurrentIndex(0);
        QTest::keyClick(list, Qt::Key_Return);
        click(*w, "BBNCONFIRMA");
        // The companion program is not installed here; the gateway's synchronisation
        // runs by itself and, with no service address here, ends at once.
        EXPECT_EQ(messages().sawText(MENSAGENS(57)), pdr == 1);
        EXPECT_EQ(messages().sawText(QStringLiteral("Rider Urar")), pdr == 1);
        // On workstation 1 the setting is turned off after the companion fails to start; on
        // workstation 2 nothing is tried and it keeps its Sim.
        EXPECT_EQ(globals().CONTROLE2_MARKETING_AUTOMATICO, pdr == 1 ? QStringLiteral("Não") : QStringLiteral("Sim"));
    }
}

TEST_F(CashWindows, PendingActivityUpdatesBlockTheOperatorClosing)
{
    ASSERT_EQ(open("01 - ANA", kDay), db::PostingResult::Committed);
    // A single row here is enough to bring up the panel of pending updates and hold Confirma back.
    db::insertRow(db(), QStringLiteral("PlanoMensalidade"),
        { { QStringLiteral("MATRICULA"), QStringLiteral("0000000042") }, { QStringLiteral("PLANO"), QStringLiteral("03") } });
    auto w = window<TFRMSUBFECHAMENTODEOPERADOR>();
    auto* panel = w->findChild<QFrame*>(QStringLiteral("PNLATUALIZAR"));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("BBNCONFIRMA"))->isEnabled());
    shoot(*w, QStringLiteral("27-fechamento-operador-atualizar"));
    // Dismissing the panel does not settle the pending update: Confirma can be clicked, but it
    // asks about the update instead of closing.
    click(*w, "BitBtn2");
    EXPECT_FALSE(panel->isVisible());
    // Taken just before the click, so that the comparison below shows that answering No changes
    // nothing.
    const QStringList before = snapshot();
    // Queued first, because the question is asked and answered while the click is still running.
    messages().answer(IDNO);
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(messages().texts(),
        QStringList { QStringLiteral(
            "Atualize todos os alunos pendentes\r\nreferente a mudança de atividade.\r\nDeseja imprimir agora?") });
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(CashWindows, TheOperatorClosingHandsOverAndLeavesForTheNextUser)
{
    ASSERT_EQ(open("01 - ANA", kDay, 10), db::PostingResult::Committed);
    // The amounts the labels are checked against: 100 in cash and 25 by card, so LBLSALDOF shows
    // 100,00 and LBLSALDO 100 + 25 = 125,00.
    db().exec(QStringLiteral("UPDATE Caixa SET MENSAL = 90, DINHEIRO = 100, DINHEIRO_OP = 100, CARTAO = 25, CARTAO_OP = 25"));
    applyCashDeskMenus(*main_, CashDeskState::OperatorOpen);
    // The closing is refused while other windows count as open, so the count starts from zero; it
    // must be zero again at the end.
    globals().JANELAS_ABERTAS = 0;
    int logins = 0;
    // Counts the logins instead of showing the login dialog, which would wait for a user.
    frame::TFRMSAPRINCIPAL::setLoginRunner([&logins](frame::TFRMSAPRINCIPAL&) { ++logins; });
    // A reference to the callback that asks for the hand-over. Assigning to it replaces the dialog
    // with an answer that hands over the whole amount; the former callback is kept in `dialog` to
    // be put back.
    auto& ask = TFRMSUBFECHAMENTODEOPERADOR::askHandOver();
    const auto dialog = ask;
    ask = [](const CashRow& row, QWidget*) { return std::optional<HandOver>(wholeHandOver(row, Money())); };

    // Through its menu entry, as the desk opens it.
    bool seen = false;
    // Queued before the entry is opened, so that the checks run while openEntry is still busy with
    // the window. Clicking Sair at the end lets it return.
    QTimer::singleShot(0, main_.get(), [&] {
        auto* w = qobject_cast<TFRMSUBFECHAMENTODEOPERADOR*>(main_->openWindow(QStringLiteral("TFRMSUBFECHAMENTODEOPERADOR")));
        // Inside the lambda a failed assertion leaves only the lambda, not the test. `seen` stays
        // false then, and the check after openEntry reports it.
        ASSERT_NE(w, nullptr);
        seen = true;
        EXPECT_EQ(label(*w, "LBLSALDOF"), QStringLiteral("100,00"));
        EXPECT_EQ(label(*w, "LBLSALDO"), QStringLiteral("125,00"));
        EXPECT_EQ(label(*w, "OPERADOR"), QStringLiteral("01 - ANA"));
        shoot(*w, QStringLiteral("27-fechamento-operador"));
        click(*w, "BBNCONFIRMA");
        EXPECT_TRUE(w->closed());
        // The register can still be read after the closing, now with the 100 in cash as its final
        // balance.
        EXPECT_EQ(currentRegister(db(), 1)->saldoFinal, Money::fromReais(100));
        EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("BBNCONFIRMA"))->isEnabled());
        EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("BBNSAIR"))->isEnabled());
        expectMenus(true, false, true);
        EXPECT_EQ(main_->panelText(1), QStringLiteral("Operador: "));
        click(*w, "BBNSAIR");
    });
    main_->openEntry(QStringLiteral("MNSUBFECHAMENTODEOPERADOR"));
    EXPECT_TRUE(seen);
    // Leaving after a completed closing asks for the next user's login exactly once.
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(offered("MNSUBFECHAMENTODEOPERADOR")); // stays off after a closing
    EXPECT_TRUE(ticked("MNSUBFECHAMENTODEOPERADOR"));
    EXPECT_EQ(globals().JANELAS_ABERTAS, 0);

    // Both callbacks are shared by the whole program, so later tests would otherwise run with the
    // ones set here.
    ask = dialog;
    frame::TFRMSAPRINCIPAL::setLoginRunner(frame::runLoginDialog);
}

TEST_F(CashWindows, TheOperatorClosingWaitsForTheOtherWindows)
{
    ASSERT_EQ(open("01 - ANA", kDay), db::PostingResult::Committed);
    // Two windows counted as open make Confirma refuse, and the register is still active after
    // Sair.
    globals().JANELAS_ABERTAS = 2;
    auto w = window<TFRMSUBFECHAMENTODEOPERADOR>();
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Feche a(s) janelas abertas no SISTEMA !") });
    click(*w, "BBNSAIR");
    EXPECT_TRUE(offered("MNSUBFECHAMENTODEOPERADOR")); // left without a closing
    EXPECT_TRUE(currentRegister(db(), 1)->ativo);
}

TEST_F(CashWindows, TheHandOverDialogTakesTheCashTyped)
{
    // Filled by hand, with no register in the database: 150 in cash, 20 in cheques and 30 by card.
    CashRow row;
    row.dinheiro = Money::fromReais(150);
    row.cheque = Money::fromReais(20);
    row.cartao = Money::fromReais(30);
    TFRMVALOROPERADOR d(row, nullptr);
    d.show();
    auto* amount = d.findChild<QLineEdit*>(QStringLiteral("EDTVALOR"));
    auto* confirm = d.findChild<QPushButton*>(QStringLiteral("BBNCONFIRMA"));
    EXPECT_EQ(amount->text(), QStringLiteral("150,00"));
    EXPECT_FALSE(confirm->isEnabled());
    shoot(d, QStringLiteral("27-sangria-fechamento"));
    amount->clear();
    // 200 is more than the 150 in cash, so Enter refuses it and proposes the whole cash again.
    QTest::keyClicks(amount, QStringLiteral("200"));
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Valor DINHEIRO maior que a Retirar!"));
    EXPECT_EQ(amount->text(), QStringLiteral("150,00")); // the whole cash again
    amount->clear();
    QTest::keyClicks(amount, QStringLiteral("100.5"));
    EXPECT_EQ(amount->text(), QStringLiteral("100.5")); // the keypad's full stop, read as the comma
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_TRUE(confirm->isEnabled());
    // 100,50 typed plus 20 in cheques and 30 by card gives 150,50. Only cash can stay behind, so
    // the drawer keeps 150 - 100,50 = 49,50.
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("LBLVALORSANGRIA"))->text(), QStringLiteral("150,50"));
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("LBLGAVETA"))->text(), QStringLiteral("49,50"));
    confirm->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.handOver().cash, Money::fromDouble(100.5));
    EXPECT_EQ(d.handOver().total(), Money::fromDouble(150.5));
}

TEST_F(CashWindows, TheCashClosingShowsTheDayAndEndsIt)
{
    // Three closed registers of one day, with opening balances of 10, 20 and 30 and, for each, 100
    // in fees and 60 handed over.
    for (int i = 0; i < 3; ++i)
        addRegister(1, kDay,
            { { QStringLiteral("OPERADOR"), QStringLiteral("0%1").arg(i + 1) }, { QStringLiteral("SALDO_INICIAL"), 10 * (i + 1) },
                { QStringLiteral("MENSAL"), 100 }, { QStringLiteral("SANGRIAFECHAMENTO"), 60 },
                { QStringLiteral("DINHEIRO_OP"), 60 }, { QStringLiteral("DATAFECHAMENTO"), kDay } });
    db::insertRow(db(), QStringLiteral("CaixaControle"),
        { { QStringLiteral("DATA"), kDay }, { QStringLiteral("CONTADORPDR"), 1 }, { QStringLiteral("ABERTO"), 1 } });
    // The menus are worked out from the rows, so this has to follow the seeding.
    applyCashDeskMenus(*main_, cashDeskState(db(), 1));
    expectMenus(true, false, true);
    auto w = window<TFRMFECHAMENTODECAIXA>();
    // Only the first register's opening balance counts for the day; the 20 and 30 of the later
    // ones are not added.
    EXPECT_EQ(label(*w, "SALDO_INICIAL"), QStringLiteral("10,00"));
    EXPECT_EQ(label(*w, "MENSAL"), QStringLiteral("300,00"));
    // 10 of opening balance plus 3 x 100 in fees. Less the 3 x 60 handed over, the drawer is left
    // with 310 - 180 = 130.
    EXPECT_EQ(label(*w, "LBLTOTAL"), QStringLiteral("310,00"));
    EXPECT_EQ(label(*w, "LBLGAVETA"), QStringLiteral("130,00"));
    EXPECT_EQ(label(*w, "LBLTOTALMODALIDADES"), QStringLiteral("180,00"));
    // The operator of the day's last register becomes the current one.
    EXPECT_EQ(globals().OPERADOR_ATUAL.str(), QStringLiteral("03"));
    shoot(*w, QStringLiteral("27-fechamento-caixa"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // Confirming ends the day in CaixaControle, and the desk then counts as having no register.
    EXPECT_EQ(value(QStringLiteral("SELECT ABERTO FROM CaixaControle")).toInt(), 0);
    expectMenus(true, false, false);
    EXPECT_EQ(cashDeskState(db(), 1), CashDeskState::NoRegister);
}

} // namespace

} // namespace cashwindows_dbtest
