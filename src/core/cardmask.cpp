/*
 * Counts the digits before touching anything, so that a text too short for a card number comes
 * back unchanged.
 */
#include "core/cardmask.h"

#include <algorithm>

namespace qv {
namespace {

// The shortest card numbers in use have 12 digits.
constexpr int kShortestCardNumber = 12;
constexpr int kKeptDigits = 4;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString maskCardNumber(const QString& typed)
{
    const auto digits = std::count_if(typed.begin(), typed.end(), isDigit);
    if (digits < kShortestCardNumber)
        return typed;
    QString masked = typed;
    // With 16 digits this starts at 12; separators do not use it up.
    auto toHide = digits - kKeptDigits;
    for (QChar& c : masked) {
        if (toHide == 0)
            break;
        if (isDigit(c)) {
            c = u'*';
            --toHide;
        }
    }
    return masked;
}

} // namespace qv
