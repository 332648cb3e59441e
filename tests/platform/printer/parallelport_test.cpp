/*
 * Checks when IMPRESSORA_PRONTA calls the receipt printer ready, with a fake port in place of the
 * hardware. The fixture's install sets a factory whose ports write into a shared log; a test then
 * compares the answer with that log, the number of ports made and the messages shown. The factory
 * is global, so TearDown takes it away before another test can meet it.
 */
#include "platform/printer/parallelport.h"
#include "support/messages.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace parallelport_test {

namespace {

using qv::printer::FakeParallelPort;

class ReadyTest : public ::testing::Test {
protected:
    void install(FakeParallelPort::Lines lines, bool failOpen = false)
    {
        // A new log at each install starts the counts at zero, and the fixture's own reference
        // keeps it readable once the port is gone.
        log = std::make_shared<FakeParallelPort::Log>();
        created = 0;
        qv::printer::setParallelPortFactory([this, lines, failOpen] {
            ++created;
            return std::make_unique<FakeParallelPort>(log, lines, failOpen);
        });
    }
    void TearDown() override { qv::printer::setParallelPortFactory({}); }

    std::shared_ptr<FakeParallelPort::Log> log;
    int created = 0;
};

TEST_F(ReadyTest, WindowsPrinterIsNeverTestedOnAPort)
{
    install({});
    EXPECT_FALSE(IMPRESSORA_PRONTA(QStringLiteral("0378"), QStringLiteral("USBX")));
    // The answer false alone could come from a busy port; a count of 0 shows that none was made.
    EXPECT_EQ(created, 0);
}

TEST_F(ReadyTest, ReadyOnlyWhenNoLineIsSet)
{
    install({});
    EXPECT_TRUE(IMPRESSORA_PRONTA(QStringLiteral("0378"), QStringLiteral("LPT1")));
    EXPECT_EQ(log->addresses, (QList<unsigned> { 0x378, 0x378 }));
    EXPECT_EQ(log->selected, 2); // the number the second registration gave
    EXPECT_EQ(log->closes, 1);

    for (int line = 0; line < 5; ++line) {
        FakeParallelPort::Lines lines;
        bool* flags[] = { &lines.acknowledge, &lines.busy, &lines.error, &lines.paperEnd, &lines.select };
        *flags[line] = true;
        // Each round has its own log, so with only the third flag set, reads is 3. The array must
        // follow the order in which the lines are read.
        install(lines);
        EXPECT_FALSE(IMPRESSORA_PRONTA(QStringLiteral("0378"), QStringLiteral("LPT1"))) << "line " << line;
        EXPECT_EQ(log->reads, line + 1) << "reading stops at the first line set";
    }
    EXPECT_TRUE(qv::test::messages().shown().isEmpty());
}

TEST_F(ReadyTest, AddressThatIsNotHexadecimalTestsTheDefaultPort)
{
    install({});
    EXPECT_TRUE(IMPRESSORA_PRONTA(QStringLiteral("XYZ"), QStringLiteral("LPT2")));
    // value(0) gives 0 when no address was logged, so the check fails instead of reading past the
    // list.
    EXPECT_EQ(log->addresses.value(0), 0x278u);
}

TEST_F(ReadyTest, DriverFailureIsReportedAndCountsAsNotReady)
{
    install({}, true);
    EXPECT_FALSE(IMPRESSORA_PRONTA(QStringLiteral("0378"), QStringLiteral("LPT1")));
    ASSERT_EQ(qv::test::messages().shown().size(), 1);
    EXPECT_EQ(qv::test::messages().shown()[0].text, QStringLiteral("Dado INCORRETO !"));
    EXPECT_EQ(qv::test::messages().shown()[0].detail, QStringLiteral("Endereço de Porta da Impressora Recibo"));
}

} // namespace

} // namespace parallelport_test
