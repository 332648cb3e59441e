/*
 * Tests the operators register and its query window through the controls a user works with, found
 * by object name, and checks the outcome in the window, the messages and the table itself. The
 * fixture opens the register, inserts rows behind its back and reads the codes back with its own
 * query, so a stale grid cannot hide a wrong write. The register tests cover insertion,
 * alteration, deletion, cancelling and writes that fail. The last two cover the choice of a range
 * and the jobs it produces, which report::OutputOverride collects.
 */
#include "catalogue/registers.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace operators_dbtest {

namespace {

// The register pattern, driven by its object names on the operators register.
class Operators : public DbTest {
protected:
    // The base set-up runs first. The branch set here is the one a new operator's row is expected
    // to carry in FILIAL.
    void SetUp() override
    {
        DbTest::SetUp();
        globals().FILIAL_ATUAL = QStringLiteral("01");
    }
    // Hands over a window already shown, owned by the caller. The config comes by value, so a test
    // can pass an altered one, such as the broken hook of the failed write.
    std::unique_ptr<ui::RegisterWindow> open(ui::RegisterConfig config = catalogue::operatorsRegister())
    {
        auto w = std::make_unique<ui::RegisterWindow>(db(), std::move(config));
        w->show();
        return w;
    }
    // Writes straight to the table, past the window's padding and look-up, so the code must be
    // given at full width: "07", not "7". It also plays the part of another station.
    void add(const char* code, const char* name)
    {
        db::insertRow(db(), QStringLiteral("Operadores"),
            { { QStringLiteral("CODIGO"), QString::fromLatin1(code) }, { QStringLiteral("NOME"), QString::fromLatin1(name) } });
    }
    // Reads the table and not the grid, sorted so that the lists compared with it do not depend on
    // the order of insertion.
    QStringList codes()
    {
        db::Query q(db(), QStringLiteral("SELECT CODIGO FROM Operadores ORDER BY CODIGO"));
        q.exec();
        QStringList c;
        while (q.next())
            c << q.text(QStringLiteral("CODIGO"));
        return c;
    }
    // As a member it is constructed before SetUp() writes to globals() and destroyed after the
    // test body, so it spans the changes a test makes there.
    GlobalsOverride state_;
};

// Follows one insertion from button to row. "a7b" loses its letters and becomes "7", which is
// padded to "07"; the accepted code locks its edit, and the name is turned to capitals as it is
// typed. SBSAIR is disabled as long as the insertion is open.
TEST_F(Operators, NewOperatorWithAPaddedCode)
{
    auto w = open();
    click(*w, "SBINCLUIR");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("INCLUSÃO DE OPERADOR"));
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("SBSAIR"))->isEnabled());
    type(*w, "DBEDTCODIGO", QStringLiteral("a7b")); // letters are dropped
    EXPECT_EQ(w->codeEdit()->text(), QStringLiteral("07"));
    EXPECT_FALSE(w->codeEdit()->isEnabled());
    type(*w, "DBEDTNOME", QStringLiteral("carla"));
    EXPECT_EQ(w->edit(QStringLiteral("NOME"))->text(), QStringLiteral("CARLA"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Operadores"));
    EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Browse);
    EXPECT_TRUE(messages().shown().isEmpty());
    db::Query q(db(), QStringLiteral("SELECT * FROM Operadores"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.text(QStringLiteral("CODIGO")), QStringLiteral("07"));
    EXPECT_EQ(q.text(QStringLiteral("NOME")), QStringLiteral("CARLA"));
    EXPECT_EQ(q.text(QStringLiteral("FILIAL")), QStringLiteral("01"));
}

// The padding has to come before the look-up: "7" finds the stored "07" only once it is padded.
// The refusal empties the edit and leaves it enabled for another code.
TEST_F(Operators, DuplicateCodeIsRefused)
{
    add("07", "ANA");
    auto w = open();
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("7"));
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(13) }));
    EXPECT_TRUE(w->codeEdit()->text().isEmpty());
    EXPECT_TRUE(w->codeEdit()->isEnabled());
}

// The look-up finds "05" free, so the clash shows only when the row is written. It must give the
// same message as a duplicate found while typing and keep the insertion open, unlike other failed
// writes, which close the window.
TEST_F(Operators, TwoStationsInsertingTheSameCode)
{
    auto w = open();
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("5"));
    type(*w, "DBEDTNOME", QStringLiteral("PAULO"));
    add("05", "OUTRA ESTACAO"); // between the look-up and Confirma
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(13) }));
    EXPECT_EQ(codes(), (QStringList { QStringLiteral("05") }));
    EXPECT_TRUE(w->isVisible()); // the user may take another code
    EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Insert);
}

TEST_F(Operators, CancelLeavesNoRowAndEmptyTableRefusesAlterAndDelete)
{
    auto w = open();
    click(*w, "SBALTERAR");
    // Both buttons are pressed on the empty table before any check, hence the two messages
    // expected below, one for each refusal.
    click(*w, "SBEXCLUIR");
    ASSERT_EQ(messages().shown().size(), 2);
    for (const auto& m : messages().shown()) {
        EXPECT_EQ(m.text, QStringLiteral("Tabela vazia !"));
        EXPECT_EQ(m.detail, QStringLiteral("Operadores"));
    }
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("3"));
    type(*w, "DBEDTNOME", QStringLiteral("JOAO"));
    click(*w, "BBNCANCELA");
    EXPECT_TRUE(codes().isEmpty());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Operadores"));
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("SBSAIR"))->isEnabled());
}

// Goes through the checks in turn: no code, a code of zeros, then a good code with an empty name.
// The table must still be empty at the end, so no refused Confirma may have written a row.
TEST_F(Operators, ConfirmChecksCodeAndName)
{
    auto w = open();
    click(*w, "SBINCLUIR");
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(11) }));
    messages().clear();
    type(*w, "DBEDTCODIGO", QStringLiteral("00"));
    click(*w, "BBNCONFIRMA");
    // Looks at the last message only, so it holds whether or not typing "00" already raised one of
    // its own.
    EXPECT_EQ(messages().texts().last(), MENSAGENS(11));
    messages().clear();
    w->codeEdit()->clear();
    type(*w, "DBEDTCODIGO", QStringLiteral("12"));
    type(*w, "DBEDTNOME", QString()); // Enter on an empty name
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Nome"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(messages().shown().last().text, MENSAGENS(12));
    EXPECT_TRUE(codes().isEmpty());
}

TEST_F(Operators, AlterKeepsTheCodeAndDeleteAsksNothing)
{
    add("01", "ANA");
    add("12", "BRUNO");
    auto w = open();
    w->setCurrentRow(0);
    click(*w, "SBALTERAR");
    EXPECT_FALSE(w->codeEdit()->isEnabled());
    w->edit(QStringLiteral("NOME"))->setText(QStringLiteral("ANA PAULA"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT NOME FROM Operadores WHERE CODIGO = '01'")).toString(), QStringLiteral("ANA PAULA"));
    EXPECT_EQ(w->rowValue(QStringLiteral("CODIGO")).toString(), QStringLiteral("12")); // the grid stands on the last row

    // The new "05" sorts between "01" and "12", yet the grid is expected on "12": after a posting
    // it stands on the last row by code, not on the one just added.
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("5"));
    type(*w, "DBEDTNOME", QStringLiteral("CAIO"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(w->rowValue(QStringLiteral("CODIGO")).toString(), QStringLiteral("12"));

    w->setCurrentRow(0);
    click(*w, "SBEXCLUIR");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("EXCLUSÃO DE OPERADOR"));
    click(*w, "BBNCANCELA");
    EXPECT_EQ(codes().size(), 3);
    // No row is chosen again after the cancelled deletion. That "01" is the one to go shows that
    // cancelling left the current row where it was.
    click(*w, "SBEXCLUIR");
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(codes(), (QStringList { QStringLiteral("05"), QStringLiteral("12") }));
    EXPECT_TRUE(messages().shown().isEmpty());
}

TEST_F(Operators, FailedWriteRollsBackReportsAndCloses)
{
    add("01", "ANA");
    ui::RegisterConfig broken = catalogue::operatorsRegister();
    // Adds a column the table lacks to the values about to be written, so the window's own checks
    // pass and the statement fails in the database.
    broken.beforeWrite = [](ui::RegisterWindow&, db::Values& v) { v.append({ QStringLiteral("COLUNA_QUE_NAO_EXISTE"), 1 }); };
    auto w = open(broken);
    w->setCurrentRow(0);
    click(*w, "SBALTERAR");
    w->edit(QStringLiteral("NOME"))->setText(QStringLiteral("OUTRO"));
    // Set up just before Confirma, so the single line expected in it belongs to this write.
    qv::test::LoggedErrors logged;
    click(*w, "BBNCONFIRMA");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Gravando na tabela !"));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Operadores"));
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].contains(QStringLiteral("COLUNA_QUE_NAO_EXISTE"), Qt::CaseInsensitive));
    // The closing is checked only after settle(), once the events still pending after the click
    // have had their turn.
    qv::test::settle();
    EXPECT_FALSE(w->isVisible());
    // The table holds a single row, so no WHERE is needed. The old name together with a
    // transaction depth of zero shows that the write was undone and its transaction ended.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NOME FROM Operadores")).toString(), QStringLiteral("ANA"));
    EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_F(Operators, QueryWindowRangeAndListing)
{
    add("01", "ANA");
    add("03", "BRUNO");
    add("05", "CAIO");
    add("12", "DORA");
    report::OutputOverride output;
    globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CENTRAL");
    ui::QueryWindow q(db(), catalogue::operatorsQuery());
    q.show();
    type(q, "EDTCODIGOINICIAL", QStringLiteral("5"));
    EXPECT_EQ(q.firstEdit()->text(), QStringLiteral("05"));
    EXPECT_EQ(q.firstName(), QStringLiteral("CAIO"));
    // "3" becomes "03", which lies before the first code "05". The reversed range is refused and
    // only the last edit is emptied, so the next line can complete the range with "12".
    type(q, "EDTCODIGOFINAL", QStringLiteral("3"));
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(17) }));
    EXPECT_TRUE(q.lastEdit()->text().isEmpty());

    type(q, "EDTCODIGOFINAL", QStringLiteral("12"));
    q.VIDEO_IMPRESSORA(QStringLiteral("V"));
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_TRUE(output->jobs[0].previewed);
    const QString dump = output->last().dump();
    for (const char* text : { "Consulta de Operadores", "ACADEMIA CENTRAL", "Código", "Operador", "CAIO", "DORA" })
        EXPECT_TRUE(dump.contains(QString::fromUtf8(text))) << text;
    // The range 05 to 12 leaves out "03", the row just below its lower end.
    EXPECT_FALSE(dump.contains(QStringLiteral("BRUNO")));
    EXPECT_LT(dump.indexOf(QStringLiteral("CAIO")), dump.indexOf(QStringLiteral("DORA")));
    // The window is back at its start.
    EXPECT_TRUE(q.firstEdit()->text().isEmpty());
    EXPECT_TRUE(q.firstEdit()->isEnabled());

    type(q, "EDTCODIGOINICIAL", QStringLiteral("01"));
    type(q, "EDTCODIGOFINAL", QStringLiteral("01"));
    // "V" gave a job marked as previewed, "I" must give one that is not. Both ends are "01" here,
    // so exactly one of the four rows belongs in the listing.
    q.VIDEO_IMPRESSORA(QStringLiteral("I"));
    ASSERT_EQ(output->jobs.size(), 2u);
    EXPECT_FALSE(output->jobs[1].previewed);
    const QString one = output->last().dump();
    EXPECT_TRUE(one.contains(QStringLiteral("ANA")));
    EXPECT_FALSE(one.contains(QStringLiteral("BRUNO")));

    // Declared before the file, so the file is closed before the directory is removed.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("operadores.pdf"));
    ASSERT_TRUE(report::writePdf(output->last(), pdf));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
}

// Empty edits are filled with the codes they stand for, "02" and "09". A listing empties them
// again, so a second run without typing has no range and must be refused without adding a job.
TEST_F(Operators, QueryWindowEmptyEditsTakeFirstAndLastRows)
{
    add("02", "ANA");
    add("09", "BRUNO");
    report::OutputOverride output;
    ui::QueryWindow q(db(), catalogue::operatorsQuery());
    q.show();
    type(q, "EDTCODIGOINICIAL", QString());
    type(q, "EDTCODIGOFINAL", QString());
    EXPECT_EQ(q.firstEdit()->text(), QStringLiteral("02"));
    EXPECT_EQ(q.lastEdit()->text(), QStringLiteral("09"));
    q.VIDEO_IMPRESSORA(QStringLiteral("V"));
    EXPECT_EQ(output->jobs.size(), 1u);
    q.VIDEO_IMPRESSORA(QStringLiteral("V")); // the edits are empty again after the run
    EXPECT_EQ(messages().texts().last(), MENSAGENS(17));
    EXPECT_EQ(output->jobs.size(), 1u);
}

} // namespace

} // namespace operators_dbtest

} // namespace qv::test
