/*
 * Opens side databases through link files kept in a temporary SA folder: once with a good link,
 * once with no link file, and once with a link to a database that does not exist. The fixture
 * points the program at that folder for the length of each test, so what is written through saPath
 * is what openSideDatabase finds.
 */
#include "core/paths.h"
#include "platform/db/sidedatabase.h"
#include "support/dbfixture.h"
#include "support/safolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

// Its own namespace: the folder's test files are compiled together.
namespace sidedatabase_dbtest {

using namespace qv;

namespace {

class SideDatabases : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(sa_.isValid());
        // Held in an optional so that the pointing begins here, once the folder is known to exist,
        // and ends in TearDown while the folder is still there.
        pointed_.emplace(sa_.path());
    }
    void TearDown() override
    {
        pointed_.reset();
        DbTest::TearDown();
    }
    QTemporaryDir sa_;
    std::optional<qv::test::SaPointedAt> pointed_;
};

TEST_F(SideDatabases, OpenedFromTheirOwnLinkFileOfTheSaFolder)
{
    qv::test::SideDatabase portal(engine(), sa_.path(), QStringLiteral("Mirrowick"));
    // This row tells the portal's database from the fixture's when it is read back below.
    portal.db().exec(QStringLiteral("INSERT INTO Operadores (CODIGO, NOME) VALUES ('07', 'PORTAL')"));
    ASSERT_TRUE(portal.link().write(saPath(QStringLiteral("Mirrowick.udl"))));

    EXPECT_TRUE(db::sideDatabaseLinked(QStringLiteral("Mirrowick.udl")));
    QString why;
    auto c = db::openSideDatabase(QStringLiteral("Mirrowick.udl"), QStringLiteral("portal"), &why);
    ASSERT_TRUE(c) << why.toStdString();
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT NOME FROM Operadores")).toString(), QStringLiteral("PORTAL"));
}

TEST_F(SideDatabases, SayWhichFileAndWhyWhenTheyCannotBeOpened)
{
    QString why;
    EXPECT_FALSE(db::sideDatabaseLinked(QStringLiteral("Calderin.udl")));
    EXPECT_FALSE(db::openSideDatabase(QStringLiteral("Calderin.udl"), QStringLiteral("trainer"), &why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("Calderin.udl: "))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("inexistente"))) << why.toStdString();

    // A link to a database that is not there: nothing is created in its place.
    db::DataLink gone = link();
    // An SQLite link names a file, the other engine's a database on the server.
    if (gone.engine == db::Engine::SQLite)
        gone.file = QDir(sa_.path()).filePath(QStringLiteral("nenhum.db"));
    else
        gone.database = QStringLiteral("qv_nenhum_banco");
    ASSERT_TRUE(gone.write(saPath(QStringLiteral("Calderin.udl"))));
    EXPECT_FALSE(db::openSideDatabase(QStringLiteral("Calderin.udl"), QStringLiteral("trainer"), &why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("Calderin.udl: "))) << why.toStdString();
    // SQLite can create a missing file on opening, so the refusal alone would not show that none
    // was left.
    EXPECT_FALSE(QFile::exists(QDir(sa_.path()).filePath(QStringLiteral("nenhum.db"))));
}

} // namespace

} // namespace sidedatabase_dbtest
