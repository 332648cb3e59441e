#include "core/clock.h"
#include "core/dates.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace dates_test {

namespace {

TEST(Dates, ATimeOfDayIsKeptOnTheEmptyDateToTheSecond)
{
    EXPECT_EQ(qv::timeOfDay(QTime(9, 5, 7, 900)), QDateTime(QDate(1899, 12, 30), QTime(9, 5, 7)));
}

// Rows stamped one second apart after the start stay on the start's day.
TEST(Dates, RowsOneSecondApartNeverPassMidnight)
{
    const struct {
        QTime start;
        int rows;
        QTime first;
    } cases[] = {
        { QTime(10, 0, 0, 400), 3, QTime(10, 0, 0) },
        { QTime(23, 59, 56), 3, QTime(23, 59, 56) }, // the last at 23:59:59
        { QTime(23, 59, 58), 3, QTime(23, 59, 56) },
        { QTime(23, 59, 59, 999), 30, QTime(23, 59, 29) },
        { QTime(23, 59, 59), 0, QTime(23, 59, 59) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::secondsApartFrom(c.start, c.rows), c.first) << c.start.toString().toStdString() << " " << c.rows;
}

// The zone is named only when the user named none: a TZ given is kept.
TEST(Dates, TheLocalZoneIsPinnedOnlyWhenTzIsUnset)
{
    const QByteArray saved = qgetenv("TZ");
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    qunsetenv("TZ");
    qv::pinLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    qputenv("TZ", "America/Sao_Paulo");
    qv::pinLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("America/Sao_Paulo"));
    if (wasSet)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
}

} // namespace

} // namespace dates_test
