/*
 * Pins down which texts are treated as card numbers and what remains of them. In these cases
 * twelve to nineteen digits are masked down to the last four, with spaces and dashes left in
 * place, while shorter or mixed entries and texts already masked come back unchanged.
 */
#include "core/cardmask.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace cardmask_test {

namespace {

TEST(CardMask, KeepsOnlyTheLastFourDigitsOfACardNumber)
{
    struct Case {
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        { "4111111111111111", "************1111" }, { "4111 1111 1111 1111", "**** **** **** 1111" },
        { "5500-0000-0000-0004", "****-****-****-0004" }, { "378282246310005", "***********0005" }, // 15 digits
        { "6011000990139424123", "***************4123" }, // 19 digits
        { "123456789012", "********9012" }, // the shortest
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::maskCardNumber(QString::fromLatin1(c.typed)), QString::fromLatin1(c.kept)) << c.typed;
}

TEST(CardMask, KeepsWhatCannotBeACardNumber)
{
    // 12345678901 has eleven digits, one fewer than the shortest number masked above.
    for (const char* typed : { "", "A1B2C3", "123456", "1111", "12345678901", "AUT 778/12" })
        EXPECT_EQ(qv::maskCardNumber(QString::fromLatin1(typed)), QString::fromLatin1(typed)) << typed;
}

TEST(CardMask, MaskingTwiceChangesNothing)
{
    const QString once = qv::maskCardNumber(QStringLiteral("4111111111111111"));
    EXPECT_EQ(qv::maskCardNumber(once), once);
}

} // namespace

} // namespace cardmask_test
