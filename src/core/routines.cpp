/*
 * Free functions for dates, text alignment, rounding and the checking of typed CPF numbers and
 * mail addresses. They share no changing state, and only the age calculation depends on the clock.
 * The alignment functions change the caller's text in place, while the others return a new value.
 * Rounding goes through qv::Decimal, so that it follows the digits a user sees and not the binary
 * form.
 */
#include "core/routines.h"

#include "core/clock.h"
#include "core/numbers.h"

#include <cmath>

QDate DATA_VALIDA(quint16 year, quint16 month, quint16 day)
{
    QDate d(year, month, day);
    // Steps back to the last day of a short month: 31 February 2023 ends at the 28th. A wrong year
    // or month is not mended, and the result stays invalid.
    while (!d.isValid() && day > 1)
        d = QDate(year, month, --day);
    return d;
}

QDate SUBTRAI_MESES(int months, bool keepDay, const QDate& date)
{
    // Whole years come off first, then the rest: 14 months before March 2024 is January 2023.
    int year = date.year() - months / 12;
    int month = date.month() - months % 12;
    // The rest is at most 11, so one year borrowed is enough: March less 5 gives -2, or October of
    // the year before.
    if (month <= 0) {
        month += 12;
        --year;
    }
    const QDate r = DATA_VALIDA(quint16(year), quint16(month), quint16(date.day()));
    // Without keepDay the result is the day after: 31 March 2024 less one month is clamped to 29
    // February and returned as 1 March.
    return keepDay ? r : r.addDays(1);
}

int CONTA_MESES(const QDate& first, const QDate& last)
{
    // Starts at 1, so equal dates count as one month and 10 January to 10 March as three.
    int n = 1;
    // Each step moves on from the date reached, so a clamped day stays clamped.
    // An empty date (or a step past the calendar) ends the count.
    for (QDate cur = first; cur.isValid() && last.isValid() && cur < last; cur = cur.addMonths(1))
        ++n;
    return n;
}

int CALCULA_IDADE(const QDate& birth)
{
    const QDate today = qv::Clock::today();
    const int years = today.year() - birth.year();
    if (today.month() > birth.month())
        return years;
    if (today.month() < birth.month())
        return years - 1;
    // Someone born on 29 February gains the year on 1 March when the year has no such day.
    return today.day() >= birth.day() ? years : years - 1;
}

bool ANO_BISSEXTO(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DIAS_DO_MES(int year, int month)
{
    static const int lengths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // The month must be 1 to 12, since it indexes the table directly.
    return lengths[month - 1] + ((month == 2 && ANO_BISSEXTO(year)) ? 1 : 0);
}

QString DOIS_DIGITOS(int n)
{
    const QString s = QString::number(n);
    return n < 10 ? QLatin1Char('0') + s : s;
}

QString RETIRA_ACENTOS(const QString& text)
{
    // The two texts are paired by position and must stay equally long. Letters not listed are left
    // as they are.
    static const QString accented = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
    static const QString plain = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU");
    QString out = text;
    for (QChar& c : out) {
        const int i = accented.indexOf(c);
        if (i >= 0)
            c = plain[i];
    }
    return out;
}

void ALINHA_TEXTO(QString& text, int width, const QString& side)
{
    // Only a longer text is left alone; one exactly as wide still gets a blank. "abc" at width 5
    // comes out with 6 characters.
    if (width < text.size())
        return;
    // One blank more than the width: callers size their columns for it.
    const QString blanks(width - text.size() + 1, u' ');
    // "E" puts the blanks in front, which moves the text to the right; any other side puts them
    // after it.
    if (side == QLatin1String("E"))
        text.prepend(blanks);
    else
        text.append(blanks);
}

bool ALINHA_DIREITA(QString& text, int width)
{
    ALINHA_TEXTO(text, width, QStringLiteral("E"));
    return true;
}

QString PONTO_PARA_VIRGULA(const QString& text)
{
    QString s = text;
    s.replace(u'.', u',');
    return s;
}

double TRUNCA_DECIMAIS(int decimals, double value)
{
    // Returned as it is, because Decimal::fromDouble would turn it into 0.
    if (!std::isfinite(value))
        return value;
    // Cut the number as it is written with 15 significant digits, so that
    // 12.3456 loses exactly its last digits and not a binary remainder.
    return qv::Decimal::fromDouble(value).rounded(decimals, qv::Rounding::TowardZero).toDouble();
}

double PERCENTUAL(int part, int whole)
{
    if (whole <= 0)
        return 0;
    // Widened before multiplying, as part * 100 may not fit in an int. The result is cut, not
    // rounded: 2 of 3 gives 66.66.
    return TRUNCA_DECIMAIS(2, double(qint64(part) * 100) / whole);
}

double ARREDONDA(int decimals, double value)
{
    const double p = std::pow(10.0, decimals);
    const double x = value * p;
    if (!std::isfinite(x))
        return value; // too large to carry any decimals
    // Through 15 significant digits: 2.675 * 100 is held as 267.4999..., read as 267.5.
    return qv::Decimal::fromDouble(x).rounded(0, qv::Rounding::HalfAwayFromZero).toDouble() / p;
}

QString LIMPA_CPF(const QString& cpf)
{
    QString s = cpf;
    // Takes out at most three stops, and below three hyphens; other characters stay and are left
    // for VALIDA_CPF to refuse.
    for (int k = 0; k < 3; ++k) {
        const int i = s.indexOf(u'.');
        if (i >= 0)
            s.remove(i, 1);
    }
    for (int k = 0; k < 3; ++k) {
        const int i = s.indexOf(u'-');
        if (i >= 0)
            s.remove(i, 1);
    }
    return s;
}

QString FORMATA_CPF(const QString& cpf)
{
    const QString s = LIMPA_CPF(cpf);
    // A short number is not refused: mid gives empty pieces past the end, and the punctuation is
    // still added.
    return s.mid(0, 3) + u'.' + s.mid(3, 3) + u'.' + s.mid(6, 3) + u'-' + s.mid(9, 2);
}

bool VALIDA_CPF(const QString& cpf)
{
    const QString s = LIMPA_CPF(cpf);
    if (s.size() != 11)
        return false;
    // Eleven equal digits would pass the check-digit sums, so they have to be refused by
    // themselves.
    for (int d = 0; d <= 9; ++d)
        if (s == QString(11, QChar(u'0' + d)))
            return false;
    int digits[11];
    for (int i = 0; i < 11; ++i) {
        if (s[i] < u'0' || s[i] > u'9')
            return false;
        digits[i] = s[i].unicode() - u'0';
    }
    // The weights run from count + 1 down to 2. For the digits 1 to 9 in order the sum is 210,
    // which leaves 1, so r is 10 and the digit is 0.
    auto checkDigit = [&](int count) {
        int sum = 0;
        for (int i = 0; i < count; ++i)
            sum += digits[i] * (count + 1 - i);
        const int r = 11 - sum % 11;
        return r >= 10 ? 0 : r;
    };
    // The second check digit is computed over ten digits, the first check digit included.
    return checkDigit(9) == digits[9] && checkDigit(10) == digits[10];
}

// Walks the address once, one character at a time; st records what has been read so far and so
// what may follow. An unexpected character ends the walk at once, and the state reached at the end
// decides the rest.
bool VALIDA_EMAIL(const QString& address)
{
    enum State { Begin, Atom, Quoted, QuotedChar, QuoteClosed, LocalPeriod, ExpectDomain, DomainLabel, Hyphen };
    auto isAtom = [](QChar c) {
        const ushort u = c.unicode();
        if (u < 33 || u > 255 || u == 127)
            return false;
        return !QStringLiteral("()<>@,;:\\/\".[]").contains(c);
    };
    auto isQuotedChar = [](QChar c) {
        const ushort u = c.unicode();
        return u <= 255 && u != 13 && u != '"' && u != '\\';
    };
    auto isLetter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    auto isLetterOrDigit = [&](QChar c) { return isLetter(c) || (c >= u'0' && c <= u'9'); };

    State st = Begin;
    // Starts at 1 and grows with each full stop in the domain, so "a@b" has one part and is
    // refused at the end.
    int domainParts = 1;
    for (const QChar c : address) {
        State next = st;
        switch (st) {
        case Begin:
            if (isAtom(c))
                next = Atom;
            else if (c == u'"')
                next = Quoted;
            else
                return false;
            break;
        case Atom:
            if (c == u'@')
                next = ExpectDomain;
            else if (c == u'.')
                next = LocalPeriod;
            else if (isAtom(c))
                next = Atom;
            else
                return false;
            break;
        // Between quotes even '@' and blanks are allowed, so the '@' that starts the domain is
        // looked for only outside them.
        case Quoted:
            if (c == u'\\')
                next = QuotedChar;
            else if (c == u'"')
                next = QuoteClosed;
            else if (isQuotedChar(c))
                next = Quoted;
            else
                return false;
            break;
        case QuotedChar:
            // Whatever follows a backslash is accepted, a quote mark included.
            next = Quoted;
            break;
        case QuoteClosed:
            if (c == u'@')
                next = ExpectDomain;
            else if (c == u'.')
                next = LocalPeriod;
            else
                return false;
            break;
        case LocalPeriod:
            if (isAtom(c))
                next = Atom;
            else if (c == u'"')
                next = Quoted;
            else
                return false;
            break;
        case ExpectDomain:
            // Each domain label must start with a letter, so a numeric address or two stops in a
            // row is refused.
            if (isLetter(c))
                next = DomainLabel;
            else
                return false;
            break;
        case DomainLabel:
            if (c == u'.') {
                next = ExpectDomain;
                ++domainParts;
            } else if (c == u'-')
                next = Hyphen;
            else if (isLetterOrDigit(c))
                next = DomainLabel;
            else
                return false;
            break;
        case Hyphen:
            // Hyphens may follow one another, but a letter or digit must come before the next full
            // stop.
            if (c == u'-')
                next = Hyphen;
            else if (isLetterOrDigit(c))
                next = DomainLabel;
            else
                return false;
            break;
        }
        st = next;
    }
    // An address that is empty, or ends in a stop or a hyphen, stops in another state and is
    // refused.
    return st == DomainLabel && domainParts >= 2;
}

QString digitsOf(const QString& text)
{
    // Keeps the digits in their order; a text without digits gives an empty one.
    QString digits;
    for (const QChar ch : text)
        if (ch.isDigit())
            digits += ch;
    return digits;
}
