/*
 * Drives the free-statement report at three levels: the text check isReadingStatement, the run by
 * runDynamic, and the window, where a statement goes into Memo1 and BBNRELATORIO is clicked. The
 * fixture puts three receipts into RECEB before a test starts. Tests then judge a run by the
 * messages shown, the print jobs captured in output and the text left in the memo, which together
 * tell a printed report, an empty result and a refusal apart. Where PostgreSQL and SQLite need
 * different statements, the test branches on engine().
 */
#include "reports/dynamicreport.h"
#include "reports/dynamicreportwindow.h"

#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "reports/documenttexts.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/stalls.h"
#include "support/widgets.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace dynamicreport_dbtest {

using namespace qv;
using namespace qv::reports;
using qv::test::messages;

namespace {

class DynamicReportTest : public test::DbTest {
protected:
    // The base SetUp comes first because the inserts go through its db(). Later expectations rest
    // on these rows: three receipts, dated 1 to 3 March 2024, of 100.0 each.
    void SetUp() override
    {
        DbTest::SetUp();
        // Nine zeros and the loop digit make a ten-character number: i = 2 gives 0000000002, which
        // the eight-column test looks for in the detail band.
        for (int i = 1; i <= 3; ++i)
            db::insertRow(db(), QStringLiteral("RECEB"),
                { { QStringLiteral("MATRICULA"), QStringLiteral("000000000%1").arg(i) },
                    { QStringLiteral("MES"), QStringLiteral("03") }, { QStringLiteral("ANO"), QStringLiteral("2024") },
                    { QStringLiteral("DATA"), QDate(2024, 3, i) }, { QStringLiteral("VALOR"), 100.0 } });
    }
    // Counted on the fixture's own connection, so a result other than 3 means that a tested
    // statement changed the table.
    int receipts() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM RECEB")).toInt(); }
    // A table of eight text columns of these lengths.
    void widths(const QString& table, const QList<int>& lengths)
    {
        // The number of columns follows the list. Each value fills its column, so varchar(17)
        // holds seventeen X's and the printed text is as long as the declared length.
        QStringList cols, values;
        for (int i = 0; i < lengths.size(); ++i) {
            cols << QStringLiteral("C%1 varchar(%2)").arg(i + 1).arg(lengths[i]);
            values << QStringLiteral("'%1'").arg(QString(lengths[i], u'X'));
        }
        db().exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, cols.join(u',')));
        db().exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, values.join(u',')));
        schemaChanged();
    }
    // The window works on the fixture's db(), so it must be gone before the fixture is; the tests
    // keep it in a local variable.
    std::unique_ptr<TFRMRELATORIODINAMICO> open()
    {
        auto w = std::make_unique<TFRMRELATORIODINAMICO>(db());
        test::activate(*w);
        return w;
    }
    // setPlainText replaces whatever was there and keeps its case. Callers check messages, jobs
    // and memo straight after the click, so the run has to finish within it.
    void generate(TFRMRELATORIODINAMICO& w, const QString& text)
    {
        w.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->setPlainText(text);
        test::click(w, "BBNRELATORIO");
    }
    static QString memo(TFRMRELATORIODINAMICO& w) { return w.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(); }

    // Jobs add up within one test, so a count that stays the same after a further run shows that
    // nothing was printed. GoogleTest builds a new fixture object for each test, so the next one
    // starts with none.
    report::OutputOverride output;
};

TEST_F(DynamicReportTest, OnlyOneReadingStatementPasses)
{
    // Refused are a leading blank, a second statement even behind a comment, a statement that is
    // no SELECT, and the table usuarios in any of these forms: lower case, quoted, after a comma
    // or with its schema.
    const char* refused[] = { " SELECT 1", "SELECT 1; DELETE FROM RECEB", "select NOME from usuarios",
        "SELECT * FROM \"Usuarios\"", "SELECT R.* FROM RECEB R, USUARIOS U", "DELETE FROM RECEB",
        "SELECT 1 /* ok */; DROP TABLE RECEB", "SELECT * FROM public.usuarios" };
    // The same signs pass where they are not code: a semicolon or the table's name inside a
    // literal or a comment, and a single closing semicolon.
    const char* passed[] = { "SELECT 'a;b' AS T", "SELECT 'usuarios' AS T", "SELECT 1;", "select 1 -- usuarios",
        "SELECT 1; -- the end", "SELECT \"MATRICULA\" FROM RECEB" };
    for (const char* t : refused)
        EXPECT_FALSE(isReadingStatement(QString::fromUtf8(t), engine())) << t;
    for (const char* t : passed)
        EXPECT_TRUE(isReadingStatement(QString::fromUtf8(t), engine())) << t;
    // What PostgreSQL reads otherwise than plain SQL.
    for (const char* t : { "SELECT $$'$$, (SELECT NOME FROM usuarios)", "SELECT E'\\'', (SELECT NOME FROM usuarios) --'",
             "SELECT query_to_xml('select * from usu' || 'arios', true, false, '')", "SELECT * FROM U&\"\\0075suarios\"" })
        EXPECT_FALSE(isReadingStatement(QString::fromUtf8(t), db::Engine::PostgreSQL)) << t;

    auto w = open();
    for (const char* t : refused) {
        // One window serves the whole list, so the messages are cleared each round; otherwise
        // texts() would hold the earlier refusals too.
        messages().clear();
        generate(*w, QString::fromUtf8(t));
        ASSERT_EQ(messages().texts(), QStringList { QStringLiteral("Comando Inválido") }) << t;
        // A refused statement stays in the memo exactly as entered, ready to be corrected.
        EXPECT_EQ(memo(*w), QString::fromUtf8(t));
    }
    EXPECT_EQ(receipts(), 3);
    EXPECT_TRUE(output->jobs.empty());
}

TEST_F(DynamicReportTest, AReportOfTheFirstEightColumns)
{
    auto w = open();
    generate(*w, QStringLiteral("select * from RECEB"));
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_TRUE(output->jobs[0].previewed);
    const report::Document& d = output->last();
    EXPECT_EQ(d.title(), "Relatório Dinâmico");
    EXPECT_EQ(d.orientation(), QPageLayout::Landscape);
    // PostgreSQL folds unquoted column names to lower case, so the heads are brought to capitals
    // before they are compared.
    QStringList heads = test::bandTexts(d, QStringLiteral("columnHeader"));
    for (QString& h : heads)
        h = h.toUpper();
    EXPECT_EQ(heads, QStringList({ "ID", "MATRICULA", "MES", "ANO", "DATA", "VALOR", "OPERADOR", "USUARIO" }));
    EXPECT_TRUE(test::bandTexts(d, QStringLiteral("detail")).contains(QStringLiteral("0000000002")));
    // A printed report empties the memo; the tests use this to tell success from refusal.
    EXPECT_EQ(memo(*w), "");
    test::keepPdf(d, QStringLiteral("dynamic.pdf"));

    // Empty: "Sem dados" and the text goes; an unknown column: the text stays.
    generate(*w, QStringLiteral("SELECT * FROM RECEB WHERE MATRICULA = 'X'"));
    // Messages are not cleared in this test: "Sem dados" is number 0 and the later refusal number
    // 1. value() gives an empty string for a missing entry, so a lacking message fails the check
    // instead of ending the program.
    EXPECT_EQ(messages().texts().value(0), "Sem dados");
    EXPECT_EQ(memo(*w), "");
    test::LoggedErrors logged;
    generate(*w, QStringLiteral("SELECT NADA FROM RECEB"));
    EXPECT_EQ(messages().texts().value(1), "Comando Inválido");
    EXPECT_EQ(logged.lines().size(), 1); // what the database said
    EXPECT_EQ(memo(*w), "SELECT NADA FROM RECEB");
    // Still the one job from the first statement: neither the empty result nor the unknown column
    // added another.
    EXPECT_EQ(output->jobs.size(), 1u);
}

// A column is found by its caption: the first of the name, else the first column.
TEST_F(DynamicReportTest, AColumnFoundByItsCaption)
{
    const DynamicRun run = runDynamic(db(), QStringLiteral("SELECT MATRICULA, MES, ANO, MES FROM RECEB"));
    // The columns are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(run.columns.size(), 4);
    EXPECT_EQ(PosCampo(run.columns, run.columns[2].name), 2);
    // MES stands at positions 1 and 3; asking with the name of column 3 gives 1. An unknown name
    // gives 0, the same answer as a match on the first column, so the result alone does not reveal
    // a miss.
    EXPECT_EQ(PosCampo(run.columns, run.columns[3].name), 1);
    EXPECT_EQ(PosCampo(run.columns, QStringLiteral("NENHUMA")), 0);
}

// A date column prints as the date, on either engine.
TEST_F(DynamicReportTest, DatesPrintAsDates)
{
    // Day 28 cannot be a month, so a swapped day and month would show in the expected 28/02/1988.
    db::insertRow(db(), QStringLiteral("ALUNOS"),
        { { QStringLiteral("MATRICULA"), QStringLiteral("0000000001") }, { QStringLiteral("NOME"), QStringLiteral("ANA") },
            { QStringLiteral("DATA_NASCIMENTO"), QDate(1988, 2, 28) } });
    auto w = open();
    generate(*w, QStringLiteral("select DATA_NASCIMENTO from ALUNOS"));
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_EQ(test::bandTexts(output->last(), QStringLiteral("detail")), QStringList { QStringLiteral("28/02/1988") });
}

// A reading connection that cannot open is "Comando Inválido" as any
// statement's error; the exception log keeps why.
TEST_F(DynamicReportTest, AReadingConnectionThatCannotOpenIsLogged)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("gone.db"));
    // An SQLite file is used whichever engine the fixture runs on. The window is built on this
    // connection, so gone is declared before it and destroyed after it.
    auto gone = db::Connection::open(db::DataLink::sqlite(file), QStringLiteral("gone"), db::CreateIfMissing::Yes);
    TFRMRELATORIODINAMICO w(*gone);
    test::activate(w);
    // The file is removed only once the window is up, so the failure falls in the run and not in
    // the opening of the window.
    ASSERT_TRUE(QFile::remove(file));
    test::LoggedErrors logged;
    // The statement reads no table, so the removed file cannot matter through a missing table,
    // only through the connection.
    generate(w, QStringLiteral("SELECT 1 AS UM"));
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Comando Inválido") });
    EXPECT_EQ(memo(w), "SELECT 1 AS UM");
    EXPECT_EQ(logged.lines().size(), 1);
}

TEST_F(DynamicReportTest, TheReportsConnectionCannotWrite)
{
    auto reading = openReportConnection(link());
    if (engine() == db::Engine::PostgreSQL) {
        auto w = open();
        test::LoggedErrors logged;
        // In PostgreSQL, SELECT with INTO creates a table although it begins like a query. The
        // main connection then confirms that COPIA was not made.
        generate(*w, QStringLiteral("SELECT * INTO COPIA FROM RECEB"));
        EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Comando Inválido") });
        EXPECT_EQ(logged.lines().size(), 1);
        EXPECT_FALSE(db().dialect().tableExists(db(), QStringLiteral("COPIA")));
        // The statement tries to lift the read-only setting of its own transaction while reading;
        // the run must end as Invalid.
        EXPECT_EQ(
            runDynamic(*reading, QStringLiteral("SELECT set_config('transaction_read_only', 'off', true), * FROM RECEB")).outcome,
            DynamicRun::Outcome::Invalid);
    } else {
        EXPECT_THROW(reading->exec(QStringLiteral("DELETE FROM RECEB")), db::DbError);
        // SQLite accepts a quoted string as a table name after FROM, so this form reaches usuarios
        // through what looks like a literal. Here the connection itself has to refuse it.
        EXPECT_THROW(reading->scalar(QStringLiteral("SELECT COUNT(*) FROM 'usuarios'")), db::DbError);
    }
    EXPECT_EQ(receipts(), 3);
    // The refusals above must leave the connection usable for an ordinary report.
    EXPECT_EQ(runDynamic(*reading, QStringLiteral("SELECT COUNT(*) AS N FROM RECEB")).outcome, DynamicRun::Outcome::Report);
}

// The server ends the report's own session: the session made again for its
// next statement cannot write either.
TEST_F(DynamicReportTest, TheReportsConnectionMadeAgainCannotWriteEither)
{
    if (engine() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "only a server ends a session under its desk";
    auto reading = openReportConnection(link());
    // The session is ended from the main connection; without that the next lines would only test
    // the first session again.
    ASSERT_TRUE(test::endSession(*reading, db()));
    // This is the first statement after the end, so it is answered by the new session, which must
    // have the setting too.
    EXPECT_EQ(reading->scalar(QStringLiteral("SHOW default_transaction_read_only")).toString(), QStringLiteral("on"));
    EXPECT_THROW(reading->exec(QStringLiteral("DELETE FROM RECEB")), db::DbError);
    EXPECT_EQ(receipts(), 3);
    EXPECT_EQ(runDynamic(*reading, QStringLiteral("SELECT COUNT(*) AS N FROM RECEB")).outcome, DynamicRun::Outcome::Report);
}

TEST_F(DynamicReportTest, EightColumnsUpToTheWidthOfThePage)
{
    // Seven columns of 17 make 119; with 20 the sum is 139 and is refused, with 19 it is 138 and
    // still prints. The two tables hold the limit from both sides.
    widths(QStringLiteral("LARGO"), { 17, 17, 17, 17, 17, 17, 17, 20 }); // 139
    widths(QStringLiteral("JUSTO"), { 17, 17, 17, 17, 17, 17, 17, 19 }); // 138
    auto w = open();
    generate(*w, QStringLiteral("SELECT * FROM LARGO"));
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Campos Supera o Tamanho da Página") });
    EXPECT_EQ(memo(*w), "SELECT * FROM LARGO");
    generate(*w, QStringLiteral("SELECT * FROM JUSTO"));
    ASSERT_EQ(output->jobs.size(), 1u);
    const report::Document& d = output->last();
    // The right edge of every item is compared with the paper's width; the 0.01 only absorbs
    // rounding in the sums.
    for (const report::Page& p : d.pages())
        for (const report::Item& i : p.items)
            EXPECT_LE(i.rect.right(), d.paperSize().width() + 0.01) << i.text.toStdString();
    // One row of eight columns gives eight texts, so no column was dropped to make the row fit.
    EXPECT_EQ(test::bandTexts(d, QStringLiteral("detail")).size(), 8);
}

TEST_F(DynamicReportTest, TablesToStartFrom)
{
    // These two are created so that their absence from the list proves they are hidden and not
    // merely nonexistent.
    db().exec(QStringLiteral("CREATE TABLE Sequencial1 (X INTEGER)"));
    db().exec(QStringLiteral("CREATE TABLE TempProcessos (X INTEGER)"));
    schemaChanged();
    auto w = open();
    auto* grid = w->findChild<QTableView*>(QStringLiteral("DBGTABELAS"));
    // The cast is unchecked: it holds only while the grid shows a QStandardItemModel directly,
    // without a proxy model between.
    auto* model = static_cast<QStandardItemModel*>(grid->model());
    QStringList names;
    int receb = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        names << model->item(r, 0)->text().toLower();
        if (names.last() == QLatin1String("receb"))
            receb = r;
    }
    for (const char* hidden : { "usuarios", "sacvar", "sacvar2", "sequencial1", "tempprocessos" })
        EXPECT_FALSE(names.contains(QString::fromLatin1(hidden))) << hidden;
    // With receb still -1 the index below would be invalid, so the test stops here.
    ASSERT_GE(receb, 0);
    // Making the row current is what fills DBGCAMPOS with that table's columns, which are read
    // next.
    grid->setCurrentIndex(model->index(receb, 0));
    auto* fields = static_cast<QStandardItemModel*>(w->findChild<QTableView*>(QStringLiteral("DBGCAMPOS"))->model());
    QStringList columns;
    for (int r = 0; r < fields->rowCount(); ++r)
        columns << fields->item(r, 0)->text().toUpper();
    EXPECT_TRUE(columns.contains(QStringLiteral("MATRICULA")));
    EXPECT_TRUE(columns.contains(QStringLiteral("VALOR_CADASTRO")));

    // A double click writes the start of a statement; a keyboard run previews it.
    emit grid->doubleClicked(model->index(receb, 0));
    EXPECT_EQ(memo(*w).toUpper(), "SELECT * FROM RECEB");
    w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->clear();
    w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->setFocus();
    test::keys(QStringLiteral("select matricula, valor from receb"));
    // Typed text turns to capitals, whereas text set by generate() keeps its case.
    EXPECT_EQ(memo(*w), "SELECT MATRICULA, VALOR FROM RECEB");
    const QByteArray folder = qgetenv("QV_SCREENS");
    if (!folder.isEmpty())
        w->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("dynamic-window.png")));
    // At most three Tabs, stopping as soon as the button has the focus. The assertion after the
    // loop keeps Space from being typed into some other control.
    for (int i = 0; i < 3 && test::focused() != QLatin1String("BBNRELATORIO"); ++i)
        test::press(Qt::Key_Tab);
    ASSERT_EQ(test::focused(), "BBNRELATORIO");
    test::press(Qt::Key_Space);
    ASSERT_EQ(output->jobs.size(), 1u);
    // Three receipts of two columns make six texts.
    EXPECT_EQ(test::bandTexts(output->last(), QStringLiteral("detail")).size(), 6);
}

} // namespace

} // namespace dynamicreport_dbtest
