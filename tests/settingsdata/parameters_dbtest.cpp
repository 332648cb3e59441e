/*
 * Checks the two one-row settings tables, Sacvar and Sacvar2: the values a new database starts
 * with, those an upgrade fills in, how yes/no texts are read, and how a ParameterRow writes its
 * changes. Results are mostly read back with setting() on the fixture's connection rather than
 * from the row object that wrote them, so the comparison is with what the database holds. One
 * table of later columns serves both the new and the upgraded database, which keeps the two sets
 * of starting values equal.
 */
#include "frame/upgrade.h"
#include "platform/db/rows.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "settingsdata/parameterrow.h"
#include "support/dbfixture.h"

// Its own namespace: the folder's test files are compiled together.
namespace parameters_dbtest {

using namespace qv;
using namespace qv::settingsdata;

namespace {

constexpr ParameterTable S = ParameterTable::Sacvar;
constexpr ParameterTable S2 = ParameterTable::Sacvar2;

class Parameters : public test::DbTest {
protected:
    Setting stored(ParameterTable table, const char* column) { return setting(db(), table, QString::fromLatin1(column)); }
};

// The columns later versions added, with the value the upgrade gives every
// older row; a new database starts with the same.
struct Later {
    const char* column;
    // The type held here picks the comparison: an int literal is compared as a number, a quoted
    // one as text.
    QVariant value;
};
// "0378" and "1" are quoted on purpose: as text the leading zero counts, while a bare 10 is
// checked as the number 10.0. A column added here is checked in both the new and the upgraded
// database.
const Later kLaterColumns[] = {
    { "ENDERECO_LPT", "0378" },
    { "ZERA_REPASSE", "Não" },
    { "LIMITE_PENDENCIA", 10 },
    { "MARKETING_AUSENTES", "Não" },
    { "MARKETING_EVASAO", "Não" },
    { "MARKETING_TRANCAMENTO", "Não" },
    { "MARKETING_DESTRANCAMENTO", "Não" },
    { "MARKETING_INADIMPLENTES", "Não" },
    { "MARKETING_FIDELIDADE", "Não" },
    { "FIDELIDADE_MESES", 0 },
    { "AUSENTES_DIAS", 0 },
    { "TRANCAMENTO_DIAS", 0 },
    { "COMUNICADO_HORAS", 24 },
    { "Tec12ouBiometria", "Não" },
    { "IdSMTP_UseTLS", "utUseExplicitTLS" },
    { "Multa_Sabado", "Não" },
    { "Agrupar_Plano", "Não" },
    { "Tipo_Recebimento", "Não" },
    { "Dinamica_Perc_Valor", "Sim" },
    { "Impressora_80", "Sim" },
    { "Tec12USB", "Não" },
    { "GalaxIntAuto", "Não" },
    { "EnvioContrato", "Não" },
    { "MARKETING_AUTOMATICO", "Não" },
    { "Parc_Outros", "Não" },
    { "Verificar_CPF", "Não" },
    { "Tipo_Leitor", "1" },
    { "Inativa_Gympass", 0 },
    { "AgendamentoAulaPortal", "Não" },
    { "Acesso_Agendamento", "Não" },
    { "Controle_Agendamento_Turma", "Não" },
    { "Controle_Agendamento_Dia", "Não" },
};

// Uses EXPECT, so one wrong column does not hide the rest; where tells in the failure text which
// of the two databases was being read.
void expectLaterColumns(db::Connection& c, const char* where)
{
    for (const Later& l : kLaterColumns) {
        const Setting s = setting(c, S2, QString::fromLatin1(l.column));
        if (l.value.typeId() == QMetaType::Int)
            EXPECT_EQ(s.number(), l.value.toDouble()) << where << " " << l.column;
        else
            EXPECT_EQ(s.text(), l.value.toString()) << where << " " << l.column;
    }
}

TEST_F(Parameters, ANewDatabaseHasOneRowEachWithValuesThePagesOffer)
{
    // A setting is looked up by table and column alone, with no key, so a second row would make
    // the answer ambiguous and a missing one would leave nothing to read.
    for (ParameterTable t : { S, S2 })
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tableName(t))).toInt(), 1);

    // Every yes/no setting starts as one of its two values.
    for (ParameterTable t : { S, S2 }) {
        // The columns come from the schema registry, so a yes/no column added there is covered
        // without a change here.
        for (const db::Column& c : db::SchemaRegistry::global().find(tableName(t))->columns()) {
            // "Sim" and "Não" are three characters long, so a text column of width 3 is taken for
            // a yes/no setting. PADRAOTEC12 has that shape too and has to be left out by name.
            if (c.type != db::ColumnType::Text || c.width != 3 || c.name == QLatin1String("PADRAOTEC12"))
                continue;
            const Setting s = setting(db(), t, c.name);
            // Any third text fails both tests, so an empty value or "SIM" is caught here as well.
            EXPECT_TRUE(s.isOn() || s.isNao()) << c.name.toStdString() << " = " << s.text().toStdString();
        }
    }
    // Settings with a list of their own.
    struct Listed {
        ParameterTable table;
        const char* column;
        QStringList values;
    };
    // The starting value must be one of those listed, compared as exact text. A list of one pins
    // the value: ACESSO_TEMPO has to start as "1000".
    const Listed listed[] = {
        { S, "TIPO_ROLETA", { "R", "A", "N" } },
        { S, "ROLETA", { "LPT1", "COM1", "COM2", "NADA" } },
        { S, "BLOQUEIA_AVALIACAO_ACESSO", { "MÉDICA", "FUNCIONAL", "TODAS", "NENHUMA" } },
        { S, "IMPRESSORA_ETIQ", { "Padrão IBM", "Deskjet 500", "Bematech", "40 Colunas" } },
        { S, "ACESSO_TEMPO", { "1000" } },
        { S, "ACESSO_PULSO", { "700" } },
        { S2, "FILIAL", { "01" } },
        { S2, "PORTARECIBO", { "LPT1", "LPT2", "LPT3", "USBX" } },
        { S2, "STOPBIT", { "0", "1" } },
        { S2, "DATABIT", { "7", "8" } },
        { S2, "PARIDADE", { "PAR", "IMPAR", "NADA" } },
        { S2, "VELOCIDADE", { "1200", "2400", "4800", "9600", "19200", "115200" } },
        { S2, "NIVAL_SEGURANCA_BIO", { "1", "2", "3", "4", "5", "6", "7", "8", "9" } },
    };
    for (const Listed& l : listed)
        EXPECT_TRUE(l.values.contains(stored(l.table, l.column).text())) << l.column;

    expectLaterColumns(db(), "new database");
}

TEST_F(Parameters, AnOlderDatabaseGetsTheLaterColumnsWithTheirValues)
{
    schemaChanged();
    {
        db::Transaction tx(db());
        // The table names are fetched once, before the first drop, so the loop does not depend on
        // a catalogue that shrinks under it.
        for (const QString& t : db().dialect().tables(db()))
            db().exec(QStringLiteral("DROP TABLE %1").arg(t));
        tx.commit();
    }
    db::ensureSchema(db(), frame::upgrade::layoutBefore(1));
    // Guards the premise: if the old layout already had the column, the upgrade would have nothing
    // to add and the checks below would prove nothing.
    ASSERT_FALSE(db().dialect().columnExists(db(), QStringLiteral("Sacvar2"), QStringLiteral("Multa_Sabado")));
    // The row goes in before the upgrade and names only FILIAL, so the upgrade has an older row to
    // fill, and a value that it must leave alone.
    db::insertRow(db(), QStringLiteral("Sacvar2"), { { QStringLiteral("FILIAL"), QStringLiteral("01") } });

    const frame::upgrade::Result r = frame::upgrade::run(db());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    expectLaterColumns(db(), "upgraded");
    EXPECT_EQ(stored(S2, "FILIAL").text(), QStringLiteral("01")) << "what the row held stays";
}

// The two questions are not opposites: "SIM", "Nao", an empty text and NULL answer false to both.
// Code that replaces isNao() with !isOn(), or the reverse, changes what happens for such values.
TEST_F(Parameters, OnlySimIsOnAndOnlyNaoIsNao)
{
    struct Case {
        QVariant value;
        bool on;
        bool nao;
    };
    const Case cases[] = {
        { QStringLiteral("Sim"), true, false },
        { QStringLiteral("Não"), false, true },
        { QStringLiteral("SIM"), false, false },
        { QStringLiteral("sim"), false, false },
        { QStringLiteral("Nao"), false, false },
        { QStringLiteral("S"), false, false },
        { QStringLiteral(""), false, false },
        { QVariant(QMetaType::fromType<QString>()), false, false },
    };
    const QString column = QStringLiteral("INATIVA_AUTOMATICAMENTE");
    for (const Case& c : cases) {
        // The value is bound, not written into the SQL, so the last case reaches the column as a
        // real NULL. No WHERE is needed with a single row.
        db().exec(QStringLiteral("UPDATE Sacvar2 SET INATIVA_AUTOMATICAMENTE = :V"), { { QStringLiteral(":V"), c.value } });
        // Opened anew in each round, after the UPDATE, so that it loads the value of this case.
        ParameterRow row(db(), S2);
        row.open();
        // The direct read and the open row must judge the same stored value alike.
        for (const Setting& s : { setting(db(), S2, column), row.setting(column) }) {
            EXPECT_EQ(s.isOn(), c.on) << c.value.toString().toStdString();
            EXPECT_EQ(s.isNao(), c.nao) << c.value.toString().toStdString();
        }
    }
}

TEST_F(Parameters, TwoDesksSavingTheRowKeepEachOthersColumns)
{
    auto other = openConnection();
    ParameterRow mine(db(), S2);
    ParameterRow theirs(*other, S2);
    // Both rows are open before either is posted, so theirs was loaded while FILIAL still had its
    // old value. If post() wrote every column, theirs.post() would put that old value back over
    // "07".
    mine.open();
    theirs.open();
    mine.setValue(QStringLiteral("FILIAL"), QStringLiteral("07"));
    theirs.setValue(QStringLiteral("BACKUP_SISTEMA"), QStringLiteral("Não"));
    mine.post();
    theirs.post();
    EXPECT_EQ(stored(S2, "FILIAL").text(), QStringLiteral("07"));
    EXPECT_EQ(stored(S2, "BACKUP_SISTEMA").text(), QStringLiteral("Não"));

    // A change given up is not written.
    mine.setValue(QStringLiteral("FILIAL"), QStringLiteral("09"));
    // After the cancel, post() has no change left to write, and the row shows the last posted "07"
    // again, not "09".
    mine.cancel();
    mine.post();
    EXPECT_EQ(stored(S2, "FILIAL").text(), QStringLiteral("07"));
    EXPECT_EQ(mine.text(QStringLiteral("FILIAL")), QStringLiteral("07"));
}

TEST_F(Parameters, AWriteThatFindsNoRowFails)
{
    ParameterRow row(db(), S);
    row.open();
    // Deleted through another connection, so the open row has no notice that its record is gone.
    openConnection()->exec(QStringLiteral("DELETE FROM Sacvar"));
    row.post(); // nothing changed, nothing written
    // A pending change makes post() really write. With no row to take it, it must throw, or the
    // user's change would be lost in silence.
    row.setValue(QStringLiteral("FERIADOS"), QStringLiteral("25/12"));
    EXPECT_THROW(row.post(), db::DbError);
    EXPECT_THROW(row.open(), db::DbError) << "a table without its row cannot be opened";
    // The row was open until now; a failed open() leaves it closed rather than showing the values
    // loaded earlier.
    EXPECT_FALSE(row.isOpen());
}

} // namespace

} // namespace parameters_dbtest
