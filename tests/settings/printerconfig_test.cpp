#include "settings/printersetup.h"
#include "support/otheracademy.h"
#include "support/safolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace printerconfig_test {

using namespace qv;

// config.txt a link to another academy's database or one of its companions:
// refused with the database's word, nothing of it written.
TEST(PrinterConfig, NeverReplacesAnotherAcademysFile)
{
    QTemporaryDir sa;
    const test::SaPointedAt pointed(sa.path());
    const QString line = settings::printerConfigLine(
        QStringLiteral("Epson"), QStringLiteral("LPT1"), QStringLiteral("01"), QStringLiteral("378"));
    test::expectEachRefused(
        settings::printerConfigPath(),
        [&](const QString&) { return settings::writePrinterConfig(line).refusal != files::Refusal::Database; }, false);
    ASSERT_TRUE(settings::writePrinterConfig(line));
    QFile f(settings::printerConfigPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), line.toLocal8Bit() + "\r\n");
}

} // namespace printerconfig_test
