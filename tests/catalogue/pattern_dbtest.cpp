/*
 * Tests the behaviour that the catalogue's registers and query windows share: rows that vanish,
 * amounts that cannot be stored, tables that cannot be opened, lost connections, captions, grid
 * widths and the enabling of buttons. Some tests loop over the whole catalogue table, others take
 * a few registers that stand for the rest. A second connection plays the other station or ends the
 * desk's session between two steps of the window. The outcome is then read from the messages, the
 * logged errors, the window's state and the database.
 */
#include "registerfixture.h"

#include "platform/db/statementobserver.h"
#include "platform/report/output.h"
#include "support/stalls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTableView>
#include <QTimer>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace pattern_dbtest {

namespace {

// What every register and query window does alike, whichever register it is.
class Pattern : public RegisterTest { };

using Register = catalogue::CatalogueRegister;
// A reference keeps the array type, which std::size needs both in the loop and in the
// static_assert on the captions; a plain auto copy would decay to a pointer.
constexpr const auto& kRegisters = catalogue::kCatalogueRegisters;

// SQL reports no error when an UPDATE or DELETE matches no row, so the missing row itself has to
// count as a failed write. The operators have a padded code as key, the accounts a freely typed
// one, and each is tried in both modes.
TEST_F(Pattern, AlterOrDeleteOfARowAnotherStationDeletedMeanwhileFails)
{
    struct Case {
        ui::RegisterConfig (*window)();
        const char* row;
        const char* key; // WHERE clause of the row
        const char* mode;
    };
    const Case cases[] = {
        { catalogue::operatorsRegister, "INSERT INTO Operadores (CODIGO, NOME) VALUES ('01', 'ANA')", "CODIGO = '01'",
            "SBALTERAR" },
        { catalogue::operatorsRegister, "INSERT INTO Operadores (CODIGO, NOME) VALUES ('01', 'ANA')", "CODIGO = '01'",
            "SBEXCLUIR" },
        // A key typed freely is written in the alteration too.
        { catalogue::accountsRegister,
            "INSERT INTO Conta (CONTACORRENTE, NUMEROBANCO, NOMEBANCO, AGENCIA) VALUES ('1234', '341', 'ITAU', '0650')",
            "CONTACORRENTE = '1234'", "SBALTERAR" },
        { catalogue::accountsRegister,
            "INSERT INTO Conta (CONTACORRENTE, NUMEROBANCO, NOMEBANCO, AGENCIA) VALUES ('1234', '341', 'ITAU', '0650')",
            "CONTACORRENTE = '1234'", "SBEXCLUIR" },
    };
    for (const Case& c : cases) {
        const ui::RegisterConfig config = c.window();
        SCOPED_TRACE(config.windowClass.toStdString() + " " + c.mode);
        // Inserted anew in each pass, because the pass before ended with the row deleted.
        db().exec(QString::fromUtf8(c.row));
        messages().clear();
        auto w = open(config);
        w->setCurrentRow(0);
        click(*w, c.mode);
        // Makes sure the window had accepted the row before it disappears; otherwise Confirma
        // would be tested in the wrong state.
        ASSERT_NE(w->mode(), ui::RegisterWindow::Mode::Browse);
        // Runs on a connection of its own while the window is already in its mode, so the window
        // still shows a row that is gone.
        openConnection()->exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(config.table, QString::fromUtf8(c.key)));
        click(*w, "BBNCONFIRMA");
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Gravando na tabela !"));
        EXPECT_EQ(messages().shown()[0].detail, config.title);
        qv::test::settle();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(db().transactionDepth(), 0);
        // An invalid value means no row was found: the failed alteration must not bring the
        // deleted row back.
        EXPECT_FALSE(value(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(config.table, QString::fromUtf8(c.key))).isValid());
    }
}

// Two of the amounts are too large and one, "1,2,3", has two decimal commas and is no number. The
// refusal must come before anything is written, keep the alteration open and put the focus on the
// amount.
TEST_F(Pattern, AmountThatIsNoNumberOrDoesNotFitIsRefusedAtConfirma)
{
    struct Case {
        ui::RegisterConfig (*window)();
        const char* row;
        const char* typed;
    };
    const Case cases[] = {
        // required and optional money fields alike
        { catalogue::activitiesRegister, "INSERT INTO Atividades (CODIGO, DESCRICAO, VALOR) VALUES ('01', 'NATACAO', 50)",
            "999.999.999.999.999,99" },
        { catalogue::activitiesRegister, "INSERT INTO Atividades (CODIGO, DESCRICAO, VALOR) VALUES ('01', 'NATACAO', 50)",
            "1,2,3" },
        { catalogue::otherItemsRegister, "INSERT INTO Outros (CODIGO, DESCRICAO, VALOR) VALUES ('001', 'TAXA', 50)",
            "99999999999999999999" },
    };
    qv::GlobalsOverride state;
    globals().CONTROLE_MODALIDADE_DINAMICA = QStringLiteral("Sim"); // activities show their price
    for (const Case& c : cases) {
        const ui::RegisterConfig config = c.window();
        SCOPED_TRACE(config.windowClass.toStdString() + " " + c.typed);
        // Two cases use the same activity code, and the final SELECT has no WHERE, so the table
        // may hold only the row of the current case.
        db().exec(QStringLiteral("DELETE FROM %1").arg(config.table));
        db().exec(QString::fromUtf8(c.row));
        auto w = open(config);
        w->setCurrentRow(0);
        click(*w, "SBALTERAR");
        put(*w, "DBEDTVALOR", QString::fromUtf8(c.typed));
        // Drops whatever came up while the amount was entered, so the single message counted below
        // is Confirma's.
        messages().clear();
        click(*w, "BBNCONFIRMA");
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, MENSAGENS(12));
        EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Valor"));
        EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Edit);
        // QWidget::focusWidget() gives the child that last took the focus within this window, so
        // the check does not depend on the window being active on the desktop.
        EXPECT_EQ(w->focusWidget(), w->edit(QStringLiteral("VALOR")));
        EXPECT_EQ(Money::fromVariant(value(QStringLiteral("SELECT VALOR FROM %1").arg(config.table))), Money::fromReais(50));
    }
}

// Swaps the table name in a copy of the config and leaves the rest of the register as it is. The
// first message is MENSAGENS(64) with the register's title as detail; MENSAGENS(0) follows except
// for the two quiet windows.
TEST_F(Pattern, TableThatCannotBeOpenedClosesTheWindow)
{
    // The current accounts and the agreements close without "Registro já alocado".
    const QStringList quiet { QStringLiteral("TFRMCONTACORRENTE"), QStringLiteral("TFRMCONVENIO") };
    for (const Register& r : kRegisters) {
        ui::RegisterConfig config = r.window();
        SCOPED_TRACE(config.windowClass.toStdString());
        config.table = QStringLiteral("TABELA_QUE_NAO_EXISTE");
        messages().clear();
        qv::test::LoggedErrors logged;
        auto w = open(config);
        QStringList expected { MENSAGENS(64) };
        if (!quiet.contains(config.windowClass))
            expected << MENSAGENS(0);
        EXPECT_EQ(messages().texts(), expected);
        ASSERT_FALSE(messages().shown().isEmpty());
        EXPECT_EQ(messages().shown()[0].detail, config.title);
        // The cause is kept for whoever looks into it.
        ASSERT_FALSE(logged.lines().isEmpty());
        // Case is ignored because the name comes back in the database's own wording, and
        // PostgreSQL folds unquoted names to lower case.
        EXPECT_TRUE(logged.lines()[0].contains(QStringLiteral("TABELA_QUE_NAO_EXISTE"), Qt::CaseInsensitive));
        qv::test::settle();
        EXPECT_FALSE(w->isVisible());
    }
}

// The server ends the desk's session while Confirma posts: a failed write,
// its cause logged. Ended while the window waited for Confirma, the session
// is made again for the posting, which is kept.
TEST_F(Pattern, ConnectionLostDuringConfirmaIsAFailedWriteWithItsCauseLogged)
{
    if (engine() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "a server connection is ended from another session";
    db().exec(QStringLiteral("INSERT INTO Operadores (CODIGO, NOME) VALUES ('01', 'ANA')"));
    // Ending a session takes another session to do it from, so this one is kept open through all
    // four passes.
    const auto watching = openConnection();
    // The passes run in this order: alteration and insertion of "02" cut off while posting, then
    // alteration and insertion of "03" with the session ended beforehand. Each opens a new window,
    // so each also shows that the desk can work again after the loss before it.
    for (const bool whilePosting : { true, false }) {
        for (const char* mode : { "SBALTERAR", "SBINCLUIR" }) {
            SCOPED_TRACE(std::string(mode) + (whilePosting ? " while it posts" : " before Confirma"));
            auto w = open(catalogue::operatorsRegister());
            w->setCurrentRow(0);
            click(*w, mode);
            const bool including = QString::fromLatin1(mode) == QLatin1String("SBINCLUIR");
            if (including) {
                // The two insertions use different codes, so the final counts tell which of them
                // was kept.
                type(*w, "DBEDTCODIGO", whilePosting ? QStringLiteral("02") : QStringLiteral("03"));
                type(*w, "DBEDTNOME", QStringLiteral("BIA"));
            }
            bool ended = false;
            const auto end = [&] { ended = qv::test::endSession(db(), *watching); };
            if (whilePosting)
                db::setStatementObserver(db(), [&](const QString& sql, const db::Params&) {
                    // Only the posting statement triggers the cut, not the reads around it, and
                    // the flag keeps it from happening a second time. The alteration changes no
                    // field, yet it too must send such a statement, or ended stays false.
                    if (!ended && (sql.startsWith(QLatin1String("UPDATE")) || sql.startsWith(QLatin1String("INSERT"))))
                        end();
                });
            else
                end();
            messages().clear();
            qv::test::LoggedErrors logged;
            click(*w, "BBNCONFIRMA");
            // Taken off right after the click, because the observer refers to locals of this pass.
            // It stands before the first ASSERT, so an early return cannot leave it behind on the
            // connection.
            db::setStatementObserver(db(), {});
            ASSERT_TRUE(ended);
            if (!whilePosting) {
                EXPECT_EQ(messages().texts(), QStringList());
                continue;
            }
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Gravando na tabela !"));
            ASSERT_FALSE(logged.lines().isEmpty());
            // Only the presence of a cause is checked, not its wording.
            EXPECT_FALSE(logged.lines()[0].trimmed().isEmpty());
            qv::test::settle();
            EXPECT_FALSE(w->isVisible());
        }
    }
    // Only what was posted on a session made again is kept: 03, not 02.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Operadores")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Operadores WHERE CODIGO = '02'")).toInt(), 0);
}

// Unlike the registers, the query window is checked only for telling and logging the failure, with
// a single message and a single line.
TEST_F(Pattern, QueryWindowOverATableThatCannotBeReadTellsAndLogsIt)
{
    ui::QueryConfig config = catalogue::operatorsQuery();
    config.table = QStringLiteral("TABELA_QUE_NAO_EXISTE");
    // In place before the window is built, so the failure is caught whether the table is first
    // read by the constructor or by show().
    qv::test::LoggedErrors logged;
    ui::QueryWindow q(db(), config);
    q.show();
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(64) });
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].contains(QStringLiteral("TABELA_QUE_NAO_EXISTE"), Qt::CaseInsensitive));
}

TEST_F(Pattern, QueryWindowListsNothingBeforeARangeIsChosen)
{
    report::OutputOverride output;
    for (const Register& r : kRegisters) {
        ui::QueryWindow q(db(), r.query());
        SCOPED_TRACE(q.config().windowClass.toStdString());
        q.show();
        auto* video = q.findChild<QAbstractButton*>(QStringLiteral("BBNVIDEO"));
        auto* print = q.findChild<QAbstractButton*>(QStringLiteral("BBNIMPRIME"));
        ASSERT_NE(video, nullptr);
        ASSERT_NE(print, nullptr);
        EXPECT_FALSE(video->isEnabled());
        EXPECT_FALSE(print->isEnabled());
        EXPECT_FALSE(q.lastEdit()->isEnabled());
        EXPECT_TRUE(q.firstEdit()->isEnabled());
        // A disabled button ignores the click, so no job may appear. The count after the loop
        // covers the windows of the whole catalogue at once.
        click(q, "BBNVIDEO");
        click(q, "BBNIMPRIME");
    }
    EXPECT_TRUE(output->jobs.empty());
}

TEST_F(Pattern, CaptionOfEachState)
{
    // The products need a group and the card operators an account to be used at all.
    db().exec(QStringLiteral("INSERT INTO Grupo (GRUPO, DESCRICAO) VALUES ('01', 'CANTINA')"));
    db().exec(QStringLiteral("INSERT INTO Conta (CONTACORRENTE, NOMEBANCO) VALUES ('1', 'ITAU')"));
    struct Captions {
        const char* opening;
        const char* afterCancela;
        const char* afterQuery; // however the query window is left
    };
    // Paired with kRegisters by index, so the order must follow that table; the static_assert
    // below catches a different length but not a different order. The three captions can all
    // differ: the cards open as "Cartões", go to "Cartões de Crédito" after Cancela and to
    // "Cartão" after the query.
    const Captions captions[] = {
        { "Operadores", "Operadores", "Operadores" },
        { "Atividades", "Atividades", "Atividades" },
        { "Mensalidade", "Mensalidades", "Mensalidades" },
        { "Planos", "Planos", "Planos" },
        { "Contas Corrente", "Conta Corrente", "Conta Corrente" },
        { "Produtos", "Produtos", "Produtos" },
        { "Eventos", "Eventos", "Eventos" },
        { "Grupos", "Grupos", "Grupos" },
        { "Cartões", "Cartões de Crédito", "Cartão" },
        { "Fornecedores", "Fornecedores", "Fornecedor" },
        { "Turmas", "Turmas", "Turmas" },
        { "Convênios", "Convênio", "CONVENIO" },
        { "Outros Recebimentos", "Outros Recebimentos", "Outros Recebimentos" },
    };
    static_assert(std::size(captions) == std::size(kRegisters));
    for (size_t i = 0; i < std::size(kRegisters); ++i) {
        ui::RegisterConfig config = kRegisters[i].window();
        SCOPED_TRACE(config.windowClass.toStdString());
        const auto query = kRegisters[i].query;
        // The query is captured by value because the callback is kept in the config and called
        // later, when Consultar is clicked.
        config.queryWindow = [this, query](ui::RegisterWindow& w) { return new ui::QueryWindow(db(), query(), &w); };
        auto w = open(config);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(captions[i].opening));
        click(*w, "SBINCLUIR");
        EXPECT_EQ(w->windowTitle(), config.captionInsert);
        click(*w, "BBNCANCELA");
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(captions[i].afterCancela));
        // Left with Esc instead of "Retorna".
        QTimer::singleShot(0, [&] {
            QWidget* q = QApplication::activeModalWidget();
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(w->windowTitle(), config.captionQuery);
            QTest::keyClick(q, Qt::Key_Escape);
        });
        click(*w, "SBCONSULTAR");
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(captions[i].afterQuery));
    }
}

// The rows have long descriptions on purpose, so a column left at a default width would be too
// narrow for them.
TEST_F(Pattern, GridsShowWholeTextsAndAmountsToTheRight)
{
    db().exec(QStringLiteral("INSERT INTO Mensalidades (CODIGO, DESCRICAO, NUMERO, VALOR) "
                             "VALUES ('001', 'MENSAL 2 ATIVIDADES NATACAO E MUSCULACAO', 2, 180)"));
    db().exec(QStringLiteral("INSERT INTO Convenio (CODIGO, DESCRICAO, DESCONTO) VALUES ('98', 'SEM CONVÊNIO GERAL', 0)"));
    db().exec(QStringLiteral("INSERT INTO Grupo (GRUPO, DESCRICAO) VALUES ('01', 'CANTINA')"));
    db().exec(QStringLiteral("INSERT INTO Produtos (CODIGO, DESCRICAO, GRUPO, PRECO_VENDA) "
                             "VALUES ('7891234567890', 'AGUA MINERAL SEM GAS 500 ML', '01', 1234.5)"));
    // Each column at least as wide as what it shows.
    const auto whole = [](QTableView* grid) {
        ASSERT_NE(grid, nullptr);
        // Without a row there would be no cell text to measure, and the widths would prove
        // nothing.
        ASSERT_GT(grid->model()->rowCount(), 0);
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (!grid->isColumnHidden(c)) {
                // QTableView declares sizeHintForColumn() protected, while QAbstractItemView has
                // it public. The cast only opens the access; the call is virtual and still runs
                // the table view's version.
                EXPECT_GE(grid->columnWidth(c), static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c))
                    << grid->objectName().toStdString() << " column " << c;
            }
        }
    };
    for (ui::RegisterConfig (*window)() :
        { catalogue::feeTypesRegister, catalogue::agreementsRegister, catalogue::productsRegister }) {
        auto w = open(window());
        whole(w->grid());
    }
    ui::QueryWindow q(db(), catalogue::productsQuery());
    q.show();
    auto* grid = q.findChild<QTableView*>(QStringLiteral("DBGCONSULTAPRODUTOS"));
    whole(grid);
    // Column 2 of the products grid is the price: 1234.5 must be shown as 1.234,50 and to the
    // right, while the description in column 1 must not be.
    const QModelIndex price = grid->model()->index(0, 2);
    EXPECT_EQ(price.data().toString(), QStringLiteral("1.234,50"));
    EXPECT_TRUE(Qt::Alignment(price.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight);
    EXPECT_FALSE(Qt::Alignment(grid->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight);
}

TEST_F(Pattern, QueryButtonsComeWithTheRangeAndStayAfterAListing)
{
    insert(QStringLiteral("Operadores"),
        { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("NOME"), QStringLiteral("ANA") } });
    report::OutputOverride output;
    ui::QueryWindow q(db(), catalogue::operatorsQuery());
    q.show();
    // An empty first code is taken as the first row, which is enough to open the last edit but not
    // the buttons; those wait until the range is complete.
    type(q, "EDTCODIGOINICIAL", QString());
    EXPECT_TRUE(q.lastEdit()->isEnabled());
    EXPECT_FALSE(q.findChild<QAbstractButton*>(QStringLiteral("BBNVIDEO"))->isEnabled());
    type(q, "EDTCODIGOFINAL", QString());
    click(q, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    // After a listing both buttons are enabled again: a click with no range is told.
    click(q, "BBNIMPRIME");
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(17) }));
    EXPECT_EQ(output->jobs.size(), 1u);
}

} // namespace

} // namespace pattern_dbtest

} // namespace qv::test
