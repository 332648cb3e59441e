#include "platform/db/rows.h"
#include "platform/db/schema.h"
#include "support/dbfixture.h"

// Its own namespace: the folder's test files are compiled together.
namespace schema_dbtest {

using namespace qv::db;

namespace {

class Schema : public qv::test::DbTest { };

TEST_F(Schema, NewDatabaseHasTheParameterTablesWithOneRowEach)
{
    Connection& c = db();
    for (const char* table : { "Sacvar", "Sacvar2" }) {
        EXPECT_TRUE(c.dialect().tableExists(c, QString::fromLatin1(table))) << table;
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))).toInt(), 1) << table;
    }
    Query s(c, QStringLiteral("SELECT * FROM Sacvar"));
    ASSERT_TRUE(s.first());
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
    EXPECT_TRUE(
        s2.isNull(QStringLiteral("Atividade_Agendamento_Dia")) || s2.text(QStringLiteral("Atividade_Agendamento_Dia")).isEmpty());
}

TEST_F(Schema, EnsuringAgainChangesNothing)
{
    EXPECT_TRUE(ensureSchema(db()).isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Sacvar2")).toInt(), 1);
}

TEST_F(Schema, FailedSeedCreatesNothing)
{
    SchemaRegistry registry;
    registry.add(TableDef(QStringLiteral("NovaA")).col(QStringLiteral("X"), QStringLiteral("int")));
    registry.add(TableDef(QStringLiteral("NovaB")).col(QStringLiteral("X"), QStringLiteral("int")).seed([](Connection& c) {
        c.exec(QStringLiteral("INSERT INTO NovaB (NAO_EXISTE) VALUES (1)"));
    }));
    EXPECT_THROW(ensureSchema(db(), registry), DbError);
    EXPECT_FALSE(db().dialect().tableExists(db(), QStringLiteral("NovaA")));
    EXPECT_FALSE(db().dialect().tableExists(db(), QStringLiteral("NovaB")));
}

TEST_F(Schema, IndexesDeclaredAfterTheTableAreAddedToIt)
{
    auto table = [] {
        return TableDef(QStringLiteral("Idx"))
            .col(QStringLiteral("A"), QStringLiteral("int"))
            .col(QStringLiteral("B"), QStringLiteral("int"));
    };
    SchemaRegistry before;
    before.add(table());
    ensureSchema(db(), before);
    db().exec(QStringLiteral("INSERT INTO Idx (A, B) VALUES (1, 1)"));
    db().exec(QStringLiteral("INSERT INTO Idx (A, B) VALUES (2, 1)"));

    SchemaRegistry after;
    after.add(table()
                  .index(QStringLiteral("IX_IDX_A"), { QStringLiteral("A") }, true)
                  .index(QStringLiteral("IX_IDX_B"), { QStringLiteral("B") }, true));
    for (int pass = 0; pass < 2; ++pass) {
        QStringList leftOut;
        EXPECT_TRUE(ensureSchema(db(), after, &leftOut).isEmpty());
        ASSERT_EQ(leftOut.size(), 1) << pass;
        EXPECT_TRUE(leftOut[0].startsWith(QStringLiteral("IX_IDX_B: "))) << leftOut[0].toStdString();
    }
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO Idx (A, B) VALUES (1, 9)")), DbError);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Idx")).toInt(), 2);
}

TEST(SchemaTypes, DeclaredTypesOfTheDataModels)
{
    EXPECT_EQ(parseColumn(QStringLiteral("A"), QStringLiteral("nvarchar(35)")).width, 35);
    EXPECT_TRUE(parseColumn(QStringLiteral("A"), QStringLiteral("nvarchar(35)")).unicode);
    EXPECT_FALSE(parseColumn(QStringLiteral("A"), QStringLiteral("varchar(3)")).unicode);
    EXPECT_EQ(parseColumn(QStringLiteral("A"), QStringLiteral("nvarchar(MAX)")).type, ColumnType::LongText);
    EXPECT_EQ(parseColumn(QStringLiteral("A"), QStringLiteral("money")).type, ColumnType::Money);
    EXPECT_EQ(parseColumn(QStringLiteral("A"), QStringLiteral("datetime")).type, ColumnType::DateTime);
    EXPECT_THROW(parseColumn(QStringLiteral("A"), QStringLiteral("geography")), std::invalid_argument);
    EXPECT_THROW(parseColumn(QStringLiteral("A"), QStringLiteral("varchar(0)")), std::invalid_argument);
}

} // namespace

} // namespace schema_dbtest
