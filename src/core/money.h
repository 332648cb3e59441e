#pragma once
#include "core/numbers.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

namespace qv {

// A money amount held exactly in ten-thousandths. Percentages and factors are
// applied in exact decimal arithmetic and rounded as each rule asks: half away
// from zero for the shared rounding, half to even for the member pages.
class Money {
public:
    static constexpr int kDecimals = 4;
    static constexpr qint64 kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(qint64 tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromCents(qint64 cents) { return Money(cents * 100); }
    static constexpr Money fromReais(qint64 reais) { return Money(reais * kScale); }
    // The value as shown with 15 significant digits, rounded to four decimals.
    static Money fromDouble(double value, Rounding mode = Rounding::HalfAwayFromZero);
    static Money fromDecimal(const Decimal& value, Rounding mode = Rounding::HalfAwayFromZero);
    // A typed amount ("1.234,56", "R$ 12,30", "-5"); none for anything else or
    // for more than four decimals.
    static std::optional<Money> parse(const QString& typed);
    // A value read from the database: NULL is zero.
    static Money fromVariant(const QVariant& value);

    constexpr qint64 raw() const { return v_; }
    double toDouble() const { return double(v_) / kScale; }
    Decimal toDecimal() const { return Decimal{v_, kDecimals}; }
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
    constexpr Money operator+(Money o) const { return Money(v_ + o.v_); }
    constexpr Money operator-(Money o) const { return Money(v_ - o.v_); }
    constexpr Money operator*(qint64 n) const { return Money(v_ * n); }
    Money& operator+=(Money o) { v_ += o.v_; return *this; }
    Money& operator-=(Money o) { v_ -= o.v_; return *this; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 v) : v_(v) {}
    Money scaled(const Decimal& factor, int extraDivisorPow10, int decimals, Rounding mode) const;
    qint64 v_ = 0;
};

} // namespace qv

Q_DECLARE_METATYPE(qv::Money)
