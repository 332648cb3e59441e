#pragma once
#include "core/numbers.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <limits>
#include <optional>

namespace qv {

// A money amount held exactly in ten-thousandths. Percentages and factors are
// applied in exact decimal arithmetic and rounded as each rule asks: half away
// from zero for the shared rounding, half to even for the member pages.
//
// An amount holds at most kMaxRaw ten-thousandths either way (about 922 trillion
// reais). Amounts typed or converted that do not fit are refused by parse and
// the checked conversions; arithmetic and the plain conversions saturate at the
// limit instead of wrapping, so an amount too large keeps its sign.
class Money {
public:
    static constexpr int kDecimals = 4;
    static constexpr qint64 kScale = 10000;
    static constexpr qint64 kMaxRaw = std::numeric_limits<qint64>::max();

    constexpr Money() = default;
    static constexpr Money fromRaw(qint64 tenThousandths) { return Money(clamp(tenThousandths)); }
    static constexpr Money fromCents(qint64 cents) { return Money(clamp(__int128(cents) * 100)); }
    static constexpr Money fromReais(qint64 reais) { return Money(clamp(__int128(reais) * kScale)); }
    static constexpr Money max() { return Money(kMaxRaw); }
    // The value as shown with 15 significant digits, rounded to four decimals.
    static Money fromDouble(double value, Rounding mode = Rounding::HalfAwayFromZero);
    static Money fromDecimal(const Decimal& value, Rounding mode = Rounding::HalfAwayFromZero);
    // As above; none when the amount does not fit (or is not a number).
    static std::optional<Money> fromDoubleChecked(double value, Rounding mode = Rounding::HalfAwayFromZero);
    static std::optional<Money> fromDecimalChecked(const Decimal& value, Rounding mode = Rounding::HalfAwayFromZero);
    // A typed amount ("1.234,56", "R$ 12,30", "-5"); none for anything else,
    // for more than four decimals or for an amount that does not fit.
    static std::optional<Money> parse(const QString& typed);
    // A value read from the database: NULL is zero.
    static Money fromVariant(const QVariant& value);

    constexpr qint64 raw() const { return v_; }
    double toDouble() const { return double(v_) / kScale; }
    Decimal toDecimal() const { return Decimal { v_, kDecimals }; }
    // For binding to a NUMERIC(19,4) column.
    QVariant toVariant() const { return toDouble(); }

    constexpr bool isZero() const { return v_ == 0; }
    constexpr bool isNegative() const { return v_ < 0; }
    constexpr Money abs() const { return Money(v_ < 0 ? -v_ : v_); }

    // Rounded to 0..4 decimals.
    Money rounded(int decimals = 2, Rounding mode = Rounding::HalfAwayFromZero) const;
    // value x factor, rounded to the given decimals.
    Money times(double factor, int decimals = 2, Rounding mode = Rounding::HalfAwayFromZero) const;
    // value x percent / 100, rounded to the given decimals.
    Money percent(double percent, int decimals = 2, Rounding mode = Rounding::HalfAwayFromZero) const;
    // value / n, rounded to the given decimals.
    Money dividedBy(qint64 n, int decimals = 2, Rounding mode = Rounding::HalfAwayFromZero) const;

    // "R$ #,##0.00" unless another mask is given.
    QString format(const QString& mask = QStringLiteral("R$ #,##0.00")) const;
    // The amount as typed into an edit: "1234,50".
    QString toEditText() const { return format(QStringLiteral("0.00")); }

    constexpr Money operator-() const { return Money(-v_); }
    constexpr Money operator+(Money o) const { return Money(clamp(__int128(v_) + o.v_)); }
    constexpr Money operator-(Money o) const { return Money(clamp(__int128(v_) - o.v_)); }
    constexpr Money operator*(qint64 n) const { return Money(clamp(__int128(v_) * n)); }
    constexpr Money& operator+=(Money o) { return *this = *this + o; }
    constexpr Money& operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 v)
        : v_(v)
    {
    }
    static constexpr qint64 clamp(__int128 v) { return qint64(v > kMaxRaw ? kMaxRaw : (v < -kMaxRaw ? -kMaxRaw : v)); }
    Money scaled(const Decimal& factor, int extraDivisorPow10, int decimals, Rounding mode) const;
    qint64 v_ = 0;
};

// The mask printed figures and the panels beside them show money through.
inline const QString kMoneyMask = QStringLiteral("R$ ###,###,##0.00");

} // namespace qv

Q_DECLARE_METATYPE(qv::Money)
