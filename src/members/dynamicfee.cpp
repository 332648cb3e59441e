/*
 * Takes a discount off the activities' sum in decimal arithmetic, an amount being first turned
 * into a percentage.
 */
#include "members/dynamicfee.h"

namespace qv::members {
namespace {

// value - value x percent / 100, exactly, then to ten-thousandths (halves to even).
Money lessPercent(Money value, double percent)
{
    const Decimal p = Decimal::fromDouble(percent);
    // value (scale 4) x p (scale p.scale) / 100 (scale 2 more).
    const int scale = Money::kDecimals + p.scale + 2;
    // For 100.00 less 12.5 percent, raw 1000000 becomes 1000000000; less 1000000 x 125 that is
    // 875000000 at scale 7, or 87.5.
    const auto shifted = timesPowerOfTen(__int128(value.raw()), p.scale + 2);
    // What does not fit the exact form has its discount worked out in double.
    if (p.scale < 0 || scale > kMantissaDigits || !shifted)
        return Money::fromDecimal(
            value.toDecimal().plus(Decimal::fromDouble(-value.toDouble() * percent / 100)), Rounding::HalfEven);
    return Money::fromDecimal(Decimal { *shifted - __int128(value.raw()) * p.mantissa, scale }, Rounding::HalfEven);
}

} // namespace

DynamicFee dynamicFee(Money sum, std::optional<double> discount, FeeDiscount kind)
{
    DynamicFee fee { sum, sum };
    if (!discount)
        return fee;
    double percent = *discount;
    if (kind == FeeDiscount::Amount) {
        if (sum.isZero()) {
            fee.value = Money();
            return fee;
        }
        // 30 off a sum of 200 is 15 percent.
        percent = *discount * 100 / sum.toDouble();
    }
    fee.value = lessPercent(sum, percent).rounded(2, Rounding::HalfEven);
    return fee;
}

} // namespace qv::members
