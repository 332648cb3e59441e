/*
 * Walks the mask's first field once, copying its literals and drawing the stored characters one by
 * one into its positions.
 */
#include "core/editmask.h"

#include <QStringList>

namespace qv {

QString editMaskText(const QString& stored, const QString& mask)
{
    if (stored.isEmpty())
        return stored;
    const QStringList parts = mask.split(u';');
    // A mask with no second field is filled as with ";0".
    if (parts.size() > 1 && parts.at(1) != QLatin1String("0"))
        return stored;
    const QString& pattern = parts.at(0);
    static const QString kPositions = QStringLiteral("09#LlAaCc");
    QString out;
    qsizetype at = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern.at(i);
        if (ch == u'\\' && i + 1 < pattern.size()) {
            out += pattern.at(++i);
        } else if (ch == u'!' || ch == u'>' || ch == u'<') {
            continue;
        } else if (kPositions.contains(ch)) {
            out += at < stored.size() ? stored.at(at) : QChar(u' ');
            // Counts on past the end: "12" through "00-00;0" gives "12-" and two blanks.
            ++at;
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace qv
