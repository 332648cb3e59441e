#pragma once
#include "core/money.h"

#include <QDate>

// The names every test file of the cash desk works with; a file says
// `using namespace qv::test::cashdesk;` inside its own namespace.
namespace qv::cashregister {
}

namespace qv::test::cashdesk {

using namespace qv;
using namespace qv::cashregister;

inline Money reais(double value)
{
    return Money::fromDouble(value);
}

// The day most postings of the tests fall on, the day before the clock's.
inline const QDate kThursday(2026, 12, 10);

} // namespace qv::test::cashdesk
