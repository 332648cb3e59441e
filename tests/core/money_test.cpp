/*
 * Checks the amount type that holds money as a 64-bit count of ten-thousandths, so 12,3456 is raw
 * 123456. Most tests run a table of cases: amounts are built from typed text, doubles, decimals or
 * database values, then rounded, shared out or formatted, and compared. Two ways of meeting an
 * amount out of range are kept apart: the parsing and Checked functions return nothing, while
 * arithmetic and the plain conversions stop at the largest amount of the same sign. Typed text
 * follows Brazilian punctuation; database text uses a decimal point.
 */
#include "core/money.h"
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Its own namespace: the folder's test files are compiled together.
namespace money_test {

using qv::Money;
using qv::Rounding;

namespace {

// Reads the optional without a test, so the text must be one that Money::parse accepts; a refused
// text here is undefined behaviour, not a failed expectation.
Money m(const char* typed)
{
    return *Money::parse(QString::fromUtf8(typed));
}

TEST(Money, HoldsTenThousandthsExactly)
{
    EXPECT_EQ(Money::fromDouble(12.3456).raw(), 123456);
    // The double sum is 0.30000000000000004; rounding to four decimals drops the binary noise and
    // leaves 0,3000.
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2).raw(), 3000);
    EXPECT_EQ((m("0,10") + m("0,20")).raw(), 3000);
    EXPECT_EQ(Money::fromDouble(2.67555).raw(), 26756); // rounded to four decimals, halves away
    EXPECT_EQ(Money::fromCents(1999), m("19,99"));
    EXPECT_EQ(Money::fromReais(-3), m("-3"));
}

TEST(Money, RoundingModes)
{
    struct Case {
        const char* value;
        int decimals;
        Rounding mode;
        const char* expected;
    };
    // HalfEven differs from HalfAwayFromZero on exact halves alone. 2,665 goes to 2,66 because 6
    // is even, and 2,675 to 2,68 because 7 is odd. 2,6751 lies past the half and goes up whatever
    // the digit before it.
    const Case cases[] = {
        { "2,675", 2, Rounding::HalfAwayFromZero, "2,68" },
        { "-2,675", 2, Rounding::HalfAwayFromZero, "-2,68" },
        { "2,665", 2, Rounding::HalfEven, "2,66" },
        { "2,675", 2, Rounding::HalfEven, "2,68" },
        { "-2,665", 2, Rounding::HalfEven, "-2,66" },
        { "2,6751", 2, Rounding::HalfEven, "2,68" },
        { "2,679", 2, Rounding::TowardZero, "2,67" },
        { "10,5", 0, Rounding::HalfEven, "10" },
        { "11,5", 0, Rounding::HalfEven, "12" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(m(c.value).rounded(c.decimals, c.mode), m(c.expected)) << c.value << " " << c.decimals;
}

TEST(Money, PercentagesAndShares)
{
    // 33,33 % of 100,00 = 33,33; 12,5 % of 80,10 = 10,0125 -> 10,01 (half away) / 10,01 (even)
    EXPECT_EQ(m("100").percent(33.33), m("33,33"));
    EXPECT_EQ(m("80,10").percent(12.5), m("10,01"));
    EXPECT_EQ(m("80,20").percent(12.5), m("10,03")); // 10,025 half away from zero
    // The same exact half, 10,025, as above: 2 is even, so this mode keeps 10,02.
    EXPECT_EQ(m("80,20").percent(12.5, 2, Rounding::HalfEven), m("10,02"));
    // With four decimals kept there is nothing to round, which shows that the half in the lines
    // above is exact.
    EXPECT_EQ(m("80,20").percent(12.5, 4), m("10,025"));
    EXPECT_EQ(m("-80,20").percent(12.5), m("-10,03"));
    EXPECT_EQ(m("99,90").times(1.0 / 3.0, 2), m("33,30"));
    EXPECT_EQ(m("100").dividedBy(3), m("33,33"));
    EXPECT_EQ(m("100").dividedBy(3, 4), m("33,3333"));
    // Dividing by zero gives a zero amount; it neither throws nor saturates.
    EXPECT_EQ(m("100").dividedBy(0), Money());
}

TEST(Money, FormatsInTheBrazilianWay)
{
    struct Case {
        const char* value;
        const char* mask;
        const char* expected;
    };
    // The mask is written with a comma for thousands and a full stop for decimals, and the output
    // swaps them. Up to three sections, split by semicolons, serve positive, negative and zero
    // amounts. Rounding comes before the sign is written: -0,004 becomes 0,00 without a minus.
    const Case cases[] = {
        { "1234,5", "R$ #,##0.00", "R$ 1.234,50" },
        { "-1234,5", "R$ #,##0.00", "-R$ 1.234,50" },
        { "0", "R$ #,##0.00", "R$ 0,00" },
        { "1234567,891", "#,##0.00", "1.234.567,89" },
        { "0,005", "#,##0.00", "0,01" },
        { "-0,004", "#,##0.00", "0,00" },
        { "12,3456", "0.0000", "12,3456" },
        { "12,3", "##0.####", "12,3" },
        { "7", "00", "07" },
        { "5", "#,##0.00;(#,##0.00);zero", "5,00" },
        { "-5", "#,##0.00;(#,##0.00);zero", "(5,00)" },
        { "0", "#,##0.00;(#,##0.00);zero", "zero" },
        { "15", "0.00 '%'", "15,00 %" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(m(c.value).format(QString::fromUtf8(c.mask)), QString::fromUtf8(c.expected)) << c.value << " " << c.mask;
    // The double 2.675 is held slightly below that value, yet it must show as 2,68: rounding works
    // on its decimal digits, not its binary ones.
    EXPECT_EQ(qv::formatFloat(QStringLiteral("#,##0.00"), 2.675), QStringLiteral("2,68"));
    EXPECT_EQ(m("1234,5").toEditText(), QStringLiteral("1234,50"));
}

TEST(Money, ParsesTypedAmounts)
{
    struct Case {
        const char* typed;
        bool ok;
        qint64 raw;
    };
    // A full stop here separates thousands and nothing else, so 12.50 is refused instead of being
    // read as 12,50 or 1250. A fifth decimal is refused too, not rounded: 0,00001 has no exact raw
    // value.
    const Case cases[] = {
        { "1.234,56", true, 12345600 },
        { "1234,56", true, 12345600 },
        { "R$ 1.234,56", true, 12345600 },
        { "-12,5", true, -125000 },
        { "  7 ", true, 70000 },
        { ",5", true, 5000 },
        { "0,0001", true, 1 },
        { "1.234.567", true, 12345670000 },
        { "12.50", false, 0 },
        { "1,2,3", false, 0 },
        { "abc", false, 0 },
        { "", false, 0 },
        { "0,00001", false, 0 },
        { "1.23,4", false, 0 },
    };
    for (const Case& c : cases) {
        const auto v = Money::parse(QString::fromUtf8(c.typed));
        EXPECT_EQ(v.has_value(), c.ok) << c.typed;
        if (v && c.ok) {
            EXPECT_EQ(v->raw(), c.raw) << c.typed;
        }
    }
}

TEST(Money, RefusesAmountsThatDoNotFit)
{
    struct Case {
        const char* typed;
        bool ok;
    };
    // The largest raw value is 9223372036854775807, which reads as 922.337.203.685.477,5807. The
    // range is symmetric: -922.337.203.685.477,5808 would fit 64 bits but is refused, so that
    // negating an accepted amount cannot overflow.
    const Case cases[] = {
        { "999.999.999.999.999,99", false },
        { "922.337.203.685.477,5808", false },
        { "-922.337.203.685.477,5808", false },
        { "100.000.000.000.000.000.000", false },
        { "922.337.203.685.477,5807", true },
        { "-922.337.203.685.477,5807", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::parse(QString::fromUtf8(c.typed)).has_value(), c.ok) << c.typed;
    EXPECT_EQ(m("922.337.203.685.477,5807"), Money::max());

    struct DoubleCase {
        double value;
        bool ok;
        qint64 raw;
    };
    // 9e14 reais are 9e18 ten-thousandths, just inside 64 bits; 1e15 would need 1e19. Values too
    // small to count are accepted as zero, while NaN and infinity are refused.
    const DoubleCase doubles[] = {
        { 1e-130, true, 0 },
        { -1e-130, true, 0 },
        { 12.5, true, 125000 },
        { 9e14, true, 9000000000000000000 },
        { 1e15, false, 0 },
        { 1e39, false, 0 },
        { -1e300, false, 0 },
        { std::nan(""), false, 0 },
        { HUGE_VAL, false, 0 },
    };
    for (const DoubleCase& c : doubles) {
        const auto v = Money::fromDoubleChecked(c.value);
        EXPECT_EQ(v.has_value(), c.ok) << c.value;
        if (v && c.ok) {
            EXPECT_EQ(v->raw(), c.raw) << c.value;
        }
    }
    // A negative scale multiplies: mantissa 1 with scale -20 is 1e20 and does not fit. Scale 130
    // makes 5e-130, which rounds to zero.
    EXPECT_FALSE(Money::fromDecimalChecked(qv::Decimal { 1, -20 }).has_value());
    EXPECT_EQ(Money::fromDecimalChecked(qv::Decimal { 5, 130 })->raw(), 0);
}

TEST(Money, SaturatesInsteadOfWrapping)
{
    const Money big = m("900.000.000.000.000");
    struct Case {
        const char* what;
        Money got;
        Money expected;
    };
    // 9e14 + 9e14 would be 1.8e19 raw, past 64 bits, so it stops at the maximum. The compound
    // operators work on temporary copies, which leaves big unchanged for the rows after them. The
    // maximum rounded to reais would go up to a final 478, out of range, and so stays as it is.
    const Case cases[] = {
        { "9e14 + 9e14", big + big, Money::max() },
        { "-9e14 - 9e14", -big - big, -Money::max() },
        { "+=", Money(big) += big, Money::max() },
        { "-=", Money(-big) -= big, -Money::max() },
        { "x 3", big * 3, Money::max() },
        { "x -3", big * -3, -Money::max() },
        { "fromDouble(1e39)", Money::fromDouble(1e39), Money::max() },
        { "fromDouble(-1e300)", Money::fromDouble(-1e300), -Money::max() },
        { "fromDouble(1e-130)", Money::fromDouble(1e-130), Money() },
        { "fromRaw(min)", Money::fromRaw(std::numeric_limits<qint64>::min()), -Money::max() },
        { "-fromRaw(min)", -Money::fromRaw(std::numeric_limits<qint64>::min()), Money::max() },
        { "fromCents(max)", Money::fromCents(std::numeric_limits<qint64>::max()), Money::max() },
        { "fromReais(min)", Money::fromReais(std::numeric_limits<qint64>::min()), -Money::max() },
        { "max rounded to reais", Money::max().rounded(0), Money::max() },
        { "times(1e-130)", m("10").times(1e-130), Money() },
        { "times(1e39)", m("10").times(1e39), Money::max() },
        { "-10 times(1e300)", m("-10").times(1e300), -Money::max() },
        { "times(1e20)", m("10").times(1e20), Money::max() },
        { "percent(1e-130)", m("10").percent(1e-130), Money() },
        { "percent(-1e39)", m("10").percent(-1e39), -Money::max() },
        { "min / -1", Money::fromRaw(std::numeric_limits<qint64>::min()).dividedBy(-1, 4), Money::max() },
        { "database 1e15", Money::fromVariant(QVariant(QStringLiteral("1000000000000000.0000"))), Money::max() },
        { "database 1e18 reais", Money::fromVariant(QVariant(qlonglong(1000000000000000000))), Money::max() },
        { "database -1e300", Money::fromVariant(QVariant(-1e300)), -Money::max() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got.raw(), c.expected.raw()) << c.what;
}

TEST(Money, ReadsDatabaseValues)
{
    // A null from the database counts as zero, and so does text that is no number, at the end of
    // this test.
    EXPECT_EQ(Money::fromVariant(QVariant()), Money());
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("12.3456"))).raw(), 123456);
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("-0.5"))).raw(), -5000);
    EXPECT_EQ(Money::fromVariant(QVariant(12.3456)).raw(), 123456);
    // A database integer is whole reais, not cents or raw units: 10 becomes 100000.
    EXPECT_EQ(Money::fromVariant(QVariant(qlonglong(10))).raw(), 100000);
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("1.5e-2"))).raw(), 150);
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("abc"))).raw(), 0);
}

} // namespace

} // namespace money_test
