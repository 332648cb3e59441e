#pragma once
#include "core/money.h"

#include <optional>

namespace qv::members {

// How the fee type's DESCONTO reads: a percentage, or an amount in reais that
// stands for the percentage it is of the activities' sum.
enum class FeeDiscount { Percent, Amount };

// The dynamic monthly fee: the chosen activities' values summed, less the fee
// type's discount.
struct DynamicFee {
    Money normal; // "Valor Normal": the plain sum
    Money value; // what the member pays
};

// The sum less the discount, each step rounded to ten-thousandths with halves
// to the even neighbour, then to cents the same way. Without a fee type (a
// plan is chosen) the value is the plain sum. An amount discount over a sum
// of zero has no percentage: the value is then zero.
DynamicFee dynamicFee(Money sum, std::optional<double> discount, FeeDiscount kind);

} // namespace qv::members
