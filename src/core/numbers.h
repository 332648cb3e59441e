#pragma once
#include <QString>
#include <optional>

// Brazilian number texts: decimal comma, full stop between thousands, whatever
// the machine's own locale says.

namespace qv {

enum class Rounding { HalfAwayFromZero, HalfEven, TowardZero };

// An exact decimal: mantissa / 10^scale.
struct Decimal {
    __int128 mantissa = 0;
    int scale = 0;

    // At most 15 significant digits, as a number is shown in text; this drops
    // the binary representation noise of a double (2.675 stays 2.675).
    static Decimal fromDouble(double value);
    double toDouble() const;
    // Rounded to the given number of decimals, halves as asked.
    Decimal rounded(int decimals, Rounding mode) const;
};

// 10 to the power n (n >= 0), exactly.
__int128 powerOfTen(int n);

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
std::optional<double> parseNumber(const QString& typed);

} // namespace qv
