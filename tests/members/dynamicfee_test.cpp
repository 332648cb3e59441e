#include "members/dynamicfee.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace dynamicfee_test {

using namespace qv;
using namespace qv::members;

namespace {

Money reais(const char* typed)
{
    return *Money::parse(QString::fromLatin1(typed));
}

// The dynamic fee of a sum of activities less the fee type's discount: each
// step to ten-thousandths and then to cents, halves to the even neighbour.
TEST(DynamicFee, SumLessTheFeeTypesDiscount)
{
    const struct {
        const char* sum;
        std::optional<double> discount;
        FeeDiscount kind;
        const char* value;
    } cases[] = {
        { "150,00", 10, FeeDiscount::Percent, "135,00" },
        // 150 less 49,9995 is 100,0005, which is R$ 100,00.
        { "150,00", 33.333, FeeDiscount::Percent, "100,00" },
        // 0,125: the half goes to the even cent.
        { "0,25", 50, FeeDiscount::Percent, "0,12" },
        // 1,0101 less 0,50505 is 0,50505: to ten-thousandths first (0,5050),
        // then to cents (0,50); rounding the discount alone would give 0,51.
        { "1,0101", 50, FeeDiscount::Percent, "0,50" },
        { "0,00", 10, FeeDiscount::Percent, "0,00" },
        // A discount in reais stands for the percentage it is of the sum.
        { "150,00", 15, FeeDiscount::Amount, "135,00" },
        { "150,00", 50, FeeDiscount::Amount, "100,00" },
        // No sum, no percentage: nothing to pay, and no division by zero.
        { "0,00", 15, FeeDiscount::Amount, "0,00" },
        // A plan: the plain sum.
        { "150,00", std::nullopt, FeeDiscount::Percent, "150,00" },
        { "150,0050", std::nullopt, FeeDiscount::Amount, "150,0050" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sum);
        SCOPED_TRACE(c.discount.value_or(-1));
        const DynamicFee fee = dynamicFee(reais(c.sum), c.discount, c.kind);
        EXPECT_EQ(fee.normal, reais(c.sum));
        EXPECT_EQ(fee.value, reais(c.value));
    }
}

} // namespace

} // namespace dynamicfee_test
