#pragma once
#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/db/rows.h"
#include "support/messages.h"
#include "support/widgets.h"

namespace qv::test {

// The control of that name, failing the test when there is none.
template <class T> T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// A male member in ALUNOS with the columns given (a column named again
// replaces the earlier value).
inline void addMember(db::Connection& c, const char* number, const char* name, const QList<QPair<const char*, QVariant>>& more)
{
    db::Values v { { QStringLiteral("MATRICULA"), QString::fromLatin1(number) },
        { QStringLiteral("NOME"), QString::fromLatin1(name) }, { QStringLiteral("SEXO"), QStringLiteral("M") } };
    for (const auto& [column, value] : more) {
        v.removeIf([&column = column](const auto& p) { return p.first == QLatin1String(column); });
        v.append({ QString::fromLatin1(column), value });
    }
    db::insertRow(c, QStringLiteral("ALUNOS"), v);
}

} // namespace qv::test
