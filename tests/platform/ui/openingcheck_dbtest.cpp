// The opening check of the windows (ABRE_TABELAS) reads a table's first row
// at most: it costs the same on a register of any size.
#include "core/globals.h"
#include "frame/mainwindow.h"
#include "members/memberwindow.h"
#include "members/postalcodepicker.h"
#include "platform/db/statementobserver.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"
#include "settings/settingshub.h"
#include "staff/employeewindow.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include <QRegularExpression>
#include <functional>

// Its own namespace: the folder's test files are compiled together.
namespace openingcheck_dbtest {

using namespace qv;
using qv::test::messages;

namespace {

class OpeningCheck : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().USUARIO_ATUAL = QStringLiteral("99");
        globals().NUMERO_PDR = 1;
    }
    void TearDown() override
    {
        db::setStatementObserver(db(), nullptr);
        DbTest::TearDown();
    }
    // The statements of work that read a whole table to count it.
    QStringList countsOf(const std::function<bool()>& work)
    {
        static const QRegularExpression whole(
            QStringLiteral("^\\s*SELECT\\s+COUNT\\(\\*\\)\\s+FROM\\s+\\w+\\s*$"), QRegularExpression::CaseInsensitiveOption);
        QStringList counts;
        db::setStatementObserver(db(), [&](const QString& sql, const db::Params&) {
            if (whole.match(sql).hasMatch())
                counts << sql;
        });
        EXPECT_TRUE(work());
        db::setStatementObserver(db(), nullptr);
        return counts;
    }
};

TEST_F(OpeningCheck, NoWindowCountsATableToOpenIt)
{
    frame::TFRMSAPRINCIPAL main;
    main.show();
    ASSERT_TRUE(main.FormShow(&db()));
    ui::WindowContext context { main, db() };
    db().exec(QStringLiteral("INSERT INTO Atividades (CODIGO, DESCRICAO) VALUES ('01', 'MUSCULACAO')"));
    db().exec(QStringLiteral("INSERT INTO Mensalidades (CODIGO, DESCRICAO) VALUES ('001', 'MENSAL')"));
    const struct {
        const char* window;
        std::function<bool()> open;
    } cases[] = {
        { "TFRMALUNOS", [&] { return members::TFRMALUNOS(context).ABRE_TABELAS(); } },
        { "TFRMREFUNCIONARIO", [&] { return staff::TFRMREFUNCIONARIO(db()).ABRE_TABELAS(); } },
        { "TFRMALUNOSCEP", [&] { return members::TFRMALUNOSCEP(db(), [](const members::PostalAddress&) {}).ABRE_TABELAS(); } },
        { "TFRMREPARAMETRIZACAODOSISTEMA",
            [&] { return settings::TFRMREPARAMETRIZACAODOSISTEMA(db(), nullptr).ABRE_TABELAS(); } },
    };
    for (const auto& c : cases) {
        messages().clear();
        EXPECT_EQ(countsOf(c.open), QStringList()) << c.window;
        EXPECT_EQ(messages().texts(), QStringList()) << c.window;
    }
}

// A table that cannot be read is told with its detail, and nothing after it is read.
TEST_F(OpeningCheck, TheFirstTableThatCannotBeReadIsTold)
{
    test::LoggedErrors logged;
    EXPECT_FALSE(ui::openTables(db(),
        { { QStringLiteral("Sacvar"), QStringLiteral("Controle") },
            { QStringLiteral("TabelaInexistente"), QStringLiteral("Inexistente") },
            { QStringLiteral("OutraInexistente"), QStringLiteral("Outra") } }));
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(64) });
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Inexistente"));
    EXPECT_EQ(logged.lines().size(), 1);
}

// Tables that are all there are found in one look at the catalogue, none of
// them read; one dropped since is told all the same, and so is a lost
// session: nothing found is kept from one opening to the next.
TEST_F(OpeningCheck, TablesThatAreThereAreFoundInOneLook)
{
    const QList<QPair<QString, QString>> tables = { { QStringLiteral("Sacvar"), QStringLiteral("Controle") },
        { QStringLiteral("Caixa"), QStringLiteral("CAIXA") }, { QStringLiteral("Turma"), QStringLiteral("Turma") } };
    QStringList ran;
    db::setStatementObserver(db(), [&ran](const QString& sql, const db::Params&) { ran << sql; });
    EXPECT_TRUE(ui::openTables(db(), tables));
    db::setStatementObserver(db(), nullptr);
    EXPECT_EQ(ran.size(), 1) << ran.join(u'\n').toStdString();
    EXPECT_EQ(ran.filter(QStringLiteral("FROM Sacvar"), Qt::CaseInsensitive), QStringList());
    EXPECT_EQ(messages().texts(), QStringList());

    db().exec(QStringLiteral("DROP TABLE Turma"));
    {
        test::LoggedErrors logged;
        EXPECT_FALSE(ui::openTables(db(), tables));
        EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(64) });
        EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Turma"));
    }

    messages().clear();
    auto lost = openConnection(QStringLiteral("lost"));
    lost->database().close();
    test::LoggedErrors logged;
    EXPECT_FALSE(ui::openTables(*lost, tables));
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(64) });
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Controle"));
    EXPECT_EQ(logged.lines().size(), 1) << logged.lines().join(u'\n').toStdString();
}

// What a window reads as it opens: the first step that fails is told with its
// detail, "Registro já alocado" after it when asked, and no later step runs.
TEST_F(OpeningCheck, TheFirstStepThatFailsIsToldAndEndsTheOpening)
{
    const struct {
        int failing; // the step that cannot read, -1 for none
        bool recordTaken;
        QStringList told;
        QStringList ran;
    } cases[] = {
        { -1, true, {}, { QStringLiteral("Controle"), QStringLiteral("Caixa"), QStringLiteral("Turma") } },
        { 1, false, { MENSAGENS(64) }, { QStringLiteral("Controle") } },
        { 1, true, { MENSAGENS(64), MENSAGENS(0) }, { QStringLiteral("Controle") } },
        { 0, true, { MENSAGENS(64), MENSAGENS(0) }, {} },
    };
    for (const auto& c : cases) {
        messages().clear();
        test::LoggedErrors logged;
        QStringList ran;
        QList<ui::OpenStep> steps;
        for (const QString& detail : { QStringLiteral("Controle"), QStringLiteral("Caixa"), QStringLiteral("Turma") }) {
            const bool fails = steps.size() == c.failing;
            steps.append({ detail, [this, &ran, detail, fails] {
                              db().scalar(fails ? QStringLiteral("SELECT COUNT(*) FROM TabelaInexistente")
                                                : QStringLiteral("SELECT COUNT(*) FROM Sacvar"));
                              ran << detail;
                          } });
        }
        EXPECT_EQ(ui::openTables(steps, c.recordTaken), c.failing < 0) << c.failing << c.recordTaken;
        EXPECT_EQ(messages().texts(), c.told) << c.failing << c.recordTaken;
        if (c.failing >= 0) {
            EXPECT_EQ(messages().shown().value(0).detail, steps[c.failing].detail);
            EXPECT_EQ(logged.lines().size(), 1);
        }
        EXPECT_EQ(ran, c.ran) << c.failing << c.recordTaken;
    }
}

} // namespace

} // namespace openingcheck_dbtest
