/*
 * Tests how member saves and removals travel through PortalQueue from the main database to a
 * portal database. A test opens a transaction on the main connection, queues upserts or deletions,
 * and hands both the transaction and the portal connection to the queue's commit. The main commit
 * comes first and the portal writes follow, so a save that is rolled back leaves no trace there,
 * and a portal failure cannot take back the save. Results are checked by reading the portal's two
 * tables back as text lines and by counting rows in the main database.
 */
#include "core/globals.h"
#include "core/routines.h"
#include "members/portal.h"
#include "platform/db/rows.h"
#include "shell/application.h"
#include "support/dbfixture.h"

#include <QCoreApplication>

// Its own namespace: the folder's test files are compiled together.
namespace portal_dbtest {

using namespace qv;
using namespace qv::members;

namespace {

// One CPF in its two spellings. Callers may queue either one; the portal row holds the digits, so
// both must lead to the same row.
const QString kCpf = QStringLiteral("529.982.247-25");
const QString kCpfDigits = QStringLiteral("52998224725");

// Holds two databases at once: db() from the base fixture takes the save, and portal() takes what
// the queue sends on.
class Portal : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The base SetUp must run first, since the side database is made from the fixture's engine
        // and folder. TearDown goes the other way round, so the portal is gone before the base
        // cleans up.
        portal_ = std::make_unique<test::SideDatabase>(engine(), saDir(), QStringLiteral("Mirrowick"), portalSchema());
    }
    void TearDown() override
    {
        portal_.reset();
        DbTest::TearDown();
    }
    db::Connection& portal() { return portal_->db(); }
    static PortalSettings on() { return { true, 7, QStringLiteral("ACADEMIA MODELO") }; }
    // Without a connection the row goes to the fixture's own main database. Pass the connection
    // whose transaction should own the row.
    void addMember(const QString& matricula, db::Connection* c = nullptr)
    {
        db::insertRow(c ? *c : db(), QStringLiteral("AlunosAtivos"), { { QStringLiteral("MATRICULA"), matricula } });
    }
    int count(db::Connection& c, const QString& sql) { return c.scalar(sql).toInt(); }
    // Every portal row, one text each, in a fixed order.
    QStringList portalRows()
    {
        QStringList out;
        db::Query cl(portal(), QStringLiteral("SELECT cod_cliente, academia FROM clientes ORDER BY cod_cliente"));
        cl.exec();
        while (cl.next())
            out << QStringLiteral("clientes %1 %2").arg(cl.value(0).toString(), cl.value(1).toString());
        db::Query al(
            portal(), QStringLiteral("SELECT CPF, cliente, Email, Matricula, Nome FROM alunos ORDER BY cliente, Matricula"));
        al.exec();
        while (al.next()) {
            // An empty or null column still takes its place between the spaces. A row with neither
            // Email nor Nome therefore reads "alunos 11144477735 7  0000000012 ", with a double
            // space and a trailing one.
            QStringList cols;
            for (int i = 0; i < 5; ++i)
                cols << al.value(i).toString();
            out << QStringLiteral("alunos ") + cols.join(u' ');
        }
        return out;
    }
    // A second database stands in for the portal.
    std::unique_ptr<test::SideDatabase> portal_;
};

TEST_F(Portal, WritesReachThePortalAfterTheMainCommit)
{
    {
        db::Transaction tx(db());
        PortalQueue queue(on());
        addMember(QStringLiteral("0000000012"));
        queue.upsertMember(QStringLiteral("0000000012"), QStringLiteral("ANA"), QStringLiteral("ana@exemplo.com"), kCpf);
        // Read while the transaction is still open: queuing an upsert must not touch the portal.
        EXPECT_TRUE(portalRows().isEmpty()) << "nothing before the commit";
        EXPECT_TRUE(queue.commit(tx, &portal()));
    }
    EXPECT_EQ(portalRows(),
        (QStringList { QStringLiteral("clientes 7 ACADEMIA MODELO"),
            QStringLiteral("alunos 52998224725 7 ana@exemplo.com 0000000012 ANA") }));

    // The next save finds the member's row by CPF and the installation's by its number.
    PortalSettings renamed = on();
    renamed.academy = QStringLiteral("ACADEMIA NOVA");
    {
        db::Transaction tx(db());
        PortalQueue queue(renamed);
        // The CPF comes as bare digits this time, while the first save gave it with punctuation. A
        // lookup on the raw text would add a second alunos row instead of renaming the first.
        queue.upsertMember(
            QStringLiteral("0000000012"), QStringLiteral("ANA LIMA"), QStringLiteral("ana@exemplo.com"), kCpfDigits);
        EXPECT_TRUE(queue.commit(tx, &portal()));
    }
    EXPECT_EQ(portalRows(),
        (QStringList { QStringLiteral("clientes 7 ACADEMIA NOVA"),
            QStringLiteral("alunos 52998224725 7 ana@exemplo.com 0000000012 ANA LIMA") }));
}

// The inactivation removes the row of this member, CPF and installation only.
TEST_F(Portal, DeletionMatchesNumberCpfAndInstallation)
{
    // The first row matches on all three fields; the other three each differ from it in just one:
    // installation 8, number "12", another CPF. A deletion that dropped one of the conditions
    // would take one of them too.
    const struct {
        const char* cpf;
        int client;
        const char* matricula;
    } rows[] = { { "52998224725", 7, "0000000012" }, { "52998224725", 8, "0000000012" }, { "52998224725", 7, "12" },
        { "11144477735", 7, "0000000012" } };
    for (const auto& r : rows)
        portal().exec(QStringLiteral("INSERT INTO alunos (CPF, cliente, Matricula) VALUES (:CPF, :C, :M)"),
            { { QStringLiteral(":CPF"), r.cpf }, { QStringLiteral(":C"), r.client }, { QStringLiteral(":M"), r.matricula } });
    db::Transaction tx(db());
    PortalQueue queue(on());
    queue.deleteMember(QStringLiteral("0000000012"), kCpf);
    EXPECT_TRUE(queue.commit(tx, &portal()));
    // Three rows remain, sorted by installation and then by number as text, so "0000000012" comes
    // before "12". There is no clientes line: a queue with just a deletion does not write the
    // installation's row.
    EXPECT_EQ(portalRows(),
        (QStringList { QStringLiteral("alunos 11144477735 7  0000000012 "), QStringLiteral("alunos 52998224725 7  12 "),
            QStringLiteral("alunos 52998224725 8  0000000012 ") }));
}

TEST_F(Portal, AMemberWithoutAValidCpfGetsNoPortalRow)
{
    // Covers an empty text, an input mask left blank, wrong check digits, one digit repeated, and
    // ten digits instead of eleven. The 111.111.111-11 case matters because its check digits do
    // add up.
    for (const char* cpf : { "", "   .   .   -  ", "123.456.789-00", "111.111.111-11", "5299822472" }) {
        ASSERT_FALSE(VALIDA_CPF(QString::fromLatin1(cpf))) << cpf;
        db::Transaction tx(db());
        PortalQueue queue(on());
        queue.upsertMember(QStringLiteral("0000000012"), QStringLiteral("ANA"), QString(), QString::fromLatin1(cpf));
        queue.deleteMember(QStringLiteral("0000000012"), QString::fromLatin1(cpf));
        EXPECT_TRUE(queue.commit(tx, &portal())) << cpf;
    }
    // The installation's row is written even though the member is skipped, and five passes still
    // leave a single one.
    EXPECT_EQ(portalRows(), QStringList { QStringLiteral("clientes 7 ACADEMIA MODELO") });
}

// The writes of a save that does not commit never reach the portal.
TEST_F(Portal, ARolledBackSaveLeavesThePortalAsItWas)
{
    {
        db::Transaction tx(db());
        PortalQueue queue(on());
        addMember(QStringLiteral("0000000012"));
        queue.upsertMember(QStringLiteral("0000000012"), QStringLiteral("ANA"), QString(), kCpf);
    } // a later step of the save failed
    EXPECT_TRUE(portalRows().isEmpty());

    // A commit that fails: the connection went away before it.
    auto desk = openConnection();
    // The transaction runs on a second connection, so closing that one leaves db() usable for the
    // final count.
    db::Transaction tx(*desk);
    PortalQueue queue(on());
    addMember(QStringLiteral("0000000013"), desk.get());
    queue.upsertMember(QStringLiteral("0000000013"), QStringLiteral("BRUNO"), QString(), kCpf);
    desk->database().close();
    EXPECT_THROW(queue.commit(tx, &portal()), db::DbError);
    // The failed commit also empties the queue, so its writes cannot go out with a later commit.
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_TRUE(portalRows().isEmpty());
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM AlunosAtivos")), 0);
}

// A portal that is down or refuses a write gets none of the writes of the
// save; the save itself stands, and the failure is in the exception log.
TEST_F(Portal, APortalThatFailsLeavesTheSaveAndIsLogged)
{
    test::LoggedErrors log;
    // Returns what commit reports about the portal. False does not mean the save was lost: the
    // member rows are counted below.
    const auto save = [&](const QString& matricula, db::Connection* target) {
        db::Transaction tx(db());
        PortalQueue queue(on());
        addMember(matricula);
        queue.upsertMember(matricula, QStringLiteral("ANA"), QString(), kCpf);
        return queue.commit(tx, target);
    };
    // No alunos table: the clientes row written before it is undone too.
    portal().exec(QStringLiteral("DROP TABLE alunos"));
    EXPECT_FALSE(save(QStringLiteral("0000000012"), &portal()));
    EXPECT_EQ(count(portal(), QStringLiteral("SELECT COUNT(*) FROM clientes")), 0);
    EXPECT_FALSE(save(QStringLiteral("0000000013"), nullptr)) << "no portal connection";
    portal().database().close();
    EXPECT_FALSE(save(QStringLiteral("0000000014"), &portal()));

    // Three failures of different kinds, a missing table, no connection and a closed one, leave
    // three saved members and one log line apiece.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM AlunosAtivos")), 3);
    ASSERT_EQ(log.lines().size(), 3);
    for (const QString& line : log.lines())
        EXPECT_TRUE(line.startsWith(QStringLiteral("Alunos Portal: "))) << line.toStdString();
}

TEST_F(Portal, SettingsComeFromTheLoginState)
{
    GlobalsOverride state;
    globals().NUMERO_CLIENTE = 31;
    globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA DA PRAIA");
    globals().CONTROLE2_AGENDAMENTOAULAPORTAL = QStringLiteral("Não");
    // Built without settings, so it takes them from the globals, which must be set beforehand.
    // With the flag at "Não", neither an upsert nor a deletion is queued.
    PortalQueue off;
    off.upsertMember(QStringLiteral("0000000012"), QStringLiteral("ANA"), QString(), kCpf);
    off.deleteMember(QStringLiteral("0000000012"), kCpf);
    EXPECT_TRUE(off.isEmpty());

    globals().CONTROLE2_AGENDAMENTOAULAPORTAL = QStringLiteral("Sim");
    db::Transaction tx(db());
    PortalQueue queue;
    queue.upsertMember(QStringLiteral("0000000012"), QStringLiteral("ANA"), QString(), kCpf);
    EXPECT_TRUE(queue.commit(tx, &portal()));
    EXPECT_EQ(portalRows(),
        (QStringList {
            QStringLiteral("clientes 31 ACADEMIA DA PRAIA"), QStringLiteral("alunos 52998224725 31  0000000012 ANA") }));
}

} // namespace

} // namespace portal_dbtest
