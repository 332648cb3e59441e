/*
 * Lets GoogleTest show Qt values as text in failures. The overloads stay in the global namespace,
 * beside the Qt types, because they are looked up by argument type.
 */
#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <ostream>

// Readable values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QDate& d, std::ostream* os)
{
    *os << d.toString(Qt::ISODate).toStdString();
}
inline void PrintTo(const QDateTime& d, std::ostream* os)
{
    *os << d.toString(Qt::ISODate).toStdString();
}
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << v.typeName() << ":" << v.toString().toStdString();
}
