/*
 * Checks the general routines: rounding and cutting of doubles, percentages, month and age
 * arithmetic, text padding, and the checks on CPF numbers and e-mail addresses. Most tests run a
 * table of inputs with the exact result expected, edge cases included, such as month ends, empty
 * dates and the limits of double. Several results are conventions that callers may depend on,
 * among them padding to one more than the width and counting both ends of a span of months. Age
 * depends on today's date, so that test fixes the clock first.
 */
#include "core/clock.h"
#include "core/routines.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

// Its own namespace: the folder's test files are compiled together.
namespace routines_test {

namespace {

// Day and month need two digits. Text that does not match gives an invalid date without complaint,
// and CONTA_MESES would answer 1 for it, so a mistyped case can mislead.
QDate d(const char* ddmmyyyy)
{
    return QDate::fromString(QString::fromLatin1(ddmmyyyy), QStringLiteral("dd/MM/yyyy"));
}

TEST(Routines, ArredondaRoundsHalvesAwayFromZero)
{
    struct Case {
        int decimals;
        double value;
        double expected;
    };
    // 2.675 and 1.005 are held slightly below the half, and a plain multiply by 100 turns 1.005
    // into 100.49999999999999, which rounds to 1.00. The expected 1.01 calls for rounding on the
    // decimal digits.
    const Case cases[] = {
        { 2, 2.675, 2.68 },
        { 2, -2.675, -2.68 },
        { 2, 2.674, 2.67 },
        { 2, 1.005, 1.01 },
        { 0, 0.5, 1 },
        { 0, -0.5, -1 },
        { 0, 2.4999, 2 },
        { 4, 12.34565, 12.3457 },
        { 2, 0, 0 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ARREDONDA(c.decimals, c.value), c.expected) << c.decimals << " " << c.value;
}

TEST(Routines, TruncaDecimaisCutsTowardsZero)
{
    EXPECT_DOUBLE_EQ(TRUNCA_DECIMAIS(2, 12.3456), 12.34);
    // Towards zero, not down: flooring would give -12.35.
    EXPECT_DOUBLE_EQ(TRUNCA_DECIMAIS(2, -12.3456), -12.34);
    EXPECT_DOUBLE_EQ(TRUNCA_DECIMAIS(2, 12.3), 12.3);
    EXPECT_DOUBLE_EQ(TRUNCA_DECIMAIS(0, 9.99), 9);
    // 0.29 is held as 0.28999...; it must not lose a cent.
    EXPECT_DOUBLE_EQ(TRUNCA_DECIMAIS(2, 0.29), 0.29);
    // Tiny values are not read through an exponent: 0.0000123 truncates to 0.
    EXPECT_DOUBLE_EQ(TRUNCA_DECIMAIS(2, 0.0000123), 0);
}

TEST(Routines, HostileMagnitudes)
{
    struct Case {
        const char* routine;
        int decimals;
        double value;
        double expected;
    };
    // 1e307 times 100 is past the largest double, so scaling in double would give infinity. 1.5e20
    // is past a 64-bit integer even before scaling. Values with no decimals left to cut come back
    // unchanged, and tiny ones become zero.
    const Case cases[] = {
        { "TRUNCA", 2, 1e-130, 0 },
        { "TRUNCA", 2, -1e-130, 0 },
        { "TRUNCA", 2, 1e39, 1e39 },
        { "TRUNCA", 2, 1e300, 1e300 },
        { "TRUNCA", 2, -1e300, -1e300 },
        { "TRUNCA", 2, DBL_MAX, DBL_MAX },
        { "TRUNCA", 2, 5e-324, 0 },
        { "TRUNCA", 2, 1.5e20, 1.5e20 },
        { "ARREDONDA", 2, 1e-130, 0 },
        { "ARREDONDA", 2, 1e300, 1e300 },
        { "ARREDONDA", 2, 1e307, 1e307 },
        { "ARREDONDA", 2, -DBL_MAX, -DBL_MAX },
    };
    for (const Case& c : cases) {
        // A row with a name other than TRUNCA runs ARREDONDA, so a misspelt name would test the
        // wrong routine.
        const double got = QLatin1String(c.routine) == QLatin1String("TRUNCA") ? TRUNCA_DECIMAIS(c.decimals, c.value)
                                                                               : ARREDONDA(c.decimals, c.value);
        EXPECT_DOUBLE_EQ(got, c.expected) << c.routine << " " << c.value;
    }
    // NaN is unequal even to itself, hence isnan instead of a comparison. Infinity passes through
    // unchanged.
    EXPECT_TRUE(std::isnan(TRUNCA_DECIMAIS(2, std::nan(""))));
    EXPECT_EQ(TRUNCA_DECIMAIS(2, HUGE_VAL), HUGE_VAL);
}

TEST(Routines, Percentual)
{
    EXPECT_DOUBLE_EQ(PERCENTUAL(1, 3), 33.33);
    // Cut to two decimals, not rounded: 66.666... gives 66.66, not 66.67.
    EXPECT_DOUBLE_EQ(PERCENTUAL(2, 3), 66.66);
    // A total of zero or less gives 0, so there is no division by zero and no negative share.
    EXPECT_DOUBLE_EQ(PERCENTUAL(5, 0), 0);
    EXPECT_DOUBLE_EQ(PERCENTUAL(5, -2), 0);
    // part x 100 past the 32-bit range still gives the right share.
    EXPECT_DOUBLE_EQ(PERCENTUAL(30000000, 60000000), 50);
}

TEST(Routines, MonthArithmetic)
{
    struct Case {
        int months;
        const char* from;
        const char* expected;
    };
    // With the flag true, a day the target month lacks becomes that month's last day: 31/03/2021
    // less one month is 28/02/2021. Thirteen months back from 31/01/2022 crosses into 2020 and
    // keeps day 31, since December has one.
    const Case cases[] = {
        { 1, "31/03/2021", "28/02/2021" },
        { 12, "29/02/2024", "28/02/2023" },
        { 3, "15/01/2021", "15/10/2020" },
        { 0, "10/05/2022", "10/05/2022" },
        { 13, "31/01/2022", "31/12/2020" },
        { 24, "15/06/2022", "15/06/2020" },
        { 1, "31/05/2021", "30/04/2021" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SUBTRAI_MESES(c.months, true, d(c.from)), d(c.expected)) << c.months << " " << c.from;
    // With the flag false the missing 31/02 becomes 01/03, the first day of the month after,
    // instead of 28/02.
    EXPECT_EQ(SUBTRAI_MESES(1, false, d("31/03/2021")), d("01/03/2021"));

    EXPECT_EQ(DATA_VALIDA(2021, 2, 31), d("28/02/2021"));
    EXPECT_EQ(DATA_VALIDA(2021, 4, 31), d("30/04/2021"));
    EXPECT_EQ(DATA_VALIDA(2024, 2, 30), d("29/02/2024"));

    // Counts the start date and the monthly steps after it, up to the first one on or past the
    // end: 01/01, 01/02, 01/03 make 3. From 15/01 to 16/02, the step to 15/02 falls short, so
    // 15/03 counts as well and gives 3. A start on or after the end counts 1.
    EXPECT_EQ(CONTA_MESES(d("01/01/2020"), d("01/03/2020")), 3);
    EXPECT_EQ(CONTA_MESES(d("01/03/2020"), d("01/03/2020")), 1);
    EXPECT_EQ(CONTA_MESES(d("01/04/2020"), d("01/03/2020")), 1);
    EXPECT_EQ(CONTA_MESES(d("15/01/2020"), d("16/02/2020")), 3);
    // 31/01 -> 29/02 -> 29/03: the clamped day stays clamped, so 30/03 still counts a fourth month.
    EXPECT_EQ(CONTA_MESES(d("31/01/2020"), d("30/03/2020")), 4);
    // An empty date counts one month, at once.
    EXPECT_EQ(CONTA_MESES(QDate(), d("01/03/2020")), 1);
    EXPECT_EQ(CONTA_MESES(d("01/03/2020"), QDate()), 1);
    EXPECT_EQ(CONTA_MESES(QDate(), QDate()), 1);
}

TEST(Routines, DaysOfMonthAndLeapYears)
{
    // A century year is leap when 400 divides it: 2000 and 2400 are, 1900 and 2100 are not.
    EXPECT_EQ(DIAS_DO_MES(1900, 2), 28);
    EXPECT_EQ(DIAS_DO_MES(2000, 2), 29);
    EXPECT_EQ(DIAS_DO_MES(2024, 2), 29);
    EXPECT_EQ(DIAS_DO_MES(2023, 2), 28);
    EXPECT_EQ(DIAS_DO_MES(2023, 4), 30);
    EXPECT_EQ(DIAS_DO_MES(2023, 12), 31);
    EXPECT_FALSE(ANO_BISSEXTO(2100));
    EXPECT_TRUE(ANO_BISSEXTO(2400));
}

TEST(Routines, AgeCountsTheBirthdayItself)
{
    // Today is held at 15/06/2026, or the ages below would change as time passes.
    qv::ClockOverride clock(d("15/06/2026"));
    EXPECT_EQ(CALCULA_IDADE(d("15/06/2000")), 26);
    EXPECT_EQ(CALCULA_IDADE(d("16/06/2000")), 25);
    EXPECT_EQ(CALCULA_IDADE(d("14/06/2000")), 26);
    // Month goes before day: 01/07 has a smaller day than 15/06 but is still to come, and 31/05
    // has a larger one but is past.
    EXPECT_EQ(CALCULA_IDADE(d("01/07/2000")), 25);
    EXPECT_EQ(CALCULA_IDADE(d("31/05/2000")), 26);
}

TEST(Routines, TextHelpers)
{
    EXPECT_EQ(DOIS_DIGITOS(5), QStringLiteral("05"));
    EXPECT_EQ(DOIS_DIGITOS(12), QStringLiteral("12"));
    // The ñ stays: just the accents the routine knows are removed.
    EXPECT_EQ(RETIRA_ACENTOS(QStringLiteral("Ação Ü ñ São JOÃO")), QStringLiteral("Acao U ñ Sao JOAO"));
    EXPECT_EQ(PONTO_PARA_VIRGULA(QStringLiteral("1.234.5")), QStringLiteral("1,234,5"));

    struct Case {
        const char* text;
        int width;
        const char* side;
        const char* expected;
    };
    // The text is changed in place. When the width is not less than the text's length, the result
    // is one character longer than the width: "ab" with 5 becomes six characters.
    const Case cases[] = {
        { "abc", 2, "D", "abc" }, // narrower than the text: unchanged
        { "abc", 3, "D", "abc " }, // width + 1
        { "ab", 5, "E", "    ab" }, // four blanks in front
        { "ab", 5, "e", "ab    " }, // only "E" exactly puts them in front
        { "", 0, "D", " " },
    };
    for (const Case& c : cases) {
        QString s = QString::fromUtf8(c.text);
        ALINHA_TEXTO(s, c.width, QString::fromUtf8(c.side));
        EXPECT_EQ(s, QString::fromUtf8(c.expected)) << c.text << "/" << c.width << "/" << c.side;
    }
    QString r = QStringLiteral("7");
    EXPECT_TRUE(ALINHA_DIREITA(r, 3));
    // Width 3 gives four characters here too, the digit after three blanks.
    EXPECT_EQ(r, QStringLiteral("   7"));
}

TEST(Routines, Cpf)
{
    // The last two digits check the others. For 529982247 the weights 10 down to 2 sum to 295,
    // remainder 9 by 11, so the first is 11 - 9 = 2; with it added, weights 11 down to 2 give 347,
    // remainder 6, so the second is 5.
    EXPECT_TRUE(VALIDA_CPF(QStringLiteral("529.982.247-25")));
    EXPECT_TRUE(VALIDA_CPF(QStringLiteral("52998224725")));
    EXPECT_FALSE(VALIDA_CPF(QStringLiteral("529.982.247-24")));
    // Repeated ones pass the check-digit sums, both of which give 1, so they need a refusal of
    // their own.
    EXPECT_FALSE(VALIDA_CPF(QStringLiteral("111.111.111-11")));
    EXPECT_FALSE(VALIDA_CPF(QStringLiteral("00000000000")));
    EXPECT_FALSE(VALIDA_CPF(QStringLiteral("5299822472")));
    EXPECT_FALSE(VALIDA_CPF(QStringLiteral("529982247a5")));
    EXPECT_FALSE(VALIDA_CPF(QString()));

    EXPECT_EQ(LIMPA_CPF(QStringLiteral("529.982.247-25")), QStringLiteral("52998224725"));
    // Three of each at most: further ones stay.
    EXPECT_EQ(LIMPA_CPF(QStringLiteral("1.2.3.4.5-6-7-8-9")), QStringLiteral("1234.5678-9"));
    EXPECT_EQ(FORMATA_CPF(QStringLiteral("52998224725")), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(FORMATA_CPF(QStringLiteral("529.982.247-25")), QStringLiteral("529.982.247-25"));
    // The separators are put in even where digits are missing; the result is not proof of a
    // complete number.
    EXPECT_EQ(FORMATA_CPF(QStringLiteral("1234")), QStringLiteral("123.4.-"));
}

TEST(Routines, Email)
{
    struct Case {
        const char* address;
        bool valid;
    };
    // The part before the @ may be quoted, and then holds blanks and escaped quotes. It is also
    // looser about letters than the domain: ã is accepted before the @, while ê is refused after
    // it.
    const Case cases[] = {
        { "joao@academia.com.br", true },
        { "joao.silva.junior@academia.com", true },
        { "\"joao silva\"@academia.com", true },
        { "\"a\\\"b\"@x.org", true },
        { "j-o_a+o@mail-server.com", true },
        { "joao@academia", false }, // no full stop in the domain
        { "joao@1academia.com", false }, // a label begins with a digit
        { "joao@academia-.com", false }, // hyphen right before a full stop
        { "joao@academia.com-", false },
        { "joao@academia.com.", false },
        { "joao..silva@academia.com", false },
        { ".joao@academia.com", false },
        { "joao silva@academia.com", false },
        { "joao@@academia.com", false },
        { "", false },
        { "joão@academia.com", true }, // Latin-1 letters are atom characters
        { "jo\xe2\x82\xac@academia.com", false }, // beyond Latin-1: not
        { "joao@acadêmia.com", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(VALIDA_EMAIL(QString::fromUtf8(c.address)), c.valid) << c.address;
}

} // namespace

} // namespace routines_test
