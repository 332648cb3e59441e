#pragma once
#include "core/money.h"

#include <QString>

// The names the receipts' test files work with; a file says
// `using namespace qv::test::receiptdesk;` inside its own namespace.
namespace qv::receipts {
}

namespace qv::test::receiptdesk {

using namespace qv;
using namespace qv::receipts;

// An amount as the desk types it, "12,50".
inline Money reais(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace qv::test::receiptdesk
