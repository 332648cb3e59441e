#pragma once
#include "platform/db/connection.h"
#include "support/widgets.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

namespace qv::test {

// A report window opened as its menu opens it, then shown and active.
template <class W, auto open = &W::ABRE_TABELAS> std::unique_ptr<W> openReportWindow(db::Connection& c)
{
    auto w = std::make_unique<W>(c);
    EXPECT_TRUE(((*w).*open)());
    activate(*w);
    return w;
}

inline QLineEdit* lineEdit(QWidget& w, const char* name)
{
    return w.findChild<QLineEdit*>(QString::fromLatin1(name));
}

} // namespace qv::test
