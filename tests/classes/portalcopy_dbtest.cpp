/*
 * Checks the copy of active members registered within a period into a separate portal database,
 * where rows belong to a client number. The fixture seeds members on and around the period's
 * edges, and each test creates its own portal in a temporary folder, runs the copy and compares
 * the portal's rows. One test repeats the copy beside another client's data; the other makes it
 * fail and expects nothing to have changed.
 */
#include "classes/portalcopy.h"
#include "members/portal.h"
#include "platform/db/rows.h"
#include "support/dbfixture.h"

#include <QTemporaryDir>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace portalcopy_dbtest {

namespace {

// Both ends belong to the period: ANA, registered on kTo, is copied, and the two registered on
// kFrom are counted as skipped.
const QDate kFrom(2026, 12, 1), kTo(2026, 12, 11);

class PortalCopy : public DbTest {
protected:
    // Out of four members one is copied and two are skipped. BETO's repeated digits satisfy the
    // CPF check-digit sum but are not a valid number, and CÉLIA has none. DORA, outside the
    // period, is in neither count. She has ANA's CPF, so copying her too would touch the same
    // portal row.
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        member("000001", "ANA", "529.982.247-25", kTo);
        member("000002", "BETO", "111.111.111-11", kFrom);
        member("000003", "CÉLIA", "", kFrom);
        member("000004", "DORA", "52998224725", kFrom.addDays(-1)); // before the period
    }
    void member(const char* matricula, const char* nome, const char* cpf, const QDate& registered)
    {
        db::insertRow(db(), QStringLiteral("AlunosAtivos"),
            { { QStringLiteral("MATRICULA"), QString::fromUtf8(matricula) }, { QStringLiteral("NOME"), QString::fromUtf8(nome) },
                { QStringLiteral("CPF"), QString::fromUtf8(cpf) }, { QStringLiteral("EMAIL"), QStringLiteral("a@b.com") },
                { QStringLiteral("DATA_CADASTRADO"), registered } });
    }
    // Deletes the folder with the portal databases when the fixture is destroyed.
    QTemporaryDir dir_;
};

TEST_F(PortalCopy, MembersWithAValidCpfAreCopiedOnceForThisClient)
{
    qv::test::SideDatabase portal(engine(), dir_.path(), QStringLiteral("Mirrowick"), members::portalSchema());
    // Another client already holds ANA's CPF. The copy for client 123 must add its own row and not
    // take over this one.
    db::insertRow(portal.db(), QStringLiteral("Alunos"),
        { { QStringLiteral("CPF"), QStringLiteral("52998224725") }, { QStringLiteral("cliente"), 456 },
            { QStringLiteral("Nome"), QStringLiteral("OUTRA") } });
    const QStringList otherClient = qv::test::tableRows(portal.db(), { QStringLiteral("Alunos") });

    // The second run finds the row of the first. It reports the same counts but must not add a
    // second row.
    for (int run = 0; run < 2; ++run) {
        const auto r = classes::copyMembersToPortal(db(), portal.db(), 123, QStringLiteral("ACADEMIA TESTE"), kFrom, kTo);
        EXPECT_EQ(r.copied, 1) << "run " << run;
        EXPECT_EQ(r.skipped, 2) << "run " << run;
    }
    EXPECT_EQ(qv::test::tableRows(portal.db(), { QStringLiteral("clientes") }),
        QStringList { QStringLiteral("clientes 123|ACADEMIA TESTE") });
    db::Query q(portal.db(), QStringLiteral("SELECT CPF, Matricula, Nome, Email FROM Alunos WHERE cliente = 123"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("CPF")), QStringLiteral("52998224725"));
    EXPECT_EQ(q.text(QStringLiteral("Matricula")), QStringLiteral("000001"));
    EXPECT_EQ(q.text(QStringLiteral("Nome")), QStringLiteral("ANA"));
    EXPECT_FALSE(q.next()) << "one row for this client";
    EXPECT_EQ(
        portal.db().scalar(QStringLiteral("SELECT Nome FROM Alunos WHERE cliente = 456")).toString(), QStringLiteral("OUTRA"));
    // The other client's one row plus ANA's makes 2, even after two runs.
    EXPECT_EQ(portal.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Alunos")).toInt(), otherClient.size() + 1);
}

TEST_F(PortalCopy, ACopyThatFailsHalfWayLeavesThePortalAsItWas)
{
    // A portal whose member table lacks a column the copy writes.
    static const db::ColumnSpec clientes[] = { { "cod_cliente", "int", nullptr }, { "academia", "varchar(200)", nullptr } };
    // Email is the column left out; the portal in the test above has it.
    static const db::ColumnSpec alunos[] = { { "ID", "identity", nullptr }, { "CPF", "varchar(11)", nullptr },
        { "cliente", "int", nullptr }, { "Matricula", "varchar(50)", nullptr }, { "Nome", "varchar(100)", nullptr } };
    db::SchemaRegistry broken;
    broken.add(db::tableFromSpecs(QStringLiteral("clientes"), clientes));
    broken.add(db::tableFromSpecs(QStringLiteral("alunos"), alunos));
    qv::test::SideDatabase portal(engine(), dir_.path(), QStringLiteral("Mirrowick"), broken);
    // The client already exists under an older name, so a rename that survived the failed copy
    // would show in the comparison.
    db::insertRow(portal.db(), QStringLiteral("clientes"),
        { { QStringLiteral("cod_cliente"), 123 }, { QStringLiteral("academia"), QStringLiteral("ANTIGA") } });
    const QStringList before = qv::test::tableRows(portal.db(), { QStringLiteral("clientes"), QStringLiteral("alunos") });

    // The error must reach the caller, and both tables must read as before, the client's name
    // included.
    EXPECT_THROW(classes::copyMembersToPortal(db(), portal.db(), 123, QStringLiteral("ACADEMIA TESTE"), kFrom, kTo), db::DbError);
    EXPECT_EQ(qv::test::tableRows(portal.db(), { QStringLiteral("clientes"), QStringLiteral("alunos") }), before);
}

} // namespace

} // namespace portalcopy_dbtest

} // namespace qv::test
