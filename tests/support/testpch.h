/*
 * Gives the tests their common headers and prints Qt strings, dates and variants legibly when a
 * check fails.
 */
#pragma once
#include "pch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QDate& d, std::ostream* os) { *os << d.toString(Qt::ISODate).toStdString(); }
inline void PrintTo(const QDateTime& d, std::ostream* os) { *os << d.toString(Qt::ISODate).toStdString(); }
// The type comes first, so that QString:1 and int:1 can be told apart.
inline void PrintTo(const QVariant& v, std::ostream* os) { *os << v.typeName() << ":" << v.toString().toStdString(); }
