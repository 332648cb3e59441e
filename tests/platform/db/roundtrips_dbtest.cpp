#include "core/money.h"
#include "pgproxy.h"
#include "platform/db/posting.h"
#include "platform/db/rows.h"
#include "platform/db/schema.h"
#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"
#include "support/dbfixture.h"

#include <QLocale>
#include <QSqlField>
#include <stdexcept>

// Its own namespace: the folder's test files are compiled together.
namespace roundtrips_dbtest {

using namespace qv::db;
using qv::Money;
using qv::tools::PgProxy;

namespace {

const char* const kNoServer = "the embedded database has no server to go to and back from";

class RoundTrips : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        TableDef t(QStringLiteral("Viagem"));
        t.col(QStringLiteral("CODIGO"), QStringLiteral("int"), true)
            .col(QStringLiteral("NOME"), QStringLiteral("nvarchar(120)"))
            .col(QStringLiteral("OBS"), QStringLiteral("ntext"))
            .col(QStringLiteral("VALOR"), QStringLiteral("money"))
            .col(QStringLiteral("DIA"), QStringLiteral("date"))
            .col(QStringLiteral("QUANDO"), QStringLiteral("datetime"))
            .col(QStringLiteral("ATIVO"), QStringLiteral("bit"))
            .col(QStringLiteral("FATOR"), QStringLiteral("float"))
            .col(QStringLiteral("GRANDE"), QStringLiteral("bigint"))
            .col(QStringLiteral("FOTO"), QStringLiteral("image"))
            .primaryKey({ QStringLiteral("CODIGO") });
        for (const QString& sql : t.createStatements(db().dialect()))
            db().exec(sql);
        SchemaRegistry::global().add(t);
    }
    void TearDown() override
    {
        SchemaRegistry::global().remove(QStringLiteral("Viagem"));
        DbTest::TearDown();
    }
};

// The round trips that carried a statement's text (a simple query or a parse).
QStringList statementsIn(const QList<QByteArray>& exchanges)
{
    QStringList out;
    for (const QByteArray& e : exchanges)
        out << QString::fromUtf8(e.mid(5)).remove(QChar(0));
    return out;
}

struct Row {
    const char* what;
    Values values;
};

QByteArray everyByte()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b + QByteArray("\\x00'\"\\\\", 8);
}

} // namespace

// Run the same statement with values again and again, each time through a
// new query as the code does: one round trip a use, and nothing after it
// (no statement prepared, executed and given back).
TEST_F(RoundTrips, AStatementWithValuesIsOneRoundTripPerUse)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << kNoServer;
    PgProxy proxy(link());
    auto desk = Connection::open(proxy.link(), QStringLiteral("desk"));
    constexpr int kUses = 5;
    // Qt's driver asks once per connection for the name of a table whose rows it reads.
    desk->scalar(QStringLiteral("SELECT NOME FROM Viagem"));
    proxy.forget();
    for (int i = 1; i <= kUses; ++i) {
        Query q(*desk, QStringLiteral("INSERT INTO Viagem (CODIGO, NOME, VALOR) VALUES (:C, :N, :V)"));
        q.bind(QStringLiteral(":C"), QVariant(i)).bind(QStringLiteral(":N"), QStringLiteral("sócio %1").arg(i));
        q.bind(QStringLiteral(":V"), Money::fromRaw(12345 * i));
        q.exec();
    }
    for (int i = 1; i <= kUses; ++i)
        EXPECT_EQ(
            desk->scalar(QStringLiteral("SELECT NOME FROM Viagem WHERE CODIGO = :C"), { { QStringLiteral("C"), QVariant(i) } })
                .toString(),
            QStringLiteral("sócio %1").arg(i));
    const QStringList sent = statementsIn(proxy.exchanges());
    EXPECT_EQ(sent.size(), 2 * kUses) << sent.join(u'\n').toStdString();
    for (const QString& s : sent)
        EXPECT_FALSE(s.contains(QStringLiteral("PREPARE"), Qt::CaseInsensitive)) << s.toStdString();

    // A posting: its begin, its writes and its commit together in one round
    // trip (the update guarded, so that the server refuses it, and the commit
    // with it, when it changes no row).
    proxy.forget();
    const PostingResult r = post(*desk, [&](Posting& p) {
        for (int i = 11; i <= 13; ++i)
            p.insert(
                QStringLiteral("Viagem"), { { QStringLiteral("CODIGO"), i }, { QStringLiteral("NOME"), QStringLiteral("x") } });
        p.update(QStringLiteral("Viagem"), { { QStringLiteral("NOME"), QStringLiteral("y") } }, QStringLiteral("CODIGO = :C"),
            { { QStringLiteral("C"), 11 } });
        return true;
    });
    EXPECT_EQ(r, PostingResult::Committed);
    QStringList posting = statementsIn(proxy.exchanges());
    ASSERT_EQ(posting.size(), 1) << posting.join(u'\n').toStdString();
    EXPECT_TRUE(posting[0].startsWith(QStringLiteral("BEGIN;"))) << posting[0].toStdString();
    EXPECT_TRUE(posting[0].endsWith(QStringLiteral("COMMIT"))) << posting[0].toStdString();
    EXPECT_EQ(posting[0].count(QStringLiteral("INSERT INTO Viagem")), 3) << posting[0].toStdString();
    EXPECT_EQ(posting[0].count(QStringLiteral("UPDATE Viagem")), 1) << posting[0].toStdString();
    // Its key with it, which tells later whether it was kept should its answer be lost.
    EXPECT_EQ(posting[0].count(QStringLiteral("INSERT INTO ChavesPostagem")), 1) << posting[0].toStdString();
    EXPECT_EQ(posting.removeDuplicates(), 0) << "no statement sent twice for one use";

    // A table's lock that no other desk holds: one round trip, not a
    // savepoint, the lock and its release one after the other.
    proxy.forget();
    {
        Transaction tx(*desk);
        lockTable(*desk, QStringLiteral("Viagem"));
        tx.commit();
    }
    const QStringList locking = statementsIn(proxy.exchanges());
    EXPECT_EQ(locking.size(), 1 + 1 + 1) << locking.join(u'\n').toStdString();
}

// Rows of one table written together are one statement: on a server across a
// network one round trip for the lot, each row as it was given. Rows that
// differ in their columns are a mistake, refused before anything is written.
TEST_F(RoundTrips, RowsWrittenTogetherAreOneStatement)
{
    std::unique_ptr<PgProxy> proxy;
    std::unique_ptr<Connection> owned;
    Connection* desk = &db();
    if (engine() == Engine::PostgreSQL) {
        proxy = std::make_unique<PgProxy>(link());
        owned = Connection::open(proxy->link(), QStringLiteral("desk"));
        desk = owned.get();
        desk->scalar(QStringLiteral("SELECT NOME FROM Viagem"));
        proxy->forget();
    }
    QList<Values> rows;
    for (int i = 1; i <= 150; ++i)
        rows << Values { { QStringLiteral("CODIGO"), i }, { QStringLiteral("NOME"), QStringLiteral("sócio %1").arg(i) },
            { QStringLiteral("VALOR"), Money::fromRaw(12345 * i).toVariant() } };
    const PostingResult r = post(*desk, [&](Posting& p) {
        p.insertAll(QStringLiteral("Viagem"), rows);
        p.insertAll(QStringLiteral("Viagem"), {});
        return true;
    });
    ASSERT_EQ(r, PostingResult::Committed);
    if (proxy) {
        // Its begin, the rows in two statements (a hundred rows each at
        // most) and its commit, in one exchange.
        const QStringList sent = statementsIn(proxy->exchanges());
        ASSERT_EQ(sent.size(), 1) << sent.join(u'\n').toStdString();
        EXPECT_TRUE(sent[0].startsWith(QStringLiteral("BEGIN;"))) << sent[0].toStdString();
        EXPECT_EQ(sent[0].count(QStringLiteral("INSERT INTO Viagem")), 2);
        EXPECT_TRUE(sent[0].endsWith(QStringLiteral("COMMIT"))) << sent[0].toStdString();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Viagem")).toInt(), 150);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NOME FROM Viagem WHERE CODIGO = 150")).toString(), QStringLiteral("sócio 150"));
    EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("SELECT VALOR FROM Viagem WHERE CODIGO = 101"))),
        Money::fromRaw(12345 * 101));

    const QList<Values> uneven { { { QStringLiteral("CODIGO"), 200 }, { QStringLiteral("NOME"), QStringLiteral("a") } },
        { { QStringLiteral("CODIGO"), 201 }, { QStringLiteral("VALOR"), Money::fromRaw(1).toVariant() } } };
    EXPECT_THROW(insertRows(db(), QStringLiteral("Viagem"), uneven), std::logic_error);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Viagem")).toInt(), 150);
}

// Every kind of value goes to the database and back as it was, and finds its
// row when compared, under any locale of the process.
TEST_F(RoundTrips, ValuesOfEveryKindComeBackExactly)
{
    const QDateTime when(QDate(2026, 3, 8), QTime(23, 59, 58));
    const QString tricky = QStringLiteral("O'Brien \\ \"aspas\" \\' '' ação ç ñ ü -- /* :CODIGO ::int $1 ? %1 E'x'");
    const QList<Row> rows {
        { "every kind set",
            { { QStringLiteral("CODIGO"), 1 }, { QStringLiteral("NOME"), tricky }, { QStringLiteral("OBS"), tricky.repeated(50) },
                { QStringLiteral("VALOR"), Money::fromRaw(-1234567891234).toVariant() },
                { QStringLiteral("DIA"), QDate(1900, 1, 1) }, { QStringLiteral("QUANDO"), when },
                { QStringLiteral("ATIVO"), true }, { QStringLiteral("FATOR"), 0.1 },
                { QStringLiteral("GRANDE"), Q_INT64_C(9007199254740993) }, { QStringLiteral("FOTO"), everyByte() } } },
        { "every kind NULL",
            { { QStringLiteral("CODIGO"), 2 }, { QStringLiteral("NOME"), QString() }, { QStringLiteral("OBS"), QVariant() },
                { QStringLiteral("VALOR"), QVariant() }, { QStringLiteral("DIA"), QDate() },
                { QStringLiteral("QUANDO"), QDateTime() }, { QStringLiteral("ATIVO"), QVariant() },
                { QStringLiteral("FATOR"), QVariant() }, { QStringLiteral("GRANDE"), QVariant() },
                { QStringLiteral("FOTO"), QVariant() } } },
        { "empty and small",
            { { QStringLiteral("CODIGO"), 3 }, { QStringLiteral("NOME"), QStringLiteral("") },
                { QStringLiteral("OBS"), QStringLiteral("\\") }, { QStringLiteral("VALOR"), Money::fromRaw(1).toVariant() },
                { QStringLiteral("DIA"), QDate(2024, 2, 29) },
                { QStringLiteral("QUANDO"), QDateTime(QDate(2026, 1, 1), QTime(0, 0)) }, { QStringLiteral("ATIVO"), false },
                { QStringLiteral("FATOR"), -2.5e-7 }, { QStringLiteral("GRANDE"), -1 },
                { QStringLiteral("FOTO"), QByteArray("\0", 1) } } },
    };
    for (const char* locale : { "C", "pt_BR" }) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + " under " + locale);
            db().exec(QStringLiteral("DELETE FROM Viagem"));
            insertRow(db(), QStringLiteral("Viagem"), row.values);
            Query q(db(), QStringLiteral("SELECT * FROM Viagem WHERE CODIGO = :CODIGO"));
            q.bind(QStringLiteral("CODIGO"), row.values.first().second);
            ASSERT_TRUE(q.first());
            for (const auto& [column, value] : row.values) {
                SCOPED_TRACE(column.toStdString());
                const QVariant back = q.value(column);
                if (toDatabaseValue(value).isNull()) {
                    EXPECT_TRUE(back.isNull());
                    continue;
                }
                EXPECT_FALSE(back.isNull());
                if (column == QLatin1String("VALOR"))
                    EXPECT_EQ(q.money(column), Money::fromVariant(value));
                else if (column == QLatin1String("DIA"))
                    EXPECT_EQ(q.date(column), value.toDate());
                else if (column == QLatin1String("QUANDO"))
                    EXPECT_EQ(q.dateTime(column), value.toDateTime());
                else if (column == QLatin1String("ATIVO"))
                    EXPECT_EQ(back.toInt(), value.toBool() ? 1 : 0);
                else if (column == QLatin1String("FATOR"))
                    EXPECT_EQ(back.toDouble(), value.toDouble());
                else if (column == QLatin1String("FOTO"))
                    EXPECT_EQ(q.blob(column), value.toByteArray());
                else
                    EXPECT_EQ(back.toString(), value.toString());
            }
            // Each value, used to look its row up, finds it.
            for (const auto& [column, value] : row.values) {
                if (toDatabaseValue(value).isNull() || column == QLatin1String("OBS") || column == QLatin1String("FOTO"))
                    continue;
                EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Viagem WHERE %1 = :V AND :V = %1").arg(column),
                                  { { QStringLiteral("V"), value } })
                              .toInt(),
                    1)
                    << column.toStdString();
            }
        }
    }
    QLocale::setDefault(QLocale::c());

    // A quoted text or a cast in the statement is no parameter; a parameter
    // written twice gets its one value twice.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ':V' || CAST(:V AS VARCHAR(10)) || '::V' || CAST(:V AS VARCHAR(10))"),
                      { { QStringLiteral("V"), QStringLiteral("a'b") } })
                  .toString(),
        QStringLiteral(":Va'b::Va'b"));
}

// A read that follows held writes goes to the server in their exchange and
// is read from libpq's answer: each value, NULL or not, of every kind and of
// the usual sums and counts, is what Qt's driver gives for the same row, and
// the posting is its begin, its writes and the read in one round trip, then
// its commit.
TEST_F(RoundTrips, AReadSentWithHeldWritesReadsAsAnyOther)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << kNoServer;
    insertRow(db(), QStringLiteral("Viagem"),
        { { QStringLiteral("CODIGO"), 1 }, { QStringLiteral("NOME"), QStringLiteral("ação 'x'") },
            { QStringLiteral("OBS"), QStringLiteral("obs") }, { QStringLiteral("VALOR"), Money::fromRaw(-1234567).toVariant() },
            { QStringLiteral("DIA"), QDate(2024, 2, 29) },
            { QStringLiteral("QUANDO"), QDateTime(QDate(2026, 3, 8), QTime(23, 59, 58)) }, { QStringLiteral("ATIVO"), true },
            { QStringLiteral("FATOR"), 0.1 }, { QStringLiteral("GRANDE"), Q_INT64_C(9007199254740993) },
            { QStringLiteral("FOTO"), everyByte() } });
    insertRow(db(), QStringLiteral("Viagem"), { { QStringLiteral("CODIGO"), 2 } });
    const QString sql = QStringLiteral("SELECT V.*, (SELECT COUNT(*) FROM Viagem) AS N, (SELECT SUM(VALOR) FROM Viagem) AS S, "
                                       "CAST(V.QUANDO AS TIME) AS HORA, V.CODIGO = 1 AS UM FROM Viagem V ORDER BY V.CODIGO");
    PgProxy proxy(link());
    auto desk = Connection::open(proxy.link(), QStringLiteral("desk"));
    const auto read = [&](QList<QList<QVariant>>& rows, QStringList& columns, int& affected) {
        Query q(*desk, sql);
        q.exec();
        for (int i = 0; i < q.record().count(); ++i)
            columns << q.record().fieldName(i) + u' ' + QString::fromLatin1(q.record().field(i).metaType().name());
        while (q.next()) {
            QList<QVariant> row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            rows << row;
        }
        affected = q.rowsAffected();
    };
    QList<QList<QVariant>> byDriver, withHeld;
    QStringList driverColumns, heldColumns;
    int driverAffected = 0, heldAffected = 0;
    read(byDriver, driverColumns, driverAffected);
    proxy.forget();
    const PostingResult r = post(*desk, [&](Posting& p) {
        p.update(QStringLiteral("Viagem"), { { QStringLiteral("OBS"), QStringLiteral("obs") } }, QStringLiteral("CODIGO = :C"),
            { { QStringLiteral("C"), 1 } });
        read(withHeld, heldColumns, heldAffected);
        return true;
    });
    ASSERT_EQ(r, PostingResult::Committed);
    const QStringList sent = statementsIn(proxy.exchanges());
    ASSERT_EQ(sent.size(), 2) << sent.join(u'\n').toStdString();
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("BEGIN;"))) << sent[0].toStdString();
    EXPECT_TRUE(sent[0].contains(QStringLiteral("UPDATE Viagem"))) << sent[0].toStdString();
    EXPECT_TRUE(sent[0].endsWith(sql)) << sent[0].toStdString();
    EXPECT_EQ(heldColumns, driverColumns);
    EXPECT_EQ(heldAffected, driverAffected);
    ASSERT_EQ(withHeld.size(), 2);
    ASSERT_EQ(withHeld.size(), byDriver.size());
    for (int row = 0; row < byDriver.size(); ++row)
        for (int i = 0; i < byDriver[row].size(); ++i) {
            SCOPED_TRACE(driverColumns.value(i).toStdString() + " of row " + std::to_string(row + 1));
            const QVariant& a = byDriver[row][i];
            const QVariant& b = withHeld[row][i];
            EXPECT_EQ(b.metaType(), a.metaType()) << b.metaType().name() << " / " << a.metaType().name();
            EXPECT_EQ(b.isNull(), a.isNull());
            EXPECT_EQ(b, a) << b.toString().toStdString() << " / " << a.toString().toStdString();
        }
}

// A session made again in the middle of a posting (the heartbeat may do it
// while a lock is waited for) takes none of the posting's held writes with
// it: on the new session they would be kept on their own. The posting then
// fails and nothing of it is kept, whether its BEGIN had left or not.
TEST_F(RoundTrips, WritesHeldWhenTheSessionIsMadeAgainAreNeverSentOnTheNewOne)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << kNoServer;
    qv::test::LoggedErrors log;
    for (const bool readFirst : { true, false }) {
        SCOPED_TRACE(readFirst ? "its BEGIN sent with a read" : "its BEGIN still held");
        bool made = false;
        const PostingResult r = post(db(), [&](Posting& p) {
            if (readFirst)
                p.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Viagem"));
            p.insert(QStringLiteral("Viagem"), { { QStringLiteral("CODIGO"), 1 } });
            made = p.db().reconnect();
            return true;
        });
        EXPECT_TRUE(made);
        EXPECT_EQ(r, PostingResult::Failed);
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_FALSE(lostTransaction(db()));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Viagem")).toInt(), 0);
    }
}

TEST_F(RoundTrips, ATextWithANulIsRefusedNotCut)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite keeps such a text as it is";
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("'; DELETE FROM Viagem; --");
    insertRow(db(), QStringLiteral("Viagem"), { { QStringLiteral("CODIGO"), 1 } });
    EXPECT_THROW(
        insertRow(db(), QStringLiteral("Viagem"), { { QStringLiteral("CODIGO"), 2 }, { QStringLiteral("NOME"), nul } }), DbError);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Viagem")).toInt(), 1);
}

// The same statement's text used before and after its table changed, and
// after the connection was made again, and after a failed statement ended a
// transaction: each use stands on its own.
TEST_F(RoundTrips, AStatementStillRunsAfterASchemaChangeAReconnectAndAFailure)
{
    const QString sql = QStringLiteral("SELECT * FROM Viagem WHERE CODIGO = :C");
    insertRow(
        db(), QStringLiteral("Viagem"), { { QStringLiteral("CODIGO"), 1 }, { QStringLiteral("NOME"), QStringLiteral("antes") } });
    auto columnsOf = [&] {
        Query q(db(), sql);
        q.bind(QStringLiteral("C"), 1);
        EXPECT_TRUE(q.first());
        return q.record().count();
    };
    const int before = columnsOf();
    db().exec(QStringLiteral("ALTER TABLE Viagem ADD COLUMN EXTRA INTEGER"));
    schemaChanged();
    EXPECT_EQ(columnsOf(), before + 1) << "the new column is seen";

    ASSERT_TRUE(db().reconnect());
    EXPECT_EQ(columnsOf(), before + 1) << "after a reconnect";

    {
        Transaction tx(db());
        EXPECT_THROW(
            db().exec(QStringLiteral("INSERT INTO Viagem (CODIGO) VALUES (:C)"), { { QStringLiteral("C"), 1 } }), DbError);
    }
    EXPECT_EQ(columnsOf(), before + 1) << "after a transaction that failed";
    EXPECT_EQ(db().exec(QStringLiteral("INSERT INTO Viagem (CODIGO) VALUES (:C)"), { { QStringLiteral("C"), 2 } }), 1);
}

} // namespace roundtrips_dbtest
