/*
 * Runs the cheque listings, the return and observation windows and the returned and observed
 * cheque reports against a test database. A test posts rows into Formarecebe through the fixture,
 * then either calls the finance functions directly or drives a window with keys and clicks. It
 * then reads the table back, or looks at the texts of a report laid out in memory. The tests share
 * the fixture's connection and its message log, which some clear before the step they check.
 * Windows that delete themselves on closing are watched through a QPointer.
 */
#include "finance/cheques.h"
#include "finance/chequewindows.h"

#include "../members/refusewrites.h"
#include "core/dates.h"
#include "finance/statement.h"
#include "financefixture.h"
#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"
#include "platform/report/output.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "support/progressbox.h"
#include "support/widgets.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <optional>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace cheques_dbtest {
namespace {

using finance::ChequeModel;

// Posts cheques for two members and two accounts, and reads them back either as raw column values
// or through the paged listing.
class ChequesTest : public FinanceTest {
protected:
    // The defaults describe a cheque of member 0000000123, moved on 2 June and due on 10 June
    // 2025, with no mark and no account. A test sets just the fields its case is about.
    struct Cheque {
        const char* matricula = "0000000123";
        QDateTime pagto { QDate(2025, 6, 2), QTime(0, 0) };
        QDateTime due { QDate(2025, 6, 10), QTime(0, 0) }; // DATA_TROCA and DATA_VENCIMENTO as posted
        double valor = 100;
        QVariant operacao = QStringLiteral("MENSAL");
        QVariant baixa = {};
        QVariant conta = {};
        const char* ncheque = "000101";
    };
    // Two cheques of two members, and the observation window open over them.
    finance::TFRMCHEQUESOBS* observationWindow(qint64& first, qint64& second)
    {
        // The IDs go out through the references in the order of posting. Both cheques are due the
        // same day, and the tests find the first on row 0 and the second on row 1.
        first = cheque({});
        Cheque other;
        other.matricula = "0000000200";
        second = cheque(other);
        auto* w = new finance::TFRMCHEQUESOBS(db());
        // The window deletes itself once closed, so a caller must not delete it, nor use the
        // pointer after closing it.
        w->setAttribute(Qt::WA_DeleteOnClose);
        activate(*w);
        settle();
        return w;
    }
    // Posts one cheque and returns its ID. The due date goes into both DATA_TROCA and
    // DATA_VENCIMENTO, so a test that needs them to differ must update one afterwards. USUARIO is
    // posted as 01, which lets a test see whether a later write put another user there.
    qint64 cheque(const Cheque& c)
    {
        return db::insertRow(db(), QStringLiteral("Formarecebe"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(c.matricula) },
                { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("C") }, { QStringLiteral("DATA_PAGTO"), c.pagto },
                { QStringLiteral("DATA_TROCA"), c.due }, { QStringLiteral("DATA_VENCIMENTO"), c.due },
                { QStringLiteral("VALOR"), c.valor }, { QStringLiteral("OPERACAO"), c.operacao },
                { QStringLiteral("BAIXACHEQUE"), c.baixa }, { QStringLiteral("CONTA_CORRENTE"), c.conta },
                { QStringLiteral("NCHEQUE"), QString::fromLatin1(c.ncheque) },
                { QStringLiteral("OPERADOR"), QStringLiteral("02") }, { QStringLiteral("USUARIO"), QStringLiteral("01") },
                { QStringLiteral("RECEPCIONISTA"), QStringLiteral("03") } },
            QStringLiteral("ID"))
            .toLongLong();
    }
    // Gives mark, account and user joined by bars, such as "X|22222-2|07". COALESCE spells NULL as
    // <null>, so that a column emptied to NULL is told apart from one holding an empty string.
    QStringList markOf(qint64 id)
    {
        return rows(QStringLiteral("SELECT COALESCE(BAIXACHEQUE, '<null>'), COALESCE(CONTA_CORRENTE, '<null>'), USUARIO "
                                   "FROM Formarecebe WHERE ID = %1")
                        .arg(id));
    }
    // Walks the whole listing page by page, handing the last row of one page to chequePage as the
    // place where the next begins. The default page of 2 makes even a small listing cross page
    // borders: five cheques come as 2, 2 and 1, and then an empty page ends the loop. A row lost
    // or repeated at a border shows in the IDs.
    QList<qint64> listed(const finance::ChequeListing& l, int page = 2)
    {
        QList<qint64> ids;
        QList<finance::ChequeRow> got = finance::chequePage(db(), l, nullptr, page);
        while (!got.isEmpty()) {
            for (const auto& r : got)
                ids << r.id;
            // A copy, because the list it comes from is replaced by the next page on the following
            // line.
            const finance::ChequeRow last = got.last();
            got = finance::chequePage(db(), l, &last, page);
        }
        return ids;
    }
    void SetUp() override
    {
        // The base fixture is set up first, as the inserts below use its connection. The two
        // accounts are the ones the tests pick, and the member names are there for the reports to
        // print.
        FinanceTest::SetUp();
        for (const char* number : { "11111-1", "22222-2" })
            db::insertRow(db(), QStringLiteral("Conta"), { { QStringLiteral("CONTACORRENTE"), QString::fromLatin1(number) } });
        db::insertRow(db(), QStringLiteral("ALUNOS"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000123") },
                { QStringLiteral("NOME"), QStringLiteral("ANA SOUZA") } });
        db::insertRow(db(), QStringLiteral("ALUNOS"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000200") },
                { QStringLiteral("NOME"), QStringLiteral("BRUNO LIMA") } });
    }
};

// Toggling depends on whether the row holds exactly X. NULL, an empty string and Y all become X,
// with the chosen account if there is one. X is taken off together with its account, and an
// account chosen at that moment is ignored, as the last case shows with 22222-2.
TEST_F(ChequesTest, TheMarkFollowsTheRowAsItStands)
{
    struct Case {
        QVariant baixa, conta;
        // Without a value no account was picked, and the row's account ends as NULL in those
        // cases.
        std::optional<QString> chosen;
        const char* mark;
        const char* account;
    };
    const QString none = QStringLiteral("<null>");
    const Case cases[] = {
        { QVariant(), QVariant(), std::nullopt, "X", "<null>" },
        // Taken off: emptied, which the database keeps as NULL.
        { QStringLiteral("X"), QStringLiteral("11111-1"), std::nullopt, "<null>", "<null>" },
        { QStringLiteral("Y"), QVariant(), std::nullopt, "X", "<null>" },
        { QString(), QVariant(), QStringLiteral("22222-2"), "X", "22222-2" },
        { QStringLiteral("X"), QStringLiteral("11111-1"), QStringLiteral("22222-2"), "<null>", "<null>" },
    };
    for (const Case& c : cases) {
        Cheque ch;
        ch.baixa = c.baixa;
        ch.conta = c.conta;
        const qint64 id = cheque(ch);
        // Posted as 01, the row must come back with 07, so the toggle also records who made the
        // change.
        ASSERT_EQ(finance::toggleReturnMark(db(), id, c.chosen), db::PostingResult::Committed);
        EXPECT_EQ(markOf(id),
            QStringList { QStringLiteral("%1|%2|07").arg(QString::fromLatin1(c.mark), QString::fromLatin1(c.account)) })
            << c.baixa.toString().toStdString();
    }
    // Read again at the click: another desk's change is what is toggled.
    const qint64 id = cheque({});
    db().exec(QStringLiteral("UPDATE Formarecebe SET BAIXACHEQUE = 'X' WHERE ID = :ID"), { { QStringLiteral(":ID"), id } });
    // The row was posted unmarked and became X behind the caller's back. Had the toggle worked
    // from the earlier state it would have set X again; instead the mark comes off.
    finance::toggleReturnMark(db(), id, std::nullopt);
    EXPECT_EQ(markOf(id), QStringList { QStringLiteral("<null>|<null>|07") });
}

TEST_F(ChequesTest, AFailedMarkKeepsTheRowAndTells)
{
    const qint64 id = cheque({});
    LoggedErrors errors;
    {
        // The refusal lasts for this block alone, so the reads and the last toggle below run
        // without it.
        RefuseWrites refuse(db(), QStringLiteral("Formarecebe"), QStringLiteral("UPDATE"));
        EXPECT_EQ(finance::toggleReturnMark(db(), id, QStringLiteral("11111-1")), db::PostingResult::Failed);
    }
    schemaChanged();
    // USUARIO still being 01 shows that no part of the update stayed, neither the mark nor the
    // account nor the user.
    EXPECT_EQ(markOf(id), QStringList { QStringLiteral("<null>|<null>|01") });
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Gravando na tabela !") });
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Formarecebe"));
    // No row has this ID. An update that finds nothing to change must be reported as a failure,
    // not as a committed mark.
    EXPECT_EQ(finance::toggleReturnMark(db(), id + 1000, std::nullopt), db::PostingResult::Failed);
}

// Posts one cheque for each reason to be listed or left out, then checks both kinds of listing
// against the same rows. The expected lists check the order as well as the content.
TEST_F(ChequesTest, TheGridsListTheirCheques)
{
    const auto june = [](Cheque c) { return c; };
    Cheque plain;
    const qint64 a = cheque(plain);
    Cheque withdrawal;
    withdrawal.operacao = QStringLiteral("SANGRIA");
    const qint64 sangria = cheque(withdrawal);
    Cheque office;
    office.operacao = QStringLiteral("ESCRITÓRIO");
    cheque(office);
    Cheque noOperation;
    // An operation of NULL must not be lost in the comparison that leaves out SANGRIA and
    // ESCRITÓRIO: in SQL, NULL compared with a value is neither true nor false. This cheque is
    // expected in both listings.
    noOperation.operacao = QVariant();
    noOperation.matricula = "0000000200";
    const qint64 nullOp = cheque(noOperation);
    Cheque returned;
    returned.baixa = QStringLiteral("X");
    const qint64 ret = cheque(returned);
    Cheque lateInDay;
    // The period ends at 00:00 of its last day, so a due time of 14:00 on 30 June falls outside
    // it, while the cheque below, due at midnight of that day, is inside.
    lateInDay.due = QDateTime(QDate(2025, 6, 30), QTime(14, 0));
    cheque(lateInDay);
    Cheque lastDay;
    lastDay.due = QDateTime(QDate(2025, 6, 30), QTime(0, 0));
    const qint64 last = cheque(june(lastDay));
    Cheque july;
    july.due = QDateTime(QDate(2025, 7, 1), QTime(0, 0));
    cheque(july);
    Cheque card = plain;
    // Posted as a cheque and then changed to type A, since cheque() writes type C for every row.
    // Neither listing may show it.
    const qint64 cardId = cheque(card);
    db().exec(
        QStringLiteral("UPDATE Formarecebe SET TIPO_RECEBIMENTO = 'A' WHERE ID = :ID"), { { QStringLiteral(":ID"), cardId } });
    // A due date changed in the back office: the return grid still goes by the posted one.
    Cheque moved;
    const qint64 movedId = cheque(moved);
    // DATA_TROCA stays on 10 June. The listing by that column keeps this cheque, and the one by
    // DATA_VENCIMENTO loses it to July.
    db().exec(QStringLiteral("UPDATE Formarecebe SET DATA_VENCIMENTO = :D WHERE ID = :ID"),
        { { QStringLiteral(":D"), QDateTime(QDate(2025, 7, 20), QTime(0, 0)) }, { QStringLiteral(":ID"), movedId } });

    finance::ChequeListing returns { QStringLiteral("DATA_TROCA"), false, false, QDate(2025, 6, 1), QDate(2025, 6, 30) };
    // Ordered by date and then by posting: four cheques of 10 June, then the one of 30 June,
    // although that one was posted before the moved cheque. The cheque already marked X stays
    // listed, so that its mark can be taken off.
    EXPECT_EQ(listed(returns), (QList<qint64> { a, nullOp, ret, movedId, last }));
    finance::ChequeListing observed { QStringLiteral("DATA_VENCIMENTO"), true, true, QDate(2025, 6, 1), QDate(2025, 6, 30) };
    // By member: 0000000123's then 0000000200's.
    EXPECT_EQ(listed(observed), (QList<qint64> { a, last, nullOp }));
    EXPECT_FALSE(listed(returns).contains(sangria));
    ASSERT_TRUE(finance::firstChequeOf(db(), observed, QStringLiteral("0000000200")).has_value());
    // The search keeps to the listing it is given, and a member with no cheque in it gives an
    // empty optional.
    EXPECT_EQ(finance::firstChequeOf(db(), observed, QStringLiteral("0000000200"))->id, nullOp);
    EXPECT_FALSE(finance::firstChequeOf(db(), observed, QStringLiteral("0000000999")).has_value());
}

// Lays out the two cheque reports without their windows. The steps are the query, a report with
// its title, the layout function that fills the report, and layoutRows, which runs the rows
// through it.
class ChequeReportsTest : public ChequesTest {
protected:
    report::Document returnedReport(bool byDue, const QString& matricula = QString(), bool byName = false)
    {
        // The period is fixed to June 2025 and appears twice, as dates for the query and as text
        // for the layout below. Change both together, or the printed period no longer matches the
        // rows.
        db::Query q
            = finance::RELATORIO_CHEQUES_DEVOLVIDOS(db(), byDue, QDate(2025, 6, 1), QDate(2025, 6, 30), matricula, byName);
        report::Report r(finance::returnedChequesTitle(byDue));
        finance::TFRMIMPCHEQUESDEVOLVIDOS(r, byDue, QStringLiteral("01/06/2025"), QStringLiteral("30/06/2025"));
        return *reportwindow::layoutRows(r, q, true);
    }
    report::Document observedReport(bool byDue, const QDate& first, const QDate& last)
    {
        db::Query q = finance::RELATORIO_CHEQUES_OBS(db(), byDue, first, last, 0);
        report::Report r(finance::observedChequesTitle(byDue));
        finance::TFRMREIMPCHEQUESOBS(r, byDue, formatDate(first), formatDate(last));
        return *reportwindow::layoutRows(r, q, true);
    }
};

// Three returned cheques and one that is not. By due date, 10 June has 50 + 25,50 = 75,50 and 12
// June has 10, which makes 85,50 for the period.
TEST_F(ChequeReportsTest, ReturnedChequesByDateWithTheirTotals)
{
    Cheque a;
    a.baixa = QStringLiteral("X");
    a.valor = 50;
    cheque(a);
    // Copied from the first cheque, so it is already marked X; the same goes for the third one
    // below.
    Cheque b = a;
    b.valor = 25.5;
    b.operacao = QStringLiteral("SANGRIA"); // the report keeps withdrawals
    b.matricula = "0000000200";
    cheque(b);
    Cheque c = a;
    c.due = QDateTime(QDate(2025, 6, 12), QTime(0, 0));
    // Moved on 30 May but due on 12 June, so it counts in June by due date and not by movement.
    c.pagto = QDateTime(QDate(2025, 5, 30), QTime(0, 0));
    c.valor = 10;
    cheque(c);
    // Left unmarked with a value of 100. If the report took it in, the total would read 4 and
    // 185,50.
    Cheque notReturned;
    cheque(notReturned);

    const report::Document byDue = returnedReport(true);
    EXPECT_EQ(lineOf(byDue, QStringLiteral("Total da Data :")),
        (QStringList { QStringLiteral("2 R$75,50"), QStringLiteral("1 R$10,00") }));
    EXPECT_EQ(lineOf(byDue, QStringLiteral("Total do Período :")), QStringList { QStringLiteral("3 R$85,50") });
    EXPECT_TRUE(byDue.texts().contains(QStringLiteral("Relatório de Cheques Devolvidos por Data do Vencimento")));
    EXPECT_TRUE(byDue.texts().contains(QStringLiteral("BRUNO LIMA")));
    savePdf(byDue, "87-devolvidos-vencimento.pdf");
    // By movement: the cheque moved in May falls out.
    EXPECT_EQ(lineOf(returnedReport(false), QStringLiteral("Total do Período :")), QStringList { QStringLiteral("2 R$75,50") });
    // Member 0000000123 has the cheques of 50 and 10; the 25,50 belongs to the other member.
    EXPECT_EQ(lineOf(returnedReport(true, QStringLiteral("0000000123")), QStringLiteral("Total do Período :")),
        QStringList { QStringLiteral("2 R$60,00") });
    db().exec(QStringLiteral("DELETE FROM Formarecebe"));
    const report::Document empty = returnedReport(false);
    // With no rows at all the total line is still printed, with a count of 0 and a value of zero.
    EXPECT_EQ(lineOf(empty, QStringLiteral("Total do Período :")), QStringList { QStringLiteral("0 R$0,00") });
}

TEST_F(ChequeReportsTest, AChangedExchangeDateMovesTheChequeButTheMovementLayoutKeepsThePostedDue)
{
    const qint64 id = cheque({});
    Cheque noOperation;
    noOperation.operacao = QVariant();
    cheque(noOperation);
    finance::ChequeEdit edit;
    // The edit's dataTroca ends in the column DATA_VENCIMENTO, not in DATA_TROCA: the listing by
    // DATA_VENCIMENTO below finds the cheque in July.
    edit.dataTroca = QDate(2025, 7, 20);
    edit.obs = QStringLiteral("FACTORY XYZ");
    ASSERT_EQ(finance::saveChequeEdits(db(), { { id, edit } }), db::PostingResult::Committed);
    EXPECT_EQ(rows(QStringLiteral("SELECT VALOR, OBS FROM Formarecebe WHERE ID = %1").arg(id)).value(0).section(u'|', 1),
        QStringLiteral("FACTORY XYZ"));
    finance::ChequeListing observed { QStringLiteral("DATA_VENCIMENTO"), true, true, QDate(2025, 6, 1), QDate(2025, 6, 30) };
    EXPECT_EQ(listed(observed).size(), 1); // only the cheque of no operation stays in June
    observed.first = QDate(2025, 7, 1);
    observed.last = QDate(2025, 7, 31);
    EXPECT_EQ(listed(observed), QList<qint64> { id });
    // The row's vencimento keeps the posted 10 June after DATA_VENCIMENTO has moved to 20 July.
    // The names of the fields and of the columns therefore do not match one to one.
    EXPECT_EQ(finance::chequeRow(db(), id)->vencimento, QDate(2025, 6, 10));
    // The report leaves out the cheque of no operation.
    EXPECT_EQ(lineOf(observedReport(true, QDate(2025, 6, 1), QDate(2025, 6, 30)), QStringLiteral("Total do Período :")),
        QStringList { QStringLiteral("0 R$0,00") });
    EXPECT_EQ(lineOf(observedReport(true, QDate(2025, 7, 1), QDate(2025, 7, 31)), QStringLiteral("Total do Período :")),
        QStringList { QStringLiteral("1 R$100,00") });
    // By movement the period goes by 2 June, the day the cheque was moved, so the changed date
    // does not take it out of June. The due date printed is the posted one.
    const report::Document movement = observedReport(false, QDate(2025, 6, 1), QDate(2025, 6, 30));
    EXPECT_TRUE(movement.texts().contains(QStringLiteral("10/06/2025")));
    EXPECT_FALSE(movement.texts().contains(QStringLiteral("20/07/2025")));
    EXPECT_TRUE(movement.texts().contains(QStringLiteral("FACTORY XYZ")));
    savePdf(movement, "87-observacao-movimento.pdf");
}

// ---------------------------------------------------------------- windows

TEST_F(ChequesTest, TheReturnWindowMarksByDoubleClickAndTakesTheAccount)
{
    const qint64 first = cheque({});
    Cheque other;
    other.matricula = "0000000200";
    // One day after the first cheque, which fixes this one on the second row of the grid.
    other.due = QDateTime(QDate(2025, 6, 11), QTime(0, 0));
    const qint64 second = cheque(other);
    Cheque withdrawal;
    withdrawal.operacao = QStringLiteral("SANGRIA");
    cheque(withdrawal);
    finance::TFRMDEVOLUCAODECHEQUES w(db());
    activate(w);
    settle();
    ASSERT_EQ(focused(), QStringLiteral("Edtmatricula"));
    EXPECT_EQ(w.model()->rowCount(), 2);
    EXPECT_TRUE(w.grid()->isColumnHidden(w.model()->columnOf(ChequeModel::Movimento)));
    // The member search, then the account picked on the row and a double click.
    keys(QStringLiteral("200"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("DBGFORMARECEBE"));
    EXPECT_EQ(w.grid()->currentIndex().row(), 1);
    const QModelIndex account = w.model()->index(1, w.model()->columnOf(ChequeModel::Conta));
    w.model()->setData(account, QStringLiteral("22222-2"), Qt::EditRole);
    // Brings the grid to the cell just edited. It is the row the search had already reached, so no
    // row is left and the account is still unsaved when the mark is toggled, which writes both at
    // once.
    w.grid()->setCurrentIndex(account);
    w.toggleMark();
    EXPECT_EQ(markOf(second), QStringList { QStringLiteral("X|22222-2|07") });
    EXPECT_EQ(w.model()->data(w.model()->index(1, w.model()->columnOf(ChequeModel::Baixa)), Qt::DisplayRole).toString(),
        QStringLiteral("X"));
    // An account chosen and left on its row is written when the row is left.
    w.model()->setData(w.model()->index(0, w.model()->columnOf(ChequeModel::Conta)), QStringLiteral("11111-1"), Qt::EditRole);
    // The account was set while the grid stood on the other row. The grid has to enter row 0
    // first, so that the next line is a real leaving of that row.
    w.grid()->setCurrentIndex(w.model()->index(0, 0));
    w.grid()->setCurrentIndex(w.model()->index(1, 0));
    // Saving an account on its own leaves USUARIO at 01, unlike a toggle, which writes 07.
    EXPECT_EQ(markOf(first), QStringList { QStringLiteral("<null>|11111-1|01") });
    screenshot(w, "87-devolucao.png");
    // An unknown member.
    w.matricula()->setFocus();
    keys(QStringLiteral("999"));
    press(Qt::Key_Return);
    // After a failed search the field is emptied and keeps the focus, ready for another number.
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Nenhum resultado encontrado !") });
    EXPECT_EQ(focused(), QStringLiteral("Edtmatricula"));
    EXPECT_TRUE(w.matricula()->text().isEmpty());
    // By movement date, the period typed: the grid shows "Movimento".
    w.filtro()->setIndex(1);
    EXPECT_FALSE(w.grid()->isColumnHidden(w.model()->columnOf(ChequeModel::Movimento)));
    EXPECT_TRUE(w.grid()->isColumnHidden(w.model()->columnOf(ChequeModel::Vencimento)));
    EXPECT_EQ(w.model()->rowCount(), 2);
    w.period()->lastEdit()->setFocus();
    w.period()->lastEdit()->selectAll();
    // Ends the period on 1 June 2025. Both cheques were moved on 2 June, so the grid becomes
    // empty.
    keys(QStringLiteral("01062025"));
    press(Qt::Key_Return);
    EXPECT_EQ(w.model()->rowCount(), 0);
}

// Another desk holds the cheques: Cancela in the wait, pressed once read, is
// told; the window keeps its place and the account picked, and the mark goes
// through once the other desk lets go.
TEST_F(ChequesTest, CancelaInTheWaitKeepsTheGridsPlace)
{
    Cheque one;
    one.matricula = "0000000200";
    const qint64 id = cheque(one);
    finance::TFRMDEVOLUCAODECHEQUES w(db());
    activate(w);
    settle();
    ASSERT_EQ(w.model()->rowCount(), 1);
    const QModelIndex account = w.model()->index(0, w.model()->columnOf(ChequeModel::Conta));
    // Picked but not yet written, since the row has not been left. The last check depends on this
    // value outliving the cancelled attempt.
    w.model()->setData(account, QStringLiteral("22222-2"), Qt::EditRole);
    w.grid()->setCurrentIndex(account);
    // These limits apply to the test's own connection during the wait and are put back to the
    // defaults below.
    db::setTimeLimits(db(), { 60000, 30000 });
    // The lock needs a second connection, because a connection is not held up by a lock of its
    // own.
    std::unique_ptr<db::Connection> other = openConnection(QStringLiteral("deskB"));
    // Held in an optional so that reset() can end the transaction, and with it the lock, in the
    // middle of the test while the connection stays open.
    std::optional<db::Transaction> holding;
    holding.emplace(*other, QStringLiteral("Formarecebe"));
    db::lockTable(*other, QStringLiteral("Formarecebe"));
    messages().clear();
    QElapsedTimer shown;
    {
        ProgressBoxWatch box(cancelOnceRead(shown));
        w.toggleMark();
        // Without a box the mark did not wait, and the checks below would say nothing about
        // cancelling.
        ASSERT_FALSE(box.seen.isEmpty()) << "no box while the mark waited";
    }
    // The lock has to go before the second toggle, which would otherwise wait again.
    holding.reset();
    db::setTimeLimits(db(), db::defaultTimeLimits());
    // A cancelled wait is told with the same message as a failed write.
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Gravando na tabela !") });
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.grid()->currentIndex(), account);
    const QString unmarked = markOf(id).value(0);
    EXPECT_TRUE(unmarked.startsWith(QStringLiteral("<null>|<null>|"))) << unmarked.toStdString();
    // Nothing is picked again here, so the 22222-2 that gets written is the account chosen before
    // the cancelled attempt.
    w.toggleMark();
    EXPECT_EQ(markOf(id).value(0).section(u'|', 0, 1), QStringLiteral("X|22222-2"));
}

// An account picked in the grid is kept when the window closes before the
// row is left, by Sair or by the close box, its list still open or closed;
// the account's statement then takes the returned cheque.
TEST_F(ChequesTest, TheAccountPickedIsKeptWhenTheWindowClosesAtOnce)
{
    const struct {
        const char* name;
        bool sair;
        bool listOpen;
    } cases[] = { { "Sair, the list open", true, true }, { "Sair, the list closed", true, false },
        { "close box, the list open", false, true }, { "close box, the list closed", false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from an empty table, so the window has exactly one row and the
        // statement one line.
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        messages().clear();
        Cheque returned;
        returned.valor = 480;
        returned.baixa = QStringLiteral("X");
        const qint64 id = cheque(returned);
        auto* w = new finance::TFRMDEVOLUCAODECHEQUES(db());
        w->setAttribute(Qt::WA_DeleteOnClose);
        activate(*w);
        settle();
        ASSERT_EQ(w->model()->rowCount(), 1);
        w->grid()->setFocus();
        w->grid()->setCurrentIndex(w->model()->index(0, w->model()->columnOf(ChequeModel::Conta)));
        // F2 opens the cell's editor and Down moves its list to 11111-1. Return would close the
        // list, and leaving it out is the case where the window closes with the list still open.
        press(Qt::Key_F2);
        press(Qt::Key_Down);
        if (!c.listOpen)
            press(Qt::Key_Return);
        // Turns null when the window is destroyed, which makes the check below possible without
        // touching the plain pointer.
        const QPointer<QWidget> alive(w);
        if (c.sair)
            click(*w, "BBNRETORNA");
        else
            w->close();
        settle();
        EXPECT_FALSE(alive);
        EXPECT_EQ(markOf(id), QStringList { QStringLiteral("X|11111-1|01") });
        // The returned cheque of 480 must appear as a single D line on the account, and it brings
        // the balance before 1 July to -480.
        const finance::Statement st
            = finance::RELATORIO_CONTA_CORRENTE(db(), QStringLiteral("11111-1"), QDate(2025, 6, 1), QDate(2025, 6, 30));
        ASSERT_EQ(st.lines.size(), 1);
        EXPECT_EQ(st.lines.at(0).tipo, u'D');
        EXPECT_EQ(st.lines.at(0).valor, Money::fromReais(480));
        EXPECT_EQ(finance::accountBalanceBefore(db(), QStringLiteral("11111-1"), QDate(2025, 7, 1)), Money::fromReais(-480));
        EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'/').toStdString();
    }
}

TEST_F(ChequesTest, TheObservationWindowWritesTheEditsAtSairOrOnLeavingTheRow)
{
    qint64 first = 0;
    qint64 second = 0;
    auto* w = observationWindow(first, second);
    ASSERT_EQ(w->model()->rowCount(), 2);
    // Typed into the grid: the value on the first row, then down to the next.
    w->grid()->setFocus();
    w->grid()->setCurrentIndex(w->model()->index(0, w->model()->columnOf(ChequeModel::Valor)));
    // The first key opens the cell's editor and is already its first digit; with the second call
    // the cell reads 120,50.
    keys(QStringLiteral("1"));
    keys(QStringLiteral("20,50"));
    press(Qt::Key_Return);
    // Return ends the editing of the cell, and Down leaves the row, which is what writes the
    // value.
    press(Qt::Key_Down);
    EXPECT_EQ(rows(QStringLiteral("SELECT VALOR FROM Formarecebe WHERE ID = %1").arg(first)).value(0).toDouble(), 120.5);
    // The second row's date and observation stay pending until Sair.
    w->model()->setData(
        w->model()->index(1, w->model()->columnOf(ChequeModel::DataTroca)), QStringLiteral("20/07/2025"), Qt::EditRole);
    w->model()->setData(
        w->model()->index(1, w->model()->columnOf(ChequeModel::Obs)), QStringLiteral("PASSADO AO FACTORY"), Qt::EditRole);
    screenshot(*w, "87-observacao.png");
    // Meanwhile another desk marks the second cheque returned: Sair must not undo it.
    db().exec(QStringLiteral("UPDATE Formarecebe SET BAIXACHEQUE = 'X' WHERE ID = :ID"), { { QStringLiteral(":ID"), second } });
    const QPointer<QWidget> alive(w);
    click(*w, "BBNRETORNA");
    settle();
    EXPECT_FALSE(alive);
    // The mark set in the meantime survives beside the new observation, so the save does not write
    // back the mark as it was loaded.
    EXPECT_EQ(rows(QStringLiteral("SELECT BAIXACHEQUE, OBS FROM Formarecebe WHERE ID = %1").arg(second)),
        QStringList { QStringLiteral("X|PASSADO AO FACTORY") });
    // The date typed into the DataTroca column is stored in DATA_VENCIMENTO.
    EXPECT_EQ(db::dateFromDatabase(value(QStringLiteral("SELECT DATA_VENCIMENTO FROM Formarecebe WHERE ID = %1").arg(second))),
        QDate(2025, 7, 20));
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'/').toStdString();
}

TEST_F(ChequesTest, AFailureAtSairRollsEveryPendingEditBack)
{
    qint64 first = 0;
    qint64 second = 0;
    auto* w = observationWindow(first, second);
    // Both edits go through the model without moving the grid, so no row is left and both are
    // still pending at the save.
    w->model()->setData(w->model()->index(0, w->model()->columnOf(ChequeModel::Obs)), QStringLiteral("UM"), Qt::EditRole);
    w->model()->setData(w->model()->index(1, w->model()->columnOf(ChequeModel::Obs)), QStringLiteral("DOIS"), Qt::EditRole);
    LoggedErrors errors;
    {
        // Refuses the second cheque's update and no other. The first one's can go through, and
        // must then be undone with the rest.
        RefuseWrites refuse(
            db(), QStringLiteral("Formarecebe"), QStringLiteral("UPDATE"), QStringLiteral("NEW.ID = %1").arg(second));
        const QPointer<QWidget> alive(w);
        w->saveAndClose();
        settle();
        // The window closes even though the save failed; the pending edits are given up and the
        // user has been told.
        EXPECT_FALSE(alive);
    }
    schemaChanged();
    EXPECT_EQ(
        rows(QStringLiteral("SELECT COALESCE(OBS, '') FROM Formarecebe WHERE ID IN (%1, %2) ORDER BY ID").arg(first).arg(second)),
        (QStringList { QString(), QString() }));
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Gravando na tabela !") });
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Formarecebe"));
}

TEST_F(ChequesTest, TheReturnedReportWindowLimitsToTheMemberAndClearsIt)
{
    Cheque a;
    a.baixa = QStringLiteral("X");
    cheque(a);
    // Both members have a returned cheque of 100, so the member filter decides between 1 R$100,00
    // and 2 R$200,00.
    Cheque b = a;
    b.matricula = "0000000200";
    cheque(b);
    finance::TFRMRESUBCHEQUESDEVOLVIDOS w(db());
    activate(w);
    // Keeps what is printed in memory. It must exist before the report is run, as the checks below
    // read the job from it.
    report::OutputOverride out;
    ASSERT_EQ(focused(), QStringLiteral("Edtmatricula"));
    keys(QStringLiteral("123"));
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("BBNVIDEO"));
    // Return on the focused button runs the report. Afterwards the member field is empty, so the
    // next report is not limited by accident.
    press(Qt::Key_Return);
    ASSERT_EQ(out->jobs.size(), 1u);
    EXPECT_EQ(lineOf(out->last(), QStringLiteral("Total do Período :")), QStringList { QStringLiteral("1 R$100,00") });
    EXPECT_TRUE(out->last().texts().contains(QStringLiteral("Relatório de Cheques Devolvidos por Data do Movimento")));
    EXPECT_TRUE(w.findChild<QLineEdit*>(QStringLiteral("Edtmatricula"))->text().isEmpty());
    screenshot(w, "87-relatorio-devolvidos.png");
}

} // namespace
} // namespace cheques_dbtest
} // namespace qv::test
