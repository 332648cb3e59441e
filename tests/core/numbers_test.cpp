/*
 * Checks the exact decimal arithmetic beneath the amounts and the number routines, along with
 * reading and writing numbers. A Decimal is a 128-bit mantissa with a decimal scale, so mantissa 3
 * and scale 1 make 0.3. The tests push values through it at ordinary size, near the 128-bit limit
 * and at the ends of the double range, where results must not wrap. A fixture repeats common
 * conversions under a locale with a decimal comma. Two readers are covered: one for plain numbers
 * with a decimal point, one for amounts typed at the desk.
 */
#include "core/money.h"
#include "core/numbers.h"
#include "core/routines.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <functional>
#include <stdexcept>
#include <string>

// Its own namespace: the folder's test files are compiled together.
namespace numbers_test {

namespace {

using qv::Decimal;
using qv::Money;
using qv::Rounding;

// The application sets the C library's locale from the environment; on a
// Brazilian workstation that makes printf and strtod use a decimal comma.
class BrazilianLocale : public ::testing::Test {
protected:
    // The old locale is saved before the change and before the possible skip, because TearDown
    // also runs for a skipped test and needs it.
    void SetUp() override
    {
        // setlocale returns a pointer to storage that a later call may overwrite, so the name is
        // copied into a string.
        saved_ = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "pt_BR.UTF-8"))
            GTEST_SKIP() << "the pt_BR.UTF-8 locale is not installed";
        // Without a comma in force the test would pass and prove nothing.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
    // The locale belongs to the whole process; left changed, it would reach the tests that run
    // next.
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(BrazilianLocale, NumbersAreReadAndWrittenTheSame)
{
    struct NumberCase {
        const char* what;
        std::function<double()> value;
        double expected;
    };
    // Each value is a function called in the loop below, so the conversion runs under the comma
    // locale. One that went through printf or strtod could stop at the point and lose the decimals
    // of 12.34.
    const NumberCase numbers[] = {
        { "TRUNCA_DECIMAIS(2, 12.3456)", [] { return TRUNCA_DECIMAIS(2, 12.3456); }, 12.34 },
        { "PERCENTUAL(1, 3)", [] { return PERCENTUAL(1, 3); }, 33.33 },
        { "ARREDONDA(2, 2.675)", [] { return ARREDONDA(2, 2.675); }, 2.68 },
        { "parseNumber(12,34)", [] { return qv::parseNumber(QStringLiteral("12,34")).value_or(-1); }, 12.34 },
        { "Money::fromDouble(12.5)", [] { return Money::fromDouble(12.5).toDouble(); }, 12.5 },
        { "Money::fromVariant(12.3456)", [] { return Money::fromVariant(QVariant(12.3456)).toDouble(); }, 12.3456 },
        { "Money x 1.5", [] { return Money::fromReais(10).times(1.5).toDouble(); }, 15 },
    };
    for (const NumberCase& c : numbers)
        EXPECT_DOUBLE_EQ(c.value(), c.expected) << c.what;

    struct TextCase {
        const char* what;
        std::function<QString()> text;
        const char* expected;
    };
    const TextCase texts[] = {
        { "Money::fromDouble(12.5)", [] { return Money::fromDouble(12.5).format(); }, "R$ 12,50" },
        { "formatFloat(1234.5)", [] { return qv::formatFloat(QStringLiteral("#,##0.00"), 1234.5); }, "1.234,50" },
        { "formatFloat(0.000123)", [] { return qv::formatFloat(QStringLiteral("0.000000"), 0.000123); }, "0,000123" },
    };
    for (const TextCase& c : texts)
        EXPECT_EQ(c.text(), QString::fromUtf8(c.expected)) << c.what;
}

TEST(Numbers, FormatsAnyMagnitude)
{
    struct Case {
        const char* mask;
        double value;
        QString expected;
    };
    // Digits come from the short decimal form of the double, filled up with zeros: 1e39 is a 1 and
    // thirteen groups of 000, not the binary value's long tail. A # place drops trailing zeros, so
    // 1.25e-7 shows nine of its ten places. A negative value that rounds to zero loses its sign.
    const Case cases[] = {
        { "#,##0.00", 1e-130, QStringLiteral("0,00") },
        { "#,##0.00", -1e-130, QStringLiteral("0,00") },
        { "0.##########", 1.25e-7, QStringLiteral("0,000000125") },
        { "#,##0.00", 1e39, QStringLiteral("1") + QStringLiteral(".000").repeated(13) + QStringLiteral(",00") },
        { "#,##0.00", -1.5e20, QStringLiteral("-150.000.000.000.000.000.000,00") },
        { "0.###", 1.23456789012345e25, QStringLiteral("12345678901234500000000000") },
        { "0.00", 1e300, QStringLiteral("1") + QString(300, u'0') + QStringLiteral(",00") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::formatFloat(QString::fromLatin1(c.mask), c.value), c.expected) << c.mask << " " << c.value;
}

TEST(Numbers, ExactArithmeticStaysInRange)
{
    const __int128 e37 = qv::powerOfTen(37);
    // Twice the remainder of 9e37 / 1e38 is past the 128-bit range.
    EXPECT_TRUE(qv::divideRounded(9 * e37, 10 * e37, Rounding::HalfAwayFromZero) == 1);
    EXPECT_TRUE(qv::divideRounded(-9 * e37, 10 * e37, Rounding::HalfEven) == -1);
    // Exactly one half: HalfEven takes the even neighbour, 0.
    EXPECT_TRUE(qv::divideRounded(5 * e37, 10 * e37, Rounding::HalfEven) == 0);
    // 10 to the 200th has no 128-bit form, so this must answer zero without building the power.
    EXPECT_TRUE(qv::dividedByPowerOfTen(17 * e37, 200, Rounding::HalfAwayFromZero) == 0);
    // 2e38 is past the 128-bit limit of about 1.7e38, so nothing is returned. Zero fits whatever
    // the power, as the next line shows.
    EXPECT_FALSE(qv::timesPowerOfTen(2, 38).has_value());
    EXPECT_TRUE(qv::timesPowerOfTen(0, 500) == __int128(0));
    // 1e39 does not fit 128 bits; an exponent out of range throws instead of returning a wrong
    // power.
    EXPECT_THROW(qv::powerOfTen(39), std::out_of_range);
    EXPECT_THROW(qv::powerOfTen(-1), std::out_of_range);

    struct Case {
        double value;
        int decimals;
        double expected;
    };
    // Rounding to fewer decimals than a small value needs gives zero; with 200 decimals 1e-130
    // survives. Huge values have no decimals to cut and come back unchanged, up to DBL_MAX.
    const Case cases[] = {
        { 1e-130, 2, 0 },
        { -2.5e-200, 4, 0 },
        { 1e-130, 200, 1e-130 },
        { 1e39, 2, 1e39 },
        { -1e300, 2, -1e300 },
        { DBL_MAX, 0, DBL_MAX },
        { -DBL_MAX, 2, -DBL_MAX },
        { 5e-324, 2, 0 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Decimal::fromDouble(c.value).rounded(c.decimals, Rounding::TowardZero).toDouble(), c.expected)
            << c.value << " " << c.decimals;
}

TEST(Numbers, SumsAreExactWhereTheyFitAndNeverWrap)
{
    struct Case {
        double a, b, expected;
    };
    const Case cases[] = {
        { 0.1, 0.2, 0.3 }, // exact: no binary noise
        { 1e-130, 1, 1 }, // scales too far apart for one mantissa
        { 1e300, 1e300, 2e300 }, // past the mantissa
        { 1.7e37, 1.7e37, 3.4e37 },
        { -1e39, 1e-20, -1e39 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Decimal::fromDouble(c.a).plus(Decimal::fromDouble(c.b)).toDouble(), c.expected) << c.a << " + " << c.b;
    const Decimal big { qv::powerOfTen(37) * 17, 0 }; // near the 128-bit limit
    // 1.7e38 twice is 3.4e38, past the mantissa. A wrapped sum would come out negative; the result
    // may lose digits but must keep its size.
    EXPECT_GT(big.plus(big).toDouble(), 3.3e38);
    const Decimal exact = Decimal::fromDouble(0.1).plus(Decimal::fromDouble(0.2));
    // Looks at the parts themselves, since the comparison of doubles above would forgive a tiny
    // error.
    EXPECT_TRUE(exact.mantissa == 3 && exact.scale == 1);
}

TEST(Numbers, ReadsPlainNumbers)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // The whole text must be a number: a blank, a comma or an exponent without digits refuses it.
    // 1e39 is accepted because its mantissa is one digit, while forty written digits are refused
    // although the size is similar.
    const Case cases[] = {
        { "12.3456", true, 12.3456 }, { "-0.5", true, -0.5 }, { ".5", true, 0.5 }, { "12.", true, 12 },
        { "1.25e-07", true, 1.25e-7 }, { "1E+3", true, 1000 }, { "1e39", true, 1e39 }, { "000123", true, 123 }, { "", false, 0 },
        { "-", false, 0 }, { "1.2.3", false, 0 }, { "12,5", false, 0 }, { "1e", false, 0 }, { "1e+-5", false, 0 },
        { "1e99999", false, 0 }, { " 1", false, 0 },
        { "1234567890123456789012345678901234567890", false, 0 }, // more digits than a mantissa holds
    };
    for (const Case& c : cases) {
        const auto d = qv::readPlainDecimal(c.text);
        EXPECT_EQ(d.has_value(), c.ok) << c.text;
        if (d && c.ok) {
            EXPECT_DOUBLE_EQ(d->toDouble(), c.value) << c.text;
        }
    }
}

// An amount as typed at the desk: thousands between groups of three, the
// keypad's full stop as the comma, and nothing read as another amount.
TEST(Numbers, ReadsTypedAmounts)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // A single full stop is judged by the digits around it. With three after it, it marks
    // thousands: 1.234 is 1234. With another count it is the decimal sign: 12.5 and 1.2345. 0.500
    // and 1234.567 are refused, having three digits after the stop but no proper thousands group
    // before it. Money::parse is stricter and refuses 12.50.
    const Case cases[] = {
        { "1.234,56", true, 1234.56 },
        { "12.5", true, 12.5 },
        { "1.234", true, 1234 },
        { "1.234.567,8", true, 1234567.8 },
        { ",5", true, 0.5 },
        { ".5", true, 0.5 },
        { "12", true, 12 },
        { "1234,56", true, 1234.56 },
        { "0.5", true, 0.5 },
        { "12.34", true, 12.34 },
        { "1.2345", true, 1.2345 },
        { "1.23.4", false, 0 },
        { "0.500", false, 0 },
        { "1234.567", false, 0 },
        { "12.5,3", false, 0 },
        { "1,2,3", false, 0 },
        { "", false, 0 },
        { "12.", true, 12 },
    };
    for (const Case& c : cases) {
        const auto d = qv::parseTypedAmount(QString::fromLatin1(c.text));
        EXPECT_EQ(d.has_value(), c.ok) << c.text;
        if (d && c.ok) {
            EXPECT_DOUBLE_EQ(d->toDouble(), c.value) << c.text;
        }
    }
}

} // namespace

} // namespace numbers_test
