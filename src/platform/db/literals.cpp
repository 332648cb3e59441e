#include "platform/db/connection.h"

#include <QLocale>
#include <cmath>

namespace qv::db {
namespace {

// Placeholders are found as Qt's drivers find them: a name of ASCII letters,
// digits and '_' after a ':' that follows no ':'.
bool nameChar(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

void appendQuoted(QString& out, QStringView text)
{
    // An escape string reads the same whatever standard_conforming_strings
    // says: only the quote and the backslash need doubling.
    out += QLatin1StringView("E'");
    for (const QChar ch : text) {
        if (ch == u'\'' || ch == u'\\')
            out += ch;
        out += ch;
    }
    out += u'\'';
}

void appendLiteral(QString& out, const QVariant& v, const QString& sql)
{
    // A null text or byte array is NULL, as SQLite's driver binds it.
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QByteArray && v.toByteArray().isNull())
        || (v.typeId() == QMetaType::QString && v.toString().isNull())) {
        out += QLatin1StringView("NULL");
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        out += v.toBool() ? QLatin1StringView("'1'") : QLatin1StringView("'0'");
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Quoted, so that the place decides its type as it does for a
        // parameter: a number for a number, a text for a text column.
        out += u'\'' + v.toString() + u'\'';
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            out += QLatin1StringView("'NaN'");
        else if (std::isinf(d))
            out += d > 0 ? QLatin1StringView("'Infinity'") : QLatin1StringView("'-Infinity'");
        else
            out += u'\'' + QString::number(d, 'g', QLocale::FloatingPointShortest) + u'\'';
        return;
    }
    case QMetaType::QByteArray:
        out += QLatin1StringView("E'\\\\x") + QString::fromLatin1(v.toByteArray().toHex()) + u'\'';
        return;
    case QMetaType::QTime:
        out += u'\'' + v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")) + u'\'';
        return;
    default: {
        const QString text = v.toString();
        if (text.contains(QChar(0)))
            throw DbError(QStringLiteral("texto com caractere nulo não pode ser gravado"), sql);
        appendQuoted(out, text);
        return;
    }
    }
}

} // namespace

QString withValues(const QString& sql, const QHash<QString, QVariant>& values)
{
    QString out;
    out.reserve(sql.size() + 16 * values.size());
    const qsizetype n = sql.size();
    QChar quote;
    for (qsizetype i = 0; i < n;) {
        const QChar ch = sql.at(i);
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            out += ch;
            ++i;
            continue;
        }
        if (ch == u':' && (i == 0 || sql.at(i - 1) != u':') && i + 1 < n && nameChar(sql.at(i + 1))) {
            qsizetype end = i + 2;
            while (end < n && nameChar(sql.at(end)))
                ++end;
            appendLiteral(out, values.value(sql.mid(i, end - i)), sql);
            i = end;
            continue;
        }
        if (ch == u'\'' || ch == u'"' || ch == u'`')
            quote = ch;
        out += ch;
        ++i;
    }
    return out;
}

} // namespace qv::db
