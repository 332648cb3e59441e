#pragma once
#include "platform/report/report.h"

#include <QList>

// The print layout that every query window shares: an A4 listing with the
// title, the academy, the range or criterion, the date and time of printing,
// the column heads, one line per row and the page number.

namespace qv::report {

// One column of a listing: its caption over its field.
struct Column {
    QString caption;
    QString field;
    double width = 30; // millimetres
    Qt::Alignment align = Qt::AlignLeft;
    QString mask = {}; // numbers: "#,##0.00"
    bool date = false; // dd/mm/yyyy
};

// The page header of a listing: the title centred (QRLBLTITULO), the
// academy's name under it (QRLBLACADEMIA), the range first (QRLBLINICIAL)
// "à" last (QRLBLFINAL), "Data :" and "Hora :" of the printing at the right;
// and the page footer "Página: n". Returns the page header, for what a
// listing adds to it.
Band& listingPage(Report& report, const QString& first, const QString& last);
// The same with one criterion text (QRLBLCRITERIO) in place of the range.
Band& listingPage(Report& report, const QString& criterion);

// Column heads over the detail fields, laid from the left margin 2 mm apart,
// with a rule under the heads; returns the detail band. A column left out of
// the list leaves no gap.
Band& listingColumns(Report& report, const QList<Column>& columns);

} // namespace qv::report
