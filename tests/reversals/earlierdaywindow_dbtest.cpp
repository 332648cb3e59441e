/*
 * Drives the back office's window for reissuing and reversing receipts of earlier cash days
 * through real clicks and key presses, then checks what it shows, which messages it gives and
 * which rows it leaves in the test database. A fixture first makes an open register of a later day
 * and writes one member's receipt; the test then opens the window, searches the member, picks the
 * receipt and acts on it. Printing is replaced by callbacks that collect the printed values or
 * fail on purpose. Answers to questions are queued before the click that raises them, and most
 * steps depend on the screen the previous one left.
 */
#include "../cashregister/windowfixture.h"
#include "earlierfixture.h"
#include "platform/db/timelimits.h"
#include "support/progressbox.h"
#include "support/twodesks.h"

#include "reversals/earlierdaywindow.h"
#include "reversals/samedayreissue.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <vector>

// Its own namespace: the folder's test files are compiled together.
namespace earlierdaywindow_dbtest {

using namespace qv;
using namespace qv::reversals;
using namespace qv::test;
using qv::test::messages;

namespace {

// The back office: workstation 2's register of that day is the newest,
// still open; the member search by number or by name.
class BackOfficeWindowTest : public CashWindowTest {
protected:
    // Must run after the base SetUp, since it writes through db(). The mode decides what may be
    // typed in the search: a name such as "ana" when byNumber is false, a number such as "123"
    // when it is true.
    void backOffice(const QDate& newest, bool byNumber)
    {
        addRegister(2, newest, { { QStringLiteral("ATIVO"), 1 }, { QStringLiteral("OPERADOR"), QStringLiteral("03") } });
        const db::Params mode { { QStringLiteral(":M"), byNumber ? QStringLiteral("Sim") : QStringLiteral("Não") } };
        // The update returns the number of rows it changed; 0 is taken to mean that Sacvar has no
        // row yet, so one is inserted. Inserting without that test would add a second settings
        // row.
        if (db().exec(QStringLiteral("UPDATE Sacvar SET PROCURAMATRICULANOME = :M"), mode) == 0)
            db().exec(QStringLiteral("INSERT INTO Sacvar (PROCURAMATRICULANOME) VALUES (:M)"), mode);
    }
    // The name must equal the widget's object name exactly: findChild gives null for a name it
    // does not find, and the tests use the result directly.
    QCheckBox* box(QWidget& w, const char* name) { return w.findChild<QCheckBox*>(QString::fromLatin1(name)); }
};

// Workstation 2's register of 11/12/2026 is the newest, still open; member
// ANA paid on 09/12/2026 (operator 02) an enrolment of 50,00 and a plan of
// 12 months of 50,00 on receipt 4. Name mode, no receptionists.
class EarlierDayWindowTest : public BackOfficeWindowTest {
protected:
    // The parts must add up to the payment: 50 for the enrolment and 12 x 50 = 600 for the plan
    // make the 650 paid in cash. The window's totals checked below split along the same numbers,
    // so change them together.
    void SetUp() override
    {
        CashWindowTest::SetUp();
        backOffice(kBackOfficeDay, false);
        EarlierReceiptRows rows(db());
        rows.member("ANA");
        rows.enrolment(50);
        rows.months(12, 50);
        rows.payment("D", 650);
    }
    QToolButton* button(QWidget& w, const char* name) { return w.findChild<QToolButton*>(QString::fromLatin1(name)); }
    // isVisible() is true only when the widget and all its parents are shown, so this also tells
    // which panel of the window is open, provided the window itself has been shown.
    bool shown(QWidget& w, const char* name) { return w.findChild<QWidget*>(QString::fromLatin1(name))->isVisible(); }
    // A user who may reverse has ANA's receipt on the screen, the enrolment left out.
    std::unique_ptr<TFRMREESTORNO> anasReceiptWithoutTheEnrolment()
    {
        // The right to reverse is written before the window is created, so it is in place whenever
        // the window reads it.
        db().exec(QStringLiteral("UPDATE Usuarios SET M_ESTORNOS = 'Sim' WHERE CODIGO = '99'"));
        auto w = window<TFRMREESTORNO>();
        activate(*w);
        enter(QStringLiteral("ana"));
        press(Qt::Key_Return);
        // An ASSERT macro returns without a value and cannot stand in a function that returns one.
        // A null result carries the failure instead, and each caller asserts on it first.
        if (!shown(*w, "GBRECEBIMENTOS"))
            return nullptr;
        // click() toggles the box and sends the same signal as the user's mouse, so the window
        // recalculates: 650 less the enrolment's 50 leaves 600,00.
        box(*w, "CBXMATRICULA")->click();
        return w;
    }
};

// Goes the whole way by keyboard: name, list, receipt, reissue. It also follows the current
// operator, who starts as 03 from the open register and becomes 02, the one who took the receipt,
// once the receipt is chosen.
TEST_F(EarlierDayWindowTest, AKeyboardRunChoosesAPlanReceiptAndReissuesIt)
{
    auto w = window<TFRMREESTORNO>();
    activate(*w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Reemissão / Estorno Recebimentos Anteriores"));
    EXPECT_EQ(globals().OPERADOR_ATUAL.str(), QStringLiteral("03"));
    EXPECT_EQ(focused(), QStringLiteral("EDTPROCURA"));

    messages().clear();
    enter(QStringLiteral("ana"));
    // Typing the name alone must bring up the list and move the focus to it, with no message. If
    // one appears, its text is added to the failure.
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();
    ASSERT_TRUE(shown(*w, "DBESTORNOS"));
    auto* list = w->findChild<QTableWidget*>(QStringLiteral("DBESTORNOS"));
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("09/12/2026"));
    EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("650,00"));
    EXPECT_EQ(focused(), QStringLiteral("DBESTORNOS"));
    shoot(*w, QStringLiteral("reestorno-list"));

    press(Qt::Key_Return);
    ASSERT_TRUE(shown(*w, "GBRECEBIMENTOS"));
    EXPECT_EQ(globals().OPERADOR_ATUAL.str(), QStringLiteral("02"));
    EXPECT_EQ(label(*w, "Panel24"), QStringLiteral("  Plano"));
    EXPECT_EQ(label(*w, "PNLVALMAT"), QStringLiteral("50,00  "));
    EXPECT_EQ(label(*w, "PNLVALMEN"), QStringLiteral("600,00  "));
    EXPECT_EQ(label(*w, "PNLVALTOTAL"), QStringLiteral("650,00  "));
    EXPECT_TRUE(shown(*w, "BTNPLANOS"));
    // The fixture gave the receipt only an enrolment and plan months, so this box is off and
    // cannot be ticked. It is expected enabled again at the end, when the window is back at the
    // search.
    EXPECT_FALSE(box(*w, "CBXMEDICA")->isEnabled());
    EXPECT_FALSE(box(*w, "CBXMEDICA")->isChecked());
    EXPECT_TRUE(box(*w, "CBXMENSALPLANO")->isChecked());
    EXPECT_FALSE(button(*w, "BBNRETORNA")->isEnabled());
    EXPECT_EQ(focused(), QStringLiteral("BBNCANCELA"));
    shoot(*w, QStringLiteral("reestorno-found"));

    QList<printing::FeeReceipt> printed;
    // The window hands its reissue object to this hook, which swaps the printing for a lambda. The
    // comma expression stores the receipt and then returns true, which reports a successful print.
    w->onReissue = [&printed](SameDayReissue& r) {
        r.printReceipt = [&printed](const printing::FeeReceipt& v) { return printed << v, true; };
    };
    tabTo("BBNREEMISSAO");
    messages().clear();
    press(Qt::Key_Return);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].operatorText, QStringLiteral("RE"));
    // The reissue leaves exactly one daily entry. It carries the newest register's day, 11/12, and
    // not the receipt's 09/12, with RE in place of an operator number and the full 650.
    EXPECT_EQ(queryRows(db(), QStringLiteral("SELECT OPERACAO, OPERADOR, DATA_PAGTO, VALOR FROM LancamentoDiario")),
        QStringList { QStringLiteral("REEMISSAO - RETAGUARDA|RE|2026-12-11|650") });
    // Back to the member search.
    EXPECT_TRUE(shown(*w, "DBGALUNOS"));
    EXPECT_TRUE(w->findChild<QLineEdit*>(QStringLiteral("EDTPROCURA"))->isEnabled());
    EXPECT_TRUE(box(*w, "CBXMEDICA")->isEnabled());
}

// Follows the amount through the plan panel: nothing chosen gives 0,00, two months of 50,00 give
// 100,00, a typed 12,50 brings it to 87,50, and back on the receipt the enrolment's 50,00 makes
// the total 137,50. Confirma and Reemissão are disabled while the panel is open, so a half-made
// choice cannot be acted on.
TEST_F(EarlierDayWindowTest, WhileThePlansMonthsAreChosenNothingIsConfirmed)
{
    auto w = window<TFRMREESTORNO>();
    activate(*w);
    enter(QStringLiteral("ana"));
    press(Qt::Key_Return);
    ASSERT_TRUE(shown(*w, "GBRECEBIMENTOS"));
    EXPECT_TRUE(button(*w, "BBNCONFIRMA")->isEnabled());
    click(*w, "BTNPLANOS");
    ASSERT_TRUE(shown(*w, "GBPLANO"));
    auto* months = w->findChild<QTableWidget*>(QStringLiteral("DBGDPLANO"));
    EXPECT_EQ(months->rowCount(), 12);
    EXPECT_TRUE(months->isColumnHidden(4));
    EXPECT_FALSE(button(*w, "BBNCONFIRMA")->isEnabled());
    EXPECT_FALSE(button(*w, "BBNREEMISSAO")->isEnabled());
    EXPECT_EQ(label(*w, "LBLVALORPLANO"), QStringLiteral("R$ 0,00"));
    for (int row : { 0, 1 }) {
        // visualItemRect() answers in the viewport's coordinates, so the mouse events have to go
        // to viewport() and not to the table itself.
        const QRect cell = months->visualItemRect(months->item(row, 0));
        QTest::mouseClick(months->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(months->viewport(), Qt::LeftButton, {}, cell.center());
    }
    EXPECT_EQ(months->item(0, 0)->text(), QStringLiteral("X"));
    EXPECT_EQ(label(*w, "LBLVALORPLANO"), QStringLiteral("R$ 100,00"));
    EXPECT_EQ(focused(), QStringLiteral("EDTVALOR"));
    // The field filters while typing: the letter does not get in, and the two dots end up as a
    // single decimal comma, leaving 12,50.
    keys(QStringLiteral("1a2.5.0"));
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("EDTVALOR"))->text(), QStringLiteral("12,50"));
    shoot(*w, QStringLiteral("reestorno-plan"));
    // The first Return accepts the typed value and takes it off the chosen months, 100,00 - 12,50
    // = 87,50, moving the focus to the return button. The second Return presses that button.
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("BBRETORNA"));
    EXPECT_EQ(label(*w, "LBLVALORPLANO"), QStringLiteral("R$ 87,50"));
    press(Qt::Key_Return);
    ASSERT_TRUE(shown(*w, "GBRECEBIMENTOS"));
    EXPECT_EQ(label(*w, "PNLVALMEN"), QStringLiteral("87,50  "));
    EXPECT_EQ(label(*w, "PNLVALTOTAL"), QStringLiteral("137,50  "));
    EXPECT_TRUE(button(*w, "BBNCONFIRMA")->isEnabled());
}

// A voucher that fails to print keeps the reversal, restores the user and goes back to the search.
TEST_F(EarlierDayWindowTest, AConfirmedReversalWhoseVoucherFailsIsKept)
{
    auto w = anasReceiptWithoutTheEnrolment();
    ASSERT_TRUE(w) << "the receipt was not shown";
    EXPECT_EQ(label(*w, "PNLVALTOTAL"), QStringLiteral("600,00  "));
    // The voucher is printed after the reversal has been written, so this exception must end as a
    // message to the user and must not undo the rows.
    w->printVoucher = [](const printing::ReversalReceipt&) -> bool { throw std::runtime_error("porta fechada"); };
    LoggedErrors logged;
    // Sets a known count of open windows, so that the check after the click shows the failed print
    // left it as it was.
    globals().JANELAS_ABERTAS = 1;
    messages().clear();
    // The answer has to be queued first, because the question is asked inside the click.
    messages().answer(IDYES);
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(messages().texts(),
        (QStringList { QStringLiteral("Deseja realmente estornar o recebimento deste Aluno ? "),
            QStringLiteral("Impressora com problema !") }));
    EXPECT_EQ(globals().JANELAS_ABERTAS, 1);
    EXPECT_EQ(globals().USUARIO_ATUAL.str(), QStringLiteral("99"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(shown(*w, "DBGALUNOS"));
    // Back at the search the box is ticked again: leaving the enrolment out held for that receipt
    // only.
    EXPECT_TRUE(box(*w, "CBXMATRICULA")->isChecked());
    // Only the months were reversed, 600 of the 650, and the enrolment's row is still in its
    // table.
    EXPECT_EQ(queryRows(db(), QStringLiteral("SELECT VALOR FROM Estorno")), QStringList { QStringLiteral("600") });
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Matricula")).toInt(), 1);
}

// Another desk holds the receipt's rows: Cancela in the box of the wait is
// told once, naming the table, nothing is written and the window keeps the
// receipt and the months chosen, Confirma in focus; once the other desk lets
// go, Confirma reverses it, once.
TEST_F(EarlierDayWindowTest, CancelaInTheWaitKeepsTheReceiptForConfirma)
{
    auto w = anasReceiptWithoutTheEnrolment();
    ASSERT_TRUE(w) << "the receipt was not shown";
    std::vector<printing::ReversalReceipt> printed;
    w->printVoucher = [&](const printing::ReversalReceipt& v) {
        printed.push_back(v);
        return true;
    };
    globals().JANELAS_ABERTAS = 1;
    // Widens this connection's limits so that the wait is ended by the Cancela below and not by
    // running out of time. The last line of the test puts the defaults back.
    db::setTimeLimits(db(), { 60000, 30000 });
    // The rows are held through a second connection, since a connection does not wait for its own
    // locks.
    qv::test::AnotherDeskHolds other(openConnection(QStringLiteral("deskB")), QStringLiteral("Formarecebe"));
    messages().clear();
    messages().answer(IDYES);
    {
        // Inside this block the names shown and box are local variables that hide the fixture's
        // methods, so those can only be called again after the closing brace.
        QElapsedTimer shown;
        // The watcher must exist before the click: the click does not return until the wait is
        // over, and it is the watcher that presses Cancela meanwhile.
        ProgressBoxWatch box(cancelOnceRead(shown));
        click(*w, "BBNCONFIRMA");
        ASSERT_FALSE(box.seen.isEmpty()) << "no box while the reversal waited";
        EXPECT_TRUE(box.seen.first().contains(QStringLiteral("Aguardando a tabela Formarecebe")))
            << box.seen.first().toStdString();
    }
    other.letGo();
    settle();
    EXPECT_EQ(messages().texts(),
        (QStringList { QStringLiteral("Deseja realmente estornar o recebimento deste Aluno ? "), MENSAGENS(65) }));
    // value(1) is the second message, after the question. Unlike an index, it gives an empty entry
    // if there is none, so the check fails without stopping the program.
    EXPECT_EQ(messages().shown().value(1).detail, QStringLiteral("Formarecebe"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(shown(*w, "GBRECEBIMENTOS"));
    // The enrolment left out, as chosen.
    EXPECT_FALSE(box(*w, "CBXMATRICULA")->isChecked());
    EXPECT_EQ(label(*w, "PNLVALTOTAL"), QStringLiteral("600,00  "));
    // focusWidget() is asked of the window itself, so the answer does not depend on the window
    // being the active one.
    EXPECT_EQ(w->focusWidget(), button(*w, "BBNCONFIRMA"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Estorno")).toInt(), 0);

    messages().clear();
    messages().answer(IDYES);
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Deseja realmente estornar o recebimento deste Aluno ? ") });
    // One row of 600 shows that the cancelled attempt left nothing behind and that the second one
    // wrote once.
    EXPECT_EQ(queryRows(db(), QStringLiteral("SELECT VALOR FROM Estorno")), QStringList { QStringLiteral("600") });
    EXPECT_EQ(printed.size(), 1u);
    db::setTimeLimits(db(), db::defaultTimeLimits());
}

TEST_F(EarlierDayWindowTest, AnInactiveMembersReceiptsAndTwoDesksOpeningAtOnce)
{
    // A second member with receipt 6, written only to AlunosInativos: member() copies to Alunos
    // just for the active list. He has an enrolment and no months, which the labels at the end
    // rely on.
    EarlierReceiptRows gone(db(), QStringLiteral("0000000009"), 6);
    gone.member("BETO", "AlunosInativos");
    gone.enrolment(70);
    gone.payment("D", 70);
    // Two desks in the same second: each keeps its own months.
    auto w = window<TFRMREESTORNO>();
    auto other = window<TFRMREESTORNO>();
    settle();
    ASSERT_TRUE(w->FILTRA_RECEBIMENTOS(kEarlierMember));
    ASSERT_TRUE(other->FILTRA_RECEBIMENTOS(kEarlierMember));
    ASSERT_TRUE(w->chooseReceipt(0));
    ASSERT_TRUE(other->chooseReceipt(0));
    // Each window must see the 12 months of the receipt. If the two shared their working rows, one
    // could find them doubled or gone.
    EXPECT_EQ(w->model().months.size(), 12);
    EXPECT_EQ(other->model().months.size(), 12);
    // One window is closed before the other goes on, so the rest also shows that closing it does
    // not disturb its neighbour.
    other.reset();

    click(*w, "BBNCANCELA");
    box(*w, "CBXINATIVOS")->click();
    messages().clear();
    ASSERT_TRUE(w->FILTRA_RECEBIMENTOS(QStringLiteral("0000000009")));
    ASSERT_TRUE(w->chooseReceipt(0));
    // Without plan months the panel is titled as monthly, the plan button is hidden and the
    // months' box is disabled.
    EXPECT_EQ(label(*w, "Panel24"), QStringLiteral("  Mensal"));
    EXPECT_EQ(label(*w, "PNLVALTOTAL"), QStringLiteral("70,00  "));
    EXPECT_FALSE(shown(*w, "BTNPLANOS"));
    EXPECT_FALSE(box(*w, "CBXMENSALPLANO")->isEnabled());
}

// Workstation 2's register of 10/03/2025 is the newest, still open; member
// 0000000123, CLARA, due on the 10th, paid a receipt on 01/03/2025 to
// operator 02. Number mode; the user may reverse.
class MemberListReversalTest : public BackOfficeWindowTest {
protected:
    void SetUp() override
    {
        CashWindowTest::SetUp();
        backOffice(kNewest, true);
        db().exec(QStringLiteral("UPDATE Usuarios SET M_ESTORNOS = 'Sim' WHERE CODIGO = '99'"));
    }
    // The member's row in his list and in Alunos, and nothing else of him.
    void member(const QString& list, double owed, bool locked)
    {
        // The same member number is used for every case and both lists, so all that the previous
        // run left of him is deleted first. A leftover row would change the receipts found or the
        // counts checked afterwards.
        for (const char* table : { "AlunosAtivos", "AlunosInativos", "Alunos", "Formarecebe", "Pendencia", "Funcional",
                 "Trancamento", "HistoricoTrancamento", "RECEB", "RECEBE", "RecebAtividade" })
            db().exec(QStringLiteral("DELETE FROM %1 WHERE MATRICULA = :M").arg(QLatin1String(table)),
                { { QStringLiteral(":M"), kMember } });
        // A typed null date, so the column is written as empty and reads back as the empty parts
        // of the expected rows.
        const QVariant none(QMetaType::fromType<QDate>());
        // Both tables get identical values, so a reversal that updates just one of them shows up
        // as a difference. A locked member has 30 days from 01/03 to 31/03.
        for (const QString& table : { list, QStringLiteral("Alunos") })
            db::insertRow(db(), table,
                { { QStringLiteral("MATRICULA"), kMember }, { QStringLiteral("NOME"), QStringLiteral("CLARA") },
                    { QStringLiteral("DIA_VENCIMENTO"), 10 }, { QStringLiteral("MODALIDADE"), QStringLiteral("001") },
                    { QStringLiteral("PLANOS"), QString() }, { QStringLiteral("DATA_FUNCIONAL"), QDate(2025, 2, 15) },
                    { QStringLiteral("DATA_TRANCAMENTO"), locked ? QVariant(kPaid) : none },
                    { QStringLiteral("PRAZO_TRANCAMENTO"), locked ? QVariant(QDate(2025, 3, 31)) : none },
                    { QStringLiteral("DIAS_TRANCAMENTO"), locked ? 30 : 0 }, { QStringLiteral("PENDENCIA"), owed },
                    { QStringLiteral("DATA_PENDENCIA"), owed > 0 ? QVariant(QDate(2025, 2, 1)) : none } });
    }

    static inline const QString kMember = QStringLiteral("0000000123");
    // The payment day lies before the newest register's day, as an earlier receipt's must. Cheques
    // due after 10/03 are the future ones.
    static inline const QDate kPaid { 2025, 3, 1 }, kNewest { 2025, 3, 10 };
};

// Found among the active members or, with "Inativos", among those who left,
// the member's row of that list and his row of all members take what the
// reversal gives back; his voucher names him.
TEST_F(MemberListReversalTest, TheRowOfTheMembersOwnListTakesWhatTheReversalGivesBack)
{
    struct Case {
        const char* what;
        // Writes the receipt's rows when called. It runs once for each list, so it must not keep
        // anything from one run to the next.
        std::function<void(EarlierReceiptRows&)> receipt;
        double owed;
        bool locked;
        // An empty part between bars is a null column.
        QString row; // DATA_FUNCIONAL|DATA_TRANCAMENTO|PRAZO|LIBERADO|DIAS|PENDENCIA|DATA_PENDENCIA after
        QStringList payments, debts;
        QString debtTold; // "Foi gerada uma pendência no valor" with this amount
    };
    const Case cases[] = {
        { "a functional evaluation and a month, in cash",
            [](EarlierReceiptRows& r) {
                // The evaluation's date goes from 15/02 back to 30/01, which is 30 days before the
                // payment day, and its row is deleted together with the month's.
                r.add("Funcional",
                    { { "MATRICULA", kMember }, { "DATA_PAGTO", kPaid }, { "OPERADOR", "02" }, { "VALOR_FUNCIONAL", 50.0 },
                        { "NumeroSequencial", kEarlierReceipt } });
                r.months(1, 100, nullptr);
                r.payment("D", 150);
            },
            0, false, QStringLiteral("2025-01-30||||0|0|"), {}, {}, {} },
        { "a month with its lock",
            [](EarlierReceiptRows& r) {
                // The member starts as locked, and the reversal must empty both lock dates and
                // bring the 30 days to 0, besides deleting the lock and its history.
                r.months(1, 100, nullptr);
                r.add("Trancamento",
                    { { "MATRICULA", kMember }, { "DATA_PAGTO", kPaid }, { "OPERADOR", "02" },
                        { "NumeroSequencial", kEarlierReceipt } });
                r.add("HistoricoTrancamento",
                    { { "MATRICULA", kMember }, { "TRANCAMENTO", kPaid }, { "PRAZO", QDate(2025, 3, 31) } });
                r.payment("D", 100);
            },
            0, true, QStringLiteral("2025-02-15||||0|0|"), {}, {}, {} },
        { "two future cheques taking back too much",
            [](EarlierReceiptRows& r) {
                // The cheques total 100 but the month is worth 60, so returning both gives back 40
                // too much. Those 40 become a debt: a payment row of kind P by RE, a Pendencia
                // row, the member's balance and the message all carry the same amount.
                r.months(1, 60, nullptr);
                r.payment("C", 50, QDate(2025, 3, 20));
                r.payment("C", 50, QDate(2025, 4, 25));
            },
            0, false, QStringLiteral("2025-02-15||||0|40|2025-03-01"), { QStringLiteral("P|40|RE") },
            { QStringLiteral("40|Estorno na retaguarda - 4") }, QStringLiteral("R$ 40,00") },
        { "cash and the pending debt the member owes",
            [](EarlierReceiptRows& r) {
                // The receipt's 100 is 60 in cash and 40 left owing. Reversing it cancels that
                // debt, so the balance falls from 40 to 0 with no new debt and no second message,
                // while the debt's date becomes the payment day.
                r.months(1, 100, nullptr);
                r.payment("D", 60);
                r.payment("P", 40);
                r.add("Pendencia",
                    { { "MATRICULA", kMember }, { "DATA", kPaid }, { "OPERADOR", "02" }, { "VALOR", 40.0 },
                        { "NumeroSequencial", kEarlierReceipt } });
            },
            40, false, QStringLiteral("2025-02-15||||0|0|2025-03-01"), {}, {}, {} },
    };
    // Two lists by four cases make eight runs on one database. A failed ASSERT ends the whole
    // test, and the trace names the list and case it stopped in.
    for (const bool inactive : { false, true }) {
        const QString list = inactive ? QStringLiteral("AlunosInativos") : QStringLiteral("AlunosAtivos");
        for (const Case& c : cases) {
            SCOPED_TRACE(list.toStdString() + ": " + c.what);
            member(list, c.owed, c.locked);
            EarlierReceiptRows rows(db(), kMember, kEarlierReceipt, kPaid);
            c.receipt(rows);

            auto w = window<TFRMREESTORNO>();
            activate(*w);
            // Ticked before the search, because it decides which list the number is looked up in.
            if (inactive)
                box(*w, "CBXINATIVOS")->click();
            messages().clear();
            // The short number is enough: 123 finds member 0000000123.
            enter(QStringLiteral("123"));
            auto* receipts = w->findChild<QTableWidget*>(QStringLiteral("DBESTORNOS"));
            ASSERT_EQ(receipts->rowCount(), 1) << messages().texts().join(u';').toStdString();
            EXPECT_EQ(receipts->item(0, 0)->text(), QStringLiteral("01/03/2025"));
            press(Qt::Key_Return);
            ASSERT_TRUE(w->findChild<QGroupBox*>(QStringLiteral("GBRECEBIMENTOS"))->isVisible());

            QList<printing::ReversalReceipt> printed;
            w->printVoucher = [&printed](const printing::ReversalReceipt& v) { return printed << v, true; };
            messages().clear();
            messages().answer(IDYES);
            click(*w, "BBNCONFIRMA");
            QStringList told { QStringLiteral("Deseja realmente estornar o recebimento deste Aluno ? ") };
            // Only the case with cheques expects this second message; in the others any extra
            // message makes the comparison fail.
            if (!c.debtTold.isEmpty())
                told << QStringLiteral("Foi gerada uma pendência no valor");
            EXPECT_EQ(messages().texts(), told);
            if (!c.debtTold.isEmpty()) {
                EXPECT_EQ(messages().shown().last().detail, c.debtTold);
            }
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(
                value(QStringLiteral("SELECT COUNT(*) FROM Estorno WHERE SequencialEstornado = %1").arg(kEarlierReceipt)).toInt(),
                1);
            // member() does not clear this table, and every run reverses the same receipt number,
            // so without this the next count would be 2.
            db().exec(QStringLiteral("DELETE FROM Estorno"));

            const QString columns
                = QStringLiteral("SELECT DATA_FUNCIONAL, DATA_TRANCAMENTO, PRAZO_TRANCAMENTO, LIBERADO_TRANCAMENTO, "
                                 "DIAS_TRANCAMENTO, PENDENCIA, DATA_PENDENCIA FROM %1");
            // The member's own list and the table of all members must end with the same row.
            EXPECT_EQ(queryRows(db(), columns.arg(list)), QStringList { c.row });
            EXPECT_EQ(queryRows(db(), columns.arg(QStringLiteral("Alunos"))), QStringList { c.row });
            EXPECT_EQ(queryRows(db(), QStringLiteral("SELECT TIPO_RECEBIMENTO, VALOR, OPERADOR FROM Formarecebe")), c.payments);
            EXPECT_EQ(queryRows(db(), QStringLiteral("SELECT VALOR, DESCRICAO FROM Pendencia")), c.debts);
            // These counts cover the whole tables and not just this member, so they hold only
            // while the fixture puts nobody else's rows there.
            for (const char* table : { "Funcional", "Trancamento", "HistoricoTrancamento", "RECEB" })
                EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 0) << table;
            ASSERT_EQ(printed.size(), 1);
            EXPECT_EQ(printed[0].memberName, QStringLiteral("CLARA"));
            EXPECT_EQ(printed[0].dueDay, QStringLiteral("10"));
        }
    }
}

} // namespace

} // namespace earlierdaywindow_dbtest
