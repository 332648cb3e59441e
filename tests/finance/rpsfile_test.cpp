#include "core/paths.h"
#include "finance/rps.h"
#include "support/otheracademy.h"
#include "support/safolder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace rpsfile_test {

using namespace qv;

// SA/RPS.TXT a link to another academy's database or one of its companions:
// the batch file is refused with the database's word and nothing of it is
// replaced.
TEST(RpsFile, NeverReplacesAnotherAcademysFile)
{
    QTemporaryDir sa;
    const test::SaPointedAt pointed(sa.path());
    test::expectEachRefused(
        saPath(QStringLiteral("RPS.TXT")),
        [](const QString&) { return finance::GERA_TXT("10RPS\r\n").refusal != files::Refusal::Database; }, false);
    EXPECT_TRUE(finance::GERA_TXT("10RPS\r\n")) << "and the name, free again, is written";
}

} // namespace rpsfile_test
