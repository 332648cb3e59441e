#include "platform/db/rows.h"
#include "platform/db/schema.h"
#include "platform/db/statementobserver.h"
#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"
#include "support/dbfixture.h"

#include <QThread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Its own namespace: the folder's test files are compiled together.
namespace connection_dbtest {

using namespace qv::db;
using qv::Money;

namespace {

class Db : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        TableDef t(QStringLiteral("Ensaio"));
        t.col(QStringLiteral("CODIGO"), QStringLiteral("nvarchar(2)"), true)
            .col(QStringLiteral("NOME"), QStringLiteral("nvarchar(10)"))
            .col(QStringLiteral("VALOR"), QStringLiteral("money"))
            .col(QStringLiteral("DATA"), QStringLiteral("datetime"))
            .col(QStringLiteral("DIA"), QStringLiteral("date"))
            .primaryKey({ QStringLiteral("CODIGO") });
        for (const QString& sql : t.createStatements(db().dialect()))
            db().exec(sql);
        SchemaRegistry::global().add(t); // so that writes know the column widths
    }
    void TearDown() override
    {
        SchemaRegistry::global().remove(QStringLiteral("Ensaio"));
        DbTest::TearDown();
    }
    int count(Connection& c) { return c.scalar(QStringLiteral("SELECT COUNT(*) FROM Ensaio")).toInt(); }
    void insert(Connection& c, const QString& code, const QString& name = QStringLiteral("x"))
    {
        insertRow(c, QStringLiteral("Ensaio"), { { QStringLiteral("CODIGO"), code }, { QStringLiteral("NOME"), name } });
    }
};

TEST_F(Db, RolledBackTransactionLeavesNoRow)
{
    {
        Transaction tx(db());
        insert(db(), QStringLiteral("01"));
        EXPECT_EQ(count(db()), 1);
    } // no commit
    EXPECT_EQ(count(db()), 0);

    try {
        Transaction tx(db());
        insert(db(), QStringLiteral("01"));
        insert(db(), QStringLiteral("01")); // duplicate key
        tx.commit();
        FAIL() << "the duplicate was accepted";
    } catch (const DbError&) {
    }
    EXPECT_EQ(count(db()), 0);
    EXPECT_EQ(db().transactionDepth(), 0);

    Transaction tx(db());
    insert(db(), QStringLiteral("02"));
    tx.commit();
    EXPECT_EQ(count(*openConnection()), 1);
}

TEST_F(Db, FailedStatementInsideASavepointLetsTheTransactionGoOn)
{
    Transaction tx(db());
    insert(db(), QStringLiteral("01"));
    QString error;
    EXPECT_FALSE(attempt(
        db(), [&] { insert(db(), QStringLiteral("01")); }, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(attempt(db(), [&] { insert(db(), QStringLiteral("02")); }));
    insert(db(), QStringLiteral("03"));
    tx.commit();
    EXPECT_EQ(count(*openConnection()), 3);
}

TEST_F(Db, NestedTransactionUndoesOnlyItsOwnWork)
{
    Transaction outer(db());
    insert(db(), QStringLiteral("01"));
    {
        Transaction inner(db());
        insert(db(), QStringLiteral("02"));
    }
    {
        Transaction inner(db());
        insert(db(), QStringLiteral("03"));
        inner.commit();
    }
    outer.commit();
    Query q(db(), QStringLiteral("SELECT CODIGO FROM Ensaio ORDER BY CODIGO"));
    q.exec();
    QStringList codes;
    while (q.next())
        codes << q.text(QStringLiteral("CODIGO"));
    EXPECT_EQ(codes, (QStringList { QStringLiteral("01"), QStringLiteral("03") }));
}

TEST_F(Db, CodesAreTexts)
{
    insert(db(), QStringLiteral("07"));
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM Ensaio WHERE CODIGO = :C");
    EXPECT_EQ(db().scalar(sql, { { QStringLiteral(":C"), QStringLiteral("07") } }).toInt(), 1);
    int byNumber = 0;
    try {
        byNumber = db().scalar(sql, { { QStringLiteral(":C"), 7 } }).toInt();
    } catch (const DbError&) {
        byNumber = 0; // an engine may refuse the comparison outright: still no match
    }
    EXPECT_EQ(byNumber, 0);
}

TEST_F(Db, ValuesRoundTripExactly)
{
    const QDateTime when(QDate(2026, 3, 8), QTime(23, 59, 58));
    insertRow(db(), QStringLiteral("Ensaio"),
        { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("NOME"), QStringLiteral("Ação") },
            { QStringLiteral("VALOR"), Money::fromRaw(123456).toVariant() }, { QStringLiteral("DATA"), when },
            { QStringLiteral("DIA"), QDate(2026, 2, 28) } });
    insertRow(db(), QStringLiteral("Ensaio"),
        { { QStringLiteral("CODIGO"), QStringLiteral("02") }, { QStringLiteral("NOME"), QStringLiteral("") },
            { QStringLiteral("VALOR"), QVariant() }, { QStringLiteral("DIA"), QDate() } });

    Query q(db(), QStringLiteral("SELECT * FROM Ensaio WHERE CODIGO = :C"));
    q.bind(QStringLiteral(":C"), QStringLiteral("01"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.money(QStringLiteral("VALOR")).raw(), 123456);
    EXPECT_EQ(q.text(QStringLiteral("NOME")), QStringLiteral("Ação"));
    EXPECT_EQ(q.dateTime(QStringLiteral("DATA")), when);
    EXPECT_EQ(q.date(QStringLiteral("DIA")), QDate(2026, 2, 28));

    // Equality on a date-only column matches a bound date on both engines.
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT CODIGO FROM Ensaio WHERE DIA = :D"), { { QStringLiteral(":D"), QDate(2026, 2, 28) } })
            .toString(),
        QStringLiteral("01"));

    // A cash day kept as midnight is found by a date and by a midnight date-time alike.
    db().exec(QStringLiteral("UPDATE Ensaio SET DATA = :D WHERE CODIGO = '01'"),
        { { QStringLiteral(":D"), QDateTime(QDate(2026, 3, 9), QTime(0, 0)) } });
    for (const QVariant& key : { QVariant(QDate(2026, 3, 9)), QVariant(QDateTime(QDate(2026, 3, 9), QTime(0, 0))) })
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ensaio WHERE DATA = :D"), { { QStringLiteral(":D"), key } }).toInt(),
            1);

    q.bind(QStringLiteral(":C"), QStringLiteral("02"));
    ASSERT_TRUE(q.first());
    EXPECT_FALSE(q.isNull(QStringLiteral("NOME"))); // empty text stays empty
    EXPECT_TRUE(q.isNull(QStringLiteral("VALOR")));
    EXPECT_TRUE(q.isNull(QStringLiteral("DIA"))); // an empty date is NULL
    EXPECT_FALSE(q.date(QStringLiteral("DIA")).isValid());
    EXPECT_EQ(q.money(QStringLiteral("VALOR")), Money());
}

// Stored dates are read by hand in their usual shape: every text reads as the
// "yyyy-MM-dd" format reads it, calendar checks included.
TEST(StoredDates, ReadAsTheirFormatReadsThem)
{
    for (const char* text : { "2026-02-28", "2024-02-29", "2026-02-29", "2026-02-30", "2026-13-01", "2026-00-10", "2026-04-00",
             "2026-04-31", "0000-01-01", "0001-01-01", "9999-12-31", "2026-03-08 23:59:58", "2026-03-08T00:00:00", "2026-3-08",
             "2026/03/08", "2026-03-8", "26-03-08", "abcd-ef-gh", "2026-0a-01", "", "2026" }) {
        const QString s = QString::fromLatin1(text);
        EXPECT_EQ(isoDate(s), QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"))) << text;
    }
}

// Stored date-times likewise: every text reads as the format reads it.
TEST(StoredDates, DateTimesReadAsTheirFormatReadsThem)
{
    for (const char* text :
        { "2026-03-08 23:59:58", "2026-03-08T07:05:09", "2026-03-08 07:05:09.250", "1899-12-30 18:12:30", "2024-02-29 12:00:00",
            "2026-02-29 12:00:00", "2026-03-08 24:00:00", "2026-03-08 23:60:00", "2026-03-08 23:59:60", "2026-03-08 2a:00:00",
            "2026-03-08 23-59-58", "2026-03-08", "2026-03-08 23:59", "abcd-ef-gh ij:kl:mn", "", "2026" }) {
        const QString s = QString::fromLatin1(text);
        QString expected = s.left(19);
        if (expected.size() > 10)
            expected[10] = u' ';
        const QDateTime byFormat = expected.size() == 10 ? QDate::fromString(expected, QStringLiteral("yyyy-MM-dd")).startOfDay()
                                                         : QDateTime::fromString(expected, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        EXPECT_EQ(dateTimeFromDatabase(s), byFormat) << text;
        EXPECT_EQ(timeFromDatabase(s), byFormat.time()) << text;
    }
    const QDateTime driverValue(QDate(2026, 3, 8), QTime(7, 5, 9));
    EXPECT_EQ(timeFromDatabase(driverValue), QTime(7, 5, 9));
    EXPECT_EQ(timeFromDatabase(QTime(7, 5, 9)), QTime(7, 5, 9));
    EXPECT_FALSE(timeFromDatabase(QVariant()).isValid());
}

// A time of day selected alone as "hh:mm:ss" (the access list's hours)
// reads as the format reads it.
TEST(StoredDates, TimesOfDayAloneReadAsTheirFormatReadsThem)
{
    for (const char* text : { "07:05:09", "23:59:59", "00:00:00", "24:00:00", "23:60:00", "23:59:60", "7:05:09", "07-05-09",
             "ab:cd:ef", "07:05:0x" }) {
        const QString s = QString::fromLatin1(text);
        EXPECT_EQ(timeFromDatabase(s), QTime::fromString(s, QStringLiteral("hh:mm:ss"))) << text;
    }
    EXPECT_EQ(timeFromDatabase(QStringLiteral("18:12:30")), QTime(18, 12, 30));
}

// Columns are found by name whatever its case, the first of equal names first.
TEST_F(Db, ColumnsAreFoundByNameInAnyCase)
{
    insert(db(), QStringLiteral("01"), QStringLiteral("Ana"));
    Query q(db(), QStringLiteral("SELECT NOME, CODIGO AS nome, CODIGO, CODIGO AS \"Situação\" FROM Ensaio"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.text(QStringLiteral("nome")), QStringLiteral("Ana"));
    EXPECT_EQ(q.text(QStringLiteral("NOME")), QStringLiteral("Ana"));
    EXPECT_EQ(q.text(QStringLiteral("Codigo")), QStringLiteral("01"));
    EXPECT_EQ(q.text(QStringLiteral("SITUAÇÃO")), QStringLiteral("01"));
    EXPECT_THROW(q.value(QStringLiteral("VALOR")), DbError);
}

TEST_F(Db, SumsOfMoneyStayExact)
{
    for (int i = 0; i < 30; ++i)
        insertRow(db(), QStringLiteral("Ensaio"),
            { { QStringLiteral("CODIGO"), QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) },
                { QStringLiteral("VALOR"), Money::fromRaw(1001).toVariant() } }); // 0,1001
    EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("SELECT SUM(VALOR) FROM Ensaio"))).raw(), 30030);
}

TEST_F(Db, TextsAreCutToTheirColumnWidth)
{
    insert(db(), QStringLiteral("01"), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NOME FROM Ensaio")).toString(), QStringLiteral("ABCDEFGHIJ"));
    updateRows(db(), QStringLiteral("Ensaio"), { { QStringLiteral("NOME"), QStringLiteral("çãoçãoçãoçã") } },
        QStringLiteral("CODIGO = :C"), { { QStringLiteral(":C"), QStringLiteral("01") } });
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NOME FROM Ensaio")).toString(), QStringLiteral("çãoçãoçãoç"));
}

TEST_F(Db, ScratchTablesOfTwoConnectionsDoNotClash)
{
    auto other = openConnection();
    TableDef scratch(QStringLiteral("TempEtiquetas"));
    scratch.col(QStringLiteral("MATRICULA"), QStringLiteral("nvarchar(10)"));
    createScratchTable(db(), scratch);
    createScratchTable(*other, scratch);
    db().exec(QStringLiteral("INSERT INTO TempEtiquetas (MATRICULA) VALUES ('0000000001')"));
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT COUNT(*) FROM TempEtiquetas")).toInt(), 0);
    EXPECT_TRUE(db().dialect().scratchTableExists(db(), QStringLiteral("TempEtiquetas")));
    EXPECT_FALSE(db().dialect().tableExists(db(), QStringLiteral("TempEtiquetas")));

    // Dropping a scratch table never drops a real table of the same name.
    db().exec(QStringLiteral("CREATE TABLE Temporada (X INTEGER)"));
    dropScratchTable(db(), QStringLiteral("Temporada"));
    EXPECT_TRUE(db().dialect().tableExists(db(), QStringLiteral("Temporada")));
    dropScratchTable(db(), QStringLiteral("TempEtiquetas"));
    EXPECT_FALSE(db().dialect().scratchTableExists(db(), QStringLiteral("TempEtiquetas")));
    EXPECT_TRUE(other->dialect().scratchTableExists(*other, QStringLiteral("TempEtiquetas")));
}

TEST_F(Db, DialectFragments)
{
    const Dialect& d = db().dialect();
    insertRow(db(), QStringLiteral("Ensaio"),
        { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("NOME"), QStringLiteral("José Ávila") },
            { QStringLiteral("DATA"), QDateTime(QDate(2026, 12, 12), QTime(18, 30, 5)) } });
    insertRow(db(), QStringLiteral("Ensaio"),
        { { QStringLiteral("CODIGO"), QStringLiteral("02") }, { QStringLiteral("NOME"), QStringLiteral("MARIA") },
            { QStringLiteral("DATA"), QDateTime(QDate(2026, 12, 13), QTime(0, 0, 0)) } });

    Query parts(db(),
        QStringLiteral("SELECT %1 AS A, %2 AS M, %3 AS D, %4 AS H, %5 AS W FROM Ensaio WHERE CODIGO = '01'")
            .arg(d.datePart(DatePart::Year, QStringLiteral("DATA")), d.datePart(DatePart::Month, QStringLiteral("DATA")),
                d.datePart(DatePart::Day, QStringLiteral("DATA")), d.datePart(DatePart::Hour, QStringLiteral("DATA")),
                d.datePart(DatePart::Weekday, QStringLiteral("DATA"))));
    ASSERT_TRUE(parts.first());
    EXPECT_EQ(parts.integer(QStringLiteral("A")), 2026);
    EXPECT_EQ(parts.integer(QStringLiteral("M")), 12);
    EXPECT_EQ(parts.integer(QStringLiteral("D")), 12);
    EXPECT_EQ(parts.integer(QStringLiteral("H")), 18);
    EXPECT_EQ(parts.integer(QStringLiteral("W")), 7); // a Saturday

    // One day: the 12th, whatever its time; the row at midnight of the 13th is out.
    const QString range = QStringLiteral("SELECT COUNT(*) FROM Ensaio WHERE ")
        + d.dayRange(QStringLiteral("DATA"), QStringLiteral(":DI"), QStringLiteral(":DF"));
    EXPECT_EQ(
        db().scalar(range, { { QStringLiteral(":DI"), QDate(2026, 12, 12) }, { QStringLiteral(":DF"), QDate(2026, 12, 13) } })
            .toInt(),
        1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ensaio WHERE %1 = :D").arg(d.dateOf(QStringLiteral("DATA"))),
                      { { QStringLiteral(":D"), QDate(2026, 12, 13) } })
                  .toInt(),
        1);

    const QString like
        = QStringLiteral("SELECT CODIGO FROM Ensaio WHERE ") + d.likeCi(QStringLiteral("NOME"), QStringLiteral(":N"));
    EXPECT_EQ(db().scalar(like, { { QStringLiteral(":N"), QStringLiteral("%josé ávila%") } }).toString(), QStringLiteral("01"));
    EXPECT_EQ(db().scalar(like, { { QStringLiteral(":N"), QStringLiteral("mar%") } }).toString(), QStringLiteral("02"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CODIGO FROM Ensaio ORDER BY CODIGO DESC") + d.limit(1)).toString(),
        QStringLiteral("02"));

    EXPECT_TRUE(d.tableExists(db(), QStringLiteral("ENSAIO")));
    EXPECT_TRUE(d.columnExists(db(), QStringLiteral("Ensaio"), QStringLiteral("valor")));
    EXPECT_FALSE(d.columnExists(db(), QStringLiteral("Ensaio"), QStringLiteral("OUTRO")));
    EXPECT_GT(d.databaseSize(db()), 0);
}

TEST_F(Db, IdentityAndReservedNames)
{
    TableDef t(QStringLiteral("EnsaioId"));
    t.col(QStringLiteral("ID"), QStringLiteral("identity")).col(QStringLiteral("ORDER"), QStringLiteral("int"));
    for (const QString& sql : t.createStatements(db().dialect()))
        db().exec(sql);
    const QVariant first = insertRow(db(), QStringLiteral("EnsaioId"), { { QStringLiteral("ORDER"), 5 } }, QStringLiteral("ID"));
    const QVariant second = insertRow(db(), QStringLiteral("EnsaioId"), { { QStringLiteral("ORDER"), 6 } }, QStringLiteral("ID"));
    EXPECT_EQ(second.toInt(), first.toInt() + 1);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT %1 FROM EnsaioId WHERE ID = :I").arg(db().dialect().ident(QStringLiteral("ORDER"))),
                { { QStringLiteral(":I"), second } })
            .toInt(),
        6);
}

TEST_F(Db, SecondWorkstationSeesOnlyCommittedRows)
{
    auto other = openConnection();
    Transaction tx(db());
    insert(db(), QStringLiteral("01"));
    EXPECT_EQ(count(*other), 0);
    tx.commit();
    EXPECT_EQ(count(*other), 1);
}

TEST_F(Db, BrokenStatementsAreReportedNotIgnored)
{
    EXPECT_THROW(db().exec(QStringLiteral("SELECT * FROM TabelaQueNaoExiste")), DbError);
    Query q(db(), QStringLiteral("SELECT CODIGO FROM Ensaio"));
    q.exec();
    EXPECT_THROW(q.value(QStringLiteral("NAO_EXISTE")), DbError);
}

// A window's opening looks for its tables in the catalogue, all of them in
// one statement that reads none of them: a table named in any case, or a
// scratch table of this session, is there; one missing makes the answer no.
TEST_F(Db, TablesAreFoundInOneLookWithoutReadingThem)
{
    TableDef scratch(QStringLiteral("TempEtiquetas"));
    scratch.col(QStringLiteral("MATRICULA"), QStringLiteral("nvarchar(10)"));
    createScratchTable(db(), scratch);
    QStringList ran;
    setStatementObserver(db(), [&ran](const QString& sql, const Params&) { ran << sql; });
    EXPECT_TRUE(tablesFound(db(),
        { QStringLiteral("Ensaio"), QStringLiteral("ensaio"), QStringLiteral("ALUNOSATIVOS"), QStringLiteral("TempEtiquetas") }));
    setStatementObserver(db(), nullptr);
    ASSERT_EQ(ran.size(), 1) << ran.join(u'\n').toStdString();
    EXPECT_FALSE(ran.first().contains(QStringLiteral("Ensaio"), Qt::CaseInsensitive)) << ran.first().toStdString();

    EXPECT_FALSE(tablesFound(db(), { QStringLiteral("Ensaio"), QStringLiteral("TabelaInexistente") }));
    EXPECT_TRUE(tablesFound(db(), {}));
    // Another session has no scratch table of this one.
    auto other = openConnection();
    EXPECT_FALSE(tablesFound(*other, { QStringLiteral("TempEtiquetas") }));
    dropScratchTable(db(), QStringLiteral("TempEtiquetas"));
    EXPECT_FALSE(tablesFound(db(), { QStringLiteral("TempEtiquetas") }));
}

// A scratch table made or dropped outside a transaction does not hold the
// session's later commits back from the disk; inside a transaction it is made
// and undone with it.
TEST_F(Db, ScratchTablesAreMadeApartFromTheSessionsCommits)
{
    TableDef scratch(QStringLiteral("TempEtiquetas"));
    scratch.col(QStringLiteral("MATRICULA"), QStringLiteral("nvarchar(10)"));
    // The session's own setting (the test server may run without waiting for its disk) is kept.
    const bool pg = db().engine() == Engine::PostgreSQL;
    const QString commitWaits = pg ? db().scalar(QStringLiteral("SHOW synchronous_commit")).toString() : QString();
    createScratchTable(db(), scratch);
    EXPECT_TRUE(db().dialect().scratchTableExists(db(), QStringLiteral("TempEtiquetas")));
    if (pg) {
        db().exec(QStringLiteral("SET synchronous_commit TO on"));
        createScratchTable(db(), scratch);
        EXPECT_EQ(db().scalar(QStringLiteral("SHOW synchronous_commit")).toString(), QStringLiteral("on"));
        db().exec(QStringLiteral("SET synchronous_commit TO ") + commitWaits);
    }
    db().exec(QStringLiteral("INSERT INTO TempEtiquetas (MATRICULA) VALUES ('0000000001')"));
    {
        Transaction tx(db());
        dropScratchTable(db(), QStringLiteral("TempEtiquetas"));
        EXPECT_FALSE(db().dialect().scratchTableExists(db(), QStringLiteral("TempEtiquetas")));
        tx.rollback();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TempEtiquetas")).toInt(), 1);
    // Made again, it is empty.
    createScratchTable(db(), scratch);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TempEtiquetas")).toInt(), 0);
    dropScratchTable(db(), QStringLiteral("TempEtiquetas"));
    EXPECT_FALSE(db().dialect().scratchTableExists(db(), QStringLiteral("TempEtiquetas")));
}

// A desk's postings write member rows all day: their stored search key is
// kept in step without asking the schema each time. The schema is asked once
// per connection and table, and again only after the connection is made
// again or has changed a table itself.
TEST_F(Db, StoredKeysAskTheSchemaOncePerConnectionAndTable)
{
    QStringList asked;
    setStatementObserver(db(), [&](const QString& sql, const Params&) {
        if (sql.contains(QStringLiteral("pragma_table_info"), Qt::CaseInsensitive)
            || sql.contains(QStringLiteral("pg_attribute"), Qt::CaseInsensitive))
            asked << sql;
    });
    struct Stop {
        Connection& c;
        ~Stop() { setStatementObserver(c, nullptr); }
    } stop { db() };
    const auto write = [this](const QString& matricula, const QString& name) {
        for (const char* table : { "ALUNOS", "AlunosAtivos" }) {
            insertRow(db(), QString::fromLatin1(table),
                { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("NOME"), name } });
            updateRows(db(), QString::fromLatin1(table), { { QStringLiteral("NOME"), name + QStringLiteral(" JÚNIOR") } },
                QStringLiteral("MATRICULA = :M"), { { QStringLiteral(":M"), matricula } });
            // A row without the key's source needs no answer at all.
            updateRows(db(), QString::fromLatin1(table), { { QStringLiteral("SEXO"), QStringLiteral("M") } },
                QStringLiteral("MATRICULA = :M"), { { QStringLiteral(":M"), matricula } });
        }
    };
    for (int i = 1; i <= 3; ++i)
        write(QStringLiteral("000000000%1").arg(i), QStringLiteral("JOSÉ %1").arg(i));
    EXPECT_EQ(asked.size(), 2) << asked.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NOME_BUSCA FROM AlunosAtivos WHERE MATRICULA = '0000000003'")).toString(),
        plainKey(QStringLiteral("JOSÉ 3 JÚNIOR")))
        << "the key is kept in step all the same";

    asked.clear();
    ASSERT_TRUE(db().reconnect());
    write(QStringLiteral("0000000004"), QStringLiteral("ANA"));
    EXPECT_EQ(asked.size(), 2) << "asked again on the new session";
    asked.clear();
    db().exec(QStringLiteral("CREATE TEMPORARY TABLE qv_ensaio_chave (X INT)"));
    db().exec(QStringLiteral("DROP TABLE qv_ensaio_chave"));
    write(QStringLiteral("0000000005"), QStringLiteral("BIA"));
    EXPECT_EQ(asked.size(), 2) << "asked again after the connection changed a table";
}

// What is replayed beside our code runs in a transaction exactly where ours
// did: the observer sees the statements that begin and end each one, and
// sees nothing of a statement outside one.
TEST_F(Db, TheObserverSeesWhereTransactionsBeginAndEnd)
{
    QStringList seen;
    setStatementObserver(db(), [&](const QString& sql, const Params&) {
        // The savepoint's name counts the connection's savepoints so far.
        seen << (sql.startsWith(QStringLiteral("SAVEPOINT")) ? QStringLiteral("SAVEPOINT") : sql.section(u' ', 0, 1));
    });
    struct Stop {
        Connection& c;
        ~Stop() { setStatementObserver(c, nullptr); }
    } stop { db() };
    insert(db(), QStringLiteral("01"));
    {
        Transaction kept(db());
        insert(db(), QStringLiteral("02"));
        {
            Transaction inner(db());
            insert(db(), QStringLiteral("03"));
            inner.rollback();
        }
        kept.commit();
    }
    {
        Transaction undone(db());
        insert(db(), QStringLiteral("04"));
    }
    const QString begin = engine() == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    EXPECT_EQ(seen,
        (QStringList { QStringLiteral("INSERT INTO"), begin, QStringLiteral("INSERT INTO"), QStringLiteral("SAVEPOINT"),
            QStringLiteral("INSERT INTO"), QStringLiteral("ROLLBACK TO"), QStringLiteral("RELEASE SAVEPOINT"),
            QStringLiteral("COMMIT"), begin, QStringLiteral("INSERT INTO"), QStringLiteral("ROLLBACK") }))
        << seen.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(count(db()), 2);
}

// A streaming read is watched once for the statement: rows that come
// steadily for longer than the limit, and a caller that takes longer than
// the limit between two rows, are not cut; a row the server does not send
// within the limit is.
TEST_F(Db, AStreamIsCutOnlyWhenOneRowWaitsPastTheLimit)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite has no server to wait for";
    std::unique_ptr<Connection> c = Connection::open(link(), QStringLiteral("stream"));
    // Ten times the server's pause between two rows: a busy machine does not
    // stretch a pause of 0.2 s to it.
    const ShorterLimit limit(*c, 2000);
    // Rows wider than the server's send buffer go out one by one as they are made.
    Query steady(
        *c, QStringLiteral("SELECT x, repeat('x', 9000) AS PAD, pg_sleep(0.2) AS PAUSA FROM generate_series(1, 6) AS x"));
    steady.setStreaming(true).exec();
    int rows = 0;
    while (steady.next())
        if (++rows == 2)
            QThread::msleep(2500);
    EXPECT_EQ(rows, 6);

    // A row that would come only an hour later: cut at the limit, or never.
    Query stalled(*c,
        QStringLiteral("SELECT x, repeat('x', 9000) AS PAD, CASE WHEN x = 3 THEN pg_sleep(3600) END AS PAUSA "
                       "FROM generate_series(1, 4) AS x"));
    stalled.setStreaming(true).exec();
    rows = 0;
    try {
        while (stalled.next())
            ++rows;
        ADD_FAILURE() << "the stalled row was waited for";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("não respondeu"))) << e.message().toStdString();
    }
    // The row before the stalled one may wait in the server's buffer with it.
    EXPECT_GE(rows, 1);
    EXPECT_LE(rows, 2);
}

// The embedded database keeps more of its pages in memory than SQLite's
// 2 MB, on every connection.
TEST_F(Db, EmbeddedPagesAreCachedGenerously)
{
    if (engine() != Engine::SQLite)
        GTEST_SKIP() << "the server keeps its own cache";
    EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA cache_size")).toInt(), -16 * 1024);
    EXPECT_EQ(Connection::open(link(), QStringLiteral("other"))->scalar(QStringLiteral("PRAGMA cache_size")).toInt(), -16 * 1024);
}

// The memory the first lists fill is the process's before they run: still the
// allocator's, free for them, not given back to the system nor dropped by the
// compiler as writes nobody reads.
TEST(FirstListsMemory, IsTakenOnceAndKeptForTheAllocator)
{
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
    GTEST_SKIP() << "another allocator than the one that keeps it";
#else
    reserveFirstListsMemory();
    const struct mallinfo2 after = mallinfo2();
    EXPECT_GE(after.fordblks, std::size_t(16) << 20);
    reserveFirstListsMemory();
    EXPECT_EQ(mallinfo2().arena, after.arena);
#endif
}

} // namespace

} // namespace connection_dbtest
