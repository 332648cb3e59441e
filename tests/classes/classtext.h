#pragma once
// The class tests write their texts with accents, as the desk shows them.
#include <QString>

namespace qv::test {

inline QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace qv::test
