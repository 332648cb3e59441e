#pragma once
#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/messages.h"

namespace qv::test {

// The control of that name, failing the test when there is none.
template <class T>
T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// With QV_SCREENS set, the window as it stands is saved there as a PNG.
inline void screenshot(QWidget& w, const char* name)
{
    const QByteArray folder = qgetenv("QV_SCREENS");
    if (folder.isEmpty())
        return;
    settle();
    w.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
}

} // namespace qv::test
