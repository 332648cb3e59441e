#include "core/numbers.h"

#include <QStringList>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qv {
namespace {

QString digitsOf(__int128 v) // v >= 0
{
    if (v == 0)
        return QStringLiteral("0");
    QString s;
    while (v > 0) {
        s.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    }
    return s;
}

struct Section {
    QString prefix, suffix;
    int minInt = 0;     // '0' places before the point
    int minDec = 0;     // '0' places after the point
    int maxDec = 0;     // all places after the point
    bool grouping = false;
    bool hasDigits = false;
};

// Splits a section into literal prefix, number pattern and literal suffix.
Section parseSection(const QString& s)
{
    Section sec;
    bool inPattern = false, afterPattern = false, afterPoint = false;
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (afterPattern || inPattern ? sec.suffix : sec.prefix).append(c);
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            if (inPattern) {
                inPattern = false;
                afterPattern = true;
            }
            continue;
        }
        const bool patternChar = c == u'0' || c == u'#' || c == u',' || c == u'.';
        if (patternChar && !afterPattern) {
            inPattern = true;
            sec.hasDigits = true;
            if (c == u'.') {
                afterPoint = true;
            } else if (c == u',') {
                if (!afterPoint)
                    sec.grouping = true;
            } else if (afterPoint) {
                ++sec.maxDec;
                if (c == u'0')
                    sec.minDec = sec.maxDec;
            } else if (c == u'0') {
                ++sec.minInt;
            }
            continue;
        }
        if (inPattern) {
            inPattern = false;
            afterPattern = true;
        }
        (afterPattern ? sec.suffix : sec.prefix).append(c);
    }
    return sec;
}

QString formatAbs(const Section& sec, const Decimal& absValue)
{
    if (!sec.hasDigits)
        return sec.prefix + sec.suffix;
    const Decimal r = absValue.rounded(sec.maxDec, Rounding::HalfAwayFromZero);
    __int128 m = r.mantissa;
    int scale = r.scale;
    // Bring to exactly maxDec decimals.
    if (scale < sec.maxDec) {
        m *= powerOfTen(sec.maxDec - scale);
        scale = sec.maxDec;
    }
    const __int128 p = powerOfTen(scale);
    QString intPart = digitsOf(m / p);
    QString decPart = digitsOf(m % p).rightJustified(scale, u'0');
    if (scale == 0)
        decPart.clear();
    while (decPart.size() > sec.minDec && decPart.endsWith(u'0'))
        decPart.chop(1);
    if (intPart == QLatin1String("0") && sec.minInt == 0)
        intPart.clear();
    if (intPart.size() < sec.minInt)
        intPart = intPart.rightJustified(sec.minInt, u'0');
    if (sec.grouping) {
        for (int i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, u'.');
    }
    QString out = sec.prefix + intPart;
    if (!decPart.isEmpty())
        out += u',' + decPart;
    return out + sec.suffix;
}

} // namespace

__int128 powerOfTen(int n)
{
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

__int128 divideRounded(__int128 n, __int128 d, Rounding mode)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d;
    const __int128 r = n % d;
    if (r == 0 || mode == Rounding::TowardZero)
        return q;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    const int sign = n < 0 ? -1 : 1;
    if (twice > d || (twice == d && (mode == Rounding::HalfAwayFromZero || (q % 2) != 0)))
        q += sign;
    return q;
}

Decimal Decimal::fromDouble(double value)
{
    Decimal d;
    if (!std::isfinite(value) || value == 0)
        return d;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value); // 15 significant digits
    // buf: [-]D.DDDDDDDDDDDDDDe[+-]XX
    const char* p = buf;
    bool neg = false;
    if (*p == '-') {
        neg = true;
        ++p;
    }
    __int128 m = 0;
    int fracDigits = 0;
    bool afterPoint = false;
    for (; *p && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        m = m * 10 + (*p - '0');
        if (afterPoint)
            ++fracDigits;
    }
    const int exp = (*p == 'e') ? std::atoi(p + 1) : 0;
    int scale = fracDigits - exp;
    while (scale > 0 && m % 10 == 0) {
        m /= 10;
        --scale;
    }
    if (scale < 0) {
        m *= powerOfTen(-scale);
        scale = 0;
    }
    d.mantissa = neg ? -m : m;
    d.scale = scale;
    return d;
}

double Decimal::toDouble() const
{
    // Through text so that the nearest double is chosen.
    const bool neg = mantissa < 0;
    QString s = digitsOf(neg ? -mantissa : mantissa);
    if (scale > 0) {
        s = s.rightJustified(scale + 1, u'0');
        s.insert(s.size() - scale, u'.');
    }
    return (neg ? -1 : 1) * std::strtod(s.toLatin1().constData(), nullptr);
}

Decimal Decimal::rounded(int decimals, Rounding mode) const
{
    if (scale <= decimals)
        return *this;
    Decimal d;
    d.mantissa = divideRounded(mantissa, powerOfTen(scale - decimals), mode);
    d.scale = decimals;
    return d;
}

QString formatFloat(const QString& mask, const Decimal& value)
{
    // Sections split on ';' outside quotes.
    QStringList sections;
    QString cur;
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << cur;
            cur.clear();
            continue;
        }
        cur.append(c);
    }
    sections << cur;

    const Section first = parseSection(sections.value(0));
    const bool negative = value.mantissa < 0;
    Decimal absValue = value;
    if (negative)
        absValue.mantissa = -absValue.mantissa;

    const bool roundsToZero = absValue.rounded(first.maxDec, Rounding::HalfAwayFromZero).mantissa == 0;
    if (roundsToZero && sections.size() >= 3 && !sections[2].isEmpty())
        return formatAbs(parseSection(sections[2]), absValue);
    if (negative && !roundsToZero) {
        if (sections.size() >= 2 && !sections[1].isEmpty())
            return formatAbs(parseSection(sections[1]), absValue);
        return u'-' + formatAbs(first, absValue);
    }
    return formatAbs(first, absValue);
}

QString formatFloat(const QString& mask, double value)
{
    return formatFloat(mask, Decimal::fromDouble(value));
}

std::optional<Decimal> parseDecimal(const QString& typed)
{
    QString s = typed.trimmed();
    bool neg = false;
    if (s.startsWith(u'-')) {
        neg = true;
        s = s.mid(1).trimmed();
    }
    if (s.startsWith(QLatin1String("R$")))
        s = s.mid(2).trimmed();
    if (!neg && s.startsWith(u'-')) {
        neg = true;
        s = s.mid(1).trimmed();
    }
    if (s.isEmpty())
        return std::nullopt;
    const int comma = s.indexOf(u',');
    QString intPart = comma < 0 ? s : s.left(comma);
    const QString decPart = comma < 0 ? QString() : s.mid(comma + 1);
    if (comma >= 0 && decPart.isEmpty() && intPart.isEmpty())
        return std::nullopt;
    if (intPart.contains(u'.')) {
        // Full stops only between groups of three digits.
        const QStringList groups = intPart.split(u'.');
        if (groups.first().isEmpty() || groups.first().size() > 3)
            return std::nullopt;
        for (int i = 1; i < groups.size(); ++i)
            if (groups[i].size() != 3)
                return std::nullopt;
        intPart = groups.join(QString());
    }
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    if (intPart.size() + decPart.size() > 30)
        return std::nullopt;
    Decimal d;
    for (const QChar c : intPart + decPart) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        d.mantissa = d.mantissa * 10 + (c.unicode() - u'0');
    }
    d.scale = int(decPart.size());
    if (neg)
        d.mantissa = -d.mantissa;
    return d;
}

std::optional<double> parseNumber(const QString& typed)
{
    const auto d = parseDecimal(typed);
    if (!d)
        return std::nullopt;
    return d->toDouble();
}

} // namespace qv
