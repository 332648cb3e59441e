/*
 * Converts the holiday column to a list and back, with the position in the text deciding the slot.
 */
#include "settingsdata/holidays.h"

#include <QRegularExpression>

namespace qv::settingsdata {
namespace {

const QString kEmptySlot = QStringLiteral("  /  ");

QString slotOf(const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return kEmptySlot;
    static const QRegularExpression dayMonth(QStringLiteral("^(\\d{1,2})/(\\d{1,2})$"));
    const QRegularExpressionMatch m = dayMonth.match(t);
    if (m.hasMatch()) {
        const int day = m.captured(1).toInt();
        const int month = m.captured(2).toInt();
        // Day and month are checked each on its own range: "1/5" becomes "01/05", while "1/13"
        // falls through and is stored padded as "1/13 ".
        if (day >= 1 && day <= 31 && month >= 1 && month <= 12)
            return QStringLiteral("%1/%2").arg(day, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
    }
    return t.left(kHolidayWidth).leftJustified(kHolidayWidth, u' ');
}

} // namespace

QStringList holidaysOf(const QString& feriados)
{
    QStringList out;
    for (int n = 0; n < kHolidaySlots; ++n) {
        // Past the end of a short column mid gives an empty text, so the list still gets all its
        // entries.
        const QString slot = feriados.mid(n * kHolidayWidth, kHolidayWidth).trimmed();
        out << (slot == QLatin1String("/") ? QString() : slot);
    }
    return out;
}

QString feriadosOf(const QStringList& holidays)
{
    // Stays -1 when no holiday is filled, which gives an empty column. For "1/1", "", "25/12" it
    // ends at 2 and the result is "01/01  /  25/12".
    int last = -1;
    for (int n = 0; n < qMin(int(holidays.size()), kHolidaySlots); ++n)
        if (!holidays[n].trimmed().isEmpty())
            last = n;
    QString out;
    for (int n = 0; n <= last; ++n)
        out += slotOf(holidays[n]);
    return out;
}

} // namespace qv::settingsdata
