/*
 * Drives the real receipts window as a cashier would, then checks the receipt in memory, the texts
 * on screen, the messages and the database. The usual path is to write settings and rows, open the
 * window, look a member up by typing a number, tick the plan or fee box and its months, and read
 * the amounts back through receipt(). The order matters because some settings are read as the
 * window opens. messages() collects what the window says, so it is cleared just before a step
 * whose own messages are counted. A few tests go through the main window or a fake frame instead,
 * to check how the window is opened, handed a member and closed.
 */
#include "cashregister/receiptnumbers.h"
#include "core/clock.h"
#include "core/globals.h"
#include "frame/mainwindow.h"
#include "members/alunoscopy.h"
#include "members/memberwindow.h"
#include "members/paidmonths.h"
#include "platform/db/rows.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "receipts/receiptdeskseam.h"
#include "receipts/receiptswindow.h"
#include "receiptsfixture.h"
#include "support/dbfixture.h"
#include "support/fakeframe.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace receiptswindow_dbtest {

using namespace qv;
using namespace qv::receipts;
using qv::test::messages;
using qv::test::reais;
using qv::test::ReceiptsWindow;

// The typed 123 has to become the ten-digit key of AlunosAtivos, 0000000123, and the window has to
// move from searching to receiving: the options box opens, the search box is locked and the member
// grid goes.
TEST_F(ReceiptsWindow, TypedNumberIsPaddedAndAccepted)
{
    auto w = open();
    // The search state lists the members from the first one.
    auto* grid = child<QTableView>(*w, QStringLiteral("DBGALUNOS"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("MARIA DA SILVA"));
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(editText(*w), QStringLiteral("0000000123 - MARIA DA SILVA"));
    EXPECT_EQ(w->receipt().MATRICULA_ATUAL, QStringLiteral("0000000123"));
    EXPECT_EQ(w->receipt().ANO_CAIXA, 2020);
    EXPECT_TRUE(child(*w, QStringLiteral("GBOPCOES"))->isEnabled());
    EXPECT_FALSE(child(*w, QStringLiteral("GBPESQUISA"))->isEnabled());
    EXPECT_FALSE(child(*w, QStringLiteral("DBGALUNOS"))->isVisible());
    EXPECT_FALSE(box(*w, "CBPLANO")->isEnabled()); // no plan registered: only the fee
    EXPECT_TRUE(box(*w, "CBMENSAL")->isEnabled());
    // 01 is the OPERADOR of the open Caixa row, not the logged-in user, which SetUp sets to 99.
    EXPECT_EQ(globals().OPERADOR_ATUAL.str(), QStringLiteral("01"));

    // Letters do not reach a number search.
    child<QPushButton>(*w, QStringLiteral("BBNCANCELA"))->click();
    // Cancela has put the window back in the search state, so the keys are tried on an empty edit:
    // the letter is dropped and both digits stay.
    QTest::keyClicks(child(*w, QStringLiteral("EDTMATRICULA")), QStringLiteral("1a2"));
    EXPECT_EQ(editText(*w), QStringLiteral("12"));
}

// Each added member is built to fail one check of the look-up, and one window goes through all the
// cases, so a refusal that left something behind would show in the next one.
TEST_F(ReceiptsWindow, EachRefusalClearsTheWindowWithItsMessage)
{
    addMember(QStringLiteral("0000000200"), QStringLiteral("SEM ATIVIDADE"));
    db().exec(QStringLiteral("DELETE FROM AlunosAtividades WHERE MATRICULA = '0000000200'"));
    addMember(QStringLiteral("0000000300"), QStringLiteral("TRANCADO"));
    insert(QStringLiteral("HistoricoTrancamento"), { { "MATRICULA", "0000000300" }, { "TRANCAMENTO", QDate(2020, 3, 1) } });
    addMember(QStringLiteral("0000000400"), QStringLiteral("DEVEDOR"), { { "PENDENCIA", 0.01 } });
    insert(QStringLiteral("Pendencia"), { { "MATRICULA", "0000000400" }, { "VALOR", 0.01 }, { "DESCRICAO", "SALDO DE MARCO" } });
    // A leaving date takes the member out of the look-up, so 500 gets the same answer as 999,
    // which does not exist at all.
    addMember(QStringLiteral("0000000500"), QStringLiteral("SAIU"), { { "SAIDA", QDate(2020, 1, 1) } });
    set("Sacvar2", "ALUNO_PENDENCIA", QStringLiteral("Sim"));

    struct Case {
        const char* typed;
        const char* text;
        const char* detail;
    } cases[] = {
        { "999", "Matrícula INCORRETA !", "ou Aluno Inativo !" },
        { "500", "Matrícula INCORRETA !", "ou Aluno Inativo !" },
        { "200", "Dado INCORRETO !", "Atualizar Atividade(s) no Cadastro !\rMatrícula : 0000000200" },
        { "300", "Matrícula Trancada !", "" },
        { "400", "Recebimento só poderá ser realizado após Baixa da Pendência !", "Valor pendente R$ 0,01\rSALDO DE MARCO" },
    };
    auto w = open();
    for (const Case& c : cases) {
        messages().clear();
        qv::test::type(*w, "EDTMATRICULA", QString::fromLatin1(c.typed));
        ASSERT_EQ(messages().shown().size(), 1) << c.typed;
        EXPECT_EQ(messages().shown().first().text, QString::fromUtf8(c.text)) << c.typed;
        EXPECT_EQ(messages().shown().first().detail, QString::fromUtf8(c.detail)) << c.typed;
        expectCleared(*w);
    }

    // The debt is only a notice while the setting is off (read as the window opens).
    set("Sacvar2", "ALUNO_PENDENCIA", QStringLiteral("Não"));
    // Closed before the assignment because open() builds the new window while w still holds the
    // old one.
    w->close();
    w = open();
    messages().clear();
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("400"));
    EXPECT_TRUE(messages().sawText(QStringLiteral("Recebimento só poderá ser realizado após Baixa da Pendência !")));
    EXPECT_EQ(w->receipt().MATRICULA_ATUAL, QStringLiteral("0000000400"));
}

// Both windows live in one process with one set of globals, so NUMERO_PDR is switched to 2 between
// the openings, and each desk has its own connection and register. The second connection is
// declared before the window that uses it, so the window is destroyed first.
TEST_F(ReceiptsWindow, TwoWorkstationsOpenInTheSameSecond)
{
    // With the clock held at 14:30:05, a scratch name made from the time alone would be the same
    // at both desks.
    const ClockOverride clock(QDateTime(QDate(2020, 3, 10), QTime(14, 30, 5)));
    auto second = openConnection();
    openRegister(*second, 2, QDate(2020, 3, 10));
    auto a = open(db());
    globals().NUMERO_PDR = 2;
    cashregister::ensureSequencialTable(*second, 2);
    auto b = open(*second);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(QLatin1Char('|')).toStdString();

    // Each desk sees its own scratch rows only.
    db().exec(QStringLiteral("INSERT INTO TempOutrosReceb (STATUS, CODIGO) VALUES ('X', '001')"));
    // The same table name is used on both connections: the row written at the first desk counts 1
    // there and 0 at the second.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TempOutrosReceb")).toInt(), 1);
    EXPECT_EQ(second->scalar(QStringLiteral("SELECT COUNT(*) FROM TempOutrosReceb")).toInt(), 0);

    // One closing leaves the other at work.
    a->close();
    // The count was 0 before as well; the point is that the second desk's table can still be read
    // after the first desk has closed.
    EXPECT_EQ(second->scalar(QStringLiteral("SELECT COUNT(*) FROM TempRecebArmario")).toInt(), 0);
    qv::test::type(*b, "EDTMATRICULA", QStringLiteral("123"));
    EXPECT_EQ(b->receipt().MATRICULA_ATUAL, QStringLiteral("0000000123"));
    b->close();
    EXPECT_FALSE(second->dialect().scratchTableExists(*second, QStringLiteral("TempRecebArmario")));
}

TEST_F(ReceiptsWindow, APlanConfirmsWithItsMonthsAfterBothDiscounts)
{
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET PLANOS = '003', DESCONTO = 10, CONVENIO = '05'"));
    auto w = open();
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    ASSERT_TRUE(box(*w, "CBPLANO")->isEnabled());
    EXPECT_FALSE(box(*w, "CBMENSAL")->isEnabled());
    box(*w, "CBPLANO")->setChecked(true);
    // A reference to the window's own receipt, so the checks further down see its present values,
    // even after Cancela.
    const ReceiptInProgress& r = w->receipt();
    // The discounts are taken one after the other, not added up: 150,00 less the member's 10 % is
    // 135,00, and that less the agreement's 5 % is 128,25. A single 15 % would give 127,50.
    EXPECT_EQ(r.VALOR_PLANO, reais("128,25"));
    // Only the agreement's part, 5 % of 135,00; the 15,00 of the member's own discount is not in
    // it.
    EXPECT_EQ(r.VALOR_DESCONTO_ALUNO, reais("6,75"));
    EXPECT_EQ(r.VALOR_TOTAL_RECEBER, reais("128,25"));
    EXPECT_EQ(r.DESCRICAO_PLANO_MENSALIDADE, QStringLiteral("003-TRIMESTRAL"));
    EXPECT_TRUE(child(*w, QStringLiteral("TNANO"))->isVisible());
    EXPECT_EQ(child<QTabWidget>(*w, QStringLiteral("TNANO"))->tabText(3), QStringLiteral("2022"));

    // The plan covers three months and only two are ticked, so the first confirmation is refused
    // and the month grid stays open for the third. The months need not follow one another.
    tickMonth(*w, "CBJANPOST");
    tickMonth(*w, "CBMARATUA");
    messages().clear();
    child<QPushButton>(*w, QStringLiteral("BBNCONFIRMAPM"))->click();
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().first().detail, QStringLiteral("Número de meses"));
    EXPECT_TRUE(child(*w, QStringLiteral("TNANO"))->isVisible());

    child<QTabWidget>(*w, QStringLiteral("TNANO"))->setCurrentIndex(3);
    tickMonth(*w, "CBDEZPROX");
    EXPECT_EQ(r.MESES_MARCADOS, 3);
    messages().clear();
    child<QPushButton>(*w, QStringLiteral("BBNCONFIRMAPM"))->click();
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_FALSE(child(*w, QStringLiteral("TNANO"))->isVisible());
    EXPECT_EQ(child<QLabel>(*w, QStringLiteral("PNLVALMEN"))->text(), QStringLiteral("128,25  "));
    EXPECT_TRUE(child(*w, QStringLiteral("BBNCONFIRMA"))->isEnabled());

    // Cancela gives everything back.
    child<QPushButton>(*w, QStringLiteral("BBNCANCELA"))->click();
    expectCleared(*w);
    EXPECT_EQ(r.MESES_MARCADOS, 0);
    EXPECT_FALSE(box(*w, "CBDEZPROX")->isChecked());
}

// The fee line names the plan or fee of the receipt on the window: nothing
// from the look-up until the member's grid is confirmed, and nothing again
// after a posting, Cancela or the grid taken back; never the last member's.
TEST_F(ReceiptsWindow, TheFeeLineIsTheMembersOwnOrNothing)
{
    set("Sacvar", "RECEBIMENTO_DINHEIRO", QStringLiteral("Sim"));
    insert(QStringLiteral("Mensalidades"),
        { { "CODIGO", "005" }, { "DESCRICAO", "MENSAL TERCEIRA IDADE" }, { "NUMERO", 1 }, { "VALOR", 70.0 } });
    insert(QStringLiteral("Mensalidades"),
        { { "CODIGO", "002" }, { "DESCRICAO", "MENSAL MANHA" }, { "NUMERO", 1 }, { "VALOR", 90.0 } });
    addMember(QStringLiteral("0000000200"), QStringLiteral("ANA PAULA"));
    // One statement puts the two members on different fees, 005 for 0000000123 and 002 for the
    // other, so a line left over from the previous member is seen as the wrong code.
    db().exec(
        QStringLiteral("UPDATE AlunosAtivos SET MODALIDADE = CASE WHEN MATRICULA = '0000000123' THEN '005' ELSE '002' END"));
    auto w = open();
    const auto feeLine = [&] { return labelText(*w, "PNLDESCRICAO"); };
    // The order matters: the fee box is ticked first, then a month in its grid, and only then is
    // there something to confirm.
    const auto confirmAMonth = [&](const char* month) {
        box(*w, "CBMENSAL")->setChecked(true);
        tickMonth(*w, month);
        button(*w, "BBNCONFIRMAPM")->click();
    };

    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    EXPECT_EQ(feeLine(), QString());
    confirmAMonth("CBABRATUA");
    EXPECT_EQ(feeLine(), QStringLiteral("005-MENSAL TERCEIRA IDADE"));
    screenshot(*w, "fee-line-confirmed.png");
    messages().clear();
    button(*w, "BBNCONFIRMA")->click();
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    // The posting wrote one row, for the member on the window. Without this check, the empty line
    // below could also mean that the receipt was dropped without being stored.
    EXPECT_EQ(
        qv::test::queryRows(db(), QStringLiteral("SELECT MATRICULA FROM RECEB")), QStringList { QStringLiteral("0000000123") });
    expectCleared(*w);
    EXPECT_EQ(feeLine(), QString()) << "after the posting";

    // The next member, of another fee, looked up by number and by the grid.
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("200"));
    EXPECT_EQ(w->receipt().MATRICULA_ATUAL, QStringLiteral("0000000200"));
    EXPECT_EQ(feeLine(), QString()) << "her look-up";
    screenshot(*w, "fee-line-next-member.png");
    confirmAMonth("CBABRATUA");
    EXPECT_EQ(feeLine(), QStringLiteral("002-MENSAL MANHA"));
    // The fee box unticked takes the fee back out, its line too.
    box(*w, "CBMENSAL")->setChecked(false);
    EXPECT_EQ(feeLine(), QString()) << "the fee taken back";
    EXPECT_EQ(labelText(*w, "PNLVALMEN"), QStringLiteral("0,00  "));
    confirmAMonth("CBMAIATUA");
    EXPECT_EQ(feeLine(), QStringLiteral("002-MENSAL MANHA"));
    button(*w, "BBNCANCELA")->click();
    expectCleared(*w);
    EXPECT_EQ(feeLine(), QString()) << "after Cancela";

    auto* grid = child<QTableView>(*w, QStringLiteral("DBGALUNOS"));
    ASSERT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("0000000123"));
    // DBGALUNOSDblClick takes no argument, so the row is made current first to tell it which
    // member is meant.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    w->DBGALUNOSDblClick();
    EXPECT_EQ(w->receipt().MATRICULA_ATUAL, QStringLiteral("0000000123"));
    EXPECT_EQ(feeLine(), QString()) << "a look-up by the grid";
    // May this time: April of member 0000000123 was posted above, and a paid month cannot be
    // ticked again.
    confirmAMonth("CBMAIATUA");
    EXPECT_EQ(feeLine(), QStringLiteral("005-MENSAL TERCEIRA IDADE"));
}

TEST_F(ReceiptsWindow, OnlyMonthsWithAPlanCountAsPlansPaid)
{
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET PLANOS = '003'"));
    // Three rows for the same month differ only in PLANO: a code, an empty text and a null. Only
    // the first may count. The row of 0000000999 below has a plan but belongs to another member;
    // counting it would give 2.
    for (const QVariant& plan :
        { QVariant(QStringLiteral("003")), QVariant(QStringLiteral("")), QVariant(QMetaType(QMetaType::QString)) })
        insert(QStringLiteral("RECEB"), { { "MATRICULA", "0000000123" }, { "MES", "01" }, { "ANO", "2020" }, { "PLANO", plan } });
    insert(QStringLiteral("RECEB"), { { "MATRICULA", "0000000999" }, { "MES", "01" }, { "ANO", "2020" }, { "PLANO", "003" } });
    auto w = open();
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    EXPECT_EQ(w->receipt().QUANTIDADE_PLANOS_PAGOS, 1);
}

TEST_F(ReceiptsWindow, AMonthBeforeRegistrationIsRefusedOnce)
{
    // Registered on 15/02/2020, so January lies before that date and February is the first month
    // that may be charged.
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET DATA_CADASTRADO = :D"), { { QStringLiteral(":D"), QDate(2020, 2, 15) } });
    set("Sacvar", "LIBERAPGANTERIORES", QStringLiteral("Não"));
    auto w = open();
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    box(*w, "CBMENSAL")->setChecked(true);
    messages().clear();
    tickMonth(*w, "CBJANATUA");
    // Exactly one message: the refusal also takes the tick back, and that change of the box must
    // not raise a second one.
    EXPECT_EQ(messages().count(QStringLiteral("Mês inferior a Data de Cadastro do Aluno !")), 1);
    EXPECT_FALSE(box(*w, "CBJANATUA")->isChecked());
    EXPECT_EQ(w->receipt().MESES_MARCADOS, 0);

    // The registration month itself is charged: the fee's 95,00.
    messages().clear();
    tickMonth(*w, "CBFEVATUA");
    EXPECT_TRUE(messages().shown().isEmpty());
    // The comparison goes by month, not by day: the whole 95,00 is due although the member
    // registered on the 15th.
    EXPECT_EQ(w->receipt().VALOR_MENSALIDADE, reais("95"));
    EXPECT_EQ(child<QLabel>(*w, QStringLiteral("PNLFEVATUA"))->text(), QStringLiteral("R$95,00"));
    tickMonth(*w, "CBFEVATUA");
    EXPECT_TRUE(w->receipt().VALOR_TOTAL_RECEBER.isZero());

    // With earlier months allowed, January can be ticked.
    set("Sacvar", "LIBERAPGANTERIORES", QStringLiteral("Sim"));
    child<QPushButton>(*w, QStringLiteral("BBNCANCELA"))->click();
    auto again = open();
    qv::test::type(*again, "EDTMATRICULA", QStringLiteral("123"));
    box(*again, "CBMENSAL")->setChecked(true);
    tickMonth(*again, "CBJANATUA");
    EXPECT_TRUE(box(*again, "CBJANATUA")->isChecked());
}

TEST_F(ReceiptsWindow, PaidMonthsShowTheirDateOrValueAndCannotBeTicked)
{
    // The payment is written with the members' own functions, not through the window. writeMonth
    // counts months from 1, so 9 is September, the month of CBSETATUA.
    members::ensureYearRow(db(), QStringLiteral("0000000123"), 2020, QStringLiteral("01"));
    members::PaidMonth paid;
    paid.label = QStringLiteral("10/02/2020");
    paid.value = reais("95");
    paid.receipt = 7;
    members::writeMonth(db(), QStringLiteral("0000000123"), 2020, 9, paid);
    auto w = open();
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    box(*w, "CBMENSAL")->setChecked(true);
    // Ticked and disabled together mark a month as paid already; it does not count among the
    // months of the present receipt.
    EXPECT_TRUE(box(*w, "CBSETATUA")->isChecked());
    EXPECT_FALSE(box(*w, "CBSETATUA")->isEnabled());
    EXPECT_EQ(child<QLabel>(*w, QStringLiteral("PNLSETATUA"))->text(), QStringLiteral("10/02/2020"));
    EXPECT_EQ(w->receipt().MESES_MARCADOS, 0);
    // The buttons of RGMOSTRA are taken in their child order: the second switches the panels from
    // the date to the amount.
    QTest::mouseClick(child<QWidget>(*w, QStringLiteral("RGMOSTRA"))->findChildren<QAbstractButton*>().at(1), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(*w, QStringLiteral("PNLSETATUA"))->text(), QStringLiteral("R$95,00"));
}

// The handlers are called through Qt's meta-object by their names, which the compiler does not
// check: if one were renamed or no longer invokable, the call would fail only at run time.
TEST_F(ReceiptsWindow, TheMemberWindowsHandOverByName)
{
    set("Sacvar", "PROCURAMATRICULANOME", QStringLiteral("Não")); // opens in name mode
    auto w = open();
    QMetaObject::invokeMethod(w.get(), "BBNCANCELAClick");
    QMetaObject::invokeMethod(w.get(), "PNLMATRICULAClick");
    child<QLineEdit>(*w, QStringLiteral("EDTMATRICULA"))->setText(QStringLiteral("123"));
    QMetaObject::invokeMethod(w.get(), "EDTMATRICULAChange");
    bool passed = false;
    // Enter is passed as 13. Q_RETURN_ARG has to name the handler's real return type, or Qt
    // refuses the call.
    QMetaObject::invokeMethod(w.get(), "EDTMATRICULAKeyPress", Q_RETURN_ARG(bool, passed), Q_ARG(int, 13));
    EXPECT_EQ(w->receipt().MATRICULA_ATUAL, QStringLiteral("0000000123"));
    EXPECT_TRUE(child(*w, QStringLiteral("GBRECEBIMENTOS"))->isVisible());
}

// The member window's receipts button, on the real receipts window.
TEST_F(ReceiptsWindow, TheMemberWindowHandsItsMemberOver)
{
    globals().NOME_USUARIO_ATUAL = QStringLiteral("MASTER");
    frame::TFRMSAPRINCIPAL main;
    main.show();
    ASSERT_TRUE(main.FormShow(&db()));
    // The login would enable the cash desk; no login runs here, so the test has to do it.
    main.setItemEnabled(QStringLiteral("MNRECEBIMENTOS"), true);
    ui::WindowContext context { main, db() };
    members::TFRMALUNOS members(context);
    members.show();
    qv::test::settle();
    // The button hands over the member the window stands on, so the member is chosen before the
    // click.
    members.standOn(QStringLiteral("0000000123"));
    auto* handOver = members.findChild<QToolButton*>(QStringLiteral("SBRECEBIMENTO"));
    ASSERT_NE(handOver, nullptr);
    ASSERT_TRUE(handOver->isEnabled());
    handOver->click();
    // The main window opens the receipts window itself, so the test has no pointer to it and asks
    // for it by its class name.
    auto* w = qobject_cast<TFRMRECEBIMENTOS*>(main.openWindow(QStringLiteral("TFRMRECEBIMENTOS")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->receipt().MATRICULA_ATUAL, QStringLiteral("0000000123"));
}

// A receipts window that is open already is brought forward and starts
// afresh on the member; the receptionist is typed only into a new one.
TEST_F(ReceiptsWindow, TheMemberWindowHandsItsMemberToTheOpenReceiptsWindow)
{
    globals().NOME_USUARIO_ATUAL = QStringLiteral("MASTER");
    addMember(QStringLiteral("0000000124"), QStringLiteral("MARCOS PAULO"));
    auto w = open();
    test::FakeFrame frame(&db());
    // The fake frame is told that the receipts window is open already, under its class name. It
    // holds a bare pointer; w stays the owner.
    frame.windows.insert(QStringLiteral("TFRMRECEBIMENTOS"), w.get());
    ui::WindowContext context { frame, db() };
    members::TFRMALUNOS members(context);
    members.show();
    qv::test::settle();
    // The second pass matters most: the window still has 0000000123 on its receipt when 0000000124
    // arrives.
    for (const char* number : { "0000000123", "0000000124" }) {
        SCOPED_TRACE(number);
        members.standOn(QString::fromLatin1(number));
        auto* handOver = members.findChild<QToolButton*>(QStringLiteral("SBRECEBIMENTO"));
        ASSERT_TRUE(handOver && handOver->isEnabled());
        handOver->click();
        EXPECT_EQ(w->receipt().MATRICULA_ATUAL, QString::fromLatin1(number));
    }
    // Nothing was opened from a menu entry; the one window was brought to the front twice, once
    // for each member.
    EXPECT_TRUE(frame.entries.isEmpty());
    EXPECT_EQ(frame.fronted, (QList<QWidget*> { w.get(), w.get() }));
}

TEST_F(ReceiptsWindow, ANameSearchMovesToTheFirstMatch)
{
    addMember(QStringLiteral("0000000124"), QStringLiteral("MARCOS PAULO"));
    addMember(QStringLiteral("0000000125"), QStringLiteral("ANA LIMA"));
    set("Sacvar", "PROCURAMATRICULANOME", QStringLiteral("Não"));
    auto w = open();
    // MAR fits both MARCOS and MARIA; the fourth letter leaves one match. The receipt follows the
    // match while the name is still being typed, before Enter accepts it.
    QTest::keyClicks(child(*w, QStringLiteral("EDTMATRICULA")), QStringLiteral("marc"));
    EXPECT_EQ(editText(*w), QStringLiteral("MARC"));
    EXPECT_EQ(w->receipt().MATRICULA_ATUAL, QStringLiteral("0000000124"));
    QTest::keyClicks(child(*w, QStringLiteral("EDTMATRICULA")), QStringLiteral("7"));
    EXPECT_EQ(editText(*w), QStringLiteral("MARC")); // a digit does not reach a name search
    QTest::keyClick(child(*w, QStringLiteral("EDTMATRICULA")), Qt::Key_Return);
    EXPECT_EQ(editText(*w), QStringLiteral("0000000124 - MARCOS PAULO"));
}

TEST_F(ReceiptsWindow, OpensFromItsMenuEntryAndGivesItBackOnClose)
{
    ASSERT_NE(ui::FunctionWindows::global().find(QStringLiteral("TFRMRECEBIMENTOS")), nullptr);
    globals().NOME_USUARIO_ATUAL = QStringLiteral("MASTER");
    globals().USUARIO_ANTERIOR = QStringLiteral("99");
    frame::TFRMSAPRINCIPAL main;
    main.show();
    ASSERT_TRUE(main.FormShow(&db()));
    // The cash register is open: the login enables the cash desk.
    main.setItemEnabled(QStringLiteral("MNRECEBIMENTOS"), true);
    main.setItemEnabled(QStringLiteral("SBRECEBIMENTO"), true);
    // The menu entry and the toolbar button lead to the same window, so while it is open both are
    // disabled, whichever of them was used.
    for (const char* entry : { "MNRECEBIMENTOS", "SBRECEBIMENTO" }) {
        // Read again on each pass: the count has to rise by one and come back to this value, not
        // to a fixed number.
        const int before = globals().JANELAS_ABERTAS;
        main.openEntry(QString::fromLatin1(entry));
        QWidget* window = main.openWindow(QStringLiteral("TFRMRECEBIMENTOS"));
        ASSERT_NE(window, nullptr) << entry << " " << messages().texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(globals().JANELAS_ABERTAS, before + 1);
        EXPECT_FALSE(main.menuItem(QStringLiteral("MNRECEBIMENTOS"))->isEnabled());
        EXPECT_FALSE(main.button(QStringLiteral("SBRECEBIMENTO"))->isEnabled());
        window->close();
        // Closing may finish only when pending events are handled, so they are run before the main
        // window is asked again.
        qv::test::settle();
        EXPECT_EQ(main.openWindow(QStringLiteral("TFRMRECEBIMENTOS")), nullptr);
        EXPECT_EQ(globals().JANELAS_ABERTAS, before);
        EXPECT_TRUE(main.menuItem(QStringLiteral("MNRECEBIMENTOS"))->isEnabled());
        EXPECT_TRUE(main.button(QStringLiteral("SBRECEBIMENTO"))->isEnabled());
    }
}

// The window opens at its own size with its fields in sight, and the
// keyboard closes it: Esc as Sair, Ctrl+F4 as any window's frame; also once
// another window was maximised and closed.
TEST_F(ReceiptsWindow, OpensAtItsSizeAndClosesByKeyboard)
{
    frame::TFRMSAPRINCIPAL main;
    main.resize(1024, 768);
    main.show();
    ASSERT_TRUE(main.FormShow(&db()));
    main.setItemEnabled(QStringLiteral("MNRECEBIMENTOS"), true);
    QMdiArea* area = main.frame();
    ASSERT_NE(area, nullptr);
    // Hides the fixture's open(): here the window must sit in the main window's MDI area, so that
    // its size and its closing keys are those of a framed window.
    const auto open = [&]() -> QWidget* {
        main.openEntry(QStringLiteral("MNRECEBIMENTOS"));
        qv::test::settle();
        return main.openWindow(QStringLiteral("TFRMRECEBIMENTOS"));
    };
    for (const char* how : { "Esc", "Ctrl+F4", "Esc after a maximised window", "Ctrl+F4 after a maximised window" }) {
        SCOPED_TRACE(how);
        QWidget* w = open();
        ASSERT_NE(w, nullptr) << messages().texts().join(u'|').toStdString();
        if (QString::fromLatin1(how).contains(QLatin1String("maximised"))) {
            auto* other = new QWidget;
            other->setAttribute(Qt::WA_DeleteOnClose);
            area->addSubWindow(other)->showMaximized();
            qv::test::settle();
            other->parentWidget()->close();
            qv::test::settle();
            area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
            // QMdiArea can pass the maximised state on to the window activated next, so this one
            // is set back to normal before its size is measured.
            qobject_cast<QMdiSubWindow*>(w->parentWidget())->showNormal();
            qv::test::settle();
        }
        EXPECT_EQ(w->size(), QSize(604, 415));
        EXPECT_TRUE(w->isVisible());
        auto* number = w->findChild<QLineEdit*>(QStringLiteral("EDTMATRICULA"));
        ASSERT_NE(number, nullptr);
        EXPECT_TRUE(number->isVisible());
        // The edit's geometry is relative to its parent, so it is moved by the parent's origin in
        // the window before it is compared with the window's own rectangle.
        EXPECT_TRUE(w->rect().contains(number->geometry().translated(number->parentWidget()->mapTo(w, QPoint()))));
        if (const QString keep = qEnvironmentVariable("QV_SCREENS"); !keep.isEmpty() && std::string(how) == "Esc")
            w->grab().save(QDir(keep).filePath(QStringLiteral("recebimentos.png")));
        // The keys are sent to the edit that has the focus, so they have to take effect from there
        // and not only when the window itself receives them.
        number->setFocus();
        if (QString::fromLatin1(how).startsWith(QLatin1String("Esc")))
            QTest::keyClick(number, Qt::Key_Escape);
        else
            QTest::keyClick(number, Qt::Key_F4, Qt::ControlModifier);
        qv::test::settle();
        EXPECT_EQ(main.openWindow(QStringLiteral("TFRMRECEBIMENTOS")), nullptr);
        EXPECT_TRUE(main.menuItem(QStringLiteral("MNRECEBIMENTOS"))->isEnabled());
    }
}

TEST_F(ReceiptsWindow, AWorkstationWithoutARegisterCannotOpenIt)
{
    // Workstation 3 gets its sequence table but no open row in Caixa, so the missing register is
    // what stops the opening. The window is built directly, because the fixture's open() expects
    // success.
    globals().NUMERO_PDR = 3;
    cashregister::ensureSequencialTable(db(), 3);
    TFRMRECEBIMENTOS w(db());
    EXPECT_FALSE(w.FormShow());
    EXPECT_EQ(
        messages().texts(), (QStringList { QStringLiteral("Abertura de tabela !"), QStringLiteral("Registro já alocado") }));
    EXPECT_EQ(messages().shown().first().detail, QStringLiteral("Caixa"));
}

TEST_F(ReceiptsWindow, FeeMonthsAreValuedByTheAcademysRules)
{
    // The register opened on Tuesday 10 March 2020; due day 10.
    set("Sacvar", "PERCENTUAL_DESCONTO", 10.0);
    set("Sacvar", "PERCENTUAL_MULTA", 2.0);
    set("Sacvar", "DESCONTOCADASTRO", QStringLiteral("Sim"));
    set("Sacvar", "IDADE_INICIAL", QStringLiteral("18"));
    set("Sacvar", "IDADE_FINAL", QStringLiteral("25"));
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET DESCONTO = 10, CONVENIO = '05'"));
    // In the band, 95,00 less 10 % and then 5 % is 81,225, kept as 81,22. February adds the 2 %
    // fine, giving 82,84; March takes the 10 % for payment on time, giving 73,10. Outside the band
    // the member's own 10 % falls away: from 90,25, February comes to 92,055 and shows 92,06,
    // March to 81,225 and shows 81,22. Both half cents end on the even cent.
    struct Case {
        QDate born;
        const char* february; // late: the fine
        const char* march; // due today: on time
    } cases[] = {
        { { 1998, 1, 1 }, "82,84", "73,10" }, // 22: in the band, 10 % then the agreement's 5 %: 81,22
        { { 1990, 1, 1 }, "92,06", "81,22" }, // 30: past the band; 90,25 after the agreement
        { { 2005, 1, 1 }, "92,06", "81,22" }, // 15: below the band
    };
    // The same day as the register's: March, due on the 10th, is then still on time, while
    // February is a month late.
    const ClockOverride clock(QDateTime(QDate(2020, 3, 10), QTime(9, 0)));
    for (const Case& c : cases) {
        db().exec(QStringLiteral("UPDATE AlunosAtivos SET DATA_NASCIMENTO = :D"), { { QStringLiteral(":D"), c.born } });
        auto w = open();
        qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
        box(*w, "CBMENSAL")->setChecked(true);
        tickMonth(*w, "CBFEVATUA");
        tickMonth(*w, "CBMARATUA");
        EXPECT_EQ(labelText(*w, "PNLFEVATUA"), QStringLiteral("R$") + QString::fromLatin1(c.february)) << c.born.year();
        EXPECT_EQ(labelText(*w, "PNLMARATUA"), QStringLiteral("R$") + QString::fromLatin1(c.march)) << c.born.year();
        EXPECT_EQ(w->receipt().VALOR_MENSALIDADE, reais(c.february) + reais(c.march));
        EXPECT_EQ(w->desk().monthlyBase(), reais("95"));
        // January of the register's year stands at position 12, so March is 12 + 2 = 14 and
        // February 13.
        EXPECT_EQ(w->receipt().DESCONTO_PROMOCIONAL_MES.at(14).discountPercent, 10); // March
        EXPECT_EQ(w->receipt().DESCONTO_PROMOCIONAL_MES.at(13).surchargePercent, 2); // February
        w->close();
    }
}

TEST_F(ReceiptsWindow, APlanTakesOneManualDiscountAsAPercentageOrAnAmount)
{
    // Sim reads the typed 10 as a percentage, which is 15,00 off 150,00; Não reads it as an
    // amount, 10,00 off.
    struct Case {
        const char* setting;
        const char* unit;
        const char* plan;
        const char* discount;
    } cases[] = { { "Sim", " %", "135", "15" }, { "Não", "R$", "140", "10" } };
    for (const Case& c : cases) {
        set("Sacvar", "DESCONTOACRESCIMO", QString::fromUtf8(c.setting));
        auto w = planWithAMonth();
        const ReceiptInProgress& r = w->receipt();
        button(*w, "PNLDESCONTO")->click();
        EXPECT_TRUE(child(*w, QStringLiteral("PNLDESCACRE"))->isVisible());
        EXPECT_EQ(labelText(*w, "LBLDESCONTOACRESCIMO"), QString::fromLatin1(c.unit));
        // While the panel waits for a number the months cannot be confirmed, so a half-entered
        // adjustment cannot be passed over.
        EXPECT_FALSE(button(*w, "BBNCONFIRMAPM")->isEnabled());
        typeAmount(*w, "EDTDESCACRE", QStringLiteral("10"));
        EXPECT_EQ(r.VALOR_PLANO, reais(c.plan)) << c.setting;
        EXPECT_EQ(r.VALOR_TOTAL_RECEBER, reais(c.plan));
        EXPECT_EQ(r.DESCONTO_MENSALIDADE, reais(c.discount));
        EXPECT_EQ(labelText(*w, "LBLVALOR"), QString::fromLatin1(c.plan) + QStringLiteral(",00  "));
        // One adjustment per tick of the plan.
        EXPECT_FALSE(child(*w, QStringLiteral("PNLDESCACRE"))->isVisible());
        EXPECT_FALSE(button(*w, "PNLDESCONTO")->isEnabled());
        EXPECT_FALSE(button(*w, "PNLACRESCIMO")->isEnabled());
        EXPECT_TRUE(button(*w, "BBNCONFIRMAPM")->isEnabled());
        w->close();
    }
}

TEST_F(ReceiptsWindow, ADiscountThatLeavesNothingOrTooMuchIsRefused)
{
    set("Sacvar", "DESCONTOACRESCIMO", QStringLiteral("Não"));
    auto w = planWithAMonth();
    const ReceiptInProgress& r = w->receipt();
    button(*w, "PNLDESCONTO")->click();
    // The limits on a plan of 150,00: exactly 150 would leave nothing, 150,01 is one cent too
    // much, and an empty edit or a lone comma is no amount.
    struct Refusal {
        const char* typed;
        const char* text;
        const char* detail;
    } refusals[] = {
        { "150", "Valor receber não pode ser 0 (ZERO) !", "" },
        { "150,01", "Dado INCORRETO !", "Valor do Desconto maior que a Receber !" },
        { "", "Dado INCORRETO !", "Desconto ou Acréscimo" },
        { ",", "Dado INCORRETO !", "Desconto ou Acréscimo" },
    };
    for (const Refusal& c : refusals) {
        messages().clear();
        typeAmount(*w, "EDTDESCACRE", QString::fromLatin1(c.typed));
        ASSERT_EQ(messages().shown().size(), 1) << c.typed;
        EXPECT_EQ(messages().shown().first().text, QString::fromUtf8(c.text)) << c.typed;
        EXPECT_EQ(messages().shown().first().detail, QString::fromUtf8(c.detail)) << c.typed;
        // A refusal must leave every figure as it was, which also lets the next case start from
        // 150,00 without a new window.
        EXPECT_EQ(r.VALOR_PLANO, reais("150")) << c.typed;
        EXPECT_EQ(r.VALOR_TOTAL_RECEBER, reais("150")) << c.typed;
        EXPECT_TRUE(r.DESCONTO_MENSALIDADE.isZero()) << c.typed;
        EXPECT_TRUE(child(*w, QStringLiteral("PNLDESCACRE"))->isVisible()) << c.typed; // still pending
    }
    screenshot(*w, "32-discount-refused.png");
    // A smaller amount then goes through; a surcharge of any size later, on the next tick of the plan.
    typeAmount(*w, "EDTDESCACRE", QStringLiteral("20"));
    EXPECT_EQ(r.VALOR_PLANO, reais("130"));
    // Unticking the plan drops the discount of 20,00 with it: ticked again it starts from 150,00,
    // and a surcharge of 1000,00 makes 1150,00.
    box(*w, "CBPLANO")->setChecked(false);
    box(*w, "CBPLANO")->setChecked(true);
    tickMonth(*w, "CBABRATUA");
    button(*w, "PNLACRESCIMO")->click();
    EXPECT_TRUE(child(*w, QStringLiteral("PNLACRESCIMOVALOR"))->isVisible());
    EXPECT_FALSE(child(*w, QStringLiteral("PNLDESCONTOVALOR"))->isVisible());
    typeAmount(*w, "EDTDESCACRE", QStringLiteral("1000"));
    EXPECT_EQ(r.VALOR_PLANO, reais("1150"));
    EXPECT_EQ(r.ACRESCIMO_MENSALIDADE, reais("1000"));
}

// The member's photo stands whole beside the search, clear of the month grid
// laid over the middle of the window.
TEST_F(ReceiptsWindow, ThePhotoStandsClearOfTheMonthGrid)
{
    auto w = open();
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    box(*w, "CBMENSAL")->setChecked(true);
    QWidget* photo = child(*w, QStringLiteral("Image1"));
    const QObjectList stack = w->children(); // bottom to top
    // Only direct children of the window are compared, because they share its coordinates and its
    // stacking order; Image1 has to be one of them for the check to hold.
    for (QWidget* panel : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Hidden panels, panels that fill no background and those stacked below the photo are left
        // out, as they do not hide it.
        if (!panel->isVisible() || !panel->autoFillBackground() || stack.indexOf(panel) < stack.indexOf(photo))
            continue;
        const QRect over = panel->geometry().intersected(photo->geometry());
        EXPECT_TRUE(over.isEmpty()) << over.width() << "x" << over.height() << " of the photo under a panel";
    }
    screenshot(*w, "32-photo-month-grid.png");
}

TEST_F(ReceiptsWindow, AMonthsDiscountShowsOnItsPanelAndGoesWithTheMonth)
{
    set("Sacvar", "DESCONTOACRESCIMO", QStringLiteral("Não"));
    auto w = open();
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    box(*w, "CBMENSAL")->setChecked(true);
    const ReceiptInProgress& r = w->receipt();
    // Nothing ticked yet.
    for (const auto& [b, detail] :
        { std::pair { "PNLDESCONTO", "Número de meses" }, std::pair { "PNLACRESCIMO", "Nenhum mês Marcado" } }) {
        messages().clear();
        button(*w, b)->click();
        EXPECT_EQ(messages().shown().first().detail, QString::fromUtf8(detail));
        EXPECT_FALSE(child(*w, QStringLiteral("PNLDESCACRE"))->isVisible());
    }
    // May is ticked first and April second; the discount then lands on April, and May keeps its
    // 95,00.
    tickMonth(*w, "CBMAIATUA");
    tickMonth(*w, "CBABRATUA");
    EXPECT_TRUE(button(*w, "PNLDESCONTO")->isEnabled());
    button(*w, "PNLDESCONTO")->click();
    // A second comma and letters are dropped; a full stop with no comma after
    // it is read as the decimal comma (the keypad's key).
    auto* edit = child<QLineEdit>(*w, QStringLiteral("EDTDESCACRE"));
    QTest::keyClicks(edit, QStringLiteral("9,5a,0"));
    EXPECT_EQ(edit->text(), QStringLiteral("9,50"));
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("9.5a0"));
    // The full stop stays in the text as it was typed; it is read as 9,50 when Enter is pressed.
    EXPECT_EQ(edit->text(), QStringLiteral("9.50"));
    screenshot(*w, "32-discount-panel.png");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(labelText(*w, "PNLABRATUA"), QStringLiteral("R$85,50"));
    EXPECT_EQ(r.VALOR_MENSALIDADE, reais("180,50"));
    // Typed as an amount, the discount is kept as a percentage as well: 9,50 of 95,00 is 10 %.
    // Position 15 is April, three past January at 12.
    EXPECT_EQ(r.DESCONTO_ACRESCIMO_MES.at(15).discountAmount, 9.5);
    EXPECT_EQ(r.DESCONTO_ACRESCIMO_MES.at(15).discountPercent, 10);
    screenshot(*w, "32-discount-applied.png");

    // Unticking the month removes its entry and gives every total back.
    tickMonth(*w, "CBABRATUA");
    EXPECT_EQ(r.DESCONTO_ACRESCIMO_MES.at(15).discountAmount, 0);
    EXPECT_EQ(r.VALOR_MENSALIDADE, reais("95"));
    EXPECT_EQ(r.VALOR_TOTAL_RECEBER, reais("95"));
    EXPECT_TRUE(r.DESCONTO_MENSALIDADE.isZero());
    // May is still ticked, yet no discount can be given until another month is ticked.
    EXPECT_FALSE(button(*w, "PNLDESCONTO")->isEnabled());

    // All of one month is fine while another keeps the fee above zero.
    tickMonth(*w, "CBABRATUA");
    button(*w, "PNLDESCONTO")->click();
    typeAmount(*w, "EDTDESCACRE", QStringLiteral("95"));
    EXPECT_EQ(labelText(*w, "PNLABRATUA"), QStringLiteral("R$0,00"));
    // A plan refuses a discount that leaves nothing; here only the sum of the months has to stay
    // above zero, and May still brings 95,00.
    EXPECT_EQ(r.VALOR_MENSALIDADE, reais("95"));
}

TEST_F(ReceiptsWindow, WithoutTheRightOnlyTheSurchargeShows)
{
    // 99 is the user SetUp logs in as; the right is taken away before the window opens.
    db().exec(QStringLiteral("UPDATE Usuarios SET R_RECEBE_DESC_MENSALIDADE = 'Não' WHERE CODIGO = '99'"));
    set("Sacvar", "DESCONTOACRESCIMO", QStringLiteral("Não"));
    auto w = open();
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    box(*w, "CBMENSAL")->setChecked(true);
    tickMonth(*w, "CBABRATUA");
    EXPECT_FALSE(button(*w, "PNLDESCONTO")->isVisible());
    EXPECT_TRUE(button(*w, "PNLACRESCIMO")->isVisible());
    button(*w, "PNLACRESCIMO")->click();
    typeAmount(*w, "EDTDESCACRE", QStringLiteral("5"));
    EXPECT_EQ(w->receipt().VALOR_MENSALIDADE, reais("100"));
    EXPECT_EQ(labelText(*w, "PNLABRATUA"), QStringLiteral("R$100,00"));
}

TEST_F(ReceiptsWindow, AnItemDiscountLowersOnlyThePendingItem)
{
    set("Sacvar", "DESCONTOACRESCIMO", QStringLiteral("Sim"));
    auto w = open();
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    // The amounts are put straight into the receipt through the seam, without the steps that would
    // normally add them up, so the total of 100,00 has to be set by hand too.
    ReceiptInProgress& r = ReceiptDeskSeam::receipt(w->desk());
    r.VALOR_MATRICULA = reais("60");
    r.VALOR_MEDICA = reais("40");
    r.VALOR_TOTAL_RECEBER = reais("100");
    // Item 0 is VALOR_MATRICULA and item 1 VALOR_MEDICA. Giving up item 0 must also take it off
    // the pending ones, or the 25 % below would lower it too.
    w->itemDiscountClick(0);
    EXPECT_EQ(labelText(*w, "LBLDESCRICAO"), QStringLiteral("MATRÍCULA"));
    EXPECT_FALSE(button(*w, "BBNCONFIRMA")->isEnabled());
    button(*w, "BBNCANCELAEXTRA")->click();
    EXPECT_FALSE(child(*w, QStringLiteral("PNLEXTRA"))->isVisible());

    w->itemDiscountClick(1);
    screenshot(*w, "32-item-discount.png");
    typeAmount(*w, "EDTEXTRA", QStringLiteral("25"));
    EXPECT_EQ(r.VALOR_MATRICULA, reais("60"));
    EXPECT_EQ(r.VALOR_MEDICA, reais("30"));
    EXPECT_EQ(r.DESCONTO_MEDICA, reais("10"));
    EXPECT_EQ(r.VALOR_TOTAL_RECEBER, reais("90"));
    EXPECT_EQ(labelText(*w, "PNLVALMED"), QStringLiteral("30,00  "));
    EXPECT_EQ(labelText(*w, "PNLVALTOTAL"), QStringLiteral("90,00  "));
    EXPECT_TRUE(button(*w, "BBNCONFIRMA")->isEnabled());

    // Two items pending: the first lowered once even when the second is refused.
    w->itemDiscountClick(0);
    w->itemDiscountClick(1);
    messages().clear();
    typeAmount(*w, "EDTEXTRA", QStringLiteral("100"));
    // One message although two items are pending: the refusal of the first ends the step, so the
    // second adds no message of its own.
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Valor receber não pode ser 0 (ZERO) !") });
    EXPECT_EQ(r.VALOR_MATRICULA, reais("60")); // 100 % of it is refused first
    typeAmount(*w, "EDTEXTRA", QStringLiteral("50"));
    // Half of 60,00 here, and on the next line half of the 30,00 left by the earlier discount, not
    // of the first 40,00.
    EXPECT_EQ(r.VALOR_MATRICULA, reais("30"));
    EXPECT_EQ(r.VALOR_MEDICA, reais("15"));
    EXPECT_EQ(r.VALOR_TOTAL_RECEBER, reais("45"));
}

TEST_F(ReceiptsWindow, TheMemberNoteIsWrittenToBothRowsOrToNeither)
{
    // The note is kept in two tables, and of these addMember fills only AlunosAtivos, so the
    // member's row in Alunos is made here.
    members::copyToAlunos(db(), QStringLiteral("0000000123"));
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET MENSAGEM = 'ANTES'"));
    db().exec(QStringLiteral("UPDATE Alunos SET MENSAGEM = 'ANTES'"));
    const auto notes = [this] {
        return QStringList {
            db().scalar(QStringLiteral("SELECT MENSAGEM FROM AlunosAtivos WHERE MATRICULA = '0000000123'")).toString(),
            db().scalar(QStringLiteral("SELECT MENSAGEM FROM Alunos WHERE MATRICULA = '0000000123'")).toString()
        };
    };
    auto w = open();
    messages().clear();
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    // A fault at each write, then none.
    struct Fault {
        // The third fault is no SQL error: an UPDATE that matches no row succeeds, so the save has
        // to notice that nothing was changed.
        const char* what;
        const char* breaks;
        const char* mends;
        const char* detail;
    } faults[] = {
        { "first write fails", "ALTER TABLE AlunosAtivos RENAME TO AlunosFora", "ALTER TABLE AlunosFora RENAME TO AlunosAtivos",
            "AlunosAtivos" },
        { "second write fails", "ALTER TABLE Alunos RENAME TO AlunosFora", "ALTER TABLE AlunosFora RENAME TO Alunos", "Alunos" },
        { "second write finds no row", "UPDATE Alunos SET MATRICULA = '0000000999'", "UPDATE Alunos SET MATRICULA = '0000000123'",
            "Alunos" },
    };
    for (const Fault& f : faults) {
        button(*w, "BBNMENSAGEM")->click();
        // Each pass finds ANTES again, which shows that the failed save before it left nothing
        // behind.
        EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("DBEDTMENSAGEM"))->text(), QStringLiteral("ANTES"));
        EXPECT_FALSE(button(*w, "BBNCANCELA")->isEnabled());
        button(*w, "BBNLIMPA")->click();
        QTest::keyClicks(child(*w, QStringLiteral("DBEDTMENSAGEM")), QStringLiteral("LIGAR PARA A MAE"));
        // The fault is set after the note is typed and mended right after the save, before the
        // checks, because notes() reads both tables under their own names.
        db().exec(QString::fromLatin1(f.breaks));
        messages().clear();
        button(*w, "BBNCONFIRMA1")->click();
        db().exec(QString::fromLatin1(f.mends));
        ASSERT_EQ(messages().shown().size(), 1) << f.what;
        EXPECT_EQ(messages().shown().first().text, QStringLiteral("Gravando na tabela !")) << f.what;
        EXPECT_EQ(messages().shown().first().detail, QString::fromLatin1(f.detail)) << f.what;
        // In the second and third faults the write to AlunosAtivos has already gone through, so it
        // has to be undone.
        EXPECT_EQ(notes(), (QStringList { QStringLiteral("ANTES"), QStringLiteral("ANTES") })) << f.what;
        EXPECT_TRUE(w->isVisible()) << f.what;
    }
    DbTest::schemaChanged();
    button(*w, "BBNMENSAGEM")->click();
    child<QLineEdit>(*w, QStringLiteral("DBEDTMENSAGEM"))->setText(QStringLiteral("LIGAR PARA A MÃE"));
    screenshot(*w, "32-member-note.png");
    messages().clear();
    button(*w, "BBNCONFIRMA1")->click();
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(notes(), (QStringList { QStringLiteral("LIGAR PARA A MÃE"), QStringLiteral("LIGAR PARA A MÃE") }));
    EXPECT_FALSE(child(*w, QStringLiteral("PNLMENSAGEM"))->isVisible());
    EXPECT_TRUE(button(*w, "BBNCANCELA")->isEnabled());
}

TEST_F(ReceiptsWindow, TheActivitiesListComesAndGoes)
{
    // The class times are stored on 30/12/1899, the zero day of a date kept as a day number, and
    // only the time of day is shown.
    insert(QStringLiteral("Turma"),
        { { "CODIGO", "T1" }, { "DESCRICAO", "SPINNING" }, { "HORA_INICIAL", QDateTime(QDate(1899, 12, 30), QTime(7, 0)) },
            { "HORA_FINAL", QDateTime(QDate(1899, 12, 30), QTime(8, 0)) } });
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET TURMA_A = 'T1', TURMA_B = 'XX'"));
    auto w = open();
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    button(*w, "PNLATIVIDADES")->click();
    auto* list = child<QListWidget>(*w, QStringLiteral("LBATIVIDADES"));
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(button(*w, "PNLATIVIDADES")->isVisible());
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    EXPECT_TRUE(lines.contains(QStringLiteral(" 001 - MENSAL   R$ 95,00")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" 01 - MUSCULACAO")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" T1 - SPINNING   07:00:00 às 08:00:00")));
    EXPECT_EQ(lines.filter(QStringLiteral("XX")).size(), 0); // a class the register lacks
    screenshot(*w, "32-activities.png");
    // A click on an empty part of the list takes it away too.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 5));
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(button(*w, "PNLATIVIDADES")->isVisible());
}

// The window stays open all day: after Cancela its list is read afresh,
// with what another desk registered, renamed or inactivated meanwhile.
TEST_F(ReceiptsWindow, CancelaShowsTheMembersAnotherDeskChanged)
{
    addMember(QStringLiteral("0000000300"), QStringLiteral("SAIRA HOJE"));
    auto w = open();
    auto* grid = child<QTableView>(*w, QStringLiteral("DBGALUNOS"));
    // Reads the model through the grid on each call, so it still works if the window gives the
    // grid another model.
    const auto listed = [grid] {
        QStringList rows;
        for (int i = 0; i < grid->model()->rowCount(); ++i)
            rows << grid->model()->index(i, 0).data().toString() + u' ' + grid->model()->index(i, 1).data().toString();
        return rows;
    };
    EXPECT_EQ(listed(), (QStringList { QStringLiteral("0000000123 MARIA DA SILVA"), QStringLiteral("0000000300 SAIRA HOJE") }));

    // A second connection plays the other desk: its writes go past the window, which can show them
    // only by querying again.
    auto other = openConnection();
    // Three changes of different kinds follow: a new member whose number sorts first, a changed
    // name, and a leaving date, which takes its member off the list.
    db::insertRow(*other, QStringLiteral("AlunosAtivos"),
        { { QStringLiteral("MATRICULA"), QStringLiteral("0000000050") }, { QStringLiteral("NOME"), QStringLiteral("ANA NOVA") },
            { QStringLiteral("MODALIDADE"), QStringLiteral("001") }, { QStringLiteral("CONVENIO"), QStringLiteral("99") },
            { QStringLiteral("DATA_CADASTRADO"), QDate(2020, 3, 10) } });
    other->exec(QStringLiteral("UPDATE AlunosAtivos SET NOME = 'MARIA DE SOUZA' WHERE MATRICULA = '0000000123'"));
    other->exec(QStringLiteral("UPDATE AlunosAtivos SET SAIDA = :D WHERE MATRICULA = '0000000300'"),
        { { QStringLiteral(":D"), QDate(2020, 3, 10) } });

    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    button(*w, "BBNCANCELA")->click();
    EXPECT_EQ(listed(), (QStringList { QStringLiteral("0000000050 ANA NOVA"), QStringLiteral("0000000123 MARIA DE SOUZA") }));
    // And so after a change of search order.
    other->exec(QStringLiteral("UPDATE AlunosAtivos SET NOME = 'ANA VELHA' WHERE MATRICULA = '0000000050'"));
    // By name the order is the same, ANA before MARIA, so the changed name is what shows that the
    // list was read again.
    QMetaObject::invokeMethod(w.get(), "PNLNOMEClick");
    EXPECT_EQ(listed(), (QStringList { QStringLiteral("0000000050 ANA VELHA"), QStringLiteral("0000000123 MARIA DE SOUZA") }));
}

// The opening checks its tables in one look, reads none of them to do so,
// empties no scratch table it has just made and reads the member list once;
// a table dropped since is still told by name, and the window does not open.
TEST_F(ReceiptsWindow, TheOpeningLooksForItsTablesAtOnceAndReadsItsListOnce)
{
    // Matches a table checked by reading one row from it, which would cost a statement per table;
    // none may appear in the log.
    static const QRegularExpression probe(QStringLiteral("^SELECT \\* FROM \\w+ LIMIT 1$"));
    std::unique_ptr<TFRMRECEBIMENTOS> w;
    {
        // The log is made before the window, so it records the opening itself; w is declared
        // outside the block because it is used after the log is gone.
        test::StatementLog log(db());
        w = open();
        const std::string ran = log.statements.join(u'\n').toStdString();
        EXPECT_EQ(log.statements.filter(probe), QStringList()) << ran;
        EXPECT_EQ(log.naming(QStringLiteral("DELETE")), QStringList()) << ran;
        EXPECT_EQ(log.naming(QStringLiteral("FROM AlunosAtivos")).size(), 1) << ran;
    }
    auto* grid = child<QTableView>(*w, QStringLiteral("DBGALUNOS"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("MARIA DA SILVA"));
    EXPECT_EQ(w->focusWidget(), child(*w, QStringLiteral("EDTMATRICULA")));
    w->close();

    db().exec(QStringLiteral("DROP TABLE AgendadoFuncional"));
    test::LoggedErrors logged;
    messages().clear();
    // Built by hand, since the fixture's open() would count the refusal as a failure.
    auto again = std::make_unique<TFRMRECEBIMENTOS>(db());
    EXPECT_FALSE(again->FormShow());
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(64), MENSAGENS(0) }));
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("AgendadoFuncional"));
}

// Opening a member reads his photo and his plan once each, however many
// steps show them.
TEST_F(ReceiptsWindow, OpeningAMemberReadsHisPhotoAndPlanOnce)
{
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET PLANOS = '003'"));
    // Bytes that are no picture: a photo that cannot be decoded must not be fetched a second time
    // either.
    insert(QStringLiteral("FotosAlunos"), { { "MATRICULA", "0000000123" }, { "FOTO1", QByteArray("not a picture") } });
    // This member sorts first in the list, so 0000000123 is not the first row when the window
    // opens.
    addMember(QStringLiteral("0000000001"), QStringLiteral("PRIMEIRO DA LISTA"));
    auto w = open();
    // Started after the opening, so that only the reads of the look-up and of the plan box are
    // counted.
    test::StatementLog log(db());
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    box(*w, "CBPLANO")->setChecked(true);
    ASSERT_EQ(w->receipt().MATRICULA_ATUAL, QStringLiteral("0000000123"));
    const std::string ran = log.statements.join(u'\n').toStdString();
    EXPECT_EQ(log.naming(QStringLiteral("FotosAlunos")).size(), 1) << ran;
    // The look-up enables the plan box and ticking it prices and names the plan, yet the plan is
    // queried once, so the later step has to work from what was read before.
    EXPECT_EQ(log.naming(QStringLiteral("FROM Planos")).size(), 1) << ran;
    EXPECT_EQ(w->receipt().DESCRICAO_PLANO_MENSALIDADE, QStringLiteral("003-TRIMESTRAL"));
}

} // namespace receiptswindow_dbtest
