#include "platform/ui/registerwindow.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace timeentry_test {

using qv::ui::RegisterWindow;

namespace {

// How a time of day typed into a register is read.
TEST(TimeEntry, TypedTimesOfDay)
{
    struct Case {
        const char* typed;
        QTime time; // invalid: refused
    };
    const Case cases[] = {
        { "14:30", QTime(14, 30) },
        { "14:3", QTime(14, 30) },
        { "7.15", QTime(7, 15) },
        { "9", QTime(9, 0) },
        { "9:", QTime(9, 0) },
        { "00:00", QTime(0, 0) },
        { "23:59", QTime(23, 59) },
        { "24:00", QTime() },
        { "12:60", QTime() },
        { "", QTime() },
        { ":30", QTime() },
        { "1a:00", QTime() },
        { "-1:00", QTime() },
        { "123:0", QTime() },
    };
    for (const Case& c : cases) {
        const std::optional<QTime> t = RegisterWindow::timeOf(QString::fromLatin1(c.typed));
        if (c.time.isValid()) {
            ASSERT_TRUE(t.has_value()) << c.typed;
            EXPECT_EQ(*t, c.time) << c.typed;
        } else {
            EXPECT_FALSE(t.has_value()) << c.typed;
        }
    }
}

} // namespace

} // namespace timeentry_test
