#include "members/memberlookups.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"
#include "support/dbfixture.h"

// Its own namespace: the folder's test files are compiled together.
namespace memberlookups_dbtest {

using namespace qv;
using namespace qv::members;

namespace {

QString number(int n)
{
    return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
}

class MemberLookups : public test::DbTest {
protected:
    void add(int n, const QString& nome, const QString& table = kActiveMembers)
    {
        db::insertRow(db(), table, { { QStringLiteral("MATRICULA"), number(n) }, { QStringLiteral("NOME"), nome } });
    }
    static QStringList numbers(const QList<MemberRow>& rows)
    {
        QStringList out;
        for (const MemberRow& r : rows)
            out << r.value(QStringLiteral("MATRICULA")).toString();
        return out;
    }
};

// Names equal but for accents and case sort together, by number; the pages
// of the grid walk them in that order both ways, none skipped or repeated.
TEST_F(MemberLookups, EqualNamesArePagedByNumberInBothDirections)
{
    const struct {
        int n;
        const char* nome;
    } members[] = { { 9, "JOSÉ SILVA" }, { 2, "jose silva" }, { 14, "JOSE SILVA" }, { 5, "JOSÉ SILVA" }, { 11, "ÁLVARO REIS" },
        { 3, "ALVARO REIS" }, { 7, "ZÉLIA MOURA" }, { 1, "BRUNO COSTA" }, { 12, "JOSÉ SANTOS" }, { 4, "JOSE SILVA NETO" } };
    for (const auto& m : members)
        add(m.n, QString::fromUtf8(m.nome));
    const QStringList expected
        = { number(3), number(11), number(1), number(12), number(2), number(5), number(9), number(14), number(4), number(7) };

    MemberList list(db());
    list.setOrder(MemberOrder::Name);
    list.setColumns({ QStringLiteral("MATRICULA"), QStringLiteral("NOME") });
    ASSERT_EQ(list.first().value_or(QString()), expected.first());
    for (const int size : { 1, 2, 3 }) {
        SCOPED_TRACE(size);
        QStringList forward = numbers(list.after(expected.first(), size, true));
        while (true) {
            const QStringList more = numbers(list.after(forward.last(), size));
            if (more.isEmpty())
                break;
            forward += more;
        }
        EXPECT_EQ(forward, expected);
        QStringList backward = { expected.last() };
        while (true) {
            const QStringList more = numbers(list.before(backward.last(), size));
            if (more.isEmpty())
                break;
            backward += more;
        }
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, expected);
    }
    // The grid reads its own columns only.
    const QList<MemberRow> page = list.after(expected.first(), 1, true);
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page[0].value(QStringLiteral("NOME")), QStringLiteral("ALVARO REIS"));
    EXPECT_EQ(page[0].size(), 2);
}

// What is typed is a beginning of the name, case and accents aside, and its
// wildcards are plain letters.
TEST_F(MemberLookups, ANamePrefixIgnoresCaseAndAccentsAndTakesWildcardsLiterally)
{
    add(8, QStringLiteral("JOÃO DA SILVA"));
    add(6, QStringLiteral("JOANA PRADO"));
    add(3, QStringLiteral("50% ACADEMIA"));
    add(4, QStringLiteral("500 METROS"));
    add(5, QStringLiteral("A_B CENTRO"));
    add(7, QStringLiteral("AXB CENTRO"));
    add(9, QStringLiteral("joão da silva"));
    add(10, QStringLiteral("CAROLINA NEVES"), kInactiveMembers);
    MemberList list(db());
    const struct {
        const char* typed;
        int found; // 0: nobody
    } cases[] = { { "joao", 8 }, { "JOÃO DA S", 8 }, { "Joa", 6 }, { "", 3 }, { "50%", 3 }, { "50_", 0 }, { "5", 3 },
        { "a_b", 5 }, { "a%", 0 }, { "xavier", 0 }, { "carol", 0 }, { "joão silva", 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto found = list.byNamePrefix(QString::fromUtf8(c.typed));
        EXPECT_EQ(found.value_or(QString()), c.found ? number(c.found) : QString());
    }
    list.setTable(kInactiveMembers);
    EXPECT_EQ(list.byNamePrefix(QStringLiteral("CAROL")).value_or(QString()), number(10));
}

// On a large list the name look-up and the pages around the member read a
// few rows through the name index, not every row of the table.
TEST_F(MemberLookups, TheNameLookUpsReadOnlyAFewRows)
{
    constexpr int kMembers = 2000;
    {
        db::Transaction tx(db());
        const char* first[] = { "JOSÉ", "MARIA", "ÁLVARO", "JOÃO", "ANA", "ZÉLIA", "BRUNO", "CÉLIA" };
        for (int i = 1; i <= kMembers; ++i)
            add(i, QStringLiteral("%1 %2").arg(QString::fromUtf8(first[i % 8])).arg(i % 97));
        tx.commit();
    }
    const auto lookUp = [this] {
        MemberList list(db());
        list.setOrder(MemberOrder::Name);
        list.setColumns({ QStringLiteral("MATRICULA"), QStringLiteral("NOME") });
        const auto found = list.byNamePrefix(QStringLiteral("joao 5"));
        ASSERT_TRUE(found);
        EXPECT_EQ(list.before(*found, 20).size(), 20);
        EXPECT_EQ(list.after(*found, 40, true).size(), 40);
    };
    if (engine() == db::Engine::SQLite) {
        // SQLite counts the steps of each statement through a whole table or index.
        EXPECT_LT(test::sqliteFullScanSteps(db(), lookUp), 50) << "rows stepped through in whole for " << kMembers << " members";
        return;
    }
    // PostgreSQL counts the rows each table gave within the transaction; the
    // planner has the statistics the server's autovacuum keeps.
    db().exec(QStringLiteral("ANALYZE AlunosAtivos"));
    db::Transaction tx(db());
    db().exec(QStringLiteral("SET LOCAL enable_seqscan = off"));
    const auto read = [this] {
        db::Query q(
            db(), QStringLiteral("SELECT seq_scan, idx_tup_fetch FROM pg_stat_xact_user_tables WHERE relname = 'alunosativos'"));
        EXPECT_TRUE(q.first());
        return std::pair { q.value(0).toLongLong(), q.value(1).toLongLong() };
    };
    const auto before = read();
    lookUp();
    const auto after = read();
    EXPECT_EQ(after.first, before.first) << "whole-table scans";
    EXPECT_LT(after.second - before.second, 200) << "rows read through indexes";
}

} // namespace

} // namespace memberlookups_dbtest
