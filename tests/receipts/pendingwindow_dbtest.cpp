/*
 * Opens the window of pending debts over an open cash register and three members, two of whom owe
 * something, and settles a debt through the modal amount dialog. A test enters a member's number,
 * queues its actions for the dialog with whenModal and then presses the confirm button, which
 * blocks until the dialog is closed. Afterwards it compares the tables, the register and the
 * window's list with what was paid.
 */
#include "../cashregister/windowfixture.h"

#include "cashregister/settlementdialog.h"
#include "receipts/pendingwindow.h"
#include "support/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

// Its own namespace: the folder's test files are compiled together.
namespace pendingwindow_dbtest {

using namespace qv;
using namespace qv::cashregister;
using namespace qv::receipts;
using qv::test::click;
using qv::test::messages;

namespace {

// A fixed day keeps the results independent of the clock. The debts seeded below are dated five
// days earlier.
const QDate kThursday(2026, 12, 10);

// Whole amounts such as 50, 80 and 150 are exact in a double, so comparing the results for
// equality is sound.
Money reais(double value)
{
    return Money::fromDouble(value);
}

// Puts each way of owing beside a counterexample: Ana owes 150 in both tables, Bia 80 in
// AlunosAtivos but zero in ALUNOS, and Caio nothing at all.
class PendingWindow : public qv::test::CashWindowTest {
protected:
    void SetUp() override
    {
        CashWindowTest::SetUp();
        visaCard();
        // Opens the day's register with 100, which the settlements are later posted to. A fatal
        // failure in SetUp makes the test framework skip the test body.
        ASSERT_EQ(open("01 - ANA", kThursday, 100), db::PostingResult::Committed);
        // Ana owes in ALUNOS; Bia only as an active member.
        for (const auto& [table, matricula, nome, debt] : { std::tuple { "ALUNOS", "0000000011", "ANA JÚLIA", 150.0 },
                 std::tuple { "AlunosAtivos", "0000000011", "ANA JÚLIA", 150.0 },
                 std::tuple { "ALUNOS", "0000000012", "BIA", 0.0 }, std::tuple { "AlunosAtivos", "0000000012", "BIA", 80.0 },
                 std::tuple { "ALUNOS", "0000000013", "CAIO", 0.0 } })
            db::insertRow(db(), QString::fromLatin1(table),
                { { QStringLiteral("MATRICULA"), QString::fromLatin1(matricula) },
                    { QStringLiteral("NOME"), QString::fromUtf8(nome) }, { QStringLiteral("PENDENCIA"), reais(debt).toVariant() },
                    { QStringLiteral("DATA_PENDENCIA"), QDate(2026, 12, 5) } });
        // askSplit() returns a hook that outlives a single test, so its value is kept here and put
        // back in TearDown. A test may replace it without affecting the next.
        ask_ = TFPMBAIXAPENDENCIA::askSplit();
    }
    void TearDown() override
    {
        TFPMBAIXAPENDENCIA::askSplit() = ask_;
        CashWindowTest::TearDown();
    }
    // findChild returns null for an unknown name, and most callers use the result directly, so the
    // names must match the form exactly.
    static QLineEdit* edit(QWidget& w, const char* name) { return w.findChild<QLineEdit*>(QString::fromLatin1(name)); }
    static void enter(QWidget& w, const char* name, const QString& text)
    {
        QLineEdit* e = edit(w, name);
        e->setFocus();
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    static int rows(QWidget& w) { return w.findChild<QTableView*>(QStringLiteral("DBGALUNOS"))->model()->rowCount(); }
    void shot(QWidget& w, const char* name)
    {
        // Pictures need both the SQLite engine and a non-empty QV_SCREENS.
        if (engine() == db::Engine::SQLite && !qEnvironmentVariable("QV_SCREENS").isEmpty())
            shoot(w, QString::fromLatin1(name));
    }
    // Reads the stored debt rather than what the window shows. A table name cannot be a bound
    // parameter, so it is put into the text; the callers pass literals.
    Money debt(const char* table, const char* matricula)
    {
        return money(QStringLiteral("SELECT PENDENCIA FROM %1 WHERE MATRICULA = '%2'")
                         .arg(QString::fromLatin1(table), QString::fromLatin1(matricula)));
    }

    std::function<void(SettlementSplit&, db::Connection&, QWidget*)> ask_;
};

TEST_F(PendingWindow, TheChosenMemberIsSettledWithChangeAndLeavesTheList)
{
    // Taken before the window exists and compared once it is open, as a second proof beside the
    // statement log that opening changes no member.
    const QStringList before = snapshot({ QStringLiteral("ALUNOS"), QStringLiteral("AlunosAtivos") });
    std::unique_ptr<TFPMBAIXAPENDENCIA> w;
    {
        // Both debtors are listed, and opening writes nothing.
        const test::StatementLog log(db());
        // The window is declared outside the block and the log inside it, so the log covers the
        // opening alone while the window lives on.
        w = window<TFPMBAIXAPENDENCIA>();
        // Without this check an empty log would pass the loop below and prove nothing.
        ASSERT_FALSE(log.statements.isEmpty());
        for (const QString& sql : log.statements)
            EXPECT_TRUE(sql.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive)) << sql.toStdString();
        // The first debtor's photo, looked for once.
        EXPECT_EQ(log.naming(QStringLiteral("FotosAlunos")).size(), 1);
    }
    // Ana stands in both tables but is listed once, and Caio, who owes nothing, is left out.
    ASSERT_EQ(rows(*w), 2);
    EXPECT_EQ(snapshot({ QStringLiteral("ALUNOS"), QStringLiteral("AlunosAtivos") }), before);
    messages().clear();
    // Being listed is not enough: until a member is chosen by number, confirming is refused.
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Nenhum Aluno selecionado"));
    // Bia is found by her number as she is listed, with her active debt.
    enter(*w, "EDTMATRICULA", QStringLiteral("12"));
    // The short 12 finds 0000000012. The debt is the 80 from AlunosAtivos, not the zero in ALUNOS.
    ASSERT_TRUE(w->chosen());
    EXPECT_EQ(w->chosen()->pendencia, reais(80));

    // Chosen by number, then the list moved to another member: no settlement.
    enter(*w, "EDTMATRICULA", QStringLiteral("11"));
    ASSERT_TRUE(w->chosen());
    EXPECT_EQ(w->chosen()->pendencia, reais(150));
    EXPECT_EQ(edit(*w, "EDTMATRICULA")->text(), QStringLiteral("0000000011 - ANA JÚLIA"));
    auto* grid = w->findChild<QTableView*>(QStringLiteral("DBGALUNOS"));
    // Moves to the second row while the number field still belongs to Ana. The choice is dropped,
    // so the debt of a member other than the one on the screen cannot be settled by mistake.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    messages().clear();
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Nenhum Aluno selecionado"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM BaixaPendencia")).toInt(), 0);
    // A member who owes nothing is not found.
    messages().clear();
    enter(*w, "EDTMATRICULA", QStringLiteral("13"));
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Matrícula INCORRETA !") });

    enter(*w, "EDTMATRICULA", QStringLiteral("11"));
    shot(*w, "30-baixa-pendencia");
    // Cancelled: nothing written and a new choice is needed.
    whenModal([](QDialog&) {});
    click(*w, "BBNCONFIRMA");
    // Even a cancelled settlement clears the choice, which is why the number is entered again for
    // the next attempt.
    EXPECT_FALSE(w->chosen());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM BaixaPendencia")).toInt(), 0);

    enter(*w, "EDTMATRICULA", QStringLiteral("11"));
    whenModal([this](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("TFRMBAIXAPENDECIAVALOR"));
        EXPECT_EQ(label(d, "LBLTOTAL"), QStringLiteral("150,00"));
        // 200 is handed over for a debt of 150, which gives 50 change. The cash part then has to
        // cover just the 150, and booking it closes the dialog.
        enter(d, "EDTVBAIXA", QStringLiteral("200"));
        EXPECT_EQ(label(d, "LBLTROCO"), QStringLiteral("50,00"));
        d.findChild<QCheckBox*>(QStringLiteral("CBDINHEIRO"))->click();
        enter(d, "EDTVDINHEIRO", QStringLiteral("150"));
        EXPECT_FALSE(d.isVisible());
    });
    click(*w, "BBNCONFIRMA");
    // The settlement clears the debt in both tables, and the register counts the 150 settled, not
    // the 200 handed over.
    EXPECT_EQ(debt("ALUNOS", "0000000011"), Money());
    EXPECT_EQ(debt("AlunosAtivos", "0000000011"), Money());
    EXPECT_EQ(currentRegister(db(), 1)->baixaPendencia, reais(150));
    EXPECT_EQ(rows(*w), 1);
    EXPECT_FALSE(w->chosen());
}

TEST_F(PendingWindow, ChequesAreTakenOneByOneUntilTheSettledAmount)
{
    auto w = window<TFPMBAIXAPENDENCIA>();
    enter(*w, "EDTMATRICULA", QStringLiteral("11"));
    whenModal([this](QDialog& d) {
        // Less than the 150 owed is allowed: the amount to be covered drops to 100, which two
        // cheques of 50 then pay.
        enter(d, "EDTVBAIXA", QStringLiteral("100")); // a partial settlement
        EXPECT_EQ(label(d, "LBLTOTAL"), QStringLiteral("100,00"));
        d.findChild<QCheckBox*>(QStringLiteral("CBCHEQUE"))->click();
        for (int i = 1; i <= 2; ++i) {
            // Bank, branch and number are filled in on each turn because this dialog empties the
            // bank after a cheque. They are set without Return; the Return on the value books the
            // cheque.
            edit(d, "EDTBANCO")->setText(QStringLiteral("341"));
            edit(d, "EDTAGENCIA")->setText(QStringLiteral("0123"));
            edit(d, "EDTNCHEQUE")->setText(QStringLiteral("00077%1").arg(i));
            if (i == 2) {
                // A zero cheque is refused and leaves the list as it was.
                messages().clear();
                enter(d, "EDTVCHEQUE", QStringLiteral("0"));
                EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Valor Cheque NÃO pode ser Zero!"));
                EXPECT_EQ(label(d, "LBLNUMCHEQUE"), QStringLiteral("1"));
                shot(d, "30-baixa-pendencia-cheques");
            }
            enter(d, "EDTVCHEQUE", QStringLiteral("50"));
            // After the first 50 the other 50 is proposed. The second cheque completes the 100 and
            // closes the dialog, so this state can be checked on the first turn only.
            if (i == 1) {
                EXPECT_EQ(label(d, "LBLNUMCHEQUE"), QStringLiteral("1"));
                EXPECT_EQ(edit(d, "EDTVCHEQUE")->text(), QStringLiteral("50,00"));
                EXPECT_TRUE(edit(d, "EDTBANCO")->text().isEmpty());
            }
        }
        EXPECT_FALSE(d.isVisible());
    });
    click(*w, "BBNCONFIRMA");
    // 150 less the two cheques leaves 50. Ana still owes something and so stays in the list beside
    // Bia.
    EXPECT_EQ(debt("ALUNOS", "0000000011"), reais(50));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'C'")).toInt(), 2);
    EXPECT_EQ(rows(*w), 2);
}

// The card part shows its operators: the grid keeps room for its rows, so
// that the cashier sees which operator is charged.
TEST_F(PendingWindow, TheCardOperatorsCanBeSeen)
{
    // Adds a second operator to the one from the fixture, because a grid with room for a single
    // row would otherwise pass.
    db::insertRow(db(), QStringLiteral("Cartao"),
        { { QStringLiteral("CODIGO"), QStringLiteral("08") }, { QStringLiteral("DESCRICAO"), QStringLiteral("ELO") },
            { QStringLiteral("DIAS_PRAZO"), 1 }, { QStringLiteral("TAXA_ADM"), 1 },
            { QStringLiteral("CREDITO_DEBITO"), QStringLiteral("D") } });
    auto w = window<TFPMBAIXAPENDENCIA>();
    enter(*w, "EDTMATRICULA", QStringLiteral("11"));
    whenModal([this](QDialog& d) {
        enter(d, "EDTVBAIXA", QStringLiteral("150"));
        d.findChild<QCheckBox*>(QStringLiteral("CBCARTAO"))->click();
        auto* grid = d.findChild<QTableView*>(QStringLiteral("DBGCARTAO"));
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(grid->isVisible());
        // Counted in the table instead of written as a number, so another operator in the fixture
        // does not break the test.
        const int operators = value(QStringLiteral("SELECT COUNT(*) FROM Cartao")).toInt();
        EXPECT_GE(operators, 2);
        EXPECT_EQ(grid->model()->rowCount(), operators);
        // Every operator's row lies inside the grid's viewport.
        for (int row = 0; row < operators; ++row) {
            // visualRect is given in viewport coordinates, so a row that needs scrolling, or is
            // cut at the edge, is not contained and fails.
            const QRect cell = grid->visualRect(grid->model()->index(row, 0));
            EXPECT_TRUE(grid->viewport()->rect().contains(cell)) << row;
        }
        // Having room inside the grid is not enough if the grid itself runs past the dialog's
        // edge, so its rectangle is mapped into the dialog and checked there.
        EXPECT_TRUE(d.rect().contains(QRect(grid->mapTo(&d, QPoint()), grid->size())));
        shot(d, "30-baixa-pendencia-cartao");
        // No card part is booked; rejecting ends the modal loop and lets the click below return.
        d.reject();
    });
    click(*w, "BBNCONFIRMA");
}

} // namespace

} // namespace pendingwindow_dbtest
