#include "core/money.h"

namespace qv {
namespace {

int clampDecimals(int decimals) { return decimals < 0 ? 0 : (decimals > Money::kDecimals ? Money::kDecimals : decimals); }

} // namespace

Money Money::fromDecimal(const Decimal& value, Rounding mode)
{
    const Decimal r = value.rounded(kDecimals, mode);
    return Money(qint64(r.mantissa * powerOfTen(kDecimals - r.scale)));
}

Money Money::fromDouble(double value, Rounding mode) { return fromDecimal(Decimal::fromDouble(value), mode); }

std::optional<Money> Money::parse(const QString& typed)
{
    const auto d = parseDecimal(typed);
    if (!d || d->scale > kDecimals)
        return std::nullopt;
    return fromDecimal(*d);
}

Money Money::fromVariant(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return Money();
    if (value.typeId() == QMetaType::QString) {
        // Database drivers give exact numerics as text with a full stop.
        QString s = value.toString().trimmed();
        bool neg = s.startsWith(u'-');
        if (neg)
            s = s.mid(1);
        const int point = s.indexOf(u'.');
        if (!s.contains(u'e', Qt::CaseInsensitive)) {
            Decimal d;
            const QString digits = point < 0 ? s : s.left(point) + s.mid(point + 1);
            bool ok = !digits.isEmpty();
            for (const QChar c : digits) {
                if (c < u'0' || c > u'9') {
                    ok = false;
                    break;
                }
                d.mantissa = d.mantissa * 10 + (c.unicode() - u'0');
            }
            if (ok) {
                d.scale = point < 0 ? 0 : int(s.size() - point - 1);
                if (neg)
                    d.mantissa = -d.mantissa;
                return fromDecimal(d);
            }
        }
        return fromDouble(value.toString().toDouble());
    }
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return Money(value.toLongLong() * kScale);
    return fromDouble(value.toDouble());
}

Money Money::rounded(int decimals, Rounding mode) const
{
    const __int128 g = powerOfTen(kDecimals - clampDecimals(decimals));
    return Money(qint64(divideRounded(v_, g, mode) * g));
}

Money Money::scaled(const Decimal& factor, int extraDivisorPow10, int decimals, Rounding mode) const
{
    // v_ * mantissa / 10^(scale + extra) is the exact result in ten-thousandths.
    const int places = clampDecimals(decimals);
    const __int128 g = powerOfTen(kDecimals - places);
    int divPow = factor.scale + extraDivisorPow10;
    __int128 num = __int128(v_) * factor.mantissa;
    if (divPow < 0) {
        num *= powerOfTen(-divPow);
        divPow = 0;
    }
    return Money(qint64(divideRounded(num, powerOfTen(divPow) * g, mode) * g));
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
    const int places = clampDecimals(decimals);
    const __int128 g = powerOfTen(kDecimals - places);
    return Money(qint64(divideRounded(__int128(v_), __int128(n) * g, mode) * g));
}

QString Money::format(const QString& mask) const { return formatFloat(mask, toDecimal()); }

} // namespace qv
