/*
 * Pins down the SQL text withValues produces when it replaces named parameters, calling it
 * directly on strings with no connection. One test compares single values with their expected
 * literals under two locales; the other mixes names, quotes and casts in one statement.
 */
#include "platform/db/connection.h"

#include <QLocale>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace literals_test {

using qv::db::DbError;
using qv::db::withValues;

// What PostgreSQL gets in place of each parameter: a quoted text the server
// reads by the type of the place, never anything it could read as SQL.
TEST(Literals, EachValueIsWrittenAsTheServerReadsIt)
{
    struct Case {
        const char* what;
        QVariant value;
        QString literal;
    };
    // Quotes and backslashes are both doubled inside E'' strings, so \' becomes \\''. The big
    // number's magnitude is 2^53 + 1, which a double would round to 9007199254740992.
    const QList<Case> cases {
        { "no value", QVariant(), QStringLiteral("NULL") },
        { "a null text", QVariant(QMetaType::fromType<QString>()), QStringLiteral("NULL") },
        { "a null byte array", QVariant(QByteArray()), QStringLiteral("NULL") },
        { "an empty text", QStringLiteral(""), QStringLiteral("E''") },
        { "quotes and backslashes", QStringLiteral("O'Brien \\' \\\\ ''"), QStringLiteral("E'O''Brien \\\\'' \\\\\\\\ '''''") },
        { "accents", QStringLiteral("ação"), QStringLiteral("E'ação'") },
        { "a name inside a value", QStringLiteral(":C"), QStringLiteral("E':C'") },
        { "a whole number", 42, QStringLiteral("'42'") },
        { "a negative big number", Q_INT64_C(-9007199254740993), QStringLiteral("'-9007199254740993'") },
        { "money", 1234.5678, QStringLiteral("'1234.5678'") },
        { "a small fraction", 0.1, QStringLiteral("'0.1'") },
        { "a flag", true, QStringLiteral("'1'") },
        { "bytes", QByteArray("\0'\\", 3), QStringLiteral("E'\\\\x00275c'") },
        { "a time", QTime(7, 5, 9), QStringLiteral("'07:05:09.000'") },
    };
    // pt_BR uses a decimal comma, yet 1234.5678 must not become 1234,5678.
    for (const char* locale : { "C", "pt_BR" }) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const Case& c : cases)
            EXPECT_EQ(withValues(QStringLiteral("SELECT :C"), { { QStringLiteral(":C"), c.value } }),
                QStringLiteral("SELECT ") + c.literal)
                << c.what << " under " << locale;
    }
    // The default locale is process-wide, so later tests would inherit pt_BR.
    QLocale::setDefault(QLocale::c());
}

TEST(Literals, OnlyNamesOutsideQuotesAndCastsAreParameters)
{
    const QHash<QString, QVariant> values { { QStringLiteral(":A"), 1 }, { QStringLiteral(":B_2"), QStringLiteral("x") } };
    // In x::A the colons form a cast, so :A stays although it has a value; :Z has none and becomes
    // NULL.
    EXPECT_EQ(withValues(QStringLiteral("SELECT :A, ':A', \":A\", :A::text, x::A, :B_2||:A, :Z"), values),
        QStringLiteral("SELECT '1', ':A', \":A\", '1'::text, x::A, E'x'||'1', NULL"));
    // PostgreSQL text cannot hold a zero character, so the value is refused.
    EXPECT_THROW(withValues(QStringLiteral("SELECT :A"), { { QStringLiteral(":A"), QStringLiteral("a") + QChar(0) } }), DbError);
}

} // namespace literals_test
