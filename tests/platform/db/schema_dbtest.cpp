/*
 * Runs the schema code against the fixture's connection: the tables and first rows a new database
 * has, what ensureSchema leaves behind when it runs again, when a seed fails or when an index
 * cannot be built, and how a stamped version is confirmed or found out of date. The fixture's
 * tests share db(); those that need tables of their own hand ensureSchema a SchemaRegistry built
 * on the spot. The last two tests use no connection: they compare the text made from declarations
 * and the parsing of column types.
 */
#include "platform/db/rows.h"
#include "platform/db/schema.h"
#include "platform/db/statementobserver.h"
#include "platform/db/transaction.h"
#include "support/dbfixture.h"

#include <functional>

// Its own namespace: the folder's test files are compiled together.
namespace schema_dbtest {

using namespace qv::db;

namespace {

class Schema : public qv::test::DbTest {
protected:
    // The statements the connection ran while work ran.
    QStringList statementsOf(const std::function<void()>& work)
    {
        // The observer writes to this local list by reference, so it is taken off before the list
        // is returned. Each statement is stored with its white space collapsed, which keeps it on
        // one line when a failure prints the list.
        QStringList seen;
        setStatementObserver(db(), [&seen](const QString& sql, const Params&) { seen << sql.simplified(); });
        work();
        setStatementObserver(db(), {});
        return seen;
    }
};

TEST_F(Schema, NewDatabaseHasTheParameterTablesWithOneRowEach)
{
    Connection& c = db();
    for (const char* table : { "Sacvar", "Sacvar2" }) {
        EXPECT_TRUE(c.dialect().tableExists(c, QString::fromLatin1(table))) << table;
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))).toInt(), 1) << table;
    }
    Query s(c, QStringLiteral("SELECT * FROM Sacvar"));
    ASSERT_TRUE(s.first());
    // An exact count: a column added to or taken from Sacvar has to be matched here, as with the
    // 154 of Sacvar2 below.
    EXPECT_EQ(s.record().count(), 121);
    EXPECT_EQ(s.integer(QStringLiteral("TIPO_IMPRESSORA")), 0);
    EXPECT_EQ(s.text(QStringLiteral("MOSTRA_RETAGUARDA")), QStringLiteral("Sim"));
    EXPECT_EQ(s.text(QStringLiteral("IMPRESSORA_ETIQ")), QStringLiteral("Padrão IBM"));

    Query s2(c, QStringLiteral("SELECT * FROM Sacvar2"));
    ASSERT_TRUE(s2.first());
    EXPECT_EQ(s2.record().count(), 154);
    EXPECT_EQ(s2.text(QStringLiteral("FILIAL")), QStringLiteral("01"));
    // The first values of the columns later versions added.
    EXPECT_EQ(s2.text(QStringLiteral("Impressora_80")), QStringLiteral("Sim"));
    EXPECT_EQ(s2.text(QStringLiteral("ENDERECO_LPT")), QStringLiteral("0378"));
    EXPECT_EQ(s2.text(QStringLiteral("IdSMTP_UseTLS")), QStringLiteral("utUseExplicitTLS"));
    EXPECT_EQ(s2.text(QStringLiteral("Dinamica_Perc_Valor")), QStringLiteral("Sim"));
    EXPECT_EQ(s2.text(QStringLiteral("Tipo_Leitor")), QStringLiteral("1"));
    EXPECT_EQ(s2.integer(QStringLiteral("COMUNICADO_HORAS")), 24);
    EXPECT_EQ(s2.money(QStringLiteral("LIMITE_PENDENCIA")), qv::Money::fromReais(10));
    EXPECT_EQ(s2.text(QStringLiteral("MARKETING_DESTRANCAMENTO")), QStringLiteral("Não"));
    // Null and empty text both count as "no value" here.
    EXPECT_TRUE(
        s2.isNull(QStringLiteral("Atividade_Agendamento_Dia")) || s2.text(QStringLiteral("Atividade_Agendamento_Dia")).isEmpty());
}

TEST_F(Schema, EnsuringAgainChangesNothing)
{
    EXPECT_TRUE(ensureSchema(db()).isEmpty());
    // Seeding a second time would make this 2.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Sacvar2")).toInt(), 1);
}

TEST_F(Schema, FailedSeedCreatesNothing)
{
    SchemaRegistry registry;
    registry.add(TableDef(QStringLiteral("NovaA")).col(QStringLiteral("X"), QStringLiteral("int")));
    // The seed names a column NovaB does not have, so its INSERT fails. NovaA has nothing wrong
    // with it: it is there to show that one table's failed seed undoes the other tables of the
    // same call too.
    registry.add(TableDef(QStringLiteral("NovaB")).col(QStringLiteral("X"), QStringLiteral("int")).seed([](Connection& c) {
        c.exec(QStringLiteral("INSERT INTO NovaB (NAO_EXISTE) VALUES (1)"));
    }));
    EXPECT_THROW(ensureSchema(db(), registry), DbError);
    EXPECT_FALSE(db().dialect().tableExists(db(), QStringLiteral("NovaA")));
    EXPECT_FALSE(db().dialect().tableExists(db(), QStringLiteral("NovaB")));
}

TEST_F(Schema, IndexesDeclaredAfterTheTableAreAddedToIt)
{
    // Built afresh at each call, so the two registries differ in their indexes alone.
    auto table = [] {
        return TableDef(QStringLiteral("Idx"))
            .col(QStringLiteral("A"), QStringLiteral("int"))
            .col(QStringLiteral("B"), QStringLiteral("int"));
    };
    SchemaRegistry before;
    before.add(table());
    ensureSchema(db(), before);
    db().exec(QStringLiteral("INSERT INTO Idx (A, B) VALUES (1, 1)"));
    // The rows are (1, 1) and (2, 1): A holds 1 and 2, so a unique index on it can be built, while
    // B holds 1 twice, so a unique index on it cannot.
    db().exec(QStringLiteral("INSERT INTO Idx (A, B) VALUES (2, 1)"));

    SchemaRegistry after;
    after.add(table()
                  .index(QStringLiteral("IX_IDX_A"), { QStringLiteral("A") }, true)
                  .index(QStringLiteral("IX_IDX_B"), { QStringLiteral("B") }, true));
    // The first pass adds IX_IDX_A and leaves IX_IDX_B out. The second finds IX_IDX_A in place and
    // must report IX_IDX_B again, since the rows still repeat B.
    for (int pass = 0; pass < 2; ++pass) {
        QStringList leftOut;
        // The returned list stays empty even on the pass that adds an index; an index that could
        // not be built is told through leftOut only.
        EXPECT_TRUE(ensureSchema(db(), after, &leftOut).isEmpty());
        ASSERT_EQ(leftOut.size(), 1) << pass;
        EXPECT_TRUE(leftOut[0].startsWith(QStringLiteral("IX_IDX_B: "))) << leftOut[0].toStdString();
    }
    // The index that failed must not leave a transaction open on the connection.
    EXPECT_EQ(db().transactionDepth(), 0);
    // A = 1 is taken and B = 9 is new, so only the unique index on A can refuse this row.
    EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO Idx (A, B) VALUES (1, 9)")), DbError);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Idx")).toInt(), 2);
}

TEST_F(Schema, AKeptVersionIsConfirmedByOneStatement)
{
    EXPECT_FALSE(schemaAtVersion(db(), QStringLiteral("v1"))) << "none kept yet";
    schemaChanged();
    stampSchema(db(), QStringLiteral("v1"));
    // Only the check runs inside the observed work, so the count is that of schemaAtVersion alone.
    const QStringList seen = statementsOf([this] { EXPECT_TRUE(schemaAtVersion(db(), QStringLiteral("v1"))); });
    EXPECT_EQ(seen.size(), 1) << seen.join(u'\n').toStdString();
    EXPECT_FALSE(schemaAtVersion(db(), QStringLiteral("v2"))) << "another build's version";
    stampSchema(db(), QStringLiteral("v2"));
    EXPECT_TRUE(schemaAtVersion(db(), QStringLiteral("v2")));
    // Stamping v1 and then v2 leaves one row: the new version takes the place of the old one.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM VersaoEsquema")).toInt(), 1);
}

// Whatever changes the tables, their columns, indexes or triggers after the
// version was kept (a person at the server, another program) is noticed by
// that one statement; a desk's scratch tables are not.
TEST_F(Schema, AChangeToTheCatalogueSinceTheVersionWasKeptIsNoticed)
{
    schemaChanged();
    const bool pg = engine() == Engine::PostgreSQL;
    // The cases run in this order on one database and their changes stay: "a table dropped" needs
    // the Ensaio made by the case before it.
    const struct {
        const char* what;
        QString sql;
        bool noticed;
    } cases[] = {
        { "an index dropped", QStringLiteral("DROP INDEX IX_CONTROLEPDR_PDR"), true },
        { "an index made", QStringLiteral("CREATE INDEX IX_ENSAIO ON Eventos (DESCRICAO)"), true },
        { "a column added", QStringLiteral("ALTER TABLE Eventos ADD COLUMN ENSAIO INTEGER"), true },
        { "a table made", QStringLiteral("CREATE TABLE Ensaio (X INTEGER)"), true },
        { "a table dropped", QStringLiteral("DROP TABLE Ensaio"), true },
        { "a row hook dropped",
            pg ? QStringLiteral("DROP TRIGGER HK_SALDOCONTA_TRANSFCC ON TransfCC")
               : QStringLiteral("DROP TRIGGER HK_SALDOCONTA_TRANSFCC_U"),
            true },
        { "rows written", QStringLiteral("INSERT INTO Eventos (CODIGO, DESCRICAO) VALUES ('77', 'ENSAIO')"), false },
        { "a scratch table", db().dialect().createScratchPrefix() + QStringLiteral("TEMPENSAIO (X INTEGER)"), false },
    };
    for (const auto& c : cases) {
        // Stamped again on each round, so that the case's own statement is the only change since.
        // With a single stamp before the loop, the dropped index would still be noticed in the
        // last two cases, which expect the version to hold.
        stampSchema(db(), QStringLiteral("v"));
        ASSERT_TRUE(schemaAtVersion(db(), QStringLiteral("v"))) << c.what;
        db().exec(c.sql);
        EXPECT_EQ(schemaAtVersion(db(), QStringLiteral("v")), !c.noticed) << c.what;
    }
}

// A database that never kept a version is one to check, inside a transaction too.
TEST_F(Schema, NoVersionKeptIsNoVersionAndTheTransactionGoesOn)
{
    Transaction tx(db());
    EXPECT_FALSE(schemaAtVersion(db(), QStringLiteral("v")));
    // PostgreSQL refuses every statement after a failed one until a rollback, so this read shows
    // that the check left the transaction usable.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Sacvar2")).toInt(), 1);
    tx.commit();
}

TEST(SchemaDeclaration, EveryDeclarationChangesTheText)
{
    const auto table = [] {
        return TableDef(QStringLiteral("Decl"))
            .col(QStringLiteral("A"), QStringLiteral("float"))
            .col(QStringLiteral("B"), QStringLiteral("varchar(10)"));
    };
    // Alvo is in every registry, the base one included, because the row hook below writes to it:
    // that case then differs from the base by its hook alone.
    const auto with = [](const TableDef& t, const std::function<void(SchemaRegistry&)>& more = {}) {
        SchemaRegistry r;
        r.add(TableDef(QStringLiteral("Alvo")).col(QStringLiteral("X"), QStringLiteral("int")));
        r.add(t);
        if (more)
            more(r);
        return r;
    };
    // Made from the engine alone: the text needs no open database.
    const Dialect sqlite(Engine::SQLite);
    const QString base = declarationText(sqlite, with(table()));
    // Were the text to vary between two equal registries, each inequality below would pass without
    // proving anything.
    EXPECT_EQ(declarationText(sqlite, with(table())), base) << "the same declarations, the same text";
    // Each entry departs from the base in one declaration, such as B going from varchar(10) to
    // varchar(20).
    const struct {
        const char* what;
        SchemaRegistry registry;
    } changed[] = {
        { "a column", with(table().col(QStringLiteral("C"), QStringLiteral("int"))) },
        { "a wider column",
            with(TableDef(QStringLiteral("Decl"))
                     .col(QStringLiteral("A"), QStringLiteral("float"))
                     .col(QStringLiteral("B"), QStringLiteral("varchar(20)"))) },
        { "an index", with(table().index(QStringLiteral("IX_DECL_A"), { QStringLiteral("A") })) },
        { "a stored key", with(table().plainKey(QStringLiteral("B_KEY"), QStringLiteral("B"), 10)) },
        { "an index dropped", with(table().dropIndex(QStringLiteral("IX_VELHO"))) },
        { "a row hook",
            with(table(),
                [](SchemaRegistry& r) {
                    r.addHook({ QStringLiteral("HK_DECL"), QStringLiteral("Decl"), QStringLiteral("Alvo"),
                        QStringLiteral("DELETE FROM Alvo") });
                }) },
    };
    for (const auto& c : changed)
        EXPECT_NE(declarationText(sqlite, c.registry), base) << c.what;
    EXPECT_NE(declarationText(Dialect(Engine::PostgreSQL), with(table())), base) << "each engine has its own statements";
}

TEST(SchemaTypes, DeclaredTypesOfTheDataModels)
{
    EXPECT_EQ(parseColumn(QStringLiteral("A"), QStringLiteral("nvarchar(35)")).width, 35);
    EXPECT_TRUE(parseColumn(QStringLiteral("A"), QStringLiteral("nvarchar(35)")).unicode);
    EXPECT_FALSE(parseColumn(QStringLiteral("A"), QStringLiteral("varchar(3)")).unicode);
    EXPECT_EQ(parseColumn(QStringLiteral("A"), QStringLiteral("nvarchar(MAX)")).type, ColumnType::LongText);
    EXPECT_EQ(parseColumn(QStringLiteral("A"), QStringLiteral("money")).type, ColumnType::Money);
    EXPECT_EQ(parseColumn(QStringLiteral("A"), QStringLiteral("datetime")).type, ColumnType::DateTime);
    // A type the parser does not know and a width of zero are both refused by an exception, not
    // replaced by some default.
    EXPECT_THROW(parseColumn(QStringLiteral("A"), QStringLiteral("geography")), std::invalid_argument);
    EXPECT_THROW(parseColumn(QStringLiteral("A"), QStringLiteral("varchar(0)")), std::invalid_argument);
}

} // namespace

} // namespace schema_dbtest
