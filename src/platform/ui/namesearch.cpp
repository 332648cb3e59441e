#include "platform/ui/namesearch.h"

#include "core/routines.h"
#include "platform/db/dialect.h"

namespace qv::ui {
namespace {

// The column with its accented letters made plain in SQL, letter for letter
// as RETIRA_ACENTOS makes them plain in the typed text.
QString plainLetters(const QString& column)
{
    QString sql = column;
    for (char16_t c = 0xC0; c <= 0xFF; ++c) {
        const QString accented(QChar{c});
        const QString plain = RETIRA_ACENTOS(accented);
        if (plain != accented)
            sql = QStringLiteral("REPLACE(%1, '%2', '%3')").arg(sql, accented, plain);
    }
    return sql;
}

} // namespace

QString nameMatches(const db::Dialect& dialect, const QString& column, const QString& param)
{
    return dialect.likeCi(plainLetters(column), param) + QStringLiteral(" ESCAPE '\\'");
}

QString namePattern(const QString& typed, bool anywhere)
{
    QString pattern = RETIRA_ACENTOS(typed);
    // What is typed is matched as it stands, wildcards included.
    for (const QChar wildcard : {u'\\', u'%', u'_'})
        pattern.replace(wildcard, QStringLiteral("\\") + wildcard);
    return (anywhere ? QStringLiteral("%") : QString()) + pattern + u'%';
}

} // namespace qv::ui
