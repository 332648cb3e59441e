#pragma once
#include <QString>
#include <optional>
#include <string_view>

// Brazilian number texts: decimal comma, full stop between thousands, whatever
// the machine's own locale says.

namespace qv {

enum class Rounding { HalfAwayFromZero, HalfEven, TowardZero };

// The most decimal digits a mantissa holds (10^38 < 2^127).
constexpr int kMantissaDigits = 38;

// An exact decimal: mantissa / 10^scale. A negative scale holds a number too
// large for the mantissa alone (1e300 is 100000000000000 / 10^-286).
struct Decimal {
    __int128 mantissa = 0;
    int scale = 0;

    // At most 15 significant digits, as a number is shown in text; this drops
    // the binary representation noise of a double (2.675 stays 2.675). Not a
    // number and infinities give 0.
    static Decimal fromDouble(double value);
    // The nearest double; past the double range, the largest double or 0.
    double toDouble() const;
    // Rounded to the given number of decimals, halves as asked.
    Decimal rounded(int decimals, Rounding mode) const;
    // The exact sum where it fits a mantissa; else the sum of the doubles.
    Decimal plus(const Decimal& other) const;
};

// 10 to the power n, exactly, for 0 <= n <= kMantissaDigits; throws
// std::out_of_range for any other n.
__int128 powerOfTen(int n);

// n x 10^k (k >= 0); none when it does not fit in a mantissa.
std::optional<__int128> timesPowerOfTen(__int128 n, int k);
// n / 10^k (k >= 0), rounded as asked; 0 when 10^k is past any mantissa.
__int128 dividedByPowerOfTen(__int128 n, int k, Rounding mode);

// Divides exactly and rounds the quotient to an integer.
__int128 divideRounded(__int128 numerator, __int128 denominator, Rounding mode);

// Formats like the masks of the original screens and reports: '0' and '#'
// digit places, ',' thousands grouping, '.' the decimal point, quoted or other
// characters as literals, up to three sections "positive;negative;zero".
// "R$ #,##0.00" formats -1234.5 as "-R$ 1.234,50".
QString formatFloat(const QString& mask, const Decimal& value);
QString formatFloat(const QString& mask, double value);

// Reads a typed number: optional sign, digits with full stops between groups of
// three, an optional decimal comma. Blanks around it and a leading "R$" are
// allowed. Anything else gives no value.
std::optional<Decimal> parseDecimal(const QString& typed);
// A typed number as parseTypedAmount reads it.
std::optional<double> parseNumber(const QString& typed);
// An amount as a cashier types it into a money field, where the keypad's
// decimal key gives a full stop: full stops between groups of three digits
// are thousands ("1.234,56", "1.234"); one full stop with no comma after it
// and not before exactly three digits is the decimal comma ("12.5"). Anything
// else ("1.23.4", "0.500") gives no value rather than another amount.
std::optional<Decimal> parseTypedAmount(const QString& typed);

// Reads a number as programs write it ("-12.5", "1.25e-07"): optional minus,
// digits with an optional full stop, an optional exponent. None for anything
// else or for more significant digits than a mantissa holds.
std::optional<Decimal> readPlainDecimal(std::string_view text);

} // namespace qv
