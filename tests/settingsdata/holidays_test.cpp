#include "settingsdata/holidays.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace holidays_test {

using namespace qv::settingsdata;

namespace {

QStringList boxes(std::initializer_list<const char*> typed)
{
    QStringList out;
    for (const char* t : typed)
        out << QString::fromLatin1(t);
    while (out.size() < kHolidaySlots)
        out << QString();
    return out;
}

TEST(Holidays, EachHolidayComesBackInItsOwnBox)
{
    struct Case {
        QStringList typed;
        const char* stored;
        QStringList back;
    };
    const Case cases[] = {
        { boxes({ "25/12", "01/01" }), "25/1201/01", boxes({ "25/12", "01/01" }) },
        // An empty box keeps its slot, so the holidays after it stay in theirs.
        { boxes({ "", "", "21/04" }), "  /    /  21/04", boxes({ "", "", "21/04" }) },
        // A day and month typed short get their zeros; other short texts are padded.
        { boxes({ "1/5", " 7/9", "x" }), "01/0507/09x    ", boxes({ "01/05", "07/09", "x" }) },
        { boxes({}), "", boxes({}) },
    };
    for (const Case& c : cases) {
        const QString stored = feriadosOf(c.typed);
        EXPECT_EQ(stored, QString::fromLatin1(c.stored));
        EXPECT_EQ(holidaysOf(stored), c.back);
    }
}

TEST(Holidays, TwentyOneHolidaysFillTheColumnAndAreReadInFiveCharacterSlots)
{
    QStringList all;
    for (int n = 1; n <= kHolidaySlots; ++n)
        all << QStringLiteral("%1/03").arg(n, 2, 10, QLatin1Char('0'));
    const QString stored = feriadosOf(all);
    EXPECT_EQ(stored.size(), 105);
    EXPECT_EQ(stored.mid(100, 5), QStringLiteral("21/03")) << "holiday 21 in characters 101 to 105";
    EXPECT_EQ(holidaysOf(stored), all);

    // The staff-pay window writes empty slots as "  /  "; a short column ends early.
    const QStringList staff = holidaysOf(QStringLiteral("  /  15/11  /  "));
    EXPECT_EQ(staff.mid(0, 4), (QStringList { QString(), QStringLiteral("15/11"), QString(), QString() }));
}

} // namespace

} // namespace holidays_test
