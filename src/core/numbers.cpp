/*
 * Does exact decimal arithmetic on a 128-bit mantissa and a power of ten, and converts such
 * numbers to and from doubles, masks and text. The integer helpers come first: multiplying reports
 * overflow as no value, and dividing goes through divideRounded, where the rounding modes are
 * applied. Decimal builds on them, and its conversions to and from double go through decimal text.
 * formatFloat cuts a mask into sections and has formatAbs print the magnitude, while the parsers
 * refuse doubtful text instead of reading part of it.
 */
#include "core/numbers.h"

#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace qv {
namespace {

// The decimal digits of |v|.
std::string digitsOf(__int128 v)
{
    // Negated as unsigned, because the lowest __int128 has no positive counterpart.
    unsigned __int128 u = v < 0 ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
    std::string s;
    // Runs at least once, so that zero gives "0" and not an empty text.
    do {
        s.insert(s.begin(), char('0' + int(u % 10)));
        u /= 10;
    } while (u > 0);
    return s;
}

// What one mask section asks for. "R$ #,##0.00" gives the prefix "R$ ", minInt 1, minDec 2, maxDec
// 2 and grouping.
struct Section {
    QString prefix, suffix;
    int minInt = 0; // '0' places before the point
    int minDec = 0; // '0' places after the point
    int maxDec = 0; // all places after the point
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
        // Inside quotes every character is literal, even '0' or '#', until the same quote mark
        // comes again.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (afterPattern || inPattern ? sec.suffix : sec.prefix).append(c);
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            // A quoted literal ends the number pattern, so digit places after it are printed as
            // plain text in the suffix.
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
                // A '0' makes the '#' places before it compulsory as well: ".#0" always shows two
                // decimals.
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
    // A section without digit places prints only its literals, which lets a mask show a word for
    // zero.
    if (!sec.hasDigits)
        return sec.prefix + sec.suffix;
    const Decimal r = absValue.rounded(sec.maxDec, Rounding::HalfAwayFromZero);
    // Split the digits at the point as text, so that any magnitude fits.
    std::string digits = digitsOf(r.mantissa);
    std::string intDigits, decPart;
    if (r.scale <= 0) {
        // A negative scale means zeros to the right of the mantissa; zero itself stays a single
        // digit.
        intDigits = r.mantissa == 0 ? digits : digits + std::string(-r.scale, '0');
    } else {
        // Pads with zeros so that at least one digit is left before the point: 5 with scale 2
        // becomes "005", split into "0" and "05".
        if (int(digits.size()) <= r.scale)
            digits.insert(0, r.scale + 1 - digits.size(), '0');
        intDigits = digits.substr(0, digits.size() - r.scale);
        decPart = digits.substr(digits.size() - r.scale);
    }
    // Drops the zeros that only '#' places would show; the step below fills up the compulsory
    // ones, since rounding never adds places.
    while (int(decPart.size()) > sec.minDec && decPart.back() == '0')
        decPart.pop_back();
    if (int(decPart.size()) < sec.minDec)
        decPart.append(sec.minDec - decPart.size(), '0');
    QString intPart = QString::fromLatin1(intDigits);
    // Without a '0' before the point a lone zero disappears: "#.00" shows 0.5 as ",50".
    if (intPart == QLatin1String("0") && sec.minInt == 0)
        intPart.clear();
    if (intPart.size() < sec.minInt)
        intPart = intPart.rightJustified(sec.minInt, u'0');
    if (sec.grouping) {
        // Works from the right, so that an inserted stop does not shift the positions still to
        // come.
        for (int i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, u'.');
    }
    QString out = sec.prefix + intPart;
    if (!decPart.empty())
        out += u',' + QString::fromLatin1(decPart);
    return out + sec.suffix;
}

} // namespace

__int128 powerOfTen(int n)
{
    if (n < 0 || n > kMantissaDigits)
        throw std::out_of_range("power of ten past the range of a mantissa");
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Zero is answered before k is looked at, so it fits whatever the power. For other values k must
// not be negative, or powerOfTen throws.
std::optional<__int128> timesPowerOfTen(__int128 n, int k)
{
    if (n == 0)
        return n;
    __int128 r = 0;
    // The test on k comes first and keeps powerOfTen from throwing for a large power.
    if (k > kMantissaDigits || __builtin_mul_overflow(n, powerOfTen(k), &r))
        return std::nullopt;
    return r;
}

__int128 dividedByPowerOfTen(__int128 n, int k, Rounding mode)
{
    // |n| < 2^127 < 10^39 / 5, so past 10^38 every quotient rounds to 0.
    if (k > kMantissaDigits)
        return 0;
    return divideRounded(n, powerOfTen(k), mode);
}

// Integer division cuts toward zero; the remainder then decides whether to move one step away from
// it. The denominator must not be zero.
__int128 divideRounded(__int128 n, __int128 d, Rounding mode)
{
    // Both signs are turned so that d is positive, which the comparison with the remainder relies
    // on.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d;
    const __int128 r = n % d;
    if (r == 0 || mode == Rounding::TowardZero)
        return q;
    // Compared against the rest of d: twice the remainder could overflow.
    const __int128 absR = r < 0 ? -r : r;
    const __int128 other = d - absR;
    // Taken from n, because q may be 0 and carry no sign: -3 / 4 cuts to 0 and must round to -1.
    const int sign = n < 0 ? -1 : 1;
    // Equal parts are an exact half. 5 / 2 has quotient 2, which HalfEven keeps and
    // HalfAwayFromZero makes 3; 7 / 2 goes to 4 in both.
    if (absR > other || (absR == other && (mode == Rounding::HalfAwayFromZero || (q % 2) != 0)))
        q += sign;
    return q;
}

Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value) || value == 0)
        return Decimal();
    char buf[48];
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14); // 15 significant digits
    Decimal d = readPlainDecimal(std::string_view(buf, written.ptr - buf)).value_or(Decimal());
    // The text has 14 decimals whatever the value, so 2.5 arrives with trailing zeros and is cut
    // back to 25 with scale 1.
    while (d.scale > 0 && d.mantissa % 10 == 0) {
        d.mantissa /= 10;
        --d.scale;
    }
    return d;
}

double Decimal::toDouble() const
{
    if (mantissa == 0)
        return 0;
    const std::string digits = digitsOf(mantissa);
    char exponent[16];
    const auto e = std::to_chars(exponent, exponent + sizeof exponent, -scale);
    // Written as digits and exponent so that from_chars rounds once to the nearest double;
    // dividing by a power of ten could add an error of its own.
    const std::string text = (mantissa < 0 ? "-" : "") + digits + 'e' + std::string(exponent, e.ptr);
    double v = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), v).ec == std::errc::result_out_of_range) {
        // Past what a double holds: as large as a double goes, or nothing.
        const bool huge = int(digits.size()) - scale > 0;
        v = huge ? std::numeric_limits<double>::max() : 0.0;
        if (mantissa < 0)
            v = -v;
    }
    return v;
}

Decimal Decimal::rounded(int decimals, Rounding mode) const
{
    // Never adds places, so the result may have a smaller scale than the one asked for.
    if (scale <= decimals)
        return *this;
    // Widened, because the difference of two ints may not fit in an int. Shifts past 38 are all
    // passed on as 39, for which the division answers 0.
    const long long shift = (long long)scale - decimals;
    Decimal d;
    d.mantissa = dividedByPowerOfTen(mantissa, shift > kMantissaDigits ? kMantissaDigits + 1 : int(shift), mode);
    d.scale = decimals;
    return d;
}

Decimal Decimal::plus(const Decimal& other) const
{
    // Both are brought to the larger scale: 1.5 + 0.25 becomes 150 + 25, or 175 with scale 2.
    const int common = std::max(scale, other.scale);
    const auto a = timesPowerOfTen(mantissa, common - scale);
    const auto b = timesPowerOfTen(other.mantissa, common - other.scale);
    __int128 sum = 0;
    if (a && b && !__builtin_add_overflow(*a, *b, &sum))
        return Decimal { sum, common };
    // Too large to add exactly, so the sum keeps 15 significant digits at most.
    return fromDouble(toDouble() + other.toDouble());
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
        // The quote marks stay in the section, because parseSection needs them to tell literals
        // from digit places.
        cur.append(c);
    }
    // The last section is added even when empty, so there is at least one.
    sections << cur;

    const Section first = parseSection(sections.value(0));
    const bool negative = value.mantissa < 0;
    Decimal absValue = value;
    if (negative)
        absValue.mantissa = -absValue.mantissa;

    // Zero is judged after rounding to the places of the first section, so that -0.004 under
    // "0.00" prints "0,00" without a minus.
    const bool roundsToZero = absValue.rounded(first.maxDec, Rounding::HalfAwayFromZero).mantissa == 0;
    if (roundsToZero && sections.size() >= 3 && !sections[2].isEmpty())
        return formatAbs(parseSection(sections[2]), absValue);
    if (negative && !roundsToZero) {
        // A negative section gets no minus of its own; it shows the sign through its literals. An
        // empty one falls back to the first section with a minus in front.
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
    // The minus may stand before or after "R$", but not in both places: a second one stays in the
    // text and fails the digit test.
    if (!neg && s.startsWith(u'-')) {
        neg = true;
        s = s.mid(1).trimmed();
    }
    if (s.isEmpty())
        return std::nullopt;
    const int comma = s.indexOf(u',');
    QString intPart = comma < 0 ? s : s.left(comma);
    const QString decPart = comma < 0 ? QString() : s.mid(comma + 1);
    // Only a comma by itself is refused; ",5" reads as 0.5 and "5," as 5.
    if (comma >= 0 && decPart.isEmpty() && intPart.isEmpty())
        return std::nullopt;
    if (intPart.contains(u'.')) {
        // Full stops only between groups of three digits.
        const QStringList groups = intPart.split(u'.');
        // The first group has one to three digits and the others exactly three: "1.234.567"
        // passes, "1234.567" does not.
        if (groups.first().isEmpty() || groups.first().size() > 3)
            return std::nullopt;
        for (int i = 1; i < groups.size(); ++i)
            if (groups[i].size() != 3)
                return std::nullopt;
        intPart = groups.join(QString());
    }
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    // Thirty digits stay well below the 38 a mantissa holds, so the loop below cannot overflow.
    if (intPart.size() + decPart.size() > 30)
        return std::nullopt;
    Decimal d;
    for (const QChar c : intPart + decPart) {
        // Also catches a second comma, or a full stop after the comma, since both are still in the
        // decimal part.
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
    const auto d = parseTypedAmount(typed);
    if (!d)
        return std::nullopt;
    return d->toDouble();
}

std::optional<Decimal> parseTypedAmount(const QString& typed)
{
    const QString t = typed.trimmed();
    const int stop = t.indexOf(u'.');
    if (stop < 0)
        return parseDecimal(t);
    // A text starting with 0 is not read as thousands, or "0.500" would become 500.
    const bool grouped = stop > 0 && t[0] != u'0';
    if (grouped)
        if (const auto d = parseDecimal(t))
            return d;
    if (t.count(u'.') != 1 || t.contains(u','))
        return std::nullopt;
    // Three digits after a lone full stop read as thousands or as decimals alike.
    if (t.size() - stop - 1 == 3)
        return std::nullopt;
    // Reached by "12.5", whose last group is too short for thousands; as "12,5" it gives 125 with
    // scale 1.
    return parseDecimal(QString(t).replace(u'.', u','));
}

std::optional<Decimal> readPlainDecimal(std::string_view s)
{
    // Further out no double lies, nor anything a program writes as a number.
    constexpr int kExponentLimit = 400;
    std::size_t i = 0;
    const bool neg = !s.empty() && s[0] == '-';
    if (neg)
        ++i;
    Decimal d;
    // digits counts every digit, significant starts at the first one that is not 0, and fraction
    // counts those after the point.
    int digits = 0, significant = 0, fraction = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        ++digits;
        if (point)
            ++fraction;
        // Leading zeros still count as decimals, so "0.001" gives mantissa 1 and scale 3.
        if (significant == 0 && c == '0')
            continue;
        if (++significant > kMantissaDigits)
            return std::nullopt;
        d.mantissa = d.mantissa * 10 + (c - '0');
    }
    if (digits == 0)
        return std::nullopt;
    int exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        // The sign is taken by hand because from_chars accepts no '+'. The digit test below also
        // stops a second sign from being read as part of the exponent.
        const bool negExp = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        if (i == s.size() || s[i] < '0' || s[i] > '9')
            return std::nullopt;
        const auto r = std::from_chars(s.data() + i, s.data() + s.size(), exponent);
        if (r.ec != std::errc() || exponent > kExponentLimit)
            return std::nullopt;
        i = std::size_t(r.ptr - s.data());
        if (negExp)
            exponent = -exponent;
    }
    // Anything left over refuses the whole text.
    if (i != s.size())
        return std::nullopt;
    // "1.25e-07" has fraction 2 and exponent -7, so 125 gets scale 9.
    d.scale = fraction - exponent;
    // "1.5e3" would be 15 with scale -2 and becomes 1500 with scale 0. A number too large for that
    // keeps its negative scale.
    if (d.scale < 0) {
        if (const auto whole = timesPowerOfTen(d.mantissa, -d.scale)) {
            d.mantissa = *whole;
            d.scale = 0;
        }
    }
    if (neg)
        d.mantissa = -d.mantissa;
    return d;
}

} // namespace qv
