/*
 * Turns decimals, doubles, typed text and database values into whole ten-thousandths, and
 * multiplies, divides and rounds such amounts. Doubles pass through Decimal first, and
 * fromDecimalChecked is where a decimal is tested against the limit; the plain conversions replace
 * its refusal with the limit of the same sign. Arithmetic works on 128-bit integers, rounds once
 * in a single division, and hands the quotient to fromUnits, which scales it back and saturates.
 */
#include "core/money.h"

#include <cmath>

namespace qv {
namespace {

int clampDecimals(int decimals)
{
    return decimals < 0 ? 0 : (decimals > Money::kDecimals ? Money::kDecimals : decimals);
}

// units x unit ten-thousandths, saturated at the limit.
Money fromUnits(__int128 units, __int128 unit)
{
    // Comparing before multiplying keeps the product within 64 bits, so the cast below cannot
    // wrap.
    const __int128 most = Money::kMaxRaw / unit;
    if (units > most || units < -most)
        return units < 0 ? -Money::max() : Money::max();
    return Money::fromRaw(qint64(units * unit));
}

} // namespace

std::optional<Money> Money::fromDecimalChecked(const Decimal& value, Rounding mode)
{
    const Decimal r = value.rounded(kDecimals, mode);
    // After rounding the scale is at most 4, so the power is never negative: 12.5 is 125 with
    // scale 1, and 125 x 10^3 gives 125000.
    const auto raw = timesPowerOfTen(r.mantissa, kDecimals - r.scale);
    if (!raw || *raw > kMaxRaw || *raw < -kMaxRaw)
        return std::nullopt;
    return Money(qint64(*raw));
}

Money Money::fromDecimal(const Decimal& value, Rounding mode)
{
    return fromDecimalChecked(value, mode).value_or(value.mantissa < 0 ? -max() : max());
}

std::optional<Money> Money::fromDoubleChecked(double value, Rounding mode)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return fromDecimalChecked(Decimal::fromDouble(value), mode);
}

Money Money::fromDouble(double value, Rounding mode)
{
    return fromDecimal(Decimal::fromDouble(value), mode);
}

std::optional<Money> Money::parse(const QString& typed)
{
    const auto d = parseDecimal(typed);
    // Counts the places as typed, so "1,00000" is refused although its value would fit.
    if (!d || d->scale > kDecimals)
        return std::nullopt;
    return fromDecimalChecked(*d);
}

Money Money::fromVariant(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return Money();
    if (value.typeId() == QMetaType::QString) {
        // Database drivers give exact numerics as text with a full stop.
        const QByteArray text = value.toString().trimmed().toLatin1();
        if (const auto d = readPlainDecimal(std::string_view(text.constData(), std::size_t(text.size()))))
            return fromDecimal(*d);
        // Text that is no plain decimal gets Qt's own reading, which gives 0 when it fails.
        return fromDouble(value.toString().toDouble());
    }
    // Integers count whole reais, not ten-thousandths.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return fromReais(value.toLongLong());
    return fromDouble(value.toDouble());
}

Money Money::rounded(int decimals, Rounding mode) const
{
    // The number of final digits to clear: for 2 decimals, 12350 / 10^2 rounds to 124 and goes
    // back to 12400.
    const int places = kDecimals - clampDecimals(decimals);
    return fromUnits(dividedByPowerOfTen(v_, places, mode), powerOfTen(places));
}

Money Money::scaled(const Decimal& factor, int extraDivisorPow10, int decimals, Rounding mode) const
{
    // v_ * mantissa / 10^(scale + extra) is the exact result in ten-thousandths.
    const int places = kDecimals - clampDecimals(decimals);
    // Settled before multiplying, because an overflowed product no longer tells its sign.
    const bool negative = (v_ < 0) != (factor.mantissa < 0);
    const Money saturated = negative ? -max() : max();
    int divPow = factor.scale + extraDivisorPow10;
    __int128 num = 0;
    // Only a factor without decimals has a mantissa this large: far past the limit.
    if (__builtin_mul_overflow(__int128(v_), factor.mantissa, &num))
        return saturated;
    // A very large factor has a negative scale, which multiplies instead of dividing.
    if (divPow < 0) {
        const auto up = timesPowerOfTen(num, -divPow);
        if (!up)
            return saturated;
        num = *up;
        divPow = 0;
    }
    // One division both undoes the factor's scale and drops the unwanted places. For 10 percent of
    // 0.45, 45000 / 10^4 is 4.5, which becomes 5 units of 100, or 0.05.
    return fromUnits(dividedByPowerOfTen(num, divPow + places, mode), powerOfTen(places));
}

Money Money::times(double factor, int decimals, Rounding mode) const
{
    return scaled(Decimal::fromDouble(factor), 0, decimals, mode);
}

Money Money::percent(double pct, int decimals, Rounding mode) const
{
    return scaled(Decimal::fromDouble(pct), 2, decimals, mode);
}

Money Money::dividedBy(qint64 n, int decimals, Rounding mode) const
{
    if (n == 0)
        return Money(); // nothing to share out
    const int places = kDecimals - clampDecimals(decimals);
    const __int128 g = powerOfTen(places);
    // The divisor includes the dropped places, so the quotient is rounded once: 10.00 / 3 is
    // 100000 / 300, giving 333 and then 3.33.
    return fromUnits(divideRounded(__int128(v_), __int128(n) * g, mode), g);
}

QString Money::format(const QString& mask) const
{
    return formatFloat(mask, toDecimal());
}

} // namespace qv
