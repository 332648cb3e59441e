#pragma once
#include "core/money.h"
#include "platform/ui/forward.h"

#include <QString>

namespace qv::receipts {

struct DayGrid;

// What the receipts window and its dialogs share in how they show things.
inline const QString kIncorreto = QStringLiteral("Dado INCORRETO !");

// An amount as the value panels show it: "1.234,56" and two blanks.
inline QString valueText(Money m)
{
    return m.format(QStringLiteral("###,##0.00")) + QStringLiteral("  ");
}

// "dd/MM/yyyy", the short date of the desk whatever the machine's locale.
QString shortDate(const QDate& day);

template <typename T> T* named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A day of the evaluation timetables in a grid: "Hora" and the weekday on
// top, free hours with an evaluator in green, booked or chosen ones in red.
void showDayGrid(QTableWidget* grid, const DayGrid& day);
// Such a grid's look: small print, the hour column and the evaluator column
// filling the given width.
void dayGridLook(QTableWidget* grid, int width);

} // namespace qv::receipts
