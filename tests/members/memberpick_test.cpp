#include "members/memberpick.h"

#include "support/dbfixture.h"
#include "support/messages.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace memberpick_test {

using namespace qv;
using namespace qv::members;

namespace {

// The steps run in order until one cannot read its table: that one is told
// with its detail and logged, and none after it runs.
TEST(OpenSteps, StopsAtTheFirstFailureAndTellsItsDetail)
{
    test::LoggedErrors log;
    test::messages().clear();
    QStringList ran;
    const bool opened = openSteps({ { "Alunos", [&] { ran << QStringLiteral("Alunos"); } },
        { "Controle",
            [&] {
                ran << QStringLiteral("Controle");
                throw db::DbError(QStringLiteral("no such table: Sacvar"));
            } },
        { "Controle2", [&] { ran << QStringLiteral("Controle2"); } } });
    EXPECT_FALSE(opened);
    EXPECT_EQ(ran, QStringList({ QStringLiteral("Alunos"), QStringLiteral("Controle") }));
    ASSERT_EQ(test::messages().shown().size(), 1);
    EXPECT_EQ(test::messages().shown()[0].text, MENSAGENS(64));
    EXPECT_EQ(test::messages().shown()[0].detail, QStringLiteral("Controle"));
    EXPECT_EQ(log.lines(), QStringList({ QStringLiteral("no such table: Sacvar") }));

    test::messages().clear();
    EXPECT_TRUE(openSteps({ { "Alunos", [] {} }, { "Controle", [] {} } }));
    EXPECT_TRUE(test::messages().shown().isEmpty());
}

} // namespace

} // namespace memberpick_test
