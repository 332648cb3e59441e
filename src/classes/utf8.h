#pragma once
#include <QString>

namespace qv::classes {

// The windows' texts are written in UTF-8 here.
inline QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace qv::classes
